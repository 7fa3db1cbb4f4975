// sACN data packet: root layer, framing layer and DMP layer, all lengths big-endian with flags 0x7.
#include "e131_packet.h"

#include <cstring>
#include <random>

namespace vdjplug {
namespace {

// Writes v big-endian: 0x1234 gives 0x12 then 0x34.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v & 0xFF);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, static_cast<std::uint16_t>(v >> 16));
  Put16(p + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}
// The top four bits carry the flags 0x7 and the low twelve the length, e.g. 100 gives 0x7064.
std::uint16_t FlagsLength(std::size_t length) { return static_cast<std::uint16_t>(0x7000 | length); }

// The longest prefix of at most max bytes that does not split a UTF-8 sequence.
std::size_t Utf8Cut(std::string_view s, std::size_t max) {
  // A string that fits is kept whole; otherwise the cut moves back past continuation bytes
  // (10xxxxxx). Example: "ab\xC3\xA9" with max 3 finds a continuation byte at 3 and cuts at 2,
  // dropping the whole character.
  if (s.size() <= max) return s.size();
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

std::size_t BuildE131Data(std::span<std::uint8_t> out, const E131Header& h, std::span<const std::uint8_t> data) {
  // Out-of-range arguments, like a too-small out, return 0 with nothing written.
  if (data.size() > 512 || h.priority > 200 || h.universe < kE131MinUniverse || h.universe > kE131MaxUniverse)
    return 0;
  const std::size_t size = kE131HeaderSize + data.size();
  if (out.size() < size) return 0;
  std::uint8_t* p = out.data();
  // Zeroing the header leaves every unset field, including the unused tail of the source name, at
  // zero.
  std::memset(p, 0, kE131HeaderSize);
  // Root layer.
  Put16(p + 0, 0x0010);  // preamble size
  Put16(p + 2, 0x0000);  // postamble size
  static constexpr std::uint8_t kAcnId[12] = {0x41, 0x53, 0x43, 0x2d, 0x45, 0x31, 0x2e, 0x31, 0x37, 0, 0, 0};
  std::memcpy(p + 4, kAcnId, 12);
  // Each layer's length runs from its own start to the end of the packet, so the three values are
  // size less 16, 38 and 115.
  Put16(p + 16, FlagsLength(size - 16));
  Put32(p + 18, 0x00000004);  // VECTOR_ROOT_E131_DATA
  std::memcpy(p + 22, h.cid.data(), 16);
  // Framing layer.
  Put16(p + 38, FlagsLength(size - 38));
  Put32(p + 40, 0x00000002);  // VECTOR_E131_DATA_PACKET
  // Copies at most kE131SourceNameMax bytes and never splits a UTF-8 character.
  std::memcpy(p + 44, h.sourceName.data(), Utf8Cut(h.sourceName, kE131SourceNameMax));
  p[108] = h.priority;
  Put16(p + 109, 0);  // synchronisation address: none
  p[111] = h.sequence;
  p[112] = h.options;
  Put16(p + 113, h.universe);
  // DMP layer.
  Put16(p + 115, FlagsLength(size - 115));
  p[117] = 0x02;  // VECTOR_DMP_SET_PROPERTY
  p[118] = 0xa1;  // address and data type
  Put16(p + 119, 0x0000);  // first property address
  Put16(p + 121, 0x0001);  // address increment
  // The property count includes the start code: 512 slots give 513.
  Put16(p + 123, static_cast<std::uint16_t>(data.size() + 1));
  p[125] = 0x00;  // start code
  // Empty data is allowed and yields a packet holding only the start code.
  if (!data.empty()) std::memcpy(p + kE131HeaderSize, data.data(), data.size());
  return size;
}

std::uint32_t E131MulticastAddress(std::uint16_t universe) {
  // The universe fills the low 16 bits, returned in host order: universe 258 (0x0102) gives
  // 239.255.1.2.
  return (239u << 24) | (255u << 16) | static_cast<std::uint32_t>(universe);
}

std::string FormatCid(const Cid& cid) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < cid.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout that ParseCid reads; digits
    // come out lowercase.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += kHex[cid[i] >> 4];
    s += kHex[cid[i] & 15];
  }
  return s;
}

std::optional<Cid> ParseCid(std::string_view text) {
  // 32 hex digits plus 4 dashes; any other length, a misplaced dash or a non-hex character gives
  // nullopt, and both letter cases are accepted.
  if (text.size() != 36) return std::nullopt;
  Cid cid{};
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int v = 0;
    for (int d = 0; d < 2; ++d, ++i) {
      const char c = text[i];
      int n;
      if (c >= '0' && c <= '9') n = c - '0';
      else if (c >= 'a' && c <= 'f') n = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') n = c - 'A' + 10;
      else return std::nullopt;
      v = v * 16 + n;
    }
    cid[byte++] = static_cast<std::uint8_t>(v);
  }
  return cid;
}

Cid NewCid() {
  std::random_device rd;
  Cid cid{};
  // Each byte is a separate draw from random_device, keeping its low 8 bits.
  for (auto& b : cid) b = static_cast<std::uint8_t>(rd());
  // These two lines set the version nibble to 4 and the variant bits to 10, the layout of a random
  // UUID.
  cid[6] = static_cast<std::uint8_t>((cid[6] & 0x0F) | 0x40);
  cid[8] = static_cast<std::uint8_t>((cid[8] & 0x3F) | 0x80);
  return cid;
}

}  // namespace vdjplug
