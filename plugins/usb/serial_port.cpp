// The serial-device backend: a tty of the kernel's FTDI driver (/dev/ttyUSB*) or a pty, through termios.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "usb_port.h"

namespace vdjplug {

bool SetSerialCustomBaud(int fd, int rate);  // serial_custom_baud.cpp

namespace {

// Longest wait for a full output queue before the device counts as stuck.
constexpr int kWriteTimeoutMs = 1000;

speed_t StandardSpeed(int baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
  }
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

class SerialPort : public UsbPort {
 public:
  SerialPort(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~SerialPort() override { close(fd_); }

  bool Write(const std::uint8_t* data, std::size_t size, std::string* error) override {
    DrainInput();
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = write(fd_, data + done, size - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) {
        *error = Errno("write");
        return false;
      }
      // Non-blocking, so a receiver that stopped reading cannot hang the sender (or its Stop).
      pollfd p{fd_, POLLOUT, 0};
      const int r = poll(&p, 1, kWriteTimeoutMs);
      if (r == 0) {
        *error = "write timed out";
        return false;
      }
      if (r < 0 && errno != EINTR) {
        *error = Errno("poll");
        return false;
      }
      if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLOUT)) {
        *error = "device hung up";
        return false;
      }
    }
    return true;
  }

  bool Break(std::chrono::microseconds breakTime, std::chrono::microseconds markAfterBreak,
             std::string* error) override {
    // The bytes before must be on the wire first, or the break cuts them; tcdrain could wait forever.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    for (int queued = 0; ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0;) {
      if (std::chrono::steady_clock::now() > give_up) {
        *error = "output queue does not drain";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A pty has no break; its tty layer accepts the request and does nothing.
    if (ioctl(fd_, TIOCSBRK) != 0 && errno == EIO) {
      *error = Errno("break on");
      return false;
    }
    std::this_thread::sleep_for(breakTime);
    if (ioctl(fd_, TIOCCBRK) != 0 && errno == EIO) {
      *error = Errno("break off");
      return false;
    }
    std::this_thread::sleep_for(markAfterBreak);
    return true;
  }

  std::string Describe() const override { return "serial device " + path_; }

 private:
  // Nothing is expected back; what comes is dropped so that the peer's writes never stall.
  void DrainInput() {
    std::uint8_t junk[256];
    while (read(fd_, junk, sizeof junk) > 0) {
    }
  }

  int fd_;
  std::string path_;
};

}  // namespace

std::unique_ptr<UsbPort> OpenSerialPort(const std::string& path, const LineSettings& line, std::string* error) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  auto fail = [&](const char* what) {
    *error = "cannot set up " + path + ": " + Errno(what);
    close(fd);
    return nullptr;
  };
  if (!isatty(fd)) {
    errno = ENOTTY;
    return fail("isatty");
  }
  termios t{};
  if (tcgetattr(fd, &t) != 0) return fail("tcgetattr");
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CRTSCTS | PARENB | CSTOPB | CSIZE);
  t.c_cflag |= CS8;
  if (line.stopBits == 2) t.c_cflag |= CSTOPB;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  const speed_t speed = StandardSpeed(line.baud);
  if (speed != 0) {
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
  }
  if (tcsetattr(fd, TCSANOW, &t) != 0) return fail("tcsetattr");
  if (speed == 0 && !SetSerialCustomBaud(fd, line.baud)) return fail("baud rate");
  tcflush(fd, TCIOFLUSH);
  return std::make_unique<SerialPort>(fd, path);
}

std::vector<std::string> ListSerialPorts() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/serial/by-id", ec))
    out.push_back(e.path().string());
  std::vector<std::string> ttys;
  for (const auto& e : std::filesystem::directory_iterator("/dev", ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) ttys.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  std::sort(ttys.begin(), ttys.end());
  out.insert(out.end(), ttys.begin(), ttys.end());
  return out;
}

}  // namespace vdjplug
