// Device tempo clock: beat length split into whole ms and tenths, plus the tempo and step-time text rules.
#pragma once

#include <string>

namespace vdj {

inline constexpr int kMinBpm10 = 20;
inline constexpr int kMaxBpm10 = 3500;
inline constexpr int kDefaultBpm10 = 1200;
inline constexpr int kDefaultSpeed = 25;

struct DeviceClock {
  int Bpm10 = kDefaultBpm10;
  int WholeMs = 500;
  int TenthsMs = 0;

  void Set(int bpm10);
  // Advances `tick` (1..10, 11 wraps to 1) and returns the next interval in ms, so
  // ten ticks last 10 x WholeMs + TenthsMs.
  int NextInterval(int& tick) const;
};

// One beat of `bpm10` in hundredths of a second, at least 1.
int BeatHundredths(int bpm10);

// The tempo box: a text that is not a number -> 1200, clamped to 20..3500.
struct TempoBoxValue {
  int value;
  std::string text;  // four digits, leading zeros
};
TempoBoxValue NormaliseTempoText(const std::string& text);
std::string TempoDigits(int bpm10);

// The step-time box "MM:SS.hh" from Speed (hundredths of a second).
std::string SpeedText(int speed);
// The box read back: minutes x 6000 + seconds x 100 + hundredths; below 1 -> 25.
int SpeedFromText(const std::string& text);
// Digits 6..9 are refused at the first digit of minutes (0) and of seconds (3).
bool SpeedKeyAllowed(int position, char key);

}  // namespace vdj
