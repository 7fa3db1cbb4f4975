// The buffer handler that joins the analysis and the beat manager, timed by the capture's sample clock.
#pragma once

#include <cstdint>
#include <functional>

#include "sound/audio_analysis.h"
#include "sound/beat_manager.h"
#include "sound/beat_phase.h"
#include "sound/tempo_tracker.h"

namespace vdj {

class SoundToLight {
 public:
  explicit SoundToLight(BeatOutputs* outputs = nullptr) : beats_(outputs) {}

  void ApplySettings(const AudioSettings& s) {
    analyser_.ApplySettings(s);
    beats_.ApplySettings(s);
  }

  AudioAnalyser& Analyser() { return analyser_; }
  BeatManager& Beats() { return beats_; }
  TempoTracker& Tracker() { return tracker_; }

  // Whether the beat manager's window is showing; beats reach it only then.
  bool beatManagerVisible = true;
  // Each beat of any band (buffer index from 0, band 1..3), for lamps and listings.
  std::function<void(std::int64_t buffer, int band)> onBandBeat;
  // The gain bar moved (the audio control dialog mirrors it).
  std::function<void(int gain)> onGainChanged;

  // Analyses buffer `buffer` (counted from 0 since capture began) whose last sample ends the
  // sample clock at `samplesEnd`; a beat of the selected band goes to the beat manager. With the
  // buffer's arrival on the steady clock (`arrivedNs` > 0) the music's beat grid goes there too.
  void Bufferfull(const std::uint8_t* samples, std::int64_t buffer, std::int64_t samplesEnd, std::int64_t arrivedNs = 0) {
    if (buffer == 0) {
      clock_.Reset();
      grid_.Reset();
      beats_.ForgetBeatGrid();
    }
    if (arrivedNs > 0) clock_.Add(samplesEnd, arrivedNs);
    const int gainBefore = analyser_.GainPosition();
    const unsigned fired = analyser_.AnalyseBuffer(samples);
    if (analyser_.GainPosition() != gainBefore && onGainChanged) onGainChanged(analyser_.GainPosition());
    for (int k = 1; k <= kBeatBands; ++k) {
      if (!(fired & (1u << (k - 1)))) continue;
      if (onBandBeat) onBandBeat(buffer, k);
      if (beatManagerVisible && k == analyser_.SelectedBand()) beats_.AudioBeat(SampleStamp(samplesEnd));
    }
    // The tracker hears the input itself, before the gain, so the auto level does not disturb it.
    const bool newTempo = tracker_.AddBuffer(samples, kAudioBufferSamples);
    if (!beatManagerVisible) return;
    if (newTempo) beats_.TrackerTempo(tracker_.Bpm10());
    beats_.TrackerConfidence(tracker_.Confidence());
    if (++phaseBuffers_ >= kPhaseBuffers && tracker_.Bpm10() > 0 && clock_.Known()) {
      phaseBuffers_ = 0;
      const BeatPhase::Grid g = BeatPhase::Find(tracker_.Envelope(), tracker_.LowEnvelope(),
                                                samplesEnd - tracker_.SamplesSinceFrame(), TempoTracker::kHop,
                                                tracker_.Bpm10() / 10.0, &grid_.Held());
      const BeatPhase::Grid held = grid_.Take(g);
      if (held.found) beats_.SetBeatGrid(clock_.NsAt(held.beatSample), held.periodSamples * 1e9 / 44100.0);
    }
  }

  const SampleClock& Clock() const { return clock_; }

 private:
  AudioAnalyser analyser_;
  BeatManager beats_;
  TempoTracker tracker_;
  SampleClock clock_;
  BeatGridFilter grid_;
  static constexpr int kPhaseBuffers = 4;  // the grid is placed again every 4 buffers (93 ms)
  int phaseBuffers_ = 0;
};

}  // namespace vdj
