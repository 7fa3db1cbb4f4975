// vdj-tool project: list, add, rename, delete and show the projects of a project file.
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "model/show.h"
#include "storage/project_file.h"
#include "storage/text_1252.h"
#include "subcommand.h"
#include "tool_args.h"

namespace vdjtool {
namespace {

using nlohmann::json;
using namespace vdj;

constexpr const char* kHelp =
    R"(usage: vdj-tool project list FILE
       vdj-tool project new FILE NAME
       vdj-tool project rename FILE INDEX NAME
       vdj-tool project delete FILE INDEX
       vdj-tool project show FILE INDEX

list    prints the project names, one per line, in file order; a missing FILE is
        created with one new project.
new     appends a new project named NAME and prints its index.
rename  gives project INDEX (0-based) the name NAME; other records stay byte for byte.
delete  removes project INDEX; the previous file is kept as FILE-Copy.
show    prints project INDEX as JSON:
          {"Name", "Sliders": [1..24 {"Name","ParType","DmxChannel","Group","NoBlackout"}],
           "DeviceSlots": [1..32 {"DeviceName","DmxStart","Running","Smooth","Speed",
             "ProgramNumber","BeatDivider","TiltRange","PanRange","DeviceFileName"}],
           "SwitchChannels": [1..4 {"Name","DmxChannel","OnValue","OffValue"}],
           "FogName","FogFirstChannel","FogChannelCount","FogValues" [5][20],
           "FogTimesA" [5][20],"FogFlags" [5],
           "FaderState": {"BlackoutSet"|"NormalSet": {"Position","Manual","DeviceOn"} [24 each]},
           "Functions": [used ones: {"Index","Name","GroupProgram","GroupMaster","GroupOn",
             "GroupBpm10","GroupClockMode","DeviceBpm10","Running","CurrentProgram","BeatMode",
             "FollowMusic"}]}
Names longer than their field are cut (a project name to 128 characters). Texts in the file
are Windows-1252; the tool reads and prints UTF-8. Every save writes a new file and
renames it over the old one; a failed save leaves the old file and exits with status 1.
)";

// Copies any iterable range into a JSON array in iteration order; each element must itself convert
// to json.
template <class A>
json List(const A& a) {
  json out = json::array();
  for (const auto& v : a) out.push_back(v);
  return out;
}

// Every loop runs from 1 to its count inclusive, so records are indexed from 1, matching the
// 1-based numbering in the help text.
json ProjectJson(const ProjectRecord& p) {
  json j;
  j["Name"] = Cp1252ToUtf8(p.Name.str());
  json& sliders = j["Sliders"] = json::array();
  for (int i = 1; i <= kSliders; ++i) {
    const SliderRecord& s = p.Sliders[i];
    sliders.push_back({{"Name", Cp1252ToUtf8(s.Name.str())},
                       {"ParType", s.ParType},
                       {"DmxChannel", s.DmxChannel},
                       {"Group", s.Group},
                       {"NoBlackout", p.SliderNoBlackout(i)}});
  }
  json& slots = j["DeviceSlots"] = json::array();
  for (int d = 1; d <= kDeviceSlots; ++d) {
    const DeviceSlot& s = p.DeviceSlots[d];
    slots.push_back({{"DeviceName", Cp1252ToUtf8(s.DeviceName.str())},
                     {"DmxStart", s.DmxStart},
                     {"Running", s.Running},
                     {"Smooth", s.Smooth},
                     {"Speed", s.Speed},
                     {"ProgramNumber", s.ProgramNumber},
                     {"BeatDivider", s.BeatDivider},
                     {"TiltRange", s.TiltRange},
                     {"PanRange", s.PanRange},
                     {"DeviceFileName", Cp1252ToUtf8(s.DeviceFileName.str())}});
  }
  json& switches = j["SwitchChannels"] = json::array();
  for (int k = 1; k <= kSwitches; ++k) {
    const SwitchChannel& s = p.SwitchChannels[k];
    switches.push_back({{"Name", Cp1252ToUtf8(s.Name.str())},
                        {"DmxChannel", s.DmxChannel},
                        {"OnValue", s.OnValue},
                        {"OffValue", s.OffValue}});
  }
  const FogRecord& f = p.Fog;
  j["FogName"] = Cp1252ToUtf8(f.FogName.str());
  j["FogFirstChannel"] = f.FogFirstChannel;
  j["FogChannelCount"] = f.FogChannelCount;
  json& values = j["FogValues"] = json::array();
  json& timesA = j["FogTimesA"] = json::array();
  // FogValues and FogTimesA each become one JSON row per fog program 1..kFogPrograms. Each row's
  // length is the stored row's length as List walks it.
  for (int prog = 1; prog <= kFogPrograms; ++prog) {
    values.push_back(List(f.FogValues[prog]));
    timesA.push_back(List(f.FogTimesA[prog]));
  }
  j["FogFlags"] = List(f.FogFlags);
  // Both fader scenes have the same shape, so one lambda builds either of them.
  auto scene = [](const SceneSet& s) {
    return json{{"Position", List(s.Position)}, {"Manual", List(s.Manual)}, {"DeviceOn", List(s.DeviceOn)}};
  };
  j["FaderState"] = {{"BlackoutSet", scene(p.FaderState.BlackoutSet)}, {"NormalSet", scene(p.FaderState.NormalSet)}};
  json& functions = j["Functions"] = json::array();
  // All 256 function records are checked, but only those with Used set are printed. Each carries
  // its 1-based Index, so gaps stay visible.
  for (int i = 1; i <= 256; ++i) {
    const FunctionRecord& fn = p.Functions[i];
    if (!fn.Used) continue;
    functions.push_back({{"Index", i},
                         {"Name", Cp1252ToUtf8(fn.Name.str())},
                         {"GroupProgram", List(fn.GroupProgram)},
                         {"GroupMaster", List(fn.GroupMaster)},
                         {"GroupOn", List(fn.GroupOn)},
                         {"GroupBpm10", List(fn.GroupBpm10)},
                         {"GroupClockMode", List(fn.GroupClockMode)},
                         {"DeviceBpm10", fn.DeviceBpm10},
                         {"Running", List(fn.Running)},
                         {"CurrentProgram", List(fn.CurrentProgram)},
                         {"BeatMode", List(fn.BeatMode)},
                         {"FollowMusic", fn.FollowMusic}});
  }
  return j;
}

// error is bound by reference, so by the time this body runs it holds whatever the storage call
// wrote during argument evaluation. On failure, that text becomes the runtime_error.
void Check(bool ok, const std::string& error) {
  if (!ok) throw std::runtime_error(error);
}

int RunProject(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kHelp;
    return args.empty() ? 2 : 0;
  }
  const std::string& verb = args[0];
  // The argument count must match exactly, verb included, so extra words are rejected rather than
  // ignored.
  auto expect = [&](std::size_t n, const char* shape) {
    if (args.size() != n) throw UsageError{verb + " expects " + shape + " (see --help)"};
  };
  std::string error;
  if (verb == "list") {
    expect(2, "FILE");
    std::vector<std::string> names;
    Check(ListProjects(args[1], names, nullptr, &error), error);
    // Project names are stored in Windows-1252 and converted for output, one per line in the order
    // ListProjects returns them.
    for (const auto& n : names) std::cout << Cp1252ToUtf8(n) << "\n";
    return 0;
  }
  if (verb == "new") {
    expect(3, "FILE NAME");
    ZeroBox<ProjectRecord> rec;
    // NewProject runs before the name is set, so its values cannot overwrite NAME.
    NewProject(*rec);
    rec->Name.set(StoredText("NAME", args[2]));
    int index = 0;
    // AppendProject reports the index the new record received. It is printed so it can be passed
    // to rename, delete or show.
    Check(AppendProject(args[1], *rec, &index, &error), error);
    std::cout << index << "\n";
    return 0;
  }
  if (verb == "rename") {
    expect(4, "FILE INDEX NAME");
    // INDEX is 0-based. The bound of 1,000,000 only limits parsing; whether that project exists is
    // left to ReadProject.
    const int index = ParseIndex("INDEX", args[2], 0, 1'000'000);
    ZeroBox<ProjectRecord> rec;
    // Rename is read-modify-write: the whole record is read, only Name changes, and the record is
    // written back at the same index.
    Check(ReadProject(args[1], index, *rec, &error), error);
    rec->Name.set(StoredText("NAME", args[3]));
    Check(WriteProject(args[1], index, *rec, &error), error);
    return 0;
  }
  if (verb == "delete") {
    expect(3, "FILE INDEX");
    Check(DeleteProject(args[1], ParseIndex("INDEX", args[2], 0, 1'000'000), &error), error);
    return 0;
  }
  if (verb == "show") {
    expect(3, "FILE INDEX");
    ZeroBox<ProjectRecord> rec;
    Check(ReadProject(args[1], ParseIndex("INDEX", args[2], 0, 1'000'000), *rec, &error), error);
    // dump(1) pretty-prints with one space of indentation per level.
    std::cout << ProjectJson(*rec).dump(1) << "\n";
    return 0;
  }
  throw UsageError{"unknown action '" + verb + "' (see --help)"};
}

// Ties the name "project" and its summary to RunProject.
const Register reg("project", "list, add, rename, delete or show the projects of a project file", RunProject);

}  // namespace
}  // namespace vdjtool
