// Device files for vdj-tool engine (plug-ins: tool_plugins.cpp).
#include "tool_devices.h"

#include "storage/device_file.h"
#include "subcommand.h"

namespace vdjtool {

void LoadToolDevice(vdj::Show& show, int slot, const std::string& file) {
  const vdj::DeviceLoadResult r = vdj::LoadDeviceFile(file, show, slot);
  if (!r.loaded()) throw UsageError{"cannot load device file " + file + ": " + r.message};
}

}  // namespace vdjtool
