// What the three USB-DMX plug-ins share: the `device` and `rate` settings and a port that comes back.
#pragma once

#include <algorithm>

#include "frame_sender.h"
#include "usb_link.h"

namespace vdjplug {

class UsbTransport : public FrameTransport {
 public:
  using Clock = UsbLink::Clock;

  UsbTransport(const char* owner, std::string defaultDescription, LineSettings line, int rateDefault, int rateMax)
      : link_(owner, std::move(defaultDescription), line), rateDefault_(rateDefault), rateMax_(rateMax) {}

  std::vector<SettingSpec> Specs() const override {
    SettingSpec device{"device", "Device (empty: first found)",
                       SettingKind::Text, 0, 255, ""};
    device.choices = UsbDeviceChoices;
    return {device, {"rate", "Frames per second", SettingKind::Integer, 1, rateMax_, std::to_string(rateDefault_)}};
  }

  void Configure(const Settings& s, IniValues*) override {
    rate_ = static_cast<int>(s.Int("rate"));
    link_.SetDevice(s.Text("device"));
  }

  void Close() override { link_.Close(); }
  // While the device is missing the sender only needs to come round for the next retry.
  int RateHz() const override { return link_.IsOpen() || link_.RetryAt() <= Clock::now() ? rate_ : 1; }

 protected:
  // How long after the last Send the sender must call again: at the next retry while the device is missing,
  // else after whenOpen.
  std::chrono::milliseconds Next(std::chrono::milliseconds whenOpen) const {
    if (lastCall_ == Clock::time_point{}) return std::chrono::milliseconds(1000);  // the engine's values first
    if (link_.IsOpen()) return std::max(whenOpen, std::chrono::milliseconds(1));
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(link_.RetryAt() - lastCall_);
    return std::clamp(wait, std::chrono::milliseconds(1), UsbLink::kRetry);
  }

  UsbLink link_;
  Clock::time_point lastCall_{};
  int rate_ = 1;

 private:
  const int rateDefault_;
  const int rateMax_;
};

}  // namespace vdjplug
