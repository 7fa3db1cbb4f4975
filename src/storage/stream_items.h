// Memory streams of device files: text, integer and encoded-bytes items, zlib packing, text encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vdj {

// A stream that is damaged, truncated or inflates past its limit.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Growable byte buffer with a read position; writes append at the end.
struct MemoryStream {
  std::vector<std::uint8_t> data;
  std::size_t position = 0;

  std::size_t remaining() const { return position <= data.size() ? data.size() - position : 0; }
};

// Short text: 1 length byte then the bytes; a longer text keeps its first 255 bytes.
void WriteShortText(MemoryStream& s, std::string_view text);
// Long text: 32-bit little-endian length then the bytes.
void WriteLongText(MemoryStream& s, std::string_view text);
void WriteInteger32(MemoryStream& s, std::int32_t value);
// Encoded bytes: a long text holding EncodeText(bytes).
void WriteEncodedBytes(MemoryStream& s, std::span<const std::uint8_t> bytes);

// Readers throw StreamError naming the item and offset when the stream ends early
// or a length is impossible; they never read past the end.
std::string ReadShortText(MemoryStream& s);
std::string ReadLongText(MemoryStream& s);
std::int32_t ReadInteger32(MemoryStream& s);
std::vector<std::uint8_t> ReadEncodedBytes(MemoryStream& s);

// Six bits per character, most significant first, from
// "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789+/.", no padding.
std::string EncodeText(std::span<const std::uint8_t> bytes);
// Stops at the first character outside the alphabet; leftover bits are dropped.
std::vector<std::uint8_t> DecodeText(std::string_view text);

// One zlib stream (header and checksum) at level 9.
std::vector<std::uint8_t> CompressStream(std::span<const std::uint8_t> bytes);
// Inflates one zlib stream. Throws StreamError when it is damaged or truncated, or
// when it would inflate to more than `limit` bytes (it is never followed that far).
std::vector<std::uint8_t> DecompressStream(std::span<const std::uint8_t> bytes, std::size_t limit);

// The stream forms: replace the stream's contents, position back to 0.
void CompressStream(MemoryStream& s);
void DecompressStream(MemoryStream& s, std::size_t limit);

}  // namespace vdj
