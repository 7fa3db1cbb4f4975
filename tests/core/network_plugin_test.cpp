// The shipped Art-Net and sACN plug-ins through the real host, received on a loopback UDP socket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "e131_packet.h"
#include "engine/engine.h"
#include "ini_file.h"
#include "output/plugin_host.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The socket is bound to loopback with port 0, so the system picks a free port. getsockname reads
// that port back, and each test writes it into the plug-in's ini as the destination.
class UdpReceiver {
 public:
  UdpReceiver() {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    timeval tv{5, 0};  // a bound on waiting, so a broken sender fails the test instead of hanging it
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~UdpReceiver() { close(fd_); }
  std::uint16_t port() const { return port_; }
  // The call blocks for up to the 5 s receive timeout unless flags say otherwise, and returns
  // nullopt on timeout or error. A 2048-byte buffer holds the largest packet checked here (638
  // bytes), and the vector is shrunk to the bytes actually received.
  std::optional<Bytes> Receive(int flags = 0) {
    Bytes b(2048);
    const ssize_t n = recv(fd_, b.data(), b.size(), flags);
    if (n < 0) return std::nullopt;
    b.resize(static_cast<std::size_t>(n));
    return b;
  }
  // MSG_DONTWAIT makes recv fail as soon as nothing is queued, so this returns every waiting
  // datagram without blocking.
  std::vector<Bytes> Drain() {
    std::vector<Bytes> all;
    while (auto p = Receive(MSG_DONTWAIT)) all.push_back(*p);
    return all;
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Each rig has its own temporary folder. XDG_CONFIG_HOME points at its config subfolder, where
// Ini() expects the plug-in's file, and the built plug-in is copied into its Plugin subfolder.
// Switch channel 1 drives DMX 10 (on 200, off 77) and starts on. Switch channel 2 drives DMX 11
// and stays off, so it shows 33.
class PluginRig {
 public:
  explicit PluginRig(const std::string& plugin) : name_(plugin) {
    char tmpl[] = "/tmp/vdj_net_plugin_XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    fs::create_directories(dir_ / "Plugin");
    fs::copy_file(fs::path(VDJ_PLUGIN_BUILD_DIR) / (plugin + ".so"), dir_ / "Plugin" / (plugin + ".so"));
    show_->Console.StandbyOn = 0;
    show_->Project().SwitchChannels[1].DmxChannel = 10;
    show_->Project().SwitchChannels[1].OnValue = 200;
    show_->Project().SwitchChannels[1].OffValue = 77;
    show_->Console.SwitchState[1] = 1;
    show_->Project().SwitchChannels[2].DmxChannel = 11;
    show_->Project().SwitchChannels[2].OffValue = 33;
  }
  ~PluginRig() {
    // The host is destroyed before the folder is removed, so the plug-in is shut down before its
    // files go. The error_code overload keeps a failed removal from throwing in the destructor.
    host_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Ini() const { return dir_ / "config" / "VeltranoDJ" / "plugins" / (name_ + ".ini"); }
  void WriteIni(const std::string& text) {
    std::string error;
    ASSERT_TRUE(vdjplug::WriteTextFileAtomic(Ini(), text, &error)) << error;
  }
  // The ASSERTs return only from this helper, not from the calling test. The host must find
  // exactly one plug-in with the expected name and report no messages before it is attached to the
  // engine.
  void Load() {
    host_ = std::make_unique<PluginHost>(flags_);
    host_->LoadPlugins(dir_);
    ASSERT_EQ(host_->PluginCount(), 1);
    EXPECT_EQ(host_->Slot(0).PluginName, name_);
    EXPECT_TRUE(host_->TakeMessages().empty());
    host_->AttachTo(engine_);
  }
  Show& show() { return *show_; }
  Engine& engine() { return engine_; }
  PluginHost& host() { return *host_; }

  // Ticks the engine every millisecond, as the console does, until a received packet satisfies pred
  // (at most 5,000 ticks, so a broken sender fails the test instead of hanging it).
  template <class Pred>
  std::optional<Bytes> TickUntil(UdpReceiver& rx, Pred pred) {
    for (int i = 0; i < 5000; ++i) {
      engine_.Tick();
      // Everything received is drained on every tick, so packets from earlier ticks do not pile
      // up, and the first packet that satisfies pred is returned.
      for (const Bytes& b : rx.Drain())
        if (pred(b)) return b;
      usleep(1000);
    }
    return std::nullopt;
  }

 private:
  std::string name_;
  fs::path dir_;
  // show_ is declared before engine_ because engine_ is built from *show_ and members are
  // initialized in declaration order.
  std::unique_ptr<Show> show_ = std::make_unique<Show>();
  Engine engine_{*show_};
  // All ten entries are set to 1.
  Arr1<u8, kStatusFlags> flags_{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  std::unique_ptr<PluginHost> host_;
};

// ArtDmx keeps the Port-Address little-endian in bytes 14 and 15 and DMX data from byte 18, so
// 1-based channel ch is at 17 + ch. A short packet returns -1, which no predicate accepts.
// Example: 2565 = 0x0A05 is sent as 0x05, 0x0A.
int ArtPort(const Bytes& p) { return p.size() >= 18 ? p[14] | (p[15] << 8) : -1; }
int ArtChannel(const Bytes& p, int ch) { return p.size() >= 18u + 512 ? p[17 + ch] : -1; }
// In E1.31 the DMX start code is at offset 125, so channel ch is at 125 + ch, and a full universe
// ends at 126 + 512 = 638 bytes.
int SacnChannel(const Bytes& p, int ch) { return p.size() >= 126u + 512 ? p[125 + ch] : -1; }

}  // namespace

TEST(ArtNetPlugin, SendsTheEngineUniverseAppliesSettingsLiveAndFlushesOnStop) {
  UdpReceiver rx;
  PluginRig rig("artnet");
  rig.WriteIni("[output]\naddress=127.0.0.1\nport=" + std::to_string(rx.port()) + "\nuniverse=2565\n");
  rig.Load();

  auto p = rig.TickUntil(rx, [](const Bytes& b) { return ArtChannel(b, 10) == 200; });
  ASSERT_TRUE(p) << "no ArtDmx with channel 10 = 200 arrived";
  // 18 header bytes plus 512 channels gives 530.
  EXPECT_EQ(p->size(), 530u);
  // The header is the "Art-Net" ID with its terminating zero, then the ArtDmx opcode 0x5000 low
  // byte first, then protocol version 14 high byte first.
  EXPECT_EQ(Bytes(p->begin(), p->begin() + 12), (Bytes{'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0, 14}));
  EXPECT_EQ(ArtPort(*p), 2565);
  EXPECT_EQ(ArtChannel(*p, 11), 33);
  // Channel 12 has no source, so it stays 0.
  EXPECT_EQ(ArtChannel(*p, 12), 0);
  // Byte 12 is the Art-Net sequence field, where 0 means sequencing is off.
  EXPECT_NE((*p)[12], 0) << "sequence numbers are on";

  // A changed file reaches the running sender without a restart.
  rig.WriteIni("[output]\naddress=127.0.0.1\nport=" + std::to_string(rx.port()) + "\nuniverse=7\n");
  auto q = rig.TickUntil(rx, [](const Bytes& b) { return ArtPort(b) == 7; });
  ASSERT_TRUE(q) << "the new Port-Address was not applied";
  EXPECT_EQ(ArtChannel(*q, 10), 200);

  // Older frames are discarded so that rest holds only the final tick's frames and those sent
  // during Shutdown.
  rx.Drain();
  rig.show().Console.SwitchState[1] = 0;
  rig.engine().Tick();
  rig.host().Shutdown();
  const auto rest = rx.Drain();
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(ArtChannel(rest.back(), 10), 77) << "the last value is sent before the sender stops";
  // After 255 the sequence wraps to 1 and skips 0: 254, 255, 1, 2.
  for (std::size_t i = 1; i < rest.size(); ++i)
    EXPECT_EQ(rest[i][12], rest[i - 1][12] == 255 ? 1 : rest[i - 1][12] + 1) << "sequence runs 1..255";
}

TEST(E131Plugin, SendsUnicastKeepsItsCidAndTerminatesTheStream) {
  UdpReceiver rx;
  PluginRig rig("e131");
  rig.WriteIni("[output]\naddress=127.0.0.1\nport=" + std::to_string(rx.port()) +
               "\nuniverse=5\npriority=120\nsource_name=Test source\n");
  rig.Load();

  auto p = rig.TickUntil(rx, [](const Bytes& b) { return SacnChannel(b, 10) == 200; });
  ASSERT_TRUE(p) << "no sACN packet with channel 10 = 200 arrived";
  EXPECT_EQ(p->size(), 638u);
  // The universe is big-endian in bytes 113 and 114.
  EXPECT_EQ((*p)[113] << 8 | (*p)[114], 5);
  EXPECT_EQ((*p)[108], 120);
  // The source name field begins at offset 44 and is read up to its terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->data()) + 44), "Test source");
  EXPECT_EQ(SacnChannel(*p, 11), 33);

  std::string ini;
  ASSERT_TRUE(vdjplug::ReadTextFile(rig.Ini(), &ini));
  // The CID is read back from the plug-in's own file, so the plug-in must have written it there.
  const auto cid = vdjplug::ParseCid(vdjplug::ParseIniSection(ini, "output")["cid"]);
  ASSERT_TRUE(cid) << "a CID is generated once and kept:\n" << ini;
  // The CID in packet bytes 22 to 37 must equal the one saved in the ini.
  EXPECT_EQ(Bytes(p->begin() + 22, p->begin() + 38), Bytes(cid->begin(), cid->end()));
  EXPECT_NE(ini.find("source_name=Test source"), std::string::npos) << "the user's keys stay";

  rx.Drain();
  rig.show().Console.SwitchState[1] = 0;
  rig.engine().Tick();
  rig.host().Shutdown();
  const auto rest = rx.Drain();
  // There must be at least one ordinary frame and then three frames marked as terminated.
  ASSERT_GE(rest.size(), 4u);
  const std::size_t n = rest.size();
  for (std::size_t i = n - 3; i < n; ++i) {
    EXPECT_EQ(rest[i][112], vdjplug::kE131OptionTerminated) << i;
    EXPECT_EQ(SacnChannel(rest[i], 10), 77);
  }
  // The frame just before the three terminated ones is an ordinary frame, with options 0.
  EXPECT_EQ(rest[n - 4][112], 0);
  EXPECT_EQ(SacnChannel(rest[n - 4], 10), 77) << "the last value is sent before the stream ends";
  for (std::size_t i = 1; i < n; ++i)
    EXPECT_EQ(rest[i][111], static_cast<std::uint8_t>(rest[i - 1][111] + 1)) << "sequence numbers";
}

// The tool runs once on a folder holding a valid plug-in and one built for the wrong version, and
// once on a folder that does not exist. Both runs must exit with status 2 and leave the expected
// text on stderr, which is redirected into err.txt.
TEST(ToolPlugins, RejectedSetAndMissingFolderAreClearErrors) {
  char tmpl[] = "/tmp/vdj_tool_plugins_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  fs::copy_file(fs::path(VDJ_TEST_PLUGIN_DIR) / "tp_valid.so", dir / "a.so");
  fs::copy_file(fs::path(VDJ_TEST_PLUGIN_DIR) / "tp_wrong_version.so", dir / "b.so");
  const std::string tool = VDJ_TOOL_PATH;
  const std::string err = (dir / "err.txt").string();
  int rc = std::system((tool + " engine --plugins " + dir.string() + " > /dev/null 2> " + err).c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 2);
  std::string text;
  vdjplug::ReadTextFile(err, &text);
  EXPECT_NE(text.find("! ! ! internal Program error ! ! !"), std::string::npos) << text;
  rc = std::system((tool + " engine --plugins " + (dir / "missing").string() + " > /dev/null 2> " + err).c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 2);
  vdjplug::ReadTextFile(err, &text);
  EXPECT_NE(text.find("does not exist"), std::string::npos) << text;
  fs::remove_all(dir);
}

// Sliders that fade together and a chase step reach the wire as whole ticks: every frame holds one
// value on all faded channels, and the two switch channels flipped in one tick never disagree.
TEST(NetworkPlugins, EveryFrameHoldsOneWholeTick) {
  // One case per plug-in lets both run the same body. The ini lambdas capture nothing, so they
  // convert to plain function pointers.
  struct Case {
    const char* plugin;
    std::string (*ini)(std::uint16_t port);
    int (*channel)(const Bytes&, int);
  };
  const Case cases[] = {
      {"artnet", [](std::uint16_t port) { return "[output]\naddress=127.0.0.1\nport=" + std::to_string(port) + "\n"; },
       ArtChannel},
      {"e131",
       [](std::uint16_t port) { return "[output]\naddress=127.0.0.1\nport=" + std::to_string(port) + "\nuniverse=1\n"; },
       SacnChannel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    UdpReceiver rx;
    PluginRig rig(c.plugin);
    rig.WriteIni(c.ini(rx.port()));
    Show& show = rig.show();
    ConsoleState& con = show.Console;
    // Group 1 fades at full master over 400 ticks, with sliders 1 to 8 on DMX 101 to 108 all in
    // that group, so the eight channels should move in lockstep.
    con.GroupOn[1] = 1;
    con.GroupFade[1] = 1;
    con.GroupMaster[1] = 255;
    con.GroupSpeed[1] = 400;  // 400 ticks for the whole fade
    for (int i = 1; i <= 8; ++i) {
      show.Project().Sliders[i].DmxChannel = 100 + i;
      show.Project().Sliders[i].Group = 1;
      show.Sliders.SliderFadeRate[i] = 1.0;
      show.Sliders.SliderLevel100[i] = 25500;
    }
    // With on value 250, channel 11 tells switch 2 being on (250) apart from off (33).
    show.Project().SwitchChannels[2].OnValue = 250;
    rig.Load();

    std::vector<Bytes> frames;
    for (int t = 0; t < 900; ++t) {
      // Flips happen at ticks 50, 150, ..., 850. Switch 1 starts on and switch 2 off, and both
      // flip together, so exactly one is on in every whole tick.
      if (t % 100 == 50) {  // one chase step: channel 10 goes off while channel 11 comes on
        con.SwitchState[1] = !con.SwitchState[1];
        con.SwitchState[2] = !con.SwitchState[2];
      }
      rig.engine().Tick();
      for (Bytes& b : rx.Drain()) frames.push_back(std::move(b));
      usleep(1000);
    }
    rig.host().Shutdown();
    for (Bytes& b : rx.Drain()) frames.push_back(std::move(b));

    ASSERT_GT(frames.size(), 15u);
    int distinctLevels = 0, last = -1;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const Bytes& f = frames[k];
      const int v = c.channel(f, 101);
      // A frame that mixes two ticks would show channels 102 to 108 differing from 101.
      for (int i = 2; i <= 8; ++i) ASSERT_EQ(c.channel(f, 100 + i), v) << "frame " << k << " channel " << 100 + i;
      const bool on1 = c.channel(f, 10) == 200, on2 = c.channel(f, 11) == 250;
      ASSERT_NE(on1, on2) << "frame " << k << " shows half a chase step";
      // Each change of channel 101 from one frame to the next counts as a new level.
      if (v != last) ++distinctLevels;
      last = v;
    }
    EXPECT_GT(distinctLevels, 5) << "the fade was seen in between, not only at its ends";
    // The final frame, drained after Shutdown, must show the finished fade at 255.
    EXPECT_EQ(last, 255);
  }
}

// A step is a visual event: its frame goes out at once, not at the next tick of the frame clock, also
// while a fade keeps every frame changing (and the rate busy). Fades alone keep the plug-in's rate.
TEST(NetworkPlugins, AStepGoesOutAtOnceWhileAFadeRuns) {
  struct Case {
    const char* plugin;
    std::string (*ini)(std::uint16_t port);
    int (*channel)(const Bytes&, int);
  };
  const Case cases[] = {
      {"artnet", [](std::uint16_t port) { return "[output]\naddress=127.0.0.1\nport=" + std::to_string(port) + "\n"; },
       ArtChannel},
      {"e131",
       [](std::uint16_t port) { return "[output]\naddress=127.0.0.1\nport=" + std::to_string(port) + "\nuniverse=1\n"; },
       SacnChannel},
  };
  using Clock = std::chrono::steady_clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    UdpReceiver rx;
    PluginRig rig(c.plugin);
    rig.WriteIni(c.ini(rx.port()));
    Show& show = rig.show();
    ConsoleState& con = show.Console;
    con.GroupOn[1] = 1;
    con.GroupFade[1] = 1;
    con.GroupMaster[1] = 255;
    // A 6000-tick fade outlasts the roughly 2,500-tick loop, so channel 101 changes on every tick.
    con.GroupSpeed[1] = 6000;  // a slow fade: every tick a new frame for the whole test
    show.Project().Sliders[1].DmxChannel = 101;
    show.Project().Sliders[1].Group = 1;
    show.Sliders.SliderFadeRate[1] = 1.0;
    show.Sliders.SliderLevel100[1] = 25500;
    rig.Load();

    constexpr int kSteps = 10;
    int quick = 0, frames = 0, fadeFrames = 0;
    Clock::time_point stepAt{};
    bool waiting = false;
    const Clock::time_point begin = Clock::now();
    for (int t = 0; t < 240 * kSteps + 100; ++t) {
      // Steps fall on ticks 137, 377, ..., 2297, which makes kSteps = 10 steps.
      if (t >= 100 && (t - 100) % 240 == 37) {  // a step on a tick the frame clock does not favour
        con.SwitchState[1] = !con.SwitchState[1];
        show.Output.StepPending = 1;
        stepAt = Clock::now();
        waiting = true;
      }
      rig.engine().Tick();
      for (const Bytes& b : rx.Drain()) {
        ++frames;
        // Switch 1 starts on, so the first step waits for 77, the second for 200, and so on.
        if (waiting && c.channel(b, 10) == (con.SwitchState[1] ? 200 : 77)) {
          waiting = false;
          if (Clock::now() - stepAt <= std::chrono::milliseconds(6)) ++quick;
        } else if (!waiting) {
          ++fadeFrames;
        }
      }
      usleep(1000);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    rig.host().Shutdown();
    // A frame clock of 23 ms would show a step within 6 ms about one time in four.
    EXPECT_GE(quick, kSteps - 3) << quick << " of " << kSteps << " steps within 6 ms";
    // The limit is 44 frames per second of run time, plus one extra frame per step and a margin of
    // 5.
    EXPECT_LE(frames, static_cast<int>(seconds * 44) + kSteps + 5) << "fades keep the rate";
    EXPECT_GT(fadeFrames, static_cast<int>(seconds * 20)) << "the fade kept being sent";
  }
}
