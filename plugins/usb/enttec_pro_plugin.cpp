// The DMX USB Pro plug-in: "Output Only Send DMX Packet" messages at `rate` while changing, at least once a second.
#include "plugin_entry.h"
#include "usb_frames.h"
#include "usb_transport.h"

namespace vdjplug {
namespace {

class EnttecProTransport : public UsbTransport {
 public:
  // The widget makes its own DMX timing; the serial rate only matters to a tty driver.
  EnttecProTransport() : UsbTransport("enttec_pro", "DMX USB PRO", LineSettings{57600, 1}, 40, 44) {}

  void Send(const Frame& frame) override {
    lastCall_ = Clock::now();
    if (!link_.Ready()) return;
    link_.TakeOpened();
    const std::size_t n = BuildUsbProDmx(bytes_, std::span<const std::uint8_t>(frame, 512));
    link_.Write(bytes_, n);
  }

  std::chrono::milliseconds KeepAlive() const override { return Next(std::chrono::milliseconds(1000)); }

 private:
  std::uint8_t bytes_[kUsbProMaxSize]{};
};

}  // namespace

const char* PluginName() { return "enttec_pro"; }
const char* PluginCaption() { return "DMX USB Pro"; }
FrameSender& PluginSender() {
  static FrameSender sender(PluginName(), std::make_unique<EnttecProTransport>());
  return sender;
}

}  // namespace vdjplug
