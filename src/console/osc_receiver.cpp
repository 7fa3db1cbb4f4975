/*
 * Receives OSC datagrams over UDP on a thread of its own and hands the commands in them to the
 * console. Start binds the socket: one IPv6 socket that also takes IPv4 senders, or an IPv4 socket
 * when an IPv4 listen address is given or IPv6 sockets cannot be made. It then creates a stop
 * eventfd and starts Run. Run checks each sender against the SenderFilter before decoding
 * anything, counts it into Activity under seenMutex_, merges the decoded commands into the
 * RemoteInbox and calls wake when the inbox stops being empty. Every address is kept as 16 bytes,
 * IPv4 in mapped form, so rules, filters and senders compare byte for byte.
 */
#include "console/osc_receiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace vdj {
namespace {

// What the thread reads in one 10 ms slice at most; a flood beyond it waits in (and overflows) the
// kernel's buffer instead of taking a core from the engine.
constexpr int kSliceMs = 10;
constexpr int kSliceDatagrams = 300;
constexpr std::size_t kSliceBytes = 256 * 1024;

// An IPv4 sender becomes ::ffff:a.b.c.d, the same bytes ParseIpAddress gives, so rules written in
// IPv4 match it. Any other family yields all zero bytes.
IpAddress FromSockaddr(const sockaddr_storage& s) {
  IpAddress a{};
  if (s.ss_family == AF_INET6) {
    std::memcpy(a.data(), &reinterpret_cast<const sockaddr_in6&>(s).sin6_addr, 16);
  } else if (s.ss_family == AF_INET) {
    a[10] = a[11] = 0xFF;
    std::memcpy(a.data() + 12, &reinterpret_cast<const sockaddr_in&>(s).sin_addr, 4);
  }
  return a;
}

bool IsMapped(const IpAddress& a) {
  return std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t x) { return x == 0; }) && a[10] == 0xFF &&
         a[11] == 0xFF;
}

bool SameControl(const RemoteCommand& a, const RemoteCommand& b) { return a.action == b.action && a.index == b.index; }

// A command whose effect is a value: only the latest one matters.
bool IsValue(const RemoteCommand& c) {
  // Standby, Blackout and GroupOn count as values only when value is 0 or more; a negative value
  // keeps them as presses that queue in order.
  switch (c.action) {
    case RemoteAction::GroupMaster:
    case RemoteAction::FogGo: return true;
    case RemoteAction::Standby:
    case RemoteAction::Blackout:
    case RemoteAction::GroupOn: return c.value >= 0;
    default: return false;
  }
}

}  // namespace

std::optional<IpAddress> ParseIpAddress(std::string_view text) {
  const std::string s(text);
  IpAddress a{};
  in_addr v4{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
    a[10] = a[11] = 0xFF;
    std::memcpy(a.data() + 12, &v4, 4);
    return a;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) {
    std::memcpy(a.data(), &v6, 16);
    return a;
  }
  return std::nullopt;
}

std::string IpAddressText(const IpAddress& a) {
  char buf[INET6_ADDRSTRLEN] = {};
  if (IsMapped(a)) {
    inet_ntop(AF_INET, a.data() + 12, buf, sizeof buf);
  } else {
    inet_ntop(AF_INET6, a.data(), buf, sizeof buf);
  }
  return buf;
}

bool SenderRule::Matches(const IpAddress& a) const {
  int left = bits;
  for (std::size_t i = 0; i < 16 && left > 0; ++i, left -= 8) {
    const std::uint8_t mask = left >= 8 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - left));
    if ((a[i] & mask) != (net[i] & mask)) return false;
  }
  return true;
}

