// One timerfd per thread, watched by the event loop, runs the due ticks of every HighResTimer.
#include "platform/high_res_timer.h"

#include <QPointer>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vdj {

class TimerHub {
 public:
  static TimerHub* Acquire(HighResTimer* t) {
    if (!current_) current_ = new TimerHub;
    current_->timers_.push_back(t);
    return current_;
  }

  void Release(HighResTimer* t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
    if (!timers_.empty()) {
      Rearm();
      return;
    }
    if (current_ == this) current_ = nullptr;
    // A hub still running ticks further up the stack deletes itself when it returns.
    if (depth_ == 0)
      delete this;
    else
      orphaned_ = true;
  }

  // Deadlines start on one grid of whole milliseconds; all intervals are whole milliseconds, so the
  // timers of a thread stay in step and are served by one wake-up (the engine's) instead of several.
  HighResTimer::Clock::time_point OnGrid(HighResTimer::Clock::time_point t) const {
    const auto since = t - epoch_;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(since);
    return epoch_ + ms;
  }
  HighResTimer::Clock::time_point GridAtOrBefore(HighResTimer::Clock::time_point t) const {
    return epoch_ + std::chrono::floor<std::chrono::milliseconds>(t - epoch_);
  }

  // Arms the timerfd for the earliest moment a tick must run (its deadline plus its tolerance), or
  // disarms it; every tick due by then runs in that wake-up.
  void Rearm() {
    if (fd_ < 0) return;
    bool any = false;
    HighResTimer::Clock::time_point earliest{};
    for (HighResTimer* t : timers_) {
      if (!t->enabled_ || t->inTick_) continue;
      const auto latest = t->next_ + t->tolerance_;
      if (!any || latest < earliest) earliest = latest;
      any = true;
    }
    if (any == armed_ && (!any || earliest == armedFor_)) return;
    itimerspec wake{};
    if (any) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(earliest.time_since_epoch()).count();
      // Zero would disarm; a deadline at the clock's origin cannot occur, but keep it armed anyway.
      wake.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
      wake.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
      if (wake.it_value.tv_sec == 0 && wake.it_value.tv_nsec == 0) wake.it_value.tv_nsec = 1;
    }
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &wake, nullptr);
    armed_ = any;
    armedFor_ = earliest;
  }

 private:
  TimerHub() {
    // steady_clock is CLOCK_MONOTONIC on Linux, so deadlines pass through unchanged.
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) {
      std::perror("timerfd_create");
      return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { Run(); });
  }

  ~TimerHub() {
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
  }

  // Runs every tick that fell due, earliest deadline first, a bounded number per timer.
  void Run() {
    std::uint64_t expirations = 0;
    if (::read(fd_, &expirations, sizeof expirations) < 0) {
      // EAGAIN: a nested event loop already ran these ticks.
    }
    armed_ = false;
    ++depth_;
    std::vector<std::pair<HighResTimer*, int>> runs;
    for (;;) {
      const auto now = HighResTimer::Clock::now();
      HighResTimer* due = nullptr;
      for (HighResTimer* t : timers_) {
        if (!t->enabled_ || t->inTick_) continue;
        // Hopelessly behind: one tick now instead of a replay of the missed ones.
        if (t->next_ + t->interval_ * t->maxBacklog_ < now) t->next_ = GridAtOrBefore(now);
        if (t->next_ > now) continue;
        auto it = std::find_if(runs.begin(), runs.end(), [t](const auto& r) { return r.first == t; });
        if (it != runs.end() && it->second >= t->maxCatchUp_) continue;
        if (!due || t->next_ < due->next_) due = t;
      }
      if (!due) break;
      auto it = std::find_if(runs.begin(), runs.end(), [due](const auto& r) { return r.first == due; });
      if (it == runs.end())
        runs.emplace_back(due, 1);
      else
        ++it->second;
      due->next_ += due->interval_;
      ++due->ticks_;
      due->inTick_ = true;
      QPointer<HighResTimer> alive(due);
      emit due->timeout();  // may change intervals, switch timers, create or delete them
      if (alive) alive->inTick_ = false;
      if (orphaned_) break;
    }
    --depth_;
    if (orphaned_) {
      if (depth_ == 0) delete this;
      return;
    }
    // A timer still behind is due at once: the event loop serves other events first, then comes back.
    Rearm();
  }

  static thread_local TimerHub* current_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::vector<HighResTimer*> timers_;
  bool armed_ = false;
  HighResTimer::Clock::time_point armedFor_{};
  int depth_ = 0;
  bool orphaned_ = false;
  const HighResTimer::Clock::time_point epoch_ = HighResTimer::Clock::now();
};

thread_local TimerHub* TimerHub::current_ = nullptr;

HighResTimer::HighResTimer(QObject* parent) : QObject(parent), hub_(TimerHub::Acquire(this)) {}

HighResTimer::~HighResTimer() { hub_->Release(this); }

void HighResTimer::setInterval(int ms) {
  const std::chrono::milliseconds old = interval_;
  interval_ = std::chrono::milliseconds(std::max(ms, 1));
  if (!enabled_ || old == interval_) return;
  // The next deadline counts from the last one, so a new tempo applies from the last step.
  next_ = next_ - old + interval_;
  if (!inTick_ && next_ < Clock::now()) next_ = hub_->OnGrid(Clock::now());
  hub_->Rearm();
}

void HighResTimer::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on) next_ = hub_->OnGrid(Clock::now() + interval_);
  hub_->Rearm();
}

void HighResTimer::setMaxBacklog(int intervals) { maxBacklog_ = std::max(intervals, 1); }

void HighResTimer::setMaxCatchUp(int ticksPerCall) { maxCatchUp_ = std::max(ticksPerCall, 1); }

void HighResTimer::setTolerance(int ms) {
  tolerance_ = std::chrono::milliseconds(std::max(ms, 0));
  hub_->Rearm();
}

}  // namespace vdj
