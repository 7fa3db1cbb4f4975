// The generated demo project folder, PAR pictures and device pictures, through the built tool.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "console/function_memories.h"
#include "console/group_clocks.h"
#include "console/startup.h"
#include "editor/program_editor.h"
#include "engine/engine.h"
#include "model/show.h"
#include "storage/device_file.h"
#include "storage/program_paths.h"
#include "storage/project_file.h"
#include "storage/safe_file.h"
#include "tool_run.h"

using namespace vdj;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

using vdjtest::ToolResult;

// The build folder is the program folder that holds vdj-tool and the generated data.
const fs::path kProgramDir = fs::path(VDJ_TOOL_PATH).parent_path();
// The demo description in the source tree; the program folder holds what the build produced from
// it, which the first test compares against a fresh build.
const fs::path kDemoSpec = fs::path(VDJ_SOURCE_DIR) / "data" / "demo" / "demo_project.json";

class DemoProject : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removed first so leftovers from an earlier run with the same pid cannot affect the
    // assertions.
    dir = fs::temp_directory_path() / ("vdj_demo_project_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // Both runners send stderr to stderr.txt in the temp folder and return the status with stdout
  // and stderr kept apart as out and err.
  ToolResult Shell(const std::string& cmd) { return vdjtest::RunCommand(cmd, Path("stderr.txt")); }
  ToolResult Tool(const std::string& args) { return vdjtest::RunToolSplit(args, Path("stderr.txt")); }

  // Builds the demo desc (or another one) into `folder` under the temp dir.
  ToolResult BuildFolder(const std::string& desc, const std::string& folder) {
    // Every path is single-quoted because the program folder and the project folder name
    // ("ProjectData - Demo") can contain spaces.
    return Tool("projectdir build '" + desc + "' -o '" + Path(folder) + "' --program-dir '" + kProgramDir.string() + "'");
  }

  fs::path dir;
};

Bytes ReadBytes(const fs::path& p) {
  Bytes b;
  // Reads at most 64 MiB (64u << 20); a failed read is reported as a test failure, and the vector
  // is returned either way.
  EXPECT_TRUE(ReadWholeFile(p.string(), b, 64u << 20)) << p;
  return b;
}

std::uint32_t U32(const Bytes& b, std::size_t at) {
  // Little-endian 32-bit read: bytes 0x36, 0, 0, 0 give 54. The top byte is widened to uint32
  // before the shift by 24, so the result never passes through a negative int. The caller must
  // supply at + 3 < size.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

struct BmpInfo {
  bool ok = false;
  int width = 0, height = 0, bits = 0;
};

BmpInfo ParseBmp(const Bytes& b) {
  BmpInfo i;
  // Anything without the "BM" signature, a stored size equal to the real file size and a 40-byte
  // info header is returned with ok false and all fields zero.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || U32(b, 2) != b.size() || U32(b, 14) != 40) return i;
  i.width = static_cast<int>(U32(b, 18));
  i.height = static_cast<int>(U32(b, 22));
  // Bits per pixel is the 16-bit little-endian field at offset 28.
  i.bits = b[28] | b[29] << 8;
  // Each pixel row is padded to a multiple of 4 bytes: width 32 gives 96 bytes, and width 5 gives
  // 15 rounded up to 16.
  const std::size_t row = (static_cast<std::size_t>(i.width) * 3 + 3) & ~std::size_t{3};
  // Only uncompressed 24-bit pictures whose pixel data exactly fills the file count: 32x32 needs
  // 54 + 96 * 32 = 3126 bytes.
  i.ok = i.bits == 24 && i.width > 0 && i.height > 0 && 54 + row * static_cast<std::size_t>(i.height) == b.size();
  return i;
}

// Pixel (x, y) from the top of a bottom-up 24-bit BMP, as {red, green, blue}.
std::array<int, 3> Pixel(const Bytes& b, int x, int y) {
  // The header is parsed again but ok is not checked, so callers pass only pictures that earlier
  // checks expect to be valid.
  const BmpInfo i = ParseBmp(b);
  const std::size_t row = (static_cast<std::size_t>(i.width) * 3 + 3) & ~std::size_t{3};
  // Rows are stored bottom-up, so top row y sits at file row height - 1 - y; y = 0 in a 32-row
  // picture is file row 31.
  const std::size_t at = 54 + static_cast<std::size_t>(i.height - 1 - y) * row + static_cast<std::size_t>(x) * 3;
  // Pixels are stored blue, green, red, so the bytes are reversed to give red, green, blue.
  return {b[at + 2], b[at + 1], b[at]};
}

struct DemoShow {
  // Each test gets its own Show, owned through unique_ptr and created when the wrapper is made.
  std::unique_ptr<Show> show = std::make_unique<Show>();
};

}  // namespace

