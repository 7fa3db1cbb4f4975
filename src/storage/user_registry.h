// The per-user registry values, kept in an INI file under $XDG_CONFIG_HOME/VeltranoDJ/.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vdj {

// Key paths as in the registry ("Software/Orvantic V4/Veltrano DJ"; backslashes
// and leading or trailing separators are accepted); one INI section per key, one
// line per value. Key and value names match regardless of case. A key exists
// when it or a key below it has a section.
class UserRegistry {
 public:
  // Loads `file`; a missing file is an empty registry. `loadError` is set when the
  // file exists but cannot be read.
  explicit UserRegistry(std::string file);

  bool KeyExists(const std::string& key) const;
  void CreateKey(const std::string& key);
  std::optional<std::string> ReadValue(const std::string& key, const std::string& name) const;
  // Creates the key as needed.
  void WriteValue(const std::string& key, const std::string& name, const std::string& value);

  // Writes the file safely, creating its folder. False (with `error`) on failure. A file that
  // exists but could not be read is never written over: Save refuses, and its `error` says so
  // only the first time in this run (empty afterwards, see TakeLoadNotice).
  bool Save(std::string* error = nullptr) const;

  const std::string& file() const { return file_; }
  const std::string& loadError() const { return loadError_; }
  // The message that the file could not be read and is kept as it is, once per file and run:
  // nothing after the first call (or the first refused Save).
  std::optional<std::string> TakeLoadNotice() const;

  // The INI text of the registry, and its parser (unknown lines are skipped).
  std::string Serialise() const;
  void Parse(const std::string& text);

 private:
  struct Value {
    std::string name;
    std::string data;
  };
  struct Key {
    std::string path;
    std::vector<Value> values;
    std::unordered_map<std::string, std::size_t> byName;  // folded name -> index in values
  };
  Key* FindKey(const std::string& path);
  const Key* FindKey(const std::string& path) const;

  std::string KeptText() const;

  std::string file_;
  std::string loadError_;
  std::vector<Key> keys_;
  std::unordered_map<std::string, std::size_t> byPath_;  // folded path -> index in keys_
};

// Registries of many programs' keys grow to several megabytes; a file past this is not read (and kept).
inline constexpr std::size_t kMaxRegistryFileSize = 64u << 20;

// $XDG_CONFIG_HOME/VeltranoDJ/registry.ini
std::string UserRegistryPath();

inline constexpr char kRegVeltranoKey[] = "Software/Orvantic V4/Veltrano DJ";
inline constexpr char kRegFirstRunKey[] = "Software/Orvantic V4";
inline constexpr char kRegMainWindowKey[] = "Software/Orvantic/Veltrano DJ";
inline constexpr char kRegVersion[] = "Version";
inline constexpr char kRegPath[] = "Path";
inline constexpr char kRegVisualiser[] = "Magic 3D EasyView";
// The project folder used last: below the program folder relative to it, elsewhere absolute.
inline constexpr char kRegProjectFolder[] = "Project Folder";
// Where the visualiser is looked for until the user says otherwise.
inline constexpr char kDefaultVisualiserFolder[] = "/opt/SLMEV";
// The 6-letter code handed to the visualiser when it starts.
inline constexpr char kRegVisualiserCode[] = "Magic 3D EasyView Code";
inline constexpr char kDefaultVisualiserCode[] = "VTDJMV";

// The update server the user has agreed to (a settings file travels with a project folder that
// someone else may have written, so its "UpdateServer" is only asked once it is agreed to here).
inline constexpr char kRegUpdateServer[] = "Update server";
bool UpdateServerApproved(const UserRegistry& reg, const std::string& server);
bool ApproveUpdateServer(UserRegistry& reg, const std::string& server, std::string* error = nullptr);

// First run: the "Orvantic V4" key is absent.
bool IsFirstRun(const UserRegistry& reg);
// The visualiser folder, read when the welcome window opens; a missing value is
// created with the default and saved (a failed save is reported in `error`, the
// default is still returned).
std::string ReadVisualiserFolder(UserRegistry& reg, std::string* error = nullptr);
// The visualiser code: the stored value when it is exactly six ASCII letters, else the default.
std::string ReadVisualiserCode(const UserRegistry& reg);
// Version, program folder and visualiser folder, written when the welcome window closes.
bool WriteWelcomeRegistryValues(UserRegistry& reg, const std::string& versionText, const std::string& programDir,
                                const std::string& visualiserFolder, std::string* error = nullptr);
// Main-window creation: opens, creating if missing, the "Orvantic\Veltrano DJ" key;
// only when that fails is the device-file association written (its failures are
// ignored). True when the association was written.
bool RegisterDeviceFileType(UserRegistry& reg, const std::string& dataHome, const std::string& programDir);

}  // namespace vdj
