// Opening, losing and re-opening a USB-DMX port without holding up the sender.
#include "usb_link.h"

#include <iostream>

namespace vdjplug {

void UsbLink::SetDevice(const std::string& device) {
  // Re-applying the same device changes nothing while the port is open or a retry is pending, so a
  // settings refresh does not drop a working port.
  if (device == device_ && (port_ || retryAt_ != Clock::time_point{})) return;
  Close();
  device_ = device;
  retryAt_ = {};
  lastProblem_.clear();
}

UsbPort* UsbLink::Ready() {
  if (port_) return port_.get();
  const auto now = Clock::now();
  // retryAt_ starts at the epoch, so the first call, and the first after SetDevice, opens at once.
  if (now < retryAt_) return nullptr;
  std::string why;
  port_ = OpenUsbPort(device_, defaultDescription_, line_, &why);
  if (!port_) {
    retryAt_ = now + kRetry;
    // Printed only when the reason changes, so a device that stays missing is reported once rather
    // than every second.
    if (why != lastProblem_) std::cerr << owner_ << " plug-in: " << why << "; retrying every second\n";
    lastProblem_ = why;
    return nullptr;
  }
  std::cerr << owner_ << " plug-in: sending to " << port_->Describe() << "\n";
  lastProblem_.clear();
  opened_ = true;
  return port_.get();
}

bool UsbLink::TakeOpened() {
  const bool o = opened_;
  opened_ = false;
  return o;
}

bool UsbLink::Write(const std::uint8_t* data, std::size_t size) {
  if (!port_) return false;
  std::string why;
  if (port_->Write(data, size, &why)) return true;
  Lost(why);
  return false;
}

bool UsbLink::Break(std::chrono::microseconds breakTime, std::chrono::microseconds markAfterBreak) {
  if (!port_) return false;
  std::string why;
  if (port_->Break(breakTime, markAfterBreak, &why)) return true;
  Lost(why);
  return false;
}

void UsbLink::Close() {
  port_.reset();
  opened_ = false;
}

void UsbLink::Lost(const std::string& why) {
  std::cerr << owner_ << " plug-in: lost " << port_->Describe() << ": " << why << "; retrying every second\n";
  port_.reset();
  opened_ = false;
  // This marker differs from every open error, so the first failed reopen after a loss is printed.
  lastProblem_ = "lost";
  retryAt_ = Clock::now() + kRetry;
}

}  // namespace vdjplug
