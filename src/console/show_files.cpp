// Opening and saving the show's files in the order the program needs them.
#include "console/show_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "console/projects.h"
#include "console/remote_control.h"
#include "storage/device_file.h"
#include "storage/program_paths.h"
#include "storage/project_file.h"
#include "storage/safe_file.h"
#include "storage/text_1252.h"
#include "storage/user_registry.h"

namespace vdj {

namespace {

// A ShowFrame may name any file below the project folder, but only by a relative name.
bool AcceptedShowFrame(const std::string& folder, const std::string& stored, std::string* why = nullptr) {
  // A name that starts with '/' or '\' is refused here; any other name must resolve inside
  // `folder`, and `why` gets ResolveInside's reason.
  if (!stored.empty() && (stored[0] == '/' || stored[0] == '\\')) {
    if (why) *why = "it is an absolute path";
    return false;
  }
  return ResolveInside(folder, stored, why).has_value();
}

// A file of the project folder by the real names the kernel finds below it; a name that leads
// outside keeps its plain form (only for messages: FolderFileLeavingIt refuses it before any use).
std::string InFolder(const std::string& folder, const std::string& name) {
  if (auto p = ResolveInside(folder, name)) return *p;
  return folder + StoredPathToFs("", name);
}

// An empty or refused ShowFrame falls back to kDefaultProjectFileName. The check is made again
// each time the name is needed.
std::string ProjectFileName(const ShowFiles& f) {
  return !f.start.ShowFrame.empty() && AcceptedShowFrame(f.projectDataFolder, f.start.ShowFrame) ? f.start.ShowFrame
                                                                                                 : kDefaultProjectFileName;
}

}  // namespace

// With no project folder, the settings path comes from SettingsFilePath instead of from the
// folder.
std::string ShowFiles::settingsFile() const {
  return projectDataFolder.empty() ? SettingsFilePath(projectDataFolder) : InFolder(projectDataFolder, kSettingsFileName);
}
std::string ShowFiles::projectFile() const {
  // Refused names were replaced when the settings were read; this keeps any later one inside too.
  return InFolder(projectDataFolder, ProjectFileName(*this));
}
std::string ShowFiles::libraryFile() const { return InFolder(projectDataFolder, kLibraryFileName); }

// Checks the settings, library and project file names against the folder; the first that resolves
// outside gives a message naming it with ResolveInside's reason. An empty folder name or a folder
// that is not a directory gives no message.
std::optional<std::string> FolderFileLeavingIt(const ShowFiles& files) {
  std::error_code ec;
  if (files.projectDataFolder.empty() || !std::filesystem::is_directory(files.projectDataFolder, ec)) return std::nullopt;
  for (const std::string& name : {std::string(kSettingsFileName), std::string(kLibraryFileName), ProjectFileName(files)}) {
    std::string why;
    if (ResolveInside(files.projectDataFolder, name, &why)) continue;
    return files.projectDataFolder + Cp1252ToUtf8(name) + " refused (" + why +
           "): the show's files are neither read nor written through it";
  }
  return std::nullopt;
}

namespace {

// Copies the setup switches into the show's options. SaveExitSettings copies all but the sync
// button default back.
void ApplySetupOptions(Show& show, const SetupSettings& s) {
  show.Options.DeviceDefaultsOn = s.CheckDefault;
  show.Options.SwitchStandby = s.SwitchStandby;
  show.Options.ShowStartsOff = s.BlackStart;
  show.Options.BlackoutRestore = s.BlackOutRestore;
  show.Options.DevicesSyncStart = s.SyncDevice;
  show.Console.SyncOn = s.SyncButtonDefault;
}

// The stored value is converted from Windows-1252 so the message can show it.
std::string RefusedText(const std::string& where, const std::string& key, const std::string& value,
                        const std::string& why, const std::string& instead) {
  return where + ": \"" + key + "\" = \"" + Cp1252ToUtf8(value) + "\" refused (" + why + "); " + instead +
         " is used";
}

}  // namespace

// ShowFrame is checked against the project folder, but SamImage against the program folder. Each
// refused value is reported once and replaced by its default.
std::vector<std::string> RefuseOutsideStartPaths(ShowFiles& files) {
  std::vector<std::string> messages;
  const StartSettings defaults;
  std::string why;
  if (!files.start.ShowFrame.empty() && !AcceptedShowFrame(files.projectDataFolder, files.start.ShowFrame, &why)) {
    messages.push_back(RefusedText(files.settingsFile(), "ShowFrame", files.start.ShowFrame, why, kDefaultProjectFileName));
    files.start.ShowFrame = kDefaultProjectFileName;
  }
  if (!files.start.SamImage.empty() && !ResolveInside(files.programDir, files.start.SamImage, &why)) {
    messages.push_back(RefusedText(files.settingsFile(), "Sam Image", files.start.SamImage, why, defaults.SamImage));
    files.start.SamImage = defaults.SamImage;
  }
  return messages;
}

// Each non-empty background picture must resolve inside the program folder; a refused one gets the
// default of the same slot.
std::vector<std::string> RefuseOutsideSetupPaths(ShowFiles& files) {
  std::vector<std::string> messages;
  const SetupSettings defaults;
  std::string why;
  for (std::size_t k = 1; k <= files.setup.BackgroundImage.size(); ++k) {
    std::string& picture = files.setup.BackgroundImage[k];
    if (picture.empty() || ResolveInside(files.programDir, picture, &why)) continue;
    messages.push_back(RefusedText(files.settingsFile(), "Background image" + std::to_string(k), picture, why,
                                   defaults.BackgroundImage[k]));
    picture = defaults.BackgroundImage[k];
  }
  return messages;
}

// The order matters: the folder is made, its file names are checked, the start, setup and audio
// settings are read, the library must load, then the project list, and the device files come last.
// Settings problems only become messages; a library or project failure sets fatal and returns with
// ok still false.
OpenResult OpenShowFiles(Show& show, ShowFiles& files) {
  OpenResult r;
  if (files.projectDataFolder.empty()) files.projectDataFolder = files.programDir + "Project/ProjectData/";
  std::error_code ec;
  std::filesystem::create_directories(files.projectDataFolder, ec);

  // Checked before any read, so no settings, library or project file is opened through a name that
  // leads outside.
  if (auto leaving = FolderFileLeavingIt(files)) {
    r.fatal = *leaving;
    return r;
  }
  std::string error;
  if (!ReadStartSettings(files.settingsFile(), files.start, kDefaultProjectFileName, &error) && !error.empty())
    r.messages.push_back(files.settingsFile() + ": " + error);
  error.clear();
  if (!ReadSetupSettings(files.settingsFile(), files.setup, &error) && !error.empty())
    r.messages.push_back(files.settingsFile() + ": " + error);
  error.clear();
  // Problems with the audio settings are not reported.
  ReadAudioSettings(files.settingsFile(), files.audio, &error);
  for (auto& m : RefuseOutsideSetupPaths(files)) r.messages.push_back(std::move(m));
  // The remote PIN is made once; the settings keep it from the next save on.
  if (!ValidRemotePin(files.setup.RemotePin)) files.setup.RemotePin = NewRemotePin();
  ApplySetupOptions(show, files.setup);

  // A library that cannot be read keeps the show from starting.
  error.clear();
  if (!LoadLibrary(files.libraryFile(), show.Library(), nullptr, &error)) {
    r.fatal = error.empty() ? "cannot read " + files.libraryFile() : error;
    return r;
  }

  ProjectList list;
  const bool listed = LoadProjectList(show, files, list);
  // When the list fails, its last message becomes the fatal one and the rest stay messages; with
  // no messages, the project file's name is given instead.
  if (!listed && list.messages.empty()) r.fatal = "cannot open " + files.projectFile();
  if (!listed && !list.messages.empty()) {
    r.fatal = list.messages.back();
    list.messages.pop_back();
  }
  r.messages.insert(r.messages.end(), list.messages.begin(), list.messages.end());
  // Device files are looked at only once a project has loaded, because the slots come from it.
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
    // A stored name such as programDir + "Devices/a.dev" is stored back as "Devices\a.dev",
    // relative to the program folder. The size check keeps the program folder itself from becoming
    // an empty name.
    if (fsForm.size() > files.programDir.size() && fsForm.rfind(files.programDir, 0) == 0) {
      stored = fsForm.substr(files.programDir.size());
      std::replace(stored.begin(), stored.end(), '/', '\\');
      slot.DeviceFileName.set(stored);
    }
    std::string why;
    const std::optional<std::string> path = ResolveInside(files.programDir, stored, &why);
    const auto i = static_cast<std::size_t>(d);
    if (!path) {
      // Never followed, and not kept for a later store to write through.
      missing[i] = files.projectFile() + ": device file \"" + Cp1252ToUtf8(stored) + "\" of slot " +
                   std::to_string(d) + " refused (" + why + ")";
      slot.DeviceFileName.set("");
      continue;
    }
    // A name that resolves but is not a regular file is reported with a "-->" line, and the slot
    // keeps its name.
    if (!std::filesystem::is_regular_file(*path, ec)) {
      missing[i] = "-->" + files.programDir + Cp1252ToUtf8(stored);
      continue;
    }
    paths[i] = *path;
  }
  // paths is indexed by slot 1..kDeviceSlots, and index 0 is never set; an empty entry is a slot
  // with nothing to load.
  const auto loaded = LoadDeviceFiles(paths, show);
  // Messages come in slot order, with a slot's missing note before its reader's message.
  for (int d = 1; d <= kDeviceSlots; ++d) {
    const auto i = static_cast<std::size_t>(d);
    if (!missing[i].empty()) r.messages.push_back(missing[i]);
    if (!paths[i].empty() && loaded[i].showsMessage()) {
      // A reader's own message may name the file already; the path is said once.
      const std::string& said = loaded[i].message;
      r.messages.push_back(said.find(paths[i]) != std::string::npos ? said : paths[i] + ": " + said);
    }
  }
  r.ok = true;
  return r;
}

