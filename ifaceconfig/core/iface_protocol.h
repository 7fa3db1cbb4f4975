// Byte protocol of the USB-DMX interface: messages sent, records received, list contents, frame rate.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ifc {

using Bytes = std::vector<std::uint8_t>;

inline constexpr const char* kInterfaceDescription = "Veltrano-DJ V2 USB2DMX";
inline constexpr int kChannels = 512;
inline constexpr int kSlots = 16;
inline constexpr int kFrameSize = 514;

// Black-out flag bits.
inline constexpr std::uint8_t kFlagBlackOut = 0x01;
inline constexpr std::uint8_t kFlagSoftOut = 0x02;
inline constexpr std::uint8_t kFlagBlackOutValue = 0x04;

// Item counts of the lists; an index received from the interface must lie below these.
inline constexpr int kResetItems = 29;
inline constexpr int kMakeItems = 25;
inline constexpr int kMakeFrameItems = 22;
inline constexpr int kFrameWaitItems = 39;
inline constexpr int kChannelSets = 5;
inline constexpr int kWatchdogItems = 58;  // 3 .. 60 seconds
inline constexpr int kFirstWatchdogSeconds = 3;

struct Timing {
  int channelSet = 0;  // 0..4 = 32, 64, 128, 256, 512 channels
  int reset = 0;
  int make = 0;
  int makeFrame = 0;
  int frameWait = 0;
};

Bytes startupQuery1();     // FE 02 EF
Bytes startupQuery2();     // FE 01 EF
Bytes readBlackoutQuery(); // FE 03 EF
Bytes faderValueMessage(int address, std::uint8_t value);    // FE 0B hi lo v EF
Bytes channelValueMessage(int address, std::uint8_t value);  // FE 05 hi lo v EF
Bytes blackoutSettingsMessage(std::uint8_t flags, int watchdogSeconds);  // FE 0E flags s
Bytes timingMessage(const Timing& t);  // FE 0F set reset make makeframe framewait
Bytes watchdogMessage();               // FE 04
Bytes storeParametersMessage();        // FE 10 01
Bytes leaveSetupMessage();             // FE 0A

// Frame wait index a channel set imposes when it is chosen by hand.
int frameWaitForChannelSet(int channelSet);

// Microsecond frame period model of the interface and its rate text ("frame rate 43.2Hz").
double frameRateHz(const Timing& t);
std::string frameRateText(const Timing& t);
// Fixed-point text with 3 significant digits and at most 1 decimal.
std::string fixedRateText(double value);

struct SetupRecord {
  int revA = 0, revB = 0, revC = 0;
  std::uint8_t flags = 0;
  int watchdogSeconds = 0;
  Timing timing;
};

struct BlackoutRecord {
  std::array<int, kSlots> addresses{};
  std::array<std::uint8_t, kSlots> values{};
};

// A read is examined whole: too short or wrong markers give nothing.
std::optional<SetupRecord> parseSetupRecord(std::span<const std::uint8_t> data);
std::optional<BlackoutRecord> parseBlackoutRecord(std::span<const std::uint8_t> data);

std::string revisionText(const SetupRecord& r);  // "Rev. a.b.c"

// List contents.
std::vector<std::string> resetItems();
std::vector<std::string> makeItems();
std::vector<std::string> makeFrameItems();
std::vector<std::string> frameWaitItems();
std::vector<std::string> addressItems();
std::vector<std::string> valueItems();
std::vector<std::string> watchdogItems();
std::vector<std::string> channelSetItems();

}  // namespace ifc
