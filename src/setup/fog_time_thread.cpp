// The fog interval thread: writes only FogPhaseOn and FogRunning, hands its lamp changes to the caller.
#include "setup/fog_time_thread.h"

#include <atomic>
#include <exception>

namespace vdj {

// A run-once program (mode 0) gets a period ten ticks longer than its work time, so its first off
// tick comes before any wrap. For example, active 30 gives period 40: the phase is on for n =
// 1..29, and at n = 30 End reports stop. A period below 1 is raised to 1, and both counters
// restart.
void FogCycle::SetParams(int period, int active, int mode) {
  period_ = period;
  active_ = active;
  mode_ = mode;
  if (mode_ == 0) period_ = active_ + 10;
  if (period_ < 1) period_ = 1;
  n_ = b_ = 0;
}

// n_ runs 1..period_ and then wraps to 1. The phase is on only while n_ < active_, so active 5
// gives four on ticks per period, and active 0 or 1 never turns fog on.
bool FogCycle::Begin() {
  if (++n_ > period_) n_ = 1;
  phaseOn_ = n_ < active_;
  return phaseOn_;
}

FogCycle::Tick FogCycle::End(bool standby, bool burst) {
  Tick t;
  t.phaseOn = phaseOn_;
  if (phaseOn_) {
    // The lamp shows for one tick in five while fog is produced.
    if (++b_ < 2) {
      if (!ledLit_) t.led = Led::On;
    } else {
      if (!burst && ledLit_) t.led = Led::Off;
      if (b_ > 4) b_ = 0;
    }
  } else {
    if (!burst && ledLit_) t.led = Led::Off;
    if (mode_ == 0) t.stop = true;
  }
  // Standby ends a program in either mode, whatever the phase.
  if (standby) t.stop = true;
  // ledLit_ follows only the changes reported, so End returns On or Off just when the lamp must
  // change and Keep otherwise.
  if (t.led == Led::On) ledLit_ = true;
  if (t.led == Led::Off) ledLit_ = false;
  return t;
}

namespace {
// A relaxed atomic read of a console byte that another thread writes; it gives no ordering with
// the other console fields.
u8 ReadByte(u8& b) { return std::atomic_ref<u8>(b).load(std::memory_order_relaxed); }
}  // namespace

TFogTimeThread::TFogTimeThread(Show& show, std::chrono::milliseconds tick) : show_(show), tick_(tick) {}

TFogTimeThread::~TFogTimeThread() { Stop(); }

// Any earlier worker is stopped and joined first, so at most one Execute runs. The worker gets its
// own copy of the prepared cycle.
void TFogTimeThread::Start(int intervalTenths, int workTenths, int mode) {
  Stop();
  FogCycle cycle;
  cycle.SetParams(intervalTenths, workTenths, mode);
  {
    std::lock_guard lock(mutex_);
    // terminate_ is cleared under the mutex before the thread exists; otherwise the new worker
    // would see the last Stop's flag and quit at its first wait.
    terminate_ = false;
    running_ = true;
  }
  thread_ = std::thread([this, cycle] { Execute(cycle); });
}

// The flag is set under the mutex before the notify, so the wait's predicate cannot miss it. join
// then waits for Execute's closing steps. A run ended here does not call ended and leaves
// FogRunning as it is.
void TFogTimeThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    terminate_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool TFogTimeThread::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void TFogTimeThread::Led(bool lit) {
  if (ledChanged) ledChanged(lit);
}

// Each tick publishes the phase before the sleep and decides the lamp and stop after it. A Stop
// during the wait breaks out before End, so that tick's lamp change is never reported.
void TFogTimeThread::Execute(FogCycle cycle) {
  ConsoleState& con = show_.Console;
  bool selfEnded = false;
  try {
    for (;;) {
      con.FogPhaseOn = cycle.Begin() ? 1 : 0;
      {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, tick_, [this] { return terminate_; })) break;
      }
      const FogCycle::Tick t = cycle.End(ReadByte(con.StandbyOn) != 0, ReadByte(con.FogBurst) != 0);
      if (t.led != FogCycle::Led::Keep) Led(t.led == FogCycle::Led::On);
      if (t.stop) {
        con.FogRunning = 0;
        selfEnded = true;
        break;
      }
    }
  } catch (...) {
    // Nothing may escape the thread; the console's "Go" must not stay lit for a dead program.
    con.FogRunning = 0;
    selfEnded = true;
    if (failed) failed();
  }
  // Whichever way the loop ends, the phase and lamp go off. An exception from the lamp callback is
  // swallowed so running_ is still cleared.
  con.FogPhaseOn = 0;
  try {
    Led(false);
  } catch (...) {
  }
  {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  // ended fires only when the program stopped itself or failed, never after Stop.
  if (selfEnded && ended) ended();
}

}  // namespace vdj
