// The interface's own plug-in: 0xB0 0x00 frames when values change, and the watchdog FE 04 every 500 ms.
#include <cstring>

#include "plugin_entry.h"
#include "usb_frames.h"
#include "usb_transport.h"

namespace vdjplug {
namespace {

constexpr auto kWatchdog = std::chrono::milliseconds(500);
constexpr auto kFirstWatchdog = std::chrono::milliseconds(100);  // after the first frame, as the set-up tool does

class VdjUsbTransport : public UsbTransport {
 public:
  // 514 bytes at 115,200 baud 8N1 take 44.6 ms: 22 frames a second is all the line carries.
  VdjUsbTransport() : UsbTransport("vdj_usb", "Veltrano-DJ V2 USB2DMX", LineSettings{115200, 1}, 22, 22) {}

  void Send(const Frame& frame) override {
    const auto now = Clock::now();
    lastCall_ = now;
    if (!link_.Ready()) return;
    const bool fresh = link_.TakeOpened();
    if (fresh) nextWatchdog_ = now + kFirstWatchdog;
    if (fresh || std::memcmp(frame, sent_, sizeof sent_) != 0) {
      const std::size_t n = BuildInterfaceFrame(bytes_, std::span<const std::uint8_t>(frame, 512));
      if (!link_.Write(bytes_, n)) return;
      std::memcpy(sent_, frame, sizeof sent_);
    }
    if (now >= nextWatchdog_) {
      if (!link_.Write(kInterfaceWatchdog, sizeof kInterfaceWatchdog)) return;
      nextWatchdog_ = now + kWatchdog;
    }
  }

  std::chrono::milliseconds KeepAlive() const override {
    return Next(std::chrono::duration_cast<std::chrono::milliseconds>(nextWatchdog_ - lastCall_));
  }

 private:
  std::uint8_t bytes_[kInterfaceFrameSize]{};
  Frame sent_{};
  Clock::time_point nextWatchdog_{};
};

}  // namespace

const char* PluginName() { return "vdj_usb"; }
const char* PluginCaption() { return "Veltrano-DJ USB-DMX interface"; }
FrameSender& PluginSender() {
  static FrameSender sender(PluginName(), std::make_unique<VdjUsbTransport>());
  return sender;
}

}  // namespace vdjplug
