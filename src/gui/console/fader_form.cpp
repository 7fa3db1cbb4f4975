// The fader window: strips and device buttons drawn from FaderStrips; events go to it.
#include "gui/console/fader_form.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/start/language.h"
#include "gui/widgets/console_style.h"
#include "gui/widgets/led_button.h"
#include "storage/text_1252.h"

namespace vdj {
namespace {

constexpr int kPicture = 30;

Press ToPress(Qt::MouseButton b) {
  if (b == Qt::RightButton) return Press::Right;
  if (b == Qt::MiddleButton) return Press::Middle;
  return Press::Left;
}

QString FromShow(const std::string& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }

// Fader background per console group (1..3, 4 free, 0 unpatched).
QString GroupBackground(int group) {
  switch (group) {
    case 1: return QStringLiteral("#1f2a3a");
    case 2: return QStringLiteral("#1f3326");
    case 3: return QStringLiteral("#33223a");
    case 4: return QStringLiteral("#33301f");
    default: return QStringLiteral("#222428");
  }
}

}  // namespace

TFaderForm::TFaderForm(Show& show, QWidget* parent) : QWidget(parent), show_(show), strips_(show) {
  setObjectName(QStringLiteral("TFaderForm"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QString::fromLatin1(ConsoleStyleSheet()));

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(4, 3, 4, 3);
  top->setSpacing(3);
  auto* row = new QHBoxLayout;
  row->setSpacing(1);
  top->addLayout(row, 1);
  // Strips are numbered from 1 to kSliders: strip_ holds strip i at index i - 1, and each object
  // name carries the same 1-based number, which eventFilter later reads back out of "Image<n>".
  for (int i = 1; i <= kSliders; ++i) {
    Strip& s = strip_[static_cast<std::size_t>(i - 1)];
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("strip%1").arg(i));
    w->setAttribute(Qt::WA_StyledBackground, true);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    s.image = new QLabel(w);
    s.image->setObjectName(QStringLiteral("Image%1").arg(i));
    s.image->setFixedSize(kPicture, kPicture);
    s.image->setAlignment(Qt::AlignCenter);
    s.image->setCursor(Qt::PointingHandCursor);
    // The picture label has no click signal of its own, so its mouse presses are caught by
    // eventFilter, which turns a left press into parSetupRequested.
    s.image->installEventFilter(this);
    v->addWidget(s.image, 0, Qt::AlignHCenter);
    auto* addr = new QHBoxLayout;
    addr->setSpacing(2);
    s.lamp = new Lamp(w);
    s.lamp->setObjectName(QStringLiteral("FadeManLed%1").arg(i));
    s.lamp->setFixedSize(10, 10);
    s.address = new QLabel(QStringLiteral("000"), w);
    s.address->setObjectName(QStringLiteral("LDMX%1").arg(i));
    s.address->setProperty("class", "value");
    addr->addStretch();
    addr->addWidget(s.lamp);
    addr->addWidget(s.address);
    addr->addStretch();
    v->addLayout(addr);
    s.fader = new Fader(w);
    s.fader->setObjectName(QStringLiteral("VrTrackBar%1").arg(i));
    // The fader covers the full byte range 0..255. The position it is given is
    // FaderStrips::FaderPosition(i), not the raw value in the strip view.
    s.fader->setRange(0, 255);
    s.fader->setMinimumHeight(60);
    v->addWidget(s.fader, 1, Qt::AlignHCenter);
    s.level = new QLabel(QStringLiteral("100%"), w);
    s.level->setObjectName(QStringLiteral("ParsValueLabel%1").arg(i));
    s.level->setAlignment(Qt::AlignCenter);
    s.level->setFixedHeight(15);
    v->addWidget(s.level);
    s.manual = new LedButton(QString::number(i), w);
    s.manual->setObjectName(QStringLiteral("ManuelFader%1").arg(i));
    s.manual->setFixedHeight(20);
    s.manual->setLedColours(QColor(0x30, 0xe0, 0x40), QColor(0x10, 0x40, 0x14));
    v->addWidget(s.manual);
    s.flash = new QPushButton(QStringLiteral("Flash"), w);
    s.flash->setObjectName(QStringLiteral("FlashButton%1").arg(i));
    s.flash->setFixedHeight(18);
    s.flash->setFocusPolicy(Qt::NoFocus);
    s.flash->setStyleSheet(QStringLiteral("padding: 0px; font-size: 8pt;"));
    v->addWidget(s.flash);
    row->addWidget(w, 1);

    // Every value the fader reports goes straight to FaderStrips with the strip's 1-based number;
    // no redraw follows here.
    connect(s.fader, &Fader::valueChanged, this, [this, i](int value) { strips_.TrackBarChange(i, value); });
    // A press on the manual key is passed on with its mouse button. Only this strip is then
    // redrawn, because its caption, lamp and fader state come from its view.
    connect(s.manual, &LedButton::pressedWith, this, [this, i](Qt::MouseButton mb) {
      strips_.ManualButton(i, ToPress(mb));
      DrawStrip(i);
    });
    // Flash acts only while it is held: the press forwards a left press and the release ends it.
    // Neither redraws the strip.
    connect(s.flash, &QPushButton::pressed, this, [this, i] { strips_.FlashDown(i, Press::Left); });
    connect(s.flash, &QPushButton::released, this, [this, i] { strips_.FlashUp(i); });
  }

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(3);
  top->addLayout(bottom);
  auto* image25 = new QLabel(QStringLiteral("DMX"), this);
  image25->setObjectName(QStringLiteral("Image25"));
  image25->setToolTip(QStringLiteral("DMX output channel of the slider"));
  image25->setProperty("class", "caption");
  image25->installEventFilter(this);
  bottom->addWidget(image25);
  auto* pages = new QVBoxLayout;
  pages->setSpacing(2);
  auto* pageRow = new QHBoxLayout;
  pageRow->setSpacing(2);
  // "<<<<" selects device page 0 and ">>>>" selects page 1. Each then redraws all 16 device
  // buttons for the chosen page.
  auto* devGroup2 = new QPushButton(QStringLiteral("<<<<"), this);
  devGroup2->setObjectName(QStringLiteral("DevGroup2"));
  auto* devGroup1 = new QPushButton(QStringLiteral(">>>>"), this);
  devGroup1->setObjectName(QStringLiteral("DevGroup1"));
  for (QPushButton* b : {devGroup2, devGroup1}) {
    b->setFixedSize(48, 20);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("padding: 0px;"));
    pageRow->addWidget(b);
  }
  pages->addLayout(pageRow);
  label1_ = new QLabel(this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setProperty("class", "caption");
  pages->addWidget(label1_);
  bottom->addLayout(pages);
  connect(devGroup2, &QPushButton::clicked, this, [this] {
    strips_.DevGroupSet(0);
    DrawDeviceButtons();
  });
  connect(devGroup1, &QPushButton::clicked, this, [this] {
    strips_.DevGroupSet(1);
    DrawDeviceButtons();
  });
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  // The 16 device buttons sit in two rows of eight. Button k goes to row (k - 1) / 8 and column (k
  // - 1) % 8, so k = 9 lands at row 1, column 0.
  for (int k = 1; k <= 16; ++k) {
    auto* b = new LedButton(QStringLiteral(". . ."), this);
    b->setObjectName(QStringLiteral("DevButton%1").arg(k));
    b->setFixedHeight(20);
    b->setStyleSheet(QStringLiteral("font-size: 8pt;"));
    b->setLedColours(QColor(0x30, 0xe0, 0x40), QColor(0x10, 0x40, 0x14));
    devButtons_[static_cast<std::size_t>(k - 1)] = b;
    grid->addWidget(b, (k - 1) / 8, (k - 1) % 8);
    connect(b, &LedButton::pressedWith, this, [this, k](Qt::MouseButton mb) {
      // A positive result from DeviceButton names a controller slot to open; the buttons are then
      // left undrawn. Any other result redraws them and reports the slot on the current page: for
      // example, with an offset of 16, key 3 reports slot 19.
      const int slot = strips_.DeviceButton(k, ToPress(mb));
      if (slot > 0) {
        emit controllerRequested(slot);
        return;
      }
      DrawDeviceButtons();
      emit deviceRunningChanged(k + strips_.DevicePageOffset);
    });
  }
  bottom->addLayout(grid, 1);
  auto* image33 = new QLabel(QStringLiteral("%"), this);
  image33->setObjectName(QStringLiteral("Image33"));
  image33->setProperty("class", "caption");
  image33->installEventFilter(this);
  bottom->addWidget(image33);

  // This menu is opened only from eventFilter, by a right click on the "DMX" or "%" caption.
  popupMenu1_ = new QMenu(this);
  popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
  color1_ = popupMenu1_->addAction(QStringLiteral("Color / SW"));
  color1_->setObjectName(QStringLiteral("Color1"));
  n02551_ = popupMenu1_->addAction(QStringLiteral("Byte / Prozent"));
  n02551_->setObjectName(QStringLiteral("N02551"));
  // Switching the colour mode redraws only the level labels. The byte mode below redraws whole
  // strips. Both emit the new pair of modes.
  connect(color1_, &QAction::triggered, this, [this] {
    strips_.ToggleColourMode();
    color1_->setText(QString::fromStdString(strips_.ColourMenuCaption()));
    for (int i = 1; i <= kSliders; ++i) DrawLevel(i);
    emit labelModesChanged(strips_.LabelByteMode, strips_.LabelColourMode);
  });
  connect(n02551_, &QAction::triggered, this, [this] {
    strips_.ToggleByteMode();
    n02551_->setText(QString::fromStdString(strips_.ByteMenuCaption()));
    for (int i = 1; i <= kSliders; ++i) DrawStrip(i);
    emit labelModesChanged(strips_.LabelByteMode, strips_.LabelColourMode);
  });

  // Creation: menu captions follow the modes; slots 1..16 start switched off.
  color1_->setText(QString::fromStdString(strips_.ColourMenuCaption()));
  n02551_->setText(QString::fromStdString(strips_.ByteMenuCaption()));
  // Create runs after the menu captions are set, and the device buttons are drawn from its result.
  // The strips themselves are not drawn here.
  strips_.Create();
  DrawDeviceButtons();
  resize(1280, 280);
}

// Only the modes and the menu captions change here. Nothing is redrawn and labelModesChanged is
// not emitted, so applying loaded settings does not report them back.
void TFaderForm::SetLabelModes(bool byteMode, bool colourMode) {
  strips_.LabelByteMode = byteMode;
  strips_.LabelColourMode = colourMode;
  color1_->setText(QString::fromStdString(strips_.ColourMenuCaption()));
  n02551_->setText(QString::fromStdString(strips_.ByteMenuCaption()));
}

void TFaderForm::SetParPictures(const QList<QPixmap>& pictures) {
  pictures_ = pictures;
  for (int i = 1; i <= kSliders; ++i) DrawStrip(i);
}

// Any type without a usable picture falls through to a drawn lamp: this covers a negative index,
// an index past the list or a null pixmap. Index 0 still uses its picture if one is present.
QPixmap TFaderForm::PictureFor(int parType) const {
  if (parType >= 0 && parType < pictures_.size() && !pictures_[parType].isNull())
    return pictures_[parType].scaled(kPicture, kPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // No picture file: a lamp in the PAR's colour stands in.
  QPixmap p(kPicture, kPicture);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0x55, 0x5a, 0x64), 2));
  // A positive type is painted in ParLevelColour(parType - 1) at full level; type 0 or below gets
  // a fixed dark grey.
  const QColor c = parType > 0 ? WinColour(ParLevelColour(parType - 1, 255)) : QColor(0x2a, 0x2c, 0x30);
  // The highlight sits 4 px up and left of the centre, and the radius is 30 / 1.5 = 20 px, which
  // gives the lamp a lit top corner.
  QRadialGradient rg(QPointF(kPicture / 2.0 - 4, kPicture / 2.0 - 4), kPicture / 1.5);
  rg.setColorAt(0, c.lighter(150));
  rg.setColorAt(1, c.darker(200));
  g.setBrush(rg);
  g.drawEllipse(QRectF(3, 3, kPicture - 6, kPicture - 6));
  return p;
}

