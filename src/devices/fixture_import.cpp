// Fixture definition import: mode choice, channels to function codes, capabilities to value ranges.
#include "devices/fixture_import.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>

#include "devices/device_builder.h"
#include "devices/pictures.h"
#include "devices/xml_lite.h"
#include "storage/device_file.h"
#include "storage/safe_file.h"
#include "storage/text_1252.h"

namespace vdj {

namespace {

// Six groups of four components fill function codes 11..34.
constexpr int kColourGroupCount = 6;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only the haystack is lowered, so callers pass needles already in lower case.
bool Contains(const std::string& hay, const char* needle) { return Lower(hay).find(needle) != std::string::npos; }

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A UTF-8 text as stored: Windows-1252, at most `max` characters.
std::string Stored(const std::string& utf8, std::size_t max) { return Utf8ToCp1252(Trim(utf8)).substr(0, max); }

// Accepts only digits after trimming, with no sign and at most 6 characters (so the int cannot
// overflow), up to 255; a null pointer or a failure returns false and leaves out unchanged ("  64
// " gives 64, "0x10" fails).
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
  std::string why;     // for Plain: what the channel is and why it has no code
  bool glide = false;  // for Plain: an intensity, colour mix or beam size that should glide
  bool light = false;  // for Plain: an intensity that adds light (amber, UV, ...)
};

// A Preset attribute decides alone when present; otherwise the Group text, the Colour child and
// the channel name decide. A channel is fine when its Group has Byte 1 or its preset ends in
// "Fine".
Mapped Classify(const XmlElement& ch) {
  const std::string preset = ch.Attribute("Preset") ? *ch.Attribute("Preset") : "";
  const XmlElement* groupEl = ch.Child("Group");
  const std::string group = groupEl ? Trim(groupEl->text) : "";
  int byte = 0;
  // When Byte cannot be parsed, byte stays 0 and the channel counts as coarse.
  if (groupEl && groupEl->Attribute("Byte")) ParseByte(groupEl->Attribute("Byte"), byte);
  const std::string colour = ch.Child("Colour") ? Trim(ch.Child("Colour")->text) : "";
  const std::string name = ch.Attribute("Name") ? *ch.Attribute("Name") : "";
  const bool fine = byte == 1 || preset.ends_with("Fine");

  if (!preset.empty()) {
    if (preset == "PositionPan" || preset == "PositionXAxis") return {Kind::Horizontal, {}};
    if (preset == "PositionPanFine") return {Kind::HorizontalFine, {}};
    if (preset == "PositionTilt" || preset == "PositionYAxis") return {Kind::Vertical, {}};
    if (preset == "PositionTiltFine") return {Kind::VerticalFine, {}};
    // Checked before the dimmer and colour presets, so a fine dimmer or fine red channel stays
    // plain instead of taking a code.
    if (preset.starts_with("Intensity") && fine) return {Kind::Plain, "fine intensity channel"};
    if (preset == "IntensityMasterDimmer" || preset == "IntensityDimmer") return {Kind::Dimmer, {}};
    if (preset == "IntensityRed") return {Kind::Red, {}};
    if (preset == "IntensityGreen") return {Kind::Green, {}};
    if (preset == "IntensityBlue") return {Kind::Blue, {}};
    if (preset == "IntensityWhite") return {Kind::White, {}};
    if (preset.starts_with("Intensity")) {
      // Amber, UV, lime, cyan, magenta, yellow, hue, saturation: no code of their own, but they glide.
      const bool light = preset == "IntensityAmber" || preset == "IntensityUV" || preset == "IntensityLime" ||
                         preset == "IntensityIndigo" || preset == "IntensityValue";
      return {Kind::Plain, "preset " + preset, true, light};
    }
    // Iris, zoom and focus glide only in their coarse byte.
    if (preset.starts_with("ShutterIris")) return {Kind::Plain, "iris (preset " + preset + ")", !fine};
    if (preset.starts_with("ShutterStrobe")) return {Kind::Strobe, {}};
    if (preset.starts_with("Shutter")) return {Kind::Shutter, {}};
    if (preset.starts_with("Gobo")) return {Kind::Gobo, {}};
    if (preset == "ColorWheel" || preset == "ColorMacro") return {Kind::Colour, {}};
    if (preset.starts_with("ColorCT")) return {Kind::Plain, "colour temperature (preset " + preset + ")", true};
    if (preset.starts_with("BeamZoom") || preset.starts_with("BeamFocus"))
      return {Kind::Plain, "beam (preset " + preset + ")", !fine};
    return {Kind::Plain, "preset " + preset};
  }
  // Without a preset, Group Pan and Tilt map by their Byte; Intensity with no colour or "generic"
  // is the dimmer, and red, green, blue and white go to the colour components.
  if (group == "Pan") return {fine ? Kind::HorizontalFine : Kind::Horizontal, {}};
  if (group == "Tilt") return {fine ? Kind::VerticalFine : Kind::Vertical, {}};
  if (group == "Intensity") {
    if (fine) return {Kind::Plain, "fine intensity channel"};
    const std::string c = Lower(colour);
    if (c == "red") return {Kind::Red, {}};
    if (c == "green") return {Kind::Green, {}};
    if (c == "blue") return {Kind::Blue, {}};
    if (c == "white") return {Kind::White, {}};
    // Any other named colour is plain but glides; only amber and UV count as adding light.
    if (!c.empty() && c != "generic") return {Kind::Plain, "colour " + colour, true, c == "amber" || c == "uv"};
    return {Kind::Dimmer, {}};
  }
  if (group == "Shutter") {
    // In a Shutter group the name decides: one holding "iris" is a plain gliding channel, one
    // holding "strobe" is the strobe, and any other is the shutter.
    if (Contains(name, "iris")) return {Kind::Plain, "iris", !fine};
    return {Contains(name, "strobe") ? Kind::Strobe : Kind::Shutter, {}};
  }
  if (group == "Gobo") return {Kind::Gobo, {}};
  if (group == "Colour") return {Kind::Colour, {}};
  if (group == "Beam") {
    const bool size = Contains(name, "zoom") || Contains(name, "focus") || Contains(name, "iris") || Contains(name, "frost");
    return {Kind::Plain, "group Beam", size && !fine};
  }
  return {Kind::Plain, group.empty() ? "no group" : "group " + group};
}

struct Cap {
  int from, to;
  std::string name, preset;
};

// The channel's value ranges, with the range the channel rests at marked as default.
// At rest the device sends no light: the dimmer and every intensity at 0, movement in the
// centre; a shutter stays open only where a dimmer or intensity keeps the beam dark.
void FillRanges(const XmlElement& src, const std::string& channelName, int function, bool dimmable, ChannelDefinition& ch,
                int c, FixtureImportResult& report) {
  // Capabilities without a Min and Max of 0..255 are dropped with a note; Min above Max is
  // swapped, anything past 255 ranges is dropped, and a capability with no text is named after the
  // channel.
  std::vector<Cap> ranges;
  for (const XmlElement* cap : src.Children("Capability")) {
    int lo, hi;
    if (!ParseByte(cap->Attribute("Min"), lo) || !ParseByte(cap->Attribute("Max"), hi)) {
      report.dropped.push_back("channel " + std::to_string(c) + ": a capability without Min and Max 0..255");
      continue;
    }
    if (lo > hi) std::swap(lo, hi);
    if (ranges.size() == 255) {
      report.dropped.push_back("channel " + std::to_string(c) + ": capabilities beyond 255");
      break;
    }
    std::string text = Trim(cap->text);
    ranges.push_back({lo, hi, text.empty() ? channelName : text, cap->Attribute("Preset") ? *cap->Attribute("Preset") : ""});
  }
  // A channel with no usable capability gets one range 0..255.
  if (ranges.empty()) ranges.push_back({0, 255, channelName, {}});

  // Horizontal and vertical movement (codes 1 and 2) rest at 128, the centre; everything else
  // rests at 0.
  const int rest = function == 1 || function == 2 ? 128 : 0;
  // A rest value no capability lists (colour macros from 1 up, say) still rests there.
  const bool covered = std::any_of(ranges.begin(), ranges.end(), [rest](const Cap& r) { return r.from <= rest && rest <= r.to; });
  // The one-value "unlisted" range goes before the first range starting above the rest value, so
  // capabilities listed in ascending order stay in order (colour macros 1..255 with rest 0 get
  // 0..0 in front).
  if (!covered && ranges.size() < 255) {
    const auto at = std::find_if(ranges.begin(), ranges.end(), [rest](const Cap& r) { return r.from > rest; });
    ranges.insert(at, Cap{rest, rest, "unlisted", {}});
  }
  int chosen = -1;
  // find sets chosen only while nothing is chosen yet, so the calls below act as fallbacks in
  // order: shutter preset, then shutter name, then the range holding the rest value, then range 0.
  auto find = [&](auto pred) {
    for (std::size_t i = 0; i < ranges.size() && chosen < 0; ++i)
      if (pred(ranges[i])) chosen = static_cast<int>(i);
  };
  // A shutter or strobe rests open when something else can keep the beam dark, and closed or
  // blacked out when nothing can.
  if (function == 6 || function == 7) {
    if (dimmable) {
      find([](const Cap& r) { return r.preset == "ShutterOpen"; });
      find([](const Cap& r) { return Contains(r.name, "open"); });
    } else {
      find([](const Cap& r) { return r.preset == "ShutterClose"; });
      find([](const Cap& r) { return Contains(r.name, "close") || Contains(r.name, "blackout"); });
    }
  }
  find([rest](const Cap& r) { return r.from <= rest && rest <= r.to; });
  if (chosen < 0) chosen = 0;

  ch.RangeCount = static_cast<i32>(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    ValueRange& r = ch.Ranges[i + 1];
    r.From = ranges[i].from;
    r.To = ranges[i].to;
    // Only a chosen range that contains the rest value rests on it; every other range, the chosen
    // one included when rest lies outside it, takes its From (a chosen shutter "Open" range of
    // 32..63 gets 32, pan's 0..255 gets 128).
    r.Value = static_cast<int>(i) == chosen && rest >= r.From && rest <= r.To ? rest : r.From;
    r.IsDefault = static_cast<int>(i) == chosen;
    // Range names are stored as Windows-1252, at most 35 characters.
    SetChannelEntryName(ch, static_cast<int>(i + 1), Stored(ranges[i].name, 35));
  }
}

// A mode's channel list: the channel name per DMX offset (0-based), gaps left empty.
struct ModeList {
  std::vector<std::optional<std::string>> names;
  std::string error;
};

ModeList ListMode(const XmlElement& mode) {
  ModeList out;
  int next = 0;
  for (const XmlElement* mc : mode.Children("Channel")) {
    int number = next;
    if (const std::string* n = mc->Attribute("Number")) {
      const std::string t = Trim(*n);
      if (t.empty() || t.size() > 3 || !std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) ||
          std::stoi(t) > 511) {
        out.error = "mode channel number \"" + *n + "\" is not 0..511";
        return out;
      }
      number = std::stoi(t);
    }
    next = number + 1;
    if (static_cast<std::size_t>(number) >= out.names.size()) out.names.resize(static_cast<std::size_t>(number) + 1);
    if (out.names[static_cast<std::size_t>(number)]) {
      out.error = "mode channel " + std::to_string(number) + " is given twice";
      return out;
    }
    out.names[static_cast<std::size_t>(number)] = Trim(mc->text);
  }
  return out;
}

