// Following an outside tempo: source texts, steering onto a session's beats, MIDI clock.
#include "sound/tempo_sync.h"

#include <algorithm>
#include <cmath>

namespace vdj {

TempoSource TempoSourceFromInt(int v) {
  return v >= 0 && v <= 4 ? static_cast<TempoSource>(v) : TempoSource::Manual;
}

const char* TempoSourceText(TempoSource s) {
  switch (s) {
    case TempoSource::Tap: return "tap tempo";
    case TempoSource::Audio: return "audio tempo";
    case TempoSource::Link: return "Link";
    case TempoSource::MidiClock: return "MIDI clock";
    case TempoSource::Manual: break;
  }
  return "manual tempo";
}

int SteeredIntervalMs(double beatAtDeadline, double bpm) {
  if (!(bpm > 0) || !std::isfinite(beatAtDeadline)) return 500;
  const double target = std::floor(beatAtDeadline + 0.5) + 1.0;
  const double ms = (target - beatAtDeadline) * 60000.0 / bpm;
  return std::max(1, static_cast<int>(std::lround(ms)));
}

int AimedIntervalMs(std::int64_t tickNs, std::int64_t beatNs, double periodNs, bool acquire) {
  if (!(periodNs >= 1e6) || !std::isfinite(periodNs)) return 500;
  const double nominal = static_cast<double>(tickNs) + periodNs;
  const double k = std::round((nominal - static_cast<double>(beatNs)) / periodNs);
  const double error = static_cast<double>(beatNs) + k * periodNs - nominal;  // within half a beat
  constexpr double kAtOnceNs = 4e6;
  const double limit = 0.06 * periodNs;
  const double correction =
      acquire || std::abs(error) <= kAtOnceNs ? error : std::clamp(0.5 * error, -limit, limit);
  return std::max(1, static_cast<int>(std::lround((periodNs + correction) / 1e6)));
}

MidiClockFollower::Result MidiClockFollower::Pulse(std::int64_t micros) {
  Result r;
  if (!running_) return r;
  // A pause longer than a beat at 20 BPM is a stopped clock, not a slow one.
  if (count_ > 0 && micros - times_[static_cast<std::size_t>((head_ + kWindow) % (kWindow + 1))] > 3000000) ForgetTimes();
  times_[static_cast<std::size_t>(head_)] = micros;
  const int newest = head_;
  head_ = (head_ + 1) % (kWindow + 1);
  count_ = std::min(count_ + 1, kWindow + 1);
  r.beat = pulse_ % kPpqn == 0;
  ++pulse_;
  if (count_ >= kPpqn / 2 + 1) {
    // Least squares over the window: one late or early pulse moves the tempo far less than
    // it would move an average of intervals.
    const int n = count_;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
      const auto idx = static_cast<std::size_t>((newest - i + (kWindow + 1)) % (kWindow + 1));
      const double x = -i;
      const double y = static_cast<double>(times_[idx] - micros);
      sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double den = n * sxx - sx * sx;
    const double usPerPulse = den > 0 ? (n * sxy - sx * sy) / den : 0;
    if (usPerPulse > 0) bpm_ = 60e6 / (kPpqn * usPerPulse);
  }
  r.tempoKnown = bpm_ > 0;
  r.bpm = bpm_;
  return r;
}

void MidiClockFollower::Start() {
  running_ = true;
  pulse_ = 0;
  ForgetTimes();
}

void MidiClockFollower::Stop() { running_ = false; }

void MidiClockFollower::Continue() {
  running_ = true;
  ForgetTimes();
}

void MidiClockPlanner::SetTempo(double bpm, std::int64_t now) {
  if (!(bpm > 0) || !std::isfinite(bpm)) return;
  usPerPulse_ = 60e6 / (bpm * kPpqn);
  if (burst_ > 0) return;  // the burst and the quarter note after it keep their times
  if (!started_) {
    nextAt_ = now;
    return;
  }
  nextAt_ = std::max(now, lastAt_ + static_cast<std::int64_t>(std::lround(usPerPulse_)));
}

void MidiClockPlanner::Beat(std::int64_t now) {
  if (!started_) {
    nextAt_ = now;
    pulseInBeat_ = 0;
    return;
  }
  if (burst_ > 0) return;  // already catching up to a beat
  if (pulseInBeat_ < kPpqn / 2) {
    // The quarter's first pulse went out before this beat (or is due now): the rest follow from it.
    nextAt_ = now + static_cast<std::int64_t>(std::lround(pulseInBeat_ * usPerPulse_));
    return;
  }
  burst_ = kPpqn - pulseInBeat_;
  burstBeatAt_ = now;
  nextAt_ = now;
}

bool MidiClockPlanner::TakePulse() {
  const bool first = pulseInBeat_ == 0;
  const std::int64_t at = nextAt_;
  started_ = true;
  lastAt_ = at;
  pulseInBeat_ = (pulseInBeat_ + 1) % kPpqn;
  if (burst_ > 0) {
    --burst_;
    nextAt_ = burstBeatAt_;  // the remaining ones, then the new quarter's first, all now
    return first;
  }
  nextAt_ = at + static_cast<std::int64_t>(std::lround(usPerPulse_));
  return first;
}

}  // namespace vdj
