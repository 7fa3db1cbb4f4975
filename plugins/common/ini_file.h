// Plug-in settings: the [output] section of $XDG_CONFIG_HOME/VeltranoDJ/plugins/<name>.ini, validated.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vdjplug {

using IniValues = std::map<std::string, std::string>;

// Keys and values of one section (later duplicates win); comments and other sections are ignored.
IniValues ParseIniSection(const std::string& text, const std::string& section);
// text with the section's keys set to values: other lines, comments and sections are kept.
std::string UpdateIniSection(const std::string& text, const std::string& section, const IniValues& values);

// $XDG_CONFIG_HOME (or ~/.config) + /VeltranoDJ/plugins/<name>.ini.
std::filesystem::path PluginSettingsPath(const std::string& name);
bool ReadTextFile(const std::filesystem::path& path, std::string* text);
// Writes a temporary file beside it and renames it over the old one; creates the folder.
bool WriteTextFileAtomic(const std::filesystem::path& path, const std::string& text, std::string* error);

enum class SettingKind { Integer, Ipv4OrEmpty, Text };

struct SettingSpec {
  std::string key;
  std::string label;  // for the set-up dialog
  SettingKind kind = SettingKind::Integer;
  long min = 0;
  long max = 0;  // for Text: the longest value in bytes
  std::string def;
  // Suggestions the set-up dialog lists for a Text value (devices found now); any text stays allowed.
  std::function<std::vector<std::string>()> choices;
};

// Values for every entry key: the file's value when valid, else the default with a problem noted.
struct Settings {
  IniValues values;
  std::vector<std::string> problems;
  long Int(const std::string& key) const;
  const std::string& Text(const std::string& key) const;
};

// Empty when value is acceptable for entry, else why not.
std::string CheckSetting(const SettingSpec& entry, const std::string& value);
Settings ResolveSettings(const std::vector<SettingSpec>& entries, const IniValues& raw);

}  // namespace vdjplug