TEST_F(DemoProject, BuildFolderHoldsTheDemoProjectAndItsLibrary) {
  // The folder the build made for the program is the same as a fresh build of the desc.
  const ToolResult r = BuildFolder(kDemoSpec.string(), "demo");
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path built = kProgramDir / "Project" / "ProjectData - Demo";
  // Byte-for-byte equality with the copy made during the build shows the demo build gives the same
  // output every time.
  EXPECT_EQ(ReadBytes(dir / "demo" / "Device.dat"), ReadBytes(built / "Device.dat"));
  EXPECT_EQ(ReadBytes(dir / "demo" / "Index.dat"), ReadBytes(built / "Index.dat"));

  std::vector<std::string> names;
  ASSERT_TRUE(ListProjects(Path("demo/Device.dat"), names));
  EXPECT_EQ(names, std::vector<std::string>{"Demo Show"});
}

TEST_F(DemoProject, PatchLoadsEveryDeviceAndNoDmxChannelIsUsedTwice) {
  ASSERT_EQ(BuildFolder(kDemoSpec.string(), "demo").status, 0);
  DemoShow s;
  ProjectRecord& p = s.show->Project();
  // Project 0 is read straight into the show's own project record, so the device loads below fill
  // that same show.
  ASSERT_TRUE(ReadProject(Path("demo/Device.dat"), 0, p));

  std::set<int> used;
  // Marks channels first to first + count - 1. set::insert returns false for a channel already
  // taken, which fails with the owner's name; every channel must also lie in 1..512.
  auto claim = [&](int first, int count, const std::string& who) {
    for (int a = first; a < first + count; ++a) {
      EXPECT_GE(a, 1) << who;
      EXPECT_LE(a, 512) << who;
      EXPECT_TRUE(used.insert(a).second) << who << " reuses DMX channel " << a;
    }
  };
  int devices = 0;
  // Slots are numbered from 1, so index 0 of DeviceSlots is never read.
  for (int d = 1; d <= kDeviceSlots; ++d) {
    DeviceSlot& slot = p.DeviceSlots[static_cast<std::size_t>(d)];
    const std::string stored = slot.DeviceFileName.str();
    // An empty file name marks a free slot, and a free slot must have no DMX start address.
    if (stored.empty()) {
      EXPECT_EQ(slot.DmxStart, 0);
      continue;
    }
    ++devices;
    // Full travel, a blend time and a first program that exists.
    EXPECT_EQ(slot.TiltRange, 30);
    EXPECT_EQ(slot.PanRange, 30);
    EXPECT_GE(slot.Speed, 1);
    EXPECT_GE(slot.BeatDivider, 1);
    const std::string nameBefore = slot.DeviceName.str();
    // The stored path uses backslashes and must be a safe relative path starting with "Device\"
    // before it is joined to the program folder.
    ASSERT_TRUE(IsSafeStoredPath(stored)) << stored;
    EXPECT_EQ(stored.rfind("Device\\", 0), 0u) << stored;
    const DeviceLoadResult loaded = LoadDeviceFile(StoredPathToFs(kProgramDir.string() + "/", stored), *s.show, d);
    ASSERT_TRUE(loaded.loaded()) << stored << ": " << loaded.message;
    // The stored slot name is already the file's device type.
    EXPECT_EQ(nameBefore, slot.DeviceName.str());
    const DeviceDefinition& def = s.show->Device(d);
    EXPECT_GT(def.ChannelCount, 0);
    // ProgramNumber is the slot's starting program, and it must have at least one step in use.
    EXPECT_GT(StepsInUse(def.program(slot.ProgramNumber)), 0) << "slot " << d << " starts on an empty program";
    // The span claimed is the loaded definition's ChannelCount, so overlaps are checked against
    // each device's real channel width.
    claim(slot.DmxStart, def.ChannelCount, "slot " + std::to_string(d));
  }
  EXPECT_GE(devices, 4);

  // Indexed directly by group number 1..4; index 0 stays unused.
  int groupSize[5] = {};
  for (int i = 1; i <= kSliders; ++i) {
    const SliderRecord& sl = p.Sliders[static_cast<std::size_t>(i)];
    ASSERT_GT(sl.DmxChannel, 0) << "slider " << i;
    claim(sl.DmxChannel, 1, "slider " + std::to_string(i));
    ASSERT_GE(sl.Group, 1);
    ASSERT_LE(sl.Group, 4);
    ++groupSize[sl.Group];
    EXPECT_GE(sl.ParType, 1) << "slider " << i << " has no PAR picture";
    EXPECT_TRUE(fs::exists(kProgramDir / "Bin" / "Image" / "IMG_Pars" / ("Par_" + std::to_string(sl.ParType) + ".bmp")))
        << "slider " << i << " ParType " << int(sl.ParType);
    EXPECT_GT(sl.Name.str().size(), 0u);
  }
  // Groups 1 to 3 must hold 4, 6 and 8 sliders in any order; the multisets ignore order, and group
  // 4 is not checked.
  EXPECT_EQ(std::multiset<int>({groupSize[1], groupSize[2], groupSize[3]}), std::multiset<int>({4, 6, 8}));

  for (int k = 1; k <= kSwitches; ++k) {
    const SwitchChannel& sw = p.SwitchChannels[static_cast<std::size_t>(k)];
    ASSERT_GT(sw.DmxChannel, 0) << "switch " << k;
    claim(sw.DmxChannel, 1, "switch " + std::to_string(k));
    EXPECT_NE(sw.OnValue, sw.OffValue);
  }
  ASSERT_GT(p.Fog.FogFirstChannel, 0);
  ASSERT_GE(p.Fog.FogChannelCount, 1);
  claim(p.Fog.FogFirstChannel, p.Fog.FogChannelCount, "fog");
  for (int prog = 1; prog <= 4; ++prog) {
    bool works = false;
    // Channel c of a fog program is read at index 10 + c, so channel 1 is entry 11; one nonzero
    // channel is enough.
    for (int c = 1; c <= p.Fog.FogChannelCount; ++c) works |= p.Fog.FogValues[static_cast<std::size_t>(prog)][10u + static_cast<std::size_t>(c)] > 0;
    EXPECT_TRUE(works) << "fog program " << prog << " makes no fog";
    // The timing entry at index 2 of each of the four programs must also be nonzero.
    EXPECT_GT(p.Fog.FogTimesA[static_cast<std::size_t>(prog)][2], 0) << "fog program " << prog;
  }
}