void TFaderForm::DrawLevel(int i) {
  // The strip views are read with the 1-based number i itself, while the widget array uses i - 1.
  const StripView& v = strips_.Strips[i];
  Strip& s = strip_[static_cast<std::size_t>(i - 1)];
  // Called for every strip each refresh (50 times a second): only a change touches the label, and a
  // new style sheet (which re-polishes it) only when the colours change.
  if (s.levelText != v.levelText) {
    s.levelText = v.levelText;
    s.level->setText(QString::fromStdString(v.levelText));
  }
  // levelBack and levelFore start at ~0u, so the first call always sets a style sheet.
  if (s.levelBack != v.levelBack || s.levelFore != v.levelFore) {
    s.levelBack = v.levelBack;
    s.levelFore = v.levelFore;
    s.level->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid #101215; font-size: 8pt;")
                               .arg(WinColour(v.levelBack).name(), WinColour(v.levelFore).name()));
  }
}

void TFaderForm::DrawStrip(int i) {
  const StripView& v = strips_.Strips[i];
  Strip& s = strip_[static_cast<std::size_t>(i - 1)];
  s.image->setPixmap(PictureFor(v.picture));
  QString hint = FromShow(v.hint);
  if (hint.endsWith(QLatin1String("pressing me"))) hint = hint.chopped(11) + UiLanguage::Instance().Text(QStringLiteral("pressing me"));
  s.image->setToolTip(hint);
  s.address->setText(QString::fromStdString(v.address));
  // A lit lamp is a fixed bright green. An unlit lamp takes the view's colour darkened: to a third
  // of its brightness when it is pure green (0x00FF00), otherwise to two thirds.
  s.lamp->setColour(v.lampLit ? QColor(0x40, 0xff, 0x40) : WinColour(v.lampUnlit).darker(v.lampUnlit == 0x00FF00 ? 300 : 150));
  s.fader->setEnabled(v.faderEnabled);
  s.fader->setValue(strips_.FaderPosition(i));
  s.manual->setText(QString::fromStdString(v.caption));
  s.manual->setLedOn(v.lampLit);
  // background starts at -1, so the first draw of each strip always sets its group colour. After
  // that, the style sheet is replaced only when the group changes.
  if (s.background != v.group) {
    s.background = v.group;
    s.image->parentWidget()->setStyleSheet(
        // The strips stay dark in every scheme, so their numbers keep the dark schemes' amber.
        QStringLiteral("QWidget#strip%1 { background: %2; border-radius: 3px; } QLabel.value { color: #f0b400; }")
            .arg(i)
            .arg(GroupBackground(v.group)));
  }
  DrawLevel(i);
}

