// Reader of 8-bit unsigned mono 44.1 kHz PCM WAV files, one buffer at a time.
#include "sound/wav_reader.h"

#include <algorithm>
#include <filesystem>

namespace vdj {

namespace {

std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Walks the RIFF chunks from offset 12 until it finds a "fmt " chunk with the one accepted format
// and then a "data" chunk, and leaves the stream at the first sample. Every failure fills `error`
// with a message that ends in the conversion hint.
bool WavReader::Open(const std::string& path, std::string& error) {
  const std::string hint = "convert it with: sox '" + path + "' -r 44100 -c 1 -b 8 -e unsigned-integer OUT.wav";
  std::error_code ec;
  const std::uint64_t fileSize = std::filesystem::file_size(path, ec);
  in_.open(path, std::ios::binary);
  if (ec || !in_) {
    error = "cannot read " + path;
    return false;
  }
  unsigned char head[12];
  if (fileSize < 12 || !in_.read(reinterpret_cast<char*>(head), 12) ||
      std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE") {
    error = path + " is not a WAV file; " + hint;
    return false;
  }
  std::uint64_t pos = 12;
  bool haveFormat = false;
  // A file has few chunks; the bound keeps a hostile one from looping long.
  for (int chunks = 0; chunks < 4096 && pos + 8 <= fileSize; ++chunks) {
    unsigned char ch[8];
    in_.seekg(static_cast<std::streamoff>(pos));
    if (!in_.read(reinterpret_cast<char*>(ch), 8)) break;
    const std::string id(reinterpret_cast<char*>(ch), 4);
    const std::uint64_t size = Le32(ch + 4);
    const std::uint64_t body = pos + 8;
    // The loop condition keeps pos + 8 <= fileSize, so this subtraction never wraps.
    const std::uint64_t available = fileSize - body;
    if (id == "fmt ") {
      unsigned char f[40] = {};
      if (size < 16 || available < 16) break;
      // Reads at most 40 bytes of the format body, and never more than the chunk declares or the
      // file still holds. Bytes of `f` that are not read stay zero.
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({size, available, 40}));
      if (!in_.read(reinterpret_cast<char*>(f), static_cast<std::streamsize>(n))) break;
      std::uint16_t tag = Le16(f);
      if (tag == 0xFFFE && n >= 26) tag = Le16(f + 24);  // extensible: the sub-format's tag
      const unsigned channels = Le16(f + 2), bits = Le16(f + 14);
      const std::uint32_t rate = Le32(f + 4);
      if (tag != 1 || channels != 1 || rate != 44100 || bits != 8) {
        error = path + " is " + (tag == 1 ? "PCM" : "not PCM") + " with " + std::to_string(channels) +
                " channel(s), " + std::to_string(rate) + " Hz, " + std::to_string(bits) +
                " bits; only 8-bit unsigned mono 44100 Hz PCM is read; " + hint;
        return false;
      }
      haveFormat = true;
    } else if (id == "data") {
      // A data chunk that comes before any fmt chunk ends the walk with the "no readable chunks"
      // error.
      if (!haveFormat) break;
      // A size of 0xFFFFFFFF is taken to mean "to the end of the file". Any declared size is
      // clipped to the bytes actually present: size 100000 with 60000 bytes after the header gives
      // 60000.
      dataBytes_ = dataLeft_ = std::min(size == 0xFFFFFFFFu ? available : size, available);
      in_.seekg(static_cast<std::streamoff>(body));
      return true;
    }
    // Chunk bodies are padded to an even length, so a size of 17 puts the next header 18 bytes
    // after the body.
    pos = body + size + (size & 1);
  }
  error = path + " has no readable format and data chunks; " + hint;
  return false;
}

bool WavReader::ReadBuffer(std::uint8_t* out, std::size_t n) {
  // A request larger than what remains is refused, so a last partial buffer is never delivered.
  // dataLeft_ falls only after a successful read.
  if (dataLeft_ < n) return false;
  if (!in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n))) return false;
  dataLeft_ -= n;
  return true;
}

}  // namespace vdj
