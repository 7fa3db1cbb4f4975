// The cross-hair grid and marker, and the swatch's gradient.
#include "gui/widgets/cross_hair_panel.h"

#include <QMouseEvent>
#include <QPainter>

namespace vdj {

// The cross shape is set as a standard shape so that the pointer-picture filter can swap in its
// loaded picture for Qt::CrossCursor, if one was loaded.
CrossHairPanel::CrossHairPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("fadenkreuz"));
  setCursor(Qt::CrossCursor);
}

void CrossHairPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x0c, 0x10, 0x0e));
  p.setPen(QColor(0x1f, 0x3a, 0x2a));
  // Seven inner lines split each axis into eighths; multiplying before dividing keeps the rounding
  // to one step per line, so a width of 200 gives lines at 25, 50 … 175.
  for (int i = 1; i < 8; ++i) {
    p.drawLine(i * width() / 8, 0, i * width() / 8, height());
    p.drawLine(0, i * height() / 8, width(), i * height() / 8);
  }
  p.setPen(QColor(0x3c, 0x7a, 0x52));
  p.drawLine(width() / 2, 0, width() / 2, height());
  p.drawLine(0, height() / 2, width(), height() / 2);
  p.setPen(QColor(0x3a, 0x3f, 0x47));
  // Shrinking by one pixel keeps the right and bottom border lines inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (markerVisible) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(usable ? QColor(0x00, 0xff, 0x00) : QColor(0xff, 0x20, 0x20));
    // `marker` is the top-left corner, so the dot's centre lies 5 px right of and below it.
    p.drawEllipse(QRect(marker, QSize(10, 10)));
  }
}

void CrossHairPanel::mousePressEvent(QMouseEvent* e) {
  // Every button is reported; an empty callback is skipped.
  if (pressed) pressed(e->button(), e->position().toPoint());
}

void CrossHairPanel::mouseMoveEvent(QMouseEvent* e) {
  // This fires only while the left button alone is held, so left plus right does not drag.
  if (e->buttons() == Qt::LeftButton && dragged) dragged(e->position().toPoint());
}

Swatch::Swatch(int group, QWidget* parent) : QWidget(parent), group_(group) {
  setObjectName(QStringLiteral("GradientCol%1").arg(group));
}

void Swatch::setColours(const QColor& begin, const QColor& end) {
  begin_ = begin;
  end_ = end;
  update();
}

void Swatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, begin_);
  g.setColorAt(1, end_);
  p.fillRect(rect(), g);
  p.setPen(isEnabled() ? QColor(0x8f, 0xa3, 0xbf) : QColor(0x3a, 0x3f, 0x47));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace vdj
