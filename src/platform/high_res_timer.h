// Periodic timer with millisecond deadlines whose ticks run on the UI thread without drift.
#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>

namespace vdj {

class TimerHub;

// All timers of a thread share one timerfd in that thread's event loop: it is
// armed for the earliest deadline, and when it fires every tick that fell due
// runs (at most `maxCatchUp` per timer and wake-up, then other events get their
// turn and it continues), so no tick is lost to a busy moment, ticks never
// overlap window events, and no thread or queued call is needed per tick.
// Each deadline is the previous deadline plus the interval in force, never
// "now" plus it.
class HighResTimer : public QObject {
  Q_OBJECT

 public:
  using Clock = std::chrono::steady_clock;

  explicit HighResTimer(QObject* parent = nullptr);
  ~HighResTimer() override;

  // Takes effect now: the next deadline becomes the last deadline plus the new
  // interval. Outside a tick a deadline that already passed fires at once (once,
  // not as a burst of missed ticks).
  void setInterval(int ms);
  int interval() const { return static_cast<int>(interval_.count()); }
  void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }
  // Backlog beyond this many intervals is dropped instead of replayed.
  void setMaxBacklog(int intervals);
  void setMaxCatchUp(int ticksPerCall);
  // How late a tick may run so that it shares a wake-up with the ticks after it (0: exactly on
  // time). Deadlines and the order of ticks stay exact; only the moment they run moves.
  void setTolerance(int ms);

  Clock::time_point nextDeadline() const { return next_; }
  // Ticks run since creation.
  std::uint64_t tickCount() const { return ticks_; }

 signals:
  void timeout();

 private:
  friend class TimerHub;

  TimerHub* hub_;
  std::chrono::milliseconds interval_{1};
  bool enabled_ = false;
  bool inTick_ = false;
  int maxCatchUp_ = 50;
  int maxBacklog_ = 1000;
  std::chrono::milliseconds tolerance_{0};
  std::uint64_t ticks_ = 0;
  Clock::time_point next_{};
};

}  // namespace vdj
