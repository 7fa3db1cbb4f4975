// Serial-device backend (termios): the kernel's FTDI serial driver, or a pty in tests.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "ftdi/device_backend.h"

namespace ifc {

// Used for rates with no standard speed constant, such as 14400 from the baud table.
bool setCustomBaudRate(int fd, int rate);  // serial_custom_baud.cpp

namespace {

// B0 marks "no standard constant" for setBaudRate.
speed_t standardSpeed(int rate) {
  switch (rate) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
  }
}

class SerialBackend final : public DeviceBackend {
 public:
  explicit SerialBackend(std::string path) : path_(std::move(path)) {}
  ~SerialBackend() override { close(); }

  // The description is ignored; the device is the path given at construction.
  bool open(const std::string&) override {
    if (fd_ >= 0) return false;
    // O_NOCTTY keeps the device from becoming the process's controlling terminal.
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return false;
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) {
      close();
      return false;
    }
    // Raw mode; CLOCAL ignores the modem lines and CREAD enables the receiver. VMIN = 0 with VTIME
    // = 0 makes ::read return at once, with 0 bytes when nothing waits, which the read loop relies
    // on.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) {
      close();
      return false;
    }
    return true;
  }

  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Discards both unread input and unsent output.
  bool reset() override { return fd_ >= 0 && tcflush(fd_, TCIOFLUSH) == 0; }

  bool setBaudRate(int rate) override {
    if (fd_ < 0) return false;
    const speed_t speed = standardSpeed(rate);
    // The custom-rate path leaves the termios speeds untouched.
    if (speed == B0) return setCustomBaudRate(fd_, rate);
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return false;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tcsetattr(fd_, TCSANOW, &tio) == 0;
  }

  bool setLine(const LineSettings& line) override {
    termios tio{};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) return false;
    // With CMSPAR, parity is sticky: PARODD set gives mark (3) and cleared gives space (4).
    // Without CMSPAR, mark and space are refused.
    if (line.parity == 3 || line.parity == 4) {
#ifdef CMSPAR
      tio.c_cflag |= PARENB | CMSPAR;
      if (line.parity == 3) tio.c_cflag |= PARODD; else tio.c_cflag &= ~PARODD;
#else
      return false;
#endif
    } else {
      // All parity bits are cleared first, so a switch from mark or odd to none leaves nothing
      // behind.
      tio.c_cflag &= ~(PARENB | PARODD);
#ifdef CMSPAR
      tio.c_cflag &= ~CMSPAR;
#endif
      if (line.parity != 0) tio.c_cflag |= PARENB | (line.parity == 1 ? PARODD : 0);
    }
    // CSIZE is cleared before the new size is set, since the size is a multi-bit field.
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | (line.dataBits == 7 ? CS7 : CS8);
    if (line.stopBits == 2) tio.c_cflag |= CSTOPB; else tio.c_cflag &= ~CSTOPB;
    return tcsetattr(fd_, TCSANOW, &tio) == 0;
  }

  bool setFlowControl(int mask, std::uint8_t xon, std::uint8_t xoff) override {
    termios tio{};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) return false;
    // DTR/DSR is refused before anything is changed.
    if (mask == kFlowDtrDsr) return false;  // the serial layer has no DTR/DSR handshake
    // Both handshakes are cleared first, so mode 0 ends with none and a switch between modes drops
    // the old one.
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF);
    if (mask == kFlowRtsCts) tio.c_cflag |= CRTSCTS;
    if (mask == kFlowXonXoff) {
      tio.c_iflag |= IXON | IXOFF;
      tio.c_cc[VSTART] = xon;
      tio.c_cc[VSTOP] = xoff;
    }
    return tcsetattr(fd_, TCSANOW, &tio) == 0;
  }

  bool write(const std::uint8_t* data, std::size_t count, std::size_t& written) override {
    written = 0;
    // Loops over partial writes and retries EINTR; a write of 0 bytes counts as failure, and a
    // device closed midway returns false.
    while (fd_ >= 0 && written < count) {
      const ssize_t n = ::write(fd_, data + written, count - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      written += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
  }

  bool read(std::uint8_t* data, std::size_t count, std::size_t& got) override {
    got = 0;
    // Reads until count bytes or one second has passed; on timeout it still returns true with got
    // below count, so callers must check got.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (fd_ >= 0 && got < count) {
      const ssize_t n = ::read(fd_, data + got, count - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      got += static_cast<std::size_t>(n);
      if (got == count || std::chrono::steady_clock::now() >= deadline) break;
      // In raw mode an empty device reads 0, so the loop waits up to 10 ms in poll instead of
      // spinning.
      if (n == 0) waitReadable(10);
    }
    return fd_ >= 0;
  }

  bool rxQueue(std::uint32_t& bytes) override {
    // A hung-up device reports failure here instead of 0 bytes waiting.
    if (!healthy()) return false;
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return false;
    bytes = static_cast<std::uint32_t>(n);
    return true;
  }

  bool txQueue(std::uint32_t& bytes) override {
    if (!healthy()) return false;
    int n = 0;
    // TIOCOUTQ counts bytes written but not yet transmitted.
    if (ioctl(fd_, TIOCOUTQ, &n) != 0 || n < 0) return false;
    bytes = static_cast<std::uint32_t>(n);
    return true;
  }

  bool modemStatus(unsigned& bits) override {
    int lines = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCMGET, &lines) != 0) return false;
    // The kernel's TIOCM line bits are returned as they are.
    bits = static_cast<unsigned>(lines);
    return true;
  }

  void waitReadable(int ms) override {
    if (fd_ < 0) return;
    pollfd p{fd_, POLLIN, 0};
    // A hung-up device stays readable in poll, so only in that case the full ms is slept to keep
    // callers from spinning.
    if (poll(&p, 1, ms) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
      usleep(static_cast<useconds_t>(ms) * 1000);  // a hung-up device stays "readable": do not spin
  }

 private:
  // A hung-up or failed device (a pty whose other end closed) counts as a status failure.
  bool healthy() const {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // A zero timeout only samples the current state; a poll error also counts as unhealthy.
    return poll(&p, 1, 0) >= 0 && !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
  }

  std::string path_;
  int fd_ = -1;
};

}  // namespace

// The device opens only when open is called, not here.
std::unique_ptr<DeviceBackend> makeSerialBackend(const std::string& path) {
  return std::make_unique<SerialBackend>(path);
}

}  // namespace ifc
