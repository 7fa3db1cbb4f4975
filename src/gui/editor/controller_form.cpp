// The controller window's layout and events: widgets forward to ProgramEditor; controller_form_show.cpp redraws.
#include "gui/editor/controller_form.h"

#include "gui/style/colour_schemes.h"
#include "gui/editor/controller_form_texts.h"
#include "gui/setup/setup_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "editor/device_clock.h"
#include "gui/editor/editor_message_box.h"
#include "gui/widgets/cross_hair_panel.h"
#include "gui/widgets/dip_address.h"
#include "gui/widgets/led_button.h"
#include "platform/high_res_timer.h"
#include "storage/device_file.h"
#include "storage/text_1252.h"

namespace vdj {

namespace {

// Only the form's own controls (direct children): its dialogs and menus take the application's scheme.
const char* kStyle =
    "#ControllerForm > QLabel, #ControllerForm > QCheckBox { color: #d8dbe0; font-size: 11px; }"
    "#ControllerForm > QPushButton { color: #d8dbe0; font-size: 11px; background: #30343b; border: 1px solid #14161a;"
    " border-radius: 3px; padding: 1px 3px; }"
    "#ControllerForm > QPushButton:hover { background: #3b4049; }"
    "#ControllerForm > QPushButton:disabled { color: #666; }"
    "#ControllerForm > QPushButton[current=\"true\"] { background: #c87814; color: #101010; font-weight: bold; }"
    "#ControllerForm > QPushButton[patched=\"false\"] { color: #7a7f88; }"
    "#ControllerForm > QToolButton { color: #d8dbe0; background: #30343b; border: 1px solid #14161a; border-radius: 3px; }"
    "#ControllerForm > QToolButton:disabled { color: #555; background: #25282d; }"
    "#ControllerForm > QComboBox { color: #d8dbe0; font-size: 11px; background: #101214; border: 1px solid #3a3f47;"
    " border-radius: 2px; padding: 1px 3px; selection-background-color: #c87814; }"
    "#ControllerForm > QComboBox QAbstractItemView { color: #d8dbe0; background: #1b1d21;"
    " selection-background-color: #c87814; selection-color: #101010; }"
    "#ControllerForm > QLineEdit { background: #101214; border: 1px solid #3a3f47; border-radius: 2px; padding: 1px 3px;"
    " color: #ff5040; font: bold 13px monospace; }"
    "#ControllerForm > QCheckBox:disabled { color: #666; }"
    "QLabel#LabelPRG, QLabel#LabelStep, QLabel#LabelEnd, QLabel#LabelCountPlus { color: #ff5040; background: #120606;"
    " border: 1px solid #402020; font: bold 13px monospace; }"
    "#ControllerForm > QLabel.caption { color: #8fa3bf; font-size: 9px; }";

}  // namespace

// Connects the editor's questions and messages to message boxes, unless askHook or tellHook takes
// them instead.
class TControllerForm::Prompt : public EditorPrompt {
 public:
  explicit Prompt(TControllerForm& f) : f_(f) {}
  // Any answer other than No counts as yes.
  bool Ask(EditorTextId id) override {
    if (f_.askHook) return f_.askHook(id);
    return QMessageBox::question(&f_, QStringLiteral("+ + + + +"), f_.Text(id)) != QMessageBox::No;
  }
  void Tell(EditorTextId id, const std::string& detail) override {
    const QString own = f_.Text(id);
    // The text is the detail followed by the form's own text, with a space between them. If either
    // part is empty, the other part is used alone.
    const QString text = detail.empty() ? own
                         : own.isEmpty() ? QString::fromStdString(detail)
                                         : QString::fromStdString(detail) + QLatin1Char(' ') + own;
    if (f_.tellHook) return f_.tellHook(id, text);
    ShowEditorMessage(&f_, id, text);
  }