struct Fixture {
  XmlElement root;
  std::map<std::string, const XmlElement*> byName;
};

bool ParseFixture(std::string_view xml, Fixture& f, std::string& error) {
  if (!ParseXml(xml, f.root, error)) {
    error = "not a fixture definition: " + error;
    return false;
  }
  if (f.root.name != "FixtureDefinition") {
    error = "not a fixture definition: the document is <" + f.root.name + ">";
    return false;
  }
  for (const XmlElement* ch : f.root.Children("Channel"))
    if (const std::string* n = ch->Attribute("Name")) f.byName.emplace(Trim(*n), ch);
  return true;
}

// Only coarse pan and tilt count; fine channels and names with no matching channel are skipped.
bool ModeHasPanTilt(const Fixture& f, const ModeList& list) {
  bool pan = false, tilt = false;
  for (const auto& n : list.names) {
    if (!n) continue;
    auto it = f.byName.find(*n);
    if (it == f.byName.end()) continue;
    const Kind k = Classify(*it->second).kind;
    pan |= k == Kind::Horizontal;
    tilt |= k == Kind::Vertical;
  }
  return pan && tilt;
}

std::string Text(const XmlElement& root, const char* name) { return root.Child(name) ? Trim(root.Child(name)->text) : ""; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Each mode's channel count is the length of its offset list, gaps included; a fixture without
// modes reports one nameless mode counting every Channel element. One malformed mode fails the
// whole summary.
bool ReadFixtureSummary(std::string_view xml, FixtureSummary& out, std::string& error) {
  Fixture f;
  if (!ParseFixture(xml, f, error)) return false;
  out.maker = Text(f.root, "Manufacturer");
  out.model = Text(f.root, "Model");
  out.type = Text(f.root, "Type");
  out.modes.clear();
  for (const XmlElement* m : f.root.Children("Mode")) {
    const ModeList list = ListMode(*m);
    if (!list.error.empty()) {
      error = list.error;
      return false;
    }
    out.modes.push_back({m->Attribute("Name") ? Trim(*m->Attribute("Name")) : "", static_cast<int>(list.names.size()),
                         ModeHasPanTilt(f, list)});
  }
  if (out.modes.empty()) out.modes.push_back({"", static_cast<int>(f.root.Children("Channel").size()), false});
  return true;
}

// Parses, lists every mode (one malformed mode refuses the import even when another is chosen),
// picks the mode and checks its size; def is changed only after all of these pass.
FixtureImportResult ImportFixture(std::string_view xml, const std::string& modeName, DeviceDefinition& def, bool pictures) {
  FixtureImportResult report;
  auto refuse = [&report](FixtureImportStatus s, std::string why) {
    report.status = s;
    report.error = std::move(why);
    return report;
  };
  Fixture f;
  std::string error;
  if (!ParseFixture(xml, f, error)) return refuse(FixtureImportStatus::Unreadable, error);
  const XmlElement& root = f.root;

  const auto modes = root.Children("Mode");
  std::vector<ModeList> lists;
  for (const XmlElement* m : modes) {
    lists.push_back(ListMode(*m));
    if (!lists.back().error.empty()) return refuse(FixtureImportStatus::Unreadable, lists.back().error);
  }
  auto nameOf = [&](std::size_t i) { return modes[i]->Attribute("Name") ? Trim(*modes[i]->Attribute("Name")) : std::string(); };
  auto fits = [&](std::size_t i) { return lists[i].names.size() <= static_cast<std::size_t>(kDeviceChannels); };

  std::optional<std::size_t> chosen;
  if (!modeName.empty()) {
    std::string names;
    for (std::size_t i = 0; i < modes.size(); ++i) {
      // Names are compared after trimming; when two modes share a name, the later one is chosen.
      if (nameOf(i) == Trim(modeName)) chosen = i;
      names += (names.empty() ? "" : ", ") + Quoted(nameOf(i));
    }
    if (!chosen) return refuse(FixtureImportStatus::UnknownMode, "no mode " + Quoted(modeName) + " (modes: " + (names.empty() ? "none" : names) + ")");
  } else if (!modes.empty()) {
    chosen = 0;
    // A moving head is bought to move: a first mode without Pan and Tilt is rarely the one wanted.
    if (Lower(Text(root, "Type")) == "moving head" && !ModeHasPanTilt(f, lists[0])) {
      std::optional<std::size_t> moving, movingFits;
      for (std::size_t i = 0; i < modes.size(); ++i) {
        if (!ModeHasPanTilt(f, lists[i])) continue;
        if (!moving) moving = i;
        if (!movingFits && fits(i)) movingFits = i;
      }
      if (const auto pick = movingFits ? movingFits : moving) {
        chosen = pick;
        report.notes.push_back("mode " + Quoted(nameOf(0)) + " has no Pan and Tilt: took mode " + Quoted(nameOf(*pick)));
      }
    }
  }

  std::vector<std::optional<std::string>> list;
  if (chosen) {
    report.mode = nameOf(*chosen);
    list = lists[*chosen].names;
  } else {
    report.notes.push_back("the fixture has no modes: its channels are taken in file order");
    for (const XmlElement* ch : root.Children("Channel")) list.push_back(ch->Attribute("Name") ? Trim(*ch->Attribute("Name")) : "");
  }
  // The refusal names the mode with the most channels that still fits, and fills needed, fitMode
  // and fitChannels for the caller.
  if (list.size() > static_cast<std::size_t>(kDeviceChannels)) {
    std::optional<std::size_t> largest;
    for (std::size_t i = 0; i < modes.size(); ++i)
      if (fits(i) && (!largest || lists[i].names.size() > lists[*largest].names.size())) largest = i;
    std::string why = (chosen ? "mode " + Quoted(report.mode) : std::string("the fixture")) + " has " + std::to_string(list.size()) +
                      " channels, a device holds at most 32: ";
    report.needed = static_cast<int>(list.size());
    if (largest) {
      report.fitMode = nameOf(*largest);
      report.fitChannels = static_cast<int>(lists[*largest].names.size());
      why += "the largest mode that fits is " + Quoted(report.fitMode) + " (" + std::to_string(report.fitChannels) + " channels)";
    } else {
      why += "no mode of this fixture fits";
    }
    return refuse(FixtureImportStatus::TooManyChannels, why);
  }

  // Channels, programs and pictures are cleared; the name is the manufacturer and the type the
  // model, with the mode name added only when there is more than one mode.
  def.clearChannels();
  def.clearPrograms();
  def.ChannelPictures.clear();
  def.Picture.clear();
  const std::string maker = Text(root, "Manufacturer");
  const std::string model = Text(root, "Model");
  def.DeviceName.set(Stored(maker.empty() ? "Fixture" : maker, 64));
  std::string type = model.empty() ? "Fixture" : model;
  if (modes.size() > 1 && !report.mode.empty()) type += " (" + report.mode + ")";
  def.DeviceType.set(Stored(type, 64));
  def.ChannelCount = static_cast<i32>(list.size());

  // First pass: what each channel is; the defaults depend on whether anything dims the beam.
  std::vector<const XmlElement*> sources(list.size(), nullptr);
  std::vector<Mapped> mapped(list.size());
  bool dimmable = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    if (auto it = f.byName.find(*list[i]); it != f.byName.end()) sources[i] = it->second;
    if (!sources[i]) continue;
    mapped[i] = Classify(*sources[i]);
    const Kind k = mapped[i].kind;
    // Any dimmer, red, green, blue or white channel, or a plain channel that adds light, makes the
    // device dimmable, which turns shutter defaults to open.
    dimmable |= k == Kind::Dimmer || k == Kind::Red || k == Kind::Green || k == Kind::Blue || k == Kind::White || mapped[i].light;
  }

  // Each red, green, blue or white channel takes the next group of its component: code 11 + 4 ×
  // group + component, so the second red becomes 15 and the first blue 13; a seventh of one
  // component stays plain and glides.
  int colourUse[4] = {0, 0, 0, 0};  // next colour group per component
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int c = static_cast<int>(i + 1);
    ChannelDefinition& ch = def.Channel(c);
    const std::string name = list[i].value_or("");
    const XmlElement* src = sources[i];
    SetChannelEntryName(ch, 0, Stored(list[i] && !name.empty() ? name : "unused", 35));
    // An offset with no channel behind it keeps code 0 and one default range ending at 255, named
    // "unused" when it has no name.
    if (!src) {
      report.unmapped.push_back({c, name, list[i] ? "no channel of that name" : "no channel at this offset"});
      ch.RangeCount = 1;
      ch.Ranges[1].To = 255;
      ch.Ranges[1].IsDefault = 1;
      SetChannelEntryName(ch, 1, Stored(list[i] && !name.empty() ? name : "unused", 35));
      continue;
    }
    const Mapped& m = mapped[i];
    int f = 0;
    bool glide = false;
    switch (m.kind) {
      case Kind::Plain:
        report.unmapped.push_back({c, name, m.why});
        glide = m.glide;
        break;
      case Kind::Horizontal: f = 1; break;
      case Kind::Vertical: f = 2; break;
      case Kind::HorizontalFine: f = 3; break;
      case Kind::VerticalFine: f = 4; break;
      case Kind::Dimmer: f = 5; break;
      case Kind::Strobe: f = 6; break;
      case Kind::Shutter: f = 7; break;
      case Kind::Gobo: f = 8; break;
      case Kind::Colour: f = 10; break;
      case Kind::Red: case Kind::Green: case Kind::Blue: case Kind::White: {
        const int comp = static_cast<int>(m.kind) - static_cast<int>(Kind::Red);
        if (colourUse[comp] >= kColourGroupCount) {
          report.unmapped.push_back({c, name, "more than 6 colour groups"});
          glide = true;
        } else {
          f = 11 + 4 * colourUse[comp]++ + comp;
        }
        break;
      }
    }
    ch.Function = f;
    // Plain channels glide as Classify decided; coded ones follow GlidesByDefault.
    ch.Active = glide || GlidesByDefault(f) ? 1 : 0;
    // Ranges are filled only after Function is known, since the rest value and the shutter choice
    // depend on it.
    FillRanges(*src, name, f, dimmable, ch, c, report);
  }
  if (pictures) GenerateDevicePictures(def);
  return report;
}

