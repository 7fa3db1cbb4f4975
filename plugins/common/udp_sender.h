// A UDP socket that sends to one IPv4 address and port, for the network plug-ins.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vdjplug {

class UdpSender {
 public:
  explicit UdpSender(std::string owner) : owner_(std::move(owner)) {}
  ~UdpSender() { Close(); }
  UdpSender(const UdpSender&) = delete;
  UdpSender& operator=(const UdpSender&) = delete;

  // address in host order; broadcast is allowed. False (and a message on stderr) when no socket is had.
  bool Open(std::uint32_t address, std::uint16_t port);
  void Close();
  // Send errors (unreachable network, no route) are reported once per kind and otherwise ignored.
  bool Send(const std::uint8_t* data, std::size_t size);
  bool IsOpen() const { return fd_ >= 0; }

 private:
  std::string owner_;
  int fd_ = -1;
  sockaddr_in to_{};
  int lastErrno_ = 0;
};

}  // namespace vdjplug
