// Reader of 8-bit unsigned mono 44.1 kHz PCM WAV files, one buffer at a time.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace vdj {

class WavReader {
 public:
  // Opens `path` and checks the format; false with a message in `error` otherwise.
  bool Open(const std::string& path, std::string& error);
  // Reads the next whole buffer of `n` samples; false at the end (a partial last buffer is dropped).
  bool ReadBuffer(std::uint8_t* out, std::size_t n);
  std::uint64_t DataBytes() const { return dataBytes_; }

 private:
  std::ifstream in_;
  std::uint64_t dataBytes_ = 0;
  std::uint64_t dataLeft_ = 0;
};

}  // namespace vdj
