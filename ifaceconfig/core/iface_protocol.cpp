// Byte protocol of the USB-DMX interface: builders, record parsers, list contents and frame rate.
#include "iface_protocol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ifc {
namespace {

// Addresses are sent big-endian: 300 gives hi 0x01 and lo 0x2C.
std::uint8_t hi(int address) { return static_cast<std::uint8_t>((address >> 8) & 0xFF); }
std::uint8_t lo(int address) { return static_cast<std::uint8_t>(address & 0xFF); }

// Builds count labels first + step * i with the unit appended; resetItems gives 29 labels, from
// "88uS" to "200uS".
std::vector<std::string> numbered(int first, int step, int count, const char* unit) {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) items.push_back(std::to_string(first + step * i) + unit);
  return items;
}

}  // namespace

// The queries and value messages open with 0xFE and close with 0xEF; several setup messages below
// have no closing byte.
Bytes startupQuery1() { return {0xFE, 0x02, 0xEF}; }
Bytes startupQuery2() { return {0xFE, 0x01, 0xEF}; }
Bytes readBlackoutQuery() { return {0xFE, 0x03, 0xEF}; }
Bytes faderValueMessage(int address, std::uint8_t value) { return {0xFE, 0x0B, hi(address), lo(address), value, 0xEF}; }
Bytes channelValueMessage(int address, std::uint8_t value) {
  return {0xFE, 0x05, hi(address), lo(address), value, 0xEF};
}
// The watchdog seconds are cut to one byte.
Bytes blackoutSettingsMessage(std::uint8_t flags, int watchdogSeconds) {
  return {0xFE, 0x0E, flags, static_cast<std::uint8_t>(watchdogSeconds)};
}
Bytes timingMessage(const Timing& t) {
  return {0xFE,
          0x0F,
          static_cast<std::uint8_t>(t.channelSet),
          static_cast<std::uint8_t>(t.reset),
          static_cast<std::uint8_t>(t.make),
          static_cast<std::uint8_t>(t.makeFrame),
          static_cast<std::uint8_t>(t.frameWait)};
}
Bytes watchdogMessage() { return {0xFE, 0x04}; }
Bytes storeParametersMessage() { return {0xFE, 0x10, 0x01}; }
Bytes leaveSetupMessage() { return {0xFE, 0x0A}; }

int frameWaitForChannelSet(int channelSet) {
  // Indexed by channel set 0..4; any other set gives 0.
  static constexpr int waits[kChannelSets] = {18, 17, 14, 8, 0};
  return channelSet >= 0 && channelSet < kChannelSets ? waits[channelSet] : 0;
}

double frameRateHz(const Timing& t) {
  // Terms are in microseconds: 4 us per reset step plus 88, 8 us per make step, and 1,000 us per
  // frame-wait step.
  const double t1 = 4.0 * t.reset + 88 + 8.0 * t.make + 1000.0 * t.frameWait;
  const double slot = 4.0 * (t.makeFrame + 1) + 44;
  double t2 = 0;
  // Sets 0 to 2 add a fixed 2,000 us and set 3 adds none; set 4, and any out-of-range set, use
  // their own slot width and a 500 us fixed part. All zero with set 0: t1 = 88, slot = 48, t2 = 48
  // * 33 + 2000 = 3584, rate = 1e6 / 3672 = 272.3 Hz. With set 4: t2 = 44 * 513 + 500 = 23072,
  // rate = 1e6 / 23160 = 43.18 Hz.
  switch (t.channelSet) {
    case 0: t2 = slot * 33 + 2000; break;
    case 1: t2 = slot * 65 + 2000; break;
    case 2: t2 = slot * 129 + 2000; break;
    case 3: t2 = slot * 257; break;
    default: t2 = (4.0 * t.makeFrame + 44) * 513 + 500; break;
  }
  return 1000000.0 / (t1 + t2);
}

std::string fixedRateText(double value) {
  // 3 significant digits, but never more than one decimal.
  int intDigits = value >= 1.0 ? static_cast<int>(std::floor(std::log10(value))) + 1 : 1;
  int decimals = std::min(1, std::max(0, 3 - intDigits));
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  // 12345 has 5 integer digits, so the unit is 100 and the result is 12300.
  if (intDigits > 3) {  // coarser than units: round to 3 significant digits
    const double unit = std::pow(10.0, intDigits - 3);
    rounded = std::round(value / unit) * unit;
  }
  char text[64];
  // "%.1f" always prints one decimal, so 272.3 Hz, rounded to 272, shows as "272.0", and 43.18
  // shows as "43.2".
  std::snprintf(text, sizeof text, "%.1f", rounded);
  return text;
}

std::string frameRateText(const Timing& t) { return "frame rate " + fixedRateText(frameRateHz(t)) + "Hz"; }

std::optional<SetupRecord> parseSetupRecord(std::span<const std::uint8_t> d) {
  // Markers 0xFA and 0xAF sit at bytes 0 and 17; bytes past 17 are ignored, and bytes 4 to 9 are
  // never read.
  if (d.size() < 18 || d[0] != 0xFA || d[17] != 0xAF) return std::nullopt;
  SetupRecord r;
  r.revA = d[1];
  r.revB = d[2];
  r.revC = d[3];
  r.flags = d[10];
  r.watchdogSeconds = d[11];
  // Bytes 12 to 16 fill channelSet, reset, make, makeFrame and frameWait, in field order.
  r.timing = Timing{d[12], d[13], d[14], d[15], d[16]};
  return r;
}

std::optional<BlackoutRecord> parseBlackoutRecord(std::span<const std::uint8_t> d) {
  // 50 bytes: 0xFC, 16 triples of three bytes (48 bytes), then 0xCF.
  if (d.size() < 50 || d[0] != 0xFC || d[49] != 0xCF) return std::nullopt;
  BlackoutRecord r;
  for (int k = 0; k < kSlots; ++k) {
    // Slot k starts at 1 + 3k with a big-endian address and then its value; slot 15 uses bytes 46
    // to 48.
    const std::size_t at = 1 + 3 * static_cast<std::size_t>(k);
    r.addresses[k] = d[at] * 256 + d[at + 1];
    r.values[k] = d[at + 2];
  }
  return r;
}

std::string revisionText(const SetupRecord& r) {
  return "Rev. " + std::to_string(r.revA) + "." + std::to_string(r.revB) + "." + std::to_string(r.revC);
}

std::vector<std::string> resetItems() { return numbered(88, 4, kResetItems, "uS"); }
std::vector<std::string> makeItems() { return numbered(8, 8, kMakeItems, "uS"); }
std::vector<std::string> makeFrameItems() { return numbered(4, 4, kMakeFrameItems, "uS"); }
// Frame-wait labels run from "2mS" to "40mS", and the watchdog labels below from "3sec" to
// "60sec".
std::vector<std::string> frameWaitItems() { return numbered(2, 1, kFrameWaitItems, "mS"); }
std::vector<std::string> addressItems() { return numbered(1, 1, kChannels, ""); }
std::vector<std::string> valueItems() { return numbered(0, 1, 256, ""); }
std::vector<std::string> watchdogItems() { return numbered(kFirstWatchdogSeconds, 1, kWatchdogItems, "sec"); }
std::vector<std::string> channelSetItems() {
  return {"32 DMX-Ch", "64 DMX-Ch", "128 DMX-Ch", "256 DMX-Ch", "512 DMX-Ch"};
}

}  // namespace ifc
