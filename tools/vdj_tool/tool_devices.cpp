// Device files and plug-ins for vdj-tool engine.
#include "tool_devices.h"

#include "subcommand.h"

namespace vdjtool {

void LoadToolDevice(vdj::Show&, int, const std::string& file) {
  throw UsageError{"cannot load device file " + file + ": this build reads no device files yet"};
}

ToolPlugins LoadToolPlugins(const std::string& dir, vdj::Engine&) {
  if (!dir.empty()) throw UsageError{"cannot load plug-ins from " + dir + ": this build has no plug-in host yet"};
  return {};
}

}  // namespace vdjtool
