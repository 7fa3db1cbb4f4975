// The device channel set-up window: every change is written through by the core at once.
#include "gui/setup/device_setup_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gui/editor/controller_form.h"
#include "gui/widgets/dip_address.h"
#include "storage/text_1252.h"

namespace vdj {

namespace {
// Builds a horizontal bar over lo..hi, where a page click moves 16 values. It is used for the step
// value (0..255), the random minimum (0..254) and the random maximum (1..255).
QScrollBar* Bar(const char* name, int lo, int hi, QWidget* parent) {
  auto* b = new QScrollBar(Qt::Horizontal, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setRange(lo, hi);
  b->setPageStep(16);
  b->setMinimumWidth(220);
  return b;
}
}  // namespace

// Builds the window top to bottom: the channel header, the value and default grid, the
// copy-address switches, the random bars, and then OK. Every control hands its change straight to
// core_, and the final ShowChannel fills the widgets from the channel core_ currently holds.
TDeviceSetupForm::TDeviceSetupForm(Show& show, QWidget* parent) : SetupDialog(parent), show_(show), core_(show) {
  setObjectName(QStringLiteral("TDeviceSetupForm"));
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(12, 10, 12, 10);
  top->setSpacing(8);

  auto* head = new QHBoxLayout;
  chButtonUp_ = SetupButton("ChButtonUp", QStringLiteral("<"), this);
  chButtonDown_ = SetupButton("ChButtonDown", QStringLiteral(">"), this);
  labelKanal_ = SetupCaption({}, this);
  labelKanal_->setObjectName(QStringLiteral("LabelKanal"));
  labelKanal_->setAlignment(Qt::AlignCenter);
  labelKanal_->setMinimumWidth(110);
  head->addWidget(chButtonUp_);
  head->addWidget(labelKanal_, 1);
  head->addWidget(chButtonDown_);
  top->addLayout(head);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->addWidget(SetupCaption(tr("DMX-Output Value:"), this), 0, 0);
  scrollBar1_ = Bar("ScrollBar1", 0, 255, this);
  grid->addWidget(scrollBar1_, 0, 1);
  chValueLabel_ = SetupValueLabel("ChValueLabel", this);
  grid->addWidget(chValueLabel_, 0, 2);
  grid->addWidget(SetupCaption(tr("Default Value:"), this), 1, 0);
  auto* defRow = new QHBoxLayout;
  defChValueLabel_ = SetupValueLabel("DefChValueLabel", this);
  defChValueLabel_->setCursor(Qt::PointingHandCursor);
  defChValueLabel_->installEventFilter(this);
  image2_ = SetupButton("Image2", QStringLiteral("\u25C0"), this);
  image2_->setToolTip(tr("take the default value"));
  defRow->addWidget(defChValueLabel_);
  defRow->addWidget(image2_);
  defRow->addStretch();
  grid->addLayout(defRow, 1, 1);
  image1_ = new QLabel(this);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setFixedSize(36, 36);
  image1_->setAlignment(Qt::AlignCenter);
  image1_->setProperty("class", "panel");
  grid->addWidget(image1_, 1, 2, 2, 1);
  label6_ = SetupValueLabel("Label6", this);
  grid->addWidget(label6_, 2, 1);
  grid->addWidget(SetupCaption(tr("Channel slow Mode:"), this), 3, 0);
  label5_ = SetupValueLabel("Label5", this);
  grid->addWidget(label5_, 3, 1);
  top->addLayout(grid);

  top->addWidget(SetupCaption(tr("DMX value of Address Copy"), this));
  // The switches go to CopyDip and the arrows to CopyArrow. The switch row is filled from
  // core_.CopyAddress() in ShowChannel.
  dip_ = AddDipRow(top, tr("DMX-Address"), this, [this](int k) { core_.CopyDip(k); }, [this](int delta) { core_.CopyArrow(delta); });

  top->addWidget(SetupCaption(tr("Random Value MIN/MAX"), this));
  auto* rnd = new QGridLayout;
  scrollBar2_ = Bar("ScrollBar2", 0, 254, this);
  scrollBar3_ = Bar("ScrollBar3", 1, 255, this);
  vrLabel1_ = SetupValueLabel("VrLabel1", this);
  vrLabel2_ = SetupValueLabel("VrLabel2", this);
  rnd->addWidget(scrollBar2_, 0, 0);
  rnd->addWidget(vrLabel1_, 0, 1);
  rnd->addWidget(scrollBar3_, 1, 0);
  rnd->addWidget(vrLabel2_, 1, 1);
  top->addLayout(rnd);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  xButtonLed3_ = SetupButton("XButtonLED3", QStringLiteral("OK"), this);
  xButtonLed3_->setMinimumWidth(80);
  bottom->addWidget(xButtonLed3_);
  top->addLayout(bottom);

  // The up button passes 1 and the down button passes 2. The window is redrawn only when
  // ChannelStep returns true; a false return leaves every widget as it was.
  connect(chButtonUp_, &QPushButton::pressed, this, [this] {
    if (core_.ChannelStep(1)) ShowChannel();
  });
  connect(chButtonDown_, &QPushButton::pressed, this, [this] {
    if (core_.ChannelStep(2)) ShowChannel();
  });
  // Dragging the value bar runs ValueChanged. Redraws set this bar under a QSignalBlocker, so only
  // the user's own moves reach the core.
  connect(scrollBar1_, &QScrollBar::valueChanged, this, &TDeviceSetupForm::ValueChanged);
  connect(image2_, &QPushButton::clicked, this, &TDeviceSetupForm::TakeDefault);
  // Each random bar sends both current values, with 1 or 2 naming the bar that moved. ShowRandom
  // then reads both back from the core, so the bars and labels show what was stored rather than
  // what was dragged.
  connect(scrollBar2_, &QScrollBar::valueChanged, this, [this](int v) {
    core_.RandomChange(1, v, scrollBar3_->value());
    ShowRandom();
  });
  connect(scrollBar3_, &QScrollBar::valueChanged, this, [this](int v) {
    core_.RandomChange(2, scrollBar2_->value(), v);
    ShowRandom();
  });
  // okPressed is emitted before accept(), so ShowDevice, when connected by AttachToController,
  // runs before the window closes.
  connect(xButtonLed3_, &QPushButton::clicked, this, [this] {
    emit okPressed();
    accept();
  });
  ShowChannel();
}

void TDeviceSetupForm::OpenChannel(int d, int c) {
  core_.OpenChannel(d, c);
  ShowChannel();
}

// The okPressed connection is Qt::UniqueConnection, so attaching again does not add a second
// ShowDevice call.
void TDeviceSetupForm::AttachToController(TControllerForm& controller) {
  connect(&controller, &TControllerForm::deviceSetupRequested, this, [this](int d, int c) {
    OpenChannel(d, c);
    OpenModal();
  });
  connect(this, &TDeviceSetupForm::channelValueChanged, &controller, [&controller] {
    controller.ShowChannelValues();
    controller.ShowPositionLabels();
  });
  connect(this, &TDeviceSetupForm::okPressed, &controller, &TControllerForm::ShowDevice, Qt::UniqueConnection);
}

// Redraws the whole window from core_: the copy address, the random bars, the caption, the step
// value with its label, the range, and the slow-mode text.
void TDeviceSetupForm::ShowChannel() {
  dip_->setAddress(core_.CopyAddress());
  ShowRandom();
  labelKanal_->setText(QString::fromStdString(core_.ChannelCaption()));
  {
    // Without the blocker, setValue would emit valueChanged and run ValueChanged, storing the
    // value again and redrawing the controller window just because the channel was shown.
    const QSignalBlocker block(scrollBar1_);
    scrollBar1_->setValue(core_.Value());
  }
  chValueLabel_->setText(ThreeDigitText(core_.Value()));
  ShowRange();
  label5_->setText(QString::fromStdString(core_.SlowCaption()));
}

// Both bars are blocked. Otherwise setting the minimum would call RandomChange with the maximum
// bar still holding the previous channel's value.
void TDeviceSetupForm::ShowRandom() {
  const QSignalBlocker b2(scrollBar2_);
  const QSignalBlocker b3(scrollBar3_);
  scrollBar2_->setValue(core_.RandomMin());
  scrollBar3_->setValue(core_.RandomMax());
  vrLabel1_->setText(ThreeDigitText(core_.RandomMin()));
  vrLabel2_->setText(ThreeDigitText(core_.RandomMax()));
}

// Shows the default value and the range name, converted from code page 1252 to UTF-8, and the
// range's picture from the slot's ChannelPictures. An index outside that list leaves an empty
// pixmap, which clears the picture.
void TDeviceSetupForm::ShowRange() {
  defChValueLabel_->setText(ThreeDigitText(core_.DefaultValue()));
  label6_->setText(QString::fromStdString(Cp1252ToUtf8(core_.RangeName())));
  const auto& pictures = show_.Device(core_.Slot()).ChannelPictures;
  const int idx = core_.RangeImage();
  QPixmap pic;
  if (idx >= 0 && idx < static_cast<int>(pictures.size()))
    pic.loadFromData(pictures[static_cast<std::size_t>(idx)].data(), static_cast<uint>(pictures[static_cast<std::size_t>(idx)].size()));
  image1_->setPixmap(pic);
}

// The label shows core_.Value() read back, not the bar position. The range is redrawn because a
// new value can fall into another range with its own name and picture.
void TDeviceSetupForm::ValueChanged(int position) {
  core_.SetValue(position);
  chValueLabel_->setText(ThreeDigitText(core_.Value()));
  ShowRange();
  emit channelValueChanged();
}

// When the bar is already at the default value, setValue would emit nothing, so ValueChanged is
// called directly. For example, with the bar at 0 and a default of 0, ValueChanged(0) runs; with
// the bar at 128, setValue(0) emits valueChanged, which leads to ValueChanged(0).
void TDeviceSetupForm::TakeDefault() {
  // The same value moves no bar but is still stored in the step.
  if (scrollBar1_->value() == core_.DefaultValue()) ValueChanged(core_.DefaultValue());
  else scrollBar1_->setValue(core_.DefaultValue());
}

// A press on the default-value label works like the arrow button. Returning true stops the label
// from handling the press itself.
bool TDeviceSetupForm::eventFilter(QObject* o, QEvent* e) {
  if (o == defChValueLabel_ && e->type() == QEvent::MouseButtonPress) {
    TakeDefault();
    return true;
  }
  return SetupDialog::eventFilter(o, e);
}

}  // namespace vdj
