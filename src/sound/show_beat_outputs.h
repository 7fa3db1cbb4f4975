// The beat manager's outputs on the show: group clock modes and beat tempo in the console state,
// the rest handed to whoever connects (group clocks, controller window, lamp, timer, audio input).
#pragma once

#include <cstdint>
#include <functional>

#include "model/run_state.h"
#include "sound/audio_analysis.h"
#include "sound/beat_manager.h"

namespace vdj {

class ShowBeatOutputs : public BeatOutputs {
 public:
  explicit ShowBeatOutputs(ConsoleState& console) : console_(console) {}

  std::function<void(int group)> beatTrigger;
  std::function<void(int bpm10)> beatTick;
  std::function<void(int ms)> flashBeatLamp;
  std::function<void(bool enabled, int intervalMs)> manualTimer;
  std::function<void(int bpm10)> showTempo;
  std::function<void()> startAudio, stopAudio, stateChanged;
  std::function<void(int bpm10)> publishTempo;
  std::function<bool(double& beat, double& bpm)> sessionBeat;
  std::function<void(int bpm10)> clockOutTempo;
  std::function<void()> clockOutBeat;
  std::function<bool(std::int64_t& ns)> manualTickNs;

  int GroupClockMode(int g) const override { return console_.GroupClockMode[static_cast<std::size_t>(g)]; }
  void SetGroupBeatBpm(int bpm10) override {
    for (std::size_t g = 1; g <= kGroups; ++g) console_.GroupBeatBpm[g] = bpm10;
  }
  void BeatTrigger(int g) override { if (beatTrigger) beatTrigger(g); }
  void BeatTick(int bpm10) override { if (beatTick) beatTick(bpm10); }
  void FlashBeatLamp(int ms) override { if (flashBeatLamp) flashBeatLamp(ms); }
  void ManualTimer(bool on, int ms) override { if (manualTimer) manualTimer(on, ms); }
  void ShowTempo(int bpm10) override { if (showTempo) showTempo(bpm10); }
  void StartAudio() override { if (startAudio) startAudio(); }
  void StopAudio() override { if (stopAudio) stopAudio(); }
  void StateChanged() override { if (stateChanged) stateChanged(); }
  void PublishTempo(int bpm10) override { if (publishTempo) publishTempo(bpm10); }
  bool SessionBeat(double& beat, double& bpm) const override { return sessionBeat && sessionBeat(beat, bpm); }
  void ClockOutTempo(int bpm10) override { if (clockOutTempo) clockOutTempo(bpm10); }
  void ClockOutBeat() override { if (clockOutBeat) clockOutBeat(); }
  bool ManualTickNs(std::int64_t& ns) const override { return manualTickNs && manualTickNs(ns); }

 private:
  ConsoleState& console_;
};

// One tick of the analogue level timer into the engine's AudioAnalogLevel[1..4]; returns the next interval in ms.
inline int AnalogLevelTick(AudioAnalyser& a, ConsoleState& console) {
  return a.AnalogTick(console.AudioAnalogLevel.begin());
}

}  // namespace vdj
