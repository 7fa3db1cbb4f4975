// TKonsole1Form: the console window; its right half holds the masters, global switches, fog and group clocks.
#pragma once

#include <QWidget>

#include <array>
#include <functional>

#include "console/console_controls.h"
#include "console/group_clocks.h"
#include "model/show.h"

class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace vdj {

class Fader;
class FunctionBankPanel;
class HighResTimer;
class LedButton;
class TControllerForm;
class TFaderForm;
class TGroupSetupForm;

class TKonsole1Form : public QWidget, private GroupClockDriver {
  Q_OBJECT

 public:
  TKonsole1Form(Show& show, QWidget* parent = nullptr);
  ~TKonsole1Form() override;

  ConsoleControls& controls() { return controls_; }
  GroupClocks& clocks() { return clocks_; }
  HighResTimer& GroupManTimer(int g) { return *clockTimers_[static_cast<std::size_t>(g - 1)]; }

  // The blackout swap goes through the fader window's scene sets and redraws it.
  void SetFaderForm(TFaderForm* fader);
  // The set-up window a right click on a group button opens; without one the console makes its own.
  void SetGroupSetupForm(TGroupSetupForm* setup);
  void SetFogSeam(FogIntervalSeam* seam) { controls_.fog = seam; }
  TGroupSetupForm* groupSetupForm() const { return groupSetup_; }

  // Redraw every control of the right half from the tables (after a recall or a set-up change).
  void RefreshControls();
  void BeatTrigger(int g) { clocks_.BeatTrigger(g); }
  // Whether audio is live (the beat manager's), for the console's "follow the music" line.
  std::function<bool()> audioLive;
  // Switches audio on when it is off; "follow the music" and the recall of a following function call it.
  std::function<void()> listenToMusic;
  // The "follow the music" button: groups and running devices on the beat, audio on; off, own timers.
  void ToggleFollowMusic();
  // The button's LED and the line that names the groups following the music.
  void RefreshFollowMusic();
  void ToggleGroupOn(int g);
  void PrepareGroupSetup(int g);
  // Switch hints carry the switch channel names.
  void RefreshSwitchHints();
  // Stops the clocks, TimerStandby and the display refresh (console closing).
  void StopTimers();
  // The left half: the function memories dock here.
  QWidget* memoryBankArea() const { return memoryBank_; }
  // Function buttons, banks, display and status rotation of the left half.
  FunctionBankPanel* memoryBank() const { return functions_; }
  // Recall reaches the program editor: program mode, tempo, first step, device view.
  void SetControllerForm(TControllerForm* controller);
  // Same as a click on function button 1..24 of the current bank; other numbers only end the program mode.
  void RecallFunction(int button);
  // Button captions from the names of the current bank (after a project load).
  void RefreshFunctionCaptions();

 signals:
  void groupStepped(int g);
  void groupSelected(int g);
  // The selected group plays another run-light program: the run light editor reloads it.
  void runLightProgramChanged();
  // Group g stepped where the run light editor's marker follows (its MarkRunLightStep).
  void runLightStepMarked(int g);

 private:
  void SetClockInterval(int g, int ms) override;
  void SetClockRunning(int g, bool on) override;

  void BuildMainControl(QWidget* box);
  void BuildClocks(QWidget* box);
  void BuildFaders(QWidget* box);
  void BuildFog(QWidget* box);
  void BuildSwitches(QWidget* box);
  void TimerStandbyTimer();
  void RefreshSelectedGroup();
  void RefreshClockRow(int g);
  void RefreshFog();
  void PopupClockMenu(int g);

  Show& show_;
  ConsoleControls controls_;
  GroupClocks clocks_;
  std::array<HighResTimer*, 3> clockTimers_{};
  QTimer* timerStandby_;
  TFaderForm* fader_ = nullptr;
  TGroupSetupForm* groupSetup_ = nullptr;
  int menuGroup_ = 1;

  QWidget* memoryBank_ = nullptr;
  FunctionBankPanel* functions_ = nullptr;
  std::array<LedButton*, 3> xButtonGroup_{};
  LedButton* xButtonLed5_ = nullptr;  // "Fade"
  QPushButton* buttonStepUpDown_ = nullptr;
  QPushButton* buttonMirror_ = nullptr;
  QPushButton* buttonSpeedSlowFast_ = nullptr;
  LedButton* xButtonLed8_ = nullptr;  // "Standby"
  LedButton* buttonBlackOut_ = nullptr;
  LedButton* syncButton_ = nullptr;
  Fader* speedFader_ = nullptr;
  Fader* masterFader_ = nullptr;
  QLabel* speedValue_ = nullptr;
  QLabel* masterValue_ = nullptr;
  std::array<LedButton*, 3> xGroupSpeed_{};
  std::array<LedButton*, 3> groupOnOff_{};
  LedButton* followMusic_ = nullptr;
  QLabel* followLabel_ = nullptr;
  std::array<std::array<QPushButton*, 3>, 3> dividerButtons_{};
  std::array<LedButton*, 4> switchButtons_{};
  LedButton* fogOnOff_ = nullptr;
  LedButton* fogGo_ = nullptr;
  LedButton* fogFlash_ = nullptr;
  std::array<LedButton*, 4> fogProgButtons_{};
  QMenu* popupMenu1_ = nullptr;
};

}  // namespace vdj