TEST_F(DemoProject, LibraryHasRealChasesForEachGroupSize) {
  ASSERT_EQ(BuildFolder(kDemoSpec.string(), "demo").status, 0);
  // The library lives on the heap; the double dereference reaches the GroupProgramLibrary inside
  // the box.
  auto lib = std::make_unique<ZeroBox<GroupProgramLibrary>>();
  ASSERT_TRUE(LoadLibrary(Path("demo/Index.dat"), **lib));
  for (int n : {4, 6, 8}) {
    int chases = 0;
    for (int prog = 1; prog <= kRunLightPrograms; ++prog) {
      const RunLightProgram& r = (*lib)->Program(n, prog);
      // Programs with fewer than two steps are not chases and are neither counted nor checked.
      if (r.StepCount < 2) continue;
      ++chases;
      // A chase changes between steps and lights every member at some step.
      std::set<std::vector<int>> distinct;
      std::vector<bool> lit(static_cast<std::size_t>(n), false);
      for (int st = 1; st <= r.StepCount; ++st) {
        std::vector<int> levels;
        for (int m = 1; m <= n; ++m) {
          levels.push_back(r.Level(st, m));
          if (r.Level(st, m)) lit[static_cast<std::size_t>(m - 1)] = true;
        }
        distinct.insert(levels);
      }
      EXPECT_GE(distinct.size(), 2u) << n << "/" << prog;
      // lit records every member that is nonzero at some step, and all n must be set.
      EXPECT_EQ(std::count(lit.begin(), lit.end(), true), n) << n << "/" << prog << " never lights a member";
      // rfind("Pars", 0) == 0 tests whether the name starts with "Pars", the default prefix, so
      // every chase must have been given its own name.
      EXPECT_NE(r.Name.str().rfind("Pars", 0), 0u) << n << "/" << prog << " keeps its default name";
    }
    EXPECT_GE(chases, 4) << "member count " << n;
    // Program 1 runs one light through the group.
    const RunLightProgram& first = (*lib)->Program(n, 1);
    // Program 1 has one step per member, and step st lights only member st at 255: for n = 4, step
    // 2 is 0, 255, 0, 0.
    ASSERT_EQ(first.StepCount, n);
    for (int st = 1; st <= n; ++st)
      for (int m = 1; m <= n; ++m) EXPECT_EQ(first.Level(st, m), m == st ? 255 : 0);
  }
  // Untouched entries keep the new-library defaults.
  EXPECT_EQ((*lib)->Program(3, 12).Name.str(), "Pars3-Prog12");
  EXPECT_EQ((*lib)->Program(8, 99).Name.str(), "Pars8-Prog99");
  EXPECT_EQ((*lib)->Program(3, 12).StepCount, 1);
}