void TFaderForm::DrawDeviceButtons() {
  // Label1 is a key that is translated through the interface language table; the device captions
  // below are converted from Windows-1252 instead.
  label1_->setText(UiLanguage::Instance().Text(QString::fromStdString(strips_.Label1)));
  for (int k = 1; k <= 16; ++k) {
    // The device button views are read with the 1-based k, as the strips are.
    const DeviceButtonView& v = strips_.DeviceButtons[k];
    LedButton* b = devButtons_[static_cast<std::size_t>(k - 1)];
    b->setText(FromShow(v.caption));
    b->setToolTip(FromShow(v.hint));
    b->setLedOn(v.lit);
  }
}

void TFaderForm::RefreshStrips() {
  strips_.RefreshStrips();
  for (int i = 1; i <= kSliders; ++i) DrawStrip(i);
}

void TFaderForm::RefreshBandCaptions() {
  strips_.RefreshBandCaptions();
  for (int i = 1; i <= kSliders; ++i) DrawStrip(i);
}

void TFaderForm::RefreshManualLamps() {
  strips_.RefreshManualLamps();
  for (int i = 1; i <= kSliders; ++i) DrawStrip(i);
  DrawDeviceButtons();
}

void TFaderForm::ShowStripLevel(int i, int faderValue, int labelValue) {
  if (i < 1 || i > kSliders) return;
  strips_.ShowStripLevel(i, faderValue, labelValue);
  // Only the fader position and the level label change. The picture, address and lamp keep what
  // was last drawn.
  strip_[static_cast<std::size_t>(i - 1)].fader->setValue(strips_.FaderPosition(i));
  DrawLevel(i);
}

