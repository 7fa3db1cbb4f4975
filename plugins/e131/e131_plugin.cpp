// The sACN (E1.31) output plug-in: data packets to the universe's multicast group or to one address.
#include <arpa/inet.h>

#include "e131_packet.h"
#include "plugin_entry.h"
#include "udp_sender.h"

namespace vdjplug {
namespace {

class E131Transport : public FrameTransport {
 public:
  std::vector<SettingSpec> Specs() const override {
    return {
        {"universe", "Universe (1..63999)", SettingKind::Integer, kE131MinUniverse, kE131MaxUniverse, "1"},
        {"address", "Receiver address (empty: multicast)", SettingKind::Ipv4OrEmpty, 0, 0, ""},
        {"priority", "Priority (0..200)", SettingKind::Integer, 0, 200, "100"},
        {"source_name", "Source name", SettingKind::Text, 0, static_cast<long>(kE131SourceNameMax), "VeltranoDJ"},
        {"rate", "Frames per second", SettingKind::Integer, 1, 44, "44"},
        {"port", "UDP port", SettingKind::Integer, 1, 65535, "5568"},
        {"cid", "Source id (CID)", SettingKind::Text, 0, 36, ""},
    };
  }

  void Configure(const Settings& s, IniValues* keep) override {
    if (udp_.IsOpen()) Terminate();  // the old stream ends before another begins
    if (auto cid = ParseCid(s.Text("cid"))) {
      header_.cid = *cid;
    } else {
      header_.cid = NewCid();
      (*keep)["cid"] = FormatCid(header_.cid);
    }
    header_.universe = static_cast<std::uint16_t>(s.Int("universe"));
    header_.priority = static_cast<std::uint8_t>(s.Int("priority"));
    sourceName_ = s.Text("source_name");
    header_.sourceName = sourceName_;
    rate_ = static_cast<int>(s.Int("rate"));
    in_addr a{};
    std::uint32_t address = E131MulticastAddress(header_.universe);
    if (!s.Text("address").empty() && inet_pton(AF_INET, s.Text("address").c_str(), &a) == 1)
      address = ntohl(a.s_addr);
    udp_.Open(address, static_cast<std::uint16_t>(s.Int("port")));
  }

  void Send(const Frame& frame) override {
    std::copy(frame, frame + 512, last_);
    SendPacket(0);
  }

  void Close() override {
    Terminate();
    udp_.Close();
  }

  int RateHz() const override { return rate_; }
  std::chrono::milliseconds KeepAlive() const override { return std::chrono::milliseconds(800); }
  // Frames on change are allowed: a step goes out 1 ms after the frame before it at the latest.
  std::chrono::microseconds StepGap() const override { return std::chrono::microseconds(1000); }

 private:
  void SendPacket(std::uint8_t options) {
    header_.sequence = sequence_++;
    header_.options = options;
    const std::size_t n = BuildE131Data(packet_, header_, std::span<const std::uint8_t>(last_, 512));
    if (n != 0) udp_.Send(packet_, n);
  }
  // Three packets with the stream-terminated option tell receivers to drop this source at once.
  void Terminate() {
    for (int i = 0; i < 3; ++i) SendPacket(kE131OptionTerminated);
  }

  UdpSender udp_{"e131"};
  E131Header header_;
  std::string sourceName_;
  int rate_ = 44;
  std::uint8_t sequence_ = 0;
  std::uint8_t last_[512]{};
  std::uint8_t packet_[kE131MaxSize]{};
};

}  // namespace

const char* PluginName() { return "e131"; }
const char* PluginCaption() { return "sACN (E1.31) output"; }
FrameSender& PluginSender() {
  static FrameSender sender(PluginName(), std::make_unique<E131Transport>());
  return sender;
}

}  // namespace vdjplug
