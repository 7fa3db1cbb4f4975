// The byte link to a USB-DMX interface: a libftdi1 device or a serial device (termios), opened by name.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vdjplug {

inline constexpr int kFtdiVendor = 0x0403;

struct LineSettings {
  int baud = 115200;
  int stopBits = 1;  // 8 data bits, no parity, no flow control always
};

// One open device; used by one thread at a time.
class UsbPort {
 public:
  virtual ~UsbPort() = default;
  // All of data or false, with why; a false write means the device is gone or stuck.
  virtual bool Write(const std::uint8_t* data, std::size_t size, std::string* error) = 0;
  // Line low for at least breakTime, then high for at least markAfterBreak.
  virtual bool Break(std::chrono::microseconds breakTime, std::chrono::microseconds markAfterBreak,
                     std::string* error) = 0;
  virtual std::string Describe() const = 0;
};

// A path (starts with '/') is a serial device; anything else an FTDI USB description or serial number,
// and empty the first FTDI device whose description is defaultDescription (any FTDI device when that is
// empty too). nullptr with why when the device is missing or cannot be set up.
std::unique_ptr<UsbPort> OpenUsbPort(const std::string& device, const std::string& defaultDescription,
                                     const LineSettings& line, std::string* error);

std::unique_ptr<UsbPort> OpenSerialPort(const std::string& path, const LineSettings& line, std::string* error);
std::unique_ptr<UsbPort> OpenFtdiPort(const std::string& device, const std::string& defaultDescription,
                                      const LineSettings& line, std::string* error);

struct FtdiDeviceInfo {
  std::string description;
  std::string serial;
  int product = 0;
};
// FTDI devices on the USB buses (empty, with why, when USB cannot be read).
std::vector<FtdiDeviceInfo> ListFtdiDevices(std::string* error);
// /dev/ttyUSB*, /dev/ttyACM* and the stable names of /dev/serial/by-id.
std::vector<std::string> ListSerialPorts();
// What the set-up dialog offers for `device`: FTDI descriptions and serial numbers, then serial ports.
std::vector<std::string> UsbDeviceChoices();

}  // namespace vdjplug