void TFaderForm::ShowLevelLabel(int i, int parType, int v) {
  if (i < 1 || i > kSliders) return;
  strips_.ShowLevelLabel(i, parType, v);
  DrawLevel(i);
}

void TFaderForm::PreviewStrip(int i, int address, int group, int parType) {
  if (i < 1 || i > kSliders) return;
  strips_.PreviewStrip(i, address, group, parType);
  DrawStrip(i);
}

// Saving changes nothing on screen; only LoadScene redraws.
void TFaderForm::SaveScene(int blackout) { strips_.SaveScene(blackout); }

void TFaderForm::LoadScene(int blackout) {
  strips_.LoadScene(blackout);
  for (int i = 1; i <= kSliders; ++i) DrawStrip(i);
  DrawDeviceButtons();
}

void TFaderForm::ShowDeviceLamp(int slot) {
  strips_.ShowDeviceLamp(slot);
  DrawDeviceButtons();
}

void TFaderForm::SetSliderFromEngine(int slider, int value) {
  if (slider < 1 || slider > kSliders) return;
  // The engine's value takes the same path as a hand move, through TrackBarChange. The level label
  // is left to SetMeter.
  strips_.TrackBarChange(slider, value);
  strip_[static_cast<std::size_t>(slider - 1)].fader->setValue(strips_.FaderPosition(slider));
}

