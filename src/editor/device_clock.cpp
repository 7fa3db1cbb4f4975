// Device tempo clock and the texts of the tempo and step-time boxes.
#include "editor/device_clock.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace vdj {

namespace {
long RoundEven(double x) { return std::lrint(x); }  // default rounding mode: half to even

int Digits(const std::string& t, std::size_t at) {
  int v = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    // Missing characters count as '0' and non-digits count as 0, so "1x" reads as 10.
    const char ch = i < t.size() ? t[i] : '0';
    v = v * 10 + (std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : 0);
  }
  return v;
}
}  // namespace

void DeviceClock::Set(int bpm10) {
  // For example, bpm10 1300 gives 600000 / 1300 = 461.538, so WholeMs is 461 and TenthsMs is
  // round(4615.38 - 4610) = 5.
  Bpm10 = std::clamp(bpm10, 1, 100000);
  WholeMs = static_cast<int>(600000 / Bpm10);
  TenthsMs = static_cast<int>(RoundEven(600000.0 / Bpm10 * 10 - WholeMs * 10.0));
}

int DeviceClock::NextInterval(int& tick) const {
  // tick cycles through 1 to 10, and the first TenthsMs ticks get one extra millisecond; with 5,
  // ten intervals total 4615 ms.
  tick = tick >= 10 ? 1 : tick + 1;
  return TenthsMs >= tick ? WholeMs + 1 : WholeMs;
}

int BeatHundredths(int bpm10) {
  const int e = std::max(bpm10, 1);
  // bpm10 1200 gives 5000 tenths of a millisecond, which is 50 hundredths; the result is at least
  // 1.
  const long t = RoundEven(static_cast<double>(RoundEven(600000.0 / e * 10)) / 100.0);
  return static_cast<int>(std::max(1L, t));
}

std::string TempoDigits(int bpm10) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", bpm10);
  return buf;
}

TempoBoxValue NormaliseTempoText(const std::string& text) {
  std::string digits;
  for (char ch : text)
    if (ch != '.' && ch != ' ') digits += ch;
  // At most nine digits keeps std::stoi within int range.
  bool number = !digits.empty() && digits.size() <= 9;
  for (char ch : digits)
    if (!std::isdigit(static_cast<unsigned char>(ch))) number = false;
  if (!number) return {kDefaultBpm10, "1200"};
  const int v = std::clamp(std::stoi(digits), kMinBpm10, kMaxBpm10);
  return {v, TempoDigits(v)};
}

std::string SpeedText(int speed) {
  // The upper bound is 99:59.99.
  speed = std::clamp(speed, 0, 99 * 6000 + 5999);
  const int minutes = speed / 6000;
  const int seconds = (speed - minutes * 6000) / 100;
  const int hundredths = speed - minutes * 6000 - seconds * 100;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d.%02d", minutes, seconds, hundredths);
  return buf;
}

int SpeedFromText(const std::string& text) {
  // Expects the "MM:SS.hh" layout, reading fields at offsets 0, 3 and 6; a total of 0 becomes
  // kDefaultSpeed.
  const int v = Digits(text, 0) * 6000 + Digits(text, 3) * 100 + Digits(text, 6);
  return v < 1 ? kDefaultSpeed : v;
}

bool SpeedKeyAllowed(int position, char key) {
  // Offsets 0 and 3 are the tens digits of the minutes and seconds fields; keys 6 to 9 are refused
  // there.
  if ((position == 0 || position == 3) && key >= '6' && key <= '9') return false;
  return true;
}

}  // namespace vdj