TEST_F(DemoProject, SeedCopiesTheDemoOnlyIntoAFolderWithoutProject) {
  // Runs the seed script in cmake script mode (-P), passing the demo folder and the target folder
  // as the SRC and DST variables.
  const std::string seed = std::string("cmake -DSRC='") + (kProgramDir / "Project" / "ProjectData - Demo").string() +
                           "' -DDST='" + Path("data") + "' -P '" + VDJ_SOURCE_DIR + "/data/demo/seed_project_data.cmake'";
  const Bytes demoProject = ReadBytes(kProgramDir / "Project" / "ProjectData - Demo" / "Device.dat");

  // Empty folder: both files arrive.
  ToolResult r = Shell(seed);
  // On an empty target folder, Device.dat must be the demo's byte for byte, and Index.dat must be
  // there too.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir / "data" / "Device.dat"), demoProject);
  EXPECT_TRUE(fs::exists(dir / "data" / "Index.dat"));

  // A user's project and library are never replaced.
  const Bytes mine(kProjectRecordSize, 7);
  // A project-sized file of 7s stands for the user's project; Index.dat is deleted to see whether
  // the script adds a library next to an existing project.
  ASSERT_TRUE(WriteFileSafely(Path("data/Device.dat"), mine));
  fs::remove(dir / "data" / "Index.dat");
  r = Shell(seed);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir / "data" / "Device.dat"), mine);
  // It does not: an existing project file keeps both files from being copied.
  EXPECT_FALSE(fs::exists(dir / "data" / "Index.dat"));

  // A library without a project file stays; only the project file is added.
  fs::remove(dir / "data" / "Device.dat");
  // A three-byte library without a project: the seed adds the demo Device.dat and must leave this
  // Index.dat byte for byte.
  const Bytes lib = {1, 2, 3};
  ASSERT_TRUE(WriteFileSafely(Path("data/Index.dat"), lib));
  r = Shell(seed);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir / "data" / "Device.dat"), demoProject);
  EXPECT_EQ(ReadBytes(dir / "data" / "Index.dat"), lib);
}

