// The console window's right half: every control forwards to the console core and redraws from the tables.
#include "gui/console/konsole1_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/style/colour_schemes.h"
#include "gui/console/fader_form.h"
#include "gui/console/function_bank_panel.h"
#include "gui/setup/group_setup_form.h"
#include "gui/start/language.h"
#include "gui/widgets/console_style.h"
#include "gui/widgets/led_button.h"
#include "platform/high_res_timer.h"
#include "storage/text_1252.h"

namespace vdj {

namespace {
// Captions the core builds, in the interface language.
QString Shown(const std::string& english) { return UiLanguage::Instance().Text(QString::fromStdString(english)); }
}  // namespace

namespace {

// Every button made by MakeLed and MakeButton gets this fixed height, so the rows of the right
// half line up whatever their captions.
constexpr int kButtonHeight = 22;
// The right half (main control, both faders, fog and switches) has this fixed width; the memory
// bank is added with stretch 1 and takes whatever width is left.
constexpr int kRightWidth = 620;

// Maps a Qt mouse button to the console core's Press. Right and middle map to their own values;
// any other button, including Qt::NoButton, counts as Left.
Press ToPress(Qt::MouseButton b) {
  if (b == Qt::RightButton) return Press::Right;
  if (b == Qt::MiddleButton) return Press::Middle;
  return Press::Left;
}

// A width of 0 or less leaves the width to the layout. The object name is set so the control can
// be found by name with findChild.
LedButton* MakeLed(QWidget* parent, const char* name, const QString& text, int width = 0) {
  auto* b = new LedButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFixedHeight(kButtonHeight);
  if (width > 0) b->setFixedWidth(width);
  return b;
}

// Same as MakeLed but for a plain QPushButton. NoFocus keeps a click from taking keyboard focus
// away from the rest of the window.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int width = 0) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFixedHeight(kButtonHeight);
  b->setFocusPolicy(Qt::NoFocus);
  if (width > 0) b->setFixedWidth(width);
  return b;
}

// Appends a new horizontal row with 3 px spacing to the given column. The column takes ownership
// of the row layout.
QHBoxLayout* Row(QVBoxLayout* parent) {
  auto* r = new QHBoxLayout;
  r->setSpacing(3);
  parent->addLayout(r);
  return r;
}

}  // namespace

