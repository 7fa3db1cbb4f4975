// The set-up window of the USB-DMX interface: pages, lists, faders and the byte protocol wiring.
#include "gui/t_form_usb_to_dmx.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

namespace ifc {
namespace {

constexpr int kMaxRead = 65536;  // larger reads are taken in several passes
// Becomes the window title once the interface has opened; until then the title is "USB to DMX512".
const char* kAppTitle = "Veltrano DJ - USB to DMX512 - Setup II";

// Colour of the watchdog lamp when it is off; setLamp uses plain red for on.
QColor maroon() { return QColor(128, 0, 0); }

// First page: the title picture; a press anywhere closes the window.
class TitlePage : public QWidget {
 public:
  // A press closes the given window, not just this page.
  explicit TitlePage(QWidget* window) : window_(window) { setObjectName("pageTitle"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(18, 22, 34));
    g.setColorAt(1, QColor(40, 18, 52));
    p.fillRect(rect(), g);
    // A five-pin DMX socket.
    const QPointF c(90, height() / 2.0);
    p.setPen(QPen(QColor(200, 200, 210), 3));
    p.setBrush(QColor(30, 30, 40));
    p.drawEllipse(c, 52, 52);
    p.setBrush(QColor(230, 180, 60));
    p.setPen(Qt::NoPen);
    // Pin offsets from the socket centre c, which sits 90 px from the left edge at mid-height.
    const QPointF pins[] = {{-24, -8}, {24, -8}, {0, -26}, {-14, 20}, {14, 20}};
    for (QPointF pin : pins) p.drawEllipse(c + pin, 6, 6);
    // Light beams.
    for (int i = 0; i < 5; ++i) {
      QColor beam = QColor::fromHsv(200 + i * 30, 200, 255, 60);
      QPainterPath path;
      path.moveTo(170, height() / 2.0);
      // Each beam fans from x 170 at mid-height to the right edge, centred at 10 + i*(h-20)/4 and
      // 36 px tall. With h 220 the centres are 10, 60, 110, 160 and 210, so the five beams span
      // the whole height.
      path.lineTo(width(), 10 + i * (height() - 20) / 4.0 - 18);
      path.lineTo(width(), 10 + i * (height() - 20) / 4.0 + 18);
      path.closeSubpath();
      p.fillPath(path, beam);
    }
    p.setPen(QColor(240, 240, 245));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    p.setFont(f);
    // The caption fills the area to the right of the socket, wrapping if it is too wide.
    p.drawText(QRect(170, 0, width() - 180, height()), Qt::AlignCenter | Qt::TextWordWrap,
               "DMX-Interface Setup for Veltrano DJ Version 4.x");
  }
  void mousePressEvent(QMouseEvent*) override { window_->close(); }

 private:
  QWidget* window_;
};

// The DMX frame drawn as a line signal with its labelled parts.
class FramePicture : public QWidget {
 public:
  FramePicture() { setMinimumHeight(62); }

