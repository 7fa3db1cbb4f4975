// Channel overview: line texts, colours, shading and the address-conflict status per patch situation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <functional>
#include <memory>

#include "console/channel_overview.h"

using namespace vdj;

namespace {

// Starts from a new project and unpatches every slider, device slot, switch channel and the fog
// machine by setting their addresses to 0, so each case sees only what it patches itself.
std::unique_ptr<Show> EmptyPatch() {
  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  ProjectRecord& p = show->Project();
  for (auto& s : p.Sliders) s.DmxChannel = 0;
  for (auto& d : p.DeviceSlots) d.DmxStart = 0;
  for (auto& w : p.SwitchChannels) w.DmxChannel = 0;
  p.Fog.FogFirstChannel = 0;
  p.Fog.FogChannelCount = 0;
  return show;
}

// Patches device slot d: the name and start address go into the project and the channel count into
// the loaded device; a count of 0 stands for a device whose definition is not loaded.
void Device(Show& show, int d, const char* name, int start, int count) {
  show.Project().DeviceSlots[static_cast<std::size_t>(d)].DeviceName.set(name);
  show.Project().DeviceSlots[static_cast<std::size_t>(d)].DmxStart = start;
  show.Device(d).ChannelCount = count;
}

struct Expected {
  int address;
  const char* text;
  OverviewColour colour;
};

struct Situation {
  const char* name;
  std::function<void(Show&)> patch;
  std::vector<Expected> lines;
  // conflict is the overview's expected Conflict; the status flag checked below must read the
  // opposite.
  bool conflict;
};

}  // namespace

