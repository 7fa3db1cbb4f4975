// A second tempo estimate of the captured sound: onset envelope (spectral flux) and a comb over its
// autocorrelation, one octave wide, so that missed or extra beats and half or double time do not move it.
#include "sound/tempo_tracker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vdj {

namespace {

constexpr int kChangeRuns = 3;  // estimates of the last seconds in a row that move the tempo
// Their confidence may be lower than a first tempo needs: a nearby tempo read wrong a few times in a row is
// rare, while short windows of real music often score low.
constexpr int kChangeConfidence = 30;
constexpr int kRunSpread = 6;  // tenths of BPM the readings of one run may lie from its first

void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

// Autocorrelation at a fractional lag, linear between whole lags.
double At(const std::vector<double>& r, double lag) {
  const auto i = static_cast<std::size_t>(lag);
  if (i + 1 >= r.size()) return 0;
  const double f = lag - static_cast<double>(i);
  return r[i] * (1 - f) + r[i + 1] * f;
}

// Mean autocorrelation at the whole multiples of `period` frames that fit in the lags held.
double Multiples(const std::vector<double>& r, double period) {
  double sum = 0;
  int n = 0;
  for (double lag = period; lag + 1 < static_cast<double>(r.size()); lag += period, ++n) sum += At(r, lag);
  return n > 0 ? sum / n : 0;
}

// Score of a tempo: its beats, and half as much its eighths, which tell a beat from a dotted figure
// one and a half beats long (the octave and the 3:2 neighbour of the true tempo).
double Comb(const std::vector<double>& r, double bpm10) {
  const double period = 600.0 * TempoTracker::kFrameRate / bpm10;
  return Multiples(r, period) + 0.5 * Multiples(r, period / 2);
}

// Onsets above their neighbourhood only, then without their mean.
std::vector<double> Onsets(const std::vector<double>& envelope) {
  constexpr int kLocal = 8;
  const int n = static_cast<int>(envelope.size());
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int a = std::max(0, i - kLocal), b = std::min(n - 1, i + kLocal);
    double m = 0;
    for (int j = a; j <= b; ++j) m += envelope[j];
    x[i] = std::max(0.0, envelope[i] - m / (b - a + 1));
  }
  double mean = 0;
  for (double v : x) mean += v;
  mean /= n;
  for (double& v : x) v -= mean;
  return x;
}

// Autocorrelation up to half the length, divided by its value at lag 0; empty for a flat input.
std::vector<double> Autocorrelation(const std::vector<double>& x) {
  const int n = static_cast<int>(x.size());
  const int maxLag = n / 2;
  std::vector<double> r(static_cast<std::size_t>(maxLag + 1));
  for (int l = 0; l <= maxLag; ++l) {
    double s = 0;
    for (int i = l; i < n; ++i) s += x[i] * x[i - l];
    r[l] = s / (n - l);
  }
  const double r0 = r[0];
  if (!(r0 > 1e-9)) return {};
  for (double& v : r) v /= r0;
  return r;
}

// How far apart two tempos lie in octaves, when doubles and halves count as the same (all fold into one).
double Apart(int a, int b) {
  const double octaves = std::abs(std::log2(static_cast<double>(a) / b));
  return std::abs(octaves - std::round(octaves));
}
// Within the precision of an estimate.
bool SameTempo(int a, int b) { return Apart(a, b) < 0.016; }
// Within a DJ's pitch range; farther (3:2, 4:3) is more often a short passage read wrong than a new tempo.
bool NearTempo(int a, int b) { return Apart(a, b) < 0.16; }

}  // namespace

TempoTracker::TempoTracker()
    : lastSpectrum_(kFrame / 2, 0.0), fft_(kFrame), envelope_(kHistory, 0.0), lowEnvelope_(kHistory, 0.0) {
  for (int i = 0; i < kFrame; ++i) window_[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kFrame);
}

void TempoTracker::Restart() {
  frames_ = 0;
  head_ = 0;
  buffers_ = 0;
  fill_ = 0;
  write_ = 0;
  samples_.fill(0);
  std::fill(lastSpectrum_.begin(), lastSpectrum_.end(), 0.0);
  candidate_ = 0;
  candidateRuns_ = 0;
  confidence_ = 0;
}

void TempoTracker::Frame() {
  for (int i = 0; i < kFrame; ++i) fft_[i] = {samples_[(write_ + i) % kFrame] * window_[i], 0.0};
  Fft(fft_);
  // Log magnitude, so the flux hardly depends on the level; rises only (onsets, not decays).
  double flux = 0, low = 0;
  for (int k = 1; k < kFrame / 2; ++k) {
    const double m = std::log1p(1000.0 * std::abs(fft_[k]) / (kFrame / 2));
    const double rise = std::max(0.0, m - lastSpectrum_[k]);
    flux += rise;
    if (k < kLowBins) low += rise;
    lastSpectrum_[k] = m;
  }
  envelope_[head_] = flux;
  lowEnvelope_[head_] = low;
  head_ = (head_ + 1) % kHistory;
  frames_ = std::min(frames_ + 1, kHistory);
}

