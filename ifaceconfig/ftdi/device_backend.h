// What a chip needs from a device: the libftdi1 USB backend or a serial device (termios).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/chip_params.h"

namespace ifc {

// Every call may come from the event thread and the user-interface thread at once.
class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  virtual bool open(const std::string& description) = 0;
  virtual void close() = 0;
  virtual bool reset() = 0;
  virtual bool setBaudRate(int rate) = 0;
  virtual bool setLine(const LineSettings& line) = 0;
  virtual bool setFlowControl(int mask, std::uint8_t xon, std::uint8_t xoff) = 0;
  virtual bool write(const std::uint8_t* data, std::size_t count, std::size_t& written) = 0;
  virtual bool read(std::uint8_t* data, std::size_t count, std::size_t& got) = 0;
  virtual bool rxQueue(std::uint32_t& bytes) = 0;
  virtual bool txQueue(std::uint32_t& bytes) = 0;
  // Modem status lines; false when the device cannot tell.
  virtual bool modemStatus(unsigned& bits) = 0;
  // Returns when bytes may be waiting, the device failed, or ms passed.
  virtual void waitReadable(int ms) = 0;
};

std::unique_ptr<DeviceBackend> makeFtdiUsbBackend();
std::unique_ptr<DeviceBackend> makeSerialBackend(const std::string& path);

}  // namespace ifc