 private:
  TControllerForm& f_;
};

// A tool button that does not take focus, so keyboard focus stays in the edit fields.
static QToolButton* SmallButton(QWidget* parent, const QString& name, const QString& text, QRect r) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setGeometry(r);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

static QLabel* Caption(QWidget* parent, const QString& text, QRect r) {
  auto* l = new QLabel(text, parent);
  l->setProperty("class", QStringLiteral("caption"));
  l->setGeometry(r);
  return l;
}

// The clock timer is connected first. The four Build functions then create the widgets, the hover
// picture is made, and last the tempo is set.
TControllerForm::TControllerForm(Show& show, QWidget* parent, std::string programDir)
    : QWidget(parent), show_(show), core_(show), programDir_(std::move(programDir)), prompt_(new Prompt(*this)) {
  setObjectName(QStringLiteral("ControllerForm"));
  setAttribute(Qt::WA_StyledBackground, false);
  setStyleSheet(QString::fromLatin1(kStyle) + DarkControlRules(QStringLiteral("#ControllerForm > ")));
  resize(1280, 280);
  clockTimer_ = new HighResTimer(this);
  // The timer starts at the clock's whole interval. Tempo edits change it through ClockInterval.
  clockTimer_->setInterval(core_.Clock.WholeMs);
  connect(clockTimer_, &HighResTimer::timeout, this, [this] { ClockTimerTick(); });
  BuildLeft();
  BuildStrips();
  BuildRight();
  BuildProgram();
  // The hover picture is a parentless tool-tip window, so it can be placed anywhere on the screen
  // near the cursor.
  hint_ = new QLabel(nullptr, Qt::ToolTip);
  hint_->setFixedSize(48, 48);
  hint_->setScaledContents(true);
  hint_->hide();
  // Start-up step 1: the device clock starts at 120.0 BPM.
  SetDeviceTempo(kDefaultBpm10);
}

// hint_ has no parent, so it is not deleted together with the form and has to be deleted here.
TControllerForm::~TControllerForm() { delete hint_; }

EditorPrompt& TControllerForm::prompt() { return *prompt_; }

QString TControllerForm::Text(EditorTextId id) const { return QString::fromUtf8(EditorMessageText(id, lang_)); }

void TControllerForm::paintEvent(QPaintEvent*) {
  {
    // This painter is closed at the end of its block, before PaintBackgroundPicture paints the
    // same widget.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x22, 0x25, 0x2a));
    g.setColorAt(1, QColor(0x16, 0x18, 0x1b));
    p.fillRect(rect(), g);
  }
  // The main window's picture, tiled as the other windows have it, veiled so the controls stay readable.
  PaintBackgroundPicture(this, QColor(16, 18, 22, 200));
  QPainter p(this);
  p.setPen(QColor(0x0e, 0x0f, 0x11));
  // These divider lines lie in the gaps between the left block (up to x 244), the strips (from x
  // 252 to 932) and the right block (from x 944).
  for (int x : {246, 938}) p.drawLine(x, 4, x, height() - 4);
}

// ---- building ----

void TControllerForm::BuildLeft() {
  // There are 32 device buttons in two rows of 16. Button 18, for example, is i = 17, which is
  // column 1 and row 1, at (19, 22).
  for (int i = 0; i < 32; ++i) {
    auto* b = new QPushButton(QString::number(i + 1), this);
    b->setObjectName(QStringLiteral("DevButton%1").arg(i + 1));
    b->setGeometry(4 + (i % 16) * 15, 4 + (i / 16) * 18, 15, 17);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 0; font-size: 9px; border-radius: 2px; }"));
    // With mouse tracking on, the event filter sees moves over a button without a pressed mouse
    // button and keeps the device picture next to the cursor.
    b->setMouseTracking(true);
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, [this, i] { SelectDevice(i + 1); });
    devButtons_[i] = b;
  }
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("ComboBoxDevice"));
  combo_->setEditable(true);
  // With NoInsert, pressing Enter does not add an item. Typed text renames the current device in
  // eventFilter instead.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setGeometry(4, 42, 240, 22);
  combo_->installEventFilter(this);
  // Keys go to the combo's line edit, so the filter is installed on the line edit as well as on
  // the combo.
  combo_->lineEdit()->installEventFilter(this);
  combo_->lineEdit()->setStyleSheet(QStringLiteral("color: #d8dbe0; font: 11px;"));
  connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxDeviceSelect(); });

  auto* open = SmallButton(this, QStringLiteral("XButtonOpen"), {}, {4, 68, 22, 22});
  open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  auto* save = SmallButton(this, QStringLiteral("XButtonSave"), {}, {28, 68, 22, 22});
  save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  auto* clear = SmallButton(this, QStringLiteral("XButtonGly3"), {}, {52, 68, 22, 22});
  clear->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  // importDialogHook, when set, takes the place of the file dialog. An empty result, such as a
  // cancel, still ends patched-program mode and redraws the device.
  connect(open, &QToolButton::clicked, this, [this] {
    QString file;
    if (importDialogHook) {
      file = importDialogHook();
    } else {
      file = QFileDialog::getOpenFileName(this, QStringLiteral("Import"), QString::fromStdString(programDir_ + "Device/"),
                                          QStringLiteral("Device (*.VTDJ)"));
    }
    if (!file.isEmpty()) {
      ImportDevice(file);
    } else {
      EndPatchedProgramMode();
      emit deviceButtonsChanged();
      ShowDevice();
    }
  });
  connect(save, &QToolButton::clicked, this, [this] {
    core_.StoreDevice(programDir_, *prompt_);
    EndPatchedProgramMode();
    ShowDevice();
  });
  connect(clear, &QToolButton::clicked, this, [this] {
    // deviceButtonsChanged and patchChanged are only emitted when the slot was actually cleared.
    // The display is refreshed either way.
    if (core_.ClearSlot(*prompt_)) {
      emit deviceButtonsChanged();
      emit patchChanged();
    }
    EndPatchedProgramMode();
    ShowDevice();
  });
  devMan_ = new LedButton(QStringLiteral("ON/OFF"), this);
  devMan_->setObjectName(QStringLiteral("ButtonDevMan"));
  devMan_->setGeometry(77, 68, 74, 22);
  devMan_->setLedColours(QColor(0x20, 0xff, 0x40), QColor(0x10, 0x40, 0x18));
  connect(devMan_, &LedButton::pressedWith, this, [this](Qt::MouseButton) {
    core_.ToggleRunning();
    // The LED follows the Running state as it is after the toggle, not a local flag.
    devMan_->setLedOn(core_.Slot().Running);
    emit deviceButtonsChanged();
  });
  auto* library = new QPushButton(tr("Fixture library..."), this);
  library->setObjectName(QStringLiteral("XButtonLibrary"));
  library->setGeometry(153, 68, 91, 22);  // beside Import, Store and Clear
  library->setFocusPolicy(Qt::NoFocus);
  library->setStyleSheet(QStringLiteral("QPushButton { padding: 1px 1px; }"));
  library->setToolTip(tr("Build a device from the open fixture library and load it into this slot"));
  connect(library, &QPushButton::clicked, this, [this] { OpenFixtureLibrary(); });
  auto* newDevice = new QPushButton(tr("New device..."), this);
  newDevice->setObjectName(QStringLiteral("XButtonNewDevice"));
  newDevice->setGeometry(4, 240, 118, 22);
  newDevice->setFocusPolicy(Qt::NoFocus);
  connect(newDevice, &QPushButton::clicked, this, [this] { OpenNewDevice(); });
  dip_ = new DipAddress(this);
  dip_->setGeometry(4, 96, 240, 30);
  connect(dip_, &DipAddress::addressChanged, this, [this](int a) {
    // The DIP switches write the start address straight into the slot.
    core_.Slot().DmxStart = a;
    emit patchChanged();
  });
  deviceImage_ = new QLabel(this);
  deviceImage_->setObjectName(QStringLiteral("DeviceImage"));
  deviceImage_->setGeometry(174, 130, 70, 76);
  deviceImage_->setAlignment(Qt::AlignCenter);
  deviceImage_->setStyleSheet(QStringLiteral("background: #101214; border: 1px solid #3a3f47;"));

  // Dimmer curve, "Blend Time", colour swatches.
  dimmDown_ = SmallButton(this, QStringLiteral("XButtonDimmDown"), QStringLiteral("<"), {4, 136, 16, 32});
  imageDimm_ = new QLabel(this);
  imageDimm_->setObjectName(QStringLiteral("ImageDimm"));
  imageDimm_->setGeometry(21, 136, 43, 32);
  dimmUp_ = SmallButton(this, QStringLiteral("XButtonDimmUp"), QStringLiteral(">"), {65, 136, 16, 32});
  connect(dimmDown_, &QToolButton::pressed, this, [this] { core_.DimmerDown(); ShowDimmer(); });
  connect(dimmUp_, &QToolButton::pressed, this, [this] { core_.DimmerUp(); ShowDimmer(); });
  slowMode_ = new LedButton(QStringLiteral("Blend Time"), this);
  slowMode_->setObjectName(QStringLiteral("XButtonSlowMode1"));
  slowMode_->setGeometry(84, 136, 86, 32);
  slowMode_->setLedColours(QColor(0xff, 0xc0, 0x20), QColor(0x40, 0x30, 0x10));
  connect(slowMode_, &LedButton::pressedWith, this, [this](Qt::MouseButton) {
    core_.ToggleSmooth();
    slowMode_->setLedOn(core_.Slot().Smooth);
  });
  // There are six colour swatches, one per group from 1 to 6. They stay disabled here, and presses
  // on them reach eventFilter.
  for (int g = 1; g <= 6; ++g) {
    swatches_[g - 1] = new Swatch(g, this);
    swatches_[g - 1]->setGeometry(4 + (g - 1) * 27, 174, 24, 32);
    swatches_[g - 1]->installEventFilter(this);
    swatches_[g - 1]->setEnabled(false);
  }
  toFader_ = SmallButton(this, QStringLiteral("XButtonGly5"), QStringLiteral("Fader"), {4, 212, 60, 22});
  connect(toFader_, &QToolButton::clicked, this, [this] { emit faderWindowRequested(); });
  sync_ = new QPushButton(QStringLiteral("device sync"), this);
  sync_->setObjectName(QStringLiteral("XButtonGly1"));
  sync_->setGeometry(68, 212, 96, 22);
  sync_->setFocusPolicy(Qt::NoFocus);
  connect(sync_, &QPushButton::clicked, this, [this] { core_.DeviceSync(); });
}

