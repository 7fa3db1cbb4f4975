// Project file and run-light library file: listing, saving, deleting with backup, crash safety.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "model/show.h"
#include "storage/project_file.h"
#include "storage/safe_file.h"
#include "storage/stream_items.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

// Fixture that gives each test its own empty folder and a project file path, Device.dat, inside
// it.
class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vdj_project_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "Device.dat").string();
  }
  void TearDown() override {
    // The save-failure switch is global. It is cleared before removing the folder, so a failing
    // parameterised test cannot leave failing saves for the tests after it.
    SetSaveFaultForTesting(SaveFault::None);
    fs::remove_all(dir_);
  }

  static std::vector<std::uint8_t> Read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const std::string& p, const std::vector<std::uint8_t>& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // A record with a name and a recognisable byte pattern in its reserved tail.
  static std::unique_ptr<ZeroBox<ProjectRecord>> Record(const std::string& name, std::uint8_t fill) {
    auto r = std::make_unique<ZeroBox<ProjectRecord>>();
    // NewProject fills in the defaults first. The name, the reserved tail and slot 3's speed are
    // then set from fill, so each record's bytes differ and moved or copied records can be
    // compared byte by byte.
    NewProject(**r);
    (*r)->Name.set(name);
    std::memset((*r)->Res8660544, fill, sizeof (*r)->Res8660544);
    (*r)->DeviceSlots[3].Speed = fill;
    return r;
  }
  void MakeFile(std::initializer_list<const char*> names) {
    std::uint8_t fill = 1;
    // fill counts up from 1, so the records of one file are all distinct. ASSERT inside this
    // helper only returns from the helper.
    for (const char* n : names) ASSERT_TRUE(AppendProject(path_, **Record(n, fill++)));
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // EXPECT is used rather than ASSERT because the helper returns a value.
    EXPECT_TRUE(ListProjects(path_, names));
    return names;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(ProjectFileTest, MissingFileIsCreatedWithOneNewProject) {
  std::vector<std::string> names;
  bool created = false;
  // Listing a missing file creates it with one default record and reports created. The second
  // listing at the end reports that nothing was created.
  ASSERT_TRUE(ListProjects(path_, names, &created));
  EXPECT_TRUE(created);
  EXPECT_EQ(names, std::vector<std::string>{"new project"});
  // The new file is exactly one record long.
  EXPECT_EQ(fs::file_size(path_), kProjectRecordSize);
  ZeroBox<ProjectRecord> r;
  ASSERT_TRUE(ReadProject(path_, 0, *r));
  // The default record gives the slider at index 1 the name "Slider 1".
  EXPECT_EQ(r->Sliders[1].Name.str(), "Slider 1");
  ASSERT_TRUE(ListProjects(path_, names, &created));
  EXPECT_FALSE(created);
}

TEST_F(ProjectFileTest, EmptyFileListsNothing) {
  Write(path_, {});
  bool created = true;
  std::vector<std::string> names{"stale"};
  // An existing empty file is not refilled with a new project. The stale names are cleared, and
  // created turns false even though it started true.
  ASSERT_TRUE(ListProjects(path_, names, &created));
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(created);
  EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(ProjectFileTest, TwoAndAHalfRecordsListTwo) {
  MakeFile({"one", "two", "three"});
  // Cutting to 5/2 records leaves two whole records and half of a third. Listing, counting and
  // reading all ignore the half record.
  fs::resize_file(path_, kProjectRecordSize * 5 / 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(CountProjects(path_), 2);
  ZeroBox<ProjectRecord> r;
  EXPECT_FALSE(ReadProject(path_, 2, *r)) << "the short tail is not a project";
}

TEST_F(ProjectFileTest, AppendAfterAShortTailKeepsRecordsAligned) {
  MakeFile({"one", "two"});
  // One and a half records. The append lands right after the last whole record, so it overwrites
  // the half record, gets index 1 and leaves the file exactly two records long.
  fs::resize_file(path_, kProjectRecordSize * 3 / 2);
  int index = -1;
  ASSERT_TRUE(AppendProject(path_, **Record("new", 9), &index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "new"}));
  EXPECT_EQ(fs::file_size(path_), 2 * kProjectRecordSize);
}

TEST_F(ProjectFileTest, RenameChangesOnlyItsRecord) {
  MakeFile({"one", "two", "three"});
  const auto before = Read(path_);
  ZeroBox<ProjectRecord> r;
  ASSERT_TRUE(ReadProject(path_, 1, *r));
  r->Name.set("renamed");
  ASSERT_TRUE(WriteProject(path_, 1, *r));
  const auto after = Read(path_);
  ASSERT_EQ(after.size(), before.size());
  std::vector<std::size_t> changed;
  // Collects every changed byte offset. All of them must fall inside record 1's Name field, which
  // the check places at the record's start.
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) changed.push_back(i);
  ASSERT_FALSE(changed.empty());
  EXPECT_GE(changed.front(), kProjectRecordSize);
  EXPECT_LT(changed.back(), kProjectRecordSize + sizeof r->Name);
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "renamed", "three"}));
}

