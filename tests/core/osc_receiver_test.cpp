// OSC input over real UDP sockets on loopback: floods merged and bounded, senders checked, bad values refused.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "console/osc_receiver.h"

using namespace vdj;
using A = RemoteAction;
using namespace std::chrono_literals;

namespace {

std::vector<std::uint8_t> Bundle(const std::vector<std::vector<std::uint8_t>>& parts) {
  // "#bundle" and its terminating zero are followed by an 8-byte time tag with value 1, which OSC
  // defines as "immediately".
  std::vector<std::uint8_t> b = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
  for (const auto& p : parts) {
    const auto n = static_cast<std::uint32_t>(p.size());
    // Each element is preceded by its size as 32 bits big-endian, for example 20 as 00 00 00 14.
    b.insert(b.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    b.insert(b.end(), p.begin(), p.end());
  }
  return b;
}

std::vector<std::uint8_t> Osc(const std::string& address, std::vector<OscArg> args = {}) {
  return EncodeOsc({address, std::move(args)});
}
// An 'i' (int32) argument holding v, with its other fields zero or empty.
OscArg I(int v) { return {'i', v, 0, {}}; }

// A plain UDP sender on loopback.
class Sender {
 public:
  Sender() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~Sender() { ::close(fd_); }
  void Send(const std::vector<std::uint8_t>& d, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

 private:
  int fd_;
};

// Takes what waits until `done` holds, the way the console does, every 10 ms; at most 20 s.
bool TakeUntil(OscReceiver& r, std::vector<RemoteCommand>& all, const std::function<bool()>& done,
               std::size_t* largestBatch = nullptr) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end) {
    // When largestBatch is given, it records the biggest single Take seen so far.
    auto batch = r.Take();
    if (largestBatch) *largestBatch = std::max(*largestBatch, batch.size());
    all.insert(all.end(), batch.begin(), batch.end());
    // done() runs after the batch is appended, so it can see commands from this very Take.
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

OscReceiver::Options Loopback() {
  OscReceiver::Options o;
  o.listen = "127.0.0.1";
  // Port 0 lets the receiver choose a free port, which Port() then reports.
  o.port = 0;
  return o;
}

TEST(OscReceiver, AFloodOfMastersArrivesAsTheLatestValues) {
  std::atomic<int> wakes{0};  // outlives the receiver, whose thread counts into it until it stops
  OscReceiver r;
  r.wake = [&] { ++wakes; };
  std::string error;
  ASSERT_TRUE(r.Start(Loopback(), &error)) << error;
  ASSERT_GT(r.Port(), 0);

  // 3,000 bundles of 100 master moves, as fast as the sender can, with presses mixed in.
  std::thread flood([port = r.Port()] {
    Sender s;
    for (int b = 0; b < 3000; ++b) {
      std::vector<std::vector<std::uint8_t>> parts;
      // Masters go to groups 1 to 3 with values (b + m) % 200, which are always below 200. A tap
      // goes into every tenth bundle.
      for (int m = 0; m < 100; ++m) parts.push_back(Osc("/vdj/group/" + std::to_string(m % 3 + 1) + "/master", {I((b + m) % 200)}));
      if (b % 10 == 0) parts.push_back(Osc("/vdj/tap"));
      s.Send(Bundle(parts), port);
    }
  });
  std::vector<RemoteCommand> all;
  std::size_t largest = 0;
  std::atomic<bool> sent{false};
  // Joining the flood in a separate thread lets the main thread keep taking while sends go on,
  // then raise sent.
  std::thread waiter([&] {
    flood.join();
    sent = true;
  });
  // The last word after the flood, sent until it is seen (a flood may overflow the socket's buffer).
  Sender last;
  const RemoteCommand finalMaster{A::GroupMaster, 2, 250};
  const bool seen = TakeUntil(
      r, all,
      [&] {
        if (!sent) return false;
        // 250 never occurs in the flood, so finding it proves the final message got through. It is
        // re-sent on every poll because loopback UDP may drop it.
        last.Send(Osc("/vdj/group/2/master", {I(250)}), r.Port());
        return std::find(all.begin(), all.end(), finalMaster) != all.end();
      },
      &largest);
  waiter.join();
  ASSERT_TRUE(seen) << "the final master value never arrived";
  // A batch holds at most one value per control plus a bounded number of presses.
  EXPECT_LE(largest, RemoteInbox::kMaxPresses + 9);
  // 3,000 bundles x 100 moves = 300,000 moves, so fewer than 30,000 commands shows that moves were
  // merged.
  EXPECT_LT(all.size(), 300000u / 10) << "the moves were merged, not queued one by one";
  EXPECT_GT(wakes.load(), 0);
  const auto s = r.Seen();
  EXPECT_GT(s.accepted, 0u);
  EXPECT_EQ(s.lastSender, "127.0.0.1");
}

TEST(OscReceiver, ImproperValuesDoNothingAndProperOnesAct) {
  OscReceiver r;
  std::string error;
  ASSERT_TRUE(r.Start(Loopback(), &error)) << error;
  Sender s;
  // Refused values are -1 and 1000000 for blackout, 2 for group on, a 'T' argument instead of an
  // int, and a master of 300.
  for (auto& d : {Osc("/vdj/blackout", {I(-1)}), Osc("/vdj/blackout", {I(1000000)}), Osc("/vdj/group/1/on", {I(2)}),
                  Osc("/vdj/group/1/master", {{'T', 0, 0, {}}}), Osc("/vdj/group/1/master", {I(300)})})
    s.Send(d, r.Port());
  s.Send(Osc("/vdj/blackout", {I(1)}), r.Port());  // the proper one, last
  std::vector<RemoteCommand> all;
  ASSERT_TRUE(TakeUntil(r, all, [&] { return !all.empty(); }));
  // The wait lets any improper value that was wrongly accepted arrive before the count is checked.
  std::this_thread::sleep_for(50ms);
  for (const auto& c : r.Take()) all.push_back(c);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], (RemoteCommand{A::Blackout, 0, 1}));
}

TEST(OscReceiver, OnlyAllowedSendersAndTheChosenAddress) {
  Sender s;
  const auto press = Osc("/vdj/tap");
  {
    // A list that does not name loopback: refused before decoding, and counted.
    auto o = Loopback();
    o.senders.listed = true;
    o.senders.allowed = ParseSenderRules("192.168.7.7, 10.0.0.0/8", nullptr);
    OscReceiver r;
    std::string error;
    ASSERT_TRUE(r.Start(o, &error)) << error;
    s.Send(press, r.Port());
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (r.Seen().refused == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(r.Seen().refused, 1u);
    EXPECT_EQ(r.Seen().lastRefused, "127.0.0.1");
    EXPECT_TRUE(r.Take().empty());
    EXPECT_EQ(r.Seen().accepted, 0u);
  }
  {
    // The list names it: served.
    auto o = Loopback();
    o.senders.listed = true;
    o.senders.allowed = ParseSenderRules("127.0.0.0/8", nullptr);
    OscReceiver r;
    ASSERT_TRUE(r.Start(o, nullptr));
    s.Send(press, r.Port());
    std::vector<RemoteCommand> all;
    EXPECT_TRUE(TakeUntil(r, all, [&] { return !all.empty(); }));
  }
  {
    // A list with no valid entry lets nobody in.
    auto o = Loopback();
    std::vector<std::string> bad;
    // The unparsable entry goes into bad, so allowed ends up empty while listed is true.
    o.senders.allowed = ParseSenderRules("kitchen-pc", &bad);
    o.senders.listed = true;
    EXPECT_EQ(bad, std::vector<std::string>{"kitchen-pc"});
    OscReceiver r;
    ASSERT_TRUE(r.Start(o, nullptr));
    s.Send(press, r.Port());
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (r.Seen().refused == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(r.Seen().refused, 1u);
  }
  {
    // All interfaces (the default) also hear loopback; an address not on this machine is an error.
    OscReceiver r;
    // listen is left at its default.
    OscReceiver::Options o;
    o.port = 0;
    ASSERT_TRUE(r.Start(o, nullptr));
    s.Send(press, r.Port());
    std::vector<RemoteCommand> all;
    EXPECT_TRUE(TakeUntil(r, all, [&] { return !all.empty(); }));
    OscReceiver elsewhere;
    // This address is not assigned on the test host, so binding fails with the error "address".
    o.listen = "192.0.2.77";
    std::string error;
    EXPECT_FALSE(elsewhere.Start(o, &error));
    EXPECT_EQ(error, "address");
    o.listen = "not-an-address";
    EXPECT_FALSE(elsewhere.Start(o, &error));
    // The port held by the first one.
    o.listen = "127.0.0.1";
    // Asking for the port the first receiver holds fails with "in use".
    o.port = r.Port();
    EXPECT_FALSE(elsewhere.Start(o, &error));
    EXPECT_EQ(error, "in use");
  }
}

TEST(OscSenders, RulesAndTheDefault) {
  std::vector<std::string> bad;
  // Commas, semicolons and spaces all separate entries. Refused entries are a prefix of 33 on
  // IPv4, a non-address before the slash, and an empty prefix.
  const auto rules = ParseSenderRules(" 192.168.1.20,10.0.0.0/24;fd00::/8  1.2.3.4/33 ::1 x/8 10.0.0.0/ ", &bad);
  EXPECT_EQ(bad, (std::vector<std::string>{"1.2.3.4/33", "x/8", "10.0.0.0/"}));
  SenderFilter listed{true, rules, false};
  SenderFilter local;
  SenderFilter any{false, {}, true};
  const struct {
    const char* ip;
    bool listed, local, any;
  } cases[] = {
      {"192.168.1.20", true, true, true},  {"192.168.1.21", false, true, true}, {"10.0.0.255", true, true, true},
      {"10.0.1.0", false, true, true},     {"fd12::5", true, true, true},       {"::1", true, true, true},
      {"127.0.0.1", false, true, true},    {"8.8.8.8", false, false, true},     {"2001:db8::1", false, false, true},
      {"::ffff:10.0.0.3", true, true, true},
  };
  for (const auto& c : cases) {
    const auto ip = ParseIpAddress(c.ip);
    ASSERT_TRUE(ip) << c.ip;
    EXPECT_EQ(listed.Allows(*ip), c.listed) << c.ip;
    EXPECT_EQ(local.Allows(*ip), c.local) << c.ip;
    EXPECT_EQ(any.Allows(*ip), c.any) << c.ip;
  }
  EXPECT_EQ(IpAddressText(*ParseIpAddress("10.1.2.3")), "10.1.2.3");
  EXPECT_EQ(IpAddressText(*ParseIpAddress("fe80::1")), "fe80::1");
}

TEST(OscInbox, ValuesReplaceAndPressesQueueBounded) {
  RemoteInbox box;
  // Add returns true only when the inbox was empty.
  EXPECT_TRUE(box.Add({A::GroupMaster, 1, 10})) << "the first one wakes the console";
  EXPECT_FALSE(box.Add({A::GroupMaster, 1, 20}));
  box.Add({A::Blackout, 0, -1});  // a toggle
  box.Add({A::Function, 3, -1});
  box.Add({A::GroupMaster, 2, 5});
  // The replaced entry is removed and the new one is appended. That is why Blackout, first added
  // before Function 3, comes after GroupMaster 2 in want, and why GroupMaster 1 ends up after it.
  box.Add({A::Blackout, 0, 1});  // a set replaces the waiting toggle of the same control
  box.Add({A::GroupMaster, 1, 30});
  box.Add({A::FogGo, 0, 1});
  // FogGo with value 0 replaces the waiting 1 in the same way.
  box.Add({A::FogGo, 0, 0});
  const std::vector<RemoteCommand> want = {{A::Function, 3, -1}, {A::GroupMaster, 2, 5}, {A::Blackout, 0, 1},
                                           {A::GroupMaster, 1, 30}, {A::FogGo, 0, 0}};
  EXPECT_EQ(box.Take(), want);
  EXPECT_TRUE(box.Take().empty());

  // Only kMaxPresses taps are kept and the rest are counted in Dropped(). A value added after them
  // is still accepted.
  for (int i = 0; i < 1000; ++i) box.Add({A::Tap, 0, -1});
  box.Add({A::GroupMaster, 3, 7});
  const auto taken = box.Take();
  EXPECT_EQ(taken.size(), RemoteInbox::kMaxPresses + 1) << "presses are bounded; a value still gets in";
  EXPECT_EQ(taken.back(), (RemoteCommand{A::GroupMaster, 3, 7}));
  EXPECT_EQ(box.Dropped(), 1000 - RemoteInbox::kMaxPresses);
  EXPECT_TRUE(box.Add({A::Tap, 0, -1})) << "room again after the take";
}

}  // namespace