 protected:
  // The seven slots share the width in proportion to widths, whose total is 8.4. With a width of
  // 848 the unit is 100, so the break slot is 120 px wide.
  void paintEvent(QPaintEvent*) override {
    static const char* labels[] = {" RESET/BREAK ", " MAKETOBREAK ", "  MAKETOBYTE ", " FRAMEWAIT ",
                                   " STARTBYTE ", " CHANNEL1 . . .  ", " CHANNEL512 "};
    static const double widths[] = {1.2, 1.2, 1.2, 1.1, 1.0, 1.5, 1.2};
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(22, 26, 32));
    double total = 0;
    for (double w : widths) total += w;
    const double unit = (width() - 8) / total;
    const int high = 12, low = 34;
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.78);
    p.setFont(f);
    double x = 4;
    QPainterPath wave;
    wave.moveTo(x, high);
    for (int i = 0; i < 7; ++i) {
      const double w = widths[i] * unit;
      const bool isLow = i == 0 || i == 4;  // break and start byte are low
      const double y = isLow ? low : high;
      wave.lineTo(x, y);
      if (i >= 5) {  // a channel slot: start bit low, data, stop bits high
        wave.lineTo(x, low);
        wave.lineTo(x + w * 0.25, low);
        wave.lineTo(x + w * 0.25, high);
        wave.lineTo(x + w * 0.45, high);
        wave.lineTo(x + w * 0.45, low);
        wave.lineTo(x + w * 0.7, low);
        wave.lineTo(x + w * 0.7, high);
      }
      // Each slot ends at its own level; the next slot's lineTo(x, y) then draws the vertical edge
      // between the two levels.
      wave.lineTo(x + w, isLow ? low : high);
      p.setPen(QPen(QColor(70, 80, 95), 1, Qt::DotLine));
      // A dotted separator is drawn at the start of each slot, with its label below the low level.
      p.drawLine(QPointF(x, 6), QPointF(x, low + 4));
      p.setPen(QColor(200, 205, 215));
      p.drawText(QRectF(x, low + 6, w, 18), Qt::AlignCenter, labels[i]);
      x += w;
    }
    p.setPen(QPen(QColor(90, 200, 255), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
  }
};

// Signals are blocked so refilling a list never reaches the slots connected to it. The old index
// is restored only if it still fits: index 7 survives a list of 8 or more items but not one of 5.
void setItems(QComboBox* box, const std::vector<std::string>& items) {
  QSignalBlocker block(box);
  const int index = box->currentIndex();
  box->clear();
  for (const auto& item : items) box->addItem(QString::fromStdString(item));
  if (index >= 0 && index < box->count()) box->setCurrentIndex(index);
}

QComboBox* makeCombo(const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setMaxVisibleItems(16);
  return box;
}

}  // namespace

// The watchdog timer is connected but not started; autoWatchdogToggled starts it.
TFormUSBtoDMX::TFormUSBtoDMX(FtdiEventLayer& layer, BackendFactory makeBackend, Messages messages)
    : layer_(layer), makeBackend_(std::move(makeBackend)), messages_(std::move(messages)) {
  setObjectName("FormUSBtoDMX");
  setWindowTitle("USB to DMX512");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  buildPages();
  connect(&watchdogTimer_, &QTimer::timeout, this, &TFormUSBtoDMX::watchdogTick);
}

TFormUSBtoDMX::~TFormUSBtoDMX() = default;

// The tabs sit at the bottom. The fader panel is built but hidden; updateFaderPanel shows it only
// while the fader toggle is on and the blackout page is current. Page changes only re-check this
// while the toggle is on.
void TFormUSBtoDMX::buildPages() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(4, 4, 4, 0);
  column->setSpacing(4);
  pages = new QTabWidget(central);
  pages->setObjectName("pages");
  pages->setTabPosition(QTabWidget::South);
  pages->setDocumentMode(true);
  pageTitle = buildTitlePage();
  pageSetup = buildSetupPage();
  pageBlackOut = buildBlackOutPage();
  pages->addTab(pageTitle, "+ + + +");
  pages->addTab(pageSetup, "DMX-Setup");
  pages->addTab(pageBlackOut, "Black Out");
  pages->setFixedHeight(222);
  column->addWidget(pages);
  Panel2 = static_cast<QFrame*>(buildFaderPanel());
  column->addWidget(Panel2);
  column->addStretch(1);
  Panel2->hide();
  setCentralWidget(central);
  connect(pages, &QTabWidget::currentChanged, this, [this] {
    if (faderToggle_) updateFaderPanel();
  });

  // Filled with the revision text from each received setup record.
  statusRevision = new QLabel(this);
  statusRevision->setObjectName("statusRevision");
  statusBar()->addWidget(statusRevision, 1);
  statusBar()->setSizeGripEnabled(false);
}

QWidget* TFormUSBtoDMX::buildTitlePage() { return new TitlePage(this); }