void TControllerForm::BuildStrips() {
  // The strips are 34 pixels wide from x 252, so strip k starts at 252 + 34k and the last strip
  // ends at 932.
  constexpr int x0 = 252, w = 34;
  for (int k = 0; k < 20; ++k) {
    const int x = x0 + k * w;
    images_[k] = new QLabel(this);
    images_[k]->setObjectName(QStringLiteral("Image%1").arg(k + 1));
    images_[k]->setGeometry(x + 1, 4, 32, 32);
    images_[k]->setAlignment(Qt::AlignCenter);
    images_[k]->setStyleSheet(QStringLiteral("background: #101214; border: 1px solid #2a2e34; color: #8fa3bf;"));
    images_[k]->installEventFilter(this);
    numbers_[k] = new QLabel(this);
    numbers_[k]->setGeometry(x, 37, w, 12);
    numbers_[k]->setAlignment(Qt::AlignCenter);
    numbers_[k]->setStyleSheet(QStringLiteral("color: #8fa3bf; font-size: 9px;"));
    sliders_[k] = new Fader(this);
    sliders_[k]->setObjectName(QStringLiteral("DevSlider%1").arg(k + 1));
    sliders_[k]->setRange(0, 255);
    sliders_[k]->setGeometry(x + 1, 48, 32, 192);
    sliders_[k]->setLevel(0);
    // Strips are numbered from 1 for SliderChanged.
    connect(sliders_[k], &Fader::valueChanged, this, [this, k](int v) { SliderChanged(k + 1, v); });
    slabels_[k] = new QLabel(this);
    slabels_[k]->setObjectName(QStringLiteral("SLabel%1").arg(k + 1));
    slabels_[k]->setGeometry(x + 2, 242, 30, 16);
    slabels_[k]->setAlignment(Qt::AlignCenter);
    slabels_[k]->installEventFilter(this);
  }
  pageLeft_ = SmallButton(this, QStringLiteral("XButtonGly4"), QStringLiteral("<<"), {x0, 261, 40, 16});
  // The right page button ends at the right edge of the last strip: 252 + 680 - 40 = 892.
  pageRight_ = SmallButton(this, QStringLiteral("XButtonGly2"), QStringLiteral(">>"), {x0 + 20 * w - 40, 261, 40, 16});
  pageLabel_ = new QLabel(this);
  pageLabel_->setGeometry(x0 + 300, 261, 80, 16);
  pageLabel_->setAlignment(Qt::AlignCenter);
  pageLabel_->setStyleSheet(QStringLiteral("color: #8fa3bf; font-size: 10px;"));
  // The strips are only redrawn when the page actually changed.
  connect(pageLeft_, &QToolButton::pressed, this, [this] {
    if (core_.PageLeft()) ShowStrips();
  });
  connect(pageRight_, &QToolButton::pressed, this, [this] {
    if (core_.PageRight()) ShowStrips();
  });
}