TEST_F(DemoProject, BadSpecsAreRefusedAndWriteNothing) {
  struct Case {
    const char* name;
    const char* desc;
    int status;
  };
  const Case cases[] = {
      {"no projects", R"({"Projects": []})", 2},
      {"not an object", R"([1, 2])", 2},
      {"slot 33", R"({"Projects": [{"Devices": [{"Slot": 33, "File": "Device\\moving_head.VTDJ"}]}]})", 2},
      {"address 513", R"({"Projects": [{"Devices": [{"Slot": 1, "File": "Device\\moving_head.VTDJ", "DmxStart": 513}]}]})", 2},
      {"leaves the folder", R"({"Projects": [{"Devices": [{"Slot": 1, "File": "..\\..\\etc\\passwd"}]}]})", 2},
      {"absolute file", R"({"Projects": [{"Devices": [{"Slot": 1, "File": "/etc/passwd"}]}]})", 2},
      {"slot twice", R"({"Projects": [{"Devices": [{"Slot": 1, "File": "Device\\moving_head.VTDJ"},
                                                   {"Slot": 1, "File": "Device\\scanner.VTDJ"}]}]})", 2},
      {"missing device file", R"({"Projects": [{"Devices": [{"Slot": 1, "File": "Device\\nothing_here.VTDJ"}]}]})", 1},
      {"slider name too long", R"({"Projects": [{"Sliders": [{"Slider": 1, "Name": "sixteen letters!"}]}]})", 2},
      {"slider 25", R"({"Projects": [{"Sliders": [{"Slider": 25}]}]})", 2},
      {"group 5", R"({"Projects": [{"Sliders": [{"Slider": 1, "Group": 5}]}]})", 2},
      {"fog past 512", R"({"Projects": [{"Fog": {"FirstChannel": 510, "ChannelCount": 5}}]})", 2},
      {"fog program 6", R"({"Projects": [{"Fog": {"Programs": [{"Program": 6}]}}]})", 2},
      {"fog value 256", R"({"Projects": [{"Fog": {"Programs": [{"Program": 1, "Working": [256]}]}}]})", 2},
      {"17 members", R"({"Projects": [{}], "Library": [{"Members": 17, "Program": 1, "Steps": [[1]]}]})", 2},
      {"more levels than members", R"({"Projects": [{}], "Library": [{"Members": 2, "Program": 1, "Steps": [[1, 2, 3]]}]})", 2},
      {"no steps", R"({"Projects": [{}], "Library": [{"Members": 2, "Program": 1, "Steps": []}]})", 2},
      {"level 300", R"({"Projects": [{}], "Library": [{"Members": 2, "Program": 1, "Steps": [[300]]}]})", 2},
      {"function 121", R"({"Projects": [{"Functions": [{"Function": 121}]}]})", 2},
      {"function twice", R"({"Projects": [{"Functions": [{"Function": 3}, {"Function": 3}]}]})", 2},
      {"function name too long", R"({"Projects": [{"Functions": [{"Function": 1, "Name": "thirty-three letters, one too many"}]}]})", 2},
      {"divider 3", R"({"Projects": [{"Functions": [{"Function": 1, "Groups": [{"Group": 1, "Divider": 3}]}]}]})", 2},
      {"clock mode 5", R"({"Projects": [{"Functions": [{"Function": 1, "Groups": [{"Group": 2, "ClockMode": 5}]}]}]})", 2},
      {"beat mode 4", R"({"Projects": [{"Functions": [{"Function": 1, "Devices": [{"Slot": 1, "BeatMode": 4}]}]}]})", 2},
      {"channel 33", R"({"Projects": [{"Functions": [{"Function": 1, "Devices": [{"Slot": 1, "Channels": [{"Channel": 33}]}]}]}]})", 2},
      {"not json", "{", 2},
  };
  // Each case overwrites bad.json and removes out first, so files left by an earlier case cannot
  // affect the checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(Path("bad.json")) << c.desc;
    fs::remove_all(dir / "out");
    const ToolResult r = BuildFolder(Path("bad.json"), "out");
    // Status 2 for an invalid description and 1 for the unreadable device file; every refusal must
    // also write something to stderr.
    EXPECT_EQ(WEXITSTATUS(r.status), c.status) << r.err;
    EXPECT_FALSE(r.err.empty());
    // Neither output file may exist after a refusal, so nothing is written partway.
    EXPECT_FALSE(fs::exists(dir / "out" / "Device.dat"));
    EXPECT_FALSE(fs::exists(dir / "out" / "Index.dat"));
  }
}

