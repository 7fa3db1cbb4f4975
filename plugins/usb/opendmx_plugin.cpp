// The Open DMX USB plug-in: the computer makes the DMX timing, so break, mark-after-break and 513 bytes, nonstop.
#include "plugin_entry.h"
#include "usb_frames.h"
#include "usb_transport.h"

namespace vdjplug {
namespace {

constexpr auto kBreak = std::chrono::microseconds(110);
constexpr auto kMarkAfterBreak = std::chrono::microseconds(16);

class OpenDmxTransport : public UsbTransport {
 public:
  // 513 slots of 44 µs take 22.6 ms: 40 frames a second leaves room for break and USB round trips.
  OpenDmxTransport() : UsbTransport("opendmx", "", LineSettings{250000, 2}, 30, 40) {}

  void Send(const Frame& frame) override {
    lastCall_ = Clock::now();
    if (!link_.Ready()) return;
    link_.TakeOpened();
    const std::size_t n = BuildOpenDmxFrame(bytes_, std::span<const std::uint8_t>(frame, 512));
    if (!link_.Break(kBreak, kMarkAfterBreak)) return;
    link_.Write(bytes_, n);
  }

  // DMX receivers hold their values only while frames keep coming: one every period, changed or not.
  std::chrono::milliseconds KeepAlive() const override { return Next(std::chrono::milliseconds(1000 / rate_)); }

 private:
  std::uint8_t bytes_[kOpenDmxFrameSize]{};
};

}  // namespace

const char* PluginName() { return "opendmx"; }
const char* PluginCaption() { return "Open DMX USB"; }
FrameSender& PluginSender() {
  static FrameSender sender(PluginName(), std::make_unique<OpenDmxTransport>());
  return sender;
}

}  // namespace vdjplug
