// The USB-DMX plug-ins through the real host and engine into a pty: frames under change, and their speed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "engine/engine.h"
#include "ini_file.h"
#include "output/plugin_host.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// The interface end of a pty, splitting what arrives into the plug-in's frames (the 512 values).
class Wire {
 public:
  explicit Wire(std::string plugin) : plugin_(std::move(plugin)) {
    openpty(&master_, &slave_, nullptr, nullptr, nullptr);
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~Wire() {
    close(master_);
    close(slave_);
  }
  std::string Path() const { return ttyname(slave_); }
  // Frames complete so far; a byte that fits no frame fails the test.
  std::vector<Bytes> Frames() {
    std::uint8_t b[65536];
    ssize_t n;
    while ((n = read(master_, b, sizeof b)) > 0) buf_.insert(buf_.end(), b, b + n);
    std::vector<Bytes> out;
    for (;;) {
      const std::size_t head = plugin_ == "vdj_usb" ? 2 : plugin_ == "enttec_pro" ? 5 : 1;
      const std::size_t size = head + 512 + (plugin_ == "enttec_pro" ? 1 : 0);
      if (plugin_ == "vdj_usb" && buf_.size() >= 2 && buf_[0] == 0xFE && buf_[1] == 0x04) {
        buf_.erase(buf_.begin(), buf_.begin() + 2);
        ++watchdogs;
        continue;
      }
      if (buf_.size() < size) break;
      const Bytes expectHead = plugin_ == "vdj_usb"      ? Bytes{0xB0, 0x00}
                               : plugin_ == "enttec_pro" ? Bytes{0x7E, 6, 0x01, 0x02, 0x00}
                                                         : Bytes{0x00};
      EXPECT_EQ(Bytes(buf_.begin(), buf_.begin() + static_cast<long>(head)), expectHead);
      if (plugin_ == "enttec_pro") EXPECT_EQ(buf_[size - 1], 0xE7);
      out.emplace_back(buf_.begin() + static_cast<long>(head), buf_.begin() + static_cast<long>(head + 512));
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(size));
    }
    return out;
  }
  int watchdogs = 0;

 private:
  std::string plugin_;
  int master_ = -1, slave_ = -1;
  Bytes buf_;
};

class UsbRig {
 public:
  explicit UsbRig(const std::string& plugin) {
    char tmpl[] = "/tmp/vdj_usb_plugin_XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    fs::create_directories(dir_ / "Plugin");
    fs::copy_file(fs::path(VDJ_PLUGIN_BUILD_DIR) / (plugin + ".so"), dir_ / "Plugin" / (plugin + ".so"));
    show_->Console.StandbyOn = 0;
    show_->Project().SwitchChannels[1].DmxChannel = 10;
    show_->Project().SwitchChannels[1].OnValue = 1;
    show_->Console.SwitchState[1] = 1;
  }
  ~UsbRig() {
    host_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Load(const std::string& plugin, const std::string& ini) {
    std::string error;
    ASSERT_TRUE(vdjplug::WriteTextFileAtomic(dir_ / "config/VeltranoDJ/plugins" / (plugin + ".ini"), ini, &error));
    host_ = std::make_unique<PluginHost>(flags_);
    host_->LoadPlugins(dir_);
    ASSERT_EQ(host_->PluginCount(), 1);
    host_->AttachTo(engine_);
  }
  // Channel 10 of the universe.
  void Set(int v) { show_->Project().SwitchChannels[1].OnValue = v; }
  // One engine tick, then sleep to the next millisecond as the console's timer does.
  void Tick() {
    engine_.Tick();
    next_ += std::chrono::milliseconds(1);
    std::this_thread::sleep_until(next_);
  }

 private:
  fs::path dir_;
  std::unique_ptr<Show> show_ = std::make_unique<Show>();
  Engine engine_{*show_};
  Arr1<u8, kStatusFlags> flags_{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  std::unique_ptr<PluginHost> host_;
  Clock::time_point next_ = Clock::now();
};

}  // namespace

// Measures, and prints, frames per second while a value changes on every tick, and the delay from a
// changed value's tick to its frame on the wire. Checks only that every frame is whole and right.
TEST(UsbPlugins, FramesFollowTheEngineOnAPtyWithRateAndDelayReported) {
  for (const char* plugin : {"vdj_usb", "enttec_pro", "opendmx"}) {
    SCOPED_TRACE(plugin);
    Wire wire(plugin);
    UsbRig rig(plugin);
    rig.Load(plugin, "[output]\ndevice=" + wire.Path() + "\n");

    // Changing every tick for 2 s: values 1..200 cycle on channel 10.
    int frames = 0;
    const auto start = Clock::now();
    for (int t = 0; t < 2000; ++t) {
      rig.Set(1 + t % 200);
      rig.Tick();
      for (const Bytes& f : wire.Frames()) {
        ++frames;
        EXPECT_GE(f[9], 1);
        EXPECT_LE(f[9], 200);
        EXPECT_EQ(f[10], 0);
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GT(frames, 0);

    // Then a new value after the show stood still for a while, 15 times.
    std::vector<double> delays;
    for (int k = 0; k < 15; ++k) {
      for (int t = 0; t < 120; ++t) rig.Tick();
      wire.Frames();
      rig.Set(201 + k);
      const auto changed = Clock::now();
      std::optional<double> delay;
      for (int t = 0; t < 3000 && !delay; ++t) {
        rig.Tick();
        for (const Bytes& f : wire.Frames())
          if (!delay && f[9] == 201 + k)
            delay = std::chrono::duration<double, std::milli>(Clock::now() - changed).count();
      }
      ASSERT_TRUE(delay) << "value " << 201 + k << " never reached the wire";
      delays.push_back(*delay);
    }
    std::sort(delays.begin(), delays.end());
    std::cout << plugin << ": " << frames / seconds << " frames/s on a pty while changing; value change to frame "
              << delays.front() << " / " << delays[delays.size() / 2] << " / " << delays.back()
              << " ms (min / median / max)\n";
    RecordProperty(std::string(plugin) + "_fps", std::to_string(frames / seconds));
    RecordProperty(std::string(plugin) + "_delay_median_ms", std::to_string(delays[delays.size() / 2]));
  }
}

// A receiver that stops reading fills the pty; the engine's ticks must not wait for it.
TEST(UsbPlugins, AStuckReceiverNeverHoldsTheEngine) {
  Wire wire("opendmx");  // never read
  UsbRig rig("opendmx");
  rig.Load("opendmx", "[output]\ndevice=" + wire.Path() + "\nrate=40\n");
  for (int t = 0; t < 3000; ++t) {
    rig.Set(t % 256);
    rig.Tick();
  }
  SUCCEED() << "3,000 ticks done while the pty was full";
}
