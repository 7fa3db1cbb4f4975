// Test material: drum loops at exact tempos built from recorded drum samples (four-on-the-floor, rock, breakbeat).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace drumloop {

inline const char* kKitDir = "/usr/share/hydrogen/data/drumkits/ElectricEmpireKit";
inline const char* kKick = "EE_Kick_Hard_1.flac";
inline const char* kHat = "EE_Hat_Cl_Dirty.flac";
inline const char* kSnare = "EE_Snare_1.flac";

// Decodes a recording to signed 16-bit mono 44.1 kHz with sox, without dither (so byte-identical each run).
inline bool Decode(const std::string& path, std::vector<std::int16_t>& out) {
  out.clear();
  if (!std::filesystem::exists(path)) return false;
  const std::string cmd = "sox -D -q '" + path + "' -t raw -r 44100 -c 1 -b 16 -e signed-integer - 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  std::int16_t buf[4096];
  while (std::size_t n = std::fread(buf, sizeof buf[0], 4096, p)) out.insert(out.end(), buf, buf + n);
  return pclose(p) == 0 && !out.empty();
}

struct Kit {
  std::vector<std::int16_t> kick, hat, snare;
  bool Load() {
    const std::string dir = kKitDir;
    return Decode(dir + "/" + kKick, kick) && Decode(dir + "/" + kHat, hat) && Decode(dir + "/" + kSnare, snare);
  }
};

// Sample at which beat i of a tempo of bpm10 (BPM x 10) starts.
inline std::int64_t BeatSample(std::int64_t i, int bpm10) { return i * 44100LL * 600 / bpm10; }

// Kick on every beat, closed hat on every off-beat, as 8-bit unsigned samples (silence 128).
inline std::vector<std::uint8_t> MakeLoop(const Kit& kit, int bpm10, double seconds, int leadInSamples = 0) {
  const std::size_t n = static_cast<std::size_t>(seconds * 44100);
  std::vector<std::int32_t> mix(n, 0);
  auto add = [&](const std::vector<std::int16_t>& s, std::int64_t at, int percent) {
    for (std::size_t i = 0; i < s.size() && at + static_cast<std::int64_t>(i) < static_cast<std::int64_t>(n); ++i)
      if (at + static_cast<std::int64_t>(i) >= 0) mix[static_cast<std::size_t>(at) + i] += s[i] * percent / 100;
  };
  for (std::int64_t b = 0;; ++b) {
    const std::int64_t at = leadInSamples + BeatSample(b, bpm10);
    if (at >= static_cast<std::int64_t>(n)) break;
    add(kit.kick, at, 90);
    add(kit.hat, at + (BeatSample(b + 1, bpm10) - BeatSample(b, bpm10)) / 2, 40);
  }
  // Normalised so the loudest sample reaches full scale, as a line input at a proper level would.
  std::int64_t peak = 1;
  for (std::int32_t v : mix) peak = std::max<std::int64_t>(peak, std::abs(v));
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(128 + mix[i] * 127 / peak, 0, 255));
  return out;
}

// One bar of sixteenths per voice, 'x' = hit: kick, snare and hat patterns repeated for `seconds`.
struct Pattern {
  const char* kick;
  const char* snare;
  const char* hat;
};
inline constexpr Pattern kRock{"x.......x.......", "....x.......x...", "x.x.x.x.x.x.x.x."};
inline constexpr Pattern kBreakbeat{"x.x.......xx....", "....x..x.x..x..x", "x.x.x.x.x.x.x.x."};

inline std::vector<std::uint8_t> MakePattern(const Kit& kit, int bpm10, double seconds, const Pattern& p) {
  const std::size_t n = static_cast<std::size_t>(seconds * 44100);
  std::vector<std::int32_t> mix(n, 0);
  auto add = [&](const std::vector<std::int16_t>& s, std::int64_t at, int percent) {
    for (std::size_t i = 0; i < s.size() && at + static_cast<std::int64_t>(i) < static_cast<std::int64_t>(n); ++i)
      mix[static_cast<std::size_t>(at) + i] += s[i] * percent / 100;
  };
  for (std::int64_t step = 0;; ++step) {
    const std::int64_t at = step * 44100LL * 150 / bpm10;  // a sixteenth is a quarter beat
    if (at >= static_cast<std::int64_t>(n)) break;
    const std::size_t i = static_cast<std::size_t>(step % 16);
    if (p.kick[i] == 'x') add(kit.kick, at, 90);
    if (p.snare[i] == 'x') add(kit.snare, at, 70);
    if (p.hat[i] == 'x') add(kit.hat, at, 35);
  }
  std::int64_t peak = 1;
  for (std::int32_t v : mix) peak = std::max<std::int64_t>(peak, std::abs(v));
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(128 + mix[i] * 127 / peak, 0, 255));
  return out;
}

inline void Put32(std::ofstream& f, std::uint32_t v) {
  const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  f.write(b, 4);
}

// 8-bit unsigned mono 44.1 kHz WAV.
inline void WriteWav(const std::string& path, const std::vector<std::uint8_t>& s) {
  std::ofstream f(path, std::ios::binary);
  f.write("RIFF", 4);
  Put32(f, static_cast<std::uint32_t>(36 + s.size()));
  f.write("WAVEfmt ", 8);
  Put32(f, 16);
  const char fmt[16] = {1, 0, 1, 0, char(0x44), char(0xAC), 0, 0, char(0x44), char(0xAC), 0, 0, 1, 0, 8, 0};
  f.write(fmt, 16);
  f.write("data", 4);
  Put32(f, static_cast<std::uint32_t>(s.size()));
  f.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
}

}  // namespace drumloop
