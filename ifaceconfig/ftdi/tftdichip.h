// One FTDI chip opened by description, with an event engine watching it from a thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ftdi/device_backend.h"
#include "ftdi/ftdi_event_layer.h"

namespace ifc {

// Each instance owns its backend and at most one event thread. Opening, closing and settings are
// called from the user-interface thread, while runEvents polls the same backend through
// waitForEvent.
class tftdichip {
 public:
  using ReceiveHandler = std::function<void(tftdichip& chip, std::uint32_t bytes)>;
  using DeviceErrorHandler = std::function<void(tftdichip& chip)>;

  tftdichip(FtdiEventLayer& layer, std::unique_ptr<DeviceBackend> backend);
  ~tftdichip();
  tftdichip(const tftdichip&) = delete;
  tftdichip& operator=(const tftdichip&) = delete;

  bool isPresent(const std::string& description);
  bool openDeviceByDescription(const std::string& description);
  bool closeDevice();
  bool resetDevice();
  bool setBaudRate(int index);
  bool setDataCharacteristics(int wordLength, int stopBits, int parity);
  bool setFlowControl(int mode, std::uint8_t xon, std::uint8_t xoff);
  bool writeBytes(const void* buffer, std::uint32_t count);
  // got may be null when the count is not needed.
  bool readBytes(void* buffer, std::uint32_t count, std::uint32_t* got = nullptr);
  bool getQueueStatus(std::uint32_t& bytes);
  bool getTransmitQueue(std::uint32_t& bytes);

  bool enableEvents(int kind);
  int waitForEvent(int ms);
  void disableEvents();
  void setEventHandlers(ReceiveHandler onReceive, DeviceErrorHandler onDeviceError);
  bool startEvents();
  bool stopEvents();

  bool opened() const { return opened_; }
  // Stays true from startEvents until stopEvents, even after the event loop has ended on its own.
  bool eventsRunning() const { return thread_ != nullptr; }
  std::uint64_t id() const { return id_; }
  const ReceiveHandler& onReceive() const { return onReceive_; }
  const DeviceErrorHandler& onDeviceError() const { return onDeviceError_; }

 private:
  void runEvents(bool postReceive, bool postError);

  // Set at construction.
  FtdiEventLayer& layer_;
  // Owned by the chip; it is closed in the destructor if still open.
  std::unique_ptr<DeviceBackend> backend_;
  // Unique within the process and used as the chip's key in the event layer's registry.
  const std::uint64_t id_;

  // User-interface thread only.
  bool opened_ = false;
  // The event thread only learns whether each handler was set, and only at the moment startEvents
  // runs.
  ReceiveHandler onReceive_;
  DeviceErrorHandler onDeviceError_;
  std::unique_ptr<std::thread> thread_;

  // Shared with the event thread.
  std::atomic<bool> stopRequested_{false};
  // Zero means no event kind is reported.
  std::atomic<unsigned> eventMask_{0};
  std::atomic<bool> haveModem_{false};
  // The last modem status seen, so that only changes are reported.
  std::atomic<unsigned> lastModem_{0};
};

}  // namespace ifc
