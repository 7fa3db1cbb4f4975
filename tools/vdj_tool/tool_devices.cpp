// Device files for vdj-tool engine (plug-ins: tool_plugins.cpp).
#include "tool_devices.h"

#include "subcommand.h"

namespace vdjtool {

void LoadToolDevice(vdj::Show&, int, const std::string& file) {
  throw UsageError{"cannot load device file " + file + ": this build reads no device files yet"};
}

}  // namespace vdjtool
