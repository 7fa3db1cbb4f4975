// Wire formats of the USB-DMX plug-ins: the interface's own frame and watchdog, DMX USB Pro, Open DMX USB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vdjplug {

// The interface's frame: 0xB0 0x00 and the values of channels 1..512.
inline constexpr std::size_t kInterfaceFrameSize = 514;
// Keeps the interface from blacking out; sent every 500 ms.
inline constexpr std::uint8_t kInterfaceWatchdog[2] = {0xFE, 0x04};

// DMX USB Pro "Output Only Send DMX Packet" (label 6): 0x7E, label, length LSB/MSB, start code, data, 0xE7.
inline constexpr std::uint8_t kUsbProStart = 0x7E;
inline constexpr std::uint8_t kUsbProEnd = 0xE7;
inline constexpr std::uint8_t kUsbProSendDmxLabel = 6;
inline constexpr std::size_t kUsbProMaxSize = 5 + 512 + 1;

// Open DMX USB: the bytes after break and mark-after-break, start code 0 then 512 channels.
inline constexpr std::size_t kOpenDmxFrameSize = 513;

// Each writes into out and returns the size, or 0 (nothing written) when out is too small or values has
// the wrong length: exactly 512 for the interface and Open DMX, 1..512 for the USB Pro.
std::size_t BuildInterfaceFrame(std::span<std::uint8_t> out, std::span<const std::uint8_t> values);
std::size_t BuildUsbProDmx(std::span<std::uint8_t> out, std::span<const std::uint8_t> values);
std::size_t BuildOpenDmxFrame(std::span<std::uint8_t> out, std::span<const std::uint8_t> values);

}  // namespace vdjplug
