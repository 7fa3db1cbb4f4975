// One FTDI chip opened by description, with an event engine watching it from a thread.
#include "ftdi/tftdichip.h"

namespace ifc {
namespace {
// Shared by every chip; being atomic, concurrent constructions still get distinct ids. The
// post-increment makes the first id 1.
std::atomic<std::uint64_t> nextChipId{1};
}

tftdichip::tftdichip(FtdiEventLayer& layer, std::unique_ptr<DeviceBackend> backend)
    : layer_(layer), backend_(std::move(backend)), id_(nextChipId++) {}

// The event thread is stopped and joined before the backend is closed, so the thread never polls a
// closed device.
tftdichip::~tftdichip() {
  stopEvents();
  if (opened_) backend_->close();
}

// Probes by opening and at once closing the backend. A chip that is already open answers true
// without touching the backend.
bool tftdichip::isPresent(const std::string& description) {
  if (opened_) return true;
  if (!backend_->open(description)) return false;
  backend_->close();
  return true;
}

// Opening twice throws. A failed open returns false and leaves the chip closed, so it can be tried
// again.
bool tftdichip::openDeviceByDescription(const std::string& description) {
  if (opened_) throw ChipProgrammingError("tftdichip.openDeviceByDescription: Already open");
  opened_ = backend_->open(description);
  return opened_;
}

// Events are stopped first because the event thread polls the backend. Closing a chip that is not
// open throws.
bool tftdichip::closeDevice() {
  if (!opened_) throw ChipProgrammingError("tftdichip.closeDevice: Not open");
  stopEvents();
  backend_->close();
  opened_ = false;
  return true;
}

bool tftdichip::resetDevice() { return opened_ && backend_->reset(); }

// The index is mapped to a rate even when the chip is closed; the backend is only reached when
// opened_ is set, otherwise the result is false.
bool tftdichip::setBaudRate(int index) {
  const int rate = baudRateForIndex(index);
  return opened_ && backend_->setBaudRate(rate);
}

bool tftdichip::setDataCharacteristics(int wordLength, int stopBits, int parity) {
  const LineSettings line = lineSettings(wordLength, stopBits, parity);
  return opened_ && backend_->setLine(line);
}

bool tftdichip::setFlowControl(int mode, std::uint8_t xon, std::uint8_t xoff) {
  const int mask = flowControlMask(mode);
  return opened_ && backend_->setFlowControl(mask, xon, xoff);
}

// A short write counts as failure: success needs the backend to report that every byte was
// written.
bool tftdichip::writeBytes(const void* buffer, std::uint32_t count) {
  std::size_t written = 0;
  return opened_ && backend_->write(static_cast<const std::uint8_t*>(buffer), count, written) &&
         written == count;
}

// got is set even when the read fails. It is 0 on a closed chip and otherwise whatever count the
// backend left in n.
bool tftdichip::readBytes(void* buffer, std::uint32_t count, std::uint32_t* got) {
  std::size_t n = 0;
  const bool ok = opened_ && backend_->read(static_cast<std::uint8_t*>(buffer), count, n);
  if (got) *got = static_cast<std::uint32_t>(n);
  return ok;
}

bool tftdichip::getQueueStatus(std::uint32_t& bytes) { return opened_ && backend_->rxQueue(bytes); }

bool tftdichip::getTransmitQueue(std::uint32_t& bytes) { return opened_ && backend_->txQueue(bytes); }

// Reads the modem status as the baseline for change detection. If it cannot be read, modem-change
// events stay off until enableEvents runs again; the call still succeeds.
bool tftdichip::enableEvents(int kind) {
  if (!opened_) return false;
  eventMask_ = eventMaskForKind(kind);
  unsigned modem = 0;
  haveModem_ = backend_->modemStatus(modem);
  lastModem_ = modem;
  return true;
}

// The mask is loaded once, so one pass tests one consistent set of event kinds. A receive event
// needs a non-empty rx queue. A modem event needs a readable status that differs from lastModem_,
// which is then updated so each change is reported once.
int tftdichip::waitForEvent(int ms) {
  const unsigned mask = eventMask_;
  backend_->waitReadable(ms);
  std::uint32_t rx = 0, tx = 0;
  const bool ok = backend_->rxQueue(rx) && backend_->txQueue(tx);
  unsigned status = 0;
  if (ok && (mask & kEventRxChar) && rx > 0) status |= kEventRxChar;
  unsigned modem = 0;
  if (ok && (mask & kEventModemStatus) && haveModem_ && backend_->modemStatus(modem) && modem != lastModem_) {
    lastModem_ = modem;
    status |= kEventModemStatus;
  }
  return waitResult(ok, status, rx);
}

void tftdichip::disableEvents() { eventMask_ = 0; }

void tftdichip::setEventHandlers(ReceiveHandler onReceive, DeviceErrorHandler onDeviceError) {
  onReceive_ = std::move(onReceive);
  onDeviceError_ = std::move(onDeviceError);
}

// Whether each handler is set is sampled here and passed by value to the thread, so handlers set
// after the start do not change what is posted. The chip is registered under its id before the
// thread starts posting with that id. A second start returns false.
bool tftdichip::startEvents() {
  if (thread_) return false;
  stopRequested_ = false;
  layer_.registry().add(id_, this);
  thread_ = std::make_unique<std::thread>(&tftdichip::runEvents, this, static_cast<bool>(onReceive_),
                                          static_cast<bool>(onDeviceError_));
  return true;
}

// The chip is removed from the registry before the join. The stop flag is checked once per pass,
// so the join waits for the current wait to end.
bool tftdichip::stopEvents() {
  if (!thread_) return false;
  layer_.registry().remove(id_);
  stopRequested_ = true;
  thread_->join();
  thread_.reset();
  return true;
}

// Each pass maps one wait result to an action: bytes post Receive, a failed status check posts
// DeviceError, and an idle pass checks the transmit queue. The event mask is cleared on exit.
void tftdichip::runEvents(bool postReceive, bool postError) {
  enableEvents(2);
  while (!stopRequested_) {
    const int r = waitForEvent(10);
    if (r == kWaitBytes && postReceive) {
      layer_.post(id_, FtdiEventLayer::Event::Receive);
    } else if (r == kWaitNothing) {
      std::uint32_t tx = 0;
      // A failing transmit-queue query on an idle pass ends the thread without posting. thread_
      // stays set until stopEvents joins it.
      if (!backend_->txQueue(tx)) break;
    } else if (r == kWaitStatusFailed && postError) {
      layer_.post(id_, FtdiEventLayer::Event::DeviceError);
    }
  }
  disableEvents();
}

}  // namespace ifc
