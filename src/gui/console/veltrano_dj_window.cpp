// Main window: creation order, engine and refresh timers, panel switching, close order.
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
namespace {

constexpr int kWidth = 1280;
constexpr int kClientHeight = 600;
constexpr int kTopBarHeight = 34;
constexpr int kBeatManagerWidth = 185;


QFrame* Panel(QWidget* parent, const QString& name, const QString& title, const QString& note) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setProperty("class", "panel");
  auto* l = new QVBoxLayout(f);
  auto* t = new QLabel(title, f);
  t->setProperty("class", "panelTitle");
  l->addWidget(t);
  auto* n = new QLabel(note, f);
  n->setWordWrap(true);
  l->addWidget(n);
  l->addStretch();
  return f;
}

}  // namespace

QString WindowCaption() { return QStringLiteral("Veltrano DJ-24 - ") + QStringLiteral(VDJ_VERSION_TEXT); }

TVeltrano_DJ::TVeltrano_DJ(Show& show, Options options, QWidget* parent)
    : QWidget(parent),
      show_(show),
      options_(options),
      audio_(options.audio ? *options.audio : ownAudio_),
      setup_(options.setup ? *options.setup : ownSetup_),
      start_(options.start ? *options.start : ownStart_),
      engine_(show),
      plugins_(show.Console.StatusFlags),
      engineTimer_(new HighResTimer(this)),
      refreshTimer_(new HighResTimer(this)),
      snapTimer_(new QTimer(this)),
      beatOut_(show.Console),
      stl_(&beatOut_),
      analogTimer_(new HighResTimer(this)),
      audioStreamTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("TVeltrano_DJ"));
  // Both timers are created disabled; the last creation step starts them.
  engineTimer_->setInterval(1);
  refreshTimer_->setInterval(20);
  refreshTimer_->setMaxBacklog(1);
  // Engine ticks run in small batches (every tick, in order, at most 3 ms late): a quarter of the
  // wake-ups, while the wire, which sends a frame every 23 ms or more, sees no difference.
  engineTimer_->setTolerance(3);
  refreshTimer_->setTolerance(5);
  connect(engineTimer_, &HighResTimer::timeout, this, &TVeltrano_DJ::EngineTimerTimer);
  connect(refreshTimer_, &HighResTimer::timeout, this, &TVeltrano_DJ::RefreshTimerTimer);
  snapTimer_->setSingleShot(true);
  snapTimer_->setInterval(250);
  connect(snapTimer_, &QTimer::timeout, this, &TVeltrano_DJ::ApplySnap);
  hooks_.confirmClose = [this] {
    return QMessageBox::question(this, QStringLiteral("VeltranoDJ"), QString::fromLatin1(IDS_1),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
  };
  hooks_.warn = [this](const QString& text) {
    QMessageBox::warning(this, QStringLiteral("VeltranoDJ"), text, QMessageBox::Ok);
  };
  analogTimer_->setInterval(2);
  analogTimer_->setTolerance(2);  // its levels only reach the engine
  connect(analogTimer_, &HighResTimer::timeout, this, &TVeltrano_DJ::CHHighResTimer2Timer);
  audioStreamTimer_->setInterval(30);
  connect(audioStreamTimer_, &QTimer::timeout, this, &TVeltrano_DJ::AudioStreamTimerTimer);
}

TVeltrano_DJ::~TVeltrano_DJ() {
  delete remote_;  // no page or OSC sender may reach the console while it goes
  remote_ = nullptr;
  delete osc_;
  osc_ = nullptr;
  fogThread_.reset();  // its reports go to the console, which dies with the window
  engineTimer_->setEnabled(false);
  refreshTimer_->setEnabled(false);
  analogTimer_->setEnabled(false);
  audioStreamTimer_->stop();
  if (sound_) sound_->Wave().Stop();
}

void TVeltrano_DJ::Progress() {
  if (hooks_.advanceProgress) hooks_.advanceProgress(2);
}

