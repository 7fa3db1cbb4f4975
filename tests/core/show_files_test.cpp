// Opening a program folder for the show and saving it back at close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console/show_files.h"
#include "storage/project_file.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so a test can check that a refused save left another show's
// file exactly as it was.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShowFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id, and anything left from an earlier run is removed
    // first, so every test starts from an empty folder.
    dir = fs::temp_directory_path() / ("vdj_show_files_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Points XDG_CONFIG_HOME inside the test folder, so whatever the code under test reads or
    // writes through it stays in the folder that TearDown removes.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Each reopen builds a fresh ShowFiles, so only what is on disk carries over. programDir ends in
  // "/" because the expected messages are built as programDir plus a relative name.
  ShowFiles Files() {
    ShowFiles f;
    f.programDir = dir.string() + "/";
    return f;
  }
  // A fresh folder, a second project "second" appended and chosen as the last one.
  void OpenWithSecondProject(Show& show, ShowFiles& files) {
    ASSERT_TRUE(OpenShowFiles(show, files).ok);
    show.Project().Name.set("second");
    ASSERT_TRUE(AppendProject(files.projectFile(), show.Project()));
    // Index 1 is the appended project, after the default one at 0. It reaches disk only when
    // SaveStartSettings is called.
    files.LastProjectIndex = 1;
  }
  fs::path dir;
};

TEST_F(ShowFilesTest, FreshFolderIsCreatedAndWhatCloseSavesComesBack) {
  auto show = std::make_unique<Show>();
  ShowFiles files = Files();
  // The first open of an empty folder has to create Project/ProjectData with Device.dat and
  // Index.dat and load the defaults that are checked below.
  const OpenResult r = OpenShowFiles(*show, files);
  ASSERT_TRUE(r.ok) << r.fatal;
  EXPECT_TRUE(fs::exists(dir / "Project/ProjectData/Device.dat"));
  EXPECT_TRUE(fs::exists(dir / "Project/ProjectData/Index.dat"));
  EXPECT_EQ(show->Project().Name.str(), "new project");
  EXPECT_EQ(show->Library().Program(16, 99).Name.str(), "Pars16-Prog99");

  show->Project().Name.set("Saturday");
  show->Library().Program(2, 3).Level(4, 1) = 77;
  // Both save calls return a list of errors, and an empty list means success. The window position
  // 40,50 comes back as FramePosx and FramePosY.
  EXPECT_TRUE(SaveShowFiles(*show, files).empty());
  EXPECT_TRUE(SaveStartSettings(files, 40, 50).empty());

  auto again = std::make_unique<Show>();
  ShowFiles files2 = Files();
  ASSERT_TRUE(OpenShowFiles(*again, files2).ok);
  EXPECT_EQ(again->Project().Name.str(), "Saturday");
  EXPECT_EQ(again->Library().Program(2, 3).Level(4, 1), 77);
  EXPECT_EQ(files2.start.FramePosx, 40);
  EXPECT_EQ(files2.start.FramePosY, 50);
}

TEST_F(ShowFilesTest, OpensTheLastProjectAndFallsBackToTheFirst) {
  auto show = std::make_unique<Show>();
  ShowFiles files = Files();
  OpenWithSecondProject(*show, files);
  // Persists LastProjectIndex 1, so the next open has to pick "second" rather than the first
  // entry.
  ASSERT_TRUE(SaveStartSettings(files, 0, 0).empty());

  ShowFiles f1 = Files();
  auto s1 = std::make_unique<Show>();
  ASSERT_TRUE(OpenShowFiles(*s1, f1).ok);
  EXPECT_EQ(s1->Project().Name.str(), "second");

  f1.LastProjectIndex = 7;  // not an entry of the list
  ASSERT_TRUE(SaveStartSettings(f1, 0, 0).empty());
  ShowFiles f2 = Files();
  auto s2 = std::make_unique<Show>();
  ASSERT_TRUE(OpenShowFiles(*s2, f2).ok);
  // An index beyond the project list is reset to 0, and the first project is opened instead.
  EXPECT_EQ(f2.LastProjectIndex, 0);
  EXPECT_EQ(s2->Project().Name.str(), "new project");
}

