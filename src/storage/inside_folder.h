// Names below a folder as the kernel resolves them, never leaving the folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vdj {

// Where a relative name below a folder really leads: each step is opened without following
// links, links are followed by hand (relative targets only), and ".." never climbs above the
// folder. `parts` are the real names from the folder down (no links among them, no "."/".."),
// the last one possibly missing; `missing` is true when it does not exist. A name whose folders
// do not all exist keeps the missing tail as written (it cannot hold "..").
struct InsideName {
  std::vector<std::string> parts;
  bool missing = false;
};
// 0 on success, else an errno value: EXDEV when the name leads outside (".." above the folder,
// an absolute link target), ELOOP for too many links, ENOENT for ".." past a missing folder.
int WalkInside(int folderFd, const std::string& relative, InsideName& out);

// openat2 with RESOLVE_BENEATH where the kernel has it, else the walk above: `relative` below the
// folder open as `folderFd`, links followed only while they stay inside. -1 with errno on failure
// (EXDEV: it leads outside).
int OpenInside(int folderFd, const std::string& relative, int flags, unsigned mode = 0);

// Reads `relative` below `folder` through OpenInside. False with the reason for a name that leads
// outside, is missing, is not a regular file or is larger than `limit`.
bool ReadFileInside(const std::string& folder, const std::string& relative, std::vector<std::uint8_t>& out,
                    std::size_t limit, std::string* error = nullptr);

// Test hook: the walk instead of openat2, as on kernels without it.
void UseWalkInsteadOfOpenat2ForTesting(bool on);

}  // namespace vdj
