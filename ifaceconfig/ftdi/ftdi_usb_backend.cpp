// USB backend on libftdi1: opens the interface by its USB description.
#include <ftdi.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "ftdi/device_backend.h"

namespace ifc {
namespace {

constexpr int kFtdiVendor = 0x0403;
// open tries these product IDs in order with the given description; the first to open wins.
constexpr int kFtdiProducts[] = {0x6001, 0x6010, 0x6011, 0x6014, 0x6015};

// libftdi1 has no receive-queue count: bytes are pulled into rx_ and counted there.
class FtdiUsbBackend final : public DeviceBackend {
 public:
  ~FtdiUsbBackend() override { close(); }

  bool open(const std::string& description) override {
    std::lock_guard lock(mutex_);
    // An open backend refuses a second open instead of reopening.
    if (ctx_) return false;
    ctx_ = ftdi_new();
    if (!ctx_) return false;
    for (int product : kFtdiProducts) {
      if (ftdi_usb_open_desc(ctx_, kFtdiVendor, product, description.c_str(), nullptr) == 0) {
        // Timeouts in milliseconds; the short read timeout bounds how long pull, run under the
        // mutex, blocks other calls.
        ctx_->usb_read_timeout = 20;
        ctx_->usb_write_timeout = 1000;
        return true;
      }
    }
    // When no product matches, the context is freed so a later open can try again.
    ftdi_free(ctx_);
    ctx_ = nullptr;
    return false;
  }

  void close() override {
    std::lock_guard lock(mutex_);
    if (!ctx_) return;
    ftdi_usb_close(ctx_);
    ftdi_free(ctx_);
    ctx_ = nullptr;
    // Buffered bytes are dropped, so a reopened device never hands out data from before.
    rx_.clear();
  }

  bool reset() override {
    std::lock_guard lock(mutex_);
    // rx_ is emptied even when there is no context or the reset fails.
    rx_.clear();
    return ctx_ && ftdi_usb_reset(ctx_) == 0;
  }

  bool setBaudRate(int rate) override {
    std::lock_guard lock(mutex_);
    return ctx_ && ftdi_set_baudrate(ctx_, rate) == 0;
  }

  bool setLine(const LineSettings& line) override {
    std::lock_guard lock(mutex_);
    if (!ctx_) return false;
    // Parity 0..4 is cast straight to libftdi's NONE, ODD, EVEN, MARK, SPACE, which use the same
    // order.
    return ftdi_set_line_property(ctx_, line.dataBits == 7 ? BITS_7 : BITS_8,
                                  line.stopBits == 2 ? STOP_BIT_2 : STOP_BIT_1,
                                  static_cast<ftdi_parity_type>(line.parity)) == 0;
  }

  bool setFlowControl(int mask, std::uint8_t xon, std::uint8_t xoff) override {
    std::lock_guard lock(mutex_);
    if (!ctx_) return false;
    // XON/XOFF needs its own call for the two characters; the other masks go to ftdi_setflowctrl
    // as-is, so the kFlow constants serve as its handshake values.
    if (mask == kFlowXonXoff) return ftdi_setflowctrl_xonxoff(ctx_, xon, xoff) == 0;
    return ftdi_setflowctrl(ctx_, mask) == 0;
  }

  bool write(const std::uint8_t* data, std::size_t count, std::size_t& written) override {
    std::lock_guard lock(mutex_);
    written = 0;
    if (!ctx_) return false;
    const int n = ftdi_write_data(ctx_, data, static_cast<int>(count));
    if (n < 0) return false;
    written = static_cast<std::size_t>(n);
    return true;
  }

  // Pulls from the device first, then serves from rx_; with 10 bytes buffered and count 4, got is
  // 4 and 6 stay for later.
  bool read(std::uint8_t* data, std::size_t count, std::size_t& got) override {
    std::lock_guard lock(mutex_);
    got = 0;
    if (!ctx_ || !pull()) return false;
    got = std::min(count, rx_.size());
    std::copy_n(rx_.begin(), got, data);
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(got));
    return true;
  }

  bool rxQueue(std::uint32_t& bytes) override {
    std::lock_guard lock(mutex_);
    // Pulling here makes the count include bytes that just arrived, and each call may block up to
    // the read timeout.
    if (!ctx_ || !pull()) return false;
    bytes = static_cast<std::uint32_t>(rx_.size());
    return true;
  }

  bool txQueue(std::uint32_t& bytes) override {
    std::lock_guard lock(mutex_);
    bytes = 0;  // libftdi1 writes synchronously: nothing waits to be sent
    return ctx_ != nullptr;
  }

  bool modemStatus(unsigned& bits) override {
    std::lock_guard lock(mutex_);
    unsigned short status = 0;
    if (!ctx_ || ftdi_poll_modem_status(ctx_, &status) != 0) return false;
    // Only the high nibble of the status word is kept.
    bits = status & 0x00F0u;  // CTS, DSR, RI, DCD; the line-status byte changes with traffic
    return true;
  }

  void waitReadable(int ms) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Polls every 2 ms; the mutex is held only inside each rxQueue, so other calls can run between
    // polls. The do-while checks at least once, even when ms <= 0, and a failed query returns at
    // once.
    do {
      std::uint32_t n = 0;
      if (!rxQueue(n) || n > 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
  }

 private:
  // Called with mutex_ held; appends up to 4,096 bytes per call, and a read of 0 bytes still
  // counts as success.
  bool pull() {
    std::uint8_t chunk[4096];
    const int n = ftdi_read_data(ctx_, chunk, sizeof chunk);
    if (n < 0) return false;
    rx_.insert(rx_.end(), chunk, chunk + n);
    return true;
  }

  std::mutex mutex_;
  ftdi_context* ctx_ = nullptr;
  // Bytes read from the device but not yet handed out by read.
  std::vector<std::uint8_t> rx_;
};

}  // namespace

std::unique_ptr<DeviceBackend> makeFtdiUsbBackend() { return std::make_unique<FtdiUsbBackend>(); }

}  // namespace ifc
