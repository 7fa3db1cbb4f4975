// DMX start address widget; the arithmetic lives in editor/dip_switches.h.
#include "gui/widgets/dip_address.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "editor/dip_switches.h"

namespace vdj {

DipSwitch::DipSwitch(int number, QWidget* parent) : QWidget(parent), number_(number) {
  setObjectName(QStringLiteral("DIP%1").arg(number));
  // The face is 12 x 20 px; the bottom 9 px hold the switch number.
  setFixedSize(14, 30);
  setCursor(Qt::PointingHandCursor);
}

void DipSwitch::setOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  update();
}

void DipSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body = QRectF(rect()).adjusted(1, 1, -1, -9);
  p.setPen(QColor(0x60, 0x66, 0x70));
  p.setBrush(QColor(0x15, 0x18, 0x1c));
  p.drawRoundedRect(body, 2, 2);
  // The knob sits at the top when on.
  QRectF knob(body.left() + 2, body.top() + 2, body.width() - 4, body.height() / 2 - 2);
  // The knob is half the body's height less 2 px (8 px), 2 px below the top when on. When off it
  // moves down to start at the body's centre.
  if (!on_) knob.moveTop(body.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(on_ ? QColor(0xf0, 0xc0, 0x30) : QColor(0x9a, 0xa0, 0xa8));
  p.drawRect(knob);
  p.setPen(QColor(0x9a, 0xa0, 0xa8));
  QFont f = font();
  f.setPixelSize(8);
  p.setFont(f);
  p.drawText(QRectF(0, height() - 9, width(), 9), Qt::AlignCenter, QString::number(number_));
}

void DipSwitch::mouseReleaseEvent(QMouseEvent* e) {
  // This fires only on release inside the switch, so pressing and then dragging off does not
  // toggle it.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit toggledByUser(number_);
}

DipAddress::DipAddress(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DipAddress"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(1);
  grid->setVerticalSpacing(1);
  // Switch i sits in slot i-1 of the ten-slot array and spans both grid rows in column i-1; the
  // label takes column 10 and the arrows columns 11 to 13.
  for (int i = 1; i <= kDipSwitches; ++i) {
    switches_[i - 1] = new DipSwitch(i, this);
    grid->addWidget(switches_[i - 1], 0, i - 1, 2, 1);
    connect(switches_[i - 1], &DipSwitch::toggledByUser, this, &DipAddress::toggleSwitch);
  }
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("DMXAdrLabel"));
  label_->setAlignment(Qt::AlignCenter);
  label_->setFixedWidth(36);
  label_->setStyleSheet(QStringLiteral("color: #ff5040; background: #120606; border: 1px solid #402020;"
                                       " font: bold 13px monospace;"));
  grid->addWidget(label_, 0, 10, 2, 1);
  // Column t = 1, 2, 3 steps by 100, 10 and 1, with up in row 0 and down in row 1.
  const int steps[] = {100, 10, 1};
  for (int t = 1; t <= 3; ++t) {
    auto* up = new QToolButton(this);
    up->setObjectName(QStringLiteral("ButtonUp%1").arg(t));
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(14, 14);
    auto* down = new QToolButton(this);
    down->setObjectName(QStringLiteral("ButtonDown%1").arg(t));
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(14, 14);
    grid->addWidget(up, 0, 10 + t);
    grid->addWidget(down, 1, 10 + t);
    const int step = steps[t - 1];
    // The address steps when an arrow is pressed, not on release.
    connect(up, &QToolButton::pressed, this, [this, step] { stepAddress(step); });
    connect(down, &QToolButton::pressed, this, [this, step] { stepAddress(-step); });
  }
  // This fills the switches and label with 0 and emits nothing.
  setAddress(0);
}

void DipAddress::setAddress(int address) {
  address_ = address;
  for (int i = 1; i <= kDipSwitches; ++i) switches_[i - 1]->setOn(DipSwitchOn(address, i));
  // The label is padded to three digits, so 5 shows as "005".
  label_->setText(QStringLiteral("%1").arg(address, 3, 10, QLatin1Char('0')));
}

void DipAddress::apply(int address) {
  setAddress(address);
  emit addressChanged(address);
}

void DipAddress::toggleSwitch(int sw) {
  // switchClicked goes out before the address changes. The new address then comes from DipToggle
  // and is always applied and emitted.
  emit switchClicked(sw);
  apply(DipToggle(address_, sw));
}

void DipAddress::stepAddress(int delta) {
  emit arrowClicked(delta);
  const int next = DipStep(address_, delta);
  // When DipStep returns the current address, no addressChanged follows, though arrowClicked was
  // already emitted.
  if (next != address_) apply(next);
}

}  // namespace vdj