FixtureImportResult ImportFixtureFile(const std::string& path, const std::string& mode, DeviceDefinition& def, bool pictures) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  // Reads at most kMaxFixtureFile bytes; a failure without a message from the reader gets a
  // generic one.
  if (!ReadWholeFile(path, bytes, kMaxFixtureFile, &error)) {
    FixtureImportResult r;
    r.status = FixtureImportStatus::Unreadable;
    r.error = error.empty() ? "cannot read (or larger than 4 MB)" : error;
    return r;
  }
  return ImportFixture(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mode, def, pictures);
}

// Gives the Value of the first range in use marked default, clamped to 0..255; 0 when none is
// marked.
int ChannelDefaultValue(const ChannelDefinition& ch) {
  for (int m = 1; m <= RangesInUse(ch); ++m)
    if (ch.Ranges[static_cast<std::size_t>(m)].IsDefault == 1) return std::clamp(ch.Ranges[static_cast<std::size_t>(m)].Value, 0, 255);
  return 0;
}

// Dark when an active dimmer rests at 0, or when a shutter, strobe, gobo, colour macro or plain
// channel rests on a range named closed or blackout. It is also dark when the device has intensity
// channels and all of them rest at 0: an RGB device whose three colours rest at 0 is dark, and a
// device with neither is not.
bool DefaultsAreDark(const DeviceDefinition& def) {
  bool intensities = false, allZero = true;
  for (int c = 1; c <= std::clamp(def.ChannelCount, 0, kDeviceChannels); ++c) {
    const ChannelDefinition& ch = def.Channel(c);
    const int v = ChannelDefaultValue(ch);
    if (ch.Function == 5 && ch.Active == 1 && v == 0) return true;
    if (ch.Function == 5 || (ch.Function >= 11 && ch.Function <= 34)) {
      intensities = true;
      allZero &= v == 0;
    }
    // A shutter, strobe, gobo, colour macro or plain channel resting closed or blacked out
    // (a colour macro resting "off" as well; a strobe "off" still lets light through).
    if (ch.Function == 0 || (ch.Function >= 6 && ch.Function <= 8) || ch.Function == 10)
      for (int m = 1; m <= RangesInUse(ch); ++m) {
        if (ch.Ranges[static_cast<std::size_t>(m)].IsDefault != 1) continue;
        const std::string n = Lower(ChannelEntryName(ch, m));
        // Only a colour macro's range named "off" counts as dark; a strobe "off" does not.
        const bool off = ch.Function == 10 && (n == "off" || n.starts_with("off "));
        if (off || n.find("close") != std::string::npos || n.find("blackout") != std::string::npos) return true;
      }
  }
  return intensities && allZero;
}

}  // namespace vdj