TEST_F(ProjectFileTest, WriteKeepsAShortTailAndRefusesAGap) {
  MakeFile({"one"});
  auto b = Read(path_);
  // Three stray bytes follow the single whole record.
  b.insert(b.end(), {1, 2, 3});
  Write(path_, b);
  ZeroBox<ProjectRecord> r;
  ASSERT_TRUE(ReadProject(path_, 0, *r));
  r->Name.set("x");
  ASSERT_TRUE(WriteProject(path_, 0, *r));
  // Rewriting record 0 leaves the 3-byte tail in place.
  EXPECT_EQ(fs::file_size(path_), kProjectRecordSize + 3);
  std::string error;
  // With only one record, index 2 would leave a gap, so the write is refused with a "past the end"
  // message. A negative index is refused too, and the file size does not change.
  EXPECT_FALSE(WriteProject(path_, 2, *r, &error));
  EXPECT_NE(error.find("past the end"), std::string::npos) << error;
  EXPECT_FALSE(WriteProject(path_, -1, *r));
  EXPECT_EQ(fs::file_size(path_), kProjectRecordSize + 3);
}

TEST_F(ProjectFileTest, DeleteOneOfTwoKeepsBothInTheCopy) {
  MakeFile({"one", "two"});
  const auto before = Read(path_);
  ASSERT_TRUE(DeleteProject(path_, 0));
  EXPECT_EQ(Names(), std::vector<std::string>{"two"});
  // The backup holds the whole file as it was before the delete, and no "#" file is left behind.
  EXPECT_EQ(Read(path_ + "-Copy"), before);
  EXPECT_FALSE(fs::exists(path_ + "#"));
  const auto after = Read(path_);
  // The surviving record is the old record 1's bytes, unchanged.
  EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin() + kProjectRecordSize)) << "record moved as is";
}

