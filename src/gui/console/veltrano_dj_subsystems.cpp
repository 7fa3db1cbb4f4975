// Main window: the subsystems it starts and feeds (sound, pages, remote page and OSC, MIDI,
// set-up windows), apart from its layout and close order.
#include "gui/console/veltrano_dj_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "gui/sound/audio_analyser_view.h"
#include "gui/sound/audio_analysis_page.h"
#include "gui/sound/audio_control_dialog.h"
#include "gui/sound/beat_man_form.h"
#include "gui/setup/channel_overview_page.h"
#include "gui/editor/colour_dialog.h"
#include "gui/editor/controller_form.h"
#include "gui/editor/figure_dialog.h"
#include "gui/sound/kaleidoscope_form.h"
#include "gui/midi/midi_control_page.h"
#include "gui/editor/run_light_editor.h"
#include "gui/console/sam_window.h"
#include "gui/output/visualiser_control.h"
#include "midi/console_midi_actions.h"
#include "gui/setup/device_setup_form.h"
#include "gui/setup/fog_setup_form.h"
#include "gui/console/function_bank_panel.h"
#include "gui/editor/input_dlg_form.h"
#include "gui/setup/pars_setup_form.h"
#include "gui/setup/switch_setup_form.h"
#include "setup/fog_time_thread.h"
#include "gui/console/fader_form.h"
#include "gui/setup/group_setup_form.h"
#include "gui/style/colour_schemes.h"
#include "gui/console/konsole1_form.h"
#include "gui/start/language.h"
#include "gui/start/help_window.h"
#include "gui/start/manual.h"
#include "gui/setup/option_page.h"
#include "gui/remote/osc_input.h"
#include "gui/remote/remote_server.h"
#include "gui/setup/setup_dialog.h"
#include "gui/widgets/led_button.h"
#include "gui/style/par_pictures.h"
#include "gui/widgets/window_snap.h"
#include "platform/sound_input.h"
#include "storage/program_paths.h"

