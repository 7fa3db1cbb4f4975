// Output plug-ins for vdj-tool engine, loaded through the console's plug-in host.
#include <filesystem>
#include <iostream>

#include "output/plugin_host.h"
#include "subcommand.h"
#include "tool_devices.h"

namespace vdjtool {
namespace {

// Keeps the host for the run; at the end the engine lets go and every plug-in flushes and stops.
struct PluginRun {
  explicit PluginRun(vdj::Engine& e) : engine(e), host(statusFlags) {}
  ~PluginRun() {
    host.DetachFrom(engine);
    host.Shutdown();
  }
  vdj::Engine& engine;
  vdj::Arr1<vdj::u8, vdj::kStatusFlags> statusFlags{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  vdj::PluginHost host;
};

}  // namespace

ToolPlugins LoadToolPlugins(const std::string& dir, vdj::Engine& engine) {
  if (dir.empty()) return {};
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) throw UsageError{"plug-in folder " + dir + " does not exist"};

  auto run = std::make_shared<PluginRun>(engine);
  run->host.LoadPluginFolder(dir);
  std::string errors;
  for (const vdj::PluginMessage& m : run->host.TakeMessages()) {
    if (run->host.PluginCount() == -1)
      errors += "\n" + m.Text;
    else
      std::cerr << "vdj-tool: " << m.Text << "\n";
  }
  if (run->host.PluginCount() == -1)
    throw UsageError{"the plug-ins of " + dir + " were rejected (every one must be of group \"Output\" " +
                     "with version identifier \"4.x.x\"):" + errors};
  for (int k = 0; k < run->host.PluginCount(); ++k) {
    const vdj::PluginSlot& s = run->host.Slot(k);
    std::cerr << "vdj-tool: plug-in " << s.PluginName << " (" << s.PluginCaption << " " << s.PluginVersion
              << ") from " << s.Path << "\n";
  }
  run->host.AttachTo(engine);
  return {run};
}

}  // namespace vdjtool