TEST_F(ProjectFileTest, DeleteReplacesTheOlderCopyAndRefusesBadIndex) {
  MakeFile({"a", "b", "c"});
  ASSERT_TRUE(DeleteProject(path_, 2));
  const auto two = Read(path_);
  ASSERT_TRUE(DeleteProject(path_, 0));
  // The second delete replaces the backup with the file as it stood just before that delete.
  EXPECT_EQ(Read(path_ + "-Copy"), two);
  EXPECT_EQ(Names(), std::vector<std::string>{"b"});
  std::string error;
  // Only "b" is left, at index 0, so deleting index 1 is refused. The refused delete does not
  // touch the backup.
  EXPECT_FALSE(DeleteProject(path_, 1, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read(path_ + "-Copy"), two) << "a refused delete keeps the backup";
}

TEST_F(ProjectFileTest, ReadPastTheEndLeavesTheRecord) {
  MakeFile({"one"});
  ZeroBox<ProjectRecord> r;
  r->Name.set("kept");
  // A read past the last record fails without writing into the destination record.
  EXPECT_FALSE(ReadProject(path_, 1, *r));
  EXPECT_EQ(r->Name.str(), "kept");
}

// The failure to inject, plus a description printed when a check fails.
struct FaultCase {
  SaveFault fault;
  const char* what;
};

class ProjectSaveFaultTest : public ProjectFileTest, public ::testing::WithParamInterface<FaultCase> {};

// With the failure injected, every save path fails. WriteProject's error starts with "cannot save
// <path>: " exactly once, and AppendProject, DeleteProject and SaveLibrary fail too. Once the
// failure is cleared, the file is unchanged, no backup or library exists, and the next write
// works.
TEST_P(ProjectSaveFaultTest, FailedSaveIsReportedAndTheOldFileStays) {
  MakeFile({"one", "two"});
  const auto before = Read(path_);
  ZeroBox<ProjectRecord> r;
  ASSERT_TRUE(ReadProject(path_, 1, *r));
  r->Name.set("changed");
  SetSaveFaultForTesting(GetParam().fault);
  std::string error;
  EXPECT_FALSE(WriteProject(path_, 1, *r, &error)) << GetParam().what;
  EXPECT_FALSE(error.empty());
  const std::string prefix = "cannot save " + path_ + ": ";
  EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
  EXPECT_EQ(error.find(prefix, 1), std::string::npos) << "the prefix twice: " << error;
  EXPECT_FALSE(AppendProject(path_, *r));
  error.clear();
  EXPECT_FALSE(DeleteProject(path_, 0, &error));
  // "cannot save" may appear only at the start of the delete error, so the prefix is never added
  // twice.
  EXPECT_EQ(error.find("cannot save", 1), std::string::npos) << error;
  EXPECT_FALSE(SaveLibrary((dir_ / "Index.dat").string(), *ZeroBox<GroupProgramLibrary>()));
  SetSaveFaultForTesting(SaveFault::None);
  EXPECT_EQ(Read(path_), before);
  EXPECT_FALSE(fs::exists(path_ + "-Copy"));
  EXPECT_FALSE(fs::exists(dir_ / "Index.dat"));
  EXPECT_TRUE(WriteProject(path_, 1, *r)) << "the next save works";
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "changed"}));
}

// Per their descriptions, Write stands for a full disk and BeforeRename for a stop after the
// temporary file is written but before it replaces the file.
INSTANTIATE_TEST_SUITE_P(Faults, ProjectSaveFaultTest,
                         ::testing::Values(FaultCase{SaveFault::Write, "disk full"},
                                           FaultCase{SaveFault::BeforeRename, "crash after the temporary file"}));

TEST_F(ProjectFileTest, SaveIntoMissingFolderIsReported) {
  std::string error;
  ZeroBox<ProjectRecord> r;
  // Appending into a folder that does not exist fails, and the error says it cannot.
  EXPECT_FALSE(AppendProject((dir_ / "no" / "Device.dat").string(), *r, nullptr, &error));
  EXPECT_NE(error.find("cannot"), std::string::npos) << error;
}

TEST_F(ProjectFileTest, MissingLibraryIsCreatedWithDefaultNames) {
  const std::string lib = (dir_ / "Index.dat").string();
  auto show = std::make_unique<Show>();
  bool created = false;
  std::string error;
  // Loading a missing library creates it with defaults. The name scheme
  // "Pars<members>-Prog<program>" is checked at the first, a middle and the last entry of the 16
  // by 99 table.
  ASSERT_TRUE(LoadLibrary(lib, show->Library(), &created, &error)) << error;
  EXPECT_TRUE(created);
  EXPECT_EQ(show->Library().Program(1, 1).Name.str(), "Pars1-Prog1");
  EXPECT_EQ(show->Library().Program(3, 12).Name.str(), "Pars3-Prog12");
  EXPECT_EQ(show->Library().Program(16, 99).Name.str(), "Pars16-Prog99");
  EXPECT_EQ(show->Library().Program(16, 99).StepCount, 1);
  // The library is stored zlib-compressed and inflates to exactly kGroupProgramLibrarySize bytes.
  const auto packed = Read(lib);
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(packed[0], 0x78) << "zlib header";
  EXPECT_EQ(packed[1], 0xDA) << "level 9";
  EXPECT_EQ(DecompressStream(packed, kGroupProgramLibrarySize).size(), kGroupProgramLibrarySize);
}

