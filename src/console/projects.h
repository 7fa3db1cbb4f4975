// The welcome window's project list and project operations, and the version numbers of the update check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/show_files.h"
#include "model/show.h"
#include "storage/user_registry.h"

namespace vdj {

// Longest project name the input boxes take (the name field of the project record).
inline constexpr int kProjectNameLength = 128;

// The demo project folder below the program folder.
std::string DemoProjectFolder(const std::string& programDir);
// The usual project folder below the program folder.
std::string DefaultProjectFolder(const std::string& programDir);

// True when `folder` (ending with '/') holds the project file its start settings name.
bool FolderHoldsProject(const std::string& folder);

// The project folder the user worked in last (ending with '/'), or the usual one when none is
// remembered or the remembered one no longer holds a project.
std::string RememberedProjectFolder(const UserRegistry& reg, const std::string& programDir);
// Remembers `folder` for the next start and saves the registry.
bool RememberProjectFolder(UserRegistry& reg, const std::string& programDir, const std::string& folder,
                           std::string* error = nullptr);

// A saved project index that does not name an entry of a list of `count` becomes 0.
int CheckedProjectIndex(int index, int count);

// The project list of the folder in `files` and the open project.
struct ProjectList {
  std::vector<std::string> names;  // Windows-1252, file order
  std::vector<std::string> messages;  // problems that were reported; the list is still usable
};

// Lists the projects of `files.projectDataFolder` (creating the project file with one
// new project when it is missing, and then saving the start settings with index 0),
// makes files.LastProjectIndex name an entry, and reads that project into the show.
// False when the project file cannot be opened or the project cannot be read.
bool LoadProjectList(Show& show, ShowFiles& files, ProjectList& list);

// Another project folder (ending with '/'): its start settings (language and all)
// replace the current ones, then the list is loaded as above.
bool OpenProjectFolder(Show& show, ShowFiles& files, const std::string& folder, ProjectList& list);

// The user clicked entry `index`: it becomes LastProjectIndex and is read into the show.
bool SelectProject(Show& show, ShowFiles& files, int index, std::string* error = nullptr);

// A new project named `name` (cut to 128 characters) is appended and becomes the
// open project. An empty name does nothing and returns false with no error.
bool AddProject(Show& show, ShowFiles& files, const std::string& name, ProjectList& list,
                std::string* error = nullptr);

// The open project gets `name` (cut to 128 characters) and is written back at its index.
// An empty name does nothing and returns false with no error.
bool RenameProject(Show& show, ShowFiles& files, const std::string& name, ProjectList& list,
                   std::string* error = nullptr);

enum class DeleteOutcome { Deleted, OnlyOne, Failed };
// Deletes the open project unless it is the only one; the first project then opens.
DeleteOutcome DeleteOpenProject(Show& show, ShowFiles& files, ProjectList& list, std::string* error = nullptr);

// The updater's hand-over in the program folder: a "tempupdate.txt" replaces "update.txt".
void UpdaterHandOver(const std::string& programDir);

// Version numbers: major, minor, release.
struct VersionParts {
  std::int32_t major = 0, minor = 0, release = 0;
  auto operator<=>(const VersionParts&) const = default;
};

// "4.5.12" and the like: each '.' starts the next part, digits add to the current part,
// every other character is ignored, parts after the third are dropped. Very long digit
// runs stop growing instead of overflowing.
VersionParts ParseVersionText(std::string_view text);
// Major followed by minor and release written with at least two digits: 4.5.12 gives 40512.
std::int64_t VersionNumber(const VersionParts& v);
// " V4.6.1": what the update button appends to its caption.
std::string RemoteVersionText(const VersionParts& v);
// True when `remote` is a later version than `local`.
bool IsNewerVersion(const VersionParts& local, const VersionParts& remote);
// The running program's version.
VersionParts LocalVersion();

}  // namespace vdj
