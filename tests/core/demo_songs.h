// Test material: Hydrogen's demo songs (real drum arrangements with a stated tempo), rendered once with h2cli
// into the build folder and reused by later runs; sox cuts, pitches, fades and levels them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace demosongs {

inline const char* kSongDir = "/usr/share/hydrogen/data/demo_songs";

// The song rendered to 16-bit mono 44.1 kHz WAV, starting on beat 1 at time 0; "" when h2cli or the song is
// missing. Parallel test runs render under a lock, into a temporary file that is renamed when complete.
inline std::string Rendered(const std::string& song) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(VDJ_TOOL_PATH).parent_path() / "test_songs";  // vdj-tool lies in the build folder
  const fs::path out = dir / (song + ".wav");
  if (fs::exists(out)) return out.string();
  const fs::path src = fs::path(kSongDir) / (song + ".h2song");
  if (!fs::exists(src) || std::system("command -v h2cli >/dev/null 2>&1") != 0) return {};
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string tmp = (dir / (song + ".rendering.wav")).string(), stereo = (dir / (song + ".h2.wav")).string();
  const std::string cmd = "flock '" + (dir / ".lock").string() + "' sh -c '[ -s \"" + out.string() + "\" ] || (h2cli -s \"" +
                          src.string() + "\" -o \"" + stereo + "\" -r 44100 -b 16 >/dev/null 2>&1 && sox -D -q \"" +
                          stereo + "\" -c 1 \"" + tmp + "\" && rm -f \"" + stereo + "\" && mv \"" + tmp + "\" \"" +
                          out.string() + "\")'";
  if (std::system(cmd.c_str()) != 0 || !fs::exists(out)) return {};
  return out.string();
}

// Runs sox with the given arguments (files and effects); true on success.
inline bool Sox(const std::string& args) { return std::system(("sox -D -q " + args + " 2>/dev/null").c_str()) == 0; }

}  // namespace demosongs
