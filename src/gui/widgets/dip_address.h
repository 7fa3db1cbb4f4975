// DMX start address widget: ten painted DIP switches, +/- 100/10/1 arrows and the address label.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace vdj {

class DipSwitch;

class DipAddress : public QWidget {
  Q_OBJECT

 public:
  explicit DipAddress(QWidget* parent = nullptr);
  int address() const { return address_; }
  // Shows `address` without emitting.
  void setAddress(int address);
  // The user's toggle of switch 1..10 and arrow of +/- 100, 10, 1: as a click would do.
  void toggleSwitch(int sw);
  void stepAddress(int delta);

 signals:
  void addressChanged(int address);
  // The click itself, before the address changes (windows that keep the address in their own core).
  void switchClicked(int sw);
  void arrowClicked(int delta);

 private:
  void apply(int address);
  int address_ = 0;
  DipSwitch* switches_[10] = {};
  QLabel* label_ = nullptr;
};

// One painted switch; a mouse release toggles it.
class DipSwitch : public QWidget {
  Q_OBJECT

 public:
  DipSwitch(int number, QWidget* parent);
  void setOn(bool on);
  bool isOn() const { return on_; }
  QSize sizeHint() const override { return {14, 30}; }

 signals:
  void toggledByUser(int number);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int number_;
  bool on_ = false;
};

}  // namespace vdj