// Each timing list gets a caption above it, a focus filter and a handler. The channel-set radio
// buttons get ids 0..kChannelSets-1, which are the index that channelSetClicked receives.
QWidget* TFormUSBtoDMX::buildSetupPage() {
  auto* page = new QWidget;
  page->setObjectName("pageSetup");
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(8);
  grid->addWidget(new FramePicture, 0, 0, 1, 5);
  ComboReset = makeCombo("ComboReset", page);
  ComboMake = makeCombo("ComboMake", page);
  ComboMakeFrame = makeCombo("ComboMakeFrame", page);
  ComboFrameWait = makeCombo("ComboFrameWait", page);
  const std::pair<const char*, QComboBox*> timing[] = {
      {"Reset/Break", ComboReset}, {"Make to break", ComboMake}, {"Make to byte", ComboMakeFrame},
      {"Frame wait", ComboFrameWait}};
  for (int i = 0; i < 4; ++i) {
    auto* caption = new QLabel(timing[i].first, page);
    caption->setObjectName("captionTiming");
    grid->addWidget(caption, 1, i);
    grid->addWidget(timing[i].second, 2, i);
    // activated is only emitted on a user's choice, so the setCurrentIndex calls in FormCreate and
    // applySetupRecord send no timing.
    connect(timing[i].second, &QComboBox::activated, this, [this] { timingChanged(); });
    timing[i].second->installEventFilter(this);
  }
  DMXChannelGroup = new QGroupBox("DMX Channel set", page);
  DMXChannelGroup->setObjectName("DMXChannelGroup");
  auto* sets = new QVBoxLayout(DMXChannelGroup);
  sets->setContentsMargins(8, 2, 8, 2);
  sets->setSpacing(0);
  channelSetButtons = new QButtonGroup(this);
  const auto names = channelSetItems();
  for (int i = 0; i < kChannelSets; ++i) {
    auto* b = new QRadioButton(QString::fromStdString(names[static_cast<std::size_t>(i)]), DMXChannelGroup);
    channelSetButtons->addButton(b, i);
    sets->addWidget(b);
  }
  connect(channelSetButtons, &QButtonGroup::idClicked, this, &TFormUSBtoDMX::channelSetClicked);
  grid->addWidget(DMXChannelGroup, 1, 4, 3, 1);
  Label5 = new QLabel(page);
  Label5->setObjectName("Label5");
  Label5->setStyleSheet("color: #7fd8ff; font-weight: bold;");
  grid->addWidget(Label5, 3, 0, 1, 4);
  grid->setRowStretch(3, 1);
  return page;
}

