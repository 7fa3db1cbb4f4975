// The welcome window's project list and operations, and the update check's version numbers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "console/projects.h"
#include "storage/project_file.h"
#include "storage/settings.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder in the system temp directory, named after the process id so
// parallel test processes never share one. Any leftover from an earlier run with the same id is
// removed first. Both `programDir` and the project folder end in a slash because the code joins
// paths by plain concatenation, as in `folder + kDefaultProjectFileName`.
class ProjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vdj_projects_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    files.programDir = dir.string() + "/";
    files.projectDataFolder = DefaultProjectFolder(files.programDir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A project folder holding projects named after `names`, its settings saying `lastData`.
  void MakeProjects(const std::string& folder, std::initializer_list<const char*> names, int lastData,
                    int language = 1) {
    fs::create_directories(folder);
    // One record is reused for every project. NewProject runs before each name is set, so each
    // appended project starts from the same state apart from its name.
    auto rec = std::make_unique<ProjectRecord>();
    for (const char* n : names) {
      NewProject(*rec);
      rec->Name.set(n);
      ASSERT_TRUE(AppendProject(folder + kDefaultProjectFileName, *rec));
    }
    StartSettings s;
    // LastData is the index of the project to open, counted from 0. Language is stored so a test
    // can tell which folder's settings were loaded.
    s.LastData = lastData;
    s.Language = language;
    ASSERT_TRUE(WriteStartSettings(SettingsFilePath(folder), s));
  }

  fs::path dir;
  ShowFiles files;
  std::unique_ptr<Show> show = std::make_unique<Show>();
  ProjectList list;
};

