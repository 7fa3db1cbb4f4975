// Painting and input of the console controls.
#include "gui/widgets/led_button.h"

#include "gui/style/colour_schemes.h"

#include <QApplication>
#include <array>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

namespace vdj {

LedButton::LedButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  // With NoFocus, a click on the key never takes the keyboard focus from other widgets.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

void LedButton::setLedOn(bool on) {
  // Unchanged values return early to avoid a needless repaint; the other setters do the same.
  if (ledOn_ == on) return;
  ledOn_ = on;
  update();
}

void LedButton::setLedColours(const QColor& on, const QColor& off) {
  if (on == ledOnColour_ && off == ledOffColour_) return;
  ledOnColour_ = on;
  ledOffColour_ = off;
  update();
}

void LedButton::setFaceColour(const QColor& c) {
  if (c == face_) return;
  face_ = c;
  update();
}

qreal LedButton::SmallestCaptionPt() { return SmallestTextPoints(); }

const LedButton::Fit& LedButton::FitCaption(const QRectF& area) const {
  // The cache is keyed on caption, area size and base font; fit_ is mutable so the const paint
  // path can refill it.
  if (fit_.text == text() && fit_.size == area.size() && fit_.base == font()) return fit_;
  fit_ = {};
  fit_.text = text();
  fit_.size = area.size();
  fit_.base = font();
  // Smaller steps until the caption fits on one line, or broken at blanks on as many lines as the
  // key holds; only then a word broken anywhere ("Überblendz|eit" reads worse than a smaller font).
  QFont f = font();
  const qreal smallest = SmallestCaptionPt();
  // A pixel-sized font has no point size, so 9 pt is used then. The start never lies below the
  // smallest size.
  const qreal start = std::max(f.pointSizeF() > 0 ? f.pointSizeF() : 9, smallest);
  // Word wrapping is tried first over every size; only if no size fits does a second pass allow
  // breaks inside words.
  for (int wrap : {int(Qt::TextWordWrap), int(Qt::TextWrapAnywhere)}) {
    // Half-point steps: from 9 to a smallest of 7 this tries 9, 8.5, 8, 7.5 and 7 in each pass.
    for (qreal pt = start; pt >= smallest; pt -= 0.5) {
      f.setPointSizeF(pt);
      const QFontMetricsF fm(f);
      if (fm.horizontalAdvance(fit_.text) <= area.width()) {
        fit_.font = f;
        fit_.flags = Qt::AlignCenter;
        fit_.shown = fit_.text;
        return fit_;
      }
      const int flags = Qt::AlignCenter | wrap;
      // A height of 1000 gives the wrap unlimited room. The result must still fit both ways, since
      // word wrapping can leave one word wider than the area.
      const QRectF need = fm.boundingRect(QRectF(0, 0, area.width(), 1000), flags, fit_.text);
      if (need.width() <= area.width() && need.height() <= area.height()) {
        fit_.font = f;
        fit_.flags = flags;
        fit_.shown = fit_.text;
        return fit_;
      }
    }
  }
  // Still too long: the smallest size on as many lines as the key holds, the last one cut with an
  // ellipsis (the tool tip has it all).
  f.setPointSizeF(smallest);
  fit_.font = f;
  fit_.flags = Qt::AlignCenter;
  const QFontMetricsF fm(f);
  const int width = int(area.width());
  // At least one row is used, even when the area is shorter than one line.
  const int rows = std::max(1, int(area.height() / fm.lineSpacing()));
  QStringList lines;
  QString rest = fit_.text.simplified();
  // At most rows-1 lines are filled here; the last row is kept for the elided remainder.
  while (!rest.isEmpty() && lines.size() < rows - 1) {
    // The longest start of `rest` that fits, broken at a blank where there is one.
    int n = 1;
    while (n < rest.size() && fm.horizontalAdvance(rest.left(n + 1)) <= width) ++n;
    // n starts at 1, so each line takes at least one character and the loop always progresses.
    if (n < rest.size()) {
      const int blank = rest.lastIndexOf(QLatin1Char(' '), n);
      // This breaks at the last blank at or before n. With "Fade time" and "Fade ti" fitting (n =
      // 7), the blank at index 4 gives the line "Fade", and the rest becomes "time".
      if (blank > 0) n = blank;
    }
    lines << rest.left(n).trimmed();
    rest = rest.mid(n).trimmed();
  }
  if (!rest.isEmpty()) lines << fm.elidedText(rest, Qt::ElideRight, width);
  fit_.shown = lines.join(QLatin1Char('\n'));
  return fit_;
}

QSize LedButton::sizeHint() const {
  const QFontMetrics fm(font());
  // The width adds 30 px for the LED and margins to the caption, with a minimum of 48 px.
  return {std::max(48, fm.horizontalAdvance(text()) + 30), 26};
}

QRectF LedButton::captionArea() const {
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // This is the same LED diameter the painter uses: 9 px on a 26 px high key, smaller on flatter
  // ones. The caption starts to its right.
  const qreal d = std::min<qreal>(9, r.height() - 8);
  return r.adjusted(d + 5, 0, -2, 0);
}

void LedButton::mousePressEvent(QMouseEvent* e) {
  emit pressedWith(e->button());
  // Only the left button drives the press and click of the base class; other buttons only emit
  // pressedWith.
  if (e->button() == Qt::LeftButton) QAbstractButton::mousePressEvent(e);
}

void LedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // A pressed key gets a darker top and bottom than a raised one. A disabled key is flat, with one
  // shade.
  QColor top = face_.lighter(isDown() ? 90 : 125);
  QColor bottom = face_.darker(isDown() ? 110 : 130);
  if (!isEnabled()) top = bottom = face_.darker(150);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(QColor(0x12, 0x13, 0x16));
  p.setBrush(g);
  p.drawRoundedRect(r, 4, 4);

