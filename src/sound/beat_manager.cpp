// Tempo source of the show: manual beat clock, tap tempo, audio beats and the measured audio tempo.
#include "sound/beat_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sound/audio_analysis.h"

namespace vdj {

namespace {

constexpr int kTempoMin = 20;
constexpr int kTempoMax = 3500;

// Nearest integer of num / den (den > 0), halves to even, exactly.
std::int64_t DivRoundEven(std::int64_t num, std::int64_t den) {
  // C++ division truncates toward zero, so a negative remainder is moved up by den and q down by
  // one to get the floor first. For example, -7 / 2 gives q = -3 and r = -1, which become r = 1
  // and q = -4. The tie then stays on the even -4, while 7 / 2 rounds up to 4.
  std::int64_t q = num / den, r = num % den;
  if (r < 0) {
    r += den;
    --q;
  }
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  return q;
}

}  // namespace

// A null out falls back to none_, whose hooks all do nothing. The starting tempo of 1200 gives
// beatMs_ 500 and beatTenths_ 0.
BeatManager::BeatManager(BeatOutputs* out) : out_(out ? out : &none_) {
  following_ = true;  // the starting tempo is nobody's choice
  SetBeatTempo(1200);
  following_ = false;
}

void BeatManager::SetOutputs(BeatOutputs* out) { out_ = out ? out : &none_; }

void BeatManager::ApplySettings(const AudioSettings& s) {
  // A stored preset of 0 would divide by zero in SetBeatTempo; presets are held to the tempo entry's range.
  for (std::size_t k = 1; k <= 4; ++k) presets_[k - 1] = std::clamp(s.ManBeat[k], kTempoMin, kTempoMax);
  source_ = TempoSourceFromInt(s.TempoDriver);
  midiClockDev_ = s.MidiClockDev;
  clockOuts_.clear();
  // Splits the newline-separated list, and empty lines are skipped. When no newline remains, find
  // returns npos, so end becomes the size, and at = end + 1 ends the loop.
  for (std::size_t at = 0; at < s.MidiClockOut.size();) {
    const std::size_t end = std::min(s.MidiClockOut.find('\n', at), s.MidiClockOut.size());
    if (end > at) clockOuts_.push_back(s.MidiClockOut.substr(at, end - at));
    at = end + 1;
  }
  SetAudioTempoMethod(s.TempoSource);
}

void BeatManager::StoreSettings(AudioSettings& s) const {
  for (std::size_t k = 1; k <= 4; ++k) s.ManBeat[k] = presets_[k - 1];
  s.TempoDriver = static_cast<int>(source_);
  s.MidiClockDev = midiClockDev_;
  s.MidiClockOut.clear();
  // Joins the names with a newline between each pair and none at the end, so ApplySettings reads
  // back the same list.
  for (const std::string& name : clockOuts_) s.MidiClockOut += (s.MidiClockOut.empty() ? "" : "\n") + name;
  s.TempoSource = tempoSource_;
}

void BeatManager::SetSource(TempoSource s) {
  source_ = s;
  out_->StateChanged();
}

void BeatManager::Chosen(TempoSource s) {
  // An outside source stays in charge; what the console sets is published to it instead.
  if (source_ == TempoSource::Link || source_ == TempoSource::MidiClock || source_ == s) return;
  source_ = s;
  out_->StateChanged();
}

// Joining a session makes sure the manual clock runs and audio is stopped. The timer is restarted
// with the planned interval and not the plain beat length.
void BeatManager::FollowSession(double bpm) {
  source_ = TempoSource::Link;
  FollowTempo(bpm);
  if (!manualBeatOn_) {
    if (audioLive_) StopAudioHere();
    manualBeatOn_ = true;
    TimerOn();
  }
  // The next step lands on the session's next beat, not a beat's length from the last step.
  PlanInterval();
  out_->ManualTimer(true, timerInterval_);
  out_->StateChanged();
}

void BeatManager::FollowTempo(double bpm) {
  // For example, 128.04 BPM becomes 1280. The tempo is set and shown only when that value differs.
  // following_ keeps SetBeatTempo from publishing the tempo back.
  const int bpm10 = static_cast<int>(std::lround(bpm * 10));
  following_ = true;
  if (bpm10 != beatBpm10_) {
    SetBeatTempo(bpm10);
    Show();
  }
  following_ = false;
}

void BeatManager::ClockBeat() { Step(); }

void BeatManager::FollowMidiClock(bool on) {
  if (on) {
    if (audioLive_) StopAudioHere();
    if (manualBeatOn_) {
      manualBeatOn_ = false;
      TimerOff();
    }
    midiClock_ = MidiClockFollower{};
    source_ = TempoSource::MidiClock;
  } else if (source_ == TempoSource::MidiClock) {
    source_ = TempoSource::Manual;
  }
  out_->StateChanged();
}

void BeatManager::MidiClockMessage(std::uint8_t status, std::int64_t micros) {
  // Messages arriving while another source drives the tempo are dropped, so the follower's state
  // is untouched.
  if (source_ != TempoSource::MidiClock) return;
  switch (status) {
    case 0xFA: midiClock_.Start(); break;
    case 0xFB: midiClock_.Continue(); break;
    case 0xFC: midiClock_.Stop(); break;
    case 0xF8: {
      const MidiClockFollower::Result r = midiClock_.Pulse(micros);
      if (r.tempoKnown) FollowTempo(r.bpm);
      if (r.beat) Step();
      break;
    }
    default: break;
  }
}

void BeatManager::PlanInterval() {
  // A session beat wins outright. Otherwise the grid is aimed at only under all four conditions.
  // In every other case timerInterval_ keeps the value its caller set from the tenths pattern.
  double beat = 0, bpm = 0;
  if (out_->SessionBeat(beat, bpm)) {
    timerInterval_ = SteeredIntervalMs(beat, bpm);
    return;
  }
  // The music's own beats, not the last onset heard: the grid's next beat, less the way to the wire.
  std::int64_t tick = 0;
  if (audioLive_ && gridKnown_ && source_ != TempoSource::MidiClock && out_->ManualTickNs(tick)) {
    // While the music's first grids settle the clock moves onto them at once; later corrections glide.
    timerInterval_ = AimedIntervalMs(tick, gridBeatNs_ - kStepLeadNs, gridPeriodNs_, tick < acquireUntilNs_);
  }
}

void BeatManager::SetBeatGrid(std::int64_t beatNs, double periodNs) {
  // The negated test also rejects NaN. The acquire window opens only on the first grid after the
  // grid was forgotten.
  if (!(periodNs > 0)) return;
  if (!gridKnown_) acquireUntilNs_ = beatNs + kAcquireNs;
  gridBeatNs_ = beatNs;
  gridPeriodNs_ = periodNs;
  gridKnown_ = true;
}

void BeatManager::SetAudioTempoMethod(int source) {
  // Any value other than kTempoFromBeats selects the tracker.
  tempoSource_ = source == kTempoFromBeats ? kTempoFromBeats : kTempoFromTracker;
  out_->StateChanged();
}

void BeatManager::TakeAudioTempo(int bpm10) {
  // The beat tempo follows audio only while the manual timer runs. The audio and detected tempos
  // are updated in every case.
  if (timerEnabled_) {
    Chosen(TempoSource::Audio);
    SetBeatTempo(bpm10);
    Show();
  }
  audioBpm10_ = bpm10;
  detectedBpm10_ = bpm10;
  out_->StateChanged();
}

void BeatManager::TrackerTempo(int bpm10) {
  if (bpm10 <= 0) return;
  trackerBpm10_ = bpm10;
  if (tempoSource_ == kTempoFromTracker) {
    TakeAudioTempo(bpm10);
  } else {
    out_->StateChanged();
  }
}

void BeatManager::TrackerConfidence(int confidence) {
  if (confidence == trackerConfidence_) return;
  trackerConfidence_ = confidence;
  out_->StateChanged();
}

void BeatManager::SetBeatTempo(int bpm10) {
  // For example, 1280 gives 468.75 ms, so beatMs_ is 468 and beatTenths_ is RoundEven(7.5) = 8.
  // Eight of every ten ticks then last 469 ms and two last 468, totalling 4688 ms.
  bpm10 = std::clamp(bpm10, kTempoMin, kTempoMax);
  beatBpm10_ = bpm10;
  const double ms = 600000.0 / bpm10;
  beatMs_ = static_cast<int>(ms);
  beatTenths_ = static_cast<int>(RoundEven(ms * 10 - beatMs_ * 10));
  // A running clock takes the new beat from its last beat on, in phase with the tenths pattern.
  // A joined session takes the tempo before the clock is steered by it.
  if (!following_) out_->PublishTempo(bpm10);
  // With tenthPhase_ in 1..10, a beatTenths_ of 0 makes every tick exactly beatMs_.
  timerInterval_ = tenthPhase_ <= beatTenths_ ? beatMs_ + 1 : beatMs_;
  PlanInterval();
  if (timerEnabled_) out_->ManualTimer(true, timerInterval_);
  out_->ClockOutTempo(bpm10);
}

void BeatManager::Show() { out_->ShowTempo(beatBpm10_); }

void BeatManager::TimerOn() {
  timerEnabled_ = true;
  out_->ManualTimer(true, timerInterval_);
}

void BeatManager::TimerOff() {
  timerEnabled_ = false;
  out_->ManualTimer(false, timerInterval_);
}

void BeatManager::ManBeatTimerTimer() {
  // When the clock has been switched off, the timer stops, but this tick still makes its step.
  if (!manualBeatOn_) {
    TimerOff();
    out_->StateChanged();
  }
  // The phase cycles 1..10 and picks this tick's share of the extra milliseconds.
  tenthPhase_ = tenthPhase_ >= 10 ? 1 : tenthPhase_ + 1;
  timerInterval_ = tenthPhase_ <= beatTenths_ ? beatMs_ + 1 : beatMs_;
  PlanInterval();
  if (timerEnabled_) out_->ManualTimer(true, timerInterval_);
  Step();
}

void BeatManager::Step() {
  // Clock-out and "Beat BPM" groups step on every manual beat. The lamp, the beat tick and "Beat
  // Audio" groups step here only while audio is not live, because AudioBeat drives them then.
  out_->ClockOutBeat();
  out_->SetGroupBeatBpm(beatBpm10_);
  for (int g = 1; g <= 3; ++g)
    if (out_->GroupClockMode(g) == 3) out_->BeatTrigger(g);
  if (!audioLive_) {
    out_->FlashBeatLamp(beatMs_ / 4);
    out_->BeatTick(beatBpm10_);
    for (int g = 1; g <= 3; ++g)
      if (out_->GroupClockMode(g) == 2) out_->BeatTrigger(g);
  }
}

void BeatManager::AudioBeat(Stamp10 now) {
  // "Beat Audio" groups fire on every audio beat. The lamp and the tick with the detected tempo
  // fire only while audio is live.
  if (audioLive_) out_->FlashBeatLamp(100);
  for (int g = 1; g <= 3; ++g)
    if (out_->GroupClockMode(g) == 2) out_->BeatTrigger(g);
  if (audioLive_) out_->BeatTick(detectedBpm10_);
  TrackAudioTempo(now);
}

void BeatManager::TrackAudioTempo(Stamp10 now) {
  // With no earlier beat there is no interval (not one counted from the start of the sample clock).
  const Stamp10 interval = haveAudioStamp_ ? now - audioStamp_ : 0;
  audioStamp_ = now;
  haveAudioStamp_ = true;
  // A zero or backward interval has no tempo: it restarts the averaging like any out-of-range one.
  const std::int64_t t = interval > 0 ? RoundEven(6000000.0 / static_cast<double>(interval)) : 0;
  // Only tempos strictly between 45.0 and 250.0 BPM count.
  if (!(t > 450 && t < 2500)) {
    audioCount_ = 0;
    audioPos_ = 0;
    return;
  }
  // The count saturates at 16 while the position cycles 1..16. After a reset the slots fill in
  // order, so the first audioCount_ slots hold exactly the stored tempos.
  audioCount_ = std::min(16, audioCount_ + 1);
  audioPos_ = audioPos_ >= 16 ? 1 : audioPos_ + 1;
  audioTempos_[static_cast<std::size_t>(audioPos_ - 1)] = static_cast<int>(t);
  double sum = 0;
  for (int i = 0; i < audioCount_; ++i) sum += audioTempos_[static_cast<std::size_t>(i)];
  // The mean is lowered by 10, that is 1.0 BPM.
  const int avg = static_cast<int>(RoundEven(sum / audioCount_ - 10));
  // The average is published on the 8th tempo after a reset and each time the position wraps to
  // 16.
  if (audioPos_ == 16 || audioCount_ == 8) {
    averageBpm10_ = avg;
    if (tempoSource_ == kTempoFromBeats) {
      TakeAudioTempo(avg);
    } else {
      out_->StateChanged();
    }
  }
}

void BeatManager::TapSync(Stamp10 now) {
  // The first tap only records its stamp. A tap after a pause longer than the accepted range
  // restarts the average.
  const Stamp10 interval = haveTapStamp_ ? now - tapStamp_ : 0;
  tapStamp_ = now;
  haveTapStamp_ = true;
  const std::int64_t t = interval > 0 ? RoundEven(6000000.0 / static_cast<double>(interval)) : 0;
  // Taps count strictly between 35.0 and 350.0 BPM, in a ten-entry ring. The average is truncated.
  if (!(t > 350 && t < 3500)) {
    tapCount_ = 0;
    tapPos_ = 0;
    return;
  }
  tapCount_ = std::min(10, tapCount_ + 1);
  tapPos_ = tapPos_ >= 10 ? 1 : tapPos_ + 1;
  tapTempos_[static_cast<std::size_t>(tapPos_ - 1)] = static_cast<int>(t);
  int sum = 0;
  for (int i = 0; i < tapCount_; ++i) sum += tapTempos_[static_cast<std::size_t>(i)];
  Chosen(TempoSource::Tap);
  SetBeatTempo(sum / tapCount_);
  Show();
}

void BeatManager::Tab(Stamp10 now) {
  if (audioLive_) {
    AudioBeat(now);
  } else {
    ManBeatTimerTimer();
  }
}

void BeatManager::BeatTempoStep(bool up) {
  // Steps by 0.1 BPM. A result below 100 becomes 200, and the maximum is capped at kTempoMax.
  int v = beatBpm10_ + (up ? 1 : -1);
  if (v < 100) v = 200;
  if (v > kTempoMax) v = kTempoMax;
  Chosen(TempoSource::Manual);
  SetBeatTempo(v);
  Show();
}

void BeatManager::StopAudioHere() {
  audioLive_ = false;
  gridKnown_ = false;  // the next music has a grid of its own
  out_->StopAudio();
}

void BeatManager::ButtonStart1Click() {
  // Stopping also ends audio. Starting stops audio first and runs one tick at once, so the first
  // beat does not wait a whole interval.
  if (manualBeatOn_) {
    manualBeatOn_ = false;
    TimerOff();
    if (audioLive_) StopAudioHere();
  } else {
    if (audioLive_) StopAudioHere();
    manualBeatOn_ = true;
    TimerOn();
    ManBeatTimerTimer();
  }
  out_->StateChanged();
}

void BeatManager::ImgButtonAudioLiveClick() {
  if (audioLive_) {
    StopAudioHere();
  } else {
    // Going live starts the manual clock if it is off, then takes the last audio tempo as the beat
    // tempo.
    if (!manualBeatOn_) {
      manualBeatOn_ = true;
      TimerOn();
      ManBeatTimerTimer();
    }
    audioLive_ = true;
    out_->StartAudio();
    SetBeatTempo(audioBpm10_);
    Show();
  }
  out_->StateChanged();
}

void BeatManager::ResetToIdle() {
  // Setting both flags forces ButtonStart1Click down its stop branch, which turns off the timer
  // and stops audio.
  audioLive_ = true;
  manualBeatOn_ = true;
  ButtonStart1Click();
}

std::string BeatManager::MaskEditChange(const std::string& text) {
  int v = 0;
  // Only all-digit texts of at most nine characters are parsed, which keeps stoi within int. Any
  // other text, including an empty one, means 1200.
  bool number = !text.empty() && text.size() <= 9;
  for (char c : text) number = number && c >= '0' && c <= '9';
  v = number ? std::stoi(text) : 1200;
  if (v > kTempoMax) v = kTempoMax;
  if (v < kTempoMin) v = kTempoMin;
  Chosen(TempoSource::Manual);
  SetBeatTempo(v);
  Show();
  return FourDigits(v);
}

void BeatManager::PresetClick(int k) {
  // Positions outside 1..4 are ignored.
  if (k < 1 || k > 4) return;
  const int p = presets_[static_cast<std::size_t>(k - 1)];
  detectedBpm10_ = p;
  out_->BeatTick(p);
  Chosen(TempoSource::Manual);
  SetBeatTempo(p);
  Show();
  out_->StateChanged();
}

void BeatManager::PresetDrop(int k, bool sourceIsTempoDisplay) {
  if (k < 1 || k > 4 || !sourceIsTempoDisplay) return;
  presets_[static_cast<std::size_t>(k - 1)] = beatBpm10_;
  out_->StateChanged();
}

std::string TempoText(int bpm10, char separator) {
  char buf[32];
  // For example, 1280 with '.' gives "128.0", and 95 gives "009.5".
  std::snprintf(buf, sizeof buf, "%03d%c%d", bpm10 / 10, separator, bpm10 % 10);
  return buf;
}

bool WheelOverTempoDisplay(int x, int y, int left, int top) {
  // The bounds are exclusive and taken relative to the window's top-left corner.
  return x - left > 16 && x - left < 168 && y - top > 70 && y - top < 110;
}

// Buffer b ends after (b + 1) x 1024 samples. For b = 0 this is 10,240,000 / 44,100 ≈ 232.2,
// stamped 232 (23.2 ms).
Stamp10 BufferStamp(std::int64_t buffer) { return DivRoundEven((buffer + 1) * 1024 * 10000, kSampleRate); }

// For example, 44,100 samples give 10,000, one second.
Stamp10 SampleStamp(std::int64_t samples) { return DivRoundEven(samples * 10000, kSampleRate); }

}  // namespace vdj
