// The fog set-up window; the times are typed into masked fields filtered key by key.
#include "gui/setup/fog_setup_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gui/console/konsole1_form.h"
#include "gui/widgets/console_style.h"
#include "gui/widgets/dip_address.h"
#include "gui/widgets/led_button.h"
#include "setup/fog_time_thread.h"

namespace vdj {

namespace {
// In the mask "99:99:99.9;_", each 9 takes one optional digit, and blank places are shown as
// underscores.
QLineEdit* TimeEdit(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setInputMask(QStringLiteral("99:99:99.9;_"));
  e->setFixedWidth(96);
  return e;
}
}  // namespace

// Builds the program buttons, the phase buttons, one column per fog channel, the two time fields
// with the mode button, the address switches, and OK/Exit. The final Activate loads the core and
// fills every widget.
TFogSetupForm::TFogSetupForm(Show& show, ConsoleControls* console, QWidget* parent)
    : SetupDialog(parent), show_(show), core_(show, console) {
  setObjectName(QStringLiteral("TFogSetupForm"));
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(12, 10, 12, 10);
  top->setSpacing(8);

  auto* progRow = new QHBoxLayout;
  progRow->addWidget(SetupCaption(tr("Program"), this));
  // A program button can change everything, so the console is refreshed through consoleFogChanged
  // and the whole window is redrawn with ShowAll.
  for (int k = 1; k <= 4; ++k) {
    QPushButton* b = SetupButton(QStringLiteral("FogPrgButton%1").arg(k).toLatin1().constData(), QString::number(k), this);
    b->setFixedWidth(36);
    programs_[static_cast<std::size_t>(k - 1)] = b;
    progRow->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, k] {
      core_.ProgramButton(k);
      emit consoleFogChanged();
      ShowAll();
    });
  }
  progRow->addStretch();
  top->addLayout(progRow);

  auto* phaseRow = new QHBoxLayout;
  const char* phaseNames[] = {"OFF", "Standby", "Working", "Flash"};
  // A phase button redraws only the phase buttons and the channel columns, and sends no console
  // signal.
  for (int k = 1; k <= 4; ++k) {
    QPushButton* b = SetupButton(QStringLiteral("SatusButton%1").arg(k).toLatin1().constData(),
                                 QString::fromLatin1(phaseNames[k - 1]), this);
    phases_[static_cast<std::size_t>(k - 1)] = b;
    phaseRow->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, k] {
      core_.PhaseButton(k);
      ShowPhases();
      ShowChannels();
    });
  }
  top->addLayout(phaseRow);

  auto* chGrid = new QGridLayout;
  chGrid->setHorizontalSpacing(14);
  // Builds one column for each channel k from 1 to kFogChannelsMax, stored at index k-1. Each
  // column has a clickable shape (handled in eventFilter), a vertical bar from 0 to 255 with 255
  // at the top, a value label and a caption.
  for (int k = 1; k <= kFogChannelsMax; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    auto* shape = new QLabel(this);
    shape->setObjectName(QStringLiteral("Shape%1").arg(k));
    shape->setFixedSize(22, 14);
    shape->setCursor(Qt::PointingHandCursor);
    shape->setToolTip(tr("%1 channel(s)").arg(k));
    shape->installEventFilter(this);
    shapes_[i] = shape;
    auto* bar = new QScrollBar(Qt::Vertical, this);
    bar->setObjectName(QStringLiteral("ScrollBar%1").arg(k));
    bar->setRange(0, 255);
    bar->setPageStep(16);
    bar->setInvertedAppearance(true);
    bar->setFixedHeight(130);
    bars_[i] = bar;
    values_[i] = SetupValueLabel(QStringLiteral("ValueLabel%1").arg(k).toLatin1().constData(), this);
    values_[i]->setAlignment(Qt::AlignCenter);
    auto* caption = new QLabel(QStringLiteral("DMX-Ch %1").arg(k), this);
    chGrid->addWidget(shape, 0, k - 1, Qt::AlignHCenter);
    chGrid->addWidget(bar, 1, k - 1, Qt::AlignHCenter);
    chGrid->addWidget(values_[i], 2, k - 1, Qt::AlignHCenter);
    chGrid->addWidget(caption, 3, k - 1, Qt::AlignHCenter);
    // The label takes v as dragged; it is not read back from the core.
    connect(bar, &QScrollBar::valueChanged, this, [this, k, i](int v) {
      core_.ValueBar(k, v);
      values_[i]->setText(ThreeDigitText(v));
    });
  }
  top->addLayout(chGrid);

  auto* timeGrid = new QGridLayout;
  timeGrid->addWidget(SetupCaption(tr("interval Time"), this), 0, 0);
  maskEditTime_ = TimeEdit("MaskEditTime", this);
  // These starting texts are replaced by ShowTimes during Activate whenever the core's text
  // differs from them.
  maskEditTime_->setText(QStringLiteral("00:05:00.0"));
  timeGrid->addWidget(maskEditTime_, 0, 1);
  timeGrid->addWidget(SetupCaption(tr("aktive Time"), this), 1, 0);
  maskEditWork_ = TimeEdit("MaskEditWork", this);
  maskEditWork_->setText(QStringLiteral("00:00:10.0"));
  timeGrid->addWidget(maskEditWork_, 1, 1);
  buttonIntervalMode_ = SetupButton("ButtonIntervalMode", QStringLiteral("Flash Timer"), this);
  buttonIntervalMode_->setMinimumWidth(110);
  timeGrid->addWidget(buttonIntervalMode_, 0, 2, 2, 1);
  timeGrid->setColumnStretch(3, 1);
  top->addLayout(timeGrid);
  maskEditTime_->installEventFilter(this);
  maskEditWork_->installEventFilter(this);
  // ShowMode redraws the caption and highlight, and enables the interval field only while interval
  // mode is on.
  connect(buttonIntervalMode_, &QPushButton::pressed, this, [this] {
    core_.ToggleMode();
    ShowMode();
  });

  dip_ = AddDipRow(top, tr("DMX-address"), this, [this](int k) { core_.Dip(k); }, [this](int delta) { core_.Arrow(delta); });

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  buttonOk_ = SetupButton("ButtonOk", QStringLiteral("OK"), this);
  buttonExit_ = SetupButton("ButtonExit", QStringLiteral("Exit"), this);
  buttonOk_->setMinimumWidth(70);
  buttonExit_->setMinimumWidth(70);
  bottom->addWidget(buttonOk_);
  bottom->addWidget(buttonExit_);
  top->addLayout(bottom);
  // OK first calls core_.Ok(). If the project's FogFirstChannel is 0 afterwards, the window is
  // redrawn. Then both signals are emitted and the window closes.
  connect(buttonOk_, &QPushButton::clicked, this, [this] {
    core_.Ok();
    if (show_.Project().Fog.FogFirstChannel == 0) ShowAll();
    emit consoleFogChanged();
    emit channelOverviewChanged();
    accept();
  });
  // Exit closes the window without calling core_.Ok() and without emitting either signal.
  connect(buttonExit_, &QPushButton::clicked, this, &QDialog::reject);

  Activate();
}

