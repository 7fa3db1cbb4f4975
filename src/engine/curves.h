// Level curves: PAR group effects and device dimmer responses, plus the rounding rules they share.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vdj {

// Nearest integer, halves to the even neighbour; saturates instead of overflowing.
inline std::int64_t RoundHalfEven(double x) {
  if (std::isnan(x)) return 0;
  constexpr double kMax = 9.0e18;
  if (x >= kMax) return static_cast<std::int64_t>(kMax);
  if (x <= -kMax) return -static_cast<std::int64_t>(kMax);
  return static_cast<std::int64_t>(std::nearbyint(x));  // default rounding mode is to-even
}

// Cut toward zero; saturates to the 32-bit range so bad state cannot overflow.
inline std::int32_t TruncSat(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

// PAR group effect 0..16 with m = 255, clamped to 0..255; other effects pass v through.
int GroupCurve(int effect, int v, int m = 255);
// Device dimmer curve 1..15 with m = 255, clamped to 0..255; other curves pass v through.
int DimmerResponse(int curve, int v, int m, int target);

}  // namespace vdj
