// The OLA output plug-in: the universe goes to OLA's daemon through OLA's client library.
#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <iostream>

#include "plugin_entry.h"

namespace vdjplug {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRetry = std::chrono::milliseconds(1000);
constexpr auto kAckWait = std::chrono::milliseconds(500);

// Each frame waits for the daemon's answer: a frame is known to be applied (also the last one before the
// socket closes), a daemon that went away is noticed at once, and the daemon creates the universe.
class OlaTransport : public FrameTransport {
 public:
  ~OlaTransport() override { Disconnect(); }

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
    if (SendAndWait(buffer)) return;
    // The daemon went away (or restarted): one fresh connection and one more try.
    Disconnect();
    retryAt_ = {};
    if (Connect() && !SendAndWait(buffer)) Disconnect();
  }

  void Flush(const Frame& frame) override {
    retryAt_ = {};  // the last frame is worth one more attempt
    Send(frame);
  }

  void Close() override { Disconnect(); }
  // While no daemon answers the sender only needs to come round for the next retry.
  int RateHz() const override { return client_ || retryAt_ <= Clock::now() ? rate_ : 1; }
  // Also how often an idle plug-in looks for a daemon that came back.
  std::chrono::milliseconds KeepAlive() const override { return kRetry; }

 private:
  bool Connect() {
    if (client_) return true;
    const auto now = Clock::now();
    if (now < retryAt_) return false;
    socket_.reset(ola::network::TCPSocket::Connect(
        ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port_)));
    if (socket_) {
      socket_->SetNoDelay();
      client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
      closed_ = false;
      if (select_.AddReadDescriptor(socket_.get()) && client_->Setup()) {
        client_->SetCloseHandler(ola::NewSingleCallback(this, &OlaTransport::OnClosed));
        if (reported_) std::cerr << "ola plug-in: connected to the OLA daemon on port " << port_ << "\n";
        reported_ = false;
        return true;
      }
      Disconnect();
    }
    retryAt_ = now + kRetry;
    if (!reported_) std::cerr << "ola plug-in: no OLA daemon on port " << port_ << "; retrying every second\n";
    reported_ = true;
    return false;
  }

  bool SendAndWait(const ola::DmxBuffer& buffer) {
    pending_ = true;
    ok_ = false;
    client_->SendDMX(universe_, buffer,
                     ola::client::SendDMXArgs(ola::NewSingleCallback(this, &OlaTransport::OnSent)));
    const auto deadline = Clock::now() + kAckWait;
    while (pending_ && !closed_ && Clock::now() < deadline) select_.RunOnce(ola::TimeInterval(0, 10000));
    return ok_ && !closed_;
  }

  void OnSent(const ola::client::Result& result) {
    pending_ = false;
    ok_ = result.Success();
    if (!ok_) std::cerr << "ola plug-in: universe " << universe_ << ": " << result.Error() << "\n";
  }
  void OnClosed() { closed_ = true; }

  void Disconnect() {
    if (socket_) select_.RemoveReadDescriptor(socket_.get());
    if (client_) client_->Stop();
    client_.reset();
    if (socket_) socket_->Close();
    socket_.reset();
  }

  ola::io::SelectServer select_;
  std::unique_ptr<ola::network::TCPSocket> socket_;
  std::unique_ptr<ola::client::OlaClient> client_;
  bool pending_ = false;
  bool ok_ = false;
  bool closed_ = false;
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