std::vector<SenderRule> ParseSenderRules(std::string_view text, std::vector<std::string>* bad) {
  std::vector<SenderRule> out;
  std::size_t i = 0;
  const auto sep = [](char c) { return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // Entries are split on commas, semicolons and whitespace. An entry whose address fails to parse,
  // or whose prefix is empty, longer than three digits, not all digits or above 32 (IPv4) or 128
  // (IPv6), goes to *bad.
  while (i < text.size()) {
    while (i < text.size() && sep(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !sep(text[j])) ++j;
    if (j == i) break;
    const std::string_view entry = text.substr(i, j - i);
    i = j;
    const std::size_t slash = entry.find('/');
    const auto ip = ParseIpAddress(entry.substr(0, slash));
    int bits = -1;
    if (ip) {
      const bool v4 = IsMapped(*ip);
      const int most = v4 ? 32 : 128;
      if (slash == std::string_view::npos) {
        bits = most;
      } else {
        const std::string_view b = entry.substr(slash + 1);
        int v = -1;
        if (!b.empty() && b.size() <= 3 && std::all_of(b.begin(), b.end(), [](char c) { return c >= '0' && c <= '9'; }))
          v = std::stoi(std::string(b));
        if (v >= 0 && v <= most) bits = v;
      }
      if (bits >= 0 && v4) bits += 96;
    }
    if (bits < 0) {
      if (bad) bad->emplace_back(entry);
      continue;
    }
    out.push_back({*ip, bits});
  }
  return out;
}

bool SenderFilter::Allows(const IpAddress& a) const {
  // Once a list was given, only its rules count, so a list with no valid entry refuses every
  // sender.
  if (listed) return std::any_of(allowed.begin(), allowed.end(), [&](const SenderRule& r) { return r.Matches(a); });
  return anyNet || IsLocalNetworkAddress(a);
}

bool RemoteInbox::Add(const RemoteCommand& c) {
  const std::lock_guard lock(mutex_);
  const bool wasEmpty = waiting_.empty();
  // A value removes every waiting command for the same control, presses included. Each removed
  // press is taken off presses_, then the value goes to the end of the queue. Values are never
  // dropped, and at most one per control waits. Presses beyond kMaxPresses are only counted in
  // dropped_.
  if (IsValue(c)) {
    // The latest value replaces what waits for the same control, toggles of it included.
    const auto gone = std::remove_if(waiting_.begin(), waiting_.end(), [&](const RemoteCommand& w) {
      if (!SameControl(w, c)) return false;
      if (!IsValue(w)) --presses_;
      return true;
    });
    waiting_.erase(gone, waiting_.end());
    waiting_.push_back(c);
  } else if (presses_ < kMaxPresses) {
    waiting_.push_back(c);
    ++presses_;
  } else {
    ++dropped_;
  }
  // True only when this call turned an empty inbox into a non-empty one. A value that replaced the
  // only waiting command returns false.
  return wasEmpty && !waiting_.empty();
}

std::vector<RemoteCommand> RemoteInbox::Take() {
  const std::lock_guard lock(mutex_);
  // The press count starts again with each Take, since the waiting presses leave with the vector.
  presses_ = 0;
  return std::exchange(waiting_, {});
}

OscReceiver::~OscReceiver() { Stop(); }

bool OscReceiver::Start(const Options& o, std::string* error) {
  // Stop comes first, so Start can be called again on a running receiver. The activity counters
  // start again from zero.
  Stop();
  senders_ = o.senders;
  {
    const std::lock_guard lock(seenMutex_);
    seen_ = {};
    lastAllowed_ = lastRefused_ = {};
  }
  const auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  };
  // Port 0 is accepted: the kernel then picks a port, which getsockname reads back into port_.
  if (o.port < 0 || o.port > 65535) return fail("port");
  sockaddr_storage addr{};
  socklen_t len = 0;
  std::optional<IpAddress> ip;
  if (!o.listen.empty()) {
    ip = ParseIpAddress(o.listen);
    if (!ip) return fail("address");
  }
  // v4 is true only for an IPv4 listen address. With no address, the IPv6 socket is tried first
  // and binds the zeroed (any) address.
  const bool v4 = ip && IsMapped(*ip);
  if (!v4) fd_ = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ >= 0) {
    auto& a6 = reinterpret_cast<sockaddr_in6&>(addr);
    a6.sin6_family = AF_INET6;
    a6.sin6_port = htons(static_cast<std::uint16_t>(o.port));
    if (ip) std::memcpy(&a6.sin6_addr, ip->data(), 16);
    // With IPV6_V6ONLY off, IPv4 datagrams arrive on this socket with mapped sender addresses,
    // which FromSockaddr keeps as they are.
    const int off = 0;  // all interfaces: IPv4 senders too
    ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    len = sizeof a6;
  } else {
    // An IPv4-only machine can still serve all interfaces or an IPv4 address, but not a requested
    // IPv6 address.
    if (ip && !v4) return fail("address");  // an IPv6 address on a machine without IPv6
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return fail(std::strerror(errno));
    auto& a4 = reinterpret_cast<sockaddr_in&>(addr);
    a4.sin_family = AF_INET;
    a4.sin_port = htons(static_cast<std::uint16_t>(o.port));
    if (ip) std::memcpy(&a4.sin_addr, ip->data() + 12, 4);
    len = sizeof a4;
  }
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    const int e = errno;
    if (e == EADDRINUSE) return fail("in use");
    if (e == EACCES) return fail("not allowed");
    if (e == EADDRNOTAVAIL) return fail("address");
    return fail(std::strerror(e));
  }
  sockaddr_storage bound{};
  socklen_t boundLen = sizeof bound;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &boundLen);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  // Stop writes to this eventfd to wake the thread out of poll.
  stopFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (stopFd_ < 0) return fail(std::strerror(errno));
  thread_ = std::thread([this] { Run(); });
  return true;
}

