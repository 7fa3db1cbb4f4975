// TFogSetupForm: fog programs 1..4, their four phases, channel count, times, mode and address.
#pragma once

#include <array>
#include <functional>

#include "gui/setup/setup_dialog.h"
#include "model/show.h"
#include "setup/fog_setup.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace vdj {

class ConsoleControls;
class DipAddress;
class TFogTimeThread;
class TKonsole1Form;

class TFogSetupForm : public SetupDialog {
  Q_OBJECT

 public:
  // `console` applies the console's fog state; without one the form keeps its own.
  TFogSetupForm(Show& show, ConsoleControls* console = nullptr, QWidget* parent = nullptr);

  FogSetup& core() { return core_; }
  // Opening / activating: reloads the working copy (resets the fog record when unpatched).
  void Activate();
  // A right click on the console's "Go" opens this window; the console redraws after fog changes.
  // Build the form with `&console.controls()` so both share the fog lamp state.
  void AttachToConsole(TKonsole1Form& console);

 signals:
  // "OK" changed the fog patch: the main window rebuilds its channel overview.
  void channelOverviewChanged();
  // The console's fog state was applied: the console redraws its fog controls.
  void consoleFogChanged();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void ShowAll();
  void ShowPrograms();
  void ShowPhases();
  void ShowChannels();
  void ShowMode();
  void ShowTimes();
  bool TimeKey(QLineEdit* edit, QKeyEvent* e);

  Show& show_;
  FogSetup core_;
  std::array<QPushButton*, 4> programs_{};
  std::array<QPushButton*, 4> phases_{};
  std::array<QLabel*, 5> shapes_{};
  std::array<QScrollBar*, 5> bars_{};
  std::array<QLabel*, 5> values_{};
  QLineEdit* maskEditTime_;
  QLineEdit* maskEditWork_;
  QPushButton* buttonIntervalMode_;
  DipAddress* dip_;
  QPushButton* buttonOk_;
  QPushButton* buttonExit_;
};

// Runs the console's fog "Go" on `thread`: its lamp changes and end reach the console by queued calls,
// a failure shows "Thread-ERROR" through `message` (a message box when empty).
void AttachFogThread(TFogTimeThread& thread, TKonsole1Form& console,
                     std::function<void(const QString&)> message = {});

}  // namespace vdj
