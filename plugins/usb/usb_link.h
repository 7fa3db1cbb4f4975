// A USB-DMX port that comes back: opened on demand, closed on a failed write, retried every second.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "usb_port.h"

namespace vdjplug {

// Sender thread only. Messages go to stderr once per change of state, not once per retry.
class UsbLink {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRetry{1000};

  UsbLink(std::string owner, std::string defaultDescription, LineSettings line)
      : owner_(std::move(owner)), defaultDescription_(std::move(defaultDescription)), line_(line) {}

  // A new device setting: the old one is closed and the new one tried at once.
  void SetDevice(const std::string& device);
  // The open port, opening it when a retry is due; nullptr while the device is missing.
  UsbPort* Ready();
  // True once after every successful open: the receiver needs a whole frame and its watchdog again.
  bool TakeOpened();
  bool Write(const std::uint8_t* data, std::size_t size);
  bool Break(std::chrono::microseconds breakTime, std::chrono::microseconds markAfterBreak);
  void Close();
  bool IsOpen() const { return port_ != nullptr; }
  // When Ready will try again (now when open).
  Clock::time_point RetryAt() const { return retryAt_; }

 private:
  void Lost(const std::string& why);

  const std::string owner_;
  const std::string defaultDescription_;
  const LineSettings line_;
  std::string device_;
  std::unique_ptr<UsbPort> port_;
  Clock::time_point retryAt_{};
  std::string lastProblem_;
  bool opened_ = false;
};

}  // namespace vdjplug