namespace vdj {

// Puts the audio analysis page in page slot 1, then wires the sound input, the beat outputs and
// the gain display around it. beatMan_ is dereferenced straight away (its live button below), so
// it must exist before this runs; console_ and programEditor_ are only read when the callbacks
// fire.
void TVeltrano_DJ::BuildSound() {
  audioPage_ = new TAudioAnalysisPage(stl_.Analyser(), pages_);
  ReplacePage(1, audioPage_);

  sound_ = std::make_unique<SoundInput>(this, stl_);
  // The sound input's status label goes through UiLanguage, so the page shows it in the current
  // interface language.
  sound_->onStatusChanged = [this] {
    audioPage_->SetStatus(UiLanguage::Instance().Text(QString::fromStdString(sound_->StatusLabel())));
  };
  // Beats for group g go to the console's group clocks; the tempo tick reaches the program editor
  // only while one is attached.
  beatOut_.beatTrigger = [this](int g) { console_->BeatTrigger(g); };
  beatOut_.beatTick = [this](int bpm10) {
    if (programEditor_) programEditor_->BeatTick(bpm10);
  };
  beatOut_.startAudio = [this] { StartAudio(); };
  beatOut_.stopAudio = [this] { StopAudio(); };
  // Analyser gain changes show on the page and, only when the audio dialog exists, on its slider
  // as well.
  stl_.onGainChanged = [this](int gain) {
    audioPage_->ShowGain(gain);
    if (audioDialog_) audioDialog_->SetSliderValue(gain);
  };
  connect(audioPage_, &TAudioAnalysisPage::inputChanged, this, [this](int index) { sound_->ChangeInput(index); });
  // The page's audio button clicks the beat manager's live button, so both buttons go through that
  // one handler.
  connect(audioPage_, &TAudioAnalysisPage::audioButtonClicked, beatMan_->ImgButtonAudioLive, &QPushButton::click);
  connect(audioPage_, &TAudioAnalysisPage::gainMoved, this, [this](int gain) {
    if (audioDialog_) audioDialog_->SetSliderValue(gain);
  });
  audioPage_->ShowControls();
}

// Builds pages 2 to 4 (run light editor, channel overview, MIDI) and the visualiser control.
void TVeltrano_DJ::BuildPages() {
  // Only German selects the German editor texts; every other interface language gives English.
  const auto editorLanguage = [] {
    return UiLanguage::Instance().Current() == kGerman ? Language::German : Language::English;
  };
  runLight_ = new TRunLightEditor(show_, pages_, options_.libraryFile);
  runLight_->setLanguage(editorLanguage());
  // Follows later language switches; runLight_ is the context object, so the connection ends with
  // the editor.
  connect(&UiLanguage::Instance(), &UiLanguage::changed, runLight_,
          [this, editorLanguage] { runLight_->setLanguage(editorLanguage()); });
  ReplacePage(2, runLight_);
  // Whichever group is selected, the editor reloads the program of the now selected group; the
  // group number is ignored.
  connect(console_, &TKonsole1Form::groupSelected, runLight_, [this](int) { runLight_->ShowRunLightProgram(); });
  connect(console_, &TKonsole1Form::runLightProgramChanged, runLight_, &TRunLightEditor::ShowRunLightProgram);
  connect(console_, &TKonsole1Form::runLightStepMarked, runLight_, &TRunLightEditor::MarkRunLightStep);
  // The group clocks ask this to decide whether the editor's step marker is worth updating.
  console_->clocks().runLightEditorShowing = [this] { return runLight_->isVisible(); };

  overview_ = new TChannelOverviewPage(show_, pages_);
  ReplacePage(3, overview_);

  std::string settingsFile = options_.settingsFile;
  midiPage_ = new MidiControlPage(options_.programDir, settingsFile, pages_);
  ReplacePage(4, midiPage_);

  // The 3D button drives the visualiser library; its folder button sits with the plug-ins.
  std::string folder = options_.visualiserDir;
  // A folder counts only when it is non-empty and holds MEVP.so.
  const auto hasLibrary = [](const std::string& dir) {
    return !dir.empty() && QFileInfo::exists(QString::fromStdString(dir) + QStringLiteral("/MEVP.so"));
  };
  // The configured folder wins when it has the library; otherwise the program folder's
  // "Visualiser" is tried. If neither has it, the configured value is kept as is. programDir is
  // joined without a separator, so it is expected to end in one.
  if (!hasLibrary(folder) && hasLibrary(options_.programDir + "Visualiser")) folder = options_.programDir + "Visualiser";
  visualiser_ = std::make_unique<TVisualiserControl>(show_, engine_, findChild<QPushButton*>(QStringLiteral("Magic3DButton")),
                                                     folder, options_.visualiserCode);
  optionPage_->pluginArea()->insertWidget(1, visualiser_->OptionsBox());
  // Every overview rebuild tells the visualiser the patch changed, whatever the flag says.
  connect(overview_, &TChannelOverviewPage::rebuilt, this, [this](bool) { visualiser_->PatchChanged(); });
}

// The web remote and the OSC input share one RemoteConsole built over the console's controls,
// function bank core and group clocks.
void TVeltrano_DJ::BuildRemote() {
  remoteConsole_ = std::make_unique<RemoteConsole>(show_, console_->controls(), console_->memoryBank()->core(),
                                                   console_->clocks());
  remoteConsole_->tap = [this] { stl_.Beats().TapSync(beatMan_->Now()); };
  remoteConsole_->tempo = [this] { return stl_.Beats().BeatBpm10(); };
  remoteConsole_->groupOn = [this](int g) { console_->ToggleGroupOn(g); };
  remoteConsole_->changed = [this] { console_->RefreshControls(); };
  remote_ = new RemoteServer(*remoteConsole_, this);
  osc_ = new OscInput(*remoteConsole_, this);
  // Each applied OSC batch is pushed to the remote clients, so their view matches the console; the
  // label names the sender.
  connect(osc_, &OscInput::applied, this, [this](const QString& sender) {
    remote_->PushState();
    oscLabel_->setText(tr("OSC %1").arg(sender));
    // A new style sheet re-polishes the top bar: only on a change, not for every batch of a stream.
    if (!oscQuiet_->isActive()) oscLabel_->setStyleSheet(QStringLiteral("color: #30d030;"));
    oscQuiet_->start();
  });
  // The label stays lit for a second after the last message, then greys out but keeps the sender.
  oscQuiet_ = new QTimer(this);
  // Single shot: each batch restarts the 1000 ms count, so the grey style returns only after a
  // full second with no message.
  oscQuiet_->setSingleShot(true);
  oscQuiet_->setInterval(1000);
  connect(oscQuiet_, &QTimer::timeout, this, [this] { oscLabel_->setStyleSheet(QStringLiteral("color: gray;")); });
  // Runs only while the remote or OSC is on; CheckHeld reports a change, and only then is state
  // pushed. The OSC tip is refreshed here so its sender and refused counts stay current.
  remoteHeldCheck_ = new QTimer(this);
  remoteHeldCheck_->setInterval(100);
  connect(remoteHeldCheck_, &QTimer::timeout, this, [this] {
    if (remoteConsole_->CheckHeld()) remote_->PushState();
    if (osc_->Listening()) UpdateOscTip();
  });
  // Both inputs apply the settings and each returns a status text; empty ones are dropped and the
  // rest are joined one per line.
  auto apply = [this] {
    QStringList status;
    for (const QString& part : {remote_->Apply(setup_), osc_->Apply(setup_)})
      if (!part.isEmpty()) status << part;
    optionPage_->ShowRemoteStatus(status.join(QLatin1Char('\n')));
    if (setup_.RemoteOn || setup_.OscOn)
      remoteHeldCheck_->start();
    else
      remoteHeldCheck_->stop();
    // When OSC is off, the label is hidden and reset to a grey "OSC", so a later start does not
    // show an old sender.
    oscLabel_->setVisible(osc_->Listening());
    if (!osc_->Listening()) {
      oscLabel_->setText(tr("OSC"));
      oscLabel_->setStyleSheet(QStringLiteral("color: gray;"));
    }
    UpdateOscTip();
  };
  connect(optionPage_, &TOptionPage::remoteChanged, this, apply);
  connect(optionPage_, &TOptionPage::remoteSessionsEnded, remote_, &RemoteServer::EndSessions);
  // Wrong PINs show on the status line; the remote clears only its own message.
  connect(remote_, &RemoteServer::attention, this, [this](const QString& text) {
    remoteMessage_ = text;
    UpdateStatus();
  });
  // Applies the saved settings once at start-up; after that only option page changes call it.
  apply();
}

// The tip is empty while OSC is not listening. For example, 3 refused messages add a line naming
// that count and the last refused sender.
void TVeltrano_DJ::UpdateOscTip() {
  QString tip;
  if (osc_->Listening()) {
    const OscReceiver::Activity seen = osc_->Seen();
    tip = tr("OSC input on UDP port %1; lit while messages arrive").arg(osc_->Port());
    if (!seen.lastSender.empty()) tip += QLatin1Char('\n') + tr("last sender: %1").arg(QString::fromStdString(seen.lastSender));
    if (seen.refused > 0)
      tip += QLatin1Char('\n') + tr("refused messages: %1, the last from %2")
                                     .arg(seen.refused)
                                     .arg(QString::fromStdString(seen.lastRefused));
  }
  // Set only on a change: the 100 ms check calls this, and equal text needs no update.
  if (oscLabel_->toolTip() != tip) oscLabel_->setToolTip(tip);
}

// MIDI actions work on the console's controls, clocks and the beat manager; cursor moves and
// function recalls go to the function bank.
void TVeltrano_DJ::BuildMidi() {
  FunctionBankPanel* bank = console_->memoryBank();
  midiActions_ = std::make_unique<ConsoleMidiActions>(console_->controls(), console_->clocks(), stl_.Beats());
  midiActions_->moveMidiCursor = [bank](int op) { bank->MoveMidiCursor(op); };
  midiActions_->recallMappedFunction = [bank](int n, int function) { bank->RecallMappedFunction(n, function); };
  // sam_ is read when MIDI asks for the fade, not now, so it only has to exist by then.
  midiActions_->toggleMainFade = [this] { sam_->ToggleMainFade(); };
  midiActions_->now = [this] { return beatMan_->Now(); };
  midiActions_->changed = [this] { console_->RefreshControls(); };
  midiPage_->console = midiActions_.get();
  midiPage_->activeFunction = [bank] { return bank->core().ActiveFunction; };
  midiPage_->warnHook = [this](const QString& text) {
    if (hooks_.warn) hooks_.warn(text);
  };
  // Packs the colour as red in the low byte, green next, blue third: QColor(255,128,0) gives
  // 0x0080FF.
  connect(midiPage_, &MidiControlPage::cursorColourChanged, bank, [bank](const QColor& c) {
    bank->core().MidiCursorColour =
        static_cast<unsigned>(c.red()) | static_cast<unsigned>(c.green()) << 8 | static_cast<unsigned>(c.blue()) << 16;
    bank->Redraw();
  });
  connect(midiPage_, &MidiControlPage::consoleMidiButtonEnabled, bank->midiButton(), &QWidget::setEnabled);
  connect(midiPage_, &MidiControlPage::midiAvailable, this, [this, bank](bool available) {
    bank->midiButton()->setEnabled(available);
    midiPage_->setEnabled(available);
  });
  // MIDI active shows the bank's MIDI button and page list entry 4, the MIDI page; inactive hides
  // both.
  connect(midiPage_, &MidiControlPage::midiActiveChanged, this, [this, bank](bool on) {
    bank->midiButton()->setVisible(on);
    pageList_->item(4)->setHidden(!on);
  });
  connect(midiPage_, &MidiControlPage::statusText, this, [this](const QString& text) {
    statusMessage_ = text;
    UpdateStatus();
  });
  // Losing control goes through the bank's own button handler, so its flag and button change
  // together; when control is already off, nothing happens.
  connect(midiPage_, &MidiControlPage::midiControlLost, bank, [bank] {
    if (bank->core().MidiControlOn) bank->xButtonMidiControlClick();
  });
  connect(bank, &FunctionBankPanel::midiInputsRequested, midiPage_, &MidiControlPage::SetMidiControlOn);
  connect(bank, &FunctionBankPanel::midiSettingsEnabled, midiPage_, &QWidget::setEnabled);
  connect(optionPage_, &TOptionPage::midiActiveChanged, midiPage_, &MidiControlPage::SetMidiActive);
  // The saved option and its handler, then the devices.
  midiPage_->ApplySettings(start_);
  midiPage_->SetMidiActive(start_.MidiActive);
  pageList_->item(4)->setHidden(!start_.MidiActive);
  bank->midiButton()->setVisible(start_.MidiActive);
  midiPage_->InitMidi();
}

// Called once the welcome window is done; sam_ stays null until BuildSetupWindows has run.
void TVeltrano_DJ::ShowStartWindows() {
  if (sam_) sam_->ApplySamVisible();
}

// Dereferences programEditor_, faderWindow_, console_ and overview_, so those must be built first.
void TVeltrano_DJ::BuildSetupWindows() {
  deviceSetup_ = new TDeviceSetupForm(show_, this);
  deviceSetup_->AttachToController(*programEditor_);
  parsSetup_ = new TParsSetupForm(show_, this);
  // Par pictures are loaded only when a program folder is known; otherwise the form keeps none.
  if (!options_.programDir.empty())
    parsSetup_->SetParPictures(LoadParPictures(QString::fromStdString(options_.programDir)));
  parsSetup_->AttachToFader(*faderWindow_);
  fogSetup_ = new TFogSetupForm(show_, &console_->controls(), this);
  fogSetup_->AttachToConsole(*console_);
  switchSetup_ = new TSwitchSetupForm(show_, this);
  switchSetup_->AttachToConsole(*console_);
  // Five sources (patch edits, the device dialog closing, par, fog and switch set-up) each rebuild
  // the channel overview.
  connect(programEditor_, &TControllerForm::patchChanged, overview_, &TChannelOverviewPage::Rebuild);
  connect(deviceSetup_, &QDialog::finished, overview_, &TChannelOverviewPage::Rebuild);
  connect(parsSetup_, &TParsSetupForm::channelOverviewChanged, overview_, &TChannelOverviewPage::Rebuild);
  connect(fogSetup_, &TFogSetupForm::channelOverviewChanged, overview_, &TChannelOverviewPage::Rebuild);
  connect(switchSetup_, &TSwitchSetupForm::channelOverviewChanged, overview_, &TChannelOverviewPage::Rebuild);
  figureDialog_ = new TFigurenDialogfrm(*programEditor_, this, options_.programDir);
  colourDialog_ = new TColorDialogfrm(*programEditor_, this);
  connect(programEditor_, &TControllerForm::figureEditorRequested, figureDialog_, &TFigurenDialogfrm::Open);
  connect(programEditor_, &TControllerForm::colourPickerRequested, colourDialog_, &TColorDialogfrm::Open);
  // SAM window with its picture controls on the Option page.
  sam_ = new TSamControl(this, start_, setup_, options_.programDir, this);
  optionPage_->samArea()->addWidget(sam_->OptionsBox());
  optionPage_->samArea()->addStretch();
  // The taskbar entry is hidden while the SAM window is shown and comes back when it is closed.
  connect(sam_, &TSamControl::taskbarEntryChanged, this, [this](bool shown) { SetTaskbarEntryShown(this, shown); });
  // The kaleidoscope paints into the analyser display while the analysis is off.
  kaleidoscope_ = new TKaleidoscopefrm(this);
  // The analyser counts as running while the audio stream timer is active.
  kaleidoscope_->analyserRunning = [this] { return audioStreamTimer_->isActive(); };
  kaleidoscope_->displayVisible = [this] {
    return audioPage_->PaintBoxdraw->isVisible() || (audioDialog_ && audioDialog_->isVisible());
  };
  connect(kaleidoscope_, &TKaleidoscopefrm::clearAnalyser, this, &TVeltrano_DJ::ClearAnalyser);
  // Frames always go to the page; the dialog gets them only while it is visible.
  connect(kaleidoscope_, &TKaleidoscopefrm::frameReady, this, [this](const QImage& picture) {
    audioPage_->PaintBoxdraw->SetPicture(picture);
    if (audioDialog_ && audioDialog_->isVisible()) audioDialog_->PaintBoxdraw->SetPicture(picture);
  });
  connect(optionPage_, &TOptionPage::kaleidoscopeChanged, kaleidoscope_, &TKaleidoscopefrm::SetKaleidoscopeActive);
  kaleidoscope_->SetKaleidoscopeActive(start_.Kaleidoscope);
  // The fog timer thread belongs to this window; its warnings reach hooks_.warn only when a hook
  // is set.
  fogThread_ = std::make_unique<TFogTimeThread>(show_);
  AttachFogThread(*fogThread_, *console_, [this](const QString& text) {
    if (hooks_.warn) hooks_.warn(text);
  });
}

// The "default" capture entry is relabelled with the translated text while keeping its index; the
// loop stops at the shorter of the two lists.
void TVeltrano_DJ::ListAudioInputs() {
  std::vector<std::string> items = sound_->InputListItems();
  const std::vector<std::string>& ids = sound_->InputIds();
  for (std::size_t i = 0; i < items.size() && i < ids.size(); ++i)
    if (ids[i] == "default")
      items[i] = InputListItem(static_cast<int>(i),
                               UiLanguage::Instance().Text(QStringLiteral("System default capture")).toStdString());
  audioPage_->FillInputList(items, sound_->InputIds(), audio_.AudioSourceName, audio_.AudioSource);
  // With at least one input the page is done; with none, status flag 9 is cleared, a warning is
  // queued and the audio page and button are hidden.
  if (!items.empty()) return;
  show_.Console.StatusFlags[9] = 0;
  // Shown once creation is done: a box that waits for an answer here would hold the whole start
  // (engine, plug-ins) of a machine without inputs, such as a booth computer started with --run.
  QMetaObject::invokeMethod(this, [this] { if (hooks_.warn) hooks_.warn(QString::fromLatin1(IDS_16)); },
                            Qt::QueuedConnection);
  pageList_->item(1)->setHidden(true);
  beatMan_->SetAudioButtonVisible(false);
}

// Analyser and beat settings are stored even when no audio page exists.
void TVeltrano_DJ::StoreAudioSettings() {
  stl_.Analyser().StoreSettings(audio_);
  stl_.Beats().StoreSettings(audio_);
  if (!audioPage_) return;
  // A device that is missing for now keeps its stored name until the user chooses another.
  const int selected = audioPage_->SelectedInput();
  // No selection with a stored name keeps both the index and the name. With no selection and no
  // name, the result is index -1 and an empty name.
  if (selected < 0 && !audio_.AudioSourceName.empty()) return;
  audio_.AudioSource = selected;
  const std::vector<std::string>& ids = sound_->InputIds();
  // A selection of 2 with three ids stores ids[2]; an index outside the id list stores an empty
  // name.
  audio_.AudioSourceName = selected >= 0 && selected < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(selected)] : "";
}

