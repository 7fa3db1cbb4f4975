// The beat manager's manual clock following a Link session: phase at each tick, tempo and peers.
#include "platform/link_clock.h"

#include <QTimer>

#include <chrono>
#include <cmath>

#include "platform/high_res_timer.h"

namespace vdj {

// poll_ belongs to this object through its Qt parent; it runs only between Join and Leave.
LinkClock::LinkClock(BeatManager& beats, HighResTimer& timer, QObject* parent)
    : QObject(parent), beats_(beats), timer_(timer), poll_(new QTimer(this)) {
  poll_->setInterval(50);
  connect(poll_, &QTimer::timeout, this, &LinkClock::Poll);
}

LinkClock::~LinkClock() = default;

void LinkClock::Join() {
  // BeatBpm10 is tenths of a BPM, so 1285 joins the session at 128.5.
  session_.Join(beats_.BeatBpm10() / 10.0);
  poll_->start();
  // Polling at once means a session that is ready right away is followed without waiting 50 ms.
  Poll();
}

void LinkClock::Leave() {
  session_.Leave();
  poll_->stop();
  following_ = false;
  peers_ = 0;
  // The source goes back to Manual only if Link held it; any other source is left alone.
  if (beats_.Source() == TempoSource::Link) beats_.SetSource(TempoSource::Manual);
  if (onChanged) onChanged();
}

bool LinkClock::SessionBeat(double& beat, double& bpm) const {
  if (!following_ || !timer_.isEnabled()) return false;
  // The timer's last deadline, moved onto the session's host clock.
  const auto sinceDeadline = std::chrono::duration_cast<std::chrono::microseconds>(
      HighResTimer::Clock::now() - (timer_.nextDeadline() - std::chrono::milliseconds(timer_.interval())));
  // Example: now 3 ms past the last deadline asks the session for the beat 3000 µs before its now.
  return session_.BeatAt(session_.NowMicros() - sinceDeadline.count(), beat, bpm);
}

void LinkClock::PublishTempo(int bpm10) {
  // Nothing is published before the session is ready.
  if (following_) session_.PublishTempo(bpm10 / 10.0);
}

void LinkClock::Poll() {
  double beat = 0, bpm = 0;
  if (!session_.BeatAt(session_.NowMicros(), beat, bpm)) return;
  // Tempo compares in rounded tenths: 127.96 BPM gives 1280, equal to a stored 1280, so no change.
  const bool changed = !following_ || session_.Peers() != peers_ || std::lround(bpm * 10) != beats_.BeatBpm10();
  peers_ = session_.Peers();
  // The first ready poll calls FollowSession; later polls only call FollowTempo.
  if (!following_) {
    following_ = true;
    beats_.FollowSession(bpm);
  } else {
    beats_.FollowTempo(bpm);
  }
  if (changed && onChanged) onChanged();
}

}  // namespace vdj