void TControllerForm::BuildRight() {
  constexpr int x0 = 944;
  cross_ = new CrossHairPanel(this);
  cross_->setGeometry(x0, 4, 130, 130);
  // Nothing happens while the cross hair cannot be used or its marker is hidden. A press sets the
  // marker through CrossHairPress and applies the resulting position to the channels.
  cross_->pressed = [this](Qt::MouseButton button, QPoint pos) {
    if (!core_.CrossHairUsable() || !markerVisible_) return;
    const CrossHairGeometry g{cross_->width(), cross_->height()};
    int left = 0, top = 0;
    CrossHairPress(g, button == Qt::LeftButton, pos.x(), pos.y(), left, top);
    cross_->marker = {left, top};
    cross_->update();
    core_.ApplyCrossHair(CrossHairX(g, left, true), CrossHairY(g, top));
    ShowChannelValues();
    cross_->marker = {left, top};  // where the user put it, not where the rounded values would
  };
  cross_->dragged = [this](QPoint pos) {
    if (!core_.CrossHairUsable() || !markerVisible_) return;
    const CrossHairGeometry g{cross_->width(), cross_->height()};
    // The marker's top-left corner is 5 pixels up and left of the mouse. Each axis is only updated
    // while it is inside -5 to the panel size minus 5, so outside that range the marker keeps its
    // last position on that axis.
    const int left = pos.x() - 5, top = pos.y() - 5;
    if (left >= -5 && left <= g.panelW - 5) cross_->marker.setX(left);
    if (top >= -5 && top <= g.panelH - 5) cross_->marker.setY(top);
    cross_->update();
    const QPoint held = cross_->marker;
    core_.DragCrossHair(CrossHairX(g, held.x(), false), CrossHairY(g, held.y()));
    ShowChannelValues();
    cross_->marker = held;  // the drag goes on from the mouse, not from the rounded values
  };
  zoomY_ = new QSlider(Qt::Vertical, this);
  zoomY_->setObjectName(QStringLiteral("PanTiltZoom_Y"));
  // The label shows 130 - v. The slider's range of 30 to 100 is therefore shown as 100 down to 30.
  zoomY_->setRange(30, 100);
  zoomY_->setGeometry(x0 + 134, 4, 18, 112);
  zoomLabelY_ = new QLabel(this);
  zoomLabelY_->setObjectName(QStringLiteral("LabelZoom_Y"));
  zoomLabelY_->setGeometry(x0 + 130, 118, 26, 14);
  zoomLabelY_->setAlignment(Qt::AlignCenter);
  zoomX_ = new QSlider(Qt::Horizontal, this);
  zoomX_->setObjectName(QStringLiteral("PanTiltZoom_X"));
  zoomX_->setRange(30, 100);
  zoomX_->setGeometry(x0, 138, 100, 16);
  zoomLabelX_ = new QLabel(this);
  zoomLabelX_->setObjectName(QStringLiteral("LabelZoom_X"));
  zoomLabelX_->setGeometry(x0 + 102, 138, 28, 16);
  zoomLabelX_->setAlignment(Qt::AlignCenter);
  connect(zoomX_, &QSlider::valueChanged, this, [this](int v) {
    core_.Slot().TiltRange = v;
    zoomLabelX_->setText(QString::number(130 - v));
  });
  connect(zoomY_, &QSlider::valueChanged, this, [this](int v) {
    core_.Slot().PanRange = v;
    zoomLabelY_->setText(QString::number(130 - v));
  });
  xAxis_ = new QCheckBox(QStringLiteral("X-Axis"), this);
  xAxis_->setObjectName(QStringLiteral("checkBoxXaxis"));
  xAxis_->setGeometry(x0, 156, 70, 18);
  yAxis_ = new QCheckBox(QStringLiteral("Y-Axis"), this);
  yAxis_->setObjectName(QStringLiteral("checkBoxYaxis"));
  yAxis_->setGeometry(x0 + 72, 156, 70, 18);
  // The flag is stored per device slot, at the current slot's index.
  connect(xAxis_, &QCheckBox::toggled, this, [this](bool on) { show_.Devices.XAxisFlag[core_.Cur()] = on ? 1 : 0; });
  connect(yAxis_, &QCheckBox::toggled, this, [this](bool on) { show_.Devices.YAxisFlag[core_.Cur()] = on ? 1 : 0; });

  // Tempo column.
  constexpr int x1 = 1104;
  Caption(this, QStringLiteral("BPM"), {x1, 2, 60, 12});
  tempoEdit_ = new QLineEdit(this);
  tempoEdit_->setObjectName(QStringLiteral("MaskEditTimer"));
  // The mask allows three digits, a point and one digit.
  tempoEdit_->setInputMask(QStringLiteral("000.0"));
  tempoEdit_->setGeometry(x1, 14, 60, 22);
  // Every change sets the clock; a half-typed tempo waits for the next digit or for Enter.
  connect(tempoEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // textEdited only fires for the user's own typing. The setText below therefore does not start
    // this handler again.
    if (!tempoEdit_->hasAcceptableInput()) return;
    const int cursor = tempoEdit_->cursorPosition();
    const QString shown = TempoShown(core_.SetTempoText(text.toStdString()));
    if (clockTimer_) clockTimer_->setInterval(core_.ClockInterval());
    // The shown text is only rewritten when the core normalised the tempo. setText moves the
    // cursor, so the old cursor position is put back.
    if (shown != text) {
      tempoEdit_->setText(shown);
      tempoEdit_->setCursorPosition(cursor);
    }
  });
  // When editing ends, the value is sent once more and shown in its normalised form.
  connect(tempoEdit_, &QLineEdit::editingFinished, this, [this] {
    ShowTempo(core_.SetTempoText(tempoEdit_->text().toStdString()));
  });
  setTime_ = SmallButton(this, QStringLiteral("XButtonSetTime"), QStringLiteral(">"), {x1 + 62, 14, 20, 22});
  connect(setTime_, &QToolButton::clicked, this, [this] {
    core_.SetTime();
    ShowSpeed();
  });
  speedEdit_ = new QLineEdit(this);
  speedEdit_->setObjectName(QStringLiteral("MaskEditSpeed"));
  speedEdit_->setInputMask(QStringLiteral("00:00.00"));
  speedEdit_->setGeometry(x1 + 84, 14, 84, 22);
  // Keys are filtered in eventFilter before they reach the mask.
  speedEdit_->installEventFilter(this);
  Caption(this, QStringLiteral("min:sec"), {x1 + 84, 2, 84, 12});
  autoBeat_ = new QCheckBox(QStringLiteral("Auto Beat"), this);
  autoBeat_->setObjectName(QStringLiteral("CheckBoxAutoBeat"));
  autoBeat_->setGeometry(x1, 40, 84, 18);
  connect(autoBeat_, &QCheckBox::toggled, this, [this](bool on) { show_.Devices.AutoBeat = on ? 1 : 0; });
  autoTime_ = new QCheckBox(QStringLiteral("Auto Time"), this);
  autoTime_->setObjectName(QStringLiteral("CheckBoxDelay"));
  autoTime_->setGeometry(x1 + 86, 40, 84, 18);
  connect(autoTime_, &QCheckBox::toggled, this, [this](bool on) { show_.Devices.AutoTimeFlag[core_.Cur()] = on ? 1 : 0; });
  beatIn_ = new LedButton(QStringLiteral("Beat-In"), this);
  beatIn_->setObjectName(QStringLiteral("XButtonBeatStatus"));
  beatIn_->setGeometry(x1, 62, 80, 24);
  connect(beatIn_, &LedButton::pressedWith, this, [this](Qt::MouseButton) {
    core_.CycleBeatMode();
    ShowBeatMode();
  });
  for (int n = 1; n <= 6; ++n) {
    beatLeds_[n - 1] = new Lamp(this);
    beatLeds_[n - 1]->setObjectName(QStringLiteral("BeatLED_%1").arg(n));
    beatLeds_[n - 1]->setGeometry(x1 + 84 + (n - 1) * 14, 66, 14, 14);
    beatLeds_[n - 1]->setCursor(Qt::PointingHandCursor);
    beatLeds_[n - 1]->installEventFilter(this);
  }
}