// In these cases lines come in address order, with the slider before the device and the switch
// before the fog on a shared address; a later plain user of an address gets "Error" in red and
// makes a conflict.
TEST(ChannelOverview, PatchSituations) {
  using C = OverviewColour;
  const std::vector<Situation> table = {
      {"nothing patched", [](Show&) {}, {}, false},
      {"two sliders on channel 5",
       [](Show& s) {
         s.Project().Sliders[1].Name.set("Front L");
         s.Project().Sliders[1].DmxChannel = 5;
         s.Project().Sliders[2].Name.set("Front R");
         s.Project().Sliders[2].DmxChannel = 5;
       },
       {{5, "DMX Address-> 005\tFade ->\t[1]\t-   Front L\t\t-", C::Black},
        {5, "DMX Address-> 005\tFade ->\t[2]\t-   Front R\tError\t-", C::Red}},
       true},
      {"link source channel on a used channel is blue and no conflict",
       [](Show& s) {
         s.Project().Sliders[3].Name.set("Par");
         s.Project().Sliders[3].DmxChannel = 21;
         Device(s, 2, "Spot", 20, 3);
         // ChannelPatch[2] is the Spot's channel on address 21, where slider 3 also sits; its link
         // source 7 shows as "021 / 007" in blue and is not counted as a conflict.
         s.Project().DeviceSlots[2].ChannelPatch[2].LinkSource = 7;
       },
       {{20, "DMX Address-> 020\tDevice ->\t[2]\t-   Spot\t\t-", C::Black},
        {21, "DMX Address-> 021\tFade ->\t[3]\t-   Par\t\t-", C::Black},
        {21, "DMX Address-> 021 / 007\tDevice ->\t[2]\t-   Spot\t\t-", C::Blue},
        {22, "DMX Address-> 022\tDevice ->\t[2]\t-   Spot\t\t-", C::Black}},
       false},
      {"fog machine at 10 with 3 channels",
       [](Show& s) {
         s.Project().Fog.FogFirstChannel = 10;
         s.Project().Fog.FogChannelCount = 3;
       },
       {{10, "DMX Address-> 010\tFog Machine\t\t\t\t-", C::Black},
        {11, "DMX Address-> 011\tFog Machine\t\t\t\t-", C::Black},
        {12, "DMX Address-> 012\tFog Machine\t\t\t\t-", C::Black}},
       false},
      {"fog on a switch channel: red stays, next channel black again",
       [](Show& s) {
         s.Project().SwitchChannels[4].Name.set("Strobe");
         s.Project().SwitchChannels[4].DmxChannel = 512;
         s.Project().Fog.FogFirstChannel = 511;
         // Five fog channels from 511 list only 511 and 512, the end of the universe, and the fog
         // line on 512 that follows the switch is the error.
         s.Project().Fog.FogChannelCount = 5;
       },
       {{511, "DMX Address-> 511\tFog Machine\t\t\t\t-", C::Black},
        {512, "DMX Address-> 512\tSwitch ->\t[4]\t-   Strobe\t\t-", C::Black},
        {512, "DMX Address-> 512\tFog Machine\t\t\tError\t-", C::Red}},
       true},
      {"fog with first channel 0 is not patched",
       [](Show& s) { s.Project().Fog.FogChannelCount = 3; }, {}, false},
      {"device without a loaded definition lists nothing",
       [](Show& s) { Device(s, 1, "Empty", 1, 0); }, {}, false},
      {"an error after a link keeps the error red and marked",
       [](Show& s) {
         Device(s, 1, "Wash", 30, 1);
         s.Project().DeviceSlots[1].ChannelPatch[1].LinkSource = 12;
         // Wash's linked channel on 30 does not stop Scan's plain channel on 30 from being an
         // error.
         Device(s, 3, "Scan", 30, 1);
       },
       {{30, "DMX Address-> 030 / 012\tDevice ->\t[1]\t-   Wash\t\t-", C::Blue},
        {30, "DMX Address-> 030\tDevice ->\t[3]\t-   Scan\tError\t-", C::Red}},
       true},
  };
  for (const Situation& sit : table) {
    SCOPED_TRACE(sit.name);
    auto show = EmptyPatch();
    show->Console.StatusFlags[2] = sit.conflict ? 1 : 0;  // the rebuild must overwrite it
    sit.patch(*show);
    const ChannelOverview o = RebuildChannelOverview(*show);
    ASSERT_EQ(o.Lines.size(), sit.lines.size());
    for (std::size_t i = 0; i < sit.lines.size(); ++i) {
      EXPECT_EQ(o.Lines[i].Address, sit.lines[i].address);
      EXPECT_EQ(o.Lines[i].Text, sit.lines[i].text);
      EXPECT_EQ(o.Lines[i].Colour, sit.lines[i].colour) << i;
      EXPECT_EQ(o.Lines[i].Orange, i % 2 == 1) << "shading alternates from light blue";
    }
    EXPECT_EQ(o.Conflict, sit.conflict);
    // Status flag 2 is 1 when there is no conflict and 0 when there is, the inverse of Conflict.
    EXPECT_EQ(show->Console.StatusFlags[2], sit.conflict ? 0 : 1);
  }
}

TEST(ChannelOverview, HtmlKeepsTabsShadesAndEscapesNames) {
  auto show = EmptyPatch();
  show->Project().Sliders[1].Name.set("A<b>&\xE9");  // Windows-1252 e acute
  show->Project().Sliders[1].DmxChannel = 1;
  show->Project().Sliders[2].DmxChannel = 1;
  const std::string html = ChannelOverviewHtml(BuildChannelOverview(*show));
  // Names are HTML-escaped and converted from Windows-1252 to UTF-8 (0xE9 becomes C3 A9); the
  // second slider's row, the error, takes the orange shade with red ink.
  EXPECT_NE(html.find("DMX Address-&gt; 001\tFade -&gt;\t[1]\t-   A&lt;b&gt;&amp;\xC3\xA9\t\t-</p>"), std::string::npos);
  EXPECT_NE(html.find("background-color:#d2e9ff; color:#000000"), std::string::npos);
  EXPECT_NE(html.find("background-color:#fddbb9; color:#b00000"), std::string::npos);
  // white-space:pre keeps the tabs that separate the columns.
  EXPECT_NE(html.find("white-space:pre"), std::string::npos);
}