  const qreal d = std::min<qreal>(9, r.height() - 8);
  const QRectF led(r.left() + 6, r.center().y() - d / 2, d, d);
  // A lit LED has a lighter centre. A dark one keeps its colour at the centre with a darker rim.
  QRadialGradient lg(led.center(), d);
  const QColor c = ledOn_ ? ledOnColour_ : ledOffColour_;
  lg.setColorAt(0, ledOn_ ? c.lighter(160) : c);
  lg.setColorAt(1, c.darker(ledOn_ ? 110 : 160));
  p.setPen(QColor(0, 0, 0, 160));
  p.setBrush(lg);
  p.drawEllipse(led);

  // Light text on a dark face, dark on a light one (faces are the user's colours).
  const bool lightFace = qGray(face_.rgb()) > 140;
  // A gray value above 140 counts as a light face, so the caption is drawn dark.
  p.setPen(isEnabled() ? (lightFace ? QColor(0x10, 0x10, 0x10) : QColor(0xee, 0xee, 0xee)) : QColor(0x80, 0x80, 0x80));
  const QRectF textRect = captionArea();
  // The caption uses the cached fit for this area, so the fit is redone only when caption, area
  // size or font changed.
  const Fit& fit = FitCaption(textRect);
  p.setFont(fit.font);
  p.drawText(textRect, fit.flags, fit.shown);
}

Lamp::Lamp(QWidget* parent) : QWidget(parent) {}

void Lamp::setColour(const QColor& c) {
  if (c == colour_) return;
  colour_ = c;
  update();
}

void Lamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The lamp is the largest circle fitting the shorter side less 2 px. Its highlight is shifted up
  // and left by a sixth of the diameter.
  const qreal d = std::min(width(), height()) - 2;
  const QRectF r((width() - d) / 2, (height() - d) / 2, d, d);
  QRadialGradient g(r.center() - QPointF(d / 6, d / 6), d);
  g.setColorAt(0, colour_.lighter(170));
  g.setColorAt(1, colour_.darker(140));
  p.setPen(QColor(0, 0, 0, 180));
  p.setBrush(g);
  p.drawEllipse(r);
}

Fader::Fader(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::SizeVerCursor);
}

void Fader::setRange(int minimum, int maximum) {
  min_ = minimum;
  // The maximum is raised to the minimum, so the range is never inverted; the current value is
  // clamped into it.
  max_ = std::max(minimum, maximum);
  value_ = std::clamp(value_, min_, max_);
  update();
}

void Fader::setValue(int v) {
  v = std::clamp(v, min_, max_);
  if (v == value_) return;
  value_ = v;
  update();
}

void Fader::setLevel(int level, const QColor& colour) {
  // A level below 0 hides the bar; paintEvent draws the bar only for level_ >= 0.
  if (level == level_ && colour == levelColour_) return;
  level_ = level;
  levelColour_ = colour;
  update();
}

// The track is inset 10 px at top and bottom, so the 14 px knob centred on the value stays inside.
QRect Fader::trackRect() const { return rect().adjusted(0, 10, 0, -10); }

