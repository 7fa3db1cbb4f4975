// ArtDmx: "Art-Net\0", OpDmx little-endian, protocol 14, sequence, physical, Port-Address, big-endian length.
#include "artnet_packet.h"

#include <cstring>

namespace vdjplug {

std::size_t BuildArtDmx(std::span<std::uint8_t> out, std::uint8_t sequence, std::uint16_t portAddress,
                        std::span<const std::uint8_t> data) {
  if (data.empty() || data.size() > 512 || portAddress > kArtNetMaxPortAddress) return 0;
  const std::size_t length = data.size() + (data.size() % 2);
  const std::size_t size = kArtDmxHeaderSize + length;
  if (out.size() < size) return 0;
  static constexpr std::uint8_t kId[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
  std::uint8_t* p = out.data();
  std::memcpy(p, kId, 8);
  p[8] = 0x00;  // OpDmx 0x5000, low byte first
  p[9] = 0x50;
  p[10] = 0;  // protocol version 14, high byte first
  p[11] = 14;
  p[12] = sequence;
  p[13] = 0;                                              // physical input port
  p[14] = static_cast<std::uint8_t>(portAddress & 0xFF);  // SubUni
  p[15] = static_cast<std::uint8_t>(portAddress >> 8);    // Net
  p[16] = static_cast<std::uint8_t>(length >> 8);
  p[17] = static_cast<std::uint8_t>(length & 0xFF);
  std::memcpy(p + kArtDmxHeaderSize, data.data(), data.size());
  if (length != data.size()) p[kArtDmxHeaderSize + data.size()] = 0;
  return size;
}

}  // namespace vdjplug
