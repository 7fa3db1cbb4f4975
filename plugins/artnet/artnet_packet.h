// The ArtDmx packet of Art-Net 4, built into a caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vdjplug {

inline constexpr std::size_t kArtDmxHeaderSize = 18;
inline constexpr std::size_t kArtDmxMaxSize = kArtDmxHeaderSize + 512;
inline constexpr std::uint16_t kArtNetPort = 6454;
inline constexpr std::uint16_t kArtNetMaxPortAddress = 0x7FFF;

// Writes an ArtDmx for the 15-bit portAddress with data (1..512 slots; an odd count is padded with a zero,
// as the protocol wants an even length). Returns the packet size, or 0 when out is too small or an
// argument is out of range (nothing is written then).
std::size_t BuildArtDmx(std::span<std::uint8_t> out, std::uint8_t sequence, std::uint16_t portAddress,
                        std::span<const std::uint8_t> data);

// Sequence numbers run 1..255; 0 would switch the receiver's reordering off.
inline std::uint8_t NextArtNetSequence(std::uint8_t s) { return s >= 255 ? 1 : static_cast<std::uint8_t>(s + 1); }

}  // namespace vdjplug
