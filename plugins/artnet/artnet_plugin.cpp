// The Art-Net output plug-in: ArtDmx frames to a node (unicast) or the limited broadcast address.
#include <arpa/inet.h>

#include "artnet_packet.h"
#include "plugin_entry.h"
#include "udp_sender.h"

namespace vdjplug {
namespace {

// Art-Net side of the shared sender; FrameSender calls Configure before any Send, and again
// whenever the settings file changes.
class ArtNetTransport : public FrameTransport {
 public:
  std::vector<SettingSpec> Specs() const override {
    return {
        {"address", "Node address (empty: broadcast)", SettingKind::Ipv4OrEmpty, 0, 0, ""},
        {"universe", "Port-Address (0..32767)", SettingKind::Integer, 0, kArtNetMaxPortAddress, "0"},
        {"rate", "Frames per second", SettingKind::Integer, 1, 44, "44"},
        {"port", "UDP port", SettingKind::Integer, 1, 65535, "6454"},
    };
  }

  // An empty or unparsable address falls back to the limited broadcast; inet_pton gives network
  // byte order, so ntohl turns it into the host order that UdpSender::Open expects.
  void Configure(const Settings& s, IniValues*) override {
    in_addr a{};
    std::uint32_t address = INADDR_BROADCAST;
    if (!s.Text("address").empty() && inet_pton(AF_INET, s.Text("address").c_str(), &a) == 1)
      address = ntohl(a.s_addr);
    // ResolveSettings has already range-checked universe, rate and port against Specs, so these
    // narrowing casts keep their values.
    universe_ = static_cast<std::uint16_t>(s.Int("universe"));
    rate_ = static_cast<int>(s.Int("rate"));
    // Open closes any earlier socket first, so a reconfiguration replaces the destination.
    udp_.Open(address, static_cast<std::uint16_t>(s.Int("port")));
  }

  void Send(const Frame& frame) override {
    // The frame always has 512 slots, which fit packet_; a 0 result sends nothing and leaves the
    // sequence number unchanged.
    const std::size_t n = BuildArtDmx(packet_, sequence_, universe_, std::span<const std::uint8_t>(frame, 512));
    if (n == 0) return;
    udp_.Send(packet_, n);
    sequence_ = NextArtNetSequence(sequence_);
  }

  void Close() override { udp_.Close(); }
  int RateHz() const override { return rate_; }
  std::chrono::milliseconds KeepAlive() const override { return std::chrono::milliseconds(1000); }
  // Frames on change are allowed: a step goes out 1 ms after the frame before it at the latest.
  std::chrono::microseconds StepGap() const override { return std::chrono::microseconds(1000); }

 private:
  UdpSender udp_{"artnet"};
  std::uint16_t universe_ = 0;
  int rate_ = 44;
  std::uint8_t sequence_ = 1;
  std::uint8_t packet_[kArtDmxMaxSize]{};
};

}  // namespace

const char* PluginName() { return "artnet"; }
const char* PluginCaption() { return "Art-Net output"; }
FrameSender& PluginSender() {
  // Created on first use by any export and shared by all of them until the library is unloaded.
  static FrameSender sender(PluginName(), std::make_unique<ArtNetTransport>());
  return sender;
}

}  // namespace vdjplug