void TVeltrano_DJ::FormCreate() {
  // 1. Frameless option.
  if (options_.frameless) setWindowFlag(Qt::FramelessWindowHint, true);
  Progress();
  // 2..4: key preview, window snap, user registry key, main settings: applied by their owners.
  Progress();
  // 6. Caption.
  setWindowTitle(WindowCaption());
  // 7. The show always starts in standby.
  show_.Console.StandbyOn = 1;
  // 8. Geometry: the frameless window keeps the caption's height for the information label.
  const int captionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  if (options_.frameless) {
    setupPanelTop_ = captionHeight + 280;
    topBarTop_ = captionHeight;
  } else {
    setupPanelTop_ = 300;
    topBarTop_ = 0;
  }
  setFixedSize(kWidth, kClientHeight);  // the user cannot resize it
  infoLabel_ = new QLabel(this);
  infoLabel_->setObjectName(QStringLiteral("infoLabel"));
  infoLabel_->setGeometry(8, 0, kWidth - 16, topBarTop_);
  infoLabel_->setText(options_.frameless ? WindowCaption() : QString());
  infoLabel_->setVisible(options_.frameless);
  // 9. Position.
  if (options_.rememberPosition) move(options_.framePosX, options_.framePosY);
  else move(0, 0);
  // 10. Audio settings into the analysis and the beat manager; labels follow when the page exists.
  stl_.ApplySettings(audio_);
  Progress();
  // 11. Groups off, bank 1, visualiser off.
  for (int g = 1; g <= kGroups; ++g) show_.Console.GroupOn[g] = 0;
  show_.Output.VisualiserOn = 0;
  Progress();
  // 12. Embedded windows.
  BuildTopBar();
  BuildPanels();
  Progress();
  // 13. Dialogs (created, not shown).
  BuildSetupWindows();
  inputDialog_ = new TInputDlgForm(this);
  console_->memoryBank()->SetInputDialog(inputDialog_);
  audioDialog_ = new TAudioCltDialogfrm(stl_.Analyser(), this);
  audioDialog_->ImageSlider->onValueChanged = [this](int v) {
    stl_.Analyser().SetGainPosition(v);
    audioPage_->ShowGain(stl_.Analyser().GainPosition());
  };
  // 15. Tool tips as saved; then the default input is opened, not started: the list is still empty here.
  ToolTipTiming::Instance().Apply(setup_.ShowHint, setup_.ShowHintDelay, setup_.ShowHintHold);
  sound_->PrepareCapture(-1);
  Progress();
  // 17. Fader window shown, program editor hidden, the colour scheme applied.
  FadeButtonClick();
  ApplyColourScheme(setup_.ColorButton);
  Progress();
  // 18. Setup pages listed on the left, first page active.
  pageList_->setCurrentRow(0);
  console_->RefreshFunctionCaptions();
  Progress();
  // 19. A display that is not running shows cleared; the run light editor shows group 1; MIDI.
  if (!audioStreamTimer_->isActive()) ClearAnalyser();
  runLight_->ShowRunLightProgram();
  BuildMidi();
  BuildRemote();
  // 20. Engine (1 ms) and output refresh (20 ms) timers on; the analogue levels run for the whole show.
  engineTimer_->setEnabled(true);
  refreshTimer_->setEnabled(true);
  analogTimer_->setEnabled(true);
  // 21.
  ListAudioInputs();
  // 22. Output plug-ins.
  LoadOutputPlugins();
  Progress();
  // 23. The channel overview; the function-button handler once, as if the window had pressed it.
  overview_->Rebuild();
  console_->RecallFunction(0);
  Progress();
  UpdateStatus();
}

