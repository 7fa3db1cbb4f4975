// Tempo source of the show: manual beat clock, tap tempo, audio beats and the measured audio tempo.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/tempo_sync.h"
#include "storage/settings.h"

namespace vdj {

// Time stamps in tenths of a millisecond.
using Stamp10 = std::int64_t;

// Where the beat manager's beats and requests go; every hook does nothing unless overridden.
class BeatOutputs {
 public:
  virtual ~BeatOutputs() = default;
  // Clock mode of group 1..3: 1 Timer OFF, 2 Beat Audio, 3 Beat BPM, 4 Timer ON.
  virtual int GroupClockMode(int /*group*/) const { return 1; }
  // GroupBeatBpm[1..3] := bpm10.
  virtual void SetGroupBeatBpm(int /*bpm10*/) {}
  virtual void BeatTrigger(int /*group*/) {}
  // Devices whose beat mode is audio beat step with this tempo.
  virtual void BeatTick(int /*bpm10*/) {}
  virtual void FlashBeatLamp(int /*ms*/) {}
  // The manual clock's timer: enabled flag and the interval of its next tick.
  virtual void ManualTimer(bool /*enabled*/, int /*intervalMs*/) {}
  // The tempo display shows `bpm10` as "000.0".
  virtual void ShowTempo(int /*bpm10*/) {}
  // Audio capture and analysis on and off, with the display timer.
  virtual void StartAudio() {}
  virtual void StopAudio() {}
  // Something visible changed: Start/Stop caption, audio indicator, preset captions.
  virtual void StateChanged() {}
  // A tempo set in the console, for a joined session to take over.
  virtual void PublishTempo(int /*bpm10*/) {}
  // While a session steers the clock: its beat at the manual timer's last deadline and its tempo.
  virtual bool SessionBeat(double& /*beat*/, double& /*bpm*/) const { return false; }
  // The console's tempo and its beats, for gear that follows a MIDI clock from the console.
  virtual void ClockOutTempo(int /*bpm10*/) {}
  virtual void ClockOutBeat() {}
  // The steady-clock time (ns) of the manual timer's last deadline, while the timer runs.
  virtual bool ManualTickNs(std::int64_t& /*ns*/) const { return false; }
};

class BeatManager {
 public:
  explicit BeatManager(BeatOutputs* out = nullptr);
  void SetOutputs(BeatOutputs* out);

  // Presets "ManBeat1".."ManBeat4", limited to 20..3500.
  void ApplySettings(const AudioSettings& s);
  void StoreSettings(AudioSettings& s) const;

  void SetBeatTempo(int bpm10);
  void ManBeatTimerTimer();
  void AudioBeat(Stamp10 now);
  void TrackAudioTempo(Stamp10 now);
  // A new estimate of the tempo tracker (BPM x 10); it drives the audio tempo when that is its source.
  void TrackerTempo(int bpm10);
  // How clearly the tracker hears a beat right now (percent).
  void TrackerConfidence(int confidence);
  // What drives AudioBpm10 and DetectedBpm10: kTempoFromBeats (the average of the beat intervals)
  // or kTempoFromTracker.
  static constexpr int kTempoFromBeats = 0, kTempoFromTracker = 1;
  void SetAudioTempoMethod(int source);
  // The music's beats on the steady clock (ns): one at `beatNs`, then one every `periodNs`. While audio
  // is live the manual clock aims its ticks at them, so "Beat BPM" steps land on the music's beats.
  void SetBeatGrid(std::int64_t beatNs, double periodNs);
  void ForgetBeatGrid() { gridKnown_ = false; }
  bool BeatGridKnown() const { return gridKnown_; }
  std::int64_t BeatGridNs() const { return gridBeatNs_; }
  double BeatGridPeriodNs() const { return gridPeriodNs_; }
  // A step is due this long before the beat: the engine's tick and the output plug-ins take about as long.
  static constexpr std::int64_t kStepLeadNs = 1'500'000;
  // For this long after the first grid of the music (the first seconds of an estimate) the clock
  // takes each grid whole; after that it glides.
  static constexpr std::int64_t kAcquireNs = 4'000'000'000;
  int AudioTempoMethod() const { return tempoSource_; }
  void TapSync(Stamp10 now);
  void Tab(Stamp10 now);  // "Tab": an audio beat while audio is on, else one manual beat
  void BeatTempoStep(bool up);
  void ButtonStart1Click();
  void ImgButtonAudioLiveClick();
  // The input changed while capture could not be started: back to idle.
  void ResetToIdle();
  // Tempo entry: returns the text the edit shows after the rules (the value is applied).
  std::string MaskEditChange(const std::string& text);
  void PresetClick(int k);
  // Drop on preset k; only the tempo display is accepted as a source.
  void PresetDrop(int k, bool sourceIsTempoDisplay);

