// Fixture definition import: channels to function codes, capabilities to value ranges.
#include "cmd_device_qxf.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "model/show.h"
#include "pictures.h"
#include "storage/device_file.h"
#include "storage/safe_file.h"
#include "storage/text_1252.h"
#include "xml_lite.h"

namespace vdjtool {
namespace {

using nlohmann::json;
using namespace vdj;

constexpr std::size_t kMaxFixtureFile = 4u << 20;
constexpr int kColourGroups = 6;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Contains(const std::string& hay, const char* needle) { return Lower(hay).find(needle) != std::string::npos; }

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A UTF-8 text as stored: Windows-1252, at most `max` characters.
std::string Stored(const std::string& utf8, std::size_t max) { return Utf8ToCp1252(Trim(utf8)).substr(0, max); }

bool ParseByte(const std::string* s, int& out) {
  if (!s) return false;
  const std::string t = Trim(*s);
  if (t.empty() || t.size() > 6) return false;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > 255) return false;
  out = v;
  return true;
}

// What a fixture channel becomes here.
enum class Kind { Plain, Horizontal, HorizontalFine, Vertical, VerticalFine, Dimmer, Strobe, Shutter, Gobo, Colour, Red, Green, Blue, White };

struct Mapped {
  Kind kind = Kind::Plain;
  std::string why;  // for Plain: the reason it is not mapped
};

Mapped Classify(const XmlElement& ch) {
  const std::string preset = ch.Attribute("Preset") ? *ch.Attribute("Preset") : "";
  const XmlElement* groupEl = ch.Child("Group");
  const std::string group = groupEl ? Trim(groupEl->text) : "";
  int byte = 0;
  if (groupEl && groupEl->Attribute("Byte")) ParseByte(groupEl->Attribute("Byte"), byte);
  const std::string colour = ch.Child("Colour") ? Trim(ch.Child("Colour")->text) : "";
  const std::string name = ch.Attribute("Name") ? *ch.Attribute("Name") : "";
  const bool fine = byte == 1 || preset.ends_with("Fine");

  if (!preset.empty()) {
    if (preset == "PositionPan" || preset == "PositionXAxis") return {Kind::Horizontal, {}};
    if (preset == "PositionPanFine") return {Kind::HorizontalFine, {}};
    if (preset == "PositionTilt" || preset == "PositionYAxis") return {Kind::Vertical, {}};
    if (preset == "PositionTiltFine") return {Kind::VerticalFine, {}};
    if (preset.starts_with("Intensity") && fine) return {Kind::Plain, "fine intensity channel"};
    if (preset == "IntensityMasterDimmer" || preset == "IntensityDimmer") return {Kind::Dimmer, {}};
    if (preset == "IntensityRed") return {Kind::Red, {}};
    if (preset == "IntensityGreen") return {Kind::Green, {}};
    if (preset == "IntensityBlue") return {Kind::Blue, {}};
    if (preset == "IntensityWhite") return {Kind::White, {}};
    if (preset.starts_with("ShutterStrobe")) return {Kind::Strobe, {}};
    if (preset.starts_with("Shutter")) return {Kind::Shutter, {}};
    if (preset.starts_with("Gobo")) return {Kind::Gobo, {}};
    if (preset == "ColorWheel" || preset == "ColorMacro") return {Kind::Colour, {}};
    return {Kind::Plain, "preset " + preset};
  }
  if (group == "Pan") return {fine ? Kind::HorizontalFine : Kind::Horizontal, {}};
  if (group == "Tilt") return {fine ? Kind::VerticalFine : Kind::Vertical, {}};
  if (group == "Intensity") {
    if (fine) return {Kind::Plain, "fine intensity channel"};
    const std::string c = Lower(colour);
    if (c == "red") return {Kind::Red, {}};
    if (c == "green") return {Kind::Green, {}};
    if (c == "blue") return {Kind::Blue, {}};
    if (c == "white") return {Kind::White, {}};
    if (!c.empty() && c != "generic") return {Kind::Plain, "colour " + colour};
    return {Kind::Dimmer, {}};
  }
  if (group == "Shutter") return {Contains(name, "strobe") ? Kind::Strobe : Kind::Shutter, {}};
  if (group == "Gobo") return {Kind::Gobo, {}};
  if (group == "Colour") return {Kind::Colour, {}};
  return {Kind::Plain, group.empty() ? "no group" : "group " + group};
}

struct Report {
  json unmapped = json::array();
  json dropped = json::array();
  void Unmapped(int c, const std::string& name, const std::string& why) {
    unmapped.push_back({{"Channel", c}, {"Name", name}, {"Reason", why}});
    std::cerr << "not mapped: channel " << c << " \"" << name << "\" (" << why << "), kept as a plain channel\n";
  }
  void Dropped(const std::string& what) {
    dropped.push_back(what);
    std::cerr << "dropped: " << what << "\n";
  }
};

void FillRanges(const XmlElement& src, const std::string& channelName, int function, ChannelDefinition& ch, int c,
                Report& report) {
  struct R {
    int from, to;
    std::string name;
  };
  std::vector<R> ranges;
  for (const XmlElement* cap : src.Children("Capability")) {
    int lo, hi;
    if (!ParseByte(cap->Attribute("Min"), lo) || !ParseByte(cap->Attribute("Max"), hi)) {
      report.Dropped("channel " + std::to_string(c) + ": a capability without Min and Max 0..255");
      continue;
    }
    if (lo > hi) std::swap(lo, hi);
    if (ranges.size() == 255) {
      report.Dropped("channel " + std::to_string(c) + ": capabilities beyond 255");
      break;
    }
    ranges.push_back({lo, hi, Trim(cap->text)});
  }
  if (ranges.empty()) ranges.push_back({0, 255, channelName});

  // The default: the range holding the value a channel rests at (centre for movement,
  // full for a dimmer, "open" for a shutter, zero otherwise).
  const int rest = function == 1 || function == 2 ? 128 : function == 5 ? 255 : 0;
  int chosen = -1;
  if (function == 6 || function == 7)
    for (std::size_t i = 0; i < ranges.size() && chosen < 0; ++i)
      if (Contains(ranges[i].name, "open")) chosen = static_cast<int>(i);
  for (std::size_t i = 0; i < ranges.size() && chosen < 0; ++i)
    if (ranges[i].from <= rest && rest <= ranges[i].to) chosen = static_cast<int>(i);
  if (chosen < 0) chosen = 0;

  ch.RangeCount = static_cast<i32>(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    ValueRange& r = ch.Ranges[i + 1];
    r.From = ranges[i].from;
    r.To = ranges[i].to;
    r.Value = static_cast<int>(i) == chosen && rest >= r.From && rest <= r.To ? rest : r.From;
    r.IsDefault = static_cast<int>(i) == chosen;
    SetChannelEntryName(ch, static_cast<int>(i + 1), Stored(ranges[i].name, 35));
  }
}

int RunImportQxfImpl(const std::string& in, const std::string& modeName, const std::string& out) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(in, bytes, kMaxFixtureFile, &error))
    throw std::runtime_error(in + ": " + (error.empty() ? "cannot read (or larger than 4 MB)" : error));
  XmlElement root;
  if (!ParseXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), root, error))
    throw std::runtime_error(in + ": not a fixture definition: " + error);
  bytes = {};
  if (root.name != "FixtureDefinition") throw std::runtime_error(in + ": not a fixture definition: the document is <" + root.name + ">");

  std::map<std::string, const XmlElement*> byName;
  std::vector<const XmlElement*> defs = root.Children("Channel");
  for (const XmlElement* ch : defs)
    if (const std::string* n = ch->Attribute("Name")) byName.emplace(*n, ch);

  // The mode's channel list: name per DMX offset (0-based), gaps left empty.
  const auto modes = root.Children("Mode");
  const XmlElement* mode = nullptr;
  std::string usedMode;
  if (!modeName.empty()) {
    std::string names;
    for (const XmlElement* m : modes) {
      const std::string* n = m->Attribute("Name");
      if (n && *n == modeName) mode = m;
      names += std::string(names.empty() ? "" : ", ") + "\"" + (n ? *n : "") + "\"";
    }
    if (!mode) throw UsageError{"no mode \"" + modeName + "\" in " + in + " (modes: " + (names.empty() ? "none" : names) + ")"};
  } else if (!modes.empty()) {
    mode = modes.front();
  }
  Report report;
  std::vector<std::optional<std::string>> list;
  if (mode) {
    usedMode = mode->Attribute("Name") ? *mode->Attribute("Name") : "";
    int next = 0;
    for (const XmlElement* mc : mode->Children("Channel")) {
      int number = next;
      if (const std::string* n = mc->Attribute("Number")) {
        int v = -1;
        const std::string t = Trim(*n);
        if (t.empty() || t.size() > 3 || !std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) || (v = std::stoi(t)) > 511)
          throw std::runtime_error(in + ": mode channel number \"" + *n + "\" is not 0..511");
        number = v;
      }
      next = number + 1;
      if (static_cast<std::size_t>(number) >= list.size()) list.resize(static_cast<std::size_t>(number) + 1);
      if (list[static_cast<std::size_t>(number)]) throw std::runtime_error(in + ": mode channel " + std::to_string(number) + " is given twice");
      list[static_cast<std::size_t>(number)] = Trim(mc->text);
    }
  } else {
    report.Dropped("the fixture has no modes: its channels are taken in file order");
    for (const XmlElement* ch : defs) list.push_back(ch->Attribute("Name") ? *ch->Attribute("Name") : "");
  }
  if (list.size() > static_cast<std::size_t>(kDeviceChannels)) {
    report.Dropped("channels " + std::to_string(kDeviceChannels + 1) + ".." + std::to_string(list.size()) + " (a device has at most 32)");
    list.resize(kDeviceChannels);
  }

  auto d = std::make_unique<DeviceDefinition>();
  const std::string maker = root.Child("Manufacturer") ? root.Child("Manufacturer")->text : "";
  const std::string model = root.Child("Model") ? root.Child("Model")->text : "";
  d->DeviceName.set(Stored(maker.empty() ? "Fixture" : maker, 64));
  std::string type = Trim(model.empty() ? "Fixture" : model);
  if (modes.size() > 1 && !usedMode.empty()) type += " (" + Trim(usedMode) + ")";
  d->DeviceType.set(Stored(type, 64));
  d->ChannelCount = static_cast<i32>(list.size());

  int colourUse[4] = {0, 0, 0, 0};  // next colour group per component
  bool haveActiveDimmer = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int c = static_cast<int>(i + 1);
    ChannelDefinition& ch = d->Channel(c);
    const std::string name = list[i].value_or("");
    const XmlElement* src = nullptr;
    if (auto it = byName.find(name); list[i] && it != byName.end()) src = it->second;
    SetChannelEntryName(ch, 0, Stored(list[i] ? name : "unused", 35));
    if (!src) {
      report.Unmapped(c, name, list[i] ? "no channel of that name" : "no channel at this offset");
      ch.RangeCount = 1;
      ch.Ranges[1].To = 255;
      ch.Ranges[1].IsDefault = 1;
      SetChannelEntryName(ch, 1, Stored(list[i] ? name : "unused", 35));
      continue;
    }
    const Mapped m = Classify(*src);
    int f = 0;
    switch (m.kind) {
      case Kind::Plain: report.Unmapped(c, name, m.why); break;
      case Kind::Horizontal: f = 1; break;
      case Kind::Vertical: f = 2; break;
      case Kind::HorizontalFine: f = 3; break;
      case Kind::VerticalFine: f = 4; break;
      case Kind::Dimmer:
        f = 5;
        if (!haveActiveDimmer) ch.Active = 1, haveActiveDimmer = true;
        break;
      case Kind::Strobe: f = 6; break;
      case Kind::Shutter: f = 7; break;
      case Kind::Gobo: f = 8; break;
      case Kind::Colour: f = 10; break;
      case Kind::Red: case Kind::Green: case Kind::Blue: case Kind::White: {
        const int comp = static_cast<int>(m.kind) - static_cast<int>(Kind::Red);
        if (colourUse[comp] >= kColourGroups) {
          report.Unmapped(c, name, "more than 6 colour groups");
        } else {
          f = 11 + 4 * colourUse[comp]++ + comp;
        }
        break;
      }
    }
    ch.Function = f;
    FillRanges(*src, name, f, ch, c, report);
  }
  GenerateDevicePictures(*d);
  const DeviceSaveResult saved = WriteDeviceFile(out, *d);
  if (!saved.ok) throw std::runtime_error(saved.error);
  std::cout << json{{"DeviceName", Cp1252ToUtf8(d->DeviceName.str())},
                    {"DeviceType", Cp1252ToUtf8(d->DeviceType.str())},
                    {"Mode", usedMode},
                    {"ChannelCount", d->ChannelCount},
                    {"Unmapped", report.unmapped},
                    {"Dropped", report.dropped}}
                   .dump()
            << "\n";
  return 0;
}

}  // namespace

int RunImportQxf(const Args& args) {
  std::string in, mode, out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "-o" || args[i] == "--mode") && i + 1 < args.size()) {
      (args[i] == "-o" ? out : mode) = args[i + 1];
      ++i;
    } else if (in.empty() && !args[i].empty() && args[i][0] != '-') {
      in = args[i];
    } else {
      throw UsageError{"import-qxf expects FIXTURE.qxf [--mode NAME] -o OUT.VTDJ (see --help)"};
    }
  }
  if (in.empty() || out.empty()) throw UsageError{"import-qxf expects FIXTURE.qxf [--mode NAME] -o OUT.VTDJ (see --help)"};
  return RunImportQxfImpl(in, mode, out);
}

}  // namespace vdjtool
