// A plug-in's universe and its sender thread: DLL_Senddata stores, the thread transmits whole frames.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ini_file.h"

namespace vdjplug {

using Frame = std::uint8_t[512];

// The protocol side of a sender. Every call comes from the sender thread.
class FrameTransport {
 public:
  virtual ~FrameTransport() = default;
  // The settings to read and validate.
  virtual std::vector<SettingSpec> Specs() const = 0;
  // New or changed settings; may add values to keep in the file (a generated id), returned in keep.
  virtual void Configure(const Settings& settings, IniValues* keep) = 0;
  virtual void Send(const Frame& frame) = 0;
  // The last frame before Close.
  virtual void Flush(const Frame& frame) { Send(frame); }
  // The program ends or the plug-in is deactivated: say goodbye and release the socket.
  virtual void Close() = 0;
  // Frames per second while data changes, and the longest gap without a frame.
  virtual int RateHz() const = 0;
  virtual std::chrono::milliseconds KeepAlive() const = 0;
  // The shortest gap after the last frame at which a frame carrying a step may go out; 0 = the frame
  // period (a serial line needs its whole frame time). Network protocols take frames on change.
  virtual std::chrono::microseconds StepGap() const { return std::chrono::microseconds(0); }
};

struct SenderStats {
  std::uint64_t framesSent = 0;
  std::uint64_t publishes = 0;
  std::uint64_t stepFrames = 0;  // frames sent early because they carried a step
};

class FrameSender {
 public:
  FrameSender(std::string name, std::unique_ptr<FrameTransport> transport);
  ~FrameSender();  // stops the thread if the host did not
  FrameSender(const FrameSender&) = delete;
  FrameSender& operator=(const FrameSender&) = delete;

  // User-interface thread: start (DLL_Activate), store (DLL_Senddata), stop (DLL_Deactivate).
  void Start();
  void Store(int channel, int value) {
    if (channel < 1 || channel > 512) return;
    const auto v = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    if (ui_[channel - 1] != v) {
      ui_[channel - 1] = v;
      uiDirty_ = true;
    }
    // Without frame boundaries from the host every stored value may end a frame.
    if (!framed_ && uiDirty_ && wanted_.load(std::memory_order_relaxed)) Publish();
  }
  // The host finished one tick: what is stored now is a whole frame (DLL_FrameDone). It is handed
  // over at once, so the sender finds the newest whole frame when its period ends and wakes once.
  void FrameDone() {
    framed_ = true;
    if (uiDirty_) Publish();
    uiStep_ = false;
  }
  // The frame that the next FrameDone completes carries a step (DLL_FrameNow): it goes out at once.
  void FrameNow() { uiStep_ = true; }
  // Hands over what is stored, sends it, closes the transport and joins the thread.
  void Stop();

  // Any thread: read the settings file again now (the set-up dialog saved it).
  void ReloadSettings();
  const std::string& Name() const { return name_; }
  // Taken from the environment when the sender starts.
  std::filesystem::path SettingsPath() const { return settingsPath_.empty() ? PluginSettingsPath(name_) : settingsPath_; }
  std::vector<SettingSpec> Specs() const { return transport_->Specs(); }
  SenderStats Stats();
  bool Running() const { return thread_.joinable(); }

 private:
  void Publish();
  void Run();
  bool LoadSettings(bool force);

  const std::string name_;

  // User-interface thread only.
  Frame ui_{};
  bool uiDirty_ = false;
  bool uiStep_ = false;
  bool framed_ = false;  // the host marks frame boundaries: publish only there

  // Shared; guarded by mutex_ (wanted_ is also read without it, as a hint, by Store).
  std::mutex mutex_;
  std::condition_variable wake_;
  Frame shared_{};
  std::uint64_t published_ = 0;
  bool stop_ = false;
  bool reload_ = false;
  bool idle_ = false;  // the sender waits for a new frame
  bool step_ = false;  // the newest published frame carries a step
  std::atomic<bool> wanted_{false};
  SenderStats stats_;

  std::filesystem::path settingsPath_;  // written by Start before the thread exists

  // Sender thread only (and Start/Stop while the thread is not running).
  std::unique_ptr<FrameTransport> transport_;
  Frame frame_{};
  Frame lastSent_{};
  std::filesystem::file_time_type settingsTime_{};
  bool settingsSeen_ = false;
  IniValues lastSettings_;

  std::thread thread_;
};

}  // namespace vdjplug
