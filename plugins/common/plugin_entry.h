// What each output plug-in provides to the shared entry points of plugin_entry.cpp.
#pragma once

#include "frame_sender.h"

namespace vdjplug {

FrameSender& PluginSender();
const char* PluginName();     // also the settings file name
const char* PluginCaption();  // shown in the console's plug-in grid

// Shows the set-up dialog of the plug-in whose sender is given (Qt builds only); no-op without a
// QApplication.
void ShowSetupDialog(FrameSender& sender, const char* caption);

}  // namespace vdjplug