// Builds the program controls: the program button, the step-new and editor keys, four rows of
// minus, number and plus, and the program and step menus.
void TControllerForm::BuildProgram() {
  constexpr int x0 = 1104, y0 = 92;
  progButton_ = new LedButton(QStringLiteral("Prog."), this);
  progButton_->setObjectName(QStringLiteral("ProgButton"));
  progButton_->setGeometry(x0, y0, 64, 24);
  progButton_->setLedColours(QColor(0xff, 0x30, 0x20), QColor(0x50, 0x10, 0x10));
  connect(progButton_, &LedButton::pressedWith, this, [this](Qt::MouseButton) { ProgMode(!core_.InProgramMode()); });
  stepNew_ = new QPushButton(QStringLiteral("step new"), this);
  stepNew_->setObjectName(QStringLiteral("XButtonCopy"));
  stepNew_->setGeometry(x0 + 68, y0, 60, 24);
  editor_ = new QPushButton(QStringLiteral("Editor"), this);
  editor_->setObjectName(QStringLiteral("XButtonEditor"));
  editor_->setGeometry(x0 + 130, y0, 42, 24);
  for (QPushButton* b : {stepNew_, editor_}) {
    // "Schritt neu" has to fit the key too; the window's style sheet decides the font, so this does.
    b->setStyleSheet(QStringLiteral("QPushButton { font-size: 7pt; padding: 0px 1px; }"));
    b->setFocusPolicy(Qt::NoFocus);
    // The step-new and editor keys start disabled.
    b->setEnabled(false);
  }
  connect(stepNew_, &QPushButton::pressed, this, [this] {
    core_.StepNew();
    ShowPositionLabels();
  });
  connect(editor_, &QPushButton::pressed, this, [this] {
    core_.DropCopiedStep();
    ShowMenus();
    emit figureEditorRequested();
  });

  // Rows: program, step, end, offset; each "-" number "+".
  struct Row {
    const char* caption;
    const char* minus;
    const char* plus;
    const char* label;
    QLabel** target;
  } rows[] = {{"Prog", "PGR_Up", "PRG_Down", "LabelPRG", &labelPrg_},
              {"Step", "STEP_Up", "STEP_Down", "LabelStep", &labelStep_},
              {"End", "END_Down", "END_Up", "LabelEnd", &labelEnd_},
              {"< +/- >", "C_Down", "C_Up", "LabelCountPlus", &labelCount_}};
  for (int i = 0; i < 4; ++i) {
    // Even rows go in the left column and odd rows in the right, 88 pixels apart. Row 3, the
    // offset row, is at x0 + 88 and y0 + 70.
    const int x = (i % 2) ? x0 + 88 : x0, y = y0 + 30 + (i / 2) * 40;
    Caption(this, QString::fromLatin1(rows[i].caption), {x, y, 84, 12});
    auto* minus = SmallButton(this, QString::fromLatin1(rows[i].minus), QStringLiteral("-"), {x, y + 12, 18, 22});
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(rows[i].label));
    label->setGeometry(x + 20, y + 12, 42, 22);
    label->setAlignment(Qt::AlignCenter);
    auto* plus = SmallButton(this, QString::fromLatin1(rows[i].plus), QStringLiteral("+"), {x + 64, y + 12, 18, 22});
    *rows[i].target = label;
    auto act = [this, i](bool up) {
      // Holding the right mouse button makes the program row move by 10 instead of 1. The other
      // rows ignore it.
      const bool right = QGuiApplication::mouseButtons() & Qt::RightButton;
      switch (i) {
        case 0: core_.ProgramStep((up ? 1 : -1) * (right ? 10 : 1)); break;
        case 1: up ? core_.StepUp() : core_.StepDown(); break;
        case 2: up ? core_.EndUp() : core_.EndDown(); break;
        default: up ? core_.OffsetUp() : core_.OffsetDown(); break;
      }
      // Only a change of program or step changes the channel values, so only those two rows redraw
      // them.
      if (i <= 1) ShowChannelValues();
      ShowPositionLabels();
    };
    connect(minus, &QToolButton::pressed, this, [act] { act(false); });
    connect(plus, &QToolButton::pressed, this, [act] { act(true); });
    // The end buttons are kept so they can be enabled later, and they start disabled.
    if (i == 2) {
      endDown_ = minus;
      endUp_ = plus;
      minus->setEnabled(false);
      plus->setEnabled(false);
    }
  }
  labelPrg_->installEventFilter(this);
  labelStep_->installEventFilter(this);

  progMenu_ = new QMenu(this);
  progMenu_->setObjectName(QStringLiteral("PopupProgMenu"));
  auto add = [](QMenu* m, const char* name, const char* text) {
    QAction* a = m->addAction(QString::fromUtf8(text));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  // The same redraw runs after every menu action that changes programs or steps.
  auto afterProgramOp = [this] {
    ShowChannelValues();
    ShowPositionLabels();
    ShowMenus();
  };
  connect(add(progMenu_, "CopyPrg", "copy"), &QAction::triggered, this, [this, afterProgramOp] {
    core_.CopyProgram(*prompt_);
    afterProgramOp();
  });
  pasteAction_ = add(progMenu_, "InsPrg", "paste");
  connect(pasteAction_, &QAction::triggered, this, [this, afterProgramOp] {
    core_.PasteProgram(*prompt_);
    afterProgramOp();
  });
  appendAction_ = add(progMenu_, "appendPrg", "to append");
  connect(appendAction_, &QAction::triggered, this, [this, afterProgramOp] {
    core_.AppendProgram(*prompt_);
    afterProgramOp();
  });
  progMenu_->addSeparator();
  // These actions are added but kept hidden.
  for (const char* hidden : {"to insert", "save", "load"}) progMenu_->addAction(QString::fromLatin1(hidden))->setVisible(false);
  connect(add(progMenu_, "DelPrg", "del prog"), &QAction::triggered, this, [this, afterProgramOp] {
    core_.DeleteProgram(*prompt_);
    afterProgramOp();
  });
  connect(add(progMenu_, "deletall1", "del all prog"), &QAction::triggered, this, [this, afterProgramOp] {
    core_.DeleteAllPrograms(*prompt_);
    afterProgramOp();
  });
  stepMenu_ = new QMenu(this);
  stepMenu_->setObjectName(QStringLiteral("PopupStepMenu"));
  connect(add(stepMenu_, "copyStep", "copy step"), &QAction::triggered, this, [this] {
    core_.CopyStep();
    ShowMenus();
  });
  // The paste, append, insert, overwrite and add actions are kept in fields so that ShowMenus can
  // update them.
  insStepAction_ = add(stepMenu_, "insStep", "insert step");
  connect(insStepAction_, &QAction::triggered, this, [this, afterProgramOp] {
    core_.InsertStep(*prompt_);
    afterProgramOp();
  });
  subStepAction_ = add(stepMenu_, "subStep", "overwrite step");
  connect(subStepAction_, &QAction::triggered, this, [this, afterProgramOp] {
    core_.OverwriteStep();
    afterProgramOp();
  });
  addStepAction_ = add(stepMenu_, "addStep", "add step");
  connect(addStepAction_, &QAction::triggered, this, [this, afterProgramOp] {
    core_.AddStep(*prompt_);
    afterProgramOp();
  });
  connect(add(stepMenu_, "delStep", "delete step"), &QAction::triggered, this, [this, afterProgramOp] {
    core_.DeleteStep();
    afterProgramOp();
  });
  ShowMenus();
}

