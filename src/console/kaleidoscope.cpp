// Kaleidoscope animation: copy 0 bounces inside the picture, the other seven are its mirror images.
#include "console/kaleidoscope.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace vdj {
namespace {

constexpr int W = kKaleidoscopeW, H = kKaleidoscopeH;

// The step that moves one channel by one: red sits in the low byte, so its unit is 1, green's is
// 0x100 and any other colour's is 0x10000. Step takes the trail's unit off and adds the target's:
// red 0x0000FF becomes 0x0001FE, and after 255 steps 0x00FF00.
std::uint32_t UnitOf(std::uint32_t pure) { return pure == kPureRed ? 1 : pure == kPureGreen ? 0x100 : 0x10000; }

}  // namespace

Kaleidoscope::Kaleidoscope(Random random) : random_(std::move(random)) {
  // Without a supplied source, one clock-seeded generator is shared by every copy of the lambda.
  if (!random_) {
    auto gen = std::make_shared<std::mt19937>(
        static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    random_ = [gen](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*gen); };
  }
  // A step draws one erase entry and at most kTrailMax trail entries, each as kMirrorCopies
  // triangles: 8 x 21 = 168.
  drawing_.reserve(static_cast<std::size_t>(kMirrorCopies * (kTrailMax + 1)));
  trailColour_ = kPureRed;
  ChooseTarget();
  for (int v = 0; v < 3; ++v) {
    history_[v][0] = {random_(W), random_(H)};
    sign_[v] = {Sign(), Sign()};
    speed_[v] = {Speed(), Speed()};
  }
  trailLength_ = 1;
}

// Copies 1..3 flip across the axes, and copies 4..7 also swap x and y. For example, copy 3 of (10,
// 5) is (266, 119).
KPoint Kaleidoscope::Mirror(int c, KPoint p) {
  switch (c) {
    case 1: return {W - 1 - p.x, p.y};
    case 2: return {p.x, H - 1 - p.y};
    case 3: return {W - 1 - p.x, H - 1 - p.y};
    case 4: return {p.y, p.x};
    case 5: return {W - 1 - p.y, p.x};
    case 6: return {p.y, H - 1 - p.x};
    case 7: return {W - 1 - p.y, H - 1 - p.x};
    default: return p;
  }
}

// The same table without the W-1 and H-1 offsets, which cancel in a difference of two positions.
KPoint Kaleidoscope::MirrorVelocity(int c, KPoint d) {
  switch (c) {
    case 1: return {-d.x, d.y};
    case 2: return {d.x, -d.y};
    case 3: return {-d.x, -d.y};
    case 4: return {d.y, d.x};
    case 5: return {-d.y, d.x};
    case 6: return {d.y, -d.x};
    case 7: return {-d.y, -d.x};
    default: return d;
  }
}

// For red 255 at age 10, 255 x 10 / 20 = 127.5 rounds to 128 under the default rounding, leaving
// 127. Age 20 gives black, and only the three low bytes are kept.
std::uint32_t Kaleidoscope::AgedColour(std::uint32_t colour, int age) {
  if (age <= 0) return colour;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ch = static_cast<int>((colour >> shift) & 0xFF);
    const int faded = ch - static_cast<int>(std::nearbyint(ch * age / 20.0));  // ties to even
    out |= static_cast<std::uint32_t>(faded) << shift;
  }
  return out;
}

void Kaleidoscope::SetVertex(int v, KPoint p, KPoint speed, KPoint sign) {
  history_[v][0] = p;
  speed_[v] = speed;
  sign_[v] = sign;
}

void Kaleidoscope::SetColours(std::uint32_t trail, std::uint32_t target) {
  trailColour_ = trail;
  targetColour_ = target;
  colourInc_ = UnitOf(target);
  colourDec_ = UnitOf(trail);
}

void Kaleidoscope::ChooseTarget() {
  static constexpr std::uint32_t pure[] = {kPureRed, kPureGreen, kPureBlue};
  // The new target always differs from the current trail colour, so each glide has somewhere to
  // go.
  do targetColour_ = pure[random_(3)];
  while (targetColour_ == trailColour_);
  colourInc_ = UnitOf(targetColour_);
  colourDec_ = UnitOf(trailColour_);
}

void Kaleidoscope::AddTriangles(int k, std::uint32_t colour) {
  for (int c = 0; c < kMirrorCopies; ++c)
    drawing_.push_back({{Position(0, c, k), Position(1, c, k), Position(2, c, k)}, colour});
}

// Each check has its place. While the analyser runs, nothing is drawn. The first tick after it
// stops only clears the analyser's display, and drawing resumes on the following tick.
Kaleidoscope::TickAction Kaleidoscope::Tick(bool analyserRunning, bool active) {
  if (analyserRunning) {
    analyserWasRunning_ = true;
    return TickAction::None;
  }
  if (analyserWasRunning_) {
    analyserWasRunning_ = false;
    return TickAction::ClearAnalyser;
  }
  if (!active) return TickAction::None;
  Step();
  return TickAction::Drew;
}

const std::vector<KTriangle>& Kaleidoscope::Step() {
  drawing_.clear();
  // Erase the oldest triangles.
  AddTriangles(trailLength_ - 1, 0);
  for (int v = 0; v < 3; ++v)
    for (int k = trailLength_ - 1; k >= 1; --k) history_[v][k] = history_[v][k - 1];
  // Copy 0 turns before it would leave the picture; its mirror images follow.
  for (int v = 0; v < 3; ++v) {
    KPoint& p = history_[v][0];
    KPoint d = Velocity0(v);
    // A move that would leave 0..W-1 flips the sign and picks a new speed of 1 or 2 before moving.
    // For example, x 275 with +2 would reach 277, so it turns and goes to 274 or 273.
    if (p.x + d.x < 0 || p.x + d.x > W - 1) {
      sign_[v].x = -sign_[v].x;
      speed_[v].x = Speed();
    }
    if (p.y + d.y < 0 || p.y + d.y > H - 1) {
      sign_[v].y = -sign_[v].y;
      speed_[v].y = Speed();
    }
    d = Velocity0(v);
    p = {p.x + d.x, p.y + d.y};
  }
  // One unit per step. When the trail reaches the target, a new target is chosen from the other
  // two pure colours.
  trailColour_ = trailColour_ - colourDec_ + colourInc_;
  // The oldest entry is drawn first, so the newest, brightest triangles end up on top.
  for (int i = trailLength_; i >= 1; --i) AddTriangles(i - 1, AgedColour(trailColour_, i - 1));
  if (trailColour_ == targetColour_) ChooseTarget();
  if (trailLength_ < kTrailMax) ++trailLength_;
  return drawing_;
}

}  // namespace vdj
