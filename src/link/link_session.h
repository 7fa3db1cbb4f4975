// A Link session on the local network: join and leave without waiting, tempo and beat phase.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace ableton {
class Link;
}

namespace vdj {

class LinkSession {
 public:
  LinkSession();
  ~LinkSession();  // waits for a join still under way
  LinkSession(const LinkSession&) = delete;
  LinkSession& operator=(const LinkSession&) = delete;

  // Returns at once; the network side starts on a thread of its own. `bpm` is our tempo
  // until a peer's is found.
  void Join(double bpm);
  // Returns at once; the session's last tempo stays with the caller.
  void Leave();
  bool Wanted() const { return wanted_; }
  // Joined and ready for the calls below.
  bool Ready() const;

  // The host clock the session's times are in, microseconds.
  std::int64_t NowMicros() const;
  // The beat at host time `micros` (bars of 4 beats) and the tempo; false unless ready.
  bool BeatAt(std::int64_t micros, double& beat, double& bpm) const;
  // Host time of `beat`; false unless ready.
  bool TimeAtBeat(double beat, std::int64_t& micros) const;
  // Our tempo for the session from now on, the beat under way kept.
  void PublishTempo(double bpm);
  int Peers() const;

 private:
  std::atomic<bool> wanted_{false};
  std::atomic<ableton::Link*> link_{nullptr};
  std::unique_ptr<ableton::Link> owned_;
  std::thread starter_;
  std::mutex startMutex_;
  std::mutex enableMutex_;  // wanted_ and the session's enabled flag change together
};

}  // namespace vdj
