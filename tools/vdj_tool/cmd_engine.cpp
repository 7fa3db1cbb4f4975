// vdj-tool engine: the console's engine without a window.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "console/startup.h"
#include "engine/engine.h"
#include "state_json.h"
#include "storage/project_file.h"
#include "subcommand.h"
#include "tool_devices.h"

namespace vdjtool {
namespace {

// Help text for the engine subcommand; on --help it is followed by StateKeysHelp(), which
// describes the keys STATE.json can hold.
constexpr const char* kHelp =
    R"(usage: vdj-tool engine [--project FILE [--index I]] [--device SLOT=FILE]...
                       [--state STATE.json] [--ticks N] [--plugins DIR] [--realtime]

Builds a show, loads project record I (default 0) of the project file and the
device files into their slots (1..32), starts the console as the program does
(standby on, masters 255, speeds 50, device start-up), applies STATE.json, runs
N engine ticks (default 1) and prints
  {"universe": [channels 1..512], "visualiser": [channels 1..512]}
The tool itself is one loaded "Output" plug-in; --plugins DIR also loads the
output plug-ins found in DIR. --realtime ticks every 1 ms of real time.

)";

// The tool's own output: what the engine emits lands in the universe image.
class RecordingOutput : public vdj::OutputSink {
 public:
  // Only counts SendData calls; the printed channels are read from show->Output after the ticks,
  // not from this sink.
  void SendData(int, int) override { ++calls; }
  std::uint64_t calls = 0;
};

// std::stoll must use the whole string and give a number within lo..hi; "12x" stops after two
// characters and is refused. The thrown 0 and stoll's own exceptions all end in the same usage
// error.
long long ParseCount(const std::string& opt, const std::string& v, long long lo, long long hi) {
  try {
    std::size_t used = 0;
    const long long n = std::stoll(v, &used);
    if (used != v.size() || n < lo || n > hi) throw 0;
    return n;
  } catch (...) {
    throw UsageError{opt + " expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", not '" + v + "'"};
  }
}

int RunEngine(const Args& args) {
  std::string project;
  int index = 0;
  std::string statePath;
  std::string pluginDir;
  long long ticks = 1;
  bool realtime = false;
  std::vector<std::pair<int, std::string>> devices;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns the argument after option a and advances i past it; when none is left, the error
    // names the option.
    auto next = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      return args[++i];
    };
    // --help returns at once wherever it appears, ignoring options already read.
    if (a == "--help" || a == "-h") {
      std::cout << kHelp << StateKeysHelp();
      return 0;
    } else if (a == "--project") {
      project = next();
    } else if (a == "--index") {
      index = static_cast<int>(ParseCount(a, next(), 0, 1'000'000));
    } else if (a == "--device") {
      const std::string& v = next();
      const auto eq = v.find('=');
      if (eq == std::string::npos) throw UsageError{"--device expects SLOT=FILE, not '" + v + "'"};
      // The split is at the first '=', so the file part may itself contain '='; the slot must lie
      // within 1..kDeviceSlots.
      devices.emplace_back(static_cast<int>(ParseCount(a, v.substr(0, eq), 1, vdj::kDeviceSlots)), v.substr(eq + 1));
    } else if (a == "--state") {
      statePath = next();
    } else if (a == "--ticks") {
      ticks = ParseCount(a, next(), 0, 100'000'000);
    } else if (a == "--plugins") {
      pluginDir = next();
    } else if (a == "--realtime") {
      realtime = true;
    } else {
      throw UsageError{"unknown option '" + a + "' (see --help)"};
    }
  }

  auto show = std::make_unique<vdj::Show>();
  // A new project and library are set up first, so a run without --project still starts from a
  // complete show.
  vdj::NewProject(show->Project());
  vdj::NewGroupProgramLibrary(show->Library());
  if (!project.empty()) {
    std::string error;
    if (!vdj::ReadProject(project, index, show->Project(), &error)) throw UsageError{error};
  }
  // Devices are loaded before ShowStartup, and STATE.json is applied after it, so the state's
  // values override the start-up values for the ticks.
  for (const auto& [slot, file] : devices) LoadToolDevice(*show, slot, file);

  vdj::ShowStartup(*show);

  if (!statePath.empty()) {
    std::ifstream in(statePath);
    if (!in) throw UsageError{"cannot open state file " + statePath};
    nlohmann::json state;
    try {
      in >> state;
    } catch (const nlohmann::json::exception& e) {
      throw UsageError{"state file " + statePath + " is not valid JSON: " + e.what()};
    }
    ApplyState(*show, state);
  }

  // The engine is created only after the state is applied. The recorder is added before the
  // plug-ins, which are held in a local for the rest of the run.
  vdj::Engine engine(*show);
  RecordingOutput recorder;
  engine.AddOutput(&recorder);
  ToolPlugins plugins = LoadToolPlugins(pluginDir, engine);

  using clock = std::chrono::steady_clock;
  // With --realtime each tick waits for a deadline one millisecond after the previous one, so a
  // slow tick does not push back later ones: 1000 ticks take about one second. With --ticks 0 the
  // output is the state right after start-up.
  auto deadline = clock::now();
  for (long long t = 0; t < ticks; ++t) {
    if (realtime) {
      deadline += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(deadline);
    }
    engine.Tick();
  }

  nlohmann::json out;
  auto& universe = out["universe"] = nlohmann::json::array();
  auto& visualiser = out["visualiser"] = nlohmann::json::array();
  // Channels are indexed from 1, so entries 1..kUniverseSize are printed and index 0 is not.
  for (int ch = 1; ch <= vdj::kUniverseSize; ++ch) {
    universe.push_back(show->Output.Universe[ch]);
    visualiser.push_back(show->Output.VisualiserUniverse[ch]);
  }
  std::cout << out.dump() << "\n";
  return 0;
}

const Register reg("engine", "run the frame engine on a project and print the universe", RunEngine);

}  // namespace
}  // namespace vdjtool
