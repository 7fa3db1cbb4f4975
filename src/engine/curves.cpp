// Curve formulas, tabulated once for the 256 levels the engine asks for.
#include "engine/curves.h"

#include <algorithm>
#include <array>

namespace vdj {
namespace {

// Extended precision, as the curves were defined with.
constexpr long double kPi = 3.141592653589793238462643383279502884L;

// sinl keeps long double precision, but R rounds through double with halves going to the even
// neighbour: 127.5 gives 128, 126.5 gives 126.
long double S(long double x) { return sinl(x); }
std::int64_t R(long double x) { return RoundHalfEven(static_cast<double>(x)); }

std::int64_t Clamp(std::int64_t r, int m) { return std::clamp<std::int64_t>(r, 0, m); }

// Maps v in 0..m through effect `effect`; results may leave 0..m and callers clamp them. Example
// for effect 2 with v 128 and m 255: 255 * sin(0.502 * π/2) ≈ 255 * 0.709 ≈ 180.9, which rounds to
// 181.
std::int64_t GroupCurveRaw(int effect, int v, int m) {
  const long double vm = static_cast<long double>(v) / m;
  switch (effect) {
    case 0: return v;
    case 1: return v < m / 2 ? 0 : m;
    case 2: return R(m * S(vm * kPi / 2));
    case 3: return R(m - m * S(static_cast<long double>(m - v) / m * kPi / 2));
    case 4: return R(m * (cosl(static_cast<long double>(m - v) / m * kPi) + 1) / 2);
    // Effect 4 applied twice, with the first pass clamped to 0..m before it is fed back in.
    case 5: {
      const auto once = Clamp(GroupCurveRaw(4, v, m), m);
      return GroupCurveRaw(4, static_cast<int>(once), m);
    }
    case 6: return R(m * S(vm * kPi));
    case 7: return R(m * S(vm * 4 * kPi / 3));
    case 8: return R(m * S(vm * 2 * kPi));
    // These gates compare raw v and return 255, so neither their thresholds nor their output scale
    // with m.
    case 9: return (v > 5 && v < 96) ? 255 : 0;
    case 10: return (v > 5 && v < 64) ? 255 : 0;
    case 11: return R(m * S(vm * 4 * kPi));
    case 12: return R(m * S(vm * 8 * kPi));
    // These sines are offset around 64 and can go negative. Effect 13 at v 0 gives sin(-1.3) * 127
    // + 64 ≈ -58, which the callers clamp to 0.
    case 13: return R(S(vm * 4 * kPi - 1.3L) * (m / 2) + 64);
    case 14: return R(S(vm * 8 * kPi - 1.3L) * (m / 2) + 64);
    // Ripples around v itself, by up to ±10 here and ±40 in effect 16.
    case 15: return R(S(static_cast<long double>(v) / 4) * 10 + v);
    case 16: return R(S(static_cast<long double>(v) / 4) * 40 + v);
    default: return v;
  }
}

// Dimmer curves count from 1. Curve 15 ignores v and returns the low byte of target. Unknown
// curves pass v through.
std::int64_t DimmerRaw(int curve, int v, int m, int target) {
  const long double vm = static_cast<long double>(v) / m;
  switch (curve) {
    case 1: return v;
    case 2: return v < m / 2 ? 0 : m;
    case 3: return R(m * S(vm * kPi / 2));
    case 4: return R(m - m * S(static_cast<long double>(m - v) / m * kPi / 2));
    case 5: return R(m * S(vm * 2 * kPi));
    case 6: return R(m * S(vm * 4 * kPi / 3));
    case 7: return R(m * S(vm * kPi));
    case 8: return (v > 5 && v < 64) ? 255 : 0;
    case 9: return (v > 5 && v < 96) ? 255 : 0;
    case 10: return (v > 5 && v < 128) ? 255 : 0;
    case 11: return (v > 5 && v < 192) ? 255 : 0;
    case 12: return v > 5 ? 255 : 0;
    case 13: return R(S(static_cast<long double>(v) / 4) * 10 + v);
    case 14: return R(S(static_cast<long double>(v) / 4) * 40 + v);
    case 15: return target & 0xFF;
    default: return v;
  }
}

// The engine calls the curves up to a thousand times a tick; the extended
// precision sines are too slow for that, so levels 0..255 come from tables.
struct Tables {
  std::array<std::array<std::uint8_t, 256>, 17> group{};
  // Index 0 is left unused. Curve 15 is not tabulated because its result depends on target, not on
  // v.
  std::array<std::array<std::uint8_t, 256>, 15> dimmer{};  // curves 1..14
  Tables() {
    for (int e = 0; e <= 16; ++e)
      for (int v = 0; v < 256; ++v)
        group[e][v] = static_cast<std::uint8_t>(Clamp(GroupCurveRaw(e, v, 255), 255));
    for (int c = 1; c <= 14; ++c)
      for (int v = 0; v < 256; ++v)
        dimmer[c][v] = static_cast<std::uint8_t>(Clamp(DimmerRaw(c, v, 255, 0), 255));
  }
};
// Built on the first call as a function-local static, whose initialisation C++ runs exactly once
// even across threads.
const Tables& T() {
  static const Tables t;
  return t;
}

}  // namespace

// The table is used only for m 255 with v and effect in range. Every other call computes the curve
// directly and clamps it to 0..m.
int GroupCurve(int effect, int v, int m) {
  if (m == 255 && v >= 0 && v <= 255 && effect >= 0 && effect <= 16) return T().group[effect][v];
  return static_cast<int>(Clamp(GroupCurveRaw(effect, v, m), m));
}

// Curve 15, other values of m and out-of-range v all go through DimmerRaw and are clamped to 0..m.
int DimmerResponse(int curve, int v, int m, int target) {
  if (m == 255 && v >= 0 && v <= 255 && curve >= 1 && curve <= 14) return T().dimmer[curve][v];
  return static_cast<int>(Clamp(DimmerRaw(curve, v, m, target), m));
}

}  // namespace vdj