QWidget* TFormUSBtoDMX::buildBlackOutPage() {
  auto* page = new QWidget;
  page->setObjectName("pageBlackOut");
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(4);

  CheckBox_BlackOut = new QCheckBox("Black Out ON/OFF", page);
  CheckBox_BlackOut->setObjectName("CheckBox_BlackOut");
  CheckBox_Soft = new QCheckBox("Soft Out ON/OFF", page);
  CheckBox_Soft->setObjectName("CheckBox_Soft");
  CheckBox_BlachOut_Val = new QCheckBox("Black Out Value of Channel", page);
  CheckBox_BlachOut_Val->setObjectName("CheckBox_BlachOut_Val");
  // Set before toggled is connected below, so these defaults send nothing.
  CheckBox_BlackOut->setChecked(true);
  CheckBox_Soft->setChecked(true);
  grid->addWidget(CheckBox_BlackOut, 0, 0);
  grid->addWidget(CheckBox_Soft, 1, 0);
  grid->addWidget(CheckBox_BlachOut_Val, 2, 0);
  // toggled also fires on setChecked, so a received setup record that changes a box sends the
  // blackout settings back through blackoutChanged.
  for (QCheckBox* box : {CheckBox_BlackOut, CheckBox_Soft, CheckBox_BlachOut_Val})
    connect(box, &QCheckBox::toggled, this, [this] { blackoutChanged(); });

  grid->addWidget(new QLabel("Watch-Dog for Blackout Time", page), 3, 0);
  ComboBoxTime = makeCombo("ComboBoxTime", page);
  ComboBoxTime->installEventFilter(this);
  connect(ComboBoxTime, &QComboBox::activated, this, [this] { blackoutChanged(); });
  grid->addWidget(ComboBoxTime, 4, 0);
  auto* dogRow = new QHBoxLayout;
  CheckBox1 = new QCheckBox("Auto WatchDog", page);
  CheckBox1->setObjectName("CheckBox1");
  connect(CheckBox1, &QCheckBox::toggled, this, &TFormUSBtoDMX::autoWatchdogToggled);
  Shape1 = new QLabel(page);
  Shape1->setObjectName("Shape1");
  Shape1->setFixedSize(16, 16);
  dogRow->addWidget(CheckBox1);
  dogRow->addWidget(Shape1);
  dogRow->addStretch(1);
  grid->addLayout(dogRow, 5, 0);
  grid->setRowStretch(6, 1);

  auto* editor = new QGroupBox("Black Out Channels", page);
  editor->setObjectName("slotEditor");
  auto* eg = new QGridLayout(editor);
  eg->setContentsMargins(8, 4, 8, 6);
  eg->setVerticalSpacing(4);
  ButtonUP = new QPushButton("<<<", editor);
  ButtonUP->setObjectName("ButtonUP");
  ButtonDown = new QPushButton(">>>", editor);
  ButtonDown->setObjectName("ButtonDown");
  LabelProgPos = new QLabel(editor);
  LabelProgPos->setObjectName("LabelProgPos");
  LabelProgPos->setAlignment(Qt::AlignCenter);
  LabelProgPos->setMinimumWidth(40);
  LabelProgPos->setStyleSheet("font-size: 15pt; font-weight: bold; color: #ffd25a;");
  eg->addWidget(ButtonUP, 0, 0);
  eg->addWidget(LabelProgPos, 0, 1);
  eg->addWidget(ButtonDown, 0, 2);
  eg->addWidget(new QLabel("DMX-address", editor), 1, 0);
  eg->addWidget(new QLabel("Value", editor), 1, 2);
  ComboBoxADR = makeCombo("ComboBoxADR", editor);
  ComboBoxDAT = makeCombo("ComboBoxDAT", editor);
  ComboBoxADR->installEventFilter(this);
  ComboBoxDAT->installEventFilter(this);
  eg->addWidget(ComboBoxADR, 2, 0, 1, 2);
  eg->addWidget(ComboBoxDAT, 2, 2);
  ButtonWriteLightVal = new QPushButton("Write Value", editor);
  ButtonWriteLightVal->setObjectName("ButtonWriteLightVal");
  ButtonReadLightVal = new QPushButton("Read Value", editor);
  ButtonReadLightVal->setObjectName("ButtonReadLightVal");
  eg->addWidget(ButtonWriteLightVal, 3, 0, 1, 2);
  eg->addWidget(ButtonReadLightVal, 3, 2);
  eg->setRowStretch(4, 1);
  grid->addWidget(editor, 0, 1, 6, 1);

  Button3 = new QPushButton("Fader", page);
  Button3->setObjectName("Button3");
  Button3->setCheckable(true);
  grid->addWidget(Button3, 0, 2, 6, 1, Qt::AlignBottom);
  grid->setColumnStretch(1, 1);

  // The <<< button steps the slot down and >>> steps it up; both then redraw the slot editor.
  connect(ButtonUP, &QPushButton::clicked, this, [this] {
    state_.slotDown();
    showSlot();
  });
  connect(ButtonDown, &QPushButton::clicked, this, [this] {
    state_.slotUp();
    showSlot();
  });
  connect(ComboBoxADR, &QComboBox::activated, this, &TFormUSBtoDMX::addressChosen);
  connect(ComboBoxDAT, &QComboBox::activated, this, &TFormUSBtoDMX::valueChosen);
  // Sends the blackout message that state_ builds for the current slot.
  connect(ButtonWriteLightVal, &QPushButton::clicked, this, [this] { send(state_.writeBlackoutMessage()); });
  // Waits 100 ms on the calling thread before sending the read query.
  connect(ButtonReadLightVal, &QPushButton::clicked, this, [this] {
    pause100ms();
    send(readBlackoutQuery());
  });
  connect(Button3, &QPushButton::clicked, this, &TFormUSBtoDMX::faderButtonClicked);
  return page;
}