TEST_F(ProjectFileTest, LibraryRoundTripsEveryByte) {
  const std::string lib = (dir_ / "Index.dat").string();
  ZeroBox<GroupProgramLibrary> a;
  NewGroupProgramLibrary(*a);
  a->Program(5, 7).Level(3, 2) = 200;
  a->Program(5, 7).StepCount = 9;
  a->Program(5, 7).Res1616[0] = 0xAB;  // reserved bytes travel too
  // The save-then-load round trip is checked with memcmp over the whole table, reserved bytes
  // included. created stays false because the file already existed.
  ASSERT_TRUE(SaveLibrary(lib, *a));
  ZeroBox<GroupProgramLibrary> b;
  bool created = true;
  ASSERT_TRUE(LoadLibrary(lib, *b, &created));
  EXPECT_FALSE(created);
  EXPECT_EQ(std::memcmp(a.get(), b.get(), kGroupProgramLibrarySize), 0);
}

// A bad library case: its description and a function that makes the file's bytes.
struct BadLibrary {
  const char* what;
  std::vector<std::uint8_t> (*make)();
};

// One byte too few or too many once inflated: both sizes differ from the table size and must be
// refused.
std::vector<std::uint8_t> ShortLibrary() {
  std::vector<std::uint8_t> raw(kGroupProgramLibrarySize - 1, 0);
  return CompressStream(raw);
}
std::vector<std::uint8_t> LongLibrary() {
  std::vector<std::uint8_t> raw(kGroupProgramLibrarySize + 1, 0);
  return CompressStream(raw);
}
std::vector<std::uint8_t> HugeLibrary() {  // a small file that would inflate to 64 MB
  // 64u << 20 is 67,108,864 zero bytes, which compress to a small file. Loading must refuse it.
  std::vector<std::uint8_t> raw(64u << 20, 0);
  return CompressStream(raw);
}
std::vector<std::uint8_t> TruncatedLibrary() {
  std::vector<std::uint8_t> raw(kGroupProgramLibrarySize, 7);
  auto z = CompressStream(raw);
  // Half of a valid stream, so inflation ends before the data is complete.
  z.resize(z.size() / 2);
  return z;
}
std::vector<std::uint8_t> NotZlib() { return {'h', 'e', 'l', 'l', 'o'}; }
std::vector<std::uint8_t> EmptyFile() { return {}; }

class LibraryErrorTest : public ProjectFileTest, public ::testing::WithParamInterface<BadLibrary> {};

TEST_P(LibraryErrorTest, BadLibraryIsAnErrorAndTheTableStays) {
  const std::string lib = (dir_ / "Index.dat").string();
  Write(lib, GetParam().make());
  ZeroBox<GroupProgramLibrary> l;
  // A sentinel name. It must survive the failed load, which shows the table passed in is not
  // partly overwritten.
  l->Program(2, 2).Name.set("kept");
  std::string error;
  EXPECT_FALSE(LoadLibrary(lib, *l, nullptr, &error)) << GetParam().what;
  // Every load error names the file.
  EXPECT_NE(error.find("Index.dat"), std::string::npos) << error;
  EXPECT_EQ(l->Program(2, 2).Name.str(), "kept");
}

INSTANTIATE_TEST_SUITE_P(Files, LibraryErrorTest,
                         ::testing::Values(BadLibrary{"one byte short", ShortLibrary},
                                           BadLibrary{"one byte long", LongLibrary},
                                           BadLibrary{"inflates to 64 MB", HugeLibrary},
                                           BadLibrary{"truncated stream", TruncatedLibrary},
                                           BadLibrary{"not zlib", NotZlib}, BadLibrary{"empty", EmptyFile}));

}  // namespace
