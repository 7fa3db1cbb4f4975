// DMX start address on ten DIP switches (weights 1..256 and 512) and the +/- arrows.
#pragma once

namespace vdj {

inline constexpr int kDipSwitches = 10;
inline constexpr int kMaxDmxAddress = 512;

// Weight of switch i (1..10).
constexpr int DipWeight(int i) { return i == 10 ? 512 : 1 << (i - 1); }
// Whether switch i is on for `address`.
constexpr bool DipSwitchOn(int address, int i) { return (address & DipWeight(i)) != 0; }

// The address after toggling switch i: a sum above 512 becomes 512 when switch 10 was
// toggled, else the sum - 512.
constexpr int DipToggle(int address, int i) {
  int sum = 0;
  for (int k = 1; k <= kDipSwitches; ++k) {
    const bool on = DipSwitchOn(address, k) != (k == i);
    if (on) sum += DipWeight(k);
  }
  if (sum > kMaxDmxAddress) return i == 10 ? kMaxDmxAddress : sum - kMaxDmxAddress;
  return sum;
}

// The address after an arrow (+/- 100, 10, 1): refused when it would leave 0..512.
constexpr int DipStep(int address, int delta) {
  const int next = address + delta;
  return next < 0 || next > kMaxDmxAddress ? address : next;
}

}  // namespace vdj