void TVeltrano_DJ::BuildTopBar() {
  topBar_ = new QFrame(this);
  topBar_->setObjectName(QStringLiteral("topBar"));
  topBar_->setGeometry(0, topBarTop_, kWidth, kTopBarHeight);
  auto* row = new QHBoxLayout(topBar_);
  row->setContentsMargins(6, 3, 6, 3);
  auto button = [&](const char* name, const QString& text, const QString& tip, auto slot) {
    auto* b = new QPushButton(text, topBar_);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, slot);
    row->addWidget(b);
    return b;
  };
  button("XButtonGly4", QStringLiteral("\u21F1"), tr("window to the top left corner"), &TVeltrano_DJ::XButtonGly4Click);
  button("FadeButton", tr("Fader"), tr("fader window"), &TVeltrano_DJ::FadeButtonClick);
  button("XButtonGly2", tr("Program"), tr("program editor"), &TVeltrano_DJ::XButtonGly2Click);
  button("XButtonGly3", tr("Audio"), tr("audio control"), &TVeltrano_DJ::XButtonGly3Click);
  button("SetupButton", tr("Setup"), tr("setup pages"), &TVeltrano_DJ::SetupButtonClick);
  auto* v3d = button("Magic3DButton", tr("3D"), tr("3D visualiser (not found)"), &TVeltrano_DJ::FadeButtonClick);
  v3d->setEnabled(false);
  row->addStretch();
  statusLabel_ = new QLabel(topBar_);
  statusLabel_->setObjectName(QStringLiteral("statusLabel"));
  row->addWidget(statusLabel_);
  oscLabel_ = new QLabel(tr("OSC"), topBar_);
  oscLabel_->setObjectName(QStringLiteral("oscLabel"));
  oscLabel_->setStyleSheet(QStringLiteral("color: gray;"));
  oscLabel_->hide();
  row->addSpacing(12);
  row->addWidget(oscLabel_);
  row->addStretch();
  button("XButtonGly1", tr("?"), tr("manual"), &TVeltrano_DJ::XButtonGly1Click);
  button("ExitButton", tr("Exit"), tr("save settings and exit"), &TVeltrano_DJ::ExitButtonClick);
}