// Reloads the core, refreshes the console and redraws the window. It runs at construction and each
// time the console's openFogSetup hook opens the window.
void TFogSetupForm::Activate() {
  core_.Activate();
  emit consoleFogChanged();
  ShowAll();
}

void TFogSetupForm::ShowAll() {
  ShowPrograms();
  ShowPhases();
  dip_->setAddress(core_.Address());
  ShowMode();
  ShowTimes();
  ShowChannels();
}

// Highlights the button whose number equals core_.Program(). A number outside 1..4 leaves every
// button unlit.
void TFogSetupForm::ShowPrograms() {
  for (int k = 1; k <= 4; ++k) SetHighlighted(programs_[static_cast<std::size_t>(k - 1)], k == core_.Program());
}

void TFogSetupForm::ShowPhases() {
  for (int k = 1; k <= 4; ++k) SetHighlighted(phases_[static_cast<std::size_t>(k - 1)], k == core_.Phase());
}

// Each shape is coloured from core_.ShapeColour(k). The bars are set under a QSignalBlocker so
// that showing a value does not send it back through ValueBar. Each bar is enabled only when
// core_.ChannelEnabled(k) is true.
void TFogSetupForm::ShowChannels() {
  for (int k = 1; k <= kFogChannelsMax; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    shapes_[i]->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #101215; border-radius: 3px;")
                                  .arg(WinColour(core_.ShapeColour(k)).name()));
    const QSignalBlocker block(bars_[i]);
    bars_[i]->setValue(core_.BarValue(k));
    bars_[i]->setEnabled(core_.ChannelEnabled(k));
    values_[i]->setText(ThreeDigitText(core_.BarValue(k)));
  }
}

void TFogSetupForm::ShowMode() {
  buttonIntervalMode_->setText(QString::fromStdString(core_.ModeCaption()));
  SetHighlighted(buttonIntervalMode_, core_.IntervalMode());
  maskEditTime_->setEnabled(core_.IntervalMode());
}

