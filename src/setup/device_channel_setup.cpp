// Device channel set-up: writes through to the slot's patch, the program step and the targets at once.
#include "setup/device_channel_setup.h"

#include <algorithm>
#include <cstdio>

#include "editor/dip_switches.h"
#include "storage/device_file.h"

namespace vdj {

// Example: 7 gives "007"; 1234 gives "1234".
std::string ThreeDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", v);
  return buf;
}

// Example: with tag 1, min 200 and max 150 give max 201. With tag 2, min 100 and max 40 give min
// 39. The clamps keep min in 0–254 and max in 1–255, so the push never leaves 0–255: a min of 254
// gives a max of 255.
RandomRange PushRandomRange(int tag, int min, int max) {
  min = std::clamp(min, 0, 254);
  max = std::clamp(max, 1, 255);
  if (tag == 1 && min >= max) max = min + 1;
  if (tag == 2 && max <= min) min = max - 1;
  return {min, max};
}

ChannelPatchRecord& DeviceChannelSetup::Patch() {
  // slot_ and channel_ index the arrays directly, 1-based, as OpenChannel clamps them.
  return show_.Project().DeviceSlots[static_cast<std::size_t>(slot_)].ChannelPatch[static_cast<std::size_t>(channel_)];
}

void DeviceChannelSetup::OpenChannel(int d, int c) {
  slot_ = std::clamp(d, 1, kDeviceSlots);
  channel_ = std::clamp(c, 1, kDeviceChannels);
  // The shown value starts from the live channel target, not from the program step.
  value_ = std::clamp<int>(show_.Devices.ChannelTarget[static_cast<std::size_t>(slot_)][static_cast<std::size_t>(channel_)], 0, 255);
  ChannelPatchRecord& patch = Patch();
  copyAddress_ = std::clamp(patch.LinkSource, 0, kMaxDmxAddress);
  loading_ = true;
  // A stored max of 0 counts as unset. It becomes 255 and is written back to the patch.
  if (patch.RandomMax == 0) patch.RandomMax = 255;
  randomMin_ = std::clamp(patch.RandomMin, 0, 254);
  randomMax_ = std::clamp(patch.RandomMax, 1, 255);
  loading_ = false;
  RangeLookup();
}

bool DeviceChannelSetup::ChannelStep(int tag) {
  // At channel 1 with tag 1, or at the last channel with tag 2, nothing reopens and the result is
  // false.
  const int count = std::clamp(show_.Device(slot_).ChannelCount, 0, kDeviceChannels);
  int next = channel_;
  if (tag == 1 && channel_ > 1) next = channel_ - 1;
  if (tag == 2 && channel_ < count) next = channel_ + 1;
  if (next == channel_) return false;
  OpenChannel(slot_, next);
  return true;
}

void DeviceChannelSetup::RangeLookup() {
  const ChannelDefinition& ch = show_.Device(slot_).Channel(channel_);
  int v = value_;
  rangeImage_ = -1;
  // Every range is tested in order, and a later match overrides an earlier one. Example: value 10
  // in range 0–20 with default 30, then range 25–40 with default 35, ends with default 35 and the
  // second range's name.
  for (int m = 1; m <= RangesInUse(ch); ++m) {
    const ValueRange& r = ch.Ranges[static_cast<std::size_t>(m)];
    if (r.From <= v && v <= r.To) {
      defaultValue_ = std::clamp(r.Value, 0, 255);
      rangeImage_ = r.Picture;
      rangeName_ = ChannelEntryName(ch, m);
      // A range whose default lies in a later range hands on to that one.
      v = defaultValue_;
    }
  }
}

void DeviceChannelSetup::StoreStepValue(int v) {
  const auto d = static_cast<std::size_t>(slot_);
  const int p = show_.Devices.CurrentProgram[d];
  const int s = show_.Devices.CurrentStep[d];
  // With no program selected (0) or a step out of range, the program is left alone. SetValue still
  // updates the targets.
  if (p < 1 || p >= kMaxPrograms || s < 0 || s >= kMaxSteps) return;
  show_.Device(slot_).mutableProgram(p).StepValue(s, channel_) = static_cast<u8>(v);
}

void DeviceChannelSetup::SetValue(int position) {
  value_ = std::clamp(position, 0, 255);
  StoreStepValue(value_);
  const auto d = static_cast<std::size_t>(slot_);
  const auto c = static_cast<std::size_t>(channel_);
  show_.Devices.ChannelTarget[d][c] = static_cast<u16>(value_);
  // The 16-bit target scales by 255, so 255 becomes 65025.
  show_.Devices.ChannelTarget16[d][c] = static_cast<float>(value_ * 255);
  RangeLookup();
}

void DeviceChannelSetup::TakeDefault() { SetValue(defaultValue_); }

void DeviceChannelSetup::RandomChange(int tag, int min, int max) {
  if (loading_) return;
  // The tag says which bar moved and so which end gets pushed. The result goes both to the shown
  // state and to the patch.
  const RandomRange r = PushRandomRange(tag, min, max);
  randomMin_ = r.min;
  randomMax_ = r.max;
  Patch().RandomMin = r.min;
  Patch().RandomMax = r.max;
}

void DeviceChannelSetup::CopyDip(int k) {
  // The copy address is written straight into the patch's LinkSource, with no confirmation step.
  copyAddress_ = DipToggle(copyAddress_, k);
  Patch().LinkSource = copyAddress_;
}

void DeviceChannelSetup::CopyArrow(int delta) {
  copyAddress_ = DipStep(copyAddress_, delta);
  Patch().LinkSource = copyAddress_;
}

bool DeviceChannelSetup::Slow() const {
  // The device files mark a smoothed ("slow") channel with its Active byte.
  return show_.Device(slot_).Channel(channel_).Active != 0;
}

}  // namespace vdj