TEST_F(DemoProject, SmallSpecKeepsNewProjectDefaults) {
  std::ofstream(Path("small.json")) << R"({"Projects": [{"Name": "Gr\u00fcn",
      "Sliders": [{"Slider": 2, "DmxChannel": 7, "Group": 4, "ParType": 3, "NoBlackout": 1}]},
      {"Name": "Second"}]})";
  // No --program-dir is given here because this description names no device files.
  const ToolResult r = Tool("projectdir build " + Path("small.json") + " -o " + Path("small"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  ASSERT_TRUE(ListProjects(Path("small/Device.dat"), names));
  EXPECT_EQ(names, (std::vector<std::string>{"Gr\xFCn", "Second"}));
  auto p = std::make_unique<ZeroBox<ProjectRecord>>();
  ASSERT_TRUE(ReadProject(Path("small/Device.dat"), 0, **p));
  const ProjectRecord& pr = **p;
  // Only slider 2 was described; slider 1, device slot 1 and channel label 512 must keep
  // new-project defaults.
  EXPECT_EQ(pr.Sliders[2].DmxChannel, 7);
  EXPECT_EQ(pr.Sliders[2].Group, 4);
  EXPECT_EQ(pr.Sliders[2].ParType, 3);
  // The no-blackout flag is read through the project's SliderNoBlackout accessor, not from the
  // slider record.
  EXPECT_EQ(pr.SliderNoBlackout(2), 1);
  EXPECT_EQ(pr.Sliders[1].Name.str(), "Slider 1");
  EXPECT_EQ(pr.Sliders[1].Group, 1);
  EXPECT_EQ(pr.DeviceSlots[1].DeviceName.str(), ". . . . .");
  EXPECT_EQ(pr.ChannelLabels[512].Text.str(), "Kanal 512");
  auto lib = std::make_unique<ZeroBox<GroupProgramLibrary>>();
  ASSERT_TRUE(LoadLibrary(Path("small/Index.dat"), **lib));
  EXPECT_EQ((*lib)->Program(16, 99).Name.str(), "Pars16-Prog99");
}

TEST_F(DemoProject, ParPicturesFollowTheLevelColours) {
  // --count 41 gives Par_0 through Par_40, and each must be a valid 32x32 picture.
  ASSERT_EQ(Tool("picture par -o " + Path("pars") + " --count 41").status, 0);
  for (int n = 0; n <= 40; ++n) {
    const BmpInfo i = ParseBmp(ReadBytes(dir / "pars" / ("Par_" + std::to_string(n) + ".bmp")));
    EXPECT_TRUE(i.ok) << n;
    EXPECT_EQ(i.width, 32);
    EXPECT_EQ(i.height, 32);
  }
  // The count is exact, so no picture past Par_40 is written.
  EXPECT_FALSE(fs::exists(dir / "pars" / "Par_41.bmp"));
  // Lens colour of Par_n is the full-level colour of colour type n - 1.
  struct Case {
    int n;
    std::array<int, 3> rgb;
  };
  const Case cases[] = {{1, {0, 0, 255}},   {2, {0, 127, 0}},   {3, {255, 0, 0}},   {4, {255, 255, 0}},
                        {5, {0, 127, 255}}, {6, {0, 255, 0}},   {8, {255, 127, 0}}, {11, {255, 0, 255}},
                        {13, {85, 0, 255}}, {16, {255, 255, 255}}, {17, {127, 127, 255}}, {24, {0, 0, 255}},
                        {25, {255, 255, 255}}, {39, {255, 255, 255}}, {40, {0, 0, 0}}};
  for (const Case& c : cases) {
    const Bytes b = ReadBytes(dir / "pars" / ("Par_" + std::to_string(c.n) + ".bmp"));
    // Pixel (17, 15), counted from the top, lies near the centre of the 32x32 picture, where the
    // lens colour is read.
    EXPECT_EQ(Pixel(b, 17, 15), c.rgb) << "Par_" << c.n;
  }
  // The build put at least Par_0..Par_24 into the program folder.
  for (int n = 0; n <= 24; ++n)
    EXPECT_TRUE(ParseBmp(ReadBytes(kProgramDir / "Bin" / "Image" / "IMG_Pars" / ("Par_" + std::to_string(n) + ".bmp"))).ok) << n;

  // A zero count, an oversized --size, channel 256 and a .jpg device picture must each exit with
  // status 2.
  EXPECT_EQ(WEXITSTATUS(Tool("picture par -o " + Path("p2") + " --count 0").status), 2);
  EXPECT_EQ(WEXITSTATUS(Tool("picture par -o " + Path("p2") + " --size 9000x3").status), 2);
  EXPECT_EQ(WEXITSTATUS(Tool("picture channel 256 -o " + Path("c.bmp")).status), 2);
  EXPECT_EQ(WEXITSTATUS(Tool("picture device lamp -o " + Path("d.jpg")).status), 2);
}

TEST_F(DemoProject, DemoDevicesCarryAPicturePerFunction) {
  // The four demo device files that the build placed in the program folder's Device directory.
  for (const char* name : {"moving_head", "scanner", "rgbw_par", "led_bar"}) {
    SCOPED_TRACE(name);
    const fs::path file = kProgramDir / "Device" / (std::string(name) + ".VTDJ");
    const ToolResult r = Tool("device dump '" + file.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    // The device's main picture is 160x120, separate from the per-channel pictures.
    EXPECT_EQ(j["Picture"]["width"], 160);
    EXPECT_EQ(j["Picture"]["height"], 120);
    std::set<int> functions;
    for (const json& c : j["Channels"]) functions.insert(c["Function"].get<int>());
    // One channel picture per distinct Function value, so channels that share a function share a
    // picture.
    EXPECT_EQ(j["ChannelPictures"].get<std::size_t>(), functions.size());
    for (const json& c : j["Channels"]) {
      // Each channel's picture index must lie below the picture count, and all its ranges must use
      // the same picture as the channel.
      EXPECT_LT(c["Picture"].get<int>(), j["ChannelPictures"].get<int>());
      for (const json& rg : c["Ranges"]) EXPECT_EQ(rg["Picture"], c["Picture"]);
    }
    auto def = std::make_unique<DeviceDefinition>();
    // The file is also read directly, and every stored channel picture must parse as a valid 32x32
    // 24-bit BMP.
    ASSERT_TRUE(ReadDeviceFile(file.string(), *def).loaded());
    for (const Bytes& bmp : def->ChannelPictures) {
      const BmpInfo i = ParseBmp(bmp);
      EXPECT_TRUE(i.ok);
      EXPECT_EQ(i.width, 32);
      EXPECT_EQ(i.height, 32);
    }
  }
}

TEST_F(DemoProject, GeneratedPicturesExcludeGivenOnes) {
  std::ofstream(Path("both.json")) << R"({"DeviceName": "x", "GeneratePictures": true, "Picture": "p.jpg",
                                         "Channels": [{"Function": 1}]})";
  // Asking for generated pictures and also naming a Picture file must exit with status 2, name
  // GeneratePictures in the message, and write no device file.
  const ToolResult r = Tool("device new " + Path("both.json") + " -o " + Path("both.VTDJ"));
  EXPECT_EQ(WEXITSTATUS(r.status), 2);
  EXPECT_NE(r.err.find("GeneratePictures"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "both.VTDJ"));
}

