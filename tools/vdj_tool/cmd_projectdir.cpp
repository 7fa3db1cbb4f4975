// vdj-tool projectdir build: a whole project folder (project file and run-light library) from JSON.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

#include "model/show.h"
#include "storage/device_file.h"
#include "storage/program_paths.h"
#include "storage/project_file.h"
#include "storage/settings.h"
#include "storage/safe_file.h"
#include "storage/text_1252.h"
#include "json_fields.h"
#include "subcommand.h"

namespace vdjtool {
namespace {

using nlohmann::json;
using namespace vdj;
namespace fs = std::filesystem;

constexpr const char* kHelp =
    R"(usage: vdj-tool projectdir build DESC.json -o FOLDER [--program-dir DIR]

Writes FOLDER/Device.dat (the projects, in list order) and FOLDER/Index.dat (the
run-light library: every program named and cleared as in a new library, then the
programs listed) from a JSON description (UTF-8 texts). Other files in FOLDER stay.
  {"Projects": [{
     "Name": "Demo Show",                         (at most 128 characters)
     "Devices": [{"Slot": 1..32, "File": "Device\\spot.VTDJ", "DmxStart": 1..512,
                  "DeviceName": "...",             (default: the file's DeviceType)
                  "Running": 0, "Smooth": 0, "Speed": 25, "ProgramNumber": 1,
                  "BeatDivider": 1, "TiltRange": 30, "PanRange": 30}],
                                                  (30 = full travel, 100 = 30 %)
     "Sliders": [{"Slider": 1..24, "Name": "PAR 1", "DmxChannel": 1..512,
                  "Group": 1..4 (4 = free), "ParType": 0..255, "NoBlackout": 0}],
     "SwitchChannels": [{"Switch": 1..4, "Name", "DmxChannel", "OnValue", "OffValue"}],
     "Fog": {"Name", "FirstChannel": 1..512, "ChannelCount": 0..5,
             "Programs": [{"Program": 1..5, "Off": [..], "Standby": [..], "Working": [..],
                           "Flash": [..] (up to 5 values each), "Interval": tenths,
                           "Work": tenths, "Repeat": true}]},
     "Functions": [{"Function": 1..120, "Name": "Start show",  (at most 32 characters)
                    "DeviceBpm10": 1200, "AutoBeat": 0,
                    "FollowMusic": 0 (1: recalling it switches audio on),
                    "Groups": [{"Group": 1..3, "On": 0, "Program": 1..99,
                                "ClockMode": 1..4 (1 Timer OFF, 2 Beat Audio, 3 Beat BPM, 4 Timer ON),
                                "Bpm10": 20..6000, "Divider": 1|2|4|8|12|16, "Master": 255,
                                "Fade": 0, "SpeedFader": 50..1500, "SlowMode": 0, "StepUp": 1,
                                "Mirror": 0, "Effect": 0..16}],
                    "Devices": [{"Slot": 1..32, "Running", "Program": 1..999,
                                 "BeatMode": 1..3 (1 once per recall, 2 device tempo, 3 audio beat),
                                 "BeatDivider": 1..6, "Speed", "Smooth", "AutoTime": 0, "XAxis": 0,
                                 "YAxis": 0, "DimmerCurve": 1..15, "StepOffset": 1,
                                 "Channels": [{"Channel": 1..32, "Mode": 0..3, "Value": 0..255}]}],
                    "Sliders": [{"Slider": 1..24, "ManualOn": 0, "ManualLevel": 0..255,
                                 "AudioBand": 0..4}]}]}],
   "Library": [{"Members": 1..16, "Program": 1..99, "Name": "Run",   (at most 24)
                "Steps": [[levels 0..255 of members 1..Members], ... (1..99 steps)]}]}
Fields left out keep the values of a new project. A function listed is stored (its
button lights as "stored"); its fields left out take the console's start values, and
its devices the slot's Running, Smooth, Speed, ProgramNumber and BeatDivider. "File" must stay inside the
program folder; with --program-dir the device files are read from DIR (each must
load) and give the slots' default names. Every file is written to a temporary
file and renamed; errors in DESC exit with status 2, failed writes with 1.
)";

// Fills the device slots listed under Devices. A slot whose DeviceFileName is already set is
// rejected as given twice. Every accepted entry sets a non-empty File, so a second entry for the
// same Slot always fails here.
void Devices(const json& pj, ProjectRecord& p, const std::string& programDir, const std::string& where) {
  for (const json& dj : List(pj, "Devices", where)) {
    if (!dj.is_object()) Bad(where, "Devices must be objects");
    // The default 0 lies outside 1..kDeviceSlots and marks a missing Slot, which the next line
    // rejects.
    const int d = static_cast<int>(Int(dj, "Slot", where + " device", 1, kDeviceSlots, 0));
    if (d == 0) Bad(where, "a device needs its Slot");
    const std::string w = where + " slot " + std::to_string(d);
    DeviceSlot& s = p.DeviceSlots[static_cast<std::size_t>(d)];
    if (!s.DeviceFileName.str().empty()) Bad(w, "is given twice");
    const auto file = OptText(dj, "File", w, 255);
    if (!file || file->empty()) Bad(w, "needs its File");
    // The path is checked before it is stored or joined to the program folder.
    if (!IsSafeStoredPath(*file)) Bad(w, "File must stay inside the program folder");
    s.DeviceFileName.set(*file);
    std::optional<std::string> name = OptText(dj, "DeviceName", w, 64);
    // With --program-dir the device file must load, or the build stops with a runtime error. The
    // type the file reports becomes the name only when DeviceName was not given.
    if (!programDir.empty()) {
      auto def = std::make_unique<DeviceDefinition>();
      std::optional<std::string> type;
      const DeviceLoadResult r = ReadDeviceFile(StoredPathToFs(programDir, *file), *def, &type);
      if (!r.loaded()) throw std::runtime_error(w + ": " + *file + ": " + r.message);
      if (!name) name = type;
    }
    // DeviceName wins if given, then the type read with --program-dir. Otherwise the stem of the
    // File path is used, converted to Windows-1252; this also covers a load that reported no type.
    s.DeviceName.set(name ? *name : Utf8ToCp1252(fs::path(StoredPathToFs("", *file)).stem().string()));
    // Unlike the fields below, DmxStart and Running ignore the slot's current values: omitted,
    // they become 1 and 0.
    s.DmxStart = static_cast<i32>(Int(dj, "DmxStart", w, 1, kUniverseSize, 1));
    s.Running = static_cast<u8>(Int(dj, "Running", w, 0, 1, 0));
    s.Smooth = static_cast<u8>(Int(dj, "Smooth", w, 0, 1, s.Smooth));
    // When Speed is omitted, the slot's value is kept only if positive, else it becomes 25.
    // ProgramNumber and BeatDivider follow the same pattern with 1.
    s.Speed = static_cast<i32>(Int(dj, "Speed", w, 1, 999999, s.Speed > 0 ? s.Speed : 25));
    s.ProgramNumber = static_cast<i32>(Int(dj, "ProgramNumber", w, 1, kMaxPrograms - 1, s.ProgramNumber > 0 ? s.ProgramNumber : 1));
    s.BeatDivider = static_cast<i32>(Int(dj, "BeatDivider", w, 1, 6, s.BeatDivider > 0 ? s.BeatDivider : 1));
    // Both ranges are 30..100. When a range is omitted, a stored value below 30 is replaced by 30.
    s.TiltRange = static_cast<i32>(Int(dj, "TiltRange", w, 30, 100, s.TiltRange >= 30 ? s.TiltRange : 30));
    s.PanRange = static_cast<i32>(Int(dj, "PanRange", w, 30, 100, s.PanRange >= 30 ? s.PanRange : 30));
  }
}

// A slider listed twice is not rejected; the later entry overwrites the fields it gives. Omitted
// fields keep their current values, except NoBlackout, which resets to 0.
void Sliders(const json& pj, ProjectRecord& p, const std::string& where) {
  for (const json& sj : List(pj, "Sliders", where)) {
    if (!sj.is_object()) Bad(where, "Sliders must be objects");
    const int i = static_cast<int>(Int(sj, "Slider", where + " slider", 1, kSliders, 0));
    if (i == 0) Bad(where, "a slider needs its number (Slider)");
    const std::string w = where + " slider " + std::to_string(i);
    SliderRecord& s = p.Sliders[static_cast<std::size_t>(i)];
    if (auto n = OptText(sj, "Name", w, 15)) s.Name.set(*n);
    // The range starts at 0, so DmxChannel 0 is accepted, unlike a device's DmxStart.
    s.DmxChannel = static_cast<i32>(Int(sj, "DmxChannel", w, 0, kUniverseSize, s.DmxChannel));
    s.Group = static_cast<u8>(Int(sj, "Group", w, 1, 4, s.Group));
    s.ParType = static_cast<u8>(Int(sj, "ParType", w, 0, 255, s.ParType));
    p.SliderNoBlackout(static_cast<std::size_t>(i)) = static_cast<u8>(Int(sj, "NoBlackout", w, 0, 1, 0));
  }
}

// A switch listed twice is not rejected. OnValue and OffValue default to 255 and 0, not to the
// stored values.
void Switches(const json& pj, ProjectRecord& p, const std::string& where) {
  for (const json& sj : List(pj, "SwitchChannels", where)) {
    if (!sj.is_object()) Bad(where, "SwitchChannels must be objects");
    const int k = static_cast<int>(Int(sj, "Switch", where + " switch", 1, kSwitches, 0));
    if (k == 0) Bad(where, "a switch channel needs its number (Switch)");
    const std::string w = where + " switch " + std::to_string(k);
    SwitchChannel& s = p.SwitchChannels[static_cast<std::size_t>(k)];
    if (auto n = OptText(sj, "Name", w, 64)) s.Name.set(*n);
    s.DmxChannel = static_cast<i32>(Int(sj, "DmxChannel", w, 0, kUniverseSize, s.DmxChannel));
    s.OnValue = static_cast<i32>(Int(sj, "OnValue", w, 0, 255, 255));
    s.OffValue = static_cast<i32>(Int(sj, "OffValue", w, 0, 255, 0));
  }
}

void Fog(const json& pj, ProjectRecord& p, const std::string& where) {
  // Without a Fog object the new project's fog record stays as it is.
  if (!pj.contains("Fog")) return;
  const json& fj = pj["Fog"];
  const std::string w = where + " fog";
  if (!fj.is_object()) Bad(w, "must be an object");
  FogRecord& f = p.Fog;
  if (auto n = OptText(fj, "Name", w, 64)) f.FogName.set(*n);
  f.FogFirstChannel = static_cast<i32>(Int(fj, "FirstChannel", w, 0, kUniverseSize, f.FogFirstChannel));
  f.FogChannelCount = static_cast<i32>(Int(fj, "ChannelCount", w, 0, 5, f.FogChannelCount));
  // Checks the end of the channel block using the final values. For example, FirstChannel 510 with
  // ChannelCount 5 ends at 514 > 512 and fails, while FirstChannel 0 skips the check.
  if (f.FogFirstChannel > 0 && f.FogFirstChannel + f.FogChannelCount - 1 > kUniverseSize) Bad(w, "its channels run past 512");
  for (const json& prj : List(fj, "Programs", w)) {
    if (!prj.is_object()) Bad(w, "Programs must be objects");
    const int k = static_cast<int>(Int(prj, "Program", w, 1, 5, 0));
    if (k == 0) Bad(w, "a fog program needs its number (Program)");
    const std::string pw = w + " program " + std::to_string(k);
    // A program's FogValues row holds four phases of five slots: phase q fills positions
    // 5q+1..5q+5. So Off uses 1..5, Standby 6..10, Working 11..15 and Flash 16..20, and positions
    // past a shorter list keep their values.
    const char* phases[4] = {"Off", "Standby", "Working", "Flash"};
    for (int q = 0; q < 4; ++q) {
      const json& vals = List(prj, phases[q], pw);
      if (vals.size() > 5) Bad(pw, std::string(phases[q]) + " holds at most 5 values");
      for (std::size_t c = 0; c < vals.size(); ++c) {
        // Each value is checked to be an integer 0..255 before get<i32>, so floats and
        // out-of-range numbers never reach the store.
        if (!vals[c].is_number_integer() || vals[c].get<long long>() < 0 || vals[c].get<long long>() > 255)
          Bad(pw, std::string(phases[q]) + " values must be 0..255");
        f.FogValues[static_cast<std::size_t>(k)][static_cast<std::size_t>(5 * q) + c + 1] = vals[c].get<i32>();
      }
    }
    auto& times = f.FogTimesA[static_cast<std::size_t>(k)];
    // Interval goes to times[1] (default 3000 tenths) and Work to times[2] (default 100 tenths);
    // both are capped at 359999.
    times[1] = static_cast<i32>(Int(prj, "Interval", pw, 0, 359999, 3000));
    times[2] = static_cast<i32>(Int(prj, "Work", pw, 0, 359999, 100));
    // Repeat defaults to 1 when omitted.
    f.FogFlags[static_cast<std::size_t>(k)] = static_cast<u8>(Int(prj, "Repeat", pw, 0, 1, 1));
  }
}

// The 1-based number `key` of an entry in list `list`, which must be an object.
int EntryNumber(const json& j, const char* list, const char* key, int hi, const std::string& where) {
  if (!j.is_object()) Bad(where, std::string(list) + " must be objects");
  const int n = static_cast<int>(Int(j, key, where, 1, hi, 0));
  // 0 is the default passed to Int, and valid numbers start at 1, so 0 means the key was missing.
  if (n == 0) Bad(where, std::string(list) + " entries need their " + key);
  return n;
}

// Console function memories: snapshots a user recalls with the function buttons.
void Functions(const json& pj, ProjectRecord& p, const std::string& where) {
  for (const json& fj : List(pj, "Functions", where)) {
    const int n = EntryNumber(fj, "Functions", "Function", 120, where);
    const std::string w = where + " function " + std::to_string(n);
    FunctionRecord& f = p.Functions[static_cast<std::size_t>(n)];
    if (f.Used) Bad(w, "is given twice");
    // Used is set before any field is read, so a second entry with the same number is caught by
    // the check above.
    f.Used = 1;
    // An empty Name is stored as the placeholder ". . . . .". An absent Name keeps the record's
    // current value.
    if (auto name = OptText(fj, "Name", w, 32)) f.Name.set(name->empty() ? ". . . . ." : *name);
    f.AutoBeat = static_cast<u8>(Int(fj, "AutoBeat", w, 0, 1, 0));
    f.FollowMusic = static_cast<u8>(Int(fj, "FollowMusic", w, 0, 1, 0));
    f.DeviceBpm10 = static_cast<i32>(Int(fj, "DeviceBpm10", w, 100, 6000, 1200));
    // Start values are written to every group before the listed ones: program 1, clock mode 1,
    // Bpm10 1200, divider 1, master 255, speed fader 50 and step up 1. Listed groups then override
    // them. GroupOn, Fade, SlowMode, Mirror and Effect are set only for listed groups.
    for (int g = 1; g <= kGroups; ++g) {
      f.GroupProgram[g] = 1;
      f.GroupClockMode[g] = 1;
      f.GroupBpm10[g] = 1200;
      f.GroupDivider[g] = 1;
      f.GroupMaster[g] = 255;
      f.GroupSpeedFader[g] = 50;
      f.GroupStepUp[g] = 1;
    }
    for (const json& gj : List(fj, "Groups", w)) {
      const int g = EntryNumber(gj, "Groups", "Group", kGroups, w);
      const std::string gw = w + " group " + std::to_string(g);
      f.GroupOn[g] = static_cast<u8>(Int(gj, "On", gw, 0, 1, 0));
      f.GroupProgram[g] = static_cast<u8>(Int(gj, "Program", gw, 1, kRunLightPrograms, 1));
      f.GroupClockMode[g] = static_cast<u8>(Int(gj, "ClockMode", gw, 1, 4, 1));
      f.GroupBpm10[g] = static_cast<i32>(Int(gj, "Bpm10", gw, 20, 6000, 1200));
      // Int only bounds Divider to 1..16; the next check narrows it to the allowed set. For
      // example, 3 passes Int but fails there.
      const long long div = Int(gj, "Divider", gw, 1, 16, 1);
      if (div != 1 && div != 2 && div != 4 && div != 8 && div != 12 && div != 16)
        Bad(gw, "Divider must be 1, 2, 4, 8, 12 or 16");
      f.GroupDivider[g] = static_cast<u8>(div);
      f.GroupMaster[g] = static_cast<u8>(Int(gj, "Master", gw, 0, 255, 255));
      f.GroupFade[g] = static_cast<u8>(Int(gj, "Fade", gw, 0, 1, 0));
      f.GroupSpeedFader[g] = static_cast<i32>(Int(gj, "SpeedFader", gw, 50, 1500, 50));
      f.GroupSlowMode[g] = static_cast<u8>(Int(gj, "SlowMode", gw, 0, 1, 0));
      f.GroupStepUp[g] = static_cast<u8>(Int(gj, "StepUp", gw, 0, 1, 1));
      f.GroupMirror[g] = static_cast<u8>(Int(gj, "Mirror", gw, 0, 1, 0));
      f.GroupEffect[g] = static_cast<u8>(Int(gj, "Effect", gw, 0, 16, 0));
    }
    // Per-slot defaults are copied from the device slots, so Devices must already have run; Build
    // calls it before Functions. A non-positive slot value falls back to 25 for speed and 1 for
    // program and divider.
    for (int d = 1; d <= kDeviceSlots; ++d) {
      const DeviceSlot& s = p.DeviceSlots[static_cast<std::size_t>(d)];
      f.Running[d] = s.Running;
      f.Smooth[d] = s.Smooth;
      f.Speed[d] = s.Speed > 0 ? s.Speed : 25;
      f.CurrentProgram[d] = s.ProgramNumber > 0 ? s.ProgramNumber : 1;
      f.BeatDivider[d] = s.BeatDivider > 0 ? s.BeatDivider : 1;
      f.BeatMode[d] = 1;
      f.DimmerCurve[d] = 1;
      f.StepOffset[d] = 1;
      f.DeviceAuxRate[d] = 1200;
      f.DeviceAuxFlag[d] = 1;
    }
    // Running, Program, BeatDivider, Speed and Smooth default to the slot-derived values above.
    // BeatMode, the three flags, DimmerCurve and StepOffset reset to fixed values instead.
    for (const json& dj : List(fj, "Devices", w)) {
      const int d = EntryNumber(dj, "Devices", "Slot", kDeviceSlots, w);
      const std::string dw = w + " slot " + std::to_string(d);
      f.Running[d] = static_cast<u8>(Int(dj, "Running", dw, 0, 1, f.Running[d]));
      f.CurrentProgram[d] = static_cast<i32>(Int(dj, "Program", dw, 1, kMaxPrograms - 1, f.CurrentProgram[d]));
      f.BeatMode[d] = static_cast<i32>(Int(dj, "BeatMode", dw, 1, 3, 1));
      f.BeatDivider[d] = static_cast<i32>(Int(dj, "BeatDivider", dw, 1, 6, f.BeatDivider[d]));
      f.Speed[d] = static_cast<i32>(Int(dj, "Speed", dw, 1, 999999, f.Speed[d]));
      f.Smooth[d] = static_cast<u8>(Int(dj, "Smooth", dw, 0, 1, f.Smooth[d]));
      f.AutoTimeFlag[d] = static_cast<u8>(Int(dj, "AutoTime", dw, 0, 1, 0));
      f.XAxisFlag[d] = static_cast<u8>(Int(dj, "XAxis", dw, 0, 1, 0));
      f.YAxisFlag[d] = static_cast<u8>(Int(dj, "YAxis", dw, 0, 1, 0));
      f.DimmerCurve[d] = static_cast<i32>(Int(dj, "DimmerCurve", dw, 1, 15, 1));
      f.StepOffset[d] = static_cast<i32>(Int(dj, "StepOffset", dw, 1, kMaxSteps - 1, 1));
      // Only the listed channels get Mode and Value; the others keep the record's values.
      for (const json& cj : List(dj, "Channels", dw)) {
        const int c = EntryNumber(cj, "Channels", "Channel", kDeviceChannels, dw);
        const std::string cw = dw + " channel " + std::to_string(c);
        f.ChannelMode[d][c] = static_cast<i32>(Int(cj, "Mode", cw, 0, 3, 0));
        f.ChannelValues[d][c] = static_cast<i32>(Int(cj, "Value", cw, 0, 255, 0));
      }
    }
    for (const json& sj : List(fj, "Sliders", w)) {
      const int i = EntryNumber(sj, "Sliders", "Slider", kSliders, w);
      const std::string sw = w + " slider " + std::to_string(i);
      f.SliderManualOn[i] = static_cast<u8>(Int(sj, "ManualOn", sw, 0, 1, 0));
      f.SliderManualLevel[i] = static_cast<u8>(Int(sj, "ManualLevel", sw, 0, 255, 0));
      f.SliderAudioBand[i] = static_cast<i32>(Int(sj, "AudioBand", sw, 0, kAudioBands, 0));
    }
  }
}

// Writes on top of a new library, replacing only the listed (Members, Program) pairs. If the same
// pair is listed twice, the later entry wins.
void Library(const json& desc, GroupProgramLibrary& lib) {
  for (const json& lj : List(desc, "Library", "DESC")) {
    if (!lj.is_object()) Bad("Library", "must be objects");
    const int n = static_cast<int>(Int(lj, "Members", "Library", 1, kRunLightMembers, 0));
    const int p = static_cast<int>(Int(lj, "Program", "Library", 1, kRunLightPrograms, 0));
    // 0 is the default for both keys, so a missing Members or Program is caught here.
    if (n == 0 || p == 0) Bad("Library", "each program needs Members and Program");
    const std::string w = "library " + std::to_string(n) + "/" + std::to_string(p);
    RunLightProgram& r = lib.Program(n, p);
    if (auto name = OptText(lj, "Name", w, 24)) r.Name.set(*name);
    const json& steps = List(lj, "Steps", w);
    if (steps.empty() || steps.size() > static_cast<std::size_t>(kRunLightSteps)) Bad(w, "needs 1..99 steps");
    // Levels are zeroed first, so anything not listed reads as 0. For example, 3 steps with rows
    // of 2 levels in a 4-member program leave members 3 and 4 at 0 in every step.
    std::memset(r.Levels, 0, sizeof r.Levels);
    // steps.size() is already limited to 1..99, so the u8 cast keeps its value.
    r.StepCount = static_cast<u8>(steps.size());
    for (std::size_t s = 0; s < steps.size(); ++s) {
      const json& levels = steps[s];
      // A row may list fewer levels than Members, but never more.
      if (!levels.is_array() || levels.size() > static_cast<std::size_t>(n))
        Bad(w, "step " + std::to_string(s + 1) + " must list at most " + std::to_string(n) + " levels");
      for (std::size_t m = 0; m < levels.size(); ++m) {
        if (!levels[m].is_number_integer() || levels[m].get<long long>() < 0 || levels[m].get<long long>() > 255)
          Bad(w, "levels must be 0..255");
        r.Level(static_cast<int>(s + 1), static_cast<int>(m + 1)) = levels[m].get<u8>();
      }
    }
  }
}

// Wraps WriteFileSafely so that a failure becomes a runtime_error naming the path.
void Write(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::string error;
  if (!WriteFileSafely(path, bytes, &error)) throw std::runtime_error("cannot write " + path + ": " + error);
}

// Reads DESC and builds each project record, appending its raw bytes to one buffer. The library is
// then built, and the two files are written last. All validation runs before the folder is created
// or any file is written.
int Build(const std::string& specPath, const std::string& out, const std::string& programDir) {
  std::ifstream in(specPath);
  if (!in) throw UsageError{"cannot open " + specPath};
  json desc;
  try {
    in >> desc;
  } catch (const json::exception& e) {
    // Invalid JSON becomes a UsageError, the same type used for argument mistakes.
    throw UsageError{specPath + " is not valid JSON: " + e.what()};
  }
  if (!desc.is_object()) Bad("DESC", "must be a JSON object");
  const json& projects = List(desc, "Projects", "DESC");
  if (projects.empty()) Bad("DESC", "lists no project");
  std::vector<std::uint8_t> file;
  file.reserve(projects.size() * kProjectRecordSize);
  // One heap record is reused for every project. clear() followed by NewProject resets it, so no
  // field carries over from the previous project.
  auto record = std::make_unique<ZeroBox<ProjectRecord>>();
  for (std::size_t i = 0; i < projects.size(); ++i) {
    const json& pj = projects[i];
    const std::string where = "project " + std::to_string(i + 1);
    if (!pj.is_object()) Bad(where, "must be an object");
    ProjectRecord& p = **record;
    record->clear();
    NewProject(p);
    if (auto n = OptText(pj, "Name", where, 128)) p.Name.set(*n);
    Devices(pj, p, programDir, where);
    Sliders(pj, p, where);
    Switches(pj, p, where);
    Fog(pj, p, where);
    Functions(pj, p, where);
    // Exactly kProjectRecordSize raw bytes are copied per project, so the file is the records back
    // to back in list order.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
    file.insert(file.end(), bytes, bytes + kProjectRecordSize);
  }
  auto lib = std::make_unique<ZeroBox<GroupProgramLibrary>>();
  NewGroupProgramLibrary(**lib);
  // The library is filled with new-library values first, so programs not listed in DESC still get
  // their names and cleared steps.
  Library(desc, **lib);

  std::error_code ec;
  // Errors go into ec and are not checked, so an already existing folder is fine.
  fs::create_directories(out, ec);
  // Device.dat is written before the library, so if the library save fails, the new project file
  // is already in place.
  Write((fs::path(out) / kDefaultProjectFileName).string(), file);
  std::string error;
  if (!SaveLibrary((fs::path(out) / kLibraryFileName).string(), **lib, &error))
    throw std::runtime_error("cannot write the library: " + error);
  return 0;
}

int RunProjectDir(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kHelp;
    return args.empty() ? 2 : 0;
  }
  if (args[0] != "build") throw UsageError{"unknown verb '" + args[0] + "' (see --help)"};
  std::string desc, out, programDir;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // -o and --program-dir take the next argument. A trailing one with no value falls through to
    // the branches below and, since it starts with '-', ends in the usage error.
    if ((args[i] == "-o" || args[i] == "--program-dir") && i + 1 < args.size()) {
      (args[i] == "-o" ? out : programDir) = args[i + 1];
      ++i;
    } else if (desc.empty() && !args[i].empty() && args[i][0] != '-') {
      desc = args[i];
    } else {
      throw UsageError{"build expects DESC.json -o FOLDER [--program-dir DIR] (see --help)"};
    }
  }
  if (desc.empty() || out.empty()) throw UsageError{"build expects DESC.json -o FOLDER [--program-dir DIR] (see --help)"};
  // A trailing '/' is added if missing, so "prog" becomes "prog/" before it is passed on.
  if (!programDir.empty() && programDir.back() != '/') programDir += '/';
  return Build(desc, out, programDir);
}

// Ties the name "projectdir" and its summary to RunProjectDir.
const Register reg("projectdir", "build a project folder (project file and library) from JSON", RunProjectDir);

}  // namespace
}  // namespace vdjtool
