// UDP sending with errors reported once rather than per frame.
#include "udp_sender.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace vdjplug {

// Any earlier socket is closed first, so calling Open again replaces socket and destination.
bool UdpSender::Open(std::uint32_t address, std::uint16_t port) {
  Close();
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    std::cerr << owner_ << " plug-in: cannot create a UDP socket: " << std::strerror(errno) << "\n";
    return false;
  }
  const int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  to_ = {};
  to_.sin_family = AF_INET;
  to_.sin_port = htons(port);
  to_.sin_addr.s_addr = htonl(address);
  // Cleared so the first send error on the new socket is reported.
  lastErrno_ = 0;
  return true;
}

void UdpSender::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool UdpSender::Send(const std::uint8_t* data, std::size_t size) {
  if (fd_ < 0) return false;
  // MSG_NOSIGNAL keeps a failed send from raising SIGPIPE.
  const ssize_t n = ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
  if (n == static_cast<ssize_t>(size)) {
    lastErrno_ = 0;
    return true;
  }
  // A short send counts as EMSGSIZE.
  const int e = n < 0 ? errno : EMSGSIZE;
  // Only a change of error is printed: a run of ENETUNREACH prints once, and a successful send
  // clears lastErrno_ so the same error prints again later.
  if (e != lastErrno_) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &to_.sin_addr, text, sizeof text);
    std::cerr << owner_ << " plug-in: cannot send to " << text << ":" << ntohs(to_.sin_port) << ": "
              << std::strerror(e) << "\n";
    lastErrno_ = e;
  }
  return false;
}

}  // namespace vdjplug
