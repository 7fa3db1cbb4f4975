// Start-up of the live show: what the console, the main window and the controller window set when created.
#pragma once

#include "model/show.h"

namespace vdj {

// Number of patched sliders in console group g (1..3).
int GroupSize(const ProjectRecord& p, int g);

// Console, group and scene-set start values; the show always starts in standby.
void ConsoleStartup(Show& show);

// The controller window's per-slot start-up, after the device files are loaded.
void ControllerStartup(Show& show);

// Both, in the order the main window creates its windows.
inline void ShowStartup(Show& show) {
  ConsoleStartup(show);
  ControllerStartup(show);
}

}  // namespace vdj