// Writes only the project and the library; the settings are saved by SaveExitSettings and
// SaveStartSettings. A name that leads outside stops both writes with that one message.
std::vector<std::string> SaveShowFiles(const Show& show, const ShowFiles& files) {
  if (auto leaving = FolderFileLeavingIt(files)) return {*leaving};
  std::vector<std::string> errors;
  std::string error;
  if (!WriteProject(files.projectFile(), files.LastProjectIndex, show.Project(), &error))
    errors.push_back(error.empty() ? "cannot save " + files.projectFile() : error);
  error.clear();
  if (!SaveLibrary(files.libraryFile(), show.Library(), &error))
    errors.push_back(error.empty() ? "cannot save " + files.libraryFile() : error);
  return errors;
}

// Works on a copy, `to`, and adopts it into `files` only when every write succeeded, so a save
// that partly fails leaves the run on the old folder.
std::vector<std::string> SaveShowFilesTo(const Show& show, ShowFiles& files, const std::string& folder) {
  ShowFiles to = files;
  to.projectDataFolder = folder;
  // Adds the trailing '/' that the file name helpers expect.
  if (!to.projectDataFolder.empty() && to.projectDataFolder.back() != '/') to.projectDataFolder += '/';
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(to.projectDataFolder, ec);
  if (ec) return {"cannot create " + to.projectDataFolder + ": " + ec.message()};
  const std::string target = to.projectFile();
  // Saving into the current project folder itself is refused.
  if (fs::equivalent(to.projectDataFolder, files.projectDataFolder, ec))
    return {to.projectDataFolder + " is the project folder that cannot be written; choose another folder"};
  // Another show's files are never overwritten.
  for (const std::string& existing : {target, to.libraryFile()})
    if (fs::exists(existing, ec))
      return {to.projectDataFolder + " already holds a show (" + existing + "); choose an empty or new folder"};

  // The other projects of the old file come along when it can still be read; a crash on the way
  // leaves only a temporary file.
  std::string error;
  const std::string temp = target + ".vdjcopy";
  // The copy keeps the old file's other projects, and this project is written at its index. When
  // the old file cannot be copied, the temporary file is removed and the project is written at
  // index 0.
  int index = files.LastProjectIndex;
  fs::remove(temp, ec);
  if (FolderFileLeavingIt(files)) ec = std::make_error_code(std::errc::permission_denied);  // never copied from outside
  else fs::copy_file(files.projectFile(), temp, ec);
  if (ec) {
    fs::remove(temp, ec);
    index = 0;
  }
  if (!WriteProject(temp, index, show.Project(), &error)) {
    fs::remove(temp, ec);
    return {error.empty() ? "cannot save " + target : error};
  }
  // The temporary file is fully written and its folder synced before the rename, so the target
  // name appears only after the write has finished.
  SyncParentFolder(temp);
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return {"cannot save " + target + ": " + ec.message()};
  }
  std::vector<std::string> errors;
  error.clear();
  if (!SaveLibrary(to.libraryFile(), show.Library(), &error))
    errors.push_back(error.empty() ? "cannot save " + to.libraryFile() : error);
  // The new folder's start settings point at the index the project was written to.
  to.LastProjectIndex = index;
  to.start.LastData = index;
  // The unary + turns each captureless lambda into a function pointer, so all three share one type
  // in the list. All three run even if one fails, and each failure adds its error.
  for (auto save : {+[](const ShowFiles& f, std::string* e) { return WriteStartSettings(f.settingsFile(), f.start, e); },
                    +[](const ShowFiles& f, std::string* e) { return WriteSetupSettings(f.settingsFile(), f.setup, e); },
                    +[](const ShowFiles& f, std::string* e) { return WriteAudioSettings(f.settingsFile(), f.audio, e); }}) {
    error.clear();
    if (!save(to, &error)) errors.push_back(error);
  }
  if (errors.empty()) files = to;  // the rest of the run belongs to the new folder
  return errors;
}

