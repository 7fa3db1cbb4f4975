// Where things live: the XDG folders, the program folder, and stored backslash paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdj {

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute. No trailing '/'.
std::string XdgDataHome();
// $XDG_CONFIG_HOME, or ~/.config.
std::string XdgConfigHome();

// The program folder, ending with '/': the executable's folder when it holds Bin/
// (a build folder or a portable install), else $XDG_DATA_HOME/VeltranoDJ/.
std::string FindProgramDir(const std::string& executablePath);
// The running executable's path, from /proc/self/exe.
std::string CurrentExecutablePath();
// Copies what is missing of `shareDir` (the installed data tree) into `programDir`;
// files already there are kept. False (with `error`) when nothing can be copied.
bool SeedProgramDir(const std::string& programDir, const std::string& shareDir, std::string* error = nullptr);

// A path as stored in files ("Device\name.VTDJ", Windows-1252), made usable: the text becomes
// UTF-8, backslashes become '/', and a relative path is taken from the program folder.
std::string StoredPathToFs(const std::string& programDir, const std::string& stored);
// The one check of a path read from a settings, project, device or MIDI file: where it leads
// when the kernel opens it, step by step from `folder` (links followed as the kernel does, ".."
// after a link climbing from the link's target), when that lies inside `folder`: the folder as
// given followed by the real names below it (no links), which callers open instead of the stored
// text. Otherwise nothing, with the reason in `why`. An absolute name counts only when it names
// something below the folder.
// A name stored as UTF-8 by older versions is still found when only that form exists.
std::optional<std::string> ResolveInside(const std::string& folder, const std::string& stored,
                                         std::string* why = nullptr);
// Reads the file a stored path names below `folder`, opened so that the kernel itself keeps the
// open inside the folder (nothing is opened by the stored text). False with the reason otherwise.
bool ReadStoredFileInside(const std::string& folder, const std::string& stored, std::vector<std::uint8_t>& out,
                          std::size_t limit, std::string* why = nullptr);
// True when a stored path stays inside the program folder: relative, no "..", no drive
// or root. Paths that fail this are refused for writing into files.
bool IsSafeStoredPath(const std::string& stored);
// A path below the program folder in stored form ("Device\x.VTDJ", Windows-1252), or nothing
// when `fsPath` is not inside it or its name has no Windows-1252 form (the reason in `why`).
std::optional<std::string> FsPathToStored(const std::string& programDir, const std::string& fsPath,
                                          std::string* why = nullptr);

}  // namespace vdj