// Faders are numbered 1..kSlots, and fader n shows channel n plus the bank bar's value. With an
// offset of 20, fader 1 shows channel 21. The bar's maximum of kChannels - kSlots keeps the last
// fader at or below channel kChannels.
QWidget* TFormUSBtoDMX::buildFaderPanel() {
  auto* panel = new QFrame;
  panel->setObjectName("Panel2");
  panel->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(2);
  for (int n = 0; n < kSlots; ++n) {
    FB[n] = new QLabel(panel);
    FB[n]->setObjectName(QString("FB%1").arg(n + 1));
    FB[n]->setAlignment(Qt::AlignCenter);
    LB[n] = new QLabel(panel);
    LB[n]->setObjectName(QString("LB%1").arg(n + 1));
    LB[n]->setAlignment(Qt::AlignCenter);
    LB[n]->setStyleSheet("color: #7fd8ff;");
    XTrackBar[n] = new QSlider(Qt::Vertical, panel);
    XTrackBar[n]->setObjectName(QString("XTrackBar%1").arg(n + 1));
    XTrackBar[n]->setRange(0, 255);  // the value itself: top = 255
    XTrackBar[n]->setFixedHeight(110);
    grid->addWidget(FB[n], 0, n, Qt::AlignHCenter);
    grid->addWidget(XTrackBar[n], 1, n, Qt::AlignHCenter);
    grid->addWidget(LB[n], 2, n, Qt::AlignHCenter);
    // n is captured by value, and faderMoved takes the 1-based fader number.
    connect(XTrackBar[n], &QSlider::valueChanged, this, [this, n](int v) { faderMoved(n + 1, v); });
  }
  TrackBar2 = new QSlider(Qt::Horizontal, panel);
  TrackBar2->setObjectName("TrackBar2");
  TrackBar2->setRange(0, kChannels - kSlots);
  TrackBar2->setPageStep(10);
  TrackBar2->setTickInterval(10);
  // Moving the bank bar relabels and resets every fader through RefreshFaders.
  connect(TrackBar2, &QSlider::valueChanged, this, [this] { RefreshFaders(); });
  grid->addWidget(TrackBar2, 3, 0, 1, kSlots);
  return panel;
}

// Fills all seven lists, keeping each current selection where it still fits.
void TFormUSBtoDMX::fillLists() {
  setItems(ComboReset, resetItems());
  setItems(ComboMake, makeItems());
  setItems(ComboMakeFrame, makeFrameItems());
  setItems(ComboFrameWait, frameWaitItems());
  setItems(ComboBoxADR, addressItems());
  setItems(ComboBoxDAT, valueItems());
  setItems(ComboBoxTime, watchdogItems());
}

// Shows the title page and opens the interface; on failure the window is made fully transparent
// and false is returned. ReceiveDone is set before anything is sent. The defaults below are
// applied with signals blocked, so apart from the two startup queries nothing is sent.
bool TFormUSBtoDMX::FormCreate() {
  pages->setCurrentWidget(pageTitle);
  if (!OpenInterface()) {
    setWindowOpacity(0.0);
    return false;
  }
  ReceiveDone = true;
  setWindowTitle(kAppTitle);
  send(startupQuery1());
  pause100ms();
  setFixedSize(617, 255);
  CheckBox1->setChecked(false);
  watchdogTimer_.stop();
  setLamp(false);
  fillLists();
  for (QComboBox* box : {ComboReset, ComboMake, ComboMakeFrame, ComboFrameWait, ComboBoxADR, ComboBoxTime}) {
    QSignalBlocker block(box);
    box->setCurrentIndex(0);
  }
  {
    QSignalBlocker block(channelSetButtons);
    // The last channel set is the default, which matches currentTiming's fallback.
    channelSetButtons->button(kChannelSets - 1)->setChecked(true);
  }
  showSlot();
  ShowFrameRate();
  send(startupQuery2());
  RefreshFaders();
  return true;
}

bool TFormUSBtoDMX::OpenInterface() {
  // The chip stays local until every required step has passed; an early return destroys it, which
  // stops its events and closes it. A reset failure is only reported, and the results of the three
  // settings calls are ignored. InterfaceChip is assigned last.
  auto chip = std::make_unique<tftdichip>(layer_, makeBackend_());
  if (!chip->isPresent(kInterfaceDescription)) {
    messages_.show("! ! ! USB TO DMX DEVICE NOT PRESENT ! ! !");
    return false;
  }
  if (!chip->openDeviceByDescription(kInterfaceDescription)) {
    messages_.show("! ! ! FAILED TO OPEN USB DEVICE ! ! !");
    return false;
  }
  if (!chip->resetDevice()) messages_.show("! ! ! RESET ERROR ! ! !");
  chip->setBaudRate(10);
  chip->setDataCharacteristics(0, 0, 0);
  chip->setFlowControl(0, 0, 0);
  // The receive handler forwards the byte count to HandleReceive; the error handler goes to
  // HandleDeviceError.
  chip->setEventHandlers([this](tftdichip&, std::uint32_t n) { HandleReceive(n); },
                         [this](tftdichip&) { HandleDeviceError(); });
  if (!chip->startEvents()) {
    messages_.show("! ! ! FAILED TO START EVENT ENGINE ! ! !");
    return false;
  }
  InterfaceChip = std::move(chip);
  return true;
}