// Three projects are opened with indices 0..2. The saved indices 3, 7 and -1 fall outside that
// range and open project 0, while 1 and 2 are kept. The settings file is rewritten and the folder
// reopened in each loop, so every case starts from its own saved value.
TEST_F(ProjectsTest, SavedIndexOutsideTheListOpensTheFirstProject) {
  struct Case {
    int saved, opened;
  } cases[] = {{3, 0}, {7, 0}, {-1, 0}, {2, 2}, {1, 1}};
  MakeProjects(files.projectDataFolder, {"one", "two", "three"}, 0);
  for (const Case& c : cases) {
    StartSettings s;
    s.LastData = c.saved;
    ASSERT_TRUE(WriteStartSettings(files.settingsFile(), s));
    ASSERT_TRUE(OpenProjectFolder(*show, files, files.projectDataFolder, list));
    EXPECT_EQ(list.names, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(files.LastProjectIndex, c.opened) << "saved " << c.saved;
    // Opening a project also loads it into the show, so the open name must match the list entry at
    // the chosen index.
    EXPECT_EQ(show->Project().Name.str(), list.names[static_cast<std::size_t>(c.opened)]);
  }
}

TEST_F(ProjectsTest, FreshFolderStartsWithDefaultsAndOneNewProject) {
  // The folder does not exist yet. Opening it creates a project file with one "new project" and
  // default start settings, and writes the settings file next to it.
  const std::string fresh = dir.string() + "/Project/Fresh/";
  ASSERT_TRUE(OpenProjectFolder(*show, files, fresh, list));
  EXPECT_EQ(list.names, std::vector<std::string>{"new project"});
  EXPECT_EQ(files.LastProjectIndex, 0);
  EXPECT_EQ(files.start.Language, 1);
  EXPECT_TRUE(files.start.SplashScreen);
  EXPECT_TRUE(files.start.UpdateServer.empty()) << "no update check until the user names a server";
  EXPECT_TRUE(fs::exists(fresh + kSettingsFileName)) << "start settings saved with the new project file";
}

TEST_F(ProjectsTest, AnotherFolderBringsItsOwnLanguageAndProjects) {
  MakeProjects(files.projectDataFolder, {"home"}, 0, 1);
  const std::string demo = DemoProjectFolder(files.programDir);
  MakeProjects(demo, {"demo A", "demo B"}, 1, 2);
  ASSERT_TRUE(OpenProjectFolder(*show, files, files.projectDataFolder, list));
  EXPECT_EQ(files.start.Language, 1);
  // The demo path is passed without its trailing slash. The stored folder gets the slash back, the
  // language switches to that folder's value of 2, and its saved index 1 opens "demo B".
  ASSERT_TRUE(OpenProjectFolder(*show, files, demo.substr(0, demo.size() - 1), list)) << "no trailing slash";
  EXPECT_EQ(files.projectDataFolder, demo);
  EXPECT_EQ(files.start.Language, 2);
  EXPECT_EQ(files.LastProjectIndex, 1);
  EXPECT_EQ(show->Project().Name.str(), "demo B");
}

TEST_F(ProjectsTest, RenameKeepsTheFirst128Characters) {
  // The saved index is 1, so the rename applies to "two", the open project.
  MakeProjects(files.projectDataFolder, {"one", "two", "three"}, 1);
  ASSERT_TRUE(OpenProjectFolder(*show, files, files.projectDataFolder, list));
  const std::string longName(200, 'x');
  ASSERT_TRUE(RenameProject(*show, files, longName, list));
  EXPECT_EQ(list.names[1], std::string(kProjectNameLength, 'x'));
  EXPECT_EQ(list.names[0], "one");
  EXPECT_EQ(files.LastProjectIndex, 1);
  auto back = std::make_unique<ProjectRecord>();
  // Reading the record back from disk shows the cut name was saved, not only shown in the list.
  ASSERT_TRUE(ReadProject(files.projectFile(), 1, *back));
  EXPECT_EQ(back->Name.str().size(), 128u);

  // An empty name returns false and leaves both the list and the file unchanged.
  EXPECT_FALSE(RenameProject(*show, files, "", list)) << "empty name: nothing happens";
  EXPECT_EQ(list.names[1], std::string(kProjectNameLength, 'x'));
}

TEST_F(ProjectsTest, NewProjectIsAppendedAndOpened) {
  MakeProjects(files.projectDataFolder, {"one"}, 0);
  ASSERT_TRUE(OpenProjectFolder(*show, files, files.projectDataFolder, list));
  EXPECT_FALSE(AddProject(*show, files, "", list));
  EXPECT_EQ(list.names.size(), 1u);
  ASSERT_TRUE(AddProject(*show, files, "Friday club", list));
  EXPECT_EQ(list.names, (std::vector<std::string>{"one", "Friday club"}));
  EXPECT_EQ(files.LastProjectIndex, 1);
  EXPECT_EQ(show->Project().Name.str(), "Friday club");
}

TEST_F(ProjectsTest, DeletingKeepsTheLastProjectAndOpensTheFirst) {
  MakeProjects(files.projectDataFolder, {"one", "two"}, 1);
  ASSERT_TRUE(OpenProjectFolder(*show, files, files.projectDataFolder, list));
  // Project 1 is open. Deleting it leaves "one", which is then opened. Once only one project
  // remains, the delete is refused with OnlyOne and the file still counts one project.
  EXPECT_EQ(DeleteOpenProject(*show, files, list), DeleteOutcome::Deleted);
  EXPECT_EQ(list.names, std::vector<std::string>{"one"});
  EXPECT_EQ(files.LastProjectIndex, 0);
  EXPECT_EQ(show->Project().Name.str(), "one");
  EXPECT_EQ(DeleteOpenProject(*show, files, list), DeleteOutcome::OnlyOne);
  EXPECT_EQ(CountProjects(files.projectFile()), 1);
}

TEST_F(ProjectsTest, ClickingAnEntryOpensIt) {
  MakeProjects(files.projectDataFolder, {"one", "two", "three"}, 0);
  ASSERT_TRUE(OpenProjectFolder(*show, files, files.projectDataFolder, list));
  ASSERT_TRUE(SelectProject(*show, files, 2));
  EXPECT_EQ(files.LastProjectIndex, 2);
  EXPECT_EQ(show->Project().Name.str(), "three");
  // Index 5 lies outside the three projects: the call returns false and the open index stays 2.
  EXPECT_FALSE(SelectProject(*show, files, 5));
  EXPECT_EQ(files.LastProjectIndex, 2);
}

TEST_F(ProjectsTest, RememberedFolderIsStoredBelowTheProgramFolderRelativeAndOpensWhileItHoldsAProject) {
  const std::string demo = DemoProjectFolder(files.programDir);
  const std::string outside = dir.string() + "-outside/";
  const std::string empty = dir.string() + "/Project/Empty/";
  MakeProjects(demo, {"demo"}, 0);
  MakeProjects(outside, {"booth"}, 0);
  fs::create_directories(empty);
  UserRegistry reg(dir.string() + "/config/registry.ini");
  // Before any folder is stored, the remembered folder is the default one below the program
  // folder.
  EXPECT_EQ(RememberedProjectFolder(reg, files.programDir), DefaultProjectFolder(files.programDir));

  // A folder below the program folder is stored relative to it. A folder outside is stored
  // absolute, with its missing trailing slash added. A folder holding no project is still stored,
  // but reading it back falls back to the default folder.
  struct Case {
    std::string folder, stored, opened;
  } cases[] = {
      {demo, "Project/ProjectData - Demo/", demo},
      {outside.substr(0, outside.size() - 1), outside, outside},
      {empty, "Project/Empty/", DefaultProjectFolder(files.programDir)},  // holds no project
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ASSERT_TRUE(RememberProjectFolder(reg, files.programDir, c.folder));
    // A new registry object reads the same file, which proves the value reached the disk and was
    // not only kept in memory.
    UserRegistry reread(reg.file());
    EXPECT_EQ(reread.ReadValue(kRegVeltranoKey, kRegProjectFolder).value_or(""), c.stored);
    EXPECT_EQ(RememberedProjectFolder(reread, files.programDir), c.opened);
  }
  EXPECT_FALSE(FolderHoldsProject(empty));
  EXPECT_TRUE(FolderHoldsProject(outside));
  // This folder sits beside the fixture folder, so TearDown would not remove it.
  fs::remove_all(outside);
}

TEST_F(ProjectsTest, UpdaterHandOverReplacesTheOldFile) {
  // update.txt holds the old text and tempupdate.txt the new one. The hand-over moves the new text
  // into update.txt and removes the temporary file.
  std::ofstream(dir / "update.txt") << "old";
  std::ofstream(dir / "tempupdate.txt") << "new";
  UpdaterHandOver(files.programDir);
  EXPECT_FALSE(fs::exists(dir / "tempupdate.txt"));
  std::ifstream in(dir / "update.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  // With no temporary file present, the call leaves update.txt in place.
  UpdaterHandOver(files.programDir);  // nothing to hand over
  EXPECT_TRUE(fs::exists(dir / "update.txt"));
}

// The reply is read up to three numbers. Leading text ("Version ") is skipped, a fourth field and
// trailing text are ignored, missing fields become 0, and an empty reply gives 0.0.0. For parts
// below 100 the number is major·10000 + minor·100 + patch, for example 4.6.1 gives 40601. A major
// part longer than its field is held at 99999999.
TEST(VersionTest, RepliesAreParsedAndCompared) {
  struct Case {
    const char* reply;
    VersionParts parts;
    std::int64_t number;
    const char* text;
    bool newerThan4_5_12;
  } cases[] = {
      {"4.6.1", {4, 6, 1}, 40601, " V4.6.1", true},
      {"4.5.12", {4, 5, 12}, 40512, " V4.5.12", false},
      {"4.5.12\r\n", {4, 5, 12}, 40512, " V4.5.12", false},
      {"Version 4.5.13 beta", {4, 5, 13}, 40513, " V4.5.13", true},
      {"4.5.12.7", {4, 5, 12}, 40512, " V4.5.12", false},
      {"", {0, 0, 0}, 0, " V0.0.0", false},
      {"5", {5, 0, 0}, 50000, " V5.0.0", true},
      {"4.100.0", {4, 100, 0}, 4'100'00, " V4.100.0", true},
      {"99999999999999999999.1.1", {99'999'999, 1, 1}, 99'999'999'0101, " V99999999.1.1", true},
  };
  // Only a strictly greater remote version counts as newer. Equal 4.5.12 replies, including one
  // with a trailing CR/LF, report false.
  const VersionParts local{4, 5, 12};
  EXPECT_EQ(VersionNumber(local), 40512);
  for (const Case& c : cases) {
    const VersionParts v = ParseVersionText(c.reply);
    EXPECT_EQ(v, c.parts) << c.reply;
    EXPECT_EQ(VersionNumber(v), c.number) << c.reply;
    EXPECT_EQ(RemoteVersionText(v), c.text) << c.reply;
    EXPECT_EQ(IsNewerVersion(local, v), c.newerThan4_5_12) << c.reply;
  }
  // The built-in version text must parse to the same parts that LocalVersion returns.
  EXPECT_EQ(LocalVersion(), ParseVersionText(VDJ_VERSION_TEXT));
}

}  // namespace
