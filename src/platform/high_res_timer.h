// Periodic timer with millisecond deadlines whose ticks run on the UI thread without drift.
#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vdj {

// A helper thread sleeps to each deadline and posts one queued call; the UI
// thread then runs every tick that fell due (at most `maxCatchUp` per call,
// then it yields to other events and continues), so no tick is lost to a
// busy moment and ticks never overlap window events. Each deadline is the
// previous deadline plus the interval in force, never "now" plus it.
class HighResTimer : public QObject {
  Q_OBJECT

 public:
  using Clock = std::chrono::steady_clock;

  explicit HighResTimer(QObject* parent = nullptr);
  ~HighResTimer() override;

  void setInterval(int ms);  // takes effect from the next deadline
  int interval() const;
  void setEnabled(bool on);
  bool isEnabled() const;
  // Backlog beyond this many intervals is dropped instead of replayed.
  void setMaxBacklog(int intervals);
  void setMaxCatchUp(int ticksPerCall);

  Clock::time_point nextDeadline() const;

 signals:
  void timeout();

 private:
  void threadMain();
  void dispatch();

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::chrono::milliseconds interval_{1};
  bool enabled_ = false;
  bool stop_ = false;
  bool pending_ = false;
  int maxCatchUp_ = 50;
  int maxBacklog_ = 1000;
  Clock::time_point next_{};
  std::thread thread_;
};

}  // namespace vdj
