// Paths and names read from the show's files: nothing leads outside the folder it belongs to,
// and names outside ASCII travel in Windows-1252 between the program and vdj-tool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "console/show_files.h"
#include "midi/midi_map.h"
#include "storage/data_file.h"
#include "storage/device_file.h"
#include "storage/program_paths.h"
#include "storage/project_file.h"
#include "storage/text_1252.h"
#include "tool_run.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class StoredPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vdj_stored_paths_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    program = dir / "program";
    fs::create_directories(program / "Project/ProjectData");
    fs::create_directories(program / "Device");
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside/victim.txt") << "precious";
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }
  ShowFiles Files() const {
    ShowFiles f;
    f.programDir = program.string() + "/";
    return f;
  }
  fs::path dir, program;
};

// Every field that names a path, each with every form of leaving its folder, through the real
// start (reading the settings and the project) and the real exit (saving both back).
TEST_F(StoredPathsTest, NoPathReadFromTheShowFilesLeavesItsFolder) {
  enum class Field { ShowFrame, SamImage, BackgroundImage, DeviceFile };
  struct FieldCase {
    Field field;
    const char* name;  // as the refusal message names it
    int depth;         // folders between the program folder and the field's folder
  };
  const FieldCase fields[] = {{Field::ShowFrame, "ShowFrame", 2},
                              {Field::SamImage, "Sam Image", 0},
                              {Field::BackgroundImage, "Background image3", 0},
                              {Field::DeviceFile, "device file", 0}};
  // Forms of the way out; `up` climbs from the field's folder to the one above the program folder.
  struct Form {
    const char* what;
    std::string (*make)(const std::string& up, const std::string& outside);
  };
  const Form forms[] = {
      {"dot-dot with backslashes", [](const std::string& up, const std::string&) { return up + "outside\\victim.txt"; }},
      {"dot-dot with slashes",
       [](const std::string& up, const std::string&) {
         std::string s = up + "outside/victim.txt";
         for (char& c : s) c = c == '\\' ? '/' : c;
         return s;
       }},
      {"in and out again", [](const std::string& up, const std::string&) { return "Bin\\..\\" + up + "outside\\victim.txt"; }},
      {"absolute", [](const std::string&, const std::string& outside) { return outside + "/victim.txt"; }},
      {"absolute with backslashes",
       [](const std::string&, const std::string& outside) {
         std::string s = outside + "/victim.txt";
         for (char& c : s) c = c == '/' ? '\\' : c;
         return s;
       }},
      {"drive letter", [](const std::string&, const std::string&) { return std::string("C:\\outside\\victim.txt"); }},
      {"symbolic link", [](const std::string&, const std::string&) { return std::string("escape\\victim.txt"); }},
      {"symbolic link past a missing folder",
       [](const std::string&, const std::string&) { return std::string("nothere\\..\\escape\\victim.txt"); }},
  };

  for (const FieldCase& fc : fields) {
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(fc.name) + ": " + form.what);
      fs::remove_all(program / "Project/ProjectData");
      fs::create_directories(program / "Project/ProjectData");
      ShowFiles files = Files();
      files.projectDataFolder = files.programDir + "Project/ProjectData/";
      const fs::path base = fc.depth == 2 ? program / "Project/ProjectData" : program;
      fs::remove(base / "escape");
      fs::create_directory_symlink(dir / "outside", base / "escape");
      std::string up;
      for (int i = 0; i <= fc.depth; ++i) up += "..\\";
      const std::string hostile = form.make(up, (dir / "outside").string());

      // The hostile value into the files, as vdj-tool or a hand-edited file puts it there.
      {
        auto show = std::make_unique<Show>();
        NewProject(show->Project());
        if (fc.field == Field::DeviceFile) show->Project().DeviceSlots[2].DeviceFileName.set(hostile);
        ASSERT_TRUE(WriteProject(files.projectDataFolder + "Device.dat", 0, show->Project()));
        StartSettings start;
        SetupSettings setup;
        if (fc.field == Field::ShowFrame) start.ShowFrame = hostile;
        if (fc.field == Field::SamImage) start.SamImage = hostile;
        if (fc.field == Field::BackgroundImage) setup.BackgroundImage[3] = hostile;
        ASSERT_TRUE(WriteStartSettings(files.settingsFile(), start));
        ASSERT_TRUE(WriteSetupSettings(files.settingsFile(), setup));
      }

      // Start.
      auto show = std::make_unique<Show>();
      const OpenResult r = OpenShowFiles(*show, files);
      ASSERT_TRUE(r.ok) << r.fatal;
      bool told = false;
      for (const auto& m : r.messages) told = told || (m.find(fc.name) != std::string::npos && m.find("refused") != std::string::npos);
      EXPECT_TRUE(told) << "no message names the refused " << fc.name;
      const StartSettings startDefaults;
      const SetupSettings setupDefaults;
      EXPECT_EQ(files.start.ShowFrame, startDefaults.ShowFrame);
      EXPECT_EQ(files.start.SamImage, startDefaults.SamImage);
      EXPECT_EQ(files.setup.BackgroundImage[3], setupDefaults.BackgroundImage[3]);
      EXPECT_EQ(show->Project().DeviceSlots[2].DeviceFileName.str(), "");
      EXPECT_EQ(files.projectFile(), files.projectDataFolder + "Device.dat");

      // Exit: settings, project and library saved, the start settings last.
      show->Project().Name.set("after the show");
      EXPECT_TRUE(SaveExitSettings(*show, files).empty());
      EXPECT_TRUE(SaveShowFiles(*show, files).empty());
      EXPECT_TRUE(SaveStartSettings(files, 10, 10).empty());
      EXPECT_EQ(Slurp(dir / "outside/victim.txt"), "precious");
      EXPECT_EQ(fs::directory_iterator(dir / "outside")->path().filename(), "victim.txt");
      auto stored = std::make_unique<ProjectRecord>();
      ASSERT_TRUE(ReadProject(files.projectDataFolder + "Device.dat", 0, *stored));
      EXPECT_EQ(stored->Name.str(), "after the show");

      // The settings file holds the default now, so the next start is clean.
      ShowFiles again = Files();
      auto show2 = std::make_unique<Show>();
      const OpenResult r2 = OpenShowFiles(*show2, again);
      ASSERT_TRUE(r2.ok);
      for (const auto& m : r2.messages) EXPECT_EQ(m.find("refused"), std::string::npos) << m;
    }
  }

  // A name that leaves and comes back stays usable, and the MIDI device name never names a path.
  EXPECT_EQ(ResolveInside(program.string(), "Device\\..\\Device\\a.VTDJ"), (program / "Device/a.VTDJ").string());
  EXPECT_EQ(ResolveInside(program.string(), (program / "Bin/x.bmp").string()), (program / "Bin/x.bmp").string());
  for (const std::string midi : {"..\\..\\outside\\victim", "../../outside/victim", "/tmp/x", "C:\\x"}) {
    const std::string path = MidiMapFilePath(program.string() + "/", midi);
    EXPECT_TRUE(ResolveInside(program.string(), path)) << midi << " -> " << path;
  }
}

