// INI-backed registry keys and values, and the registry moments of start-up and shutdown.
#include "storage/user_registry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>
#include <span>
#include <sstream>

#include "storage/data_file.h"
#include "storage/device_association.h"
#include "storage/program_paths.h"
#include "storage/safe_file.h"

namespace vdj {
namespace {

// Turns backslashes into slashes and drops empty segments, e.g. "\Software\\Veltrano\" becomes
// "Software/Veltrano".
std::string NormaliseKey(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '\\') c = '/';
    // A slash at the start or after another slash is skipped, so paths never begin with '/' or
    // hold "//".
    if (c == '/' && (out.empty() || out.back() == '/')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

// Every key and value name comparison in this file goes through TDataFile's own rule.
bool Same(const std::string& a, const std::string& b) { return TDataFile::NamesEqual(a, b); }

// Values may hold any text; backslashes and line breaks are escaped.
std::string Escape(const std::string& s) {
  // E.g. a backslash becomes two backslashes and a line break becomes backslash-n, so each value
  // fits on one line.
  std::string out;
  for (const char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out.push_back(c);
  }
  return out;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out.push_back(s[i]);
      continue;
    }
    const char n = s[++i];
    // Any other escaped character stands for itself, so two backslashes give one and backslash-t
    // gives "t".
    out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n);
  }
  return out;
}

// Names cannot hold '=' or line breaks; a name that starts with '[' or ';' would read back as something else.
std::string CleanName(std::string name) {
  // E.g. "a=b" becomes "a_b".
  for (char& c : name)
    if (c == '=' || c == '\n' || c == '\r') c = '_';
  // Parse skips lines starting with ';' or '#' and reads '[' as a key header, so such a name gets
  // a '_' prefix: "[x" becomes "_[x".
  if (!name.empty() && (name[0] == '[' || name[0] == ';' || name[0] == '#')) name.insert(name.begin(), '_');
  return name;
}

}  // namespace

namespace {

// Files already named in a "kept as it is" message of this run.
std::mutex g_toldMutex;
// Process-wide and guarded by g_toldMutex, so a load failure is reported once per file even across
// several registries and threads.
std::set<std::string> g_told;

bool FirstTimeTold(const std::string& file) {
  const std::lock_guard lock(g_toldMutex);
  // insert reports true only when the name was not yet in the set.
  return g_told.insert(file).second;
}

}  // namespace

UserRegistry::UserRegistry(std::string file) : file_(std::move(file)) {
  std::error_code ec;
  // A file that does not exist gives an empty registry with no load error, so it can be saved; if
  // the existence check itself fails, reading is still attempted.
  if (!std::filesystem::exists(file_, ec) && !ec) return;
  std::vector<std::uint8_t> bytes;
  // The read is capped at kMaxRegistryFileSize; a failure leaves the registry empty with
  // loadError_ set, which later blocks Save.
  if (!ReadWholeFile(file_, bytes, kMaxRegistryFileSize, &loadError_)) {
    if (loadError_.empty()) loadError_ = "cannot read " + file_;
    return;
  }
  Parse(std::string(bytes.begin(), bytes.end()));
}

std::string UserRegistry::KeptText() const {
  return "The settings file " + file_ + " could not be read (" + loadError_ +
         "). It is kept as it is: nothing of this run is saved into it.";
}

std::optional<std::string> UserRegistry::TakeLoadNotice() const {
  // loadError_ is tested first, so a registry that loaded does not use up the one notice for its
  // file.
  if (loadError_.empty() || !FirstTimeTold(file_)) return std::nullopt;
  return KeptText();
}

UserRegistry::Key* UserRegistry::FindKey(const std::string& path) {
  // Look-ups go through tables, so a large file loads in linear time.
  const auto it = byPath_.find(TDataFile::FoldedName(NormaliseKey(path)));
  // byPath_ maps the folded, normalised path to an index into keys_.
  return it == byPath_.end() ? nullptr : &keys_[it->second];
}

const UserRegistry::Key* UserRegistry::FindKey(const std::string& path) const {
  // The non-const lookup changes nothing, so the const_cast only reuses it.
  return const_cast<UserRegistry*>(this)->FindKey(path);
}

bool UserRegistry::KeyExists(const std::string& key) const {
  const std::string k = NormaliseKey(key);
  // Scans every key rather than using byPath_, because a key also exists when any key lies below
  // it.
  for (const Key& key2 : keys_) {
    if (Same(key2.path, k)) return true;
    // E.g. with "A/B/C" stored, "A/B" is found; "A/BC" does not count for "A/B" because the next
    // character must be '/'.
    if (key2.path.size() > k.size() && key2.path[k.size()] == '/' && Same(key2.path.substr(0, k.size()), k))
      return true;
  }
  return false;
}

void UserRegistry::CreateKey(const std::string& key) {
  const std::string k = NormaliseKey(key);
  // Empty paths and paths already present add nothing.
  if (k.empty() || FindKey(k)) return;
  keys_.push_back({CleanName(k), {}, {}});
  // Recorded under the cleaned path, at the index of the key just added.
  byPath_.emplace(TDataFile::FoldedName(keys_.back().path), keys_.size() - 1);
}

std::optional<std::string> UserRegistry::ReadValue(const std::string& key, const std::string& name) const {
  const Key* k = FindKey(key);
  if (!k) return std::nullopt;
  const auto it = k->byName.find(TDataFile::FoldedName(name));
  if (it == k->byName.end()) return std::nullopt;
  return k->values[it->second].data;
}

