// Console masters and global controls: groups, speed, master, program, standby, blackout, switches, fog.
#pragma once

#include <functional>
#include <string>

#include "console/press.h"
#include "model/show.h"

namespace vdj {

// Where the fog "Go" button hands over to the fog interval thread.
class FogIntervalSeam {
 public:
  virtual ~FogIntervalSeam() = default;
  // Times in tenths of a second; mode 1 repeats ("Interval Timer"), 0 runs once ("Flash Timer").
  virtual void Start(int intervalTenths, int workTenths, int mode) = 0;
  virtual void Stop() = 0;
};

struct ConsoleHooks {
  std::function<void(int g)> showRunLightProgram;  // run-light editor reloads group g
  std::function<void(int k)> openSwitchSetup;
  std::function<void()> openFogSetup;
  // The fader window's scene swap; without it the tables are swapped directly.
  std::function<void(int blackout)> saveScene;
  std::function<void(int blackout)> loadScene;
};

// Run-light program after a program button (tag 1 "-", 2 "+", 3 "-10", 4 "+10").
int NextGroupProgram(int p, int tag);

class ConsoleControls {
 public:
  explicit ConsoleControls(Show& show) : show_(show) {}

  ConsoleHooks hooks;
  FogIntervalSeam* fog = nullptr;

  int Selected() const;
  void SelectGroup(int g);
  void SpeedFaderChange(int position);
  void ToggleSlowMode();
  void MasterFaderChange(int position);
  void ToggleFade();
  void ToggleStepDirection();
  void ToggleMirror();
  void ProgUpDown(int tag);
  void ToggleStandby();
  void ToggleBlackout();
  void ToggleSync();
  void AllClockSync();
  void SwitchButton(int k, Press b);
  void FogOnOff();
  // The "apply" step, also run by the fog set-up window.
  void FogApply();
  void FogGo(Press b);
  void FogProgramButton(int p);
  void FogFlashDown(Press b);
  void FogFlashUp();
  // TimerStandby: the tag alternates 0, 1; LEDs blink on the "1" ticks.
  void TimerStandbyTick();

  // The fog status LED (FogStatLED), which only a patched fog device can light.
  bool FogStatLed() const { return fogStatLed_; }
  int BlinkTag() const { return blinkTag_; }
  bool StandbyLedLit() const { return blinkTag_ == 1 && show_.Console.StandbyOn; }
  bool BlackoutLedLit() const { return blinkTag_ == 1 && show_.Console.BlackoutOn; }
  bool FogLedLit() const { return blinkTag_ == 1 && show_.Console.FogRunning.load(); }

  // Captions name the current state.
  std::string StepCaption() const;
  std::string MirrorCaption() const;
  std::string SlowCaption() const;
  std::string FogCaption() const { return show_.Console.FogActive ? "On" : "Off"; }

 private:
  Show& show_;
  bool fogStatLed_ = false;
  int blinkTag_ = 0;
};

}  // namespace vdj
