// Any audio file libsndfile reads (WAV, FLAC, OGG, MP3...) as the capture's 8-bit unsigned mono 44.1 kHz stream.
#include "audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace vdjtool {

namespace {
constexpr int kRate = 44100;
constexpr std::size_t kChunkFrames = 4096;
}  // namespace

AudioFileReader::~AudioFileReader() {
  if (file_) sf_close(file_);
}

bool AudioFileReader::Open(const std::string& path, std::string& error) {
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (!file_) {
    error = "cannot read " + path + " as audio: " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 768000) {
    error = path + " has " + std::to_string(info.channels) + " channel(s) at " + std::to_string(info.samplerate) +
            " Hz; that is no recording to analyse";
    sf_close(file_);
    file_ = nullptr;
    return false;
  }
  rate_ = info.samplerate;
  channels_ = info.channels;
  return true;
}

bool AudioFileReader::ReadMono(std::size_t want) {
  if (end_) return false;
  const std::size_t frames = std::max(want, kChunkFrames);
  frames_.resize(frames * static_cast<std::size_t>(channels_));
  const sf_count_t got = sf_readf_short(file_, frames_.data(), static_cast<sf_count_t>(frames));
  if (got <= 0) {
    end_ = true;
    return false;
  }
  for (sf_count_t f = 0; f < got; ++f) {
    long sum = 0;
    for (int c = 0; c < channels_; ++c) sum += frames_[static_cast<std::size_t>(f * channels_ + c)];
    mono_.push_back(static_cast<double>(sum) / channels_);
  }
  return true;
}

// 16-bit scale to unsigned 8 bits by the top byte, as the 8-bit file held it (so 8-bit files come back unchanged).
std::uint8_t AudioFileReader::ToUnsigned8(double v) {
  const long s = std::lround(std::floor((v + 128.0) / 256.0));
  return static_cast<std::uint8_t>(std::clamp(s, -128L, 127L) + 128);
}

bool AudioFileReader::ReadBuffer(std::uint8_t* out, std::size_t n) {
  if (!file_) return false;
  if (rate_ == kRate) {
    while (mono_.size() < n)
      if (!ReadMono(n - mono_.size())) return false;
    for (std::size_t i = 0; i < n; ++i) out[i] = ToUnsigned8(mono_[i]);
    mono_.erase(mono_.begin(), mono_.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
  }
  // Other rates: linear interpolation; the analysis looks below 7 kHz, far from where it would alias.
  const double step = static_cast<double>(rate_) / kRate;
  for (std::size_t i = 0; i < n; ++i) {
    while (pos_ + 1 >= static_cast<double>(mono_.size()))
      if (!ReadMono(kChunkFrames)) return false;
    const auto k = static_cast<std::size_t>(pos_);
    const double frac = pos_ - static_cast<double>(k);
    out[i] = ToUnsigned8(mono_[k] + (mono_[k + 1] - mono_[k]) * frac);
    pos_ += step;
  }
  const auto used = static_cast<std::size_t>(pos_);
  mono_.erase(mono_.begin(), mono_.begin() + static_cast<std::ptrdiff_t>(used));
  pos_ -= static_cast<double>(used);
  return true;
}

}  // namespace vdjtool