void UserRegistry::WriteValue(const std::string& key, const std::string& name, const std::string& value) {
  CreateKey(key);
  Key* k = FindKey(key);
  // An empty key path has no entry, so its value is dropped.
  if (!k) return;
  const std::string clean = CleanName(name);
  // The tentative index is the position the value would take; emplace keeps the old index when the
  // name already exists.
  const auto [it, added] = k->byName.emplace(TDataFile::FoldedName(clean), k->values.size());
  if (!added) {
    // An existing name keeps its original spelling and place and only gets the new data.
    k->values[it->second].data = value;
    return;
  }
  k->values.push_back({clean, value});
}

std::string UserRegistry::Serialise() const {
  std::string out;
  for (const Key& k : keys_) {
    // Keys in creation order, each followed by its values in insertion order and a blank line.
    out += "[" + k.path + "]\n";
    for (const Value& v : k.values) out += v.name + "=" + Escape(v.data) + "\n";
    out += "\n";
  }
  return out;
}

void UserRegistry::Parse(const std::string& text) {
  keys_.clear();
  byPath_.clear();
  std::istringstream in(text);
  std::string line;
  Key* current = nullptr;
  while (std::getline(in, line)) {
    // Accepts CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // The last ']' closes the header, so "[a]b]" names key "a]b".
      const auto close = line.rfind(']');
      if (close == std::string::npos) {
        // A header without ']' stops assignment; values up to the next good header are skipped.
        current = nullptr;
        continue;
      }
      const std::string path = NormaliseKey(line.substr(1, close - 1));
      // A header seen twice resolves to the same key, so its values merge into it.
      CreateKey(path);
      current = FindKey(path);
      continue;
    }
    const auto eq = line.find('=');
    // Lines without '=' and values before any header are ignored.
    if (!current || eq == std::string::npos) continue;
    // Split at the first '=', so the value itself may contain '='.
    const std::string name = line.substr(0, eq);
    // The first of two equal names wins.
    if (current->byName.emplace(TDataFile::FoldedName(name), current->values.size()).second)
      current->values.push_back({name, Unescape(line.substr(eq + 1))});
  }
}

bool UserRegistry::Save(std::string* error) const {
  // What could not be read would be lost by writing what was.
  if (!loadError_.empty()) {
    // The notice text comes only the first time for this file; later calls return false with an
    // empty message.
    if (error) *error = TakeLoadNotice().value_or(std::string());
    return false;
  }
  std::error_code ec;
  const auto dir = std::filesystem::path(file_).parent_path();
  // Parent folders are made first; a file name without a folder part skips this.
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }
  const std::string text = Serialise();
  return WriteFileSafely(file_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

std::string UserRegistryPath() { return XdgConfigHome() + "/VeltranoDJ/registry.ini"; }

bool UpdateServerApproved(const UserRegistry& reg, const std::string& server) {
  // An empty server is never approved, whatever is stored.
  if (server.empty()) return false;
  const auto v = reg.ReadValue(kRegVeltranoKey, kRegUpdateServer);
  // Approval needs the stored text to equal the server exactly.
  return v && *v == server;
}

bool ApproveUpdateServer(UserRegistry& reg, const std::string& server, std::string* error) {
  reg.WriteValue(kRegVeltranoKey, kRegUpdateServer, server);
  // The value stays in memory even when saving fails.
  return reg.Save(error);
}

// True only when neither the key nor any key below it exists.
bool IsFirstRun(const UserRegistry& reg) { return !reg.KeyExists(kRegFirstRunKey); }

std::string ReadVisualiserFolder(UserRegistry& reg, std::string* error) {
  // Any stored value is returned as it is, without checks.
  if (auto v = reg.ReadValue(kRegVeltranoKey, kRegVisualiser)) return *v;
  reg.WriteValue(kRegVeltranoKey, kRegVisualiser, kDefaultVisualiserFolder);
  // A failed save only fills `error`; the default is returned either way.
  reg.Save(error);
  return kDefaultVisualiserFolder;
}

std::string ReadVisualiserCode(const UserRegistry& reg) {
  if (auto v = reg.ReadValue(kRegVeltranoKey, kRegVisualiserCode)) {
    // Only exactly six ASCII letters are accepted; "abc123" or a five-letter code gives the
    // default.
    const bool letters = v->size() == 6 && std::all_of(v->begin(), v->end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (letters) return *v;
  }
  return kDefaultVisualiserCode;
}

bool WriteWelcomeRegistryValues(UserRegistry& reg, const std::string& versionText, const std::string& programDir,
                                const std::string& visualiserFolder, std::string* error) {
  reg.WriteValue(kRegVeltranoKey, kRegVersion, versionText);
  reg.WriteValue(kRegVeltranoKey, kRegPath, programDir);
  reg.WriteValue(kRegVeltranoKey, kRegVisualiser, visualiserFolder);
  // One save after all three writes.
  return reg.Save(error);
}

bool RegisterDeviceFileType(UserRegistry& reg, const std::string& dataHome, const std::string& programDir) {
  // An unreadable registry cannot record that registration happened, so the association is written
  // on each call.
  if (!reg.loadError().empty()) return WriteDeviceFileAssociation(dataHome, programDir);
  // The key acts as a marker: once present, nothing more is done and the result is false.
  if (reg.KeyExists(kRegMainWindowKey)) return false;
  reg.CreateKey(kRegMainWindowKey);
  if (reg.Save()) return false;
  return WriteDeviceFileAssociation(dataHome, programDir);
}

}  // namespace vdj