// The input list is locked while audio runs; resetting streamTick_ starts the lamp count from
// zero.
void TVeltrano_DJ::StartAudio() {
  sound_->StartAudio(audioPage_->SelectedInput());
  audioPage_->ComboBox2->setEnabled(false);
  streamTick_ = 0;
  audioStreamTimer_->start();
}

void TVeltrano_DJ::StopAudio() {
  sound_->StopAudio();
  audioStreamTimer_->stop();
  audioPage_->ComboBox2->setEnabled(true);  // also when the Start/Stop button ended audio
}

// The graph redraws on every tick; lamps and levels update on every third tick (streamTick_ 1, 2,
// 3, then back to 0).
void TVeltrano_DJ::AudioStreamTimerTimer() {
  audioPage_->PaintBoxdraw->Redraw();
  const bool mirror = audioDialog_ && audioDialog_->isVisible();
  if (++streamTick_ >= 3) {
    streamTick_ = 0;
    const std::array<QColor, 3> lamps = BeatLampColours(stl_.Analyser());
    audioPage_->ShowLamps(lamps);
    audioPage_->ShowLevels(show_.Console.AudioAnalogLevel.begin());
    if (mirror) audioDialog_->Mirror(audioPage_->PaintBoxdraw->Picture(), lamps);
  } else if (mirror) {
    audioDialog_->PaintBoxdraw->SetPicture(audioPage_->PaintBoxdraw->Picture());
  }
}

void TVeltrano_DJ::CHHighResTimer2Timer() {
  // AnalogLevelTick works on the analyser and console state, and its result becomes the next
  // interval of the analog timer.
  analogTimer_->setInterval(AnalogLevelTick(stl_.Analyser(), show_.Console));
}

// Blanks the graph, sets all three lamps to black and four levels to zero; an existing dialog
// mirrors this even while hidden.
void TVeltrano_DJ::ClearAnalyser() {
  audioPage_->PaintBoxdraw->Clear();
  const std::array<QColor, 3> black{QColor(Qt::black), QColor(Qt::black), QColor(Qt::black)};
  audioPage_->ShowLamps(black);
  const std::array<std::int32_t, 4> zero{};
  audioPage_->ShowLevels(zero.data());
  if (audioDialog_) audioDialog_->Mirror(audioPage_->PaintBoxdraw->Picture(), black);
}

}  // namespace vdj
