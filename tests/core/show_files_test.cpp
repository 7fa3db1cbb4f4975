// Opening a program folder for the show and saving it back at close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console/show_files.h"
#include "storage/project_file.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

class ShowFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vdj_show_files_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }
  ShowFiles Files() {
    ShowFiles f;
    f.programDir = dir.string() + "/";
    return f;
  }
  fs::path dir;
};

TEST_F(ShowFilesTest, FreshFolderIsCreatedAndWhatCloseSavesComesBack) {
  auto show = std::make_unique<Show>();
  ShowFiles files = Files();
  const OpenResult r = OpenShowFiles(*show, files);
  ASSERT_TRUE(r.ok) << r.fatal;
  EXPECT_TRUE(fs::exists(dir / "Project/ProjectData/Device.dat"));
  EXPECT_TRUE(fs::exists(dir / "Project/ProjectData/Index.dat"));
  EXPECT_EQ(show->Project().Name.str(), "new project");
  EXPECT_EQ(show->Library().Program(16, 99).Name.str(), "Pars16-Prog99");

  show->Project().Name.set("Saturday");
  show->Library().Program(2, 3).Level(4, 1) = 77;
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
  ASSERT_TRUE(OpenShowFiles(*show, files).ok);
  show->Project().Name.set("second");
  ASSERT_TRUE(AppendProject(files.projectFile(), show->Project()));
  files.LastProjectIndex = 1;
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
  EXPECT_EQ(f2.LastProjectIndex, 0);
  EXPECT_EQ(s2->Project().Name.str(), "new project");
}

TEST_F(ShowFilesTest, DamagedLibraryStopsTheStartAndMissingDevicesAreNamed) {
  auto show = std::make_unique<Show>();
  ShowFiles files = Files();
  ASSERT_TRUE(OpenShowFiles(*show, files).ok);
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
  EXPECT_EQ(s3->Project().DeviceSlots[4].DeviceFileName.str(), "Device\\gone.VTDJ");
  ASSERT_EQ(r3.messages.size(), 1u);
  EXPECT_EQ(r3.messages[0], "-->" + f3.programDir + "Device\\gone.VTDJ");

  std::ofstream(files.libraryFile(), std::ios::trunc) << "not a library";
  ShowFiles f2 = Files();
  auto s2 = std::make_unique<Show>();
  const OpenResult r2 = OpenShowFiles(*s2, f2);
  EXPECT_FALSE(r2.ok);
  EXPECT_FALSE(r2.fatal.empty());
}

}  // namespace