void TFogSetupForm::ShowTimes() {
  const QString interval = QString::fromStdString(core_.IntervalText());
  const QString work = QString::fromStdString(core_.WorkText());
  // Rewriting an unchanged text would move the caret while typing.
  if (maskEditTime_->text() != interval) {
    // The caret position is restored after setText, which would otherwise move it.
    const int pos = maskEditTime_->cursorPosition();
    maskEditTime_->setText(interval);
    maskEditTime_->setCursorPosition(pos);
  }
  if (maskEditWork_->text() != work) {
    const int pos = maskEditWork_->cursorPosition();
    maskEditWork_->setText(work);
    maskEditWork_->setCursorPosition(pos);
  }
}

// Returns true to swallow the key. Delete is always swallowed. Keys without exactly one ASCII
// character pass through to the field. Otherwise FogTimeKey works on a copy of the text at the
// caret: a false result swallows the key, and a changed text is written back with the caret kept.
// The key then still reaches the field.
bool TFogSetupForm::TimeKey(QLineEdit* edit, QKeyEvent* e) {
  if (e->key() == Qt::Key_Delete) return true;
  const QString t = e->text();
  if (t.size() != 1 || t[0].unicode() > 0x7F) return false;
  std::string text = edit->text().toStdString();
  const std::string before = text;
  if (!FogTimeKey(text, edit->cursorPosition(), static_cast<char>(t[0].unicode()))) return true;
  if (text != before) {
    const int pos = edit->cursorPosition();
    edit->setText(QString::fromStdString(text));
    edit->setCursorPosition(pos);
  }
  return false;
}

// A press on shape k runs ShapeClick(k), redraws the channels and is consumed.
bool TFogSetupForm::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    for (int k = 1; k <= kFogChannelsMax; ++k) {
      if (o != shapes_[static_cast<std::size_t>(k - 1)]) continue;
      core_.ShapeClick(k);
      ShowChannels();
      return true;
    }
  }
  // Key presses in a time field are filtered by TimeKey. On key release, the field's whole text
  // goes to the core and ShowTimes shows the core's version; the release itself is not consumed.
  if (o == maskEditTime_ || o == maskEditWork_) {
    auto* edit = static_cast<QLineEdit*>(o);
    if (e->type() == QEvent::KeyPress) return TimeKey(edit, static_cast<QKeyEvent*>(e));
    if (e->type() == QEvent::KeyRelease) {
      if (edit == maskEditTime_) core_.IntervalKeyUp(edit->text().toStdString());
      else core_.WorkKeyUp(edit->text().toStdString());
      ShowTimes();
    }
  }
  return SetupDialog::eventFilter(o, e);
}

// The callbacks queue their work onto the console's thread. The QPointer is checked before
// queueing and again inside the queued call, so a console destroyed in between is never touched. A
// failure goes to message when one is given; otherwise an error box is shown.
void AttachFogThread(TFogTimeThread& thread, TKonsole1Form& console, std::function<void(const QString&)> message) {
  QPointer<TKonsole1Form> target(&console);
  thread.ledChanged = [target](bool lit) {
    if (!target) return;
    QMetaObject::invokeMethod(
        target,
        [target, lit] {
          // FogActivLED is the lamp of the console's fog "Flash" button.
          if (auto* led = target ? target->findChild<LedButton*>(QStringLiteral("XButtonLED15")) : nullptr)
            led->setLedOn(lit);
        },
        Qt::QueuedConnection);
  };
  thread.ended = [target] {
    if (target) QMetaObject::invokeMethod(target, [target] { if (target) target->RefreshControls(); }, Qt::QueuedConnection);
  };
  thread.failed = [target, message] {
    if (!target) return;
    QMetaObject::invokeMethod(
        target,
        [target, message] {
          if (message) message(QStringLiteral("Thread-ERROR"));
          else if (target) QMessageBox::critical(target, QStringLiteral("+ + + + +"), QStringLiteral("Thread-ERROR"));
        },
        Qt::QueuedConnection);
  };
  console.SetFogSeam(&thread);
}

// Opening the window from the console first reloads it through Activate. Qt::UniqueConnection
// keeps a repeated attach from refreshing the console twice per change.
void TFogSetupForm::AttachToConsole(TKonsole1Form& console) {
  console.controls().hooks.openFogSetup = [this] {
    Activate();
    OpenModal();
  };
  connect(this, &TFogSetupForm::consoleFogChanged, &console, &TKonsole1Form::RefreshControls, Qt::UniqueConnection);
}

}  // namespace vdj
