// Channel overview: one pass over the patch per DMX channel, conflicts marked in red.
#include "console/channel_overview.h"

#include <algorithm>
#include <cstdio>

#include "storage/text_1252.h"

namespace vdj {
namespace {

// Pads to three digits: 7 gives "007", 512 gives "512".
std::string Three(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

// Only these four characters are replaced. The text goes into a paragraph body, so these are all
// the characters that matter there.
std::string HtmlEscape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

// State of one channel while its lines are added.
class ChannelLines {
 public:
  // orange is shared by every channel, so the shading alternates from line to line over the whole
  // list, not within each channel.
  ChannelLines(ChannelOverview& out, bool& orange, int address)
      : out_(out), orange_(orange), address_(address), addressText_("DMX Address-> " + Three(address)) {}

  // A second claim turns the channel red and marks it, unless the line only copies another channel.
  void Claim(bool link) {
    // A linked line turns blue even after red, and its colour stays for the channel's later lines.
    // Add sets claimed_ only after Claim has run, so the first line of a channel is never red.
    if (link) {
      colour_ = OverviewColour::Blue;
    } else if (claimed_) {
      colour_ = OverviewColour::Red;
      mark_ = "Error";
      // One conflict anywhere marks the whole overview.
      out_.Conflict = true;
    }
  }

  void Add(const std::string& linkText, const std::string& kind, const std::string& index, const std::string& name) {
    std::string text = addressText_ + linkText + '\t' + kind + '\t' + index + '\t' + name + '\t' + mark_ + "\t-";
    out_.Lines.push_back({address_, std::move(text), colour_, orange_});
    // Each line takes the other shading from the one before it.
    orange_ = !orange_;
    claimed_ = true;
  }

 private:
  ChannelOverview& out_;
  bool& orange_;
  int address_;
  std::string addressText_;
  OverviewColour colour_ = OverviewColour::Black;
  std::string mark_;
  bool claimed_ = false;
};

std::string Indexed(int i) { return "[" + std::to_string(i) + "]"; }
std::string Named(const std::string& cp1252) { return "-   " + Cp1252ToUtf8(cp1252); }

}  // namespace

ChannelOverview BuildChannelOverview(const Show& show) {
  const ProjectRecord& prj = show.Project();
  ChannelOverview out;
  bool orange = false;
  // Fog first channel 0 means "not patched"; without this check channels 1..count-1 would be listed.
  const int fogFirst = prj.Fog.FogFirstChannel;
  // When the fog's first channel is unpatched, the count is 0, so the fog range check never
  // matches.
  const int fogCount = fogFirst > 0 ? std::clamp(prj.Fog.FogChannelCount, 0, kFogChannelsMax) : 0;
  for (int a = 1; a <= kUniverseSize; ++a) {
    ChannelLines ch(out, orange, a);
    for (int i = 1; i <= kSliders; ++i) {
      const SliderRecord& s = prj.Sliders[static_cast<std::size_t>(i)];
      if (s.DmxChannel != a) continue;
      ch.Claim(false);
      ch.Add("", "Fade ->", Indexed(i), Named(s.Name.str()));
    }
    for (int d = 1; d <= kDeviceSlots; ++d) {
      const DeviceSlot& slot = prj.DeviceSlots[static_cast<std::size_t>(d)];
      // The channel count is capped at kDeviceChannels, so ChannelPatch is read only within that
      // size.
      const int count = std::min(show.Device(d).ChannelCount, kDeviceChannels);
      if (slot.DmxStart <= 0 || count <= 0 || a < slot.DmxStart || a > slot.DmxStart + count - 1) continue;
      // c is 1-based within the device: with DmxStart 10 and 4 channels, the range is 10..13, and
      // address 12 gives c = 3.
      const int c = a - slot.DmxStart + 1;
      const int link = slot.ChannelPatch[static_cast<std::size_t>(c)].LinkSource;
      ch.Claim(link > 0);
      // A linked channel shows its source as " / 007", for example, beside the address.
      ch.Add(link > 0 ? " / " + Three(link) : "", "Device ->", Indexed(d), Named(slot.DeviceName.str()));
    }
    for (int k = 1; k <= kSwitches; ++k) {
      const SwitchChannel& sw = prj.SwitchChannels[static_cast<std::size_t>(k)];
      if (sw.DmxChannel != a) continue;
      ch.Claim(false);
      ch.Add("", "Switch ->", Indexed(k), Named(sw.Name.str()));
    }
    // The fog covers first..first+count-1; with first 20 and count 3, that is 20, 21 and 22.
    if (fogCount > 0 && a >= fogFirst && a < fogFirst + fogCount) {
      ch.Claim(false);
      ch.Add("", "Fog Machine", "", "");
    }
  }
  return out;
}

std::string ChannelOverviewHtml(const ChannelOverview& overview, bool dark) {
  std::string html;
  // 220 bytes per line is an estimate of the markup and text, made to avoid reallocating the
  // string.
  html.reserve(overview.Lines.size() * 220 + 64);
  html += "<html><body>";
  for (const OverviewLine& line : overview.Lines) {
    // Every pair reads at least 4.5:1; pure red on the peach rows would not. Dark schemes get dim rows
    // in the same two hues with light text, so the list does not glare beside the dark panels.
    const char* fg = nullptr;
    const char* bg = nullptr;
    if (dark) {
      fg = line.Colour == OverviewColour::Red ? "#ff8a7a" : line.Colour == OverviewColour::Blue ? "#8ab8ff" : "#e4e6ea";
      bg = line.Orange ? "#3a2b1e" : "#1c2838";
    } else {
      fg = line.Colour == OverviewColour::Red ? "#b00000" : line.Colour == OverviewColour::Blue ? "#0000ff" : "#000000";
      bg = line.Orange ? "#fddbb9" : "#d2e9ff";  // (253,219,185) and (210,233,255)
    }
    html += "<p style=\"margin:0; white-space:pre; background-color:";
    html += bg;
    html += "; color:";
    html += fg;
    html += "; font-family:'MS Sans Serif'; font-size:" + std::to_string(kOverviewFontPoints) + "pt;\">";
    html += HtmlEscape(line.Text);
    html += "</p>";
  }
  html += "</body></html>";
  return html;
}

ChannelOverview RebuildChannelOverview(Show& show) {
  ChannelOverview overview = BuildChannelOverview(show);
  // Flag 2 is 1 only when the rebuilt list has no conflict.
  show.Console.StatusFlags[2] = overview.Conflict ? 0 : 1;
  return overview;
}

int FirstFreeAddress(const Show& show, int width, int ownSlot) {
  const ProjectRecord& prj = show.Project();
  // Indexed by address; index 0 is never set, and take bounds every index to 1..kUniverseSize.
  std::array<bool, kUniverseSize + 2> used{};
  auto take = [&](int first, int count) {
    // Unpatched entries (address 0) and zero counts mark nothing, because the loop starts at 1 and
    // stops at first+count.
    for (int a = std::max(first, 1); a < first + count && a <= kUniverseSize; ++a) used[static_cast<std::size_t>(a)] = true;
  };
  for (int i = 1; i <= kSliders; ++i) take(prj.Sliders[static_cast<std::size_t>(i)].DmxChannel, 1);
  for (int k = 1; k <= kSwitches; ++k) take(prj.SwitchChannels[static_cast<std::size_t>(k)].DmxChannel, 1);
  if (prj.Fog.FogFirstChannel > 0) take(prj.Fog.FogFirstChannel, std::clamp(prj.Fog.FogChannelCount, 0, kFogChannelsMax));
  for (int d = 1; d <= kDeviceSlots; ++d) {
    const DeviceSlot& slot = prj.DeviceSlots[static_cast<std::size_t>(d)];
    // The caller's own slot is left out, so a device can be given back the range it already holds.
    if (d == ownSlot || slot.DmxStart <= 0) continue;
    take(slot.DmxStart, std::clamp(show.Device(d).ChannelCount, 0, kDeviceChannels));
  }
  // A width below 1 is treated as 1.
  width = std::max(width, 1);
  // run counts free channels since the last used one: with 1..3 used and width 2, address 4 gives
  // run 1 and address 5 gives run 2, so the result is 4.
  for (int start = 1, run = 0, a = 1; a <= kUniverseSize; ++a) {
    if (used[static_cast<std::size_t>(a)]) {
      run = 0;
      start = a + 1;
    } else if (++run == width) {
      return start;
    }
  }
  return 0;
}

}  // namespace vdj