void TFaderForm::SetMeter(int slider, int value, int parType) {
  if (slider < 1 || slider > kSliders) return;
  strips_.ShowLevelLabel(slider, parType, value);
  DrawLevel(slider);
  // The meter level is held within 0..255, and it is coloured like the PAR's full-level colour.
  strip_[static_cast<std::size_t>(slider - 1)].fader->setLevel(
      std::clamp(value, 0, 255), WinColour(ParLevelColour(parType - 1, 255)));
}

bool TFaderForm::eventFilter(QObject* watched, QEvent* e) {
  // Only mouse presses are handled; every other event goes on to the default filter.
  if (e->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(watched, e);
  auto* me = static_cast<QMouseEvent*>(e);
  const QString name = watched->objectName();
  // The two captions are checked first, so their numbers never reach parSetupRequested. A right
  // click opens the menu and consumes the press; any other button is left to the label.
  if (name == QLatin1String("Image25") || name == QLatin1String("Image33")) {
    if (me->button() == Qt::RightButton) {
      popupMenu1_->popup(me->globalPosition().toPoint());
      return true;
    }
    return false;
  }
  if (name.startsWith(QLatin1String("Image")) && me->button() == Qt::LeftButton) {
    // The strip number follows the five letters of "Image", so "Image7" requests set-up of slider
    // 7.
    emit parSetupRequested(name.mid(5).toInt());
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace vdj