void TVeltrano_DJ::BuildPanels() {
  const int upperTop = topBarTop_ + kTopBarHeight + 1;
  const int upperHeight = setupPanelTop_ - upperTop;
  const int lowerHeight = kClientHeight - setupPanelTop_ - 1;

  beatMan_ = new TBeatManForm(stl_.Beats(), beatOut_, this);
  beatMan_->setObjectName(QStringLiteral("TBeatManForm"));
  beatMan_->setAttribute(Qt::WA_StyledBackground);
  beatMan_->setGeometry(0, upperTop, kBeatManagerWidth, upperHeight);
  console_ = new TKonsole1Form(show_, this);
  console_->setGeometry(kBeatManagerWidth, upperTop, kWidth - kBeatManagerWidth, upperHeight);
  groupSetup_ = new TGroupSetupForm(show_, this);
  console_->SetGroupSetupForm(groupSetup_);

  // The setup panel lies under the fader window and the program editor; hiding both shows it.
  setupPanel_ = new QFrame(this);
  setupPanel_->setObjectName(QStringLiteral("setupPanel"));
  setupPanel_->setProperty("class", "panel");
  setupPanel_->setGeometry(0, setupPanelTop_ + 1, kWidth, lowerHeight);
  auto* row = new QHBoxLayout(setupPanel_);
  auto* left = new QVBoxLayout;
  pageCaption_ = new QLabel(setupPanel_);
  pageCaption_->setProperty("class", "panelTitle");
  left->addWidget(pageCaption_);
  pageList_ = new QListWidget(setupPanel_);
  pageList_->setObjectName(QStringLiteral("pageList"));
  pageList_->setFixedWidth(140);  // the longest page name, German too; the option page needs the rest
  left->addWidget(pageList_);
  auto* back = new QPushButton(tr("Fader"), setupPanel_);
  back->setObjectName(QStringLiteral("XButtonGly5"));
  connect(back, &QPushButton::clicked, this, &TVeltrano_DJ::FadeButtonClick);
  left->addWidget(back);
  row->addLayout(left);
  pages_ = new QStackedWidget(setupPanel_);
  pages_->setObjectName(QStringLiteral("setupPages"));
  row->addWidget(pages_, 1);
  const QString captions[] = {tr("Option"), tr("Audio Analysis"), tr("Run Light Editor"), tr("Channel Overview"),
                              tr("Midi Control")};
  for (const QString& c : captions) {
    pageList_->addItem(c);
    pages_->addWidget(Panel(pages_, QStringLiteral("page"), c, QString()));
  }
  BuildSound();
  // The Option page; it lists the loaded output plug-ins, a double-click opens a plug-in's set-up.
  optionPage_ = new TOptionPage(setup_, start_, show_.Options, pages_);
  optionPage_->programDir = QString::fromStdString(options_.programDir);
  ReplacePage(0, optionPage_);
  connect(optionPage_, &TOptionPage::languageChanged, this, [](int language) { UiLanguage::Instance().Set(language); });
  connect(optionPage_, &TOptionPage::schemeChanged, this, &TVeltrano_DJ::ApplyColourScheme);
  connect(optionPage_, &TOptionPage::knobStyleChanged, this, [](int style) { Fader::SetKnobStyle(style); });
  connect(optionPage_, &TOptionPage::displayColourChanged, this, &TVeltrano_DJ::ApplyDisplayColour);
  connect(optionPage_, &TOptionPage::backgroundChanged, this, [](const QString& file) {
    const QPixmap picture(file);
    if (picture.isNull()) return;  // not a picture: the old one stays
    SetupDialog::SetBackgroundPicture(picture);
    for (QWidget* w : QApplication::topLevelWidgets()) w->update();
  });
  pluginGrid_ = new QTableWidget(0, 2, optionPage_);
  pluginGrid_->setObjectName(QStringLiteral("PluginGrid"));
  pluginGrid_->setHorizontalHeaderLabels({tr("Output plug-in"), tr("Version")});
  pluginGrid_->verticalHeader()->hide();
  pluginGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pluginGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // As wide as the option page leaves (a fixed 420 ran past its edge): the names take what the
  // versions do not need.
  pluginGrid_->setFixedHeight(150);
  pluginGrid_->setMinimumWidth(180);
  pluginGrid_->setMaximumWidth(420);
  pluginGrid_->setColumnWidth(0, kPluginGridColumn0Width);
  pluginGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  pluginGrid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  optionPage_->pluginArea()->addWidget(pluginGrid_);
  optionPage_->pluginArea()->addStretch();
  connect(pluginGrid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    plugins_.ConfigurePlugin(row, column);
  });
  connect(pageList_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    pages_->setCurrentIndex(row);
    pageCaption_->setText(pageList_->item(row)->text());
  });
  faderWindow_ = new TFaderForm(show_, this);
  faderWindow_->setGeometry(0, setupPanelTop_ + 1, kWidth, lowerHeight);
  if (!options_.programDir.empty())
    faderWindow_->SetParPictures(LoadParPictures(QString::fromStdString(options_.programDir)));
  faderWindow_->RefreshStrips();
  console_->SetFaderForm(faderWindow_);
  programEditor_ = new TControllerForm(show_, this, options_.programDir);
  programEditor_->setGeometry(0, setupPanelTop_ + 1, kWidth, lowerHeight);
  programEditor_->FormStartup();
  {
    const auto language = [this] {
      programEditor_->setLanguage(UiLanguage::Instance().Current() == kGerman ? Language::German : Language::English);
    };
    language();
    connect(&UiLanguage::Instance(), &UiLanguage::changed, programEditor_, language);
  }
  console_->SetControllerForm(programEditor_);
  FunctionBankPanel* bank = console_->memoryBank();
  // A recall with "Auto Beat" takes the tempo the beat manager measured.
  bank->core().hooks.detectedBpm10 = [this] { return stl_.Beats().DetectedBpm10(); };
  // Following the music needs the music: audio goes on where an input exists.
  const auto listen = [this] {
    if (!stl_.Beats().AudioLive() && sound_ && audioPageListed()) beatMan_->ImgButtonAudioLive->click();
  };
  bank->core().hooks.listenToMusic = listen;
  console_->listenToMusic = listen;
  console_->audioLive = [this] { return stl_.Beats().AudioLive(); };
  bank->SetLanguage(UiLanguage::Instance().Current() == kGerman ? Language::German : Language::English);
  connect(&UiLanguage::Instance(), &UiLanguage::changed, bank, [bank](int language) {
    bank->SetLanguage(language == kGerman ? Language::German : Language::English);
  });
  // The plug-in host's messages and the captions the console builds follow a live switch at once.
  const auto hostLanguage = [](int language) {
    return language == kGerman ? HostLanguage::German : HostLanguage::English;
  };
  plugins_.SetLanguage(hostLanguage(UiLanguage::Instance().Current()));
  connect(&UiLanguage::Instance(), &UiLanguage::changed, console_, [this, hostLanguage](int language) {
    plugins_.SetLanguage(hostLanguage(language));
    console_->RefreshControls();
    faderWindow_->RefreshTexts();
  });
  // Status messages: in the information line without a frame, in the top bar with one.
  if (options_.frameless) bank->AttachInfoLabel(infoLabel_);
  connect(bank, &FunctionBankPanel::statusText, this, [this](const QString& text) {
    statusMessage_ = text;
    UpdateStatus();
  });
  BuildPages();

  connect(faderWindow_, &TFaderForm::controllerRequested, this, [this](int slot) {
    XButtonGly2Click();
    programEditor_->SelectDevice(slot);
  });
  connect(faderWindow_, &TFaderForm::deviceRunningChanged, this, [this](int) { programEditor_->ShowDevice(); });
  connect(programEditor_, &TControllerForm::faderWindowRequested, this, &TVeltrano_DJ::FadeButtonClick);
  connect(programEditor_, &TControllerForm::deviceButtonsChanged, faderWindow_, &TFaderForm::RefreshStrips);

}

