// Device files and output plug-ins for the engine subcommand.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "model/show.h"

namespace vdjtool {

// Loads a device file into a slot; throws UsageError with the reason when it cannot.
void LoadToolDevice(vdj::Show& show, int slot, const std::string& file);

// Output plug-ins loaded from a folder for the length of the run.
struct ToolPlugins {
  std::shared_ptr<void> holder;
};
ToolPlugins LoadToolPlugins(const std::string& dir, vdj::Engine& engine);

}  // namespace vdjtool
