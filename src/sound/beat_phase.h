// Where the music's beats lie: the phase of a known tempo in an onset envelope, and the capture's
// sample clock carried over to the steady clock, so that a beat clock can aim at the coming beats.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vdj {

// The phase of a beat grid of known period in an onset envelope (frames of `hop` samples).
class BeatPhase {
 public:
  struct Grid {
    bool found = false;
    double beatSample = 0;    // sample (on the capture's clock) of a beat of the music
    double periodSamples = 0;  // samples per beat
    double strength = 0;       // how far the best phase stands above the average one (1 = not at all)
  };

  // `envelope` oldest first; its newest frame's window ends at sample `newestFrameEnd`. `low`, when
  // not empty, is the envelope of the low band, frame for frame: it weighs as much as the whole band,
  // so that kicks and snares on the beat outweigh hats on the off-beat. A grid whose phase does not
  // stand out is not found. With `held` (the grid followed so far) a phase near it is kept unless
  // another one scores kSwitchRatio times as much.
  static Grid Find(const std::vector<double>& envelope, const std::vector<double>& low, std::int64_t newestFrameEnd,
                   int hop, double bpm, const Grid* held = nullptr);
  static constexpr double kSwitchRatio = 1.5;
  static constexpr double kKeepWithin = 0.1;  // of a beat either side of the held phase

  // Envelope frames whose window ends this many samples after an onset show it most (measured on
  // recorded drums); the grid is shifted back by it.
  static constexpr double kOnsetLagSamples = 310;
  // Beats further back than this weigh less and less; seconds of envelope used at most.
  static constexpr double kMemorySeconds = 8.0;
};

// The grid the clock follows: a new placement close to the one held refines it; one far from it (a
// pushed bar, a fill, the off-beat for a moment) is taken only when it holds for several placements.
class BeatGridFilter {
 public:
  static constexpr double kNear = 0.12;  // of a beat
  static constexpr int kConfirm = 3;

  // The grid to follow after placement `g`; not found until a first grid was found.
  BeatPhase::Grid Take(const BeatPhase::Grid& g);
  void Reset() { held_ = {}, challenger_ = {}, count_ = 0; }
  const BeatPhase::Grid& Held() const { return held_; }

 private:
  BeatPhase::Grid held_, challenger_;
  int count_ = 0;
};

// Sample clock to steady clock: the earliest arrival of a sample, over the last buffers. A buffer that
// arrives late (a busy machine) moves nothing; the least delayed one says when the sound was there.
class SampleClock {
 public:
  static constexpr int kWindow = 256;  // buffers, about 6 s

  // A buffer whose last sample is `samplesEnd` arrived at `arrivedNs` (steady clock).
  void Add(std::int64_t samplesEnd, std::int64_t arrivedNs);
  void Reset() { count_ = 0; head_ = 0; }
  bool Known() const { return count_ > 0; }
  // Steady-clock time at which sample `sample` sounded.
  std::int64_t NsAt(double sample) const;

 private:
  std::array<std::int64_t, kWindow> offsets_{};  // arrival minus the sample's place on the clock, ns
  int count_ = 0, head_ = 0;
  std::int64_t offset_ = 0;
};

}  // namespace vdj
