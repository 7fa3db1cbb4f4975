// The beat manager panel: tempo display, beat lamp, audio button, Start/Stop, tempo entry, presets, taps.
#include "gui/sound/beat_man_form.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "gui/style/colour_schemes.h"
#include "sound/tempo_tracker.h"

namespace vdj {

void TempoDisplay::mousePressEvent(QMouseEvent* e) { pressAt_ = e->pos(); }

void TempoDisplay::mouseMoveEvent(QMouseEvent* e) {
  // A drag starts only with the left button held and after moving at least 4 pixels, so a plain
  // click stays a click.
  if (!(e->buttons() & Qt::LeftButton) || (e->pos() - pressAt_).manhattanLength() < 4) return;
  auto* drag = new QDrag(this);
  auto* mime = new QMimeData;
  // The data is empty: only the format marks the drop as coming from the tempo display.
  mime->setData(kMime, QByteArray());
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
}

PresetButton::PresetButton(int tag, QWidget* parent) : QPushButton(parent), tag_(tag) { setAcceptDrops(true); }

void PresetButton::dragEnterEvent(QDragEnterEvent* e) {
  // Drags in any other format are not accepted, so the button offers no drop target for them.
  if (e->mimeData()->hasFormat(TempoDisplay::kMime)) e->acceptProposedAction();
}

void PresetButton::dropEvent(QDropEvent* e) {
  if (!e->mimeData()->hasFormat(TempoDisplay::kMime)) return;
  e->acceptProposedAction();
  emit tempoDropped(tag_);
}

TBeatManForm::TBeatManForm(BeatManager& beats, ShowBeatOutputs& out, QWidget* parent)
    : QWidget(parent), beats_(beats) {
  clock_.start();
  resize(185, 255);  // the main window docks it at its left edge
  setAutoFillBackground(true);
  VrMatrix1 = new TempoDisplay(this);
  VrMatrix1->setAlignment(Qt::AlignCenter);
  VrMatrix1->setStyleSheet("background:black; color:#ff3030; font: bold 15pt monospace;");
  LED_F1 = new QLabel(this);
  LED_F1->setFixedSize(16, 16);
  ImgButtonAudioLive = new QPushButton("AUDIO", this);
  ImgButtonAudioLive->setToolTip("press Button for Audio-IN");
  LabelAudioIn = new QLabel("AUDIO\nIN", this);
  LabelAudioIn->setAlignment(Qt::AlignCenter);
  ButtonStart = new QPushButton("Start", this);
  MaskEdit = new QLineEdit(this);
  // Each 9 in the mask stands for one digit and the point is fixed, so the box always holds four
  // digits, such as 120.5 for 1205.
  MaskEdit->setInputMask("999.9");  // BPM x 10 with its decimal point
  MaskEdit->setMinimumWidth(40);
  XButtonLED4 = new QPushButton("Tab", this);
  XButtonLED1 = new QPushButton("Tab-Synchron", this);
  CheckTracker = new QCheckBox(tr("tempo tracker"), this);
  CheckTracker->setObjectName(QStringLiteral("CheckTracker"));
  CheckTracker->setToolTip(tr("ticked: the tempo tracker drives the audio tempo; otherwise the average of the beat intervals"));
  LabelTracker = new QLabel(this);
  LabelTracker->setObjectName(QStringLiteral("LabelTracker"));
  LabelTracker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelTracker->setToolTip(tr("tempo found by the tempo tracker"));
  LabelConfidence = new QLabel(this);
  LabelConfidence->setObjectName(QStringLiteral("LabelConfidence"));
  LabelConfidence->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelConfidence->setToolTip(
      tr("how clearly the tempo tracker hears a beat; below 40 % it keeps the last sure tempo"));
  ManBeatTimer = new HighResTimer(this);
  ManBeatTimer->setInterval(500);
  ButtonLink = new QPushButton("Link", this);
  ButtonLink->setCheckable(true);
  ButtonLink->setToolTip(tr("join the Link session on the local network"));
  ButtonMidiClock = new QPushButton("MIDI", this);
  ButtonMidiClock->setCheckable(true);
  ButtonMidiClock->setToolTip(tr("follow the clock of a MIDI input"));
  ClockIn = new MidiInput(this);
  ButtonClockOut = new QPushButton(tr("Clock out"), this);
  ButtonClockOut->setObjectName(QStringLiteral("ButtonClockOut"));
  ButtonClockOut->setCheckable(true);
  ButtonClockOut->setToolTip(tr("send the tempo as MIDI clock to the outputs ticked in this menu"));
  ClockOut = std::make_unique<MidiClockOut>();
  LabelSource = new QLabel(this);
  LabelSource->setAlignment(Qt::AlignCenter);
  // Link takes the manual beat timer by reference, so it is built after ManBeatTimer.
  Link = new LinkClock(beats_, *ManBeatTimer, this);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->addWidget(VrMatrix1, 0, 0, 1, 3);
  grid->addWidget(LED_F1, 0, 3);
  grid->addWidget(ImgButtonAudioLive, 1, 0, 1, 2);
  grid->addWidget(LabelAudioIn, 1, 2, 1, 2);
  grid->addWidget(ButtonStart, 2, 0, 1, 2);
  grid->addWidget(MaskEdit, 2, 2, 1, 2);
  for (int k = 0; k < 4; ++k) {
    // Preset tags run 1..4 and the buttons sit in two columns on rows 3 and 4; a click and a drop
    // go to different beat manager calls with the same tag.
    XButtonB[k] = new PresetButton(k + 1, this);
    grid->addWidget(XButtonB[k], 3 + k / 2, (k % 2) * 2, 1, 2);
    connect(XButtonB[k], &QPushButton::clicked, this, [this, k] { beats_.PresetClick(k + 1); });
    connect(XButtonB[k], &PresetButton::tempoDropped, this, [this](int tag) { beats_.PresetDrop(tag, true); });
  }
  grid->addWidget(XButtonLED4, 5, 0, 1, 2);
  grid->addWidget(XButtonLED1, 5, 2, 1, 2);
  grid->addWidget(CheckTracker, 6, 0, 1, 3);
  grid->addWidget(LabelTracker, 6, 3);
  grid->addWidget(ButtonLink, 7, 0, 1, 2);
  grid->addWidget(ButtonMidiClock, 7, 2, 1, 2);
  grid->addWidget(ButtonClockOut, 8, 0, 1, 4);
  // The tracker's row has no room for its confidence in German: it sits under the tempo instead.
  grid->addWidget(LabelSource, 9, 0, 1, 3);
  grid->addWidget(LabelConfidence, 9, 3);

  // Each hook captures this, so the beat manager's display and timer requests land on this panel.
  out.showTempo = [this](int bpm10) { ShowTempo(bpm10); };
  out.flashBeatLamp = [this](int ms) { FlashBeatLamp(ms); };
  out.manualTimer = [this](bool on, int ms) {
    // The interval is set before the timer is enabled, so the first tick already uses the new
    // period.
    ManBeatTimer->setInterval(ms);
    ManBeatTimer->setEnabled(on);
  };
  out.stateChanged = [this] { Refresh(); };
  out.publishTempo = [this](int bpm10) { Link->PublishTempo(bpm10); };
  out.sessionBeat = [this](double& beat, double& bpm) { return Link->SessionBeat(beat, bpm); };
  out.clockOutTempo = [this](int bpm10) { ClockOut->SetTempo(bpm10 / 10.0); };
  out.clockOutBeat = [this] { ClockOut->Beat(); };
  out.manualTickNs = [this](std::int64_t& ns) {
    if (!ManBeatTimer->isEnabled()) return false;
    // The last tick is the next deadline minus one interval: with 500 ms and the next deadline at
    // T, the last tick was at T-500 ms.
    const auto last = ManBeatTimer->nextDeadline() - std::chrono::milliseconds(ManBeatTimer->interval());
    ns = std::chrono::duration_cast<std::chrono::nanoseconds>(last.time_since_epoch()).count();
    return true;
  };
  // The clock out starts at the current tempo, in BPM rather than tenths: 1205 becomes 120.5.
  ClockOut->SetTempo(beats_.BeatBpm10() / 10.0);
  Link->onChanged = [this] { Refresh(); };
  connect(ButtonLink, &QPushButton::clicked, this, [this](bool on) {
    if (on) {
      // Joining Link first stops following the MIDI clock, so that only one outside source drives
      // the tempo.
      StopMidiClock();
      Link->Join();
    } else {
      Link->Leave();
    }
    Refresh();
  });
  ClockIn->onClock = [this](std::uint8_t status, std::int64_t micros) { beats_.MidiClockMessage(status, micros); };
  ClockIn->onDeviceLost = [this](const std::string& text) {
    // When the device is lost, following stops and the reason is shown in the source label's
    // tooltip.
    StopMidiClock();
    LabelSource->setToolTip(QString::fromStdString(text));
  };
  connect(ButtonMidiClock, &QPushButton::clicked, this, [this](bool on) {
    if (!on) {
      StopMidiClock();
      return;
    }
    QMenu menu(this);
    for (const std::string& name : MidiInput::ListInputs()) menu.addAction(QString::fromStdString(name));
    // A disabled entry stands in when there are no inputs, so the menu never opens empty.
    if (menu.isEmpty()) menu.addAction(tr("no MIDI input"))->setEnabled(false);
    QAction* chosen = menu.exec(ButtonMidiClock->mapToGlobal(QPoint(0, ButtonMidiClock->height())));
    // Clicking toggled the checkable button; when the menu is cancelled or the input cannot be
    // opened, Refresh sets it back from ClockIn->IsOpen().
    if (!chosen || !FollowMidiClock(chosen->text().toStdString())) Refresh();
  });
  connect(ButtonClockOut, &QPushButton::clicked, this, [this] {
    QMenu menu(this);
    // The menu lists the outputs present now plus any stored ones that are missing, each ticked
    // when it is in the stored list.
    std::vector<std::string> names = MidiClockOut::ListOutputs();
    for (const std::string& stored : beats_.ClockOutputs())  // unplugged ones stay choosable to untick
      if (std::find(names.begin(), names.end(), stored) == names.end()) names.push_back(stored);
    for (const std::string& name : names) {
      QAction* a = menu.addAction(QString::fromStdString(name));
      a->setCheckable(true);
      const auto& on = beats_.ClockOutputs();
      a->setChecked(std::find(on.begin(), on.end(), name) != on.end());
    }
    if (menu.isEmpty()) menu.addAction(tr("no MIDI output"))->setEnabled(false);
    if (QAction* chosen = menu.exec(ButtonClockOut->mapToGlobal(QPoint(0, ButtonClockOut->height()))))
      ToggleClockOut(chosen->text().toStdString());
    // Refresh resets the toggled button to whether any output is enabled, whatever was chosen.
    Refresh();
  });
  // The source chosen last time is taken up again once the window is up.
  QTimer::singleShot(0, this, [this] {
    // The stored outputs, Link and the MIDI clock are restored after the event loop starts; if the
    // stored MIDI device cannot be opened, the beat manager stops following the MIDI clock.
    for (const std::string& name : beats_.ClockOutputs())
      if (!ClockOut->Enable(name)) ButtonClockOut->setToolTip(QString::fromStdString(ClockOut->LastError()));
    if (beats_.Source() == TempoSource::Link && !Link->Joined()) Link->Join();
    if (beats_.Source() == TempoSource::MidiClock && !ClockIn->IsOpen() && !FollowMidiClock(beats_.MidiClockDevice()))
      beats_.FollowMidiClock(false);
    Refresh();
  });

  connect(ManBeatTimer, &HighResTimer::timeout, this, [this] { beats_.ManBeatTimerTimer(); });
  connect(CheckTracker, &QCheckBox::clicked, this, [this](bool on) {
    beats_.SetAudioTempoMethod(on ? BeatManager::kTempoFromTracker : BeatManager::kTempoFromBeats);
  });
  connect(ButtonStart, &QPushButton::clicked, this, [this] { beats_.ButtonStart1Click(); });
  connect(ImgButtonAudioLive, &QPushButton::clicked, this, [this] { beats_.ImgButtonAudioLiveClick(); });
  // The taps use pressed rather than clicked, so each tap is stamped when the button goes down,
  // not on release.
  connect(XButtonLED4, &QPushButton::pressed, this, [this] { beats_.Tab(Now()); });
  connect(XButtonLED1, &QPushButton::pressed, this, [this] { beats_.TapSync(Now()); });
  // The rules apply once all four digits are typed (a half-typed "12" is no tempo yet) or on leaving the box.
  auto digits = [this] { return MaskEdit->text().remove(QLatin1Char('.')).trimmed(); };
  auto apply = [this, digits] {
    // The box is rewritten with the beat manager's answer, so it always shows the tempo that was
    // accepted, not the raw input.
    MaskEdit->setText(MaskText(beats_.MaskEditChange(digits().toStdString())));
  };
  // textEdited fires only on user edits and not on setText, so apply writing the box does not
  // trigger itself again.
  connect(MaskEdit, &QLineEdit::textEdited, this, [apply, digits] {
    if (digits().size() == 4) apply();
  });
  connect(MaskEdit, &QLineEdit::editingFinished, this, apply);

  ShowTempo(beats_.BeatBpm10());
  MaskEdit->setText(MaskText(FourDigits(beats_.BeatBpm10())));
  // Zero paints the lamp in its current state, which is off at this point because no flash has
  // been counted yet.
  FlashBeatLamp(0);
  Refresh();
}

bool TBeatManForm::FollowMidiClock(const std::string& device) {
  // An empty device name fails without trying to open anything, and the input's last error is
  // shown as the tooltip.
  if (device.empty() || !ClockIn->Open(device)) {
    LabelSource->setToolTip(QString::fromStdString(ClockIn->LastError));
    return false;
  }
  // Leaving Link keeps the MIDI clock as the only outside tempo source.
  if (Link->Joined()) Link->Leave();
  beats_.SetMidiClockDevice(device);
  beats_.FollowMidiClock(true);
  LabelSource->setToolTip(QString::fromStdString(device));
  Refresh();
  return true;
}

void TBeatManForm::ToggleClockOut(const std::string& name) {
  // The change is made on a copy and stored at the end; a failed enable leaves the list unchanged
  // and puts the error in the tooltip.
  std::vector<std::string> on = beats_.ClockOutputs();
  const auto it = std::find(on.begin(), on.end(), name);
  if (it != on.end()) {
    on.erase(it);
    ClockOut->Disable(name);
  } else if (ClockOut->Enable(name)) {
    on.push_back(name);
  } else {
    ButtonClockOut->setToolTip(QString::fromStdString(ClockOut->LastError()));
  }
  beats_.SetClockOutputs(std::move(on));
}

void TBeatManForm::StopMidiClock() {
  ClockIn->Close();
  beats_.FollowMidiClock(false);
  Refresh();
}

QString TBeatManForm::MaskText(const std::string& fourDigits) {
  QString t = QString::fromStdString(fourDigits);
  // For "1234" this gives "123" + "." + "4" = "123.4".
  return t.left(t.size() - 1) + QLatin1Char('.') + t.right(1);
}

void TBeatManForm::ShowTempo(int bpm10) {
  // The display uses the locale's decimal point, while the entry box always uses a dot.
  const QChar sep = QLocale().decimalPoint().at(0);
  VrMatrix1->setText(QString::fromStdString(TempoText(bpm10, static_cast<char>(sep.toLatin1()))) + " BPM");
}

void TBeatManForm::FlashBeatLamp(int ms) {
  auto paint = [this] {
    const QString sheet = QLatin1String(lampOn_ > 0 ? "background:#ff2020; border-radius:8px;" : "background:#400000; border-radius:8px;");
    // The sheet is compared before it is set, because setting it re-polishes the lamp even when
    // nothing changed.
    if (LED_F1->styleSheet() != sheet) LED_F1->setStyleSheet(sheet);  // a new sheet re-polishes
  };
  if (ms <= 0) {
    paint();
    return;
  }
  // lampOn_ counts overlapping flashes: two 100 ms flashes at 0 and 50 ms give 2, then 1 at 100 ms
  // (the lamp stays lit), then 0 at 150 ms, and only then does it go dark.
  ++lampOn_;
  paint();
  QTimer::singleShot(ms, this, [this, paint] {
    --lampOn_;
    paint();
  });
}

void TBeatManForm::Refresh() {
  ButtonStart->setText(beats_.ManualBeatOn() ? tr("Stop") : tr("Start"));
  const QString button = QLatin1String(beats_.AudioLive() ? "background:#30c030;" : "background:#303030; color:white;");
  if (ImgButtonAudioLive->styleSheet() != button) ImgButtonAudioLive->setStyleSheet(button);
  // Two lines in the height of one key row.
  // Green and red in shades that read 4.5:1 on the panel of the scheme in use.
  const bool dark = SchemePalette(CurrentScheme()).color(QPalette::Window).lightnessF() < 0.5;
  const char* ink = beats_.AudioLive() ? (dark ? "#40e040" : "#006400") : (dark ? "#ff8f80" : "#a00000");
  const QString label = QStringLiteral("color:%1; font-size:%2pt;").arg(QLatin1String(ink)).arg(SmallestTextPoints());
  if (LabelAudioIn->styleSheet() != label) LabelAudioIn->setStyleSheet(label);
  for (int k = 0; k < 4; ++k) XButtonB[k]->setText(QString::fromStdString(TempoText(beats_.Preset(k + 1))));
  ButtonLink->setChecked(Link->Joined());
  ButtonMidiClock->setChecked(ClockIn->IsOpen());
  ButtonClockOut->setChecked(!ClockOut->Enabled().empty());
  QString source = tr(TempoSourceText(beats_.Source()));
  // While Link is joined, the source text is replaced by the peer count.
  if (Link->Joined()) source = QStringLiteral("Link, %1 ").arg(Link->Peers()) + tr("peers");
  LabelSource->setText(source);
  CheckTracker->setChecked(beats_.AudioTempoMethod() == BeatManager::kTempoFromTracker);
  LabelTracker->setText(beats_.TrackerBpm10() > 0 ? QString::fromStdString(TempoText(beats_.TrackerBpm10()))
                                                  : QStringLiteral("---.-"));
  const int confidence = beats_.TrackerConfidence();
  LabelConfidence->setText(QStringLiteral("%1 %").arg(confidence));
  // Grey while the tracker is unsure: the tempo beside it is then the last sure one (or none).
  const QString look = confidence >= TempoTracker::kSureConfidence ? QString()
                       : dark                                       ? QStringLiteral("color:#9a9a9a;")
                                                                    : QStringLiteral("color:#464646;");
  if (LabelConfidence->styleSheet() != look) LabelConfidence->setStyleSheet(look);
}

}  // namespace vdj
