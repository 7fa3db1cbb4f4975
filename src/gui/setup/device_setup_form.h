// TDeviceSetupForm: one channel of a device slot: step value, range default, random range, copy address.
#pragma once

#include "gui/setup/setup_dialog.h"
#include "model/show.h"
#include "setup/device_channel_setup.h"

class QLabel;
class QPushButton;
class QScrollBar;

namespace vdj {

class DipAddress;
class TControllerForm;

class TDeviceSetupForm : public SetupDialog {
  Q_OBJECT

 public:
  TDeviceSetupForm(Show& show, QWidget* parent = nullptr);

  DeviceChannelSetup& core() { return core_; }
  // Fills the window for slot d, channel c; the caller then opens it (OpenModal).
  void OpenChannel(int d, int c);
  // A click on a channel picture of the controller window opens this window (beat mode 1 only, checked
  // there); value changes and "OK" redraw the controller window.
  void AttachToController(TControllerForm& controller);

 signals:
  // The step value changed: the controller window runs ShowChannelValues and ShowPositionLabels.
  void channelValueChanged();
  // "OK": the controller window runs ShowDevice.
  void okPressed();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void ShowChannel();
  void ShowRange();
  void ShowRandom();
  void ValueChanged(int position);
  void TakeDefault();

  Show& show_;
  DeviceChannelSetup core_;
  QLabel* labelKanal_;
  QPushButton* chButtonUp_;
  QPushButton* chButtonDown_;
  QScrollBar* scrollBar1_;
  QLabel* chValueLabel_;
  QLabel* defChValueLabel_;
  QPushButton* image2_;
  QLabel* label6_;
  QLabel* image1_;
  QLabel* label5_;
  DipAddress* dip_;
  QScrollBar* scrollBar2_;
  QScrollBar* scrollBar3_;
  QLabel* vrLabel1_;
  QLabel* vrLabel2_;
  QPushButton* xButtonLed3_;
};

}  // namespace vdj
