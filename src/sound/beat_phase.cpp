// Beat phase from the onset envelope, and the capture's sample clock on the steady clock.
#include "sound/beat_phase.h"

#include <algorithm>
#include <cmath>

namespace vdj {

namespace {

constexpr double kRate = 44100.0;
constexpr double kStep = 0.25;    // phase candidates, in envelope frames
constexpr double kDecay = 0.96;   // weight of each older beat

// Onsets above their neighbourhood only (as the tempo estimate sees them), scaled to a mean of 1.
std::vector<double> Onsets(const std::vector<double>& envelope, int first, int use) {
  constexpr int kLocal = 8;
  std::vector<double> x(static_cast<std::size_t>(use));
  double sum = 0;
  for (int i = 0; i < use; ++i) {
    const int a = std::max(0, i - kLocal), b = std::min(use - 1, i + kLocal);
    double m = 0;
    for (int j = a; j <= b; ++j) m += envelope[static_cast<std::size_t>(first + j)];
    x[static_cast<std::size_t>(i)] = std::max(0.0, envelope[static_cast<std::size_t>(first + i)] - m / (b - a + 1));
    sum += x[static_cast<std::size_t>(i)];
  }
  if (sum > 0)
    for (double& v : x) v *= use / sum;
  return x;
}

}  // namespace

BeatPhase::Grid BeatPhase::Find(const std::vector<double>& envelope, const std::vector<double>& low,
                                std::int64_t newestFrameEnd, int hop, double bpm, const Grid* held) {
  Grid grid;
  const int n = static_cast<int>(envelope.size());
  if (hop <= 0 || !(bpm > 0) || n < 64) return grid;
  const double frameRate = kRate / hop;
  const double period = 60.0 * frameRate / bpm;  // frames
  const int use = std::min(n, static_cast<int>(kMemorySeconds * frameRate));
  if (use < 2 * period + 2) return grid;
  const int first = n - use;
  const int steps = std::max(4, static_cast<int>(period / kStep));
  // Comb of one envelope over the phases: phase s lies s x period / steps frames before the newest frame.
  const auto comb = [&](const std::vector<double>& x) {
    const auto at = [&](double pos) {
      const auto i = static_cast<std::size_t>(pos);
      if (i + 1 >= x.size()) return i < x.size() ? x[i] : 0.0;
      const double f = pos - static_cast<double>(i);
      return x[i] * (1 - f) + x[i + 1] * f;
    };
    std::vector<double> score(static_cast<std::size_t>(steps));
    for (int s = 0; s < steps; ++s) {
      double v = 0, w = 1;
      for (double pos = use - 1 - s * period / steps; pos >= 0; pos -= period, w *= kDecay) v += w * at(pos);
      score[static_cast<std::size_t>(s)] = v;
    }
    return score;
  };
  std::vector<double> score = comb(Onsets(envelope, first, use));
  if (low.size() == envelope.size()) {
    // Both must agree: the off-beat hats of the whole band have no low part, the kicks of the low band
    // pushed off the beat have no snare with them.
    const std::vector<double> lowScore = comb(Onsets(low, first, use));
    for (std::size_t k = 0; k < score.size(); ++k) score[k] *= lowScore[k];
  }
  double sum = 0;
  for (double v : score) sum += v;
  auto best = static_cast<int>(std::max_element(score.begin(), score.end()) - score.begin());
  const double mean = sum / steps;
  if (!(mean > 0)) return grid;
  if (held && held->found) {
    // The phase followed so far keeps its place unless another beats it clearly: in a house track the
    // off-beat bass wins a bar now and then by a little.
    const double heldBack = std::fmod(
        std::fmod((static_cast<double>(newestFrameEnd) - kOnsetLagSamples - held->beatSample) / hop, period) + period, period);
    const int centre = static_cast<int>(std::lround(heldBack / period * steps)) % steps;
    const int reach = static_cast<int>(kKeepWithin * steps);
    int local = centre;
    for (int d = -reach; d <= reach; ++d) {
      const int s = ((centre + d) % steps + steps) % steps;
      if (score[static_cast<std::size_t>(s)] > score[static_cast<std::size_t>(local)]) local = s;
    }
    if (score[static_cast<std::size_t>(best)] < kSwitchRatio * score[static_cast<std::size_t>(local)]) best = local;
  }
  // The peak between its neighbours (the phase wraps round).
  const double l = score[static_cast<std::size_t>((best + steps - 1) % steps)];
  const double c = score[static_cast<std::size_t>(best)];
  const double r = score[static_cast<std::size_t>((best + 1) % steps)];
  const double den = l - 2 * c + r;
  const double shift = den < 0 ? std::clamp(0.5 * (l - r) / den, -0.5, 0.5) : 0.0;
  const double back = (best + shift) * period / steps;
  grid.strength = c / mean;
  grid.periodSamples = period * hop;
  grid.beatSample = static_cast<double>(newestFrameEnd) - back * hop - kOnsetLagSamples;
  grid.found = grid.strength >= 1.3;
  return grid;
}

namespace {

// Distance of two phases as a fraction of a beat, 0..0.5.
double PhaseApart(double a, double b, double period) {
  const double d = std::fmod(std::abs(a - b), period) / period;
  return std::min(d, 1 - d);
}

}  // namespace

BeatPhase::Grid BeatGridFilter::Take(const BeatPhase::Grid& g) {
  if (!g.found) return held_;
  if (!held_.found || PhaseApart(g.beatSample, held_.beatSample, g.periodSamples) <= kNear) {
    held_ = g;
    count_ = 0;
    return held_;
  }
  if (count_ > 0 && PhaseApart(g.beatSample, challenger_.beatSample, g.periodSamples) <= kNear) {
    ++count_;
  } else {
    count_ = 1;
  }
  challenger_ = g;
  if (count_ >= kConfirm) {
    held_ = g;
    count_ = 0;
  } else {
    held_.periodSamples = g.periodSamples;  // the tempo is taken at once, the phase waits
  }
  return held_;
}

void SampleClock::Add(std::int64_t samplesEnd, std::int64_t arrivedNs) {
  const auto offset = arrivedNs - static_cast<std::int64_t>(std::llround(static_cast<double>(samplesEnd) * 1e9 / kRate));
  offsets_[static_cast<std::size_t>(head_)] = offset;
  head_ = (head_ + 1) % kWindow;
  count_ = std::min(count_ + 1, kWindow);
  offset_ = offsets_[0];
  for (int i = 0; i < count_; ++i) offset_ = std::min(offset_, offsets_[static_cast<std::size_t>(i)]);
}

std::int64_t SampleClock::NsAt(double sample) const {
  return offset_ + static_cast<std::int64_t>(std::llround(sample * 1e9 / kRate));
}

}  // namespace vdj
