// Test material: Hydrogen's demo songs (real drum arrangements with a stated tempo) and LMMS's demo projects,
// rendered once into the build folder and reused by later runs; sox cuts, pitches, fades and levels them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace demosongs {

inline const char* kSongDir = "/usr/share/hydrogen/data/demo_songs";

// Renders `name` once into the build folder as 16-bit mono 44.1 kHz `name`.wav with `render` (a shell command
// that writes a WAV file to $1); "" when that fails. Parallel test runs render under a lock, into a
// temporary file that is renamed when complete.
inline std::string RenderOnce(const std::string& name, const std::string& render) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::path(VDJ_TOOL_PATH).parent_path() / "test_songs";  // vdj-tool lies in the build folder
  const fs::path out = dir / (name + ".wav");
  if (fs::exists(out)) return out.string();
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string raw = (dir / (name + ".raw.wav")).string(), tmp = (dir / (name + ".part.wav")).string();
  const std::string script = "[ -s \"$0\" ] || { " + render +
                             " && sox -D -q \"$1\" -b 16 -c 1 \"$2\" && rm -f \"$1\" && mv \"$2\" \"$0\"; }";
  const std::string cmd = "flock '" + (dir / ".lock").string() + "' sh -c '" + script + "' '" + out.string() +
                          "' '" + raw + "' '" + tmp + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0 || !fs::exists(out)) return {};
  return out.string();
}

// One of Hydrogen's demo songs (drums with a stated tempo, beat 1 at time 0); "" when h2cli or the song is
// missing. Rendered without the song's humanising, which is random: every build folder hears the same take.
inline std::string Rendered(const std::string& song) {
  const std::string src = std::string(kSongDir) + "/" + song + ".h2song";
  if (!std::filesystem::exists(src)) return {};
  return RenderOnce(song + "_steady",
                    "sed -e \"s|<humanize_time>[^<]*<|<humanize_time>0<|\" -e "
                    "\"s|<humanize_velocity>[^<]*<|<humanize_velocity>0<|\" \"" + src + "\" > \"$1.h2song\" && "
                    "h2cli -s \"$1.h2song\" -o \"$1\" -r 44100 -b 16 && rm -f \"$1.h2song\"");
}

// One of LMMS's demo projects (a whole track with intro and breaks); "" when lmms or the project is missing.
// Rendering takes about a minute, once per build folder.
inline std::string RenderedLmms(const std::string& project) {
  const std::string src = std::string("/usr/share/lmms/projects/demos/") + project + ".mmpz";
  if (!std::filesystem::exists(src)) return {};
  return RenderOnce(
      project, "QT_QPA_PLATFORM=offscreen lmms --allowroot -r \"" + src + "\" -o \"$1\" -f wav -s 44100");
}

// Runs sox with the given arguments (files and effects); true on success.
inline bool Sox(const std::string& args) {
  return std::system(("sox -D -q " + args + " 2>/dev/null").c_str()) == 0;
}

}  // namespace demosongs
