// Project list operations over the project file, and version numbers.
#include "console/projects.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

#include "storage/program_paths.h"
#include "storage/project_file.h"
#include "storage/settings.h"

namespace vdj {

// Expects programDir to end with '/', as the folder name is appended to it directly.
std::string DemoProjectFolder(const std::string& programDir) { return programDir + "Project/ProjectData - Demo/"; }
std::string DefaultProjectFolder(const std::string& programDir) { return programDir + "Project/ProjectData/"; }

// A folder holds a project when none of its files lead outside it and the project file named in
// its start settings exists as a regular file. Filesystem errors count as no.
bool FolderHoldsProject(const std::string& folder) {
  ShowFiles files;
  files.projectDataFolder = folder;
  if (FolderFileLeavingIt(files)) return false;
  ReadStartSettings(files.settingsFile(), files.start, kDefaultProjectFileName);
  // A refused name counts as the default one, as the start will take it.
  RefuseOutsideStartPaths(files);
  std::error_code ec;
  return std::filesystem::is_regular_file(files.projectFile(), ec);
}

namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

// A stored relative folder is taken from programDir. A missing or empty value, or a folder without
// a project, gives the default folder.
std::string RememberedProjectFolder(const UserRegistry& reg, const std::string& programDir) {
  const std::optional<std::string> stored = reg.ReadValue(kRegVeltranoKey, kRegProjectFolder);
  if (stored && !stored->empty()) {
    const std::string folder = WithSlash((*stored)[0] == '/' ? *stored : programDir + *stored);
    if (FolderHoldsProject(folder)) return folder;
  }
  return DefaultProjectFolder(programDir);
}

bool RememberProjectFolder(UserRegistry& reg, const std::string& programDir, const std::string& folder,
                           std::string* error) {
  std::string stored = WithSlash(folder);
  // Folders inside programDir are stored relative to it: with programDir "/p/" and folder
  // "/p/Project/X", the stored value is "Project/X/". programDir itself stays absolute, since an
  // empty stored value would not be read back.
  if (stored.size() > programDir.size() && stored.rfind(programDir, 0) == 0) stored = stored.substr(programDir.size());
  reg.WriteValue(kRegVeltranoKey, kRegProjectFolder, stored);
  return reg.Save(error);
}

// Any index outside 0..count-1 becomes 0: index 5 with count 3 gives 0, and so does any index with
// count 0.
int CheckedProjectIndex(int index, int count) { return index >= 0 && index < count ? index : 0; }

namespace {

bool Relist(ShowFiles& files, ProjectList& list, std::string* error) {
  list.names.clear();
  return ListProjects(files.projectFile(), list.names, nullptr, error);
}

}  // namespace

// Starts from an empty list, then checks the start paths and creates the folder when needed. A
// project file that ListProjects had to create sets the remembered index to 0 and saves the start
// settings; a failed save only adds a message. An empty project list leaves a new project in the
// show and still succeeds.
bool LoadProjectList(Show& show, ShowFiles& files, ProjectList& list) {
  list = {};
  list.messages = RefuseOutsideStartPaths(files);
  std::error_code ec;
  std::filesystem::create_directories(files.projectDataFolder, ec);
  if (auto leaving = FolderFileLeavingIt(files)) {
    list.messages.push_back(*leaving);
    return false;
  }
  bool created = false;
  std::string error;
  if (!ListProjects(files.projectFile(), list.names, &created, &error)) {
    list.messages.push_back(error.empty() ? "cannot open " + files.projectFile() : error);
    return false;
  }
  files.LastProjectIndex = files.start.LastData;
  if (created) {
    files.LastProjectIndex = 0;
    files.start.LastData = 0;
    error.clear();
    if (!WriteStartSettings(files.settingsFile(), files.start, &error)) list.messages.push_back(error);
  }
  files.LastProjectIndex = CheckedProjectIndex(files.LastProjectIndex, static_cast<int>(list.names.size()));
  if (list.names.empty()) {
    NewProject(show.Project());
    return true;
  }
  error.clear();
  if (!ReadProject(files.projectFile(), files.LastProjectIndex, show.Project(), &error)) {
    list.messages.push_back(error);
    return false;
  }
  return true;
}

bool OpenProjectFolder(Show& show, ShowFiles& files, const std::string& folder, ProjectList& list) {
  files.projectDataFolder = folder;
  if (!files.projectDataFolder.empty() && files.projectDataFolder.back() != '/') files.projectDataFolder += '/';
  // The start settings are reset before reading, so nothing from the previous folder carries over
  // when the new one has no settings file.
  files.start = StartSettings{};
  if (auto leaving = FolderFileLeavingIt(files)) {
    list = {};
    list.messages.push_back(*leaving);
    return false;
  }
  std::string error;
  // A settings read that fails with a message still loads the list with the defaults, and that
  // message goes first in the list. A failure without a message is passed over.
  if (!ReadStartSettings(files.settingsFile(), files.start, kDefaultProjectFileName, &error) && !error.empty()) {
    const std::string message = files.settingsFile() + ": " + error;
    const bool ok = LoadProjectList(show, files, list);
    list.messages.insert(list.messages.begin(), message);
    return ok;
  }
  return LoadProjectList(show, files, list);
}

namespace {

// Project operations on a folder whose files lead outside it are refused as its opening was.
bool Refused(const ShowFiles& files, std::string* error) {
  const std::optional<std::string> leaving = FolderFileLeavingIt(files);
  if (leaving && error) *error = *leaving;
  return leaving.has_value();
}

}  // namespace

bool SelectProject(Show& show, ShowFiles& files, int index, std::string* error) {
  if (Refused(files, error)) return false;
  if (!ReadProject(files.projectFile(), index, show.Project(), error)) return false;
  // The index changes only after a successful read, so a failed selection keeps the previous one.
  files.LastProjectIndex = index;
  return true;
}

bool AddProject(Show& show, ShowFiles& files, const std::string& name, ProjectList& list, std::string* error) {
  if (name.empty() || Refused(files, error)) return false;
  auto record = std::make_unique<ProjectRecord>();
  NewProject(*record);
  record->Name.set(name);
  int index = 0;
  // The appended record's index becomes the open project, and the list is read again from the
  // file.
  if (!AppendProject(files.projectFile(), *record, &index, error)) return false;
  show.Project() = *record;
  files.LastProjectIndex = index;
  return Relist(files, list, error);
}

bool RenameProject(Show& show, ShowFiles& files, const std::string& name, ProjectList& list, std::string* error) {
  if (name.empty() || Refused(files, error)) return false;
  // The stored record is read into the show first, so what is written back is the file's copy with
  // the new name.
  if (!ReadProject(files.projectFile(), files.LastProjectIndex, show.Project(), error)) return false;
  show.Project().Name.set(name);
  if (!WriteProject(files.projectFile(), files.LastProjectIndex, show.Project(), error)) return false;
  return Relist(files, list, error);
}

DeleteOutcome DeleteOpenProject(Show& show, ShowFiles& files, ProjectList& list, std::string* error) {
  // The last remaining project is never deleted; the count comes from the cached list. After a
  // deletion, the project at index 0 is opened.
  if (list.names.size() < 2) return DeleteOutcome::OnlyOne;
  if (Refused(files, error)) return DeleteOutcome::Failed;
  if (!DeleteProject(files.projectFile(), files.LastProjectIndex, error)) return DeleteOutcome::Failed;
  files.LastProjectIndex = 0;
  if (!Relist(files, list, error)) return DeleteOutcome::Failed;
  if (!list.names.empty() && !ReadProject(files.projectFile(), 0, show.Project(), error)) return DeleteOutcome::Failed;
  return DeleteOutcome::Deleted;
}

// When tempupdate.txt exists, it replaces update.txt. Errors are ignored through ec.
void UpdaterHandOver(const std::string& programDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path temp = fs::path(programDir) / "tempupdate.txt";
  if (!fs::exists(temp, ec)) return;
  const fs::path target = fs::path(programDir) / "update.txt";
  fs::remove(target, ec);
  fs::rename(temp, target, ec);
}

VersionParts ParseVersionText(std::string_view text) {
  constexpr std::int32_t kCap = 99'999'999;
  std::int32_t parts[3] = {0, 0, 0};
  std::size_t part = 0;
  for (const char c : text) {
    if (c == '.') {
      if (++part >= 3) break;
    } else if (c >= '0' && c <= '9') {
      std::int32_t& p = parts[part];
      p = p > kCap / 10 ? kCap : p * 10 + (c - '0');
    }
  }
  return {parts[0], parts[1], parts[2]};
}

// Major is followed by minor and release as at least two digits each: {1, 2, 3} gives 10203, and
// {1, 123, 4} gives 112304. Values that would pass the int64 limit give the limit itself.
std::int64_t VersionNumber(const VersionParts& v) {
  auto twoDigits = [](std::int32_t n) { return n <= 9 ? "0" + std::to_string(n) : std::to_string(n); };
  const std::string text = std::to_string(v.major) + twoDigits(v.minor) + twoDigits(v.release);
  std::int64_t n = 0;
  for (const char c : text) {
    if (n > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::numeric_limits<std::int64_t>::max();
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string RemoteVersionText(const VersionParts& v) {
  // A leading space comes first: {1, 2, 3} gives " V1.2.3".
  return " V" + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.release);
}

// Compared part by part: the same order as VersionNumber while minor and release stay
// below 100, and still right when one of them grows past it.
bool IsNewerVersion(const VersionParts& local, const VersionParts& remote) { return local < remote; }

// The version text is fixed when the program is built.
VersionParts LocalVersion() { return ParseVersionText(VDJ_VERSION_TEXT); }

}  // namespace vdj
