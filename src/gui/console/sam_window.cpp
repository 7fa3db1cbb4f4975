// SAM window: picture with see-through white, drag by the left button, main-window fade by the right.
#include "gui/console/sam_window.h"

#include <QBitmap>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QScreen>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>

#include "console/sam_fade.h"
#include "storage/program_paths.h"

namespace vdj {

TBlendThread::TBlendThread(QWidget* targetForm, QObject* applyOn, Apply apply, bool fadeIn, int blendValue)
    : TargetForm(targetForm), FadeIn(fadeIn), BlendValue(blendValue), applyOn_(applyOn), apply_(std::move(apply)) {}

void TBlendThread::run() {
  while (!isInterruptionRequested() && BlendAdvance(FadeIn, BlendValue)) {
    const int value = BlendValue, direction = StepDirection;
    QMetaObject::invokeMethod(applyOn_, [apply = apply_, value, direction] { apply(value, direction); },
                              Qt::QueuedConnection);
    msleep(kBlendStepMs);
    StepDirection = FadeIn ? 1 : 0;
  }
}

TSAMfrm::TSAMfrm(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), main_(mainWindow) {
  setObjectName(QStringLiteral("TSAMfrm"));
  setWindowTitle(QStringLiteral("Veltrano SAM"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->move(0, 0);
  Image1->setCursor(Qt::PointingHandCursor);
  Image1->setToolTip(tr("left key -> shiftsSam") + QChar(13) + tr("right key-> show Windows"));
  Image1->setMouseTracking(true);
  Image1->installEventFilter(this);
}

TSAMfrm::~TSAMfrm() {
  if (!fade_) return;
  fade_->requestInterruption();
  fade_->wait();
  delete fade_.data();
}

void TSAMfrm::SetPicture(const QPixmap& picture) {
  // White is the transparent colour: those pixels are neither drawn nor clickable.
  QImage img = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF) line[x] = 0;
  }
  const QPixmap shown = QPixmap::fromImage(img);
  Image1->setPixmap(shown);
  Image1->resize(shown.size());
  resize(shown.size());
  // A shaped window needs no compositor, so see-through white works on a plain X server too.
  const QBitmap mask = shown.mask();
  if (!mask.isNull()) setMask(mask);
  else clearMask();
}

void TSAMfrm::SetSamOpacity(int opacity) {
  samOpacity_ = std::clamp(opacity, 0, 255);
  setWindowOpacity(samOpacity_ / 255.0);
}

bool TSAMfrm::FadeRunning() const { return fade_ && fade_->isRunning(); }

int TSAMfrm::SettleFade() {
  // A fade still running (MIDI can ask again at any time) stops where it is; the next one goes on
  // from the last value it handed over, so two workers never take turns on the opacity.
  if (!fade_) return mainOpacity_;
  fade_->requestInterruption();
  fade_->wait();
  return fade_->BlendValue;
}

void TSAMfrm::ApplyStep(int value, int direction) {
  mainOpacity_ = value;
  LastFadeDirection = direction;
  if (main_) main_->setWindowOpacity(value / 255.0);
  emit stepApplied(value, direction);
}

void TSAMfrm::StartFade(bool fadeIn) {
  const int from = SettleFade();
  auto* t = new TBlendThread(main_, this, [this](int v, int d) { ApplyStep(v, d); }, fadeIn, from);
  // Only the newest fade's end counts; an interrupted one must not enable the window mid-fade.
  connect(t, &QThread::finished, this, [this, t] {
    if (fade_ == t) ThreadEnd();
  });
  connect(t, &QThread::finished, t, &QObject::deleteLater);
  fade_ = t;
  t->start();
}

void TSAMfrm::ThreadEnd() {
  Tag = LastFadeDirection;
  setEnabled(true);
  emit fadeFinished();
}

void TSAMfrm::ForceMainForeground() {
  if (!main_) return;
  main_->raise();
  main_->activateWindow();
}

void TSAMfrm::ToggleMainFade() {
  setEnabled(false);
  if (FadeInFrom(SettleFade())) {
    StartFade(true);
    ForceMainForeground();
  } else {
    StartFade(false);
  }
  if (main_) main_->raise();
}

void TSAMfrm::MoveHome() {
  trackMoves_ = false;
  move(10, 10);
}

void TSAMfrm::Image1MouseDown(QMouseEvent* e) {
  if (e->buttons() & Qt::RightButton) {
    if (!MainWasActive && Tag == 1) {
      if (main_) main_->raise();
      return;
    }
    setEnabled(false);
    if (main_) main_->raise();
    StartFade(FadeInFrom(SettleFade()));
  } else if (e->buttons() & Qt::LeftButton) {
    // The window manager drags it like a caption; without one, follow the mouse ourselves.
    trackMoves_ = true;
    manualDrag_ = !(windowHandle() && windowHandle()->startSystemMove());
    dragOffset_ = e->globalPosition().toPoint() - pos();
    if (main_) main_->raise();
  }
  SamLeft = x();
  SamTop = y();
}

bool TSAMfrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Image1) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      Image1MouseDown(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      MainWasActive = main_ && main_->isActiveWindow();
      if (manualDrag_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - dragOffset_);
      return true;
    }
    case QEvent::MouseButtonRelease:
      manualDrag_ = false;
      return true;
    case QEvent::LanguageChange:  // the tool tip is two texts: the table swaps neither whole
      Image1->setToolTip(tr("left key -> shiftsSam") + QChar(13) + tr("right key-> show Windows"));
      return false;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void TSAMfrm::closeEvent(QCloseEvent* e) {
  hide();
  e->ignore();
}

