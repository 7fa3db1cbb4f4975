// libFuzzer target: bounded decompression and the stream item readers on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "storage/stream_items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> in(data, size);
  try {
    (void)vdj::DecompressStream(in, 1u << 20);
  } catch (const vdj::StreamError&) {
  }
  vdj::MemoryStream s{std::vector<std::uint8_t>(data, data + size), 0};
  try {
    while (s.remaining() > 0) {
      // The low two bits of each 32-bit integer pick the next reader, so the input itself steers
      // the sequence; a value ending in binary 11 reads nothing more. The loop stops when the
      // stream is used up or a reader throws StreamError.
      switch (vdj::ReadInteger32(s) & 3) {
        case 0: (void)vdj::ReadShortText(s); break;
        case 1: (void)vdj::ReadLongText(s); break;
        case 2: (void)vdj::ReadEncodedBytes(s); break;
        default: break;
      }
    }
  } catch (const vdj::StreamError&) {
  }
  (void)vdj::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
