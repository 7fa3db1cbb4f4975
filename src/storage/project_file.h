// The project file (project records back to back, no header) and the run-light library file.
#pragma once

#include <string>
#include <vector>

#include "model/group_library.h"
#include "model/project_record.h"

namespace vdj {

// Number of whole records in the file; a shorter tail is ignored. -1 when it cannot be opened.
int CountProjects(const std::string& path);

// Reads record `index` into `out`. An index past the end reads nothing and returns false,
// leaving `out` as it was; `error` (when given) says why.
bool ReadProject(const std::string& path, int index, ProjectRecord& out, std::string* error = nullptr);

// The names of all projects in file order; only the names are read, so no
// ProjectRecord changes. A missing file is created holding one new project and
// `created` is set: the caller then makes LastProjectIndex 0 and saves the
// start settings. An existing empty file gives an empty list.
bool ListProjects(const std::string& path, std::vector<std::string>& names, bool* created = nullptr,
                  std::string* error = nullptr);

// Every save below writes the whole new file beside the old one and renames it
// over, so a failure (reported through the result and `error`) leaves the old
// file as it was.

// Replaces record `index`; index == count appends. Other records and a short
// tail stay byte for byte. An index past the end is refused (it would leave
// empty phantom projects between).
bool WriteProject(const std::string& path, int index, const ProjectRecord& record, std::string* error = nullptr);

// Adds the record as the new last record (in place of a short tail, so records
// stay aligned); creates the file when missing. `index` receives its index.
bool AppendProject(const std::string& path, const ProjectRecord& record, int* index = nullptr,
                   std::string* error = nullptr);

// Removes record `index`: the remaining records go to path + "#", the old file
// becomes path + "-Copy" (replacing an older one), and path + "#" becomes path.
bool DeleteProject(const std::string& path, int index, std::string* error = nullptr);

// The library file: the library as one zlib stream at level 9.
inline constexpr char kLibraryFileName[] = "Index.dat";
// Largest library file read; level 9 of 2,572,416 bytes is far smaller.
inline constexpr std::size_t kMaxLibraryFileSize = 16u << 20;

// Reads the library file into `lib`; a missing file is first created from
// NewGroupProgramLibrary (`created` is set). A file that does not inflate to
// exactly 2,572,416 bytes is an error and `lib` keeps what it held.
bool LoadLibrary(const std::string& path, GroupProgramLibrary& lib, bool* created = nullptr,
                 std::string* error = nullptr);
bool SaveLibrary(const std::string& path, const GroupProgramLibrary& lib, std::string* error = nullptr);

}  // namespace vdj