bool TVeltrano_DJ::faderWindowVisible() const { return faderWindow_ && faderWindow_->isVisibleTo(this); }
bool TVeltrano_DJ::programEditorVisible() const { return programEditor_ && programEditor_->isVisibleTo(this); }
QString TVeltrano_DJ::infoText() const { return infoLabel_ ? infoLabel_->text() : QString(); }

void TVeltrano_DJ::LoadOutputPlugins() {
  if (options_.programDir.empty()) return;
  plugins_.SetLoadGuardFile(options_.pluginGuardFile);
  plugins_.LoadPlugins(options_.programDir);
  plugins_.AttachTo(engine_);
  FillPluginGrid();
  for (const PluginMessage& m : plugins_.TakeMessages())
    QMessageBox::warning(this, QStringLiteral("VeltranoDJ"), QString::fromStdString(m.Text));
}

void TVeltrano_DJ::FillPluginGrid() {
  const std::vector<PluginGridRow> rows = plugins_.FillPluginGrid();
  pluginGrid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    pluginGrid_->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(rows[static_cast<std::size_t>(r)].Caption)));
    pluginGrid_->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(rows[static_cast<std::size_t>(r)].Version)));
    pluginGrid_->setRowHeight(r, kPluginGridRowHeight + 4);
  }
}

// The setup panel is hidden, not only covered, so its displays never repaint the view above them.
void TVeltrano_DJ::FadeButtonClick() {
  faderWindow_->show();
  programEditor_->hide();
  setupPanel_->hide();
}

void TVeltrano_DJ::XButtonGly2Click() {
  faderWindow_->hide();
  setupPanel_->hide();
  programEditor_->show();
  programEditor_->ShowDevice();
}