  // What drives the tempo; Link and MIDI clock hold it until switched back.
  TempoSource Source() const { return source_; }
  void SetSource(TempoSource s);
  // Link joined: the clock runs, steered onto the session's beats.
  void FollowSession(double bpm);
  // A tempo from outside (session or clock), not published back.
  void FollowTempo(double bpm);
  // One beat of an outside clock: the steps the manual clock would make, without its timer.
  void ClockBeat();
  // MIDI clock on: its pulses step and set the tempo, the manual clock stops. Off keeps the tempo.
  void FollowMidiClock(bool on);
  // 0xF8 clock, 0xFA Start, 0xFB Continue, 0xFC Stop at host time `micros`; others are ignored.
  void MidiClockMessage(std::uint8_t status, std::int64_t micros);
  // The MIDI input chosen for the clock, kept in the settings.
  const std::string& MidiClockDevice() const { return midiClockDev_; }
  void SetMidiClockDevice(const std::string& name) { midiClockDev_ = name; }
  // The MIDI outputs that are sent the console's clock; kept while one is unplugged.
  const std::vector<std::string>& ClockOutputs() const { return clockOuts_; }
  void SetClockOutputs(std::vector<std::string> names) { clockOuts_ = std::move(names); }

  bool ManualBeatOn() const { return manualBeatOn_; }
  bool TimerEnabled() const { return timerEnabled_; }
  int TimerInterval() const { return timerInterval_; }
  bool AudioLive() const { return audioLive_; }
  int BeatBpm10() const { return beatBpm10_; }
  int BeatMs() const { return beatMs_; }
  int BeatTenths() const { return beatTenths_; }
  int BeatTenthPhase() const { return tenthPhase_; }
  int AudioBpm10() const { return audioBpm10_; }
  int DetectedBpm10() const { return detectedBpm10_; }
  // The average of the beat intervals, updated on the 8th and every 16th beat, whatever the source.
  int AverageBpm10() const { return averageBpm10_; }
  // The tempo tracker's last estimate; 0 before the first.
  int TrackerBpm10() const { return trackerBpm10_; }
  int TrackerConfidence() const { return trackerConfidence_; }
  int Preset(int k) const { return presets_[static_cast<std::size_t>(k - 1)]; }
  int AudioCount() const { return audioCount_; }
  int TapCount() const { return tapCount_; }

 private:
  void StopAudioHere();
  void TimerOn();
  void TimerOff();
  void Show();
  void Step();
  void PlanInterval();
  void Chosen(TempoSource s);
  void TakeAudioTempo(int bpm10);

  BeatOutputs* out_;
  BeatOutputs none_;
  TempoSource source_ = TempoSource::Manual;
  bool following_ = false;
  MidiClockFollower midiClock_;
  std::string midiClockDev_;
  std::vector<std::string> clockOuts_;
  bool manualBeatOn_ = false;
  bool timerEnabled_ = false;
  int timerInterval_ = 500;
  bool audioLive_ = false;
  int beatBpm10_ = 1200;
  int beatMs_ = 500;
  int beatTenths_ = 0;
  int tenthPhase_ = 1;
  int audioBpm10_ = 1200;
  int detectedBpm10_ = 1200;
  int averageBpm10_ = 1200;
  int trackerBpm10_ = 0;
  int trackerConfidence_ = 0;
  int tempoSource_ = kTempoFromTracker;
  std::array<int, 4> presets_{300, 600, 1200, 2500};
  std::array<int, 10> tapTempos_{};
  int tapCount_ = 0, tapPos_ = 0;
  Stamp10 tapStamp_ = 0;
  bool haveTapStamp_ = false;
  bool gridKnown_ = false;
  std::int64_t acquireUntilNs_ = 0;  // ticks before this take the grid whole
  std::int64_t gridBeatNs_ = 0;
  double gridPeriodNs_ = 0;
  std::array<int, 16> audioTempos_{};
  int audioCount_ = 0, audioPos_ = 0;
  Stamp10 audioStamp_ = 0;
  bool haveAudioStamp_ = false;
};

// "000.0" with the given decimal separator.
std::string TempoText(int bpm10, char separator = '.');
// Whether a wheel turn at screen point (x, y) is over the tempo display of a main window at (left, top).
bool WheelOverTempoDisplay(int x, int y, int left, int top);
// Time stamp of the end of buffer b (from 0) on the sample clock.
Stamp10 BufferStamp(std::int64_t buffer);
// Time stamp of a count of samples on the sample clock.
Stamp10 SampleStamp(std::int64_t samples);

}  // namespace vdj
