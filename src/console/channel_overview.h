// The "Channel Overview" page: what is patched on each DMX channel, and the address-conflict status.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/show.h"

namespace vdj {

// Tab stops of the list, in pixels of the box.
inline constexpr std::array<int, 6> kOverviewTabStops{200, 280, 320, 680, 800, 1000};
inline constexpr int kOverviewFontPoints = 14;

enum class OverviewColour { Black, Red, Blue };

// One line of the list; Text holds its fields separated by tabs, in UTF-8.
struct OverviewLine {
  int Address = 0;
  std::string Text;
  OverviewColour Colour = OverviewColour::Black;
  bool Orange = false;  // shading: light blue when false
};

struct ChannelOverview {
  std::vector<OverviewLine> Lines;
  bool Conflict = false;  // some channel is claimed twice
};

// The list for channels 1..512, sliders, devices, switches and fog in that order per channel.
ChannelOverview BuildChannelOverview(const Show& show);
// The list as rich text (one paragraph per line, tabs kept).
std::string ChannelOverviewHtml(const ChannelOverview& overview, bool dark = false);
// RebuildChannelOverview: builds the list and sets StatusFlags[2] (1 = no conflict, 0 = conflict).
ChannelOverview RebuildChannelOverview(Show& show);

// The lowest DMX start address whose `width` channels no slider, switch, fog machine or device slot
// other than `ownSlot` uses; 0 when no such range is left in 1..512.
int FirstFreeAddress(const Show& show, int width, int ownSlot);

}  // namespace vdj
