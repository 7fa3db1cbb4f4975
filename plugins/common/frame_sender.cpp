// The sender thread: asks the user-interface thread for its universe once per frame period and sends it.
#include "frame_sender.h"

#include <pthread.h>
#include <signal.h>

#include <cstring>
#include <iostream>

namespace vdjplug {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSettingsPoll = std::chrono::milliseconds(500);

}  // namespace

FrameSender::FrameSender(std::string name, std::unique_ptr<FrameTransport> transport)
    : name_(std::move(name)), transport_(std::move(transport)) {}

FrameSender::~FrameSender() { Stop(); }

void FrameSender::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard lk(mutex_);
    stop_ = false;
    reload_ = false;
  }
  settingsSeen_ = false;
  settingsPath_ = PluginSettingsPath(name_);
  thread_ = std::thread([this] { Run(); });
}

void FrameSender::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lk(mutex_);
    if (uiDirty_) {
      std::memcpy(shared_, ui_, sizeof ui_);
      ++published_;
      uiDirty_ = false;
    }
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void FrameSender::ReloadSettings() {
  {
    std::lock_guard lk(mutex_);
    reload_ = true;
  }
  wake_.notify_all();
}

SenderStats FrameSender::Stats() {
  std::lock_guard lk(mutex_);
  return stats_;
}

void FrameSender::Publish() {
  bool wake;
  {
    std::lock_guard lk(mutex_);
    std::memcpy(shared_, ui_, sizeof ui_);
    ++published_;
    ++stats_.publishes;
    wanted_.store(false, std::memory_order_relaxed);
    // A step wakes the sender also while it waits out its frame period.
    if (uiStep_) step_ = true;
    wake = idle_ || uiStep_;
  }
  uiDirty_ = false;
  if (wake) wake_.notify_one();
}

// Reads the settings file when it changed (or when forced); true when the transport was reconfigured.
bool FrameSender::LoadSettings(bool force) {
  const std::filesystem::path path = SettingsPath();
  std::error_code ec;
  auto time = std::filesystem::last_write_time(path, ec);
  if (ec) time = {};
  if (!force && settingsSeen_ && time == settingsTime_) return false;
  std::string text;
  IniValues raw;
  if (ReadTextFile(path, &text)) raw = ParseIniSection(text, "output");
  settingsTime_ = time;
  settingsSeen_ = true;
  if (!force && raw == lastSettings_) return false;
  lastSettings_ = raw;
  const Settings settings = ResolveSettings(transport_->Specs(), raw);
  for (const std::string& p : settings.problems) std::cerr << name_ << " plug-in: " << path.string() << ": " << p << "\n";
  IniValues keep;
  transport_->Configure(settings, &keep);
  if (!keep.empty()) {
    std::string error;
    if (!WriteTextFileAtomic(path, UpdateIniSection(text, "output", keep), &error))
      std::cerr << name_ << " plug-in: " << error << "\n";
    for (const auto& [k, v] : keep) lastSettings_[k] = v;
    settingsTime_ = std::filesystem::last_write_time(path, ec);
    if (ec) settingsTime_ = {};
  }
  return true;
}

void FrameSender::Run() {
  // A socket peer that went away must give EPIPE here, not end the console.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  LoadSettings(true);
  std::uint64_t seen = 0;
  // The first frame waits for the engine's first values (or the keep-alive), so a start sends no zeros.
  Clock::time_point lastSend = Clock::now();
  Clock::time_point nextPoll = lastSend + kSettingsPoll;
  bool force = false;
  std::unique_lock lk(mutex_);
  for (;;) {
    const auto period = std::chrono::microseconds(1'000'000 / std::max(1, transport_->RateHz()));
    const auto stepGap = transport_->StepGap();
    const auto stepAt = lastSend + (stepGap.count() > 0 ? std::min<Clock::duration>(stepGap, period) : period);
    // Never faster than the rate: wait out the period unless stopped or reconfigured. A frame with a
    // step waits only for the protocol's shortest gap.
    wake_.wait_until(lk, lastSend + period, [&] { return stop_ || reload_ || step_; });
    if (step_) wake_.wait_until(lk, stepAt, [&] { return stop_ || reload_; });
    wanted_.store(true, std::memory_order_relaxed);
    const auto keepAliveAt = lastSend + transport_->KeepAlive();
    idle_ = true;
    wake_.wait_until(lk, std::min(keepAliveAt, nextPoll),
                     [&] { return stop_ || reload_ || published_ != seen; });
    idle_ = false;
    const bool fresh = published_ != seen;
    bool stepFrame = false;
    if (fresh) {
      std::memcpy(frame_, shared_, sizeof frame_);
      seen = published_;
      stepFrame = step_;
      step_ = false;
    }
    const bool stopping = stop_;
    const bool reload = reload_;
    reload_ = false;
    lk.unlock();

    const auto now = Clock::now();
    const bool early = stepFrame && now < lastSend + period;
    if (reload || now >= nextPoll) {
      if (LoadSettings(reload)) force = true;
      nextPoll = now + kSettingsPoll;
    }
    const bool changed = fresh && std::memcmp(frame_, lastSent_, sizeof frame_) != 0;
    if (stopping || force || changed || now >= keepAliveAt) {
      if (stopping)
        transport_->Flush(frame_);
      else
        transport_->Send(frame_);
      std::memcpy(lastSent_, frame_, sizeof frame_);
      lastSend = now;
      force = false;
      lk.lock();
      ++stats_.framesSent;
      if (early) ++stats_.stepFrames;
      lk.unlock();
    }
    if (stopping) {
      transport_->Close();
      wanted_.store(false, std::memory_order_relaxed);
      return;
    }
    lk.lock();
  }
}

}  // namespace vdjplug
