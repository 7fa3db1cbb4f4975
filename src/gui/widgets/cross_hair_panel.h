// The controller window's painted parts: the Tilt/Pan cross-hair with its marker and a colour group's swatch.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <functional>

namespace vdj {

// The window does the arithmetic through the core; the panel only draws and reports the mouse.
class CrossHairPanel : public QWidget {
 public:
  explicit CrossHairPanel(QWidget* parent);
  std::function<void(Qt::MouseButton, QPoint)> pressed;
  std::function<void(QPoint)> dragged;
  QPoint marker{0, 0};  // top-left of the 10 x 10 marker
  bool markerVisible = false;
  bool usable = true;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
};

// A colour swatch: begin colour at the top, end colour at the bottom.
class Swatch : public QWidget {
 public:
  Swatch(int group, QWidget* parent);
  void setColours(const QColor& begin, const QColor& end);
  QColor begin() const { return begin_; }
  int group() const { return group_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int group_;
  QColor begin_{Qt::white}, end_{Qt::black};
};

}  // namespace vdj
