// The MIDI mapping table, its message keys and its per-device ".middata" file.
#include "midi/midi_map.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>
#include <span>
#include <vector>

#include "storage/data_file.h"
#include "storage/safe_file.h"
#include "storage/text_1252.h"

namespace vdj {

// Indexed by map entry 0..33 in the order PerformMidiFunction dispatches; MidiDuplicateWarning
// copies an item's text as it stands, blank included, so reordering or renaming here changes both
// the list and the warning.
const char* const kMidiFunctionNames[kMidiFunctions] = {
    "Up",          "Down ",       "Left ",       "Right",          "Set Program",    "Program 1",
    "Program 2",   "Program 3",   "Program 4",   "Program 5",      "Program 6",      "Program 7",
    "Program 8",   "Program 9",   "Program 10",  "Program 11",     "Program 12",     "Program 13",
    "Program 14",  "Program 15",  "Program 16",  "Group 1 ON/OFF", "Group 2 ON/OFF", "Group 3 ON/OFF",
    "Switch 1",    "Switch 2",    "Switch 3",    "Switch 4",       "Fogger Flash",   "Tab",
    "Tab Sync",    "Blackout",    "Standby",     "Program visible/invisible"};

namespace {

// ReadWholeFile gets this as its byte limit, so LoadMidiMap and ReadMidiMapFile return false on a
// larger file before any parsing.
constexpr std::size_t kMaxMidiFileBytes = 1 << 20;  // a full table is about 6 KB
constexpr std::size_t kMaxFileNameBytes = 200;      // leaves room for the suffix within NAME_MAX

// Masks to the low byte so any int gives exactly two upper-case digits: 0x90 gives "90", 300
// (0x12C) gives "2C".
std::string Hex2(int v) {
  static const char digits[] = "0123456789ABCDEF";
  v &= 0xFF;
  return {digits[v >> 4], digits[v & 15]};
}

// The unsigned char cast keeps bytes above 127 from reaching tolower as negative values; every
// section and key name is lowered through here.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Decimal, as the INI reader of the files' origin also takes "$" hex; anything else is the default.
int ToInt(const std::string& text, int def) {
  std::string t = Trim(text);
  int base = 10;
  std::size_t at = 0;
  bool neg = false;
  // The sign is read before the "$", so "-$10" parses as -16.
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    neg = t[0] == '-';
    at = 1;
  }
  if (at < t.size() && t[at] == '$') {
    base = 16;
    ++at;
  }
  if (at >= t.size()) return def;
  int v = 0;
  const char* end = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data() + at, end, v, base);
  // from_chars must reach the end of the trimmed text, so "12x" or a value outside int's range
  // returns def rather than a partial number.
  if (ec != std::errc() || p != end) return def;
  return neg ? -v : v;
}

using Sections = std::map<std::string, std::map<std::string, std::string>>;

// First occurrence of a section and key wins; names compare without case.
Sections ParseIni(const std::string& text) {
  Sections out;
  std::string section;
  std::size_t pos = 0;
  // Using <= reads a final line that has no newline; after a closing newline it yields one empty
  // line, which is skipped.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    // Trim also removes the '\r' of the CRLF lines MidiMapText writes, since isspace counts it.
    std::string line = Trim(text.substr(pos, nl - pos));
    pos = nl + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      section = Lower(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // emplace leaves an existing key alone, which is what makes the first occurrence win; keys
    // before any header go under an empty section name.
    out[section].emplace(Lower(Trim(line.substr(0, eq))), value);
  }
  return out;
}

}  // namespace

// With status 0x90 and data1 0x3C the key is "903C", the form Learn and Control compare against
// ValueHex.
std::string MidiKey(int status, int data1) { return Hex2(status) + Hex2(data1); }

// Value3's digits are built and then cut away: 144, 60, 100 gives "903C64", shown as "903C".
std::string MidiEntryValueText(const MidiMapEntry& e) {
  return (Hex2(e.Value1) + Hex2(e.Value2) + Hex2(e.Value3)).substr(0, 4);
}

bool ApplyMidiValueText(MidiMapEntry& e, const std::string& text) {
  // Length and digits are both checked before any field is written, so a rejected text leaves the
  // entry whole.
  if (text.size() != 4) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  std::string upper = text;
  // Upper-casing makes "903c" store the same ValueHex that MidiKey builds, so Control still
  // matches it.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  e.ValueHex = upper;
  // The "$" prefix makes ToInt read each pair as hex; the digits were already checked, so its
  // default of 0 is not reached here, and Value4 stays as it was.
  e.Value1 = ToInt("$" + upper.substr(0, 2), 0);
  e.Value2 = ToInt("$" + upper.substr(2, 2), 0);
  e.Value3 = 0;
  return true;
}

