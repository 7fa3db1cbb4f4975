// Device channel set-up: one channel of one device slot, its step value, range, random range and copy address.
#pragma once

#include <string>

#include "model/show.h"

namespace vdj {

// Three digits with leading zeros ("007", "512"); larger numbers in full.
std::string ThreeDigits(int v);

// Random range after moving one bar: tag 1 (min) pushes max up, tag 2 (max) pulls min down.
struct RandomRange {
  int min;
  int max;
};
RandomRange PushRandomRange(int tag, int min, int max);

class DeviceChannelSetup {
 public:
  explicit DeviceChannelSetup(Show& show) : show_(show) {}

  // Fills the state for slot d, channel c; the caller then shows the window.
  void OpenChannel(int d, int c);
  // "<" (tag 1) / ">" (tag 2); false at the ends.
  bool ChannelStep(int tag);
  // ScrollBar1: the value goes into the current step, the targets and the range lookup.
  void SetValue(int position);
  // Image2 / DefChValueLabel: takes the shown default value.
  void TakeDefault();
  // ScrollBar2 (tag 1) / ScrollBar3 (tag 2) moved; ignored while loading.
  void RandomChange(int tag, int min, int max);
  // Copy address by DIP switch k or by an arrow of +/-100, 10, 1.
  void CopyDip(int k);
  void CopyArrow(int delta);

  int Slot() const { return slot_; }
  int Channel() const { return channel_; }
  int Value() const { return value_; }
  int CopyAddress() const { return copyAddress_; }
  int RandomMin() const { return randomMin_; }
  int RandomMax() const { return randomMax_; }
  bool Loading() const { return loading_; }
  std::string ChannelCaption() const { return "Channel " + std::to_string(channel_); }
  // What the range lookup found; the default and the name stay when no range matches.
  int DefaultValue() const { return defaultValue_; }
  const std::string& RangeName() const { return rangeName_; }  // Windows-1252
  int RangeImage() const { return rangeImage_; }                 // -1 = no picture
  bool Slow() const;
  std::string SlowCaption() const { return Slow() ? "Channel S L O W Mode" : "Channel F A S T Mode"; }

 private:
  void RangeLookup();
  void StoreStepValue(int v);
  ChannelPatchRecord& Patch();

  Show& show_;
  int slot_ = 1;
  int channel_ = 1;
  int value_ = 0;
  int copyAddress_ = 0;
  int randomMin_ = 0;
  int randomMax_ = 255;
  bool loading_ = false;
  int defaultValue_ = 0;
  std::string rangeName_;
  int rangeImage_ = -1;
};

}  // namespace vdj
