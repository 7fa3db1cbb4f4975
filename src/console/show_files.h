// The files behind a running show: settings, run-light library, project and device files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/show.h"
#include "storage/settings.h"

namespace vdj {

struct ShowFiles {
  std::string programDir;         // ends with '/'
  std::string projectDataFolder;  // programDir + "Project/ProjectData/"
  StartSettings start;
  SetupSettings setup;
  AudioSettings audio;
  int LastProjectIndex = 0;

  // By the real names below the folder (links that stay inside it resolved), so reads and
  // saves go to the file that was checked, and a save's rename happens in its real folder.
  std::string settingsFile() const;
  std::string projectFile() const;  // the folder + "ShowFrame" (an absolute one is refused)
  std::string libraryFile() const;
};

struct OpenResult {
  bool ok = false;
  std::string fatal;                  // why the show cannot start (shown, then the program ends)
  std::vector<std::string> messages;  // shown, the show starts anyway
};

// Paths read from the settings that would lead outside the folder they belong to ("ShowFrame":
// the project folder; "Sam Image" and the background pictures: the program folder) are refused:
// the default takes their place and the returned messages say so.
std::vector<std::string> RefuseOutsideStartPaths(ShowFiles& files);
std::vector<std::string> RefuseOutsideSetupPaths(ShowFiles& files);

// A file of the project folder (settings, library, project file) that leads outside it, as a link
// to elsewhere does: the message that refuses it. Such a folder is neither read nor written.
std::optional<std::string> FolderFileLeavingIt(const ShowFiles& files);

// Reads the settings, loads the library (created when missing) and project
// LastProjectIndex (the project file is created when missing), applies the options,
// then loads the device files the slots name.
OpenResult OpenShowFiles(Show& show, ShowFiles& files);

// The main window's close: the project record back into its record and the library.
// Returns the errors of failed saves (the old files stay).
std::vector<std::string> SaveShowFiles(const Show& show, const ShowFiles& files);
// The same show saved into another folder, which becomes a complete project folder: the project
// file (the old one's other projects kept when it can be read), the library and the settings.
// A folder that already holds a show is refused. On success `files` names the new folder.
std::vector<std::string> SaveShowFilesTo(const Show& show, ShowFiles& files, const std::string& folder);

// Settings written by the exit button (main and audio) and by the end of the program (start).
std::vector<std::string> SaveExitSettings(const Show& show, ShowFiles& files);
std::vector<std::string> SaveStartSettings(ShowFiles& files, int framePosX, int framePosY);

}  // namespace vdj
