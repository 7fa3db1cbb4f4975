// TFogTimeThread: switches the fog machine between "Working" and "Standby" in 100 ms ticks while a program runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "console/console_controls.h"
#include "model/show.h"

namespace vdj {

// One program run, tick by tick, without the sleeping.
class FogCycle {
 public:
  // SetParams: period := interval, active := work (ticks); a run-once program lasts active + 10 ticks.
  void SetParams(int period, int active, int mode);

  enum class Led { Keep, On, Off };
  struct Tick {
    bool phaseOn = false;  // FogPhaseOn during this tick
    Led led = Led::Keep;
    bool stop = false;     // the program ends after this tick
  };
  // The part before the tick's sleep: the phase of this tick.
  bool Begin();
  // The part after it: the lamp, and whether the program ends (run once, or standby).
  Tick End(bool standby, bool burst);

  int Period() const { return period_; }
  int Active() const { return active_; }
  int Mode() const { return mode_; }

 private:
  int period_ = 1, active_ = 0, mode_ = 0;
  int n_ = 0, b_ = 0;
  bool phaseOn_ = false;
  bool ledLit_ = false;
};

class TFogTimeThread : public FogIntervalSeam {
 public:
  explicit TFogTimeThread(Show& show, std::chrono::milliseconds tick = std::chrono::milliseconds(100));
  ~TFogTimeThread() override;

  // Called on the worker thread: the window hands both to its own thread with a queued call.
  std::function<void(bool lit)> ledChanged;  // the console's FogActivLED
  std::function<void()> failed;              // shows "Thread-ERROR"
  std::function<void()> ended;               // the program stopped by itself

  void Start(int intervalTenths, int workTenths, int mode) override;
  void Stop() override;
  bool Running() const;

 private:
  void Execute(FogCycle cycle);
  void Led(bool lit);

  Show& show_;
  std::chrono::milliseconds tick_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool terminate_ = false;
  bool running_ = false;
};

}  // namespace vdj
