// The sACN (E1.31) data packet, built into a caller's buffer, and its addressing helpers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vdjplug {

using Cid = std::array<std::uint8_t, 16>;

inline constexpr std::size_t kE131HeaderSize = 126;  // up to and including the start code
inline constexpr std::size_t kE131MaxSize = kE131HeaderSize + 512;
inline constexpr std::uint16_t kE131Port = 5568;
inline constexpr std::uint16_t kE131MinUniverse = 1;
inline constexpr std::uint16_t kE131MaxUniverse = 63999;
inline constexpr std::size_t kE131SourceNameMax = 63;  // plus the terminating zero in 64 bytes
inline constexpr std::uint8_t kE131OptionTerminated = 0x40;

struct E131Header {
  Cid cid{};
  std::string_view sourceName;  // cut to 63 bytes on a whole UTF-8 character
  std::uint8_t priority = 100;  // 0..200
  std::uint8_t sequence = 0;
  std::uint8_t options = 0;
  std::uint16_t universe = 1;  // 1..63999
};

// Writes a data packet with start code 0 and data (0..512 slots). Returns its size, or 0 when out is too
// small or the header is out of range (nothing is written then).
std::size_t BuildE131Data(std::span<std::uint8_t> out, const E131Header& header, std::span<const std::uint8_t> data);

// 239.255.hi.lo as a host-order IPv4 address.
std::uint32_t E131MulticastAddress(std::uint16_t universe);

// 8-4-4-4-12 hexadecimal text of a CID, and back (nullopt for anything else).
std::string FormatCid(const Cid& cid);
std::optional<Cid> ParseCid(std::string_view text);
// A random version-4 UUID.
Cid NewCid();

}  // namespace vdjplug
