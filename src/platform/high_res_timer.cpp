// Deadline thread plus queued dispatch on the owner's thread.
#include "platform/high_res_timer.h"

#include <QMetaObject>

#include <algorithm>

namespace vdj {

HighResTimer::HighResTimer(QObject* parent) : QObject(parent) {
  thread_ = std::thread([this] { threadMain(); });
}

HighResTimer::~HighResTimer() {
  {
    std::lock_guard lk(m_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void HighResTimer::setInterval(int ms) {
  std::lock_guard lk(m_);
  interval_ = std::chrono::milliseconds(std::max(ms, 1));
}

int HighResTimer::interval() const {
  std::lock_guard lk(m_);
  return static_cast<int>(interval_.count());
}

void HighResTimer::setEnabled(bool on) {
  {
    std::lock_guard lk(m_);
    if (on == enabled_) return;
    enabled_ = on;
    if (on) next_ = Clock::now() + interval_;
  }
  cv_.notify_all();
}

bool HighResTimer::isEnabled() const {
  std::lock_guard lk(m_);
  return enabled_;
}

void HighResTimer::setMaxBacklog(int intervals) {
  std::lock_guard lk(m_);
  maxBacklog_ = std::max(intervals, 1);
}

void HighResTimer::setMaxCatchUp(int ticksPerCall) {
  std::lock_guard lk(m_);
  maxCatchUp_ = std::max(ticksPerCall, 1);
}

HighResTimer::Clock::time_point HighResTimer::nextDeadline() const {
  std::lock_guard lk(m_);
  return next_;
}

void HighResTimer::threadMain() {
  std::unique_lock lk(m_);
  while (!stop_) {
    if (!enabled_) {
      cv_.wait(lk);
      continue;
    }
    if (pending_) {  // the UI thread has not caught up yet
      cv_.wait(lk);
      continue;
    }
    const auto deadline = next_;
    if (Clock::now() < deadline) {
      cv_.wait_until(lk, deadline);
      continue;
    }
    pending_ = true;
    QMetaObject::invokeMethod(this, &HighResTimer::dispatch, Qt::QueuedConnection);
  }
}

void HighResTimer::dispatch() {
  std::unique_lock lk(m_);
  int ran = 0;
  while (enabled_ && next_ <= Clock::now() && ran < maxCatchUp_) {
    next_ += interval_;
    ++ran;
    lk.unlock();
    emit timeout();  // may change the interval or disable the timer
    lk.lock();
  }
  const auto now = Clock::now();
  if (enabled_ && next_ + interval_ * maxBacklog_ < now) next_ = now;  // hopelessly behind
  if (enabled_ && next_ <= now) {
    // Still behind: continue after the events queued meanwhile.
    QMetaObject::invokeMethod(this, &HighResTimer::dispatch, Qt::QueuedConnection);
    return;
  }
  pending_ = false;
  lk.unlock();
  cv_.notify_all();
}

}  // namespace vdj