// Wiring order matters here. The clocks get their driver and callbacks before clocks_.Create().
// The memory bank panel is built before the right half. RefreshControls runs last because it
// touches every control built above.
TKonsole1Form::TKonsole1Form(Show& show, QWidget* parent)
    : QWidget(parent), show_(show), controls_(show), clocks_(show), timerStandby_(new QTimer(this)) {
  setObjectName(QStringLiteral("TKonsole1Form"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QString::fromLatin1(ConsoleStyleSheet()));

  // One timer per group, indexed g - 1 because groups count from 1. They are only created and
  // given a 100 ms default here. SetClockInterval and SetClockRunning change and start them later.
  for (int g = 1; g <= kGroups; ++g) {
    auto* t = new HighResTimer(this);
    t->setInterval(100);
    t->setMaxBacklog(1);  // a late clock steps once, it does not replay missed beats
    clockTimers_[static_cast<std::size_t>(g - 1)] = t;
    // Each timeout steps only its own group; g is captured by value, so every lambda keeps its own
    // group number.
    connect(t, &HighResTimer::timeout, this, [this, g] { clocks_.StepGroup(g); });
  }
  // The clocks reach the form through driver and two callbacks. The callbacks re-emit group steps
  // and run-light marks as this form's signals, so other windows can listen without knowing
  // GroupClocks.
  clocks_.driver = this;
  clocks_.stepped = [this](int g) { emit groupStepped(g); };
  clocks_.markRunLightStep = [this](int g) { emit runLightStepMarked(g); };
  clocks_.Create();

  auto* top = new QHBoxLayout(this);
  top->setContentsMargins(4, 0, 4, 4);
  top->setSpacing(5);
  memoryBank_ = new QWidget(this);
  memoryBank_->setObjectName(QStringLiteral("memoryBank"));
  top->addWidget(memoryBank_, 1);
  {
    auto* l = new QVBoxLayout(memoryBank_);
    l->setContentsMargins(0, 0, 0, 0);
    // The panel shares this form's show and clocks. Its core's refreshConsoleControls hook lets a
    // function recall redraw the console controls here.
    functions_ = new FunctionBankPanel(show_, clocks_, memoryBank_);
    l->addWidget(functions_);
    functions_->core().hooks.refreshConsoleControls = [this] { RefreshControls(); };
  }

  auto* right = new QWidget(this);
  right->setFixedWidth(kRightWidth);
  auto* cols = new QHBoxLayout(right);
  cols->setContentsMargins(0, 0, 0, 0);
  cols->setSpacing(5);
  auto* main = new QGroupBox(QStringLiteral("Main Control"), right);
  BuildMainControl(main);
  cols->addWidget(main, 1);
  auto* speed = new QGroupBox(QStringLiteral("Speed-Fader"), right);
  auto* master = new QGroupBox(QStringLiteral("Master-Fader"), right);
  // The two fader captions are the widest texts of their columns.
  for (QGroupBox* b : {speed, master}) {
    b->setFixedWidth(84);
    b->setStyleSheet(QStringLiteral("QGroupBox { font-size: 8pt; } QGroupBox::title { left: 3px; }"));
  }
  BuildFaders(speed);
  cols->addWidget(speed);
  cols->addWidget(master);
  {
    auto* l = new QVBoxLayout(master);
    l->setContentsMargins(4, 6, 4, 4);
    masterFader_ = new Fader(master);
    masterFader_->setObjectName(QStringLiteral("MasterFader"));
    // The master fader runs 0..255. The label under it shows GroupMaster of the selected group
    // after the controls core has applied the value, not the raw fader position.
    masterFader_->setRange(0, 255);
    l->addWidget(masterFader_, 1, Qt::AlignHCenter);
    masterValue_ = new QLabel(master);
    masterValue_->setProperty("class", "value");
    masterValue_->setAlignment(Qt::AlignCenter);
    l->addWidget(masterValue_);
    connect(masterFader_, &Fader::valueChanged, this, [this](int v) {
      controls_.MasterFaderChange(v);
      masterValue_->setText(QString::number(show_.Console.GroupMaster[controls_.Selected()]));
    });
  }
  auto* fogSwitch = new QVBoxLayout;
  fogSwitch->setSpacing(5);
  auto* fog = new QGroupBox(QStringLiteral("Fog Control"), right);
  BuildFog(fog);
  auto* sw = new QGroupBox(QStringLiteral("Switch"), right);
  BuildSwitches(sw);
  fogSwitch->addWidget(fog);
  fogSwitch->addWidget(sw);
  fogSwitch->addStretch();
  auto* fogCol = new QWidget(right);
  fogCol->setFixedWidth(150);
  fogSwitch->setContentsMargins(0, 0, 0, 0);
  fogCol->setLayout(fogSwitch);
  cols->addWidget(fogCol);
  top->addWidget(right);

  popupMenu1_ = new QMenu(this);
  popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
  struct ModeEntry { const char* name; const char* text; int mode; };
  // The four clock modes of the right-click menu. Each action acts on menuGroup_, which
  // PopupClockMenu sets to the clicked group just before the menu opens.
  const ModeEntry modes[] = {{"PopupTimeroff", "Timer OFF", kTimerOff},
                             {"PopupTimeron", "Timer ON", kTimerOn},
                             {"PopupBertExt", "Beat Audio", kBeatAudio},
                             {"BeatExternBPM1", "Beat BPM", kBeatBpm}};
  for (const ModeEntry& m : modes) {
    QAction* a = popupMenu1_->addAction(QString::fromLatin1(m.text));
    a->setObjectName(QString::fromLatin1(m.name));
    const int mode = m.mode;
    // A mode change redraws the group's row and also the follow-music line. The divider actions
    // below only redraw the row.
    connect(a, &QAction::triggered, this, [this, mode] {
      clocks_.SetClockMode(menuGroup_, mode);
      RefreshClockRow(menuGroup_);
      RefreshFollowMusic();
    });
  }
  popupMenu1_->addSeparator();
  struct DivEntry { const char* name; const char* text; int tag; };
  // The tag is the divisor handed to SetDivider, so "divider 1/12" passes 12. Only 1, 2 and 4 also
  // have buttons in each clock row.
  const DivEntry divs[] = {{"Div111", "divider  1/1", 1},      {"Divisor121", "divider  1/2", 2},
                           {"Divisor141", "divider  1/4", 4},  {"Divisor181", "divider  1/8", 8},
                           {"Divisor151", "divider  1/12", 12}, {"Divisor161", "divider  1/16", 16}};
  for (const DivEntry& d : divs) {
    QAction* a = popupMenu1_->addAction(QString::fromLatin1(d.text));
    a->setObjectName(QString::fromLatin1(d.name));
    const int tag = d.tag;
    connect(a, &QAction::triggered, this, [this, tag] {
      clocks_.SetDivider(menuGroup_, tag);
      RefreshClockRow(menuGroup_);
    });
  }

  // The 250 ms standby tick starts at once and runs for the life of the form. It keeps the
  // standby, blackout, fog and follow-music displays current.
  timerStandby_->setObjectName(QStringLiteral("TimerStandby"));
  timerStandby_->setInterval(250);
  connect(timerStandby_, &QTimer::timeout, this, &TKonsole1Form::TimerStandbyTimer);
  timerStandby_->start();

  // Scene saves and loads go through the fader window when one is attached. Otherwise the free
  // SaveScene and LoadScene work on the show directly.
  controls_.hooks.saveScene = [this](int b) {
    if (fader_) fader_->SaveScene(b); else SaveScene(show_, b);
  };
  controls_.hooks.loadScene = [this](int b) {
    if (fader_) fader_->LoadScene(b); else LoadScene(show_, b);
  };
  // Switch tooltips come from the project's switch channel names, so they are read once here and
  // need refreshing when the project changes.
  RefreshSwitchHints();
  resize(1095, 245);
  RefreshControls();
}

// Timers are stopped first because members such as clocks_ are destroyed before the QWidget base
// deletes the timer children. A late timeout must not reach them.
TKonsole1Form::~TKonsole1Form() { StopTimers(); }

// Also stops the memory bank panel's display timer, so one call halts every periodic update of the
// console.
void TKonsole1Form::StopTimers() {
  for (HighResTimer* t : clockTimers_) t->setEnabled(false);
  timerStandby_->stop();
  functions_->StopTimers();
}

void TKonsole1Form::SetControllerForm(TControllerForm* controller) { functions_->SetControllerForm(controller); }
void TKonsole1Form::RecallFunction(int button) { functions_->RecallFunction(button); }
void TKonsole1Form::RefreshFunctionCaptions() { functions_->RefreshFunctionCaptions(); }

// g counts from 1 and must be in 1..kGroups; it indexes the timer array without a range check.
void TKonsole1Form::SetClockInterval(int g, int ms) { clockTimers_[static_cast<std::size_t>(g - 1)]->setInterval(ms); }

// Enabling starts the group's clock timer at its current interval; disabling stops its steps.
void TKonsole1Form::SetClockRunning(int g, bool on) {
  clockTimers_[static_cast<std::size_t>(g - 1)]->setEnabled(on);
}

// Builds the main-control box row by row: group select, fade/step/mirror, speed mode and sync,
// program, standby and blackout. It then hands the same column to BuildClocks for the per-group
// clock rows.
void TKonsole1Form::BuildMainControl(QWidget* box) {
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(5, 6, 5, 4);
  v->setSpacing(3);

  QHBoxLayout* r = Row(v);
  // A left click selects the group and announces it. A right press opens that group's set-up
  // dialog instead.
  for (int g = 1; g <= kGroups; ++g) {
    const QByteArray name = "XButtonGroup" + QByteArray::number(g);
    LedButton* b = MakeLed(box, name.constData(), QStringLiteral("%1. Group").arg(g));
    b->setToolTip(tr("right button: group set-up"));
    xButtonGroup_[static_cast<std::size_t>(g - 1)] = b;
    r->addWidget(b);
    connect(b, &LedButton::clicked, this, [this, g] {
      controls_.SelectGroup(g);
      RefreshSelectedGroup();
      emit groupSelected(g);
    });
    connect(b, &LedButton::pressedWith, this, [this, g](Qt::MouseButton mb) {
      if (mb == Qt::RightButton) PrepareGroupSetup(g);
    });
  }

  r = Row(v);
  xButtonLed5_ = MakeLed(box, "XButtonLED5", QStringLiteral("Fade"));
  buttonStepUpDown_ = MakeButton(box, "ButtonStepUpDown", QStringLiteral("Step Up"));
  buttonMirror_ = MakeButton(box, "ButtonMirror", QStringLiteral("Mirror Off"));
  r->addWidget(xButtonLed5_);
  r->addWidget(buttonStepUpDown_);
  r->addWidget(buttonMirror_);
  // Fade toggles only on the left button; other buttons on this LED button do nothing.
  connect(xButtonLed5_, &LedButton::pressedWith, this, [this](Qt::MouseButton mb) {
    if (mb != Qt::LeftButton) return;
    controls_.ToggleFade();
    RefreshSelectedGroup();
  });
  // OnMouseDown handlers: a QPushButton press stands for the left button.
  connect(buttonStepUpDown_, &QPushButton::pressed, this, [this] {
    controls_.ToggleStepDirection();
    RefreshSelectedGroup();
  });
  connect(buttonMirror_, &QPushButton::pressed, this, [this] {
    controls_.ToggleMirror();
    RefreshSelectedGroup();
  });

  r = Row(v);
  buttonSpeedSlowFast_ = MakeButton(box, "ButtonSpeedSlowFast", QStringLiteral("Fast Mode"));
  syncButton_ = MakeLed(box, "SyncButton", QStringLiteral("Sync"));
  syncButton_->setLedColours(QColor(0x30, 0xe0, 0x40), QColor(0x10, 0x40, 0x14));
  auto* allSync = MakeButton(box, "XButtonGly9", QStringLiteral("All Clock Sync"));
  r->addWidget(buttonSpeedSlowFast_);
  r->addWidget(syncButton_);
  r->addWidget(allSync);
  // Speed mode toggles on clicked, that is on release, unlike the step and mirror buttons, which
  // act on press.
  connect(buttonSpeedSlowFast_, &QPushButton::clicked, this, [this] {
    controls_.ToggleSlowMode();
    RefreshSelectedGroup();
  });
  // Sync toggles on any mouse button. The LED is then set from SyncOn as the core left it, not
  // from a local flag.
  connect(syncButton_, &LedButton::pressedWith, this, [this](Qt::MouseButton) {
    controls_.ToggleSync();
    syncButton_->setLedOn(show_.Console.SyncOn);
  });
  // All Clock Sync redraws nothing; its effect shows through the clocks' own step callbacks.
  connect(allSync, &QPushButton::clicked, this, [this] { controls_.AllClockSync(); });

  r = Row(v);
  auto* progLabel = new QLabel(tr("Program"), box);
  progLabel->setProperty("class", "caption");
  r->addWidget(progLabel);
  struct Prog { const char* name; const char* text; int tag; };
  // Captions and tags are in display order, not tag order. "-10" sends 3, "-" 1, "+" 2 and "+10" 4
  // to ProgUpDown.
  const Prog progs[] = {{"XButtonLED14", "-10", 3}, {"XButtonLED1", "-", 1}, {"XButtonLED2", "+", 2},
                        {"XButtonLED17", "+10", 4}};
  for (const Prog& p : progs) {
    QPushButton* b = MakeButton(box, p.name, QString::fromLatin1(p.text));
    r->addWidget(b);
    const int tag = p.tag;
    connect(b, &QPushButton::pressed, this, [this, tag] {
      controls_.ProgUpDown(tag);
      emit runLightProgramChanged();
    });
  }

  r = Row(v);
  xButtonLed8_ = MakeLed(box, "XButtonLED8", QStringLiteral("Standby"));
  xButtonLed8_->setLedColours(QColor(0xff, 0xb0, 0x20), QColor(0x50, 0x38, 0x10));
  buttonBlackOut_ = MakeLed(box, "ButtonBlackOut", QStringLiteral("Blackout"));
  r->addWidget(xButtonLed8_);
  r->addWidget(buttonBlackOut_);
  // Standby only toggles here. Its LED is updated by the 250 ms standby tick, so it can lag by up
  // to one tick.
  connect(xButtonLed8_, &LedButton::clicked, this, [this] { controls_.ToggleStandby(); });
  // Blackout reacts only to the left button and redraws all controls, since it can change more
  // than its own LED.
  connect(buttonBlackOut_, &LedButton::pressedWith, this, [this](Qt::MouseButton mb) {
    if (mb != Qt::LeftButton) return;
    controls_.ToggleBlackout();
    RefreshControls();
  });

  BuildClocks(box);
}

// The box must already have the QVBoxLayout that BuildMainControl set. The static_cast takes that
// for granted, so this runs only after BuildMainControl has laid out the box.
void TKonsole1Form::BuildClocks(QWidget* box) {
  auto* v = static_cast<QVBoxLayout*>(box->layout());
  v->addSpacing(2);
  // Per-group button names are indexed by g - 1 into arrays of three, so these tables hold as long
  // as kGroups is at most 3.
  const char* plus[] = {"XButtonLED3", "XButtonLED6", "XButtonLED9"};
  const char* minus[] = {"XButtonLED4", "XButtonLED7", "XButtonLED10"};
  for (int g = 1; g <= kGroups; ++g) {
    const std::size_t gi = static_cast<std::size_t>(g - 1);
    QHBoxLayout* r = Row(v);
    auto* label = new QLabel(QStringLiteral("%1.").arg(g), box);
    label->setProperty("class", "caption");
    label->setFixedWidth(10);
    r->addWidget(label);
    const QByteArray clockName = "XGroupSpeed" + QByteArray::number(g);
    LedButton* clock = MakeLed(box, clockName.constData(), QStringLiteral("..."), 40);
    clock->setToolTip(QStringLiteral("press right button for popup"));
    xGroupSpeed_[gi] = clock;
    r->addWidget(clock);
    // A right press opens the mode menu at this button. Any other press advances the group to its
    // next clock mode and redraws the row and follow-music line.
    connect(clock, &LedButton::pressedWith, this, [this, g](Qt::MouseButton mb) {
      if (mb == Qt::RightButton) {
        PopupClockMenu(g);
        return;
      }
      clocks_.NextClockMode(g);
      RefreshClockRow(g);
      RefreshFollowMusic();
    });
    QPushButton* down = MakeButton(box, minus[gi], QStringLiteral("-"), 24);
    QPushButton* up = MakeButton(box, plus[gi], QStringLiteral("+"), 24);
    r->addWidget(down);
    r->addWidget(up);
    // With the fader window hidden the run-light editor's marker follows manual steps.
    connect(up, &QPushButton::pressed, this, [this, g] { clocks_.ManualStep(g, true, !fader_ || fader_->isVisible()); });
    connect(down, &QPushButton::pressed, this,
            [this, g] { clocks_.ManualStep(g, false, !fader_ || fader_->isVisible()); });
    const QByteArray onName = "ButtonGroupOnOff" + QByteArray::number(g);
    LedButton* on = MakeLed(box, onName.constData(), QStringLiteral("Off"), 48);
    on->setLedColours(QColor(0x30, 0xe0, 0x40), QColor(0x10, 0x40, 0x14));
    groupOnOff_[gi] = on;
    r->addWidget(on);
    connect(on, &LedButton::clicked, this, [this, g] { ToggleGroupOn(g); });
    // Each row's divider buttons pass the divisors 1, 2 and 4 to SetDivider.
    const int tags[] = {1, 2, 4};
    const char* texts[] = {"1/1", "1/2", "1/4"};
    for (int k = 0; k < 3; ++k) {
      // Names count through all groups. Group 2's "1/2" button (k = 1) is SetFadeValue 3*1 + 1 + 1
      // = SetFadeValue5.
      const QByteArray name = "SetFadeValue" + QByteArray::number(3 * (g - 1) + k + 1);
      QPushButton* d = MakeButton(box, name.constData(), QString::fromLatin1(texts[k]), 30);
      d->setStyleSheet(QStringLiteral("padding: 0px;"));
      dividerButtons_[gi][static_cast<std::size_t>(k)] = d;
      r->addWidget(d);
      const int tag = tags[k];
      connect(d, &QPushButton::clicked, this, [this, g, tag] {
        clocks_.SetDivider(g, tag);
        RefreshClockRow(g);
      });
    }
    r->addStretch();
  }
  QHBoxLayout* r = Row(v);
  // Toggles follow-music for the whole show. The label beside it lists the groups that currently
  // step on the music.
  followMusic_ = MakeLed(box, "FollowMusicButton", QStringLiteral("follow the music"), 120);
  followMusic_->setToolTip(QStringLiteral("every group and running device steps on the beat of the music; audio on"));
  r->addWidget(followMusic_);
  connect(followMusic_, &LedButton::clicked, this, [this] { ToggleFollowMusic(); });
  followLabel_ = new QLabel(box);
  followLabel_->setObjectName(QStringLiteral("FollowMusicLabel"));
  followLabel_->setProperty("class", "caption");
  followLabel_->setToolTip(QStringLiteral("the groups that step on the music now"));
  r->addWidget(followLabel_, 1);
  v->addStretch();
}

// The new state is the opposite of the stored one. listenToMusic is called only when switching on
// and only if it is set. The showDevice hook runs last, after the redraw, when the panel's core
// has one.
void TKonsole1Form::ToggleFollowMusic() {
  const bool on = !show_.Console.FollowMusic;
  SetFollowMusic(show_, clocks_, on);
  if (on && listenToMusic) listenToMusic();
  RefreshControls();
  if (functions_->core().hooks.showDevice) functions_->core().hooks.showDevice();  // its "Beat-In" mode
}

// Returns early while the follow button has not been built. audioLive is optional; without it the
// music counts as not live.
void TKonsole1Form::RefreshFollowMusic() {
  if (!followMusic_) return;
  followMusic_->setLedOn(show_.Console.FollowMusic != 0);
  const bool live = audioLive && audioLive();
  QString groups;
  for (int g = 1; g <= kGroups; ++g)
    if (GroupFollowsMusic(show_, g, live)) groups += (groups.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(g);
  // Beside the button: "groups 1, 3" follow the music now.
  const QString text = groups.isEmpty() ? Shown("no group") : Shown("groups") + QLatin1Char(' ') + groups;
  // This runs on every 250 ms standby tick, so the text is set only when it differs, to avoid
  // needless repaints.
  if (followLabel_->text() != text) followLabel_->setText(text);
}

// The speed fader runs 50..1500. The label shows GroupSpeed of the selected group as the core
// stores it after SpeedFaderChange, which need not equal the fader position.
void TKonsole1Form::BuildFaders(QWidget* box) {
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(4, 6, 4, 4);
  speedFader_ = new Fader(box);
  speedFader_->setObjectName(QStringLiteral("SpeedFader"));
  speedFader_->setRange(50, 1500);
  l->addWidget(speedFader_, 1, Qt::AlignHCenter);
  speedValue_ = new QLabel(box);
  speedValue_->setProperty("class", "value");
  speedValue_->setAlignment(Qt::AlignCenter);
  l->addWidget(speedValue_);
  connect(speedFader_, &Fader::valueChanged, this, [this](int v) {
    controls_.SpeedFaderChange(v);
    speedValue_->setText(QString::number(show_.Console.GroupSpeed[controls_.Selected()]));
  });
}

void TKonsole1Form::BuildFog(QWidget* box) {
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(5, 6, 5, 4);
  v->setSpacing(3);
  QHBoxLayout* r = Row(v);
  fogOnOff_ = MakeLed(box, "FogONOFF", QStringLiteral("Off"));
  fogOnOff_->setLedColours(QColor(0x30, 0xe0, 0x40), QColor(0x10, 0x40, 0x14));
  fogGo_ = MakeLed(box, "XButtonLED13", QStringLiteral("Go"));
  fogGo_->setToolTip(tr("right button: fog set-up"));
  r->addWidget(fogOnOff_);
  r->addWidget(fogGo_);
  // Each fog control calls the core and then redraws the whole fog box, since one change can alter
  // several LEDs and the on/off caption.
  connect(fogOnOff_, &LedButton::clicked, this, [this] {
    controls_.FogOnOff();
    RefreshFog();
  });
  // Go passes which mouse button was pressed to the core; a right press is the set-up case.
  connect(fogGo_, &LedButton::pressedWith, this, [this](Qt::MouseButton mb) {
    controls_.FogGo(ToPress(mb));
    RefreshFog();
  });
  r = Row(v);
  // Four fog program buttons. RefreshFog lights only the one whose number equals FogProgram.
  for (int p = 1; p <= 4; ++p) {
    const QByteArray name = "FrogProgButton" + QByteArray::number(p);
    LedButton* b = MakeLed(box, name.constData(), QString::number(p), 30);
    b->setLedColours(QColor(0x30, 0xe0, 0x40), QColor(0x10, 0x40, 0x14));
    fogProgButtons_[static_cast<std::size_t>(p - 1)] = b;
    r->addWidget(b);
    connect(b, &LedButton::clicked, this, [this, p] {
      controls_.FogProgramButton(p);
      RefreshFog();
    });
  }
  r = Row(v);
  fogFlash_ = MakeLed(box, "XButtonLED15", QStringLiteral("Flash"));
  fogFlash_->setLedColours(QColor(0x40, 0xc0, 0xff), QColor(0x10, 0x30, 0x40));
  r->addWidget(fogFlash_);
  // Flash acts on press and release separately. The press lights the LED from FogBurst as the core
  // sets it; the release always ends the burst and darkens the LED.
  connect(fogFlash_, &LedButton::pressedWith, this, [this](Qt::MouseButton mb) {
    controls_.FogFlashDown(ToPress(mb));
    fogFlash_->setLedOn(show_.Console.FogBurst);
  });
  connect(fogFlash_, &LedButton::released, this, [this] {
    controls_.FogFlashUp();
    fogFlash_->setLedOn(false);
  });
}

// Switches fill a two-column grid row by row: S1 at (0,0), S2 at (0,1), S3 at (1,0).
void TKonsole1Form::BuildSwitches(QWidget* box) {
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(5, 6, 5, 4);
  grid->setSpacing(3);
  for (int k = 1; k <= kSwitches; ++k) {
    const QByteArray name = "SwitchButton" + QByteArray::number(k);
    LedButton* b = MakeLed(box, name.constData(), QStringLiteral("S%1").arg(k));
    b->setLedColours(QColor(0x30, 0xe0, 0x40), QColor(0x10, 0x40, 0x14));
    switchButtons_[static_cast<std::size_t>(k - 1)] = b;
    grid->addWidget(b, (k - 1) / 2, (k - 1) % 2);
    // The lambda captures its own button to relight it from SwitchState[k], which is indexed from
    // 1 like k.
    connect(b, &LedButton::pressedWith, this, [this, k, b](Qt::MouseButton mb) {
      controls_.SwitchButton(k, ToPress(mb));
      b->setLedOn(show_.Console.SwitchState[k]);
    });
  }
}

// The fader window is stored for the scene hooks and manual steps, and is forwarded so function
// recalls can reach it as well.
void TKonsole1Form::SetFaderForm(TFaderForm* fader) {
  fader_ = fader;
  functions_->SetFaderForm(fader);
}

// The set-up form gets this form's clocks. UniqueConnection keeps repeated calls with the same
// form from connecting the mode-change redraw twice.
void TKonsole1Form::SetGroupSetupForm(TGroupSetupForm* setup) {
  groupSetup_ = setup;
  if (groupSetup_) {
    groupSetup_->SetClocks(&clocks_);
    connect(groupSetup_, &TGroupSetupForm::clockModeChanged, this, &TKonsole1Form::RefreshClockRow,
            Qt::UniqueConnection);
  }
}

// The set-up form is created on the first right press and parented to this form. open() shows it
// without blocking the console.
void TKonsole1Form::PrepareGroupSetup(int g) {
  if (!groupSetup_) SetGroupSetupForm(new TGroupSetupForm(show_, this));
  groupSetup_->PrepareGroupSetup(g);
  // Centred on the main window.
  if (QWidget* top = window()) {
    // The dialog's top-left is placed half its size up and left of the main window's centre, in
    // global coordinates.
    const QPoint c = top->mapToGlobal(top->rect().center());
    groupSetup_->move(c - QPoint(groupSetup_->width() / 2, groupSetup_->height() / 2));
  }
  groupSetup_->open();
}

void TKonsole1Form::ToggleGroupOn(int g) {
  clocks_.ToggleGroupOn(g);
  RefreshClockRow(g);
}

// Project names are stored as Windows-1252 and converted to UTF-8 before they become tooltips.
// Switch channels are indexed from 1.
void TKonsole1Form::RefreshSwitchHints() {
  for (int k = 1; k <= kSwitches; ++k)
    switchButtons_[static_cast<std::size_t>(k - 1)]->setToolTip(
        QString::fromStdString(Cp1252ToUtf8(show_.Project().SwitchChannels[k].Name.str())));
}

// Redraws everything that depends on the selected group: the group LEDs, fade LED, both faders and
// their value labels, and the three toggle captions the core builds.
void TKonsole1Form::RefreshSelectedGroup() {
  const ConsoleState& con = show_.Console;
  const int g = controls_.Selected();
  for (int k = 1; k <= kGroups; ++k) xButtonGroup_[static_cast<std::size_t>(k - 1)]->setLedOn(k == g);
  xButtonLed5_->setLedOn(con.GroupFade[g]);
  speedFader_->setValue(con.GroupSpeedFader[g]);
  masterFader_->setValue(con.GroupMaster[g]);
  speedValue_->setText(QString::number(con.GroupSpeed[g]));
  masterValue_->setText(QString::number(con.GroupMaster[g]));
  buttonStepUpDown_->setText(Shown(controls_.StepCaption()));
  buttonMirror_->setText(Shown(controls_.MirrorCaption()));
  buttonSpeedSlowFast_->setText(Shown(controls_.SlowCaption()));
}

// Out-of-range groups are ignored, since this slot is also reached from the set-up form's
// clockModeChanged signal.
void TKonsole1Form::RefreshClockRow(int g) {
  if (g < 1 || g > kGroups) return;
  const std::size_t gi = static_cast<std::size_t>(g - 1);
  const ConsoleState& con = show_.Console;
  // The clock mode selects the clock button's lit and dark colours and whether its LED is on.
  const ClockLook look = GroupClocks::Look(con.GroupClockMode[g]);
  xGroupSpeed_[gi]->setLedColours(WinColour(look.on), WinColour(look.off));
  xGroupSpeed_[gi]->setLedOn(look.lit);
  groupOnOff_[gi]->setLedOn(con.GroupOn[g]);
  groupOnOff_[gi]->setText(Shown(con.GroupOn[g] ? "On" : "Off"));
  // The stored divider is reduced to the one button tag to highlight. A button gets the selected
  // face only when its tag equals that value.
  const int lit = GroupClocks::HighlightedDivider(con.GroupDivider[g]);
  const int tags[] = {1, 2, 4};
  for (int k = 0; k < 3; ++k) {
    QPushButton* b = dividerButtons_[gi][static_cast<std::size_t>(k)];
    // A new style sheet re-polishes the button: only when its face changes.
    const QString sheet = QStringLiteral("padding: 0px; background: %1;")
                              .arg(SelectionButtonFace(CurrentScheme(), tags[k] == lit).name());
    if (b->styleSheet() != sheet) b->setStyleSheet(sheet);
  }
}

// Redraws the fog box from the core: on/off LED and caption, the one lit program button, and the
// Go LED.
void TKonsole1Form::RefreshFog() {
  const ConsoleState& con = show_.Console;
  fogOnOff_->setLedOn(controls_.FogStatLed());
  fogOnOff_->setText(Shown(controls_.FogCaption()));
  for (int p = 1; p <= 4; ++p) fogProgButtons_[static_cast<std::size_t>(p - 1)]->setLedOn(p == con.FogProgram);
  fogGo_->setLedOn(controls_.FogLedLit());
}

// Full redraw of the right half from the show and the controls core. It is used at start-up, after
// blackout and follow-music, and through the panel core's refreshConsoleControls hook.
void TKonsole1Form::RefreshControls() {
  RefreshSelectedGroup();
  for (int g = 1; g <= kGroups; ++g) RefreshClockRow(g);
  for (int k = 1; k <= kSwitches; ++k)
    switchButtons_[static_cast<std::size_t>(k - 1)]->setLedOn(show_.Console.SwitchState[k]);
  syncButton_->setLedOn(show_.Console.SyncOn);
  RefreshFog();
  xButtonLed8_->setLedOn(controls_.StandbyLedLit());
  buttonBlackOut_->setLedOn(controls_.BlackoutLedLit());
  RefreshFollowMusic();
}

// The core's standby tick runs first, so the LEDs read afterwards show its result. The
// follow-music line is refreshed here because audio can go on or off without any console input.
void TKonsole1Form::TimerStandbyTimer() {
  controls_.TimerStandbyTick();
  RefreshFollowMusic();  // audio goes on and off in the beat manager
  xButtonLed8_->setLedOn(controls_.StandbyLedLit());
  buttonBlackOut_->setLedOn(controls_.BlackoutLedLit());
  fogGo_->setLedOn(controls_.FogLedLit());
}

// menuGroup_ must be set before the menu shows, because the menu's actions read it when triggered.
// popup() opens at the button's top-left corner and does not block.
void TKonsole1Form::PopupClockMenu(int g) {
  menuGroup_ = g;
  QWidget* b = xGroupSpeed_[static_cast<std::size_t>(g - 1)];
  popupMenu1_->popup(b->mapToGlobal(QPoint(0, 0)));
}

}  // namespace vdj