std::vector<double> TempoTracker::Ordered(const std::vector<double>& ring) const {
  std::vector<double> env(static_cast<std::size_t>(frames_));
  for (int i = 0; i < frames_; ++i) env[static_cast<std::size_t>(i)] = ring[static_cast<std::size_t>((head_ - frames_ + i + kHistory) % kHistory)];
  return env;
}

bool TempoTracker::AddBuffer(const std::uint8_t* samples, int count) {
  for (int i = 0; i < count; ++i) {
    samples_[static_cast<std::size_t>(write_)] = (samples[i] - 128) / 128.0;
    write_ = (write_ + 1) % kFrame;
    if (++fill_ == kHop) {
      fill_ = 0;
      Frame();
    }
  }
  if (++buffers_ % kUpdateBuffers != 0 || frames_ < kMinFrames) return false;
  return Update();
}

std::vector<double> TempoTracker::Newest(int frames) const {
  std::vector<double> env(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) env[i] = envelope_[(head_ - frames + i + 2 * kHistory) % kHistory];
  return env;
}

bool TempoTracker::Update() {
  const Estimate whole = EstimateTempo(Newest(frames_));
  const Estimate middle = frames_ > kMiddleFrames ? EstimateTempo(Newest(kMiddleFrames)) : whole;
  const Estimate recent = frames_ > kRecentFrames ? EstimateTempo(Newest(kRecentFrames)) : middle;
  confidence_ = middle.confidence;

  // A new tempo (a nudge, the next track) shows first in the last seconds. When they agree on it a few
  // times in a row the older envelope is dropped, so the tempo moves at once and to the new value only,
  // never through the blend of both that the whole window holds meanwhile.
  if (bpm10_ != 0 && recent.confidence >= kChangeConfidence && !SameTempo(recent.bpm10, bpm10_) &&
      NearTempo(recent.bpm10, bpm10_)) {
    // A run of readings that agree closely: while the window still holds a blend of both tempos they drift.
    if (candidate_ != 0 && std::abs(recent.bpm10 - candidate_) <= kRunSpread) {
      ++candidateRuns_;
      candidateSum_ += recent.bpm10;
    } else {
      candidateRuns_ = 1;
      candidateSum_ = recent.bpm10;
      candidate_ = recent.bpm10;
    }
    if (candidateRuns_ < kChangeRuns) return false;
    frames_ = kRecentFrames;
    // Their mean: one short window alone is a few tenths off.
    bpm10_ = (candidateSum_ + candidateRuns_ / 2) / candidateRuns_;
    lastRaw_ = bpm10_;
    candidate_ = 0;
    candidateRuns_ = 0;
    return true;
  }
  candidate_ = 0;
  candidateRuns_ = 0;
  // The whole window gives the finest tempo; the last seconds alone count where they are clearer and tell
  // of another tempo, as when a beat starts after a passage without one.
  const bool fromMiddle =
      middle.confidence > whole.confidence && !(bpm10_ != 0 && std::abs(middle.bpm10 - bpm10_) <= 10);
  const Estimate& e = fromMiddle ? middle : whole;
  if (e.confidence < kSureConfidence) return false;
  // A jump of more than 1 BPM needs two estimates in a row that agree.
  const bool near = bpm10_ != 0 && std::abs(e.bpm10 - bpm10_) <= 10;
  const bool confirmed = std::abs(e.bpm10 - lastRaw_) <= 10;
  lastRaw_ = e.bpm10;
  if (!(near || confirmed)) return false;
  if (fromMiddle && !near) frames_ = kMiddleFrames;  // what came before held no such beat
  const bool changed = e.bpm10 != bpm10_;
  bpm10_ = e.bpm10;
  return changed;
}

int TempoTracker::EstimateBpm10(const std::vector<double>& envelope) {
  const Estimate e = EstimateTempo(envelope);
  return e.confidence > 0 ? e.bpm10 : 0;
}

TempoTracker::Estimate TempoTracker::EstimateTempo(const std::vector<double>& envelope) {
  const int n = static_cast<int>(envelope.size());
  if (n < kRecentFrames) return {};
  const std::vector<double> r = Autocorrelation(Onsets(envelope));
  if (r.empty()) return {};  // silence or a constant input

  double best = -1;
  int bestBpm10 = 0;
  for (int t = kLowBpm10; t < kHighBpm10; t += 5) {
    const double s = Comb(r, t);
    if (s > best) {
      best = s;
      bestBpm10 = t;
    }
  }
  // A period must stand out: music with a beat gives far more than noise or a held tone.
  if (best < 0.1) return {};
  double fine = best;
  int fineBpm10 = bestBpm10;
  for (int t = bestBpm10 - 10; t <= bestBpm10 + 10; ++t) {
    const double s = Comb(r, t);
    if (s > fine) {
      fine = s;
      fineBpm10 = t;
    }
  }
  Estimate e;
  e.bpm10 = std::clamp(fineBpm10, kLowBpm10, kHighBpm10 - 1);
  e.confidence = std::clamp(static_cast<int>(std::lround(100 * fine)), 1, 100);
  return e;
}

}  // namespace vdj