void OscReceiver::Stop() {
  // The write must come before join: Run blocks in poll until the stop fd has an event. Stop is
  // also safe on a receiver that never started, since every descriptor is then -1.
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (fd_ >= 0) ::close(fd_);
  if (stopFd_ >= 0) ::close(stopFd_);
  fd_ = stopFd_ = -1;
  port_ = 0;
  // Discards commands still waiting, so none carries over into a later Start.
  inbox_.Take();
}

OscReceiver::Activity OscReceiver::Seen() const {
  const std::lock_guard lock(seenMutex_);
  return seen_;
}

void OscReceiver::Run() {
  // When the machine is busy the engine's thread goes first.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  // 64 KiB holds any UDP payload, so no datagram is cut short.
  std::vector<std::uint8_t> buf(65536);
  using Clock = std::chrono::steady_clock;
  Clock::time_point sliceEnd = Clock::now() + std::chrono::milliseconds(kSliceMs);
  int datagrams = 0;
  std::size_t bytes = 0;
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    int timeout = -1;
    // Once the slice is full, poll ignores the socket (fd -1) and only waits out the rest of the
    // slice for a stop. Otherwise it waits without a timeout.
    const bool full = datagrams >= kSliceDatagrams || bytes >= kSliceBytes;
    if (full) {
      // Only the stop is listened to until the slice is over.
      fds[0].fd = -1;
      timeout = static_cast<int>(
          std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(sliceEnd - Clock::now()).count()));
    }
    const int r = ::poll(fds, 2, timeout);
    // A poll cut short by a signal just loops again; any other poll error ends the thread.
    if (r < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    const Clock::time_point t = Clock::now();
    if (t >= sliceEnd) {
      sliceEnd = t + std::chrono::milliseconds(kSliceMs);
      datagrams = 0;
      bytes = 0;
    }
    // Reached when poll only timed out at the end of a full slice: the limits were reset above,
    // and the next loop listens to the socket again.
    if (!(fds[0].revents & POLLIN)) continue;
    // Drains without blocking until the socket is empty (recvfrom fails) or the slice limits are
    // reached. A zero-length datagram still counts.
    while (datagrams < kSliceDatagrams && bytes < kSliceBytes) {
      sockaddr_storage from{};
      socklen_t fromLen = sizeof from;
      const ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
      if (n < 0) break;
      ++datagrams;
      bytes += static_cast<std::size_t>(n);
      const IpAddress sender = FromSockaddr(from);
      const bool allowed = senders_.Allows(sender);
      {
        const std::lock_guard lock(seenMutex_);
        if (allowed) {
          ++seen_.accepted;
          // The sender's text is rebuilt only when the sender changes. The empty check makes the
          // first datagram set it whatever its address.
          if (sender != lastAllowed_ || seen_.lastSender.empty()) {
            lastAllowed_ = sender;
            seen_.lastSender = IpAddressText(sender);
          }
        } else {
          ++seen_.refused;
          if (sender != lastRefused_ || seen_.lastRefused.empty()) {
            lastRefused_ = sender;
            seen_.lastRefused = IpAddressText(sender);
          }
        }
      }
      if (!allowed) continue;
      bool woke = false;
      for (const OscMessage& m : DecodeOsc(buf.data(), static_cast<std::size_t>(n)))
        if (const auto c = CommandFromOsc(m)) woke = inbox_.Add(*c) || woke;
      if (woke && wake) wake();
    }
  }
}

}  // namespace vdj