// ---- events ----

bool TControllerForm::eventFilter(QObject* o, QEvent* e) {
  // Handles the events of every widget the filter was installed on. Whatever is not consumed here
  // reaches the widget as usual.
  const QEvent::Type t = e->type();
  // Device picture next to the mouse over a device button.
  for (int i = 0; i < 32; ++i) {
    // The filter returns false for device buttons, so they still get their clicks.
    if (o != devButtons_[i]) continue;
    if (t == QEvent::MouseMove || t == QEvent::Enter) {
      const std::vector<std::uint8_t>& jpeg = show_.Device(i + 1).Picture;
      QPixmap pm;
      // An empty or unreadable picture hides the hint instead of showing an empty window.
      if (!jpeg.empty()) pm.loadFromData(jpeg.data(), static_cast<uint>(jpeg.size()));
      if (pm.isNull()) {
        hint_->hide();
        return false;
      }
      hint_->setPixmap(pm);
      hint_->move(QCursor::pos() + QPoint(2, 2));
      hint_->show();
    } else if (t == QEvent::Leave) {
      hint_->hide();
    }
    return false;
  }
  if (t == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(e);
    // Each strip label and picture stands for the channel that StripChannel gives for that strip
    // on the current page.
    for (int k = 1; k <= kStrips; ++k) {
      const int c = core_.StripChannel(k);
      if (o == slabels_[k - 1] && me->button() == Qt::LeftButton) {
        core_.CycleChannelMode(c);
        SetChannelDisplay(c, show_.Devices.ChannelTarget[core_.Cur()][c]);
        ShowLabelColours();
        return true;
      }
      // A press on a strip's picture is always consumed. It only requests the setup when BeatMode
      // is 1 and the strip shows one of the device's channels.
      if (o == images_[k - 1]) {
        if (show_.Devices.BeatMode[core_.Cur()] == 1 && c <= core_.ChannelCount())
          emit deviceSetupRequested(core_.Cur(), c);
        return true;
      }
    }
    // The beat lamps 1 to 6 set the beat divider. The speed is shown again when Auto Time is on,
    // since the divider changes it.
    for (int n = 1; n <= 6; ++n) {
      if (o != beatLeds_[n - 1]) continue;
      core_.SetBeatDivider(n);
      ShowBeatLamps();
      if (autoTime_->isChecked()) ShowSpeed();
      return true;
    }
    for (Swatch* s : swatches_) {
      if (o != s) continue;
      // A swatch only opens the picker in program mode and when the device has that group. The
      // press is consumed either way.
      if (core_.InProgramMode() && core_.ColourGroupPresent[s->group()]) emit colourPickerRequested(s->group());
      return true;
    }
    // A left click on the program or step number opens its menu at the cursor, but only in program
    // mode.
    if ((o == labelPrg_ || o == labelStep_) && me->button() == Qt::LeftButton && core_.InProgramMode()) {
      (o == labelPrg_ ? progMenu_ : stepMenu_)->popup(me->globalPosition().toPoint());
      return true;
    }
  }
  if (o == speedEdit_ && t == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(e);
    // Delete is swallowed, so the mask's fixed layout is not broken up.
    if (ke->key() == Qt::Key_Delete) return true;
    const QString txt = ke->text();
    // SpeedKeyAllowed decides for each cursor position whether a typed character is accepted.
    // Refused characters never reach the edit.
    if (txt.size() == 1 && !SpeedKeyAllowed(speedEdit_->cursorPosition(), txt[0].toLatin1())) return true;
  }
  if (o == speedEdit_ && t == QEvent::KeyRelease) {
    core_.SetSpeedText(speedEdit_->text().toStdString());
    // The field is rewritten when the stored speed differs from the typed text, or when all zeros
    // were typed.
    if (SpeedFromText(speedEdit_->text().toStdString()) != core_.Slot().Speed ||
        speedEdit_->text().toStdString() == "00:00.00")
      ShowSpeed();
  }
  if ((o == combo_ || o == combo_->lineEdit()) && t == QEvent::KeyRelease) {
    auto* ke = static_cast<QKeyEvent*>(e);
    // Enter and keys without text, such as arrows or modifiers, do not rename.
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->text().isEmpty()) return false;
    // The name is cut to 64 characters before the Windows-1252 conversion.
    const QString text = combo_->lineEdit()->text().left(64);
    core_.Rename(Utf8ToCp1252(text.toStdString()));
    // Combo rows count from 0 and device slots from 1. The item shows the name as the slot stores
    // it after renaming.
    combo_->setItemText(core_.Cur() - 1, FromCp(core_.Slot().DeviceName.str()));
    emit deviceButtonsChanged();
  }
  // Every event not consumed above goes on to the normal handling.
  return QWidget::eventFilter(o, e);
}

}  // namespace vdj
