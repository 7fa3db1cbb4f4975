// INI parsing and updating, settings validation, and the settings path of a plug-in.
#include "ini_file.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace vdjplug {
namespace {

// Strips spaces, tabs, CR and LF at both ends; an all-blank line such as " \r" gives an empty
// string.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// "[name]" -> name; anything else -> nullopt-like empty with ok = false.
bool SectionName(const std::string& line, std::string* name) {
  // Trimming first means "  [ output ]\r" still names the section "output".
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = Trim(t.substr(1, t.size() - 2));
  return true;
}

bool KeyValue(const std::string& line, std::string* key, std::string* value) {
  const std::string t = Trim(line);
  // Lines starting with ';' or '#' are comments and never key-value pairs.
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  // The first '=' splits, so "name=a=b" gives key "name" and value "a=b"; a line whose key is
  // empty after trimming is rejected.
  const auto eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  *value = Trim(t.substr(eq + 1));
  return !key->empty();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  // Editors on other systems start UTF-8 files with a byte-order mark; it is no part of the first line.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // Text without the mark goes in unchanged; getline also yields a last line that has no final
  // newline.
  std::istringstream in(text.starts_with(kBom) ? text.substr(kBom.size()) : text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

IniValues ParseIniSection(const std::string& text, const std::string& section) {
  IniValues out;
  // Keys before the first header and in other sections are skipped; a header of the wanted section
  // seen again turns reading back on.
  bool inside = false;
  for (const std::string& line : Lines(text)) {
    std::string name, key, value;
    if (SectionName(line, &name)) {
      inside = name == section;
    } else if (inside && KeyValue(line, &key, &value)) {
      out[key] = value;
    }
  }
  return out;
}

std::string UpdateIniSection(const std::string& text, const std::string& section, const IniValues& values) {
  // pending holds the keys not yet written; each is written once, at its first line in the section
  // or else when the section ends.
  IniValues pending = values;
  std::string out;
  bool inside = false;
  bool found = false;
  auto flush = [&] {
    for (const auto& [k, v] : pending) out += k + "=" + v + "\n";
    pending.clear();
  };
  for (const std::string& line : Lines(text)) {
    std::string name, key, value;
    if (SectionName(line, &name)) {
      // Leaving the section appends the keys it lacked before the next header is copied. Example:
      // "[output]\nport=1\n[x]\n" with {port:2, cid:A} becomes "[output]\nport=2\ncid=A\n[x]\n".
      if (inside) flush();
      inside = name == section;
      found = found || inside;
    } else if (inside && KeyValue(line, &key, &value)) {
      const auto it = values.find(key);
      if (it != values.end()) {
        // The first line for a key gets the new value; later lines with the same key find it gone
        // from pending and are dropped.
        if (pending.count(key)) out += key + "=" + it->second + "\n";
        pending.erase(key);
        continue;
      }
    }
    out += line + "\n";
  }
  // A section that runs to the end of the text is completed here; a section never seen gets a new
  // header with all values. Every output line ends with "\n".
  if (inside) flush();
  if (!found) {
    out += "[" + section + "]\n";
    flush();
  }
  return out;
}

std::filesystem::path PluginSettingsPath(const std::string& name) {
  std::filesystem::path base;
  // XDG_CONFIG_HOME counts only when it is an absolute path; without it and without HOME the file
  // goes under /tmp.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x != nullptr && x[0] == '/') {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
    base = std::filesystem::path(h) / ".config";
  } else {
    base = "/tmp";
  }
  return base / "VeltranoDJ" / "plugins" / (name + ".ini");
}

bool ReadTextFile(const std::filesystem::path& path, std::string* text) {
  // Binary mode keeps the bytes as they are; on failure text is left untouched.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

bool WriteTextFileAtomic(const std::filesystem::path& path, const std::string& text, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    if (error) *error = "cannot create " + path.parent_path().string() + ": " + ec.message();
    return false;
  }
  // The temporary file sits in the target's folder, so the rename stays on one filesystem and
  // readers see either the old file or the new one; the process id keeps two processes from
  // sharing a temporary name.
  const std::filesystem::path tmp = path.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the check makes a failed write show up here rather than only when the stream
    // closes.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + tmp.string();
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = "cannot replace " + path.string() + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

long Settings::Int(const std::string& key) const {
  const auto it = values.find(key);
  // A missing key and text without leading digits both give 0.
  return it == values.end() ? 0 : std::strtol(it->second.c_str(), nullptr, 10);
}

const std::string& Settings::Text(const std::string& key) const {
  // Missing keys return a reference to this static, so the result stays valid after the call.
  static const std::string kEmpty;
  const auto it = values.find(key);
  return it == values.end() ? kEmpty : it->second;
}

std::string CheckSetting(const SettingSpec& entry, const std::string& value) {
  switch (entry.kind) {
    case SettingKind::Integer: {
      if (value.empty()) return entry.label + ": a whole number is needed";
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(value.c_str(), &end, 10);
      // end must reach the terminator, so "12x" or "1 2" fail; errno catches numbers beyond the
      // range of long.
      if (*end != '\0' || errno != 0) return entry.label + ": '" + value + "' is not a whole number";
      // Both bounds are inclusive: for rate 1..44, "44" passes and "45" fails.
      if (n < entry.min || n > entry.max)
        return entry.label + ": " + value + " is outside " + std::to_string(entry.min) + ".." +
               std::to_string(entry.max);
      return {};
    }
    case SettingKind::Ipv4OrEmpty: {
      in_addr a{};
      // An empty value is accepted; Art-Net reads it as broadcast.
      if (value.empty() || inet_pton(AF_INET, value.c_str(), &a) == 1) return {};
      return entry.label + ": '" + value + "' is not an IPv4 address like 192.168.1.20";
    }
    case SettingKind::Text:
      // The limit counts bytes, not characters.
      if (static_cast<long>(value.size()) > entry.max)
        return entry.label + ": longer than " + std::to_string(entry.max) + " bytes";
      return {};
  }
  return {};
}

Settings ResolveSettings(const std::vector<SettingSpec>& entries, const IniValues& raw) {
  Settings s;
  for (const SettingSpec& entry : entries) {
    const auto it = raw.find(entry.key);
    // A missing key takes its default silently; only a present but invalid value records a
    // problem. Keys in raw without an entry are dropped.
    if (it == raw.end()) {
      s.values[entry.key] = entry.def;
      continue;
    }
    const std::string why = CheckSetting(entry, it->second);
    if (why.empty()) {
      s.values[entry.key] = it->second;
    } else {
      s.values[entry.key] = entry.def;
      // Example: rate "99" yields "Frames per second: 99 is outside 1..44; using 44".
      s.problems.push_back(why + "; using " + (entry.def.empty() ? "the default" : entry.def));
    }
  }
  return s;
}

}  // namespace vdjplug
