// Opening and saving the show's files in the order the program needs them.
#include "console/show_files.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "console/projects.h"
#include "storage/device_file.h"
#include "storage/program_paths.h"
#include "storage/project_file.h"
#include "storage/user_registry.h"

namespace vdj {

std::string ShowFiles::settingsFile() const { return SettingsFilePath(projectDataFolder); }
std::string ShowFiles::projectFile() const {
  return projectDataFolder + StoredPathToFs("", start.ShowFrame.empty() ? kDefaultProjectFileName : start.ShowFrame);
}
std::string ShowFiles::libraryFile() const { return projectDataFolder + kLibraryFileName; }

namespace {

void ApplySetupOptions(Show& show, const SetupSettings& s) {
  show.Options.DeviceDefaultsOn = s.CheckDefault;
  show.Options.SwitchStandby = s.SwitchStandby;
  show.Options.ShowStartsOff = s.BlackStart;
  show.Options.BlackoutRestore = s.BlackOutRestore;
  show.Options.DevicesSyncStart = s.SyncDevice;
  show.Console.SyncOn = s.SyncButtonDefault;
}

}  // namespace

OpenResult OpenShowFiles(Show& show, ShowFiles& files) {
  OpenResult r;
  if (files.projectDataFolder.empty()) files.projectDataFolder = files.programDir + "Project/ProjectData/";
  std::error_code ec;
  std::filesystem::create_directories(files.projectDataFolder, ec);

  std::string error;
  if (!ReadStartSettings(files.settingsFile(), files.start, kDefaultProjectFileName, &error) && !error.empty())
    r.messages.push_back(files.settingsFile() + ": " + error);
  error.clear();
  if (!ReadSetupSettings(files.settingsFile(), files.setup, &error) && !error.empty())
    r.messages.push_back(files.settingsFile() + ": " + error);
  error.clear();
  ReadAudioSettings(files.settingsFile(), files.audio, &error);
  ApplySetupOptions(show, files.setup);

  // A library that cannot be read keeps the show from starting.
  error.clear();
  if (!LoadLibrary(files.libraryFile(), show.Library(), nullptr, &error)) {
    r.fatal = error.empty() ? "cannot read " + files.libraryFile() : error;
    return r;
  }

  ProjectList list;
  const bool listed = LoadProjectList(show, files, list);
  if (!listed && list.messages.empty()) r.fatal = "cannot open " + files.projectFile();
  if (!listed && !list.messages.empty()) {
    r.fatal = list.messages.back();
    list.messages.pop_back();
  }
  r.messages.insert(r.messages.end(), list.messages.begin(), list.messages.end());
  if (!listed) return r;

  // Device files named by the slots; a missing one leaves the slot empty.
  std::array<std::string, kDeviceSlots + 1> paths, missing;
  for (int d = 1; d <= kDeviceSlots; ++d) {
    DeviceSlot& slot = show.Project().DeviceSlots[d];
    std::string stored = slot.DeviceFileName.str();
    if (stored.empty()) continue;
    // A name stored with the program folder in front keeps only the part below it.
    std::string fsForm = stored;
    std::replace(fsForm.begin(), fsForm.end(), '\\', '/');
    if (fsForm.size() > files.programDir.size() && fsForm.rfind(files.programDir, 0) == 0) {
      stored = fsForm.substr(files.programDir.size());
      std::replace(stored.begin(), stored.end(), '/', '\\');
      slot.DeviceFileName.set(stored);
    }
    const std::string path = StoredPathToFs(files.programDir, stored);
    if (!IsSafeStoredPath(stored) || !std::filesystem::is_regular_file(path, ec)) {
      missing[static_cast<std::size_t>(d)] = "-->" + files.programDir + stored;
      continue;
    }
    paths[static_cast<std::size_t>(d)] = path;
  }
  const auto loaded = LoadDeviceFiles(paths, show);
  for (int d = 1; d <= kDeviceSlots; ++d) {
    const auto i = static_cast<std::size_t>(d);
    if (!missing[i].empty()) r.messages.push_back(missing[i]);
    if (!paths[i].empty() && loaded[i].showsMessage()) r.messages.push_back(paths[i] + ": " + loaded[i].message);
  }
  r.ok = true;
  return r;
}

std::vector<std::string> SaveShowFiles(const Show& show, const ShowFiles& files) {
  std::vector<std::string> errors;
  std::string error;
  if (!WriteProject(files.projectFile(), files.LastProjectIndex, show.Project(), &error))
    errors.push_back(error.empty() ? "cannot save " + files.projectFile() : error);
  error.clear();
  if (!SaveLibrary(files.libraryFile(), show.Library(), &error))
    errors.push_back(error.empty() ? "cannot save " + files.libraryFile() : error);
  return errors;
}

std::vector<std::string> SaveExitSettings(const Show& show, ShowFiles& files) {
  files.setup.CheckDefault = show.Options.DeviceDefaultsOn;
  files.setup.SwitchStandby = show.Options.SwitchStandby;
  files.setup.BlackStart = show.Options.ShowStartsOff;
  files.setup.BlackOutRestore = show.Options.BlackoutRestore;
  files.setup.SyncDevice = show.Options.DevicesSyncStart;
  std::vector<std::string> errors;
  std::string error;
  if (!WriteSetupSettings(files.settingsFile(), files.setup, &error)) errors.push_back(error);
  error.clear();
  if (!WriteAudioSettings(files.settingsFile(), files.audio, &error)) errors.push_back(error);
  return errors;
}

std::vector<std::string> SaveStartSettings(ShowFiles& files, int framePosX, int framePosY) {
  files.start.FramePosx = framePosX;
  files.start.FramePosY = framePosY;
  files.start.LastData = files.LastProjectIndex;
  std::vector<std::string> errors;
  std::string error;
  if (!WriteStartSettings(files.settingsFile(), files.start, &error)) errors.push_back(error);
  UserRegistry reg(UserRegistryPath());
  reg.WriteValue(kRegVeltranoKey, kRegVersion, VDJ_VERSION_TEXT);
  reg.WriteValue(kRegVeltranoKey, kRegPath, files.programDir);
  error.clear();
  if (!reg.Save(&error)) errors.push_back(error);
  return errors;
}

}  // namespace vdj