void TVeltrano_DJ::ShowLiveValue(int channel, int position) { programEditor_->ShowLiveValue(channel, position); }
void TVeltrano_DJ::SetFaderSlider(int slider, int value) { faderWindow_->SetSliderFromEngine(slider, value); }
void TVeltrano_DJ::SetFaderMeter(int slider, int value, int parType) { faderWindow_->SetMeter(slider, value, parType); }

void TVeltrano_DJ::SetupButtonClick() {
  faderWindow_->hide();
  programEditor_->hide();
  setupPanel_->show();
  runLight_->ShowRunLightProgram();
  overview_->Rebuild();
}

void TVeltrano_DJ::XButtonGly4Click() { move(0, 0); }

void TVeltrano_DJ::XButtonGly1Click() {
  ShowHelpWindow(QString::fromStdString(options_.programDir.empty() ? FindProgramDir(CurrentExecutablePath())
                                                                     : options_.programDir));
}

void TVeltrano_DJ::ExitButtonClick() {
  StoreAudioSettings();
  sam_->StoreSettings();
  midiPage_->StoreSettings(start_);
  if (hooks_.saveSettings) hooks_.saveSettings();
  close();
}

bool TVeltrano_DJ::pageListed(int page) const { return pageList_ && !pageList_->item(page)->isHidden(); }

void TVeltrano_DJ::ReplacePage(int index, QWidget* page) {
  QWidget* placeholder = pages_->widget(index);
  pages_->insertWidget(index, page);
  pages_->removeWidget(placeholder);
  delete placeholder;
}

void TVeltrano_DJ::ApplyColourScheme(int scheme) {
  // Dialogs, message boxes, menus and tool tips take the scheme from the application palette.
  ApplyApplicationScheme(scheme);
  setStyleSheet(MainWindowStyle(scheme));
  if (console_) console_->RefreshControls();  // the divider buttons' faces
  if (beatMan_) beatMan_->Refresh();           // its lamps' text shades follow light or dark panels
  // The docked windows carry style sheets of their own; the scheme replaces them, tiling its picture.
  const std::size_t pictureIndex = static_cast<std::size_t>(std::clamp(scheme, 0, kColourSchemes - 1) + 1);
  QString picture;
  if (!options_.programDir.empty())
    picture = SetupDialog::BackgroundPictureCopy(QString::fromStdString(options_.programDir),
                                                 QString::fromStdString(setup_.BackgroundImage[pictureIndex]));
  const QString console = ConsoleStyle(scheme, picture);
  for (QWidget* w : {static_cast<QWidget*>(console_), static_cast<QWidget*>(faderWindow_),
                     static_cast<QWidget*>(groupSetup_)})
    if (w && w->styleSheet() != console) w->setStyleSheet(console);
  const std::size_t k = static_cast<std::size_t>(std::clamp(scheme, 0, kColourSchemes - 1) + 1);
  Fader::SetKnobStyle(setup_.FaderButton[k]);
  ApplyDisplayColour(setup_.DigiColor);
  if (!options_.programDir.empty()) {
    const QPixmap picture = SetupDialog::LoadBackgroundPicture(QString::fromStdString(options_.programDir),
                                                                QString::fromStdString(setup_.BackgroundImage[k]));
    if (!picture.isNull()) SetupDialog::SetBackgroundPicture(picture);
  }
  for (QWidget* w : QApplication::topLevelWidgets()) w->update();
}

void TVeltrano_DJ::ApplyDisplayColour(int colour) {
  if (!beatMan_) return;
  const QColor lit = DisplayColour(colour);
  console_->memoryBank()->display()->setColours(lit, lit.darker(450));
  beatMan_->VrMatrix1->setStyleSheet(QStringLiteral("background:black; color:%1; font: bold 15pt monospace;")
                                         .arg(DisplayColour(colour).name()));
}

void TVeltrano_DJ::XButtonGly3Click() {
  audioDialog_->show();
  audioDialog_->raise();
}

void TVeltrano_DJ::EngineTimerTimer() { engine_.Tick(); }

void TVeltrano_DJ::RefreshTimerTimer() {
  OutputRefresh(show_, *this);
  static int n = 0;
  if (++n % 10 == 0) UpdateStatus();
}

