// Stream items, six-bit text encoding and bounded zlib packing.
#include "storage/stream_items.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace vdj {
namespace {

// Its 64 characters stand for the digit values 0..63 in order; the character '0' is not among
// them, so it ends decoding like any other outsider.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789+/.";
static_assert(sizeof(kAlphabet) - 1 == 64);

// Every byte not in the alphabet maps to -1, which DecodeText treats as the end of the text.
constexpr std::array<int, 256> MakeDecodeTable() {
  std::array<int, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

// The message names the item, the read position and the bytes needed and left, e.g. "stream ends
// inside an integer at byte 10 (4 bytes needed, 2 left)".
[[noreturn]] void Truncated(const MemoryStream& s, const char* item, std::size_t need) {
  throw StreamError("stream ends inside " + std::string(item) + " at byte " + std::to_string(s.position) + " (" +
                    std::to_string(need) + " bytes needed, " + std::to_string(s.remaining()) + " left)");
}

// The check comes before the position moves, so a short stream throws without consuming anything;
// the returned pointer is valid only until `data` next changes.
const std::uint8_t* Take(MemoryStream& s, std::size_t n, const char* item) {
  if (s.remaining() < n) Truncated(s, item, n);
  const std::uint8_t* p = s.data.data() + s.position;
  s.position += n;
  return p;
}

void Put(MemoryStream& s, const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  s.data.insert(s.data.end(), b, b + n);
}

// Little-endian: bytes 04 03 02 01 give 0x01020304.
std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

void WriteShortText(MemoryStream& s, std::string_view text) {
  // Clamped so the count fits its single byte; a 300-byte text stores 255 and its first 255 bytes.
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  s.data.push_back(static_cast<std::uint8_t>(n));
  Put(s, text.data(), n);
}

void WriteLongText(MemoryStream& s, std::string_view text) {
  // Lengths above the int32 maximum are refused so the stored length never reads back as negative.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw StreamError("text too long for a stream item");
  WriteInteger32(s, static_cast<std::int32_t>(text.size()));
  Put(s, text.data(), text.size());
}

void WriteInteger32(MemoryStream& s, std::int32_t value) {
  // Cast to unsigned so the shifts are defined for negative values; -1 is written as FF FF FF FF.
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  Put(s, b, 4);
}

void WriteEncodedBytes(MemoryStream& s, std::span<const std::uint8_t> bytes) { WriteLongText(s, EncodeText(bytes)); }

std::string ReadShortText(MemoryStream& s) {
  const std::size_t n = *Take(s, 1, "a short text's length");
  const std::uint8_t* p = Take(s, n, "a short text");
  return std::string(reinterpret_cast<const char*>(p), n);
}

std::string ReadLongText(MemoryStream& s) {
  // Remembers where the item starts so the error points at its length field, not past it.
  const std::size_t at = s.position;
  const std::uint32_t n = LoadU32(Take(s, 4, "a long text's length"));
  // A length with the top bit set would be negative as a signed 32-bit value, the same limit
  // WriteLongText keeps.
  if (n > 0x7FFFFFFFu) throw StreamError("stream holds a long text with a negative length at byte " + std::to_string(at));
  const std::uint8_t* p = Take(s, n, "a long text");
  return std::string(reinterpret_cast<const char*>(p), n);
}

std::int32_t ReadInteger32(MemoryStream& s) {
  // The unsigned value is cast back, so FF FF FF FF reads as -1.
  return static_cast<std::int32_t>(LoadU32(Take(s, 4, "an integer")));
}

std::vector<std::uint8_t> ReadEncodedBytes(MemoryStream& s) { return DecodeText(ReadLongText(s)); }

std::string EncodeText(std::span<const std::uint8_t> bytes) {
  std::string out;
  // One character per six bits, rounded up: 3 bytes give 4 characters, 1 byte gives 2.
  out.reserve((bytes.size() * 8 + 5) / 6);
  std::uint32_t acc = 0;
  int bits = 0;
  for (const std::uint8_t b : bytes) {
    // At most 5 leftover bits sit in acc before this shift, so it never holds more than 13 bits.
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 63]);
    }
    acc &= (1u << bits) - 1;
  }
  // Leftover bits are left-aligned in one last character with zero padding, e.g. byte 0xFF gives
  // '.' for its top six bits, then 'w' for its last two bits followed by four zeros.
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
  return out;
}

std::vector<std::uint8_t> DecodeText(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 6 / 8);
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char c : text) {
    const int v = kDecode[static_cast<unsigned char>(c)];
    // The first character outside the alphabet ends the data; everything after it is ignored.
    if (v < 0) break;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // E.g. ".w" gives 63 then 48, twelve bits 0xFF0; the top eight become byte 0xFF and the four
      // padding bits are dropped.
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
    acc &= (1u << bits) - 1;
  }
  return out;
}

std::vector<std::uint8_t> CompressStream(std::span<const std::uint8_t> bytes) {
  // compressBound is the largest possible output, so compress2 has room; the vector is then cut to
  // the real size.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::uint8_t> out(size);
  const int rc = compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9);
  if (rc != Z_OK) throw StreamError(std::string("compression failed: ") + zError(rc));
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> DecompressStream(std::span<const std::uint8_t> bytes, std::size_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw StreamError("cannot start decompression");
  // Ends the inflate state on every exit, each throw below included.
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};

  std::vector<std::uint8_t> out;
  // Output is taken 64 KiB at a time and checked against the limit before it is appended, so `out`
  // never grows past `limit`.
  std::uint8_t chunk[64 * 1024];
  std::size_t fed = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (z.avail_in == 0 && fed < bytes.size()) {
      // avail_in is a uInt, so input is handed to zlib at most 1 GiB at a time and topped up once
      // used.
      const std::size_t n = std::min<std::size_t>(bytes.size() - fed, 1u << 30);
      z.next_in = const_cast<Bytef*>(bytes.data() + fed);
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = sizeof chunk - z.avail_out;
    // out.size() never exceeds limit, so this subtraction cannot wrap.
    if (produced > limit - out.size())
      throw StreamError("compressed data inflates to more than " + std::to_string(limit) + " bytes");
    out.insert(out.end(), chunk, chunk + produced);
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR means no progress; with all input consumed and the stream unfinished, the data
    // ended early. Otherwise the loop feeds more input or offers fresh output space.
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed >= bytes.size())
      throw StreamError("compressed data is truncated");
    if (rc != Z_OK && rc != Z_BUF_ERROR)
      throw StreamError(std::string("compressed data is damaged: ") + (z.msg ? z.msg : zError(rc)));
  }
  return out;
}

void CompressStream(MemoryStream& s) {
  s.data = CompressStream(std::span<const std::uint8_t>(s.data));
  // Position back to 0 so the next read starts at the first byte of the new contents.
  s.position = 0;
}

void DecompressStream(MemoryStream& s, std::size_t limit) {
  s.data = DecompressStream(std::span<const std::uint8_t>(s.data), limit);
  s.position = 0;
}

}  // namespace vdj