// vdj-tool writes names in Windows-1252; the program finds and keeps them, and what the program
// stores the tool prints as it was typed. A name without a Windows-1252 form is refused when chosen.
TEST_F(StoredPathsTest, NamesOutsideAsciiTravelBetweenTheToolAndTheProgram) {
  const std::string utf8Name = "Gerät Ü €";
  const std::string stored = "Device\\" + Utf8ToCp1252(utf8Name) + ".VTDJ";
  const fs::path file = program / "Device" / (utf8Name + ".VTDJ");
  {
    auto show = std::make_unique<Show>();
    show->Device(1).ChannelCount = 4;
    show->Device(1).DeviceType.set("Type");
    ASSERT_TRUE(SaveDeviceFile(file.string(), *show, 1).ok);
  }
  // The tool writes the project folder (the slot's file given in UTF-8, stored in Windows-1252).
  const fs::path desc = dir / "desc.json";
  std::ofstream(desc) << R"({"Projects": [{"Name": "Straße", "Devices": [{"Slot": 1, "File": "Device\\)" << utf8Name
                      << R"(.VTDJ", "DmxStart": 1}]}]})";
  const auto made = vdjtest::RunTool("projectdir build " + Quote(desc.string()) + " -o " +
                                     Quote((program / "Project/ProjectData").string()) + " --program-dir " +
                                     Quote(program.string()));
  ASSERT_EQ(vdjtest::ExitCode(made.status), 0) << made.out;

  ShowFiles files = Files();
  auto show = std::make_unique<Show>();
  const OpenResult r = OpenShowFiles(*show, files);
  ASSERT_TRUE(r.ok) << r.fatal;
  EXPECT_TRUE(r.messages.empty()) << r.messages.front();
  EXPECT_EQ(show->Project().DeviceSlots[1].DeviceFileName.str(), stored);
  EXPECT_EQ(show->Device(1).ChannelCount, 4) << "the device file of the tool's name was not found";
  EXPECT_EQ(show->Project().Name.str(), "Stra\xdf" "e");

  // Stored by the program (the form Import gives), printed by the tool as typed.
  const auto chosen = FsPathToStored(files.programDir, file.string());
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, stored);
  show->Project().DeviceSlots[5].DeviceFileName.set(*chosen);
  ASSERT_TRUE(SaveShowFiles(*show, files).empty());
  const auto shown = vdjtest::RunTool("project show " + Quote(files.projectFile()) + " 0");
  ASSERT_EQ(vdjtest::ExitCode(shown.status), 0) << shown.out;
  EXPECT_NE(shown.out.find("Device\\\\" + utf8Name + ".VTDJ"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("\xc3\x83"), std::string::npos) << "garbled: " << shown.out;

  // No Windows-1252 form: refused with the reason, never stored as question marks.
  std::string why;
  EXPECT_FALSE(FsPathToStored(files.programDir, files.programDir + "Device/灯.VTDJ", &why));
  EXPECT_NE(why.find("Windows-1252"), std::string::npos) << why;
  const auto refused = vdjtest::RunTool("project new " + Quote((dir / "p.dat").string()) + " 灯");
  EXPECT_EQ(vdjtest::ExitCode(refused.status), 2) << refused.out;
  EXPECT_NE(refused.out.find("Windows-1252"), std::string::npos) << refused.out;

  // Older versions stored UTF-8 bytes: such a name is still found.
  EXPECT_EQ(ResolveInside(files.programDir, "Device\\" + utf8Name + ".VTDJ"), file.string());

  // A mapping file with a Windows-1252 byte in the device name.
  const fs::path midi = dir / "m.middata";
  std::ofstream(midi, std::ios::binary) << "[MidiDevice]\r\nDevice=Ger\xe4t\r\n[Keyset0]\r\nValueHex=90\xff" "1\r\n";
  const auto listed = vdjtest::RunTool("midi show " + Quote(midi.string()));
  ASSERT_EQ(vdjtest::ExitCode(listed.status), 0) << listed.out;
  EXPECT_NE(listed.out.find("\"device\":\"Gerät\""), std::string::npos) << listed.out;
  // The program writes it back in Windows-1252, and reads its own file as it was.
  MidiMap map{};
  std::string device;
  ParseMidiMapText(MidiMapText("Gerät", map), device, map);
  EXPECT_EQ(device, "Gerät");
  EXPECT_NE(MidiMapText("Gerät", map).find("Device=Ger\xe4t\r\n"), std::string::npos);
  ParseMidiMapText(MidiMapText("MIDI 灯", map), device, map);
  EXPECT_EQ(device, "MIDI 灯");
}

}  // namespace