namespace {

// Records the latest value sent to each DMX channel. Later sends overwrite earlier ones, so after
// the engine runs the array holds the current frame; index 0 is unused.
class LastValues : public OutputSink {
 public:
  void SendData(int channel, int value) override { last[static_cast<std::size_t>(channel)] = value; }
  std::array<int, kUniverseSize + 1> last{};
};

}  // namespace

// A newcomer loads the demo, leaves standby and presses the first function button: the lights follow
// the beat, and the function asks for the music (audio on).
TEST_F(DemoProject, FirstFunctionStartsRunLightsAndDevicePrograms) {
  ASSERT_EQ(BuildFolder(kDemoSpec.string(), "demo").status, 0);
  DemoShow s;
  Show& show = *s.show;
  // The project and library go into the show before the device files, because the slot list comes
  // from the project.
  ASSERT_TRUE(ReadProject(Path("demo/Device.dat"), 0, show.Project()));
  ASSERT_TRUE(LoadLibrary(Path("demo/Index.dat"), show.Library()));
  for (int d = 1; d <= kDeviceSlots; ++d) {
    const std::string stored = show.Project().DeviceSlots[static_cast<std::size_t>(d)].DeviceFileName.str();
    if (stored.empty()) continue;
    // Each non-empty slot's file is loaded into the same slot number.
    ASSERT_TRUE(LoadDeviceFile(StoredPathToFs(kProgramDir.string() + "/", stored), show, d).loaded()) << stored;
  }
  // The order follows the dependencies: FunctionMemories takes the clocks, and its editor pointer
  // is set before Create.
  ShowStartup(show);
  GroupClocks clocks(show);
  clocks.Create();
  ProgramEditor editor(show, 1);
  FunctionMemories memories(show, clocks);
  memories.editor = &editor;
  memories.Create();
  // Button 1 must already be a stored function captioned "Start show".
  EXPECT_EQ(memories.Buttons[1].caption, "Start show");
  EXPECT_EQ(memories.Buttons[1].look, FunctionLook::Stored);

  int listens = 0;
  // The hook counts calls, so recalling function 1 must ask for music exactly once.
  memories.hooks.listenToMusic = [&] { ++listens; };
  memories.RecallFunction(1);
  // Standby is cleared after the recall, as the newcomer does once the show is loaded.
  show.Console.StandbyOn = 0;
  EXPECT_EQ(listens, 1);
  EXPECT_EQ(show.Console.FollowMusic, 1);
  for (int g = 1; g <= kGroups; ++g) {
    EXPECT_EQ(show.Console.GroupOn[g], 1) << g;
    EXPECT_EQ(show.Console.GroupClockMode[g], kBeatBpm) << g;
    EXPECT_GT(show.Console.GroupStepCount[g], 1) << g;
  }
  // Devices 1 to 5 must all be set to beat mode 3 by the function.
  for (int d = 1; d <= 5; ++d) EXPECT_EQ(show.Devices.BeatMode[static_cast<std::size_t>(d)], 3) << d;
  LastValues out;
  Engine engine(show);
  engine.AddOutput(&out);
  // Eight beats: every group steps, the beats step the device programs, the engine runs between.
  std::set<std::vector<int>> parFrames, deviceFrames;
  for (int beat = 0; beat < 8; ++beat) {
    // Each beat triggers every group clock and ticks the device editor with 1200, then runs 500
    // engine ticks before the frame is sampled.
    for (int g = 1; g <= kGroups; ++g) clocks.BeatTrigger(g);
    editor.BeatTick(1200);
    for (int t = 0; t < 500; ++t) engine.Tick();
    // PAR frames are channels 101..124 and device frames channels 1..60, since array index equals
    // channel number.
    parFrames.insert(std::vector<int>(out.last.begin() + 101, out.last.begin() + 125));
    deviceFrames.insert(std::vector<int>(out.last.begin() + 1, out.last.begin() + 61));
  }
  // At least 4 distinct frames over 8 beats shows both kinds of output change with the beat.
  EXPECT_GE(parFrames.size(), 4u);
  EXPECT_GE(deviceFrames.size(), 4u);
  int lit = 0;
  for (const auto& f : parFrames)
    for (int v : f) lit += v > 0;
  // A positive count rules out PAR frames that only differ while staying dark.
  EXPECT_GT(lit, 0);
}