void TVeltrano_DJ::UpdateStatus() {
  if (!statusLabel_) return;
  // Only a change touches the label: a new style sheet re-polishes the whole top bar.
  // Someone at the remote page's door comes first, with or without a frame: the DJ must see it.
  const bool ownMessage = !statusMessage_.isEmpty() && !options_.frameless;
  const bool message = ownMessage || !remoteMessage_.isEmpty();
  const QString style = message ? QStringLiteral("color: #ff3030; font-weight: bold;") : QString();
  const QString text = !remoteMessage_.isEmpty() ? remoteMessage_
                       : ownMessage             ? statusMessage_
                       : show_.Console.StandbyOn ? tr("STANDBY")
                                                 : tr("LIVE");
  if (statusLabel_->styleSheet() != style) statusLabel_->setStyleSheet(style);
  if (statusLabel_->text() != text) statusLabel_->setText(text);
}

void TVeltrano_DJ::WaitProcessing(int ms) {
  // The engine keeps ticking through these waits so the outputs receive the standby values.
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TVeltrano_DJ::closeEvent(QCloseEvent* e) {
  if (closed_) {
    e->accept();
    return;
  }
  if (closing_ || !hooks_.confirmClose || !hooks_.confirmClose()) {
    e->ignore();
    return;
  }
  closing_ = true;
  FormClose();
  closed_ = true;
  e->accept();
}

void TVeltrano_DJ::FormClose() {
  // 1. MIDI input closed. 2. Standby for the ticks that follow.
  midiPage_->CloseDevs();
  show_.Console.StandbyOn = 1;
  UpdateStatus();
  // 3.
  WaitProcessing(500);
  beatMan_->ManBeatTimer->setEnabled(false);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  WaitProcessing(250);
  // 4. The visualiser disconnected. 5.
  visualiser_->DisconnectVisualiser();
  WaitProcessing(250);
  rememberedPos_ = pos();
  // 6.
  if (hooks_.saveProject) hooks_.saveProject();
  // 7.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  engineTimer_->setEnabled(false);
  refreshTimer_->setEnabled(false);
  console_->StopTimers();
  console_->memoryBank()->StopTimers();
  programEditor_->DeviceClockTimer().setEnabled(false);
  analogTimer_->setEnabled(false);
  audioStreamTimer_->stop();
  sound_->Wave().Stop();
  fogThread_->Stop();
  if (hooks_.closeWelcome) hooks_.closeWelcome();
}

void TVeltrano_DJ::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  snapTimer_->start();  // snap once the move has settled
}

void TVeltrano_DJ::ApplySnap() {
  const QScreen* screen = this->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = frameGeometry();
  const SnapRect r = SnapToWorkArea({frame.left(), frame.top(), frame.width(), frame.height()},
                                    {area.left(), area.top(), area.width(), area.height()});
  if (r.left != frame.left() || r.top != frame.top()) move(r.left, r.top);
}

void TVeltrano_DJ::wheelEvent(QWheelEvent* e) {
  // Children pass the turn up; over the tempo display it steps the tempo.
  const QPoint at = e->globalPosition().toPoint();
  const QRect frame = frameGeometry();
  if (beatMan_ && e->angleDelta().y() != 0 && WheelOverTempoDisplay(at.x(), at.y(), frame.left(), frame.top())) {
    beatMan_->BeatTempoStep(e->angleDelta().y() > 0);
    e->accept();
    return;
  }
  QWidget::wheelEvent(e);
}

void TVeltrano_DJ::mousePressEvent(QMouseEvent* e) {
  // A press on the top bar drags the window as if its caption were pressed.
  if (e->button() == Qt::LeftButton && e->position().y() < topBarTop_ + kTopBarHeight && windowHandle()) {
    windowHandle()->startSystemMove();
    return;
  }
  QWidget::mousePressEvent(e);
}

}  // namespace vdj