TEST_F(ShowFilesTest, DamagedLibraryStopsTheStartAndMissingDevicesAreNamed) {
  auto show = std::make_unique<Show>();
  ShowFiles files = Files();
  ASSERT_TRUE(OpenShowFiles(*show, files).ok);
  // Device names are stored relative to the program folder with a backslash. A missing file gives
  // exactly one message: "-->" followed by programDir and the stored name, backslash included.
  show->Project().DeviceSlots[4].DeviceFileName.set("Device\\gone.VTDJ");
  ASSERT_TRUE(SaveShowFiles(*show, files).empty());

  ShowFiles f1 = Files();
  auto s1 = std::make_unique<Show>();
  const OpenResult r1 = OpenShowFiles(*s1, f1);
  ASSERT_TRUE(r1.ok);
  ASSERT_EQ(r1.messages.size(), 1u);
  EXPECT_EQ(r1.messages[0], "-->" + f1.programDir + "Device\\gone.VTDJ");

  // A name saved with the program folder in front is cut to the part below it.
  s1->Project().DeviceSlots[4].DeviceFileName.set(f1.programDir + "Device/gone.VTDJ");
  ASSERT_TRUE(SaveShowFiles(*s1, f1).empty());
  ShowFiles f3 = Files();
  auto s3 = std::make_unique<Show>();
  const OpenResult r3 = OpenShowFiles(*s3, f3);
  // The absolute name with "/" is stored back as the relative part with "\", so the message
  // matches the first case.
  EXPECT_EQ(s3->Project().DeviceSlots[4].DeviceFileName.str(), "Device\\gone.VTDJ");
  ASSERT_EQ(r3.messages.size(), 1u);
  EXPECT_EQ(r3.messages[0], "-->" + f3.programDir + "Device\\gone.VTDJ");

  // Overwriting the library with text makes the open fail with a non-empty fatal text instead of a
  // message.
  std::ofstream(files.libraryFile(), std::ios::trunc) << "not a library";
  ShowFiles f2 = Files();
  auto s2 = std::make_unique<Show>();
  const OpenResult r2 = OpenShowFiles(*s2, f2);
  EXPECT_FALSE(r2.ok);
  EXPECT_FALSE(r2.fatal.empty());
}

TEST_F(ShowFilesTest, AnUnreadableDeviceFileIsNamedOnceAtStart) {
  auto show = std::make_unique<Show>();
  ShowFiles files = Files();
  ASSERT_TRUE(OpenShowFiles(*show, files).ok);
  fs::create_directories(dir / "Device");
  std::ofstream(dir / "Device/noise.VTDJ", std::ios::binary) << "not a device file";
  show->Project().DeviceSlots[2].DeviceFileName.set("Device\\noise.VTDJ");
  ASSERT_TRUE(SaveShowFiles(*show, files).empty());

  ShowFiles again = Files();
  auto s = std::make_unique<Show>();
  const OpenResult r = OpenShowFiles(*s, again);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.messages.size(), 1u);
  const std::string path = again.programDir + "Device/noise.VTDJ";
  const std::string& m = r.messages[0];
  ASSERT_NE(m.find(path), std::string::npos) << m;
  // Searches again after the first hit, so the path must appear exactly once in the message.
  EXPECT_EQ(m.find(path, m.find(path) + 1), std::string::npos) << m;
}

// A save at exit that fails can go to another folder: it becomes a complete project folder with
// the old file's other projects, and a folder that already holds a show is never written over.
TEST_F(ShowFilesTest, SavingElsewhereMakesACompleteFolderAndOverwritesNoShow) {
  auto show = std::make_unique<Show>();
  ShowFiles files = Files();
  OpenWithSecondProject(*show, files);
  show->Project().Name.set("changed");

  const fs::path taken = dir / "taken";
  fs::create_directories(taken);
  std::ofstream(taken / "Index.dat") << "another show's library";
  const std::string oldFolder = files.projectDataFolder;
  // Two folders are refused: one that already holds an Index.dat and the current data folder
  // itself. Each refusal gives one error and leaves projectDataFolder unchanged.
  for (const std::string& refused : {taken.string(), oldFolder}) {
    const auto errors = SaveShowFilesTo(*show, files, refused);
    ASSERT_EQ(errors.size(), 1u) << refused;
    EXPECT_EQ(files.projectDataFolder, oldFolder);
  }
  EXPECT_EQ(Slurp(taken / "Index.dat"), "another show's library");
  EXPECT_FALSE(fs::exists(taken / "Device.dat"));

  const auto errors = SaveShowFilesTo(*show, files, (dir / "new" / "folder").string());
  ASSERT_TRUE(errors.empty()) << errors.front();
  // On success, projectDataFolder switches to the new folder with a trailing "/". Intermediate
  // folders are created.
  EXPECT_EQ(files.projectDataFolder, (dir / "new" / "folder").string() + "/");
  std::vector<std::string> names;
  ASSERT_TRUE(ListProjects(files.projectFile(), names));
  // The list keeps "new project" from the old file. The second entry is now "changed", because the
  // current project is saved in place of "second".
  EXPECT_EQ(names, (std::vector<std::string>{"new project", "changed"}));
  for (const char* f : {"Index.dat", "VeltranoDJ.dat"}) EXPECT_TRUE(fs::exists(dir / "new" / "folder" / f)) << f;
  // No working copy with the .vdjcopy suffix is left next to the saved files.
  EXPECT_FALSE(fs::exists(dir / "new" / "folder" / "Device.dat.vdjcopy"));
  // The next start from there opens the saved project.
  ShowFiles next = Files();
  // Only the data folder is taken from the save. The program folder is still the test folder.
  next.projectDataFolder = files.projectDataFolder;
  auto again = std::make_unique<Show>();
  ASSERT_TRUE(OpenShowFiles(*again, next).ok);
  EXPECT_EQ(again->Project().Name.str(), "changed");
}

}  // namespace