std::string SafeMidiFileName(const std::string& deviceName) {
  std::string s;
  for (unsigned char c : deviceName) {
    // Bytes 0x80 and above pass unchanged, so UTF-8 names keep their letters.
    const bool bad = c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                     c == '"' || c == '<' || c == '>' || c == '|';
    s += bad ? '_' : static_cast<char>(c);
  }
  s = Trim(s);
  // Only the leading run of dots is replaced: "..x.y" becomes "__x.y".
  for (char& c : s) {
    if (c != '.') break;
    c = '_';
  }
  if (s.size() > kMaxFileNameBytes) {
    s.resize(kMaxFileNameBytes);
    // Never cut a UTF-8 sequence in half.
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    // Once the continuation bytes are gone, a remaining high-bit byte is the lead of the cut
    // sequence and goes too, so the name ends on a whole character.
    if (!s.empty() && (static_cast<unsigned char>(s.back()) & 0x80)) s.pop_back();
  }
  if (s.empty()) s = "Midi device";
  return s;
}

std::string MidiMapFilePath(const std::string& programDir, const std::string& deviceName) {
  return programDir + SafeMidiFileName(deviceName) + kMidiFileSuffix;
}

// All 65 entries are written, unmapped ones too, with CRLF line ends; the device name goes through
// EncodeSystemName.
std::string MidiMapText(const std::string& deviceName, const MidiMap& map) {
  std::string t = "[MidiDevice]\r\nDevice=" + EncodeSystemName(deviceName) + "\r\n";
  for (int n = 0; n < kMidiMapEntries; ++n) {
    const MidiMapEntry& e = map[static_cast<std::size_t>(n)];
    // The values go to "KeySet"+n; case-blind matching makes it the same section.
    t += "\r\n[Keyset" + std::to_string(n) + "]\r\nValueHex=" + e.ValueHex + "\r\n";
    t += "Value1=" + std::to_string(e.Value1) + "\r\nValue2=" + std::to_string(e.Value2) + "\r\n";
    t += "Value3=" + std::to_string(e.Value3) + "\r\nValue4=" + std::to_string(e.Value4) + "\r\n";
  }
  return t;
}

// Every entry is overwritten: a missing section or key gives kMidiUnmapped and zeros, and an
// unreadable number gives 0, so nothing from an earlier table survives a load.
void ParseMidiMapText(const std::string& text, std::string& deviceName, MidiMap& map) {
  const Sections ini = ParseIni(text);
  // Both names are lowered to match how ParseIni stored them, so "KeySet5" finds "[Keyset5]".
  auto read = [&](const std::string& section, const char* key, const std::string& def) {
    auto s = ini.find(Lower(section));
    if (s == ini.end()) return def;
    auto k = s->second.find(Lower(key));
    return k == s->second.end() ? def : k->second;
  };
  // Texts are Windows-1252 in files from other systems, UTF-8 in those of older versions.
  deviceName = DecodeSystemName(read("MidiDevice", "Device", "Midi device"));
  for (int n = 0; n < kMidiMapEntries; ++n) {
    const std::string sec = "KeySet" + std::to_string(n);
    MidiMapEntry& e = map[static_cast<std::size_t>(n)];
    e.ValueHex = DecodeSystemName(read(sec, "ValueHex", kMidiUnmapped));
    e.Value1 = ToInt(read(sec, "Value1", "0"), 0);
    e.Value2 = ToInt(read(sec, "Value2", "0"), 0);
    e.Value3 = ToInt(read(sec, "Value3", "0"), 0);
    e.Value4 = ToInt(read(sec, "Value4", "0"), 0);
  }
}

bool ReadMidiMapFile(const std::string& path, std::string& deviceName, MidiMap& map, std::string* error) {
  std::vector<std::uint8_t> bytes;
  // On a read failure this returns before parsing, so deviceName and map keep their values.
  if (!ReadWholeFile(path, bytes, kMaxMidiFileBytes, error)) return false;
  ParseMidiMapText(std::string(bytes.begin(), bytes.end()), deviceName, map);
  return true;
}

bool LoadMidiMap(const std::string& programDir, std::string& deviceName, MidiMap& map, std::string* error) {
  if (error) error->clear();
  const std::string path = MidiMapFilePath(programDir, deviceName);
  std::error_code ec;
  // A missing file is the normal first start, not an error.
  if (!std::filesystem::exists(path, ec)) return false;
  return ReadMidiMapFile(path, deviceName, map, error);
}

bool SaveMidiMap(const std::string& programDir, const std::string& deviceName, const MidiMap& map,
                 std::string* error) {
  const std::string text = MidiMapText(deviceName, map);
  // The path is built from deviceName exactly as LoadMidiMap builds it, so a save is found again
  // by the next load under that name.
  return WriteFileSafely(MidiMapFilePath(programDir, deviceName),
                         std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

bool StoreMidiActive(const std::string& settingsFile, bool midiActive, std::string* error) {
  // Both the write and Commit sit inside the try, so a std::exception from either turns into false
  // with its message.
  try {
    TDataFile data(settingsFile);
    data.WriteBool("StartSection", "MidiActive", midiActive);
    data.Commit();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace vdj
