// Device definitions from descriptions, the function code names and the glide rule.
#include "devices/device_builder.h"

#include <algorithm>

#include "devices/pictures.h"
#include "storage/device_file.h"

namespace vdj {

// The list is built once, on first use: codes 0..10 by name, then codes 11..34 as six colour
// groups of red, green, blue and white, group k/4+1 and component k%4 (k 5 gives code 16, "Colour
// group 2 green").
const std::vector<FunctionCodeInfo>& FunctionCodes() {
  static const std::vector<FunctionCodeInfo> codes = [] {
    std::vector<FunctionCodeInfo> v = {{0, "none"},       {1, "Tilt (horizontal, X)"}, {2, "Pan (vertical, Y)"},
                                       {3, "Tilt fine"},  {4, "Pan fine"},             {5, "Dimmer"},
                                       {6, "Strobe"},     {7, "Shutter"},              {8, "Gobo"},
                                       {9, "Fade"},       {10, "Colour wheel"}};
    static const char* const comp[4] = {"red", "green", "blue", "white"};
    // Static, so the c_str pointers stored in the list stay valid for the whole program; strings
    // local to the lambda would be gone once it returned.
    static std::string names[24];
    for (int k = 0; k < 24; ++k) {
      names[k] = "Colour group " + std::to_string(k / 4 + 1) + " " + comp[k % 4];
      v.push_back({11 + k, names[k].c_str()});
    }
    return v;
  }();
  return codes;
}

// Searches the list in order; a code outside it gets "code N" rather than an empty name.
std::string FunctionCodeName(int code) {
  for (const FunctionCodeInfo& f : FunctionCodes())
    if (f.code == code) return f.name;
  return "code " + std::to_string(code);
}

// Codes 1, 2, 5 and 11..34 glide; the fine bytes 3 and 4, strobe, shutter, gobo, fade, colour
// wheel, 0 and anything above 34 do not.
bool GlidesByDefault(int function) { return function == 1 || function == 2 || function == 5 || (function >= 11 && function <= 34); }

// The range takes RangeDescription's defaults of 0..255 and is marked default; the value is
// clamped, so 300 rests at 255 and -5 at 0.
ChannelDescription SimpleChannel(const std::string& name, int function, int defaultValue, bool glide) {
  ChannelDescription c;
  c.name = name;
  c.function = function;
  c.active = glide;
  RangeDescription r;
  r.name = name;
  r.value = std::clamp(defaultValue, 0, 255);
  r.isDefault = true;
  c.ranges.push_back(r);
  return c;
}

// Every limit is checked before the first field of def is written, so a refused description
// returns its message and leaves def untouched; only the first fault found is reported.
std::string BuildDevice(const DeviceDescription& d, DeviceDefinition& def) {
  auto fits = [](const std::string& s, std::size_t max) { return s.size() <= max; };
  if (!fits(d.deviceName, 64) || !fits(d.deviceType, 64)) return "DESC: names hold at most 64 characters";
  if (!fits(d.infoText1, 32) || !fits(d.infoText2, 32)) return "DESC: info texts hold at most 32 characters";
  if (d.generatePictures && (!d.picture.empty() || !d.channelPictures.empty()))
    return "DESC: GeneratePictures replaces Picture and ChannelPictures: give one or the other";
  if (d.channels.size() > static_cast<std::size_t>(kDeviceChannels)) return "Channels: at most 32";
  for (std::size_t i = 0; i < d.channels.size(); ++i) {
    const ChannelDescription& c = d.channels[i];
    const std::string where = "channel " + std::to_string(i + 1);
    if (!fits(c.name, 35)) return where + ": the name is longer than 35 characters";
    if (c.function < 0 || c.function > 255) return where + ": Function must be 0..255";
    if (c.ranges.size() > 255) return where + ": at most 255 ranges";
    for (std::size_t m = 0; m < c.ranges.size(); ++m) {
      const RangeDescription& r = c.ranges[m];
      const std::string rw = where + " range " + std::to_string(m + 1);
      if (!fits(r.name, 35)) return rw + ": the name is longer than 35 characters";
      if (r.from < 0 || r.from > 255 || r.to < 0 || r.to > 255 || r.value < 0 || r.value > 255)
        return rw + ": From, To and Value must be 0..255";
      if (r.to < r.from) return rw + ": To is below From";
    }
  }
  for (std::size_t i = 0; i < d.programs.size(); ++i) {
    const ProgramDescription& p = d.programs[i];
    const std::string where = "program " + std::to_string(p.number);
    // Program numbers must be below kMaxPrograms; a duplicate is found by comparing each program
    // with all earlier ones, so the later of the two is named.
    if (p.number < 0 || p.number >= kMaxPrograms) return "Programs: Program must be 0..999";
    for (std::size_t j = 0; j < i; ++j)
      if (d.programs[j].number == p.number) return where + ": is given twice";
    if (p.steps.size() > static_cast<std::size_t>(kMaxSteps - 1)) return where + ": at most 999 steps";
    for (std::size_t s = 0; s < p.steps.size(); ++s)
      if (p.steps[s].size() > static_cast<std::size_t>(kDeviceChannels))
        return where + " step " + std::to_string(s + 1) + ": must list at most 32 values";
  }

  def.DeviceName.set(d.deviceName);
  def.DeviceType.set(d.deviceType);
  def.InfoValue = d.infoValue;
  def.InfoText1.set(d.infoText1);
  def.InfoText2.set(d.infoText2);
  // The four info integers go into slots 1..4 of InfoInts, the same 1-based numbering channels and
  // ranges use.
  for (int k = 0; k < 4; ++k) def.InfoInts[k + 1] = d.infoInts[k];
  def.Picture = d.picture;
  def.ChannelPictures = d.channelPictures;
  def.ChannelCount = static_cast<i32>(d.channels.size());
  for (std::size_t i = 0; i < d.channels.size(); ++i) {
    const ChannelDescription& c = d.channels[i];
    // Entry 0 of a channel's names is the channel's own name; entries 1..n are its range names, in
    // step with Ranges[1..n].
    ChannelDefinition& ch = def.Channel(static_cast<int>(i + 1));
    SetChannelEntryName(ch, 0, c.name);
    ch.Function = c.function;
    ch.Active = c.active ? 1 : 0;
    ch.Picture = c.picture;
    ch.RangeCount = static_cast<i32>(c.ranges.size());
    for (std::size_t m = 0; m < c.ranges.size(); ++m) {
      const RangeDescription& r = c.ranges[m];
      ValueRange& v = ch.Ranges[m + 1];
      SetChannelEntryName(ch, static_cast<int>(m + 1), r.name);
      v.From = r.from;
      v.To = r.to;
      v.Value = r.value;
      v.Picture = r.picture;
      v.IsDefault = r.isDefault ? 1 : 0;
    }
  }
  // Pictures are generated only after the channels are filled, so the generator sees the new
  // channels.
  if (d.generatePictures) GenerateDevicePictures(def);
  for (const ProgramDescription& p : d.programs) {
    Program& pr = def.mutableProgram(p.number);
    pr.StepCount = static_cast<i32>(p.steps.size());
    for (std::size_t s = 0; s < p.steps.size(); ++s)
      for (std::size_t c = 0; c < p.steps[s].size(); ++c)
        pr.StepValue(static_cast<int>(s + 1), static_cast<int>(c + 1)) = p.steps[s][c];
  }
  return {};
}

// ASCII letters, digits, '-' and '_' are kept; any other character turns into one '_', with runs
// of them merged. UTF-8 continuation bytes (0x80..0xBF) add nothing, so a multi-byte character
// also gives a single '_'. For example, "Spot 250 (LED)" becomes "Spot_250_LED.VTDJ".
std::string DeviceFileNameFor(const std::string& utf8Name) {
  std::string out;
  for (unsigned char ch : utf8Name) {
    const bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
    if (keep)
      out += static_cast<char>(ch);
    else if (ch < 0x80 || ch >= 0xC0)  // one '_' per character, also for a multi-byte one
      if (out.empty() || out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  while (!out.empty() && out.front() == '_') out.erase(out.begin());
  // The name is cut to 100 bytes, and a name with nothing left falls back to "device", so the
  // result is never just ".VTDJ".
  if (out.size() > 100) out.resize(100);
  if (out.empty()) out = "device";
  return out + ".VTDJ";
}

}  // namespace vdj
