// Byte layouts of the USB-DMX frames.
#include "usb_frames.h"

#include <algorithm>

namespace vdjplug {

std::size_t BuildInterfaceFrame(std::span<std::uint8_t> out, std::span<const std::uint8_t> values) {
  if (values.size() != 512 || out.size() < kInterfaceFrameSize) return 0;
  out[0] = 0xB0;
  out[1] = 0x00;
  // Channel k lands at out[k + 1], after the two header bytes.
  std::copy(values.begin(), values.end(), out.begin() + 2);
  return kInterfaceFrameSize;
}

std::size_t BuildUsbProDmx(std::span<std::uint8_t> out, std::span<const std::uint8_t> values) {
  const std::size_t n = values.size();
  if (n < 1 || n > 512 || out.size() < n + 6) return 0;
  // For example, 512 values give length 513, so bytes 2 and 3 hold 1 and 2, and the frame is 518
  // bytes, which is kUsbProMaxSize.
  const std::size_t length = n + 1;  // the start code counts
  out[0] = kUsbProStart;
  out[1] = kUsbProSendDmxLabel;
  out[2] = static_cast<std::uint8_t>(length & 0xFF);
  out[3] = static_cast<std::uint8_t>(length >> 8);
  // Start code 0 ahead of the channel values; it is counted in length but not in n.
  out[4] = 0x00;
  std::copy(values.begin(), values.end(), out.begin() + 5);
  out[5 + n] = kUsbProEnd;
  return n + 6;
}

std::size_t BuildOpenDmxFrame(std::span<std::uint8_t> out, std::span<const std::uint8_t> values) {
  if (values.size() != 512 || out.size() < kOpenDmxFrameSize) return 0;
  // After the start code, channel k lands at out[k].
  out[0] = 0x00;
  std::copy(values.begin(), values.end(), out.begin() + 1);
  return kOpenDmxFrameSize;
}

}  // namespace vdjplug
