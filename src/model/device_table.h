// Device definitions: channel definitions and programs, held sparsely per slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/project_record.h"
#include "model/zero_box.h"

namespace vdj {

// One value range of a device channel.
struct ValueRange {
  i32 Picture;  // +0
  u8 Res4[20];
  i32 From;       // +24
  i32 To;         // +28
  i32 Value;      // +32
  u8 IsDefault;   // +36
  u8 Res37[55];
};
static_assert(sizeof(ValueRange) == 92);
static_assert(offsetof(ValueRange, IsDefault) == 36);

// One device channel as copied byte for byte from the device file.
struct ChannelDefinition {
  u8 Head[36];      // 0..35, carried unchanged
  i32 Picture;      // 36
  u8 Res40[4];
  i32 RangeCount;   // 44
  u8 Res48[4];
  i32 Function;     // 52
  u8 Active;        // 56
  u8 Res57[71];     // 57..127
  Arr1<ValueRange, 255> Ranges;  // 128 = 36 + 92 x 1
  u8 Tail[56];                   // 23,588..23,643
};
static_assert(sizeof(ChannelDefinition) == 23'644);
static_assert(offsetof(ChannelDefinition, RangeCount) == 44);
static_assert(offsetof(ChannelDefinition, Function) == 52);
static_assert(offsetof(ChannelDefinition, Active) == 56);
static_assert(offsetof(ChannelDefinition, Ranges) == 36 + 92);

inline constexpr int kMaxSteps = 1000;  // step records 0..999
inline constexpr int kMaxPrograms = 1000;

// One device program: step 0 is the "off" step, bytes 1..32 of a step are channel values.
struct Program {
  u8 Header[65];
  u8 Steps[kMaxSteps][33];  // 65 + 33 x s
  u8 Res33065[3];
  i32 StepCount;  // 33,068
  u8 Res33072[4];

  u8& StepValue(int step, int channel) { return Steps[step][channel]; }
  u8 StepValue(int step, int channel) const { return Steps[step][channel]; }
};
static_assert(sizeof(Program) == 33'076);
static_assert(offsetof(Program, Steps) == 65);
static_assert(offsetof(Program, StepCount) == 33'068);

inline constexpr std::size_t kChannelBlockSize = 33 * sizeof(ChannelDefinition);  // 780,252
inline constexpr std::size_t kProgramBlockSize = kMaxPrograms * sizeof(Program);  // 33,076,000
static_assert(kChannelBlockSize == 780'252);
static_assert(kProgramBlockSize == 33'076'000);

// Device definition of one slot. Program records exist in memory only once
// written; an absent record reads as all zero, so code still sees 1000 records.
class DeviceDefinition {
 public:
  PStr<64> DeviceName{};
  PStr<64> DeviceType{};
  i32 ChannelCount = 0;  // 0 = no device loaded
  i32 InfoValue = 0;
  PStr<32> InfoText1{};
  PStr<32> InfoText2{};
  Arr1<i32, 4> InfoInts{};
  std::vector<std::uint8_t> Picture;  // JPEG bytes as stored in the file
  // The channel picture list: whole 32 x 32 .BMP files, in list order.
  std::vector<std::vector<std::uint8_t>> ChannelPictures;

  // Channel records 0..32; record 0 is unused but carried in the file.
  ChannelDefinition& Channel(int c) { return channels_->Records[c]; }
  const ChannelDefinition& Channel(int c) const { return channels_->Records[c]; }
  std::uint8_t* channelBlock() { return reinterpret_cast<std::uint8_t*>(channels_.get()); }
  const std::uint8_t* channelBlock() const {
    return reinterpret_cast<const std::uint8_t*>(channels_.get());
  }

  const Program& program(int p) const;
  Program& mutableProgram(int p);  // creates the record on first write
  bool hasProgram(int p) const { return programs_[static_cast<std::size_t>(p)] != nullptr; }
  void clearPrograms();
  void clearChannels() { channels_.clear(); }
  std::size_t programsHeld() const;
  // Becomes a deep copy of `other` (the same file loaded into another slot).
  void CopyFrom(const DeviceDefinition& other);

 private:
  struct ChannelBlock {
    ChannelDefinition Records[33];
  };
  static_assert(sizeof(ChannelBlock) == kChannelBlockSize);
  ZeroBox<ChannelBlock> channels_;
  std::array<std::unique_ptr<Program>, kMaxPrograms> programs_;
};

}  // namespace vdj