void TSAMfrm::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  // A drag started by a press ends somewhere later; that is where the press leaves the window.
  if (trackMoves_) {
    SamLeft = x();
    SamTop = y();
  }
}

void SetTaskbarEntryShown(QWidget* window, bool shown) {
  if (!window || window->windowFlags().testFlag(Qt::Tool) == !shown) return;
  const bool visible = window->isVisible();
  const QPoint at = window->pos();
  window->setWindowFlag(Qt::Tool, !shown);
  window->move(at);
  if (visible) window->show();
}

TSamControl::TSamControl(QWidget* mainWindow, StartSettings& start, SetupSettings& setup, std::string programDir,
                         QObject* parent)
    : QObject(parent), main_(mainWindow), start_(start), setup_(setup), programDir_(std::move(programDir)) {
  pickImage = [this](const QString& folder) {
    return QFileDialog::getOpenFileName(main_, QString(), folder, QStringLiteral("Image (*.bmp)"));
  };
  box_ = new QWidget;
  box_->setObjectName(QStringLiteral("SamBox"));
  auto* grid = new QGridLayout(box_);
  grid->setContentsMargins(0, 0, 0, 0);
  SAM_CheckBox = new QCheckBox(tr("SAM run"), box_);
  SAM_CheckBox->setObjectName(QStringLiteral("SAM_CheckBox"));
  SamScrollbarValue = new QScrollBar(Qt::Vertical, box_);
  SamScrollbarValue->setObjectName(QStringLiteral("SamScrollbarValue"));
  SamScrollbarValue->setRange(0, kSamTransparencyMax);
  SamScrollbarValue->setValue(50);
  SamScrollbarValue->setFixedHeight(81);
  Button2 = new QPushButton(tr("load image"), box_);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button6 = new QPushButton(QStringLiteral("R"), box_);
  Button6->setObjectName(QStringLiteral("Button6"));
  Button6->setFixedWidth(28);
  Image1 = new QLabel(box_);
  Image1->setObjectName(QStringLiteral("SamPreview"));
  Image1->setFixedSize(89, 81);
  Image1->setScaledContents(true);
  grid->addWidget(SAM_CheckBox, 0, 0, 1, 3);
  grid->addWidget(Image1, 1, 0, 2, 1);
  grid->addWidget(SamScrollbarValue, 1, 1, 2, 1);
  // The buttons under the picture: the option page has no width to spare beside it.
  grid->addWidget(Button2, 3, 0, 1, 2);
  grid->addWidget(Button6, 3, 2, Qt::AlignLeft);
  grid->setRowStretch(4, 1);  // compact at the top of whatever area it is put in
  grid->setColumnStretch(3, 1);
  connect(SAM_CheckBox, &QCheckBox::clicked, this, &TSamControl::SAM_CheckBoxClick);
  connect(SamScrollbarValue, &QScrollBar::valueChanged, this, &TSamControl::SamScrollbarValueChange);
  connect(Button2, &QPushButton::clicked, this, &TSamControl::Button2Click);
  connect(Button6, &QPushButton::clicked, this, &TSamControl::Button6Click);

  // 1. The saved picture when it exists, else the built-in one.
  imagePath_ = ResolveInside(programDir_, start_.SamImage).value_or(std::string());
  QPixmap picture;
  std::vector<std::uint8_t> bytes;
  if (!imagePath_.empty() && ReadStoredFileInside(programDir_, start_.SamImage, bytes, 64u << 20))
    picture.loadFromData(bytes.data(), static_cast<uint>(bytes.size()));
  if (picture.isNull()) picture = BuiltInPicture();
  // 2. The SAM window, owned by nothing.
  sam_ = new TSAMfrm(main_);
  // 3. Opacity; 4. position ("SamPosx" is the top edge, "SamPosy" the left edge).
  SamScrollbarValue->setValue(std::clamp(setup_.SamParent, 0, kSamTransparencyMax));
  SamScrollbarValueChange(SamScrollbarValue->value());
  sam_->SamLeft = start_.SamPosy;
  sam_->SamTop = start_.SamPosx;
  sam_->move(sam_->SamLeft, sam_->SamTop);
  // 5. The SAM picture, a copy of the preview's.
  LoadPicture(picture);
  KeepClear();
}

