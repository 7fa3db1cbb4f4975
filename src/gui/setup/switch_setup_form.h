// TSwitchSetupForm: name, DMX address and off/on values of the four switch channels.
#pragma once

#include <array>

#include "gui/setup/setup_dialog.h"
#include "model/show.h"
#include "setup/switch_setup.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace vdj {

class DipAddress;
class TKonsole1Form;

class TSwitchSetupForm : public SetupDialog {
  Q_OBJECT

 public:
  TSwitchSetupForm(Show& show, QWidget* parent = nullptr);

  SwitchSetup& core() { return core_; }
  // The console sets the channel (1..4) and opens the window (OpenModal).
  void Activate(int k);
  // A right click on a console switch button opens this window for that channel; "OK" updates the hints.
  void AttachToConsole(TKonsole1Form& console);

 signals:
  // "OK": the console's switch hints follow the names, the main window rebuilds its channel overview.
  void switchesChanged();
  void channelOverviewChanged();

 private:
  void ShowChannel();

  Show& show_;
  SwitchSetup core_;
  std::array<QPushButton*, 4> buttons_{};
  QLineEdit* edit1_;
  DipAddress* dip_;
  QScrollBar* scrollBar1_;
  QScrollBar* scrollBar2_;
  QLabel* valueLabel1_;
  QLabel* valueLabel2_;
  QPushButton* buttonOk_;
};

}  // namespace vdj