std::vector<std::string> SaveExitSettings(const Show& show, ShowFiles& files) {
  // The options are copied back before the name check, so `files` holds them even when nothing can
  // be written.
  files.setup.CheckDefault = show.Options.DeviceDefaultsOn;
  files.setup.SwitchStandby = show.Options.SwitchStandby;
  files.setup.BlackStart = show.Options.ShowStartsOff;
  files.setup.BlackOutRestore = show.Options.BlackoutRestore;
  files.setup.SyncDevice = show.Options.DevicesSyncStart;
  if (auto leaving = FolderFileLeavingIt(files)) return {*leaving};
  std::vector<std::string> errors;
  std::string error;
  if (!WriteSetupSettings(files.settingsFile(), files.setup, &error)) errors.push_back(error);
  error.clear();
  if (!WriteAudioSettings(files.settingsFile(), files.audio, &error)) errors.push_back(error);
  return errors;
}

// Records the window position and the open project, writes the start settings unless a name leads
// outside, and then writes the version and program folder to the user registry in either case.
std::vector<std::string> SaveStartSettings(ShowFiles& files, int framePosX, int framePosY) {
  files.start.FramePosx = framePosX;
  files.start.FramePosY = framePosY;
  files.start.LastData = files.LastProjectIndex;
  std::vector<std::string> errors;
  std::string error;
  if (auto leaving = FolderFileLeavingIt(files)) errors.push_back(*leaving);
  else if (!WriteStartSettings(files.settingsFile(), files.start, &error)) errors.push_back(error);
  UserRegistry reg(UserRegistryPath());
  reg.WriteValue(kRegVeltranoKey, kRegVersion, VDJ_VERSION_TEXT);
  reg.WriteValue(kRegVeltranoKey, kRegPath, files.programDir);
  error.clear();
  // A registry save that fails without any text adds no message.
  if (!reg.Save(&error) && !error.empty()) errors.push_back(error);
  return errors;
}

}  // namespace vdj