void TSamControl::KeepClear() {
  const QScreen* sc = main_ ? main_->screen() : QGuiApplication::primaryScreen();
  if (!sc) return;
  const QRect room = sc->availableGeometry();
  const QRect at(QPoint(sam_->SamLeft, sam_->SamTop), sam_->size());
  // A place the user chose stays; the first one (the default) must not hide the tempo display and the
  // buttons of the main window's top-left corner, and no place may leave the screen.
  const bool first = start_.SamPosx == StartSettings{}.SamPosx && start_.SamPosy == StartSettings{}.SamPosy;
  const bool onMain = main_ && at.intersects(main_->geometry());
  if (room.contains(at) && !(first && onMain)) return;
  QPoint p(room.right() - at.width() - 10, room.bottom() - at.height() - 10);
  p.setX(std::max(room.left(), p.x()));
  p.setY(std::max(room.top(), p.y()));
  sam_->SamLeft = p.x();
  sam_->SamTop = p.y();
  sam_->move(p);
}

TSamControl::~TSamControl() {
  delete sam_;
  if (box_ && !box_->parent()) delete box_.data();
}

QPixmap TSamControl::BuiltInPicture() {
  // A badge on white; the white around it is see-through.
  QPixmap pm(180, 96);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 96);
  g.setColorAt(0, QColor(61, 90, 128));
  g.setColorAt(1, QColor(24, 34, 52));
  p.setBrush(g);
  p.setPen(QPen(QColor(240, 180, 0), 3));
  p.drawRoundedRect(QRectF(6, 6, 168, 84), 20, 20);
  QFont f = p.font();
  f.setPixelSize(26);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(240, 240, 240));
  p.drawText(QRect(6, 10, 168, 44), Qt::AlignCenter, QStringLiteral("Veltrano"));
  f.setPixelSize(18);
  p.setFont(f);
  p.setPen(QColor(240, 180, 0));
  p.drawText(QRect(6, 48, 168, 34), Qt::AlignCenter, QStringLiteral("DJ-24"));
  return pm;
}

void TSamControl::LoadPicture(const QPixmap& picture) {
  Image1->setPixmap(picture);
  sam_->SetPicture(picture);
}

void TSamControl::ApplySamVisible() {
  SAM_CheckBox->setChecked(setup_.SamVisible);
  SAM_CheckBoxClick();
}

void TSamControl::SAM_CheckBoxClick() {
  setup_.SamVisible = SAM_CheckBox->isChecked();
  if (setup_.SamVisible) {
    sam_->show();
    sam_->raise();
    emit taskbarEntryChanged(false);
  } else {
    sam_->close();
    emit taskbarEntryChanged(true);
  }
}

void TSamControl::SamScrollbarValueChange(int position) {
  setup_.SamParent = position;
  sam_->SetSamOpacity(SamOpacity(position));
}

void TSamControl::Button2Click() {
  const QString folder = QString::fromStdString(programDir_) + QStringLiteral("Bin/Sam");
  const QString file = pickImage ? pickImage(folder) : QString();
  if (file.isEmpty()) return;
  QPixmap picture;
  if (!picture.load(file)) return;  // not a picture: keep the current one
  imagePath_ = file.toStdString();
  LoadPicture(picture);
}

void TSamControl::Button6Click() { sam_->MoveHome(); }

void TSamControl::StoreSettings() {
  start_.SamPosy = sam_->SamLeft;
  start_.SamPosx = sam_->SamTop;
  // Pictures outside the program folder cannot be stored in its relative form; the old entry stays.
  if (auto stored = FsPathToStored(programDir_, imagePath_)) start_.SamImage = *stored;
  setup_.SamParent = SamScrollbarValue->value();
  setup_.SamVisible = SAM_CheckBox->isChecked();
}

}  // namespace vdj
