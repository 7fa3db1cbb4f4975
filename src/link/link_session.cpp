// A Link session on the local network: join and leave without waiting, tempo and beat phase.
#include "link/link_session.h"

#include <ableton/Link.hpp>
#include <chrono>

#include "sound/tempo_sync.h"

namespace vdj {

namespace {
ableton::Link::Clock& HostClock() {
  static ableton::Link::Clock clock;
  return clock;
}
}  // namespace

LinkSession::LinkSession() = default;

LinkSession::~LinkSession() {
  std::lock_guard<std::mutex> lock(startMutex_);
  if (starter_.joinable()) starter_.join();
  if (owned_) owned_->enable(false);
}

void LinkSession::Join(double bpm) {
  {
    std::lock_guard<std::mutex> sync(enableMutex_);
    wanted_ = true;
    if (ableton::Link* l = link_.load()) {
      l->enable(true);  // only flags the network thread
      return;
    }
  }
  std::unique_lock<std::mutex> lock(startMutex_, std::try_to_lock);
  if (!lock.owns_lock() || starter_.joinable()) return;  // a join is already under way
  // Creating the session object opens sockets and threads: not on the caller's thread.
  starter_ = std::thread([this, bpm] {
    owned_ = std::make_unique<ableton::Link>(bpm);
    link_.store(owned_.get());
    std::lock_guard<std::mutex> sync(enableMutex_);
    owned_->enable(wanted_.load());  // the last Join or Leave while this ran
  });
}

void LinkSession::Leave() {
  std::lock_guard<std::mutex> sync(enableMutex_);
  wanted_ = false;
  if (ableton::Link* l = link_.load()) l->enable(false);
}

bool LinkSession::Ready() const {
  ableton::Link* l = link_.load();
  return l && wanted_ && l->isEnabled();
}

std::int64_t LinkSession::NowMicros() const { return HostClock().micros().count(); }

bool LinkSession::BeatAt(std::int64_t micros, double& beat, double& bpm) const {
  if (!Ready()) return false;
  const auto state = link_.load()->captureAppSessionState();
  beat = state.beatAtTime(std::chrono::microseconds(micros), kLinkQuantum);
  bpm = state.tempo();
  return true;
}

bool LinkSession::TimeAtBeat(double beat, std::int64_t& micros) const {
  if (!Ready()) return false;
  const auto state = link_.load()->captureAppSessionState();
  micros = state.timeAtBeat(beat, kLinkQuantum).count();
  return true;
}

void LinkSession::PublishTempo(double bpm) {
  if (!Ready()) return;
  ableton::Link* l = link_.load();
  auto state = l->captureAppSessionState();
  if (std::abs(state.tempo() - bpm) < 1e-6) return;
  state.setTempo(bpm, l->clock().micros());
  l->commitAppSessionState(state);
}

int LinkSession::Peers() const {
  if (!Ready()) return 0;
  return static_cast<int>(link_.load()->numPeers());
}

}  // namespace vdj