TEST(ChannelOverview, FirstFreeAddressForANewDevice) {
  struct Case {
    const char* name;
    std::function<void(Show&)> patch;
    // width is the number of channels needed and ownSlot is the slot being placed, whose present
    // range counts as free; 0 means nothing fits.
    int width, ownSlot, expected;
  };
  const std::vector<Case> table = {
      {"empty universe", [](Show&) {}, 6, 1, 1},
      {"slot 1 uses 1..8", [](Show& s) { Device(s, 1, "Spot", 1, 8); }, 4, 2, 9},
      {"the own slot's old range is free again", [](Show& s) { Device(s, 1, "Spot", 1, 8); }, 4, 1, 1},
      {"a gap too small is skipped",
       [](Show& s) {
         Device(s, 1, "A", 1, 8);
         Device(s, 2, "B", 12, 4);
       },
       4, 3, 16},
      {"a gap that fits exactly is taken",
       [](Show& s) {
         Device(s, 1, "A", 1, 8);
         Device(s, 2, "B", 13, 4);
       },
       4, 3, 9},
      {"sliders, switches and fog count",
       [](Show& s) {
         s.Project().Sliders[1].DmxChannel = 1;
         s.Project().SwitchChannels[1].DmxChannel = 3;
         s.Project().Fog.FogFirstChannel = 5;
         s.Project().Fog.FogChannelCount = 2;
       },
       2, 1, 7},
      {"an unpatched slot takes nothing", [](Show& s) { Device(s, 1, "Spot", 0, 8); }, 8, 2, 1},
      {"the last channels of the universe",
       [](Show& s) {
         for (int d = 1; d <= 15; ++d) Device(s, d, "W", 1 + 32 * (d - 1), 32);
         // Slots 1 to 15 fill 1..480 and slot 16 takes 481..508, leaving 509..512 for four
         // channels.
         Device(s, 16, "W", 481, 28);  // 509..512 stay free
       },
       4, 17, 509},
      {"nothing left that fits",
       [](Show& s) {
         // Sixteen slots of 32 fill all 512 channels, so not even one channel is free.
         for (int d = 1; d <= 16; ++d) Device(s, d, "W", 1 + 32 * (d - 1), 32);
       },
       1, 17, 0},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    auto show = EmptyPatch();
    c.patch(*show);
    EXPECT_EQ(FirstFreeAddress(*show, c.width, c.ownSlot), c.expected);
  }
}

// Text on its row at least 4.5:1 (WCAG), in the light rows and the dark schemes' rows.
TEST(ChannelOverview, EveryRowReadsInLightAndDarkSchemes) {
  auto show = EmptyPatch();
  show->Project().Sliders[1].DmxChannel = 1;
  show->Project().Sliders[2].DmxChannel = 1;
  // Sliders 1 and 2 share channel 1, which gives an error row, and slider 3 adds a plain row after
  // it.
  show->Project().Sliders[3].DmxChannel = 3;
  // Relative luminance as WCAG defines it: each #rrggbb pair is linearised and weighted by the
  // sRGB coefficients.
  auto luminance = [](const std::string& hex) {
    double l = 0;
    const double weight[] = {0.2126, 0.7152, 0.0722};
    for (int k = 0; k < 3; ++k) {
      const double v = std::stoi(hex.substr(1 + 2 * k, 2), nullptr, 16) / 255.0;
      l += weight[k] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return l;
  };
  for (bool dark : {false, true}) {
    const std::string html = ChannelOverviewHtml(BuildChannelOverview(*show), dark);
    int rows = 0;
    for (std::size_t at = html.find("background-color:"); at != std::string::npos;
         at = html.find("background-color:", at + 1), ++rows) {
      // 17 is the length of "background-color:", so the seven characters after it are the row's
      // #rrggbb; the next "color:" after it is the ink, read the same way.
      const std::string back = html.substr(at + 17, 7);
      const std::size_t c = html.find("color:", at + 17);
      const std::string ink = html.substr(c + 6, 7);
      const double a = luminance(back), b = luminance(ink);
      // This is the WCAG contrast ratio: the lighter luminance plus 0.05 over the darker plus
      // 0.05.
      EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5) << ink << " on " << back << (dark ? " dark" : "");
    }
    // More than one row means that both alternating shades were checked.
    EXPECT_GT(rows, 1);
  }
}