void Fader::setFromY(int y) {
  const QRect t = trackRect();
  // The top of the track maps to the maximum and the bottom to the minimum. The divisor is at
  // least 1 so a zero-height track cannot divide by zero. With track top 10, height 140 and y =
  // 80, f = 0.5, which gives 128 on 0..255.
  const double f = 1.0 - std::clamp(double(y - t.top()) / std::max(1, t.height()), 0.0, 1.0);
  const int v = min_ + static_cast<int>(f * (max_ - min_) + 0.5);
  if (v == value_) return;
  value_ = v;
  update();
  emit valueChanged(value_);
}

void Fader::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) setFromY(static_cast<int>(e->position().y()));
}

void Fader::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) setFromY(static_cast<int>(e->position().y()));
}

void Fader::wheelEvent(QWheelEvent* e) {
  // Each wheel event moves one step whatever the delta's size; any delta not above zero steps
  // down.
  const int step = e->angleDelta().y() > 0 ? 1 : -1;
  const int v = std::clamp(value_ + step, min_, max_);
  if (v == value_) return;
  value_ = v;
  update();
  emit valueChanged(value_);
}

namespace {
// The knob style is shared by every Fader in the program.
int knobStyle = 0;
// Light, middle and dark shade of each knob style.
const std::array<std::array<unsigned, 3>, 10> kKnobShades{{{0xd8dbe0, 0x9a9fa8, 0x5a5f68},
                                                          {0x5a5d62, 0x2e3034, 0x101113},
                                                          {0xffffff, 0xe4e6e9, 0xb0b4ba},
                                                          {0xff8a80, 0xd03030, 0x701010},
                                                          {0x9af0a0, 0x30a040, 0x105018},
                                                          {0x9ac0ff, 0x3a6fd0, 0x163266},
                                                          {0xb8c4d0, 0x7a8898, 0x3e4854},
                                                          {0xfff0a0, 0xd8a830, 0x7a5810},
                                                          {0xffc080, 0xf08020, 0x803808},
                                                          {0xd8a0ff, 0x8040c0, 0x401860}}};
}  // namespace

void Fader::SetKnobStyle(int style) {
  // The style is clamped to the table's 0..9, then every Fader in the application is repainted.
  knobStyle = std::clamp(style, 0, static_cast<int>(kKnobShades.size()) - 1);
  for (QWidget* w : QApplication::allWidgets())
    if (auto* f = qobject_cast<Fader*>(w)) f->update();
}

int Fader::KnobStyle() { return knobStyle; }

void Fader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect t = trackRect();
  // With a level bar, the track shifts 4 px left to clear the bar at the right edge.
  const int cx = width() / 2 - (level_ >= 0 ? 4 : 0);
  // Track groove.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x10, 0x11, 0x14));
  p.drawRoundedRect(QRectF(cx - 3, t.top(), 6, t.height()), 3, 3);
  // Level bar of the live value.
  if (level_ >= 0 && max_ > min_) {
    const QRectF bar(width() - 7, t.top(), 5, t.height());
    p.setBrush(QColor(0x1a, 0x1c, 0x20));
    p.drawRect(bar);
    const double f = std::clamp(double(level_ - min_) / (max_ - min_), 0.0, 1.0);
    p.setBrush(levelColour_);
    p.drawRect(QRectF(bar.left(), bar.bottom() - f * bar.height(), bar.width(), f * bar.height()));
  }
  // Knob.
  const double f = max_ > min_ ? double(value_ - min_) / (max_ - min_) : 0;
  const double y = t.bottom() - f * t.height();
  const QRectF knob(cx - 11, y - 7, 22, 14);
  QLinearGradient g(knob.topLeft(), knob.bottomLeft());
  const auto& shade = kKnobShades[static_cast<std::size_t>(knobStyle)];
  g.setColorAt(0, QColor::fromRgb(shade[0]));
  g.setColorAt(0.5, QColor::fromRgb(shade[1]));
  g.setColorAt(1, QColor::fromRgb(shade[2]));
  p.setPen(QColor(0x10, 0x10, 0x10));
  p.setBrush(g);
  p.drawRoundedRect(knob, 2, 2);
  p.setPen(QColor(0x20, 0x20, 0x20));
  // The line across the knob marks the exact value position.
  p.drawLine(QPointF(knob.left() + 3, y), QPointF(knob.right() - 3, y));
}

}  // namespace vdj