// Does nothing while no chip is held; the result of the write is not checked.
void TFormUSBtoDMX::send(const Bytes& bytes) {
  if (InterfaceChip) InterfaceChip->writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void TFormUSBtoDMX::pause100ms() { QThread::msleep(100); }

// The read is capped at kMaxRead bytes and trimmed to the count actually read. ReceiveDone stays
// false while records are applied, so channelSetClicked called from applySetupRecord does not send
// the timing back. For example, a 68-byte read holding a setup record and then a blackout record
// consumes 18 bytes and then 50. Trailing bytes that match neither record are dropped.
void TFormUSBtoDMX::HandleReceive(std::uint32_t bytes) {
  if (!InterfaceChip) return;
  Bytes data(std::min<std::uint32_t>(bytes, kMaxRead));
  std::uint32_t got = 0;
  if (!InterfaceChip->readBytes(data.data(), static_cast<std::uint32_t>(data.size()), &got)) return;
  data.resize(got);
  ReceiveDone = false;
  // Records lying back to back in one read are each applied; anything else ends the scan.
  std::span<const std::uint8_t> rest(data);
  while (!rest.empty()) {
    if (auto setup = parseSetupRecord(rest)) {
      applySetupRecord(*setup);
      rest = rest.subspan(18);
    } else if (auto blackout = parseBlackoutRecord(rest)) {
      applyBlackoutRecord(*blackout);
      rest = rest.subspan(50);
    } else {
      break;
    }
  }
  ReceiveDone = true;
}

// The watchdog seconds minus kFirstWatchdogSeconds give the list index, the inverse of
// blackoutChanged: kFirstWatchdogSeconds + 3 selects index 3.
void TFormUSBtoDMX::applySetupRecord(const SetupRecord& r) {
  statusRevision->setText(QString::fromStdString(revisionText(r)));
  // Each field outside its list is ignored: the control keeps its selection.
  const int watchdog = r.watchdogSeconds - kFirstWatchdogSeconds;
  if (watchdog >= 0 && watchdog < ComboBoxTime->count()) ComboBoxTime->setCurrentIndex(watchdog);
  // setChecked does not emit idClicked, so channelSetClicked is called directly. It resets frame
  // wait to the channel-set default, but the loop below runs afterwards and applies the record's
  // own frame wait.
  if (r.timing.channelSet < kChannelSets) {
    channelSetButtons->button(r.timing.channelSet)->setChecked(true);
    channelSetClicked(r.timing.channelSet);
  }
  const std::pair<QComboBox*, int> lists[] = {{ComboReset, r.timing.reset},
                                              {ComboMake, r.timing.make},
                                              {ComboMakeFrame, r.timing.makeFrame},
                                              {ComboFrameWait, r.timing.frameWait}};
  for (auto [box, index] : lists)
    if (index < box->count()) box->setCurrentIndex(index);
  CheckBox_BlackOut->setChecked(r.flags & kFlagBlackOut);
  CheckBox_Soft->setChecked(r.flags & kFlagSoftOut);
  CheckBox_BlachOut_Val->setChecked(r.flags & kFlagBlackOutValue);
  // The frame rate is recomputed after every selection has been updated.
  ShowFrameRate();
}

// The shared state is updated first, then the slot editor and the faders are redrawn from it.
void TFormUSBtoDMX::applyBlackoutRecord(const BlackoutRecord& r) {
  state_.applyBlackoutRecord(r);
  showSlot();
  RefreshFaders();
}

// Signals are blocked so that redrawing a slider does not call faderMoved, which would send its
// value.
void TFormUSBtoDMX::RefreshFaders() {
  const int offset = TrackBar2->value();
  for (int n = 1; n <= kSlots; ++n) {
    const int c = n + offset;
    const int v = state_.value(c);
    FB[n - 1]->setText(QString::number(c));
    LB[n - 1]->setText(QString::number(v));
    QSignalBlocker block(XTrackBar[n - 1]);
    XTrackBar[n - 1]->setValue(v);
  }
}

// n is 1-based and c is the channel. The value list follows the fader only when c is the current
// slot's address. Each movement sends one fader value message.
void TFormUSBtoDMX::faderMoved(int n, int value) {
  const int c = n + TrackBar2->value();
  LB[n - 1]->setText(QString::number(value));
  state_.setValue(c, static_cast<std::uint8_t>(value));
  if (c == state_.currentAddress()) {
    QSignalBlocker block(ComboBoxDAT);
    ComboBoxDAT->setCurrentIndex(value);
  }
  send(faderValueMessage(c, static_cast<std::uint8_t>(value)));
}

// Signals are blocked so that showing the slot does not trigger addressChosen or valueChosen.
void TFormUSBtoDMX::showSlot() {
  LabelProgPos->setText(QString::number(state_.currentSlot()));
  QSignalBlocker blockAddress(ComboBoxADR);
  QSignalBlocker blockValue(ComboBoxDAT);
  const int address = state_.currentAddress();
  // An address outside 1..512 (from the interface) selects nothing.
  ComboBoxADR->setCurrentIndex(IfaceState::validAddress(address) ? address - 1 : -1);
  ComboBoxDAT->setCurrentIndex(state_.currentValue());
}

// Index 0 is address 1. Setting the bank bar to address - 1 puts the address on fader 1 and, when
// the value changes, redraws the faders through valueChanged; past the bar's maximum the bar
// clamps and the address lands on a later fader. The slot is redrawn even when chooseAddress
// refuses.
void TFormUSBtoDMX::addressChosen(int index) {
  const int address = index + 1;
  TrackBar2->setValue(address - 1);  // clamped to the bank bar's range
  if (!state_.chooseAddress(address)) messages_.show("Channel not more free !!!");
  showSlot();
  RefreshFaders();
}

// The visible bank is offset+1..offset+kSlots: with offset 20, address 23 only redraws the faders,
// while any address outside the bank sends a channel value message.
void TFormUSBtoDMX::valueChosen(int index) {
  const int address = state_.currentAddress();
  if (!IfaceState::validAddress(address)) return;
  state_.setValue(address, static_cast<std::uint8_t>(index));
  const int offset = TrackBar2->value();
  if (address >= offset + 1 && address <= offset + kSlots)
    RefreshFaders();
  else
    send(channelValueMessage(address, static_cast<std::uint8_t>(index)));
}

// With no set checked, the last set is used; a list with no selection (-1) counts as index 0.
Timing TFormUSBtoDMX::currentTiming() const {
  const int set = channelSetButtons->checkedId();
  return Timing{set < 0 ? kChannelSets - 1 : set, std::max(0, ComboReset->currentIndex()),
                std::max(0, ComboMake->currentIndex()), std::max(0, ComboMakeFrame->currentIndex()),
                std::max(0, ComboFrameWait->currentIndex())};
}

void TFormUSBtoDMX::timingChanged() {
  SendTiming();
  ShowFrameRate();
}

// Frame wait takes the chosen set's default before the timing is sent and the frame rate is shown.
void TFormUSBtoDMX::channelSetClicked(int index) {
  QSignalBlocker block(ComboFrameWait);
  ComboFrameWait->setCurrentIndex(frameWaitForChannelSet(index));
  SendTiming();
  ShowFrameRate();
}

// ReceiveDone is false only while HandleReceive applies records.
void TFormUSBtoDMX::SendTiming() {
  if (ReceiveDone) send(timingMessage(currentTiming()));
}

void TFormUSBtoDMX::ShowFrameRate() { Label5->setText(QString::fromStdString(frameRateText(currentTiming()))); }

std::uint8_t TFormUSBtoDMX::blackoutFlags() const {
  return static_cast<std::uint8_t>((CheckBox_BlackOut->isChecked() ? kFlagBlackOut : 0) |
                                   (CheckBox_Soft->isChecked() ? kFlagSoftOut : 0) |
                                   (CheckBox_BlachOut_Val->isChecked() ? kFlagBlackOutValue : 0));
}

// Watchdog seconds are the list index plus kFirstWatchdogSeconds, with no selection treated as
// index 0.
void TFormUSBtoDMX::blackoutChanged() {
  send(blackoutSettingsMessage(blackoutFlags(), std::max(0, ComboBoxTime->currentIndex()) + kFirstWatchdogSeconds));
  ShowFrameRate();
}

// Turning it on sends the current frame first, and the first tick comes after 100 ms. Turning it
// off stops the timer and darkens the lamp.
void TFormUSBtoDMX::autoWatchdogToggled(bool on) {
  if (on) {
    send(state_.frame());
    watchdogTimer_.start(100);
  } else {
    watchdogTimer_.stop();
    setLamp(false);
  }
}

// After the first tick the interval is 500 ms. The lamp flips on each tick, so it is lit for 500
// ms and then dark for 500 ms, and a watchdog message goes out each time.
void TFormUSBtoDMX::watchdogTick() {
  watchdogTimer_.setInterval(500);
  setLamp(!lampRed_);
  send(watchdogMessage());
}

void TFormUSBtoDMX::setLamp(bool red) {
  lampRed_ = red;
  const QColor c = red ? QColor(Qt::red) : maroon();
  Shape1->setStyleSheet(QString("background: %1; border: 1px solid #222; border-radius: 8px;").arg(c.name()));
}

// The button's checked state is forced to match faderToggle_, so the two cannot drift apart.
void TFormUSBtoDMX::faderButtonClicked() {
  faderToggle_ = !faderToggle_;
  Button3->setChecked(faderToggle_);
  updateFaderPanel();
}

// Without the panel the window is 273 px high; with a panel size hint of 150 it becomes 423. The
// width stays at 617.
void TFormUSBtoDMX::updateFaderPanel() {
  const bool show = faderToggle_ && pages->currentWidget() == pageBlackOut;
  Panel2->setVisible(show);
  const int panelHeight = Panel2->sizeHint().height();
  setFixedSize(617, show ? 273 + panelHeight : 273);
}

// Stops and closes the chip, then releases it. The zero-delay timer deletes it later, so the chip
// outlives the handler call still running. Afterwards InterfaceChip is null, so send and
// HandleReceive do nothing.
void TFormUSBtoDMX::HandleDeviceError() {
  if (!InterfaceChip) return;
  InterfaceChip->stopEvents();
  InterfaceChip->closeDevice();
  // This runs inside the chip's own handler: free the chip once the handler has returned.
  tftdichip* chip = InterfaceChip.release();
  QTimer::singleShot(0, [chip] { delete chip; });
  messages_.show("Device error");
}

// With a chip, the parameters are stored if the user agrees, then after 100 ms the leave-setup
// message is sent and the chip is closed and destroyed. In every case the application quits.
void TFormUSBtoDMX::closeEvent(QCloseEvent* event) {
  if (InterfaceChip) {
    if (messages_.ask("Save parameters and exit?")) send(storeParametersMessage());
    pause100ms();
    send(leaveSetupMessage());
    InterfaceChip->closeDevice();
    InterfaceChip.reset();
  }
  watchdogTimer_.stop();
  event->accept();
  QApplication::quit();
}

// A FocusIn on a watched list refills it. The event is never consumed here but passed on to the
// base class.
bool TFormUSBtoDMX::eventFilter(QObject* watched, QEvent* event) {
  // Lists are rebuilt with the same contents when they gain focus, keeping the selection.
  if (event->type() == QEvent::FocusIn) {
    if (watched == ComboReset) setItems(ComboReset, resetItems());
    else if (watched == ComboMake) setItems(ComboMake, makeItems());
    else if (watched == ComboMakeFrame) setItems(ComboMakeFrame, makeFrameItems());
    else if (watched == ComboFrameWait) setItems(ComboFrameWait, frameWaitItems());
    else if (watched == ComboBoxADR) setItems(ComboBoxADR, addressItems());
    else if (watched == ComboBoxDAT) setItems(ComboBoxDAT, valueItems());
    else if (watched == ComboBoxTime) setItems(ComboBoxTime, watchdogItems());
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace ifc
