// Any audio file libsndfile reads (WAV, FLAC, OGG, MP3...) as the capture's 8-bit unsigned mono 44.1 kHz stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace vdjtool {

class AudioFileReader {
 public:
  AudioFileReader() = default;
  ~AudioFileReader();
  AudioFileReader(const AudioFileReader&) = delete;
  AudioFileReader& operator=(const AudioFileReader&) = delete;

  // Opens `path`; false with a message in `error` when it is no audio file libsndfile reads.
  bool Open(const std::string& path, std::string& error);
  // The next whole buffer of `n` samples; false at the end (a partial last buffer is dropped).
  bool ReadBuffer(std::uint8_t* out, std::size_t n);

  int SourceRate() const { return rate_; }
  int SourceChannels() const { return channels_; }

 private:
  // Appends up to `want` mono samples at the source rate, 16-bit scale; false at the end of the file.
  bool ReadMono(std::size_t want);
  static std::uint8_t ToUnsigned8(double v);

  SNDFILE* file_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
  std::vector<short> frames_;
  std::vector<double> mono_;  // source-rate samples not yet used
  double pos_ = 0;            // resampling position within mono_
  bool end_ = false;
};

}  // namespace vdjtool
