// The OLA output plug-in: the universe goes to OLA's daemon through OLA's streaming client.
#include <ola/DmxBuffer.h>
#include <ola/client/StreamingClient.h>

#include <iostream>

#include "plugin_entry.h"

namespace vdjplug {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRetry = std::chrono::milliseconds(1000);

class OlaTransport : public FrameTransport {
 public:
  std::vector<SettingSpec> Specs() const override {
    return {
        {"universe", "OLA universe", SettingKind::Integer, 0, 2147483647, "1"},
        {"rate", "Frames per second", SettingKind::Integer, 1, 44, "44"},
        {"port", "Daemon port", SettingKind::Integer, 1, 65535, "9010"},
    };
  }

  void Configure(const Settings& s, IniValues*) override {
    universe_ = static_cast<unsigned>(s.Int("universe"));
    rate_ = static_cast<int>(s.Int("rate"));
    const auto port = static_cast<std::uint16_t>(s.Int("port"));
    if (port != port_) Disconnect();
    port_ = port;
    retryAt_ = {};
  }

  void Send(const Frame& frame) override {
    const ola::DmxBuffer buffer(frame, 512);
    if (!Connect()) return;
    if (client_->SendDmx(universe_, buffer)) return;
    // The daemon went away (or restarted): one fresh connection and one more try.
    Disconnect();
    retryAt_ = {};
    if (Connect() && !client_->SendDmx(universe_, buffer)) Disconnect();
  }

  void Close() override { Disconnect(); }
  int RateHz() const override { return rate_; }
  // Also how often an idle plug-in looks for a daemon that came back.
  std::chrono::milliseconds KeepAlive() const override { return kRetry; }

 private:
  bool Connect() {
    if (client_) return true;
    const auto now = Clock::now();
    if (now < retryAt_) return false;
    ola::client::StreamingClient::Options options;
    options.auto_start = false;  // never start a daemon from inside the console
    options.server_port = port_;
    auto client = std::make_unique<ola::client::StreamingClient>(options);
    if (!client->Setup()) {
      retryAt_ = now + kRetry;
      if (!reported_) std::cerr << "ola plug-in: no OLA daemon on port " << port_ << "; retrying every second\n";
      reported_ = true;
      return false;
    }
    if (reported_) std::cerr << "ola plug-in: connected to the OLA daemon on port " << port_ << "\n";
    reported_ = false;
    client_ = std::move(client);
    return true;
  }

  void Disconnect() {
    if (client_) client_->Stop();
    client_.reset();
  }

  std::unique_ptr<ola::client::StreamingClient> client_;
  unsigned universe_ = 1;
  int rate_ = 44;
  std::uint16_t port_ = 9010;
  Clock::time_point retryAt_{};
  bool reported_ = false;
};

}  // namespace

const char* PluginName() { return "ola"; }
const char* PluginCaption() { return "OLA output"; }
FrameSender& PluginSender() {
  static FrameSender sender(PluginName(), std::make_unique<OlaTransport>());
  return sender;
}

}  // namespace vdjplug
