// Paths and names read from the show's files: nothing leads outside the folder it belongs to,
// and names outside ASCII travel in Windows-1252 between the program and vdj-tool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "console/projects.h"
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
    fs::create_directories(dir / "outside" / "deep");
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
      // The text comes back inside; the kernel climbs from the link's target.
      {"symbolic link and back up",
       [](const std::string&, const std::string&) { return std::string("deep\\..\\victim.txt"); }},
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
      fs::remove(base / "deep");
      fs::create_directory_symlink(dir / "outside" / "deep", base / "deep");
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

      // The folder holds its project whatever the settings name, so the start goes on to refuse it.
      if (fc.field == Field::ShowFrame) {
        EXPECT_TRUE(FolderHoldsProject(files.projectDataFolder));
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
      for (const auto& entry : fs::directory_iterator(dir / "outside"))
        EXPECT_TRUE(entry.path().filename() == "victim.txt" || entry.path().filename() == "deep") << entry.path();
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

// The project folder's own files as links to files elsewhere: the start is refused with a message
// naming the file, and no save of the run reads, replaces or writes through the link.
TEST_F(StoredPathsTest, FolderFilesLinkedOutsideAreNeitherReadNorWritten) {
  const fs::path folder = program / "Project/ProjectData";
  for (const char* name : {"Device.dat", "Index.dat", "VeltranoDJ.dat"}) {
    SCOPED_TRACE(name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    ShowFiles made = Files();
    {
      auto show = std::make_unique<Show>();
      ASSERT_TRUE(OpenShowFiles(*show, made).ok);
      ASSERT_TRUE(SaveStartSettings(made, 0, 0).empty());
    }
    // The outside file is a real show file, so a read through the link would succeed.
    const fs::path victim = dir / "outside" / name;
    fs::copy_file(folder / name, victim, fs::copy_options::overwrite_existing);
    const std::string precious = Slurp(victim);
    fs::remove(folder / name);
    fs::create_symlink(victim, folder / name);

    ShowFiles files = Files();
    auto show = std::make_unique<Show>();
    const OpenResult r = OpenShowFiles(*show, files);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.fatal.find(name), std::string::npos) << r.fatal;
    EXPECT_NE(r.fatal.find("refused"), std::string::npos) << r.fatal;
    EXPECT_FALSE(FolderHoldsProject(files.projectDataFolder));
    ProjectList list;
    EXPECT_FALSE(OpenProjectFolder(*show, files, files.projectDataFolder, list));
    ASSERT_FALSE(list.messages.empty());
    EXPECT_NE(list.messages.back().find(name), std::string::npos) << list.messages.back();

    // Every save of an exit refuses too.
    files.projectDataFolder = folder.string() + "/";
    EXPECT_FALSE(SaveExitSettings(*show, files).empty());
    EXPECT_FALSE(SaveShowFiles(*show, files).empty());
    EXPECT_FALSE(SaveStartSettings(files, 5, 5).empty());
    EXPECT_EQ(Slurp(victim), precious);
    EXPECT_TRUE(fs::is_symlink(folder / name));
    EXPECT_EQ(fs::read_symlink(folder / name), victim);
  }
}

// Links that stay inside their folder are followed, and a save replaces the file they lead to (in
// its own folder), never the link itself.
TEST_F(StoredPathsTest, LinksThatStayInsideTheFolderKeepWorking) {
  const fs::path folder = program / "Project/ProjectData";
  {
    ShowFiles files = Files();
    auto show = std::make_unique<Show>();
    ASSERT_TRUE(OpenShowFiles(*show, files).ok);
    show->Project().Name.set("before");
    ASSERT_TRUE(SaveShowFiles(*show, files).empty());
  }
  // Device.dat in a folder of its own behind a link; a ShowFrame through a link to a folder.
  fs::create_directories(folder / "Shows" / "kept");
  fs::rename(folder / "Device.dat", folder / "Shows" / "kept" / "Real.dat");
  fs::create_symlink("Shows/kept/Real.dat", folder / "Device.dat");
  fs::create_directory_symlink("Shows", folder / "current");
  fs::copy_file(folder / "Shows" / "kept" / "Real.dat", folder / "Shows" / "Other.dat");
  fs::create_directories(program / "Bin" / "Pictures");
  std::ofstream(program / "Bin" / "Pictures" / "bg.bmp") << "BM picture";
  fs::create_directory_symlink("Pictures", program / "Bin" / "Texture");

  struct Case {
    const char* showFrame;
    fs::path real;  // the file that holds the project
  };
  const Case cases[] = {{"Device.dat", folder / "Shows" / "kept" / "Real.dat"},
                        {"current\\Other.dat", folder / "Shows" / "Other.dat"},
                        {"current\\kept\\..\\Other.dat", folder / "Shows" / "Other.dat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.showFrame);
    ShowFiles files = Files();
    files.projectDataFolder = folder.string() + "/";
    files.start.ShowFrame = c.showFrame;
    ASSERT_TRUE(WriteStartSettings(files.settingsFile(), files.start));
    files.setup.BackgroundImage[2] = "Bin\\Texture\\bg.bmp";
    ASSERT_TRUE(WriteSetupSettings(files.settingsFile(), files.setup));
    EXPECT_TRUE(FolderHoldsProject(files.projectDataFolder));

    auto held = std::make_unique<ProjectRecord>();
    ASSERT_TRUE(ReadProject(c.real.string(), 0, *held));
    ShowFiles opened = Files();
    auto show = std::make_unique<Show>();
    const OpenResult r = OpenShowFiles(*show, opened);
    ASSERT_TRUE(r.ok) << r.fatal;
    for (const auto& m : r.messages) EXPECT_EQ(m.find("refused"), std::string::npos) << m;
    EXPECT_EQ(opened.start.ShowFrame, c.showFrame);
    EXPECT_EQ(opened.setup.BackgroundImage[2], "Bin\\Texture\\bg.bmp");
    EXPECT_EQ(show->Project().Name.str(), held->Name.str());
    EXPECT_EQ(opened.projectFile(), c.real.string());
    std::vector<std::uint8_t> picture;
    EXPECT_TRUE(ReadStoredFileInside(opened.programDir, opened.setup.BackgroundImage[2], picture, 1 << 20));
    EXPECT_EQ(std::string(picture.begin(), picture.end()), "BM picture");

    show->Project().Name.set(c.showFrame);
    ASSERT_TRUE(SaveShowFiles(*show, opened).empty());
    EXPECT_TRUE(fs::is_symlink(folder / "Device.dat"));
    EXPECT_TRUE(fs::is_symlink(folder / "current"));
    auto stored = std::make_unique<ProjectRecord>();
    ASSERT_TRUE(ReadProject(c.real.string(), 0, *stored));
    EXPECT_EQ(stored->Name.str(), c.showFrame);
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
