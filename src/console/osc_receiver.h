// OSC over UDP on a thread of its own. Senders are checked before anything is decoded, and what arrives
// is merged while it waits for the console, so no amount of input can hold up the engine's thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/remote_control.h"

namespace vdj {

// An address as 16 bytes; IPv4 as ::ffff:a.b.c.d.
using IpAddress = std::array<std::uint8_t, 16>;
std::optional<IpAddress> ParseIpAddress(std::string_view text);
std::string IpAddressText(const IpAddress& a);

// One allowed sender: an address, or a network with a prefix length ("10.0.0.0/24").
struct SenderRule {
  IpAddress net{};
  int bits = 128;
  bool Matches(const IpAddress& a) const;
};
// "192.168.1.20, 10.0.0.0/24 fd00::/8" (commas, spaces or semicolons between). Entries that are not
// addresses go to *bad and are left out.
std::vector<SenderRule> ParseSenderRules(std::string_view text, std::vector<std::string>* bad);

// Who may send: the listed senders when there is a list, else the local network (any with anyNet).
struct SenderFilter {
  bool listed = false;  // a list was given: only its entries, even when none of them was valid
  std::vector<SenderRule> allowed;
  bool anyNet = false;
  bool Allows(const IpAddress& a) const;
};

// Commands waiting for the console. A value (a master, an on/off set to 1 or 0, fog Go) replaces the
// waiting one for the same control, so a flood of master moves is one move; presses and toggles queue
// in order, at most kMaxPresses of them.
class RemoteInbox {
 public:
  static constexpr std::size_t kMaxPresses = 64;
  // True when the inbox was empty before: the one moment to wake the console.
  bool Add(const RemoteCommand& c);
  std::vector<RemoteCommand> Take();
  std::size_t Dropped() const { return dropped_; }

 private:
  std::mutex mutex_;
  std::vector<RemoteCommand> waiting_;
  std::size_t presses_ = 0;
  std::size_t dropped_ = 0;
};

class OscReceiver {
 public:
  struct Options {
    std::string listen;  // an address of this machine; empty: all interfaces
    int port = kDefaultOscPort;
    SenderFilter senders;
  };
  struct Activity {
    std::uint64_t accepted = 0;  // datagrams from allowed senders
    std::uint64_t refused = 0;   // datagrams from others
    std::string lastSender;      // the last allowed sender
    std::string lastRefused;
  };

  OscReceiver() = default;
  ~OscReceiver();
  OscReceiver(const OscReceiver&) = delete;
  OscReceiver& operator=(const OscReceiver&) = delete;

  // Called on the receiving thread when commands start waiting; the console then calls Take.
  std::function<void()> wake;

  // Binds and starts the thread; false with a reason in *error (the port in use, an address not on this machine).
  bool Start(const Options& o, std::string* error);
  void Stop();
  bool Running() const { return thread_.joinable(); }
  int Port() const { return port_; }
  std::vector<RemoteCommand> Take() { return inbox_.Take(); }
  Activity Seen() const;

 private:
  void Run();

  int fd_ = -1;
  int stopFd_ = -1;
  int port_ = 0;
  SenderFilter senders_;
  std::thread thread_;
  RemoteInbox inbox_;
  mutable std::mutex seenMutex_;
  Activity seen_;
  IpAddress lastAllowed_{}, lastRefused_{};
};

}  // namespace vdj
