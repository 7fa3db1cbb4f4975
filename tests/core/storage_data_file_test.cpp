// TDataFile: layout, scrambling, matching rules, rewriting, deleting and damaged files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "storage/data_file.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

// Fixture that gives each test its own empty folder under the system temp directory. The folder is
// named by process id and test name, so parallel runs and reruns do not collide. path_ names the
// data file inside it, which no test has created before it writes.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vdj_datafile_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first removes anything left by an earlier run that stopped with the same pid and
    // test name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "VeltranoDJ.dat").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Reads the whole file as raw bytes; a missing file yields an empty vector because the stream
  // simply fails.
  std::vector<std::uint8_t> Bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Replaces the file's contents with exactly these bytes, so tests can plant damaged or foreign
  // files.
  void Put(const std::vector<std::uint8_t>& b) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

  fs::path dir_;
  std::string path_;
};

// Little-endian 32-bit read. The top byte is cast to unsigned before the shift by 24, so a byte of
// 0x80 or more does not shift into the sign bit of int.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }

TEST_F(DataFileTest, EntryLayoutIsHeaderOf80BytesThenScrambledData) {
  {
    TDataFile f(path_);
    f.WriteInteger("StartSection", "Language", 2);
    f.Commit();
  }
  auto b = Bytes();
  // One integer entry is an 80-byte header followed by its 4 data bytes, 84 in all.
  ASSERT_EQ(b.size(), 84u);
  EXPECT_EQ(b[0], 0x12) << "byte 0 of a buffer is stored unchanged";
  EXPECT_EQ(b[80], 2) << "byte 0 of the data buffer is stored unchanged";
  std::vector<std::uint8_t> header(b.begin(), b.begin() + 80);
  // Scrambling again undoes it. Unscrambled, the header has a 32-bit word at 0, the
  // zero-terminated section name at 4, the key at 40 and the data length at 76.
  TDataFile::Scramble(header.data(), header.size());
  EXPECT_EQ(U32(header.data()), 274u);
  EXPECT_STREQ(reinterpret_cast<const char*>(header.data() + 4), "StartSection");
  EXPECT_STREQ(reinterpret_cast<const char*>(header.data() + 40), "Language");
  // The section field runs from byte 4 to byte 39. After the 12 letters of "StartSection", every
  // byte up to 40 must be zero, including the terminator.
  for (int i = 4 + 12; i < 40; ++i) EXPECT_EQ(header[static_cast<std::size_t>(i)], 0) << "name padding at " << i;
  EXPECT_EQ(U32(header.data() + 76), 4u);
  std::vector<std::uint8_t> data(b.begin() + 80, b.end());
  // The plain value 2 has zero bytes 1..3, so a nonzero stored byte shows that everything but byte
  // 0 is scrambled.
  EXPECT_NE(data[1], 0) << "data bytes after the first are scrambled";
  TDataFile::Scramble(data.data(), data.size());
  EXPECT_EQ(U32(data.data()), 2u);
}

TEST_F(DataFileTest, ScrambleIsItsOwnInverseWithA29ByteKeyOfLettersAndDigits) {
  // Scrambling zeros shows the key directly. Byte 0 stays zero, and bytes 1..58 are two full
  // 29-byte periods of the key.
  std::vector<std::uint8_t> zeros(1 + 29 * 2, 0);
  TDataFile::Scramble(zeros.data(), zeros.size());
  EXPECT_EQ(zeros[0], 0);
  for (std::size_t i = 1; i <= 29; ++i) {
    EXPECT_TRUE(std::isalnum(zeros[i])) << i;
    EXPECT_EQ(zeros[i], zeros[i + 29]) << "key repeats every 29 bytes";
  }
  auto again = zeros;
  // Scrambling the scrambled zeros a second time must give back all zeros.
  TDataFile::Scramble(again.data(), again.size());
  EXPECT_EQ(again, std::vector<std::uint8_t>(zeros.size(), 0));
}

TEST_F(DataFileTest, ValuesRoundTripWithTheirStoredLengths) {
  {
    TDataFile f(path_);
    f.WriteString("S", "text", "Bin\\Sam\\Logo.bmp");
    f.WriteInteger("S", "int", -123456);
    f.WriteBool("S", "flag", true);
    f.Commit();
  }
  const TDataFile f(path_);
  EXPECT_EQ(f.ReadString("S", "text", "x"), "Bin\\Sam\\Logo.bmp");
  EXPECT_EQ(f.ReadInteger("S", "int", 0), -123456);
  EXPECT_TRUE(f.ReadBool("S", "flag", false));
  // Entries returns the entries in file order with their declared lengths: 17 for the 16-character
  // text, 4 for the integer and 1 for the bool.
  auto entries = f.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].declared, std::strlen("Bin\\Sam\\Logo.bmp") + 1) << "texts keep their zero";
  EXPECT_EQ(entries[1].declared, 4u);
  EXPECT_EQ(entries[2].declared, 1u);
}

TEST_F(DataFileTest, MissingValuesGiveDefaults) {
  // Constructing on a missing path does not fail; each read falls back to the default it was
  // given.
  const TDataFile f(path_);  // no file at all
  EXPECT_EQ(f.ReadInteger("S", "k", 7), 7);
  EXPECT_EQ(f.ReadString("S", "k", "d"), "d");
  EXPECT_TRUE(f.ReadBool("S", "k", true));
  char buf[4];
  // Buffer and stream reads report a missing value as -1, and ReadStream also empties the vector
  // it was handed.
  EXPECT_EQ(f.ReadBuffer("S", "k", buf, sizeof buf), -1);
  std::vector<std::uint8_t> s{1, 2};
  EXPECT_EQ(f.ReadStream("S", "k", s), -1);
  EXPECT_TRUE(s.empty());
  EXPECT_FALSE(fs::exists(path_)) << "reading creates nothing";
}

TEST_F(DataFileTest, EmptyFileReadsDefaults) {
  // A zero-length file simply holds no entries and is not treated as an invalid format.
  Put({});
  const TDataFile f(path_);
  EXPECT_EQ(f.ReadInteger("StartSection", "Language", 1), 1);
}

TEST_F(DataFileTest, ShortValuesGiveDefaults) {
  // Nothing is committed in this test, so every read is answered from the object's pending
  // contents.
  TDataFile f(path_);
  f.WriteBuffer("S", "two", 2, "\x05\x06");
  f.WriteBuffer("S", "none", 0, nullptr);
  // An integer needs at least 4 bytes, so the 2-byte value gives the default 99.
  EXPECT_EQ(f.ReadInteger("S", "two", 99), 99) << "shorter than 4 bytes";
  // An empty value gives the bool default either way, while the 2-byte value starting with 5 reads
  // as true.
  EXPECT_FALSE(f.ReadBool("S", "none", false));
  EXPECT_TRUE(f.ReadBool("S", "none", true)) << "empty";
  EXPECT_TRUE(f.ReadBool("S", "two", false));
}

// One lookup: the names to search for and the integer expected, where -1 is the default and means
// no match.
struct MatchCase {
  const char* section;
  const char* key;
  int expected;
};

TEST_F(DataFileTest, NamesMatchRegardlessOfCaseAndTestKeyTakesFirstOfSection) {
  TDataFile f(path_);
  f.WriteInteger("Other", "A", 1);
  f.WriteInteger("StartSection", "FramePosy", 2);
  f.WriteInteger("StartSection", "Language", 3);
  // "$test" in lower case takes the first entry of a section: FramePosy (2) for StartSection and A
  // (1) for Other. Upper-case "$TEST" is looked up as an ordinary key. Prefixes such as "Start" or
  // "Languag" do not match. Lower-case Windows-1252 letters match their upper-case forms.
  const MatchCase cases[] = {
      {"startsection", "FRAMEPOSY", 2}, {"StartSection", "FramePosY", 2}, {"STARTSECTION", "$test", 2},
      {"other", "$test", 1},            {"StartSection", "$TEST", -1},    {"Start", "Language", -1},
      {"StartSection", "Languag", -1},  {"\xe4section", "\xf6l", 4},
  };
  // This write comes after the table is built but still before any lookup runs.
  f.WriteInteger("\xc4Section", "\xd6l", 4);  // Windows-1252 "ÄSection" / "Öl"
  for (const auto& c : cases)
    EXPECT_EQ(f.ReadInteger(c.section, c.key, -1), c.expected) << c.section << " / " << c.key;
}

TEST_F(DataFileTest, FirstMatchWins) {
  // Two entries with the same names, as another writer could leave them.
  TDataFile a(path_);
  a.WriteInteger("S", "k", 1);
  a.WriteInteger("S", "x", 0);
  a.Commit();
  auto first = Bytes();
  // The file is followed by a copy of its first 84-byte entry, so "S/k" appears both at the start
  // and at the end.
  auto twice = first;
  twice.insert(twice.end(), first.begin(), first.begin() + 84);
  // Change the copy's value to 2: unscramble the data, edit, scramble.
  std::uint8_t* data = twice.data() + twice.size() - 4;
  TDataFile::Scramble(data, 4);
  data[0] = 2;
  TDataFile::Scramble(data, 4);
  Put(twice);
  const TDataFile f(path_);
  // The search walks from the start of the file, so it returns the first "S/k" (1) and not the
  // edited copy (2).
  EXPECT_EQ(f.ReadInteger("S", "k", 0), 1);
}

TEST_F(DataFileTest, RewritingMovesTheEntryToTheEndAndKeepsOne) {
  TDataFile f(path_);
  f.WriteInteger("S", "a", 1);
  f.WriteInteger("S", "b", 2);
  // "A" matches "a" regardless of case. The old entry is removed and the new one is appended after
  // "b" with the new spelling, leaving two entries.
  f.WriteInteger("S", "A", 3);
  f.Commit();
  const auto e = TDataFile(path_).Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].key, "b");
  EXPECT_EQ(e[1].key, "A") << "the new spelling is stored";
  EXPECT_EQ(TDataFile(path_).ReadInteger("s", "a", 0), 3);
}

TEST_F(DataFileTest, DeleteEntryClosesTheGap) {
  TDataFile f(path_);
  f.WriteString("S", "a", "first");
  f.WriteString("S", "b", "second");
  f.WriteString("S", "c", "third");
  f.Commit();
  const auto before = Bytes();
  // Deleting matches names regardless of case and returns false when nothing was removed, as in
  // the second call.
  EXPECT_TRUE(f.DeleteEntry("s", "B"));
  EXPECT_FALSE(f.DeleteEntry("S", "b"));
  f.Commit();
  const auto after = Bytes();
  // The "b" entry was 80 header bytes plus 7 data bytes ("second" and its zero), 87 bytes in all.
  EXPECT_EQ(after.size(), before.size() - 80 - 7);
  // "first" plus its zero is 6 data bytes, so entry "a" is 86 bytes and stays untouched at the
  // front.
  const std::size_t aLen = 80 + 6;
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + aLen, before.begin()));
  // Entry "c" began at aLen + 87 in the old file and now begins at aLen.
  EXPECT_TRUE(std::equal(after.begin() + aLen, after.end(), before.begin() + aLen + 87)) << "the rest moved down";
  const TDataFile g(path_);
  EXPECT_EQ(g.ReadString("S", "c", ""), "third");
  EXPECT_EQ(g.ReadString("S", "b", "gone"), "gone");
}

TEST_F(DataFileTest, TruncatedLastEntryIsPresentWithTheBytesThatAreThere) {
  TDataFile f(path_);
  f.WriteInteger("S", "a", 1);
  f.WriteString("S", "t", "abcdef");
  f.Commit();
  auto b = Bytes();
  // Cutting 4 bytes from the 7 bytes of "abcdef\0" leaves "abc" with no terminator. ReadString
  // still returns the bytes that are present.
  b.resize(b.size() - 4);  // "abc" left of "abcdef\0"
  Put(b);
  TDataFile g(path_);
  EXPECT_EQ(g.ReadString("S", "t", "missing"), "abc");
  std::vector<std::uint8_t> s;
  // ReadStream returns the 3 bytes actually present, not the declared 7.
  EXPECT_EQ(g.ReadStream("S", "t", s), 3);
  // A later write must stay readable: the short entry's length is made to match.
  g.WriteInteger("S", "b", 5);
  g.Commit();
  const TDataFile h(path_);
  EXPECT_EQ(h.ReadInteger("S", "b", 0), 5);
  // After the rewrite, the shortened entry and the entry before it both still read back.
  EXPECT_EQ(h.ReadString("S", "t", ""), "abc");
  EXPECT_EQ(h.ReadInteger("S", "a", 0), 1);
}

TEST_F(DataFileTest, PartialHeaderAtTheEndIsNotFoundAndDroppedOnWrite) {
  TDataFile f(path_);
  f.WriteInteger("S", "a", 1);
  f.Commit();
  auto b = Bytes();
  // 40 bytes are fewer than an 80-byte header, so this tail can never be parsed as an entry.
  b.insert(b.end(), 40, 0x55);
  Put(b);
  TDataFile g(path_);
  EXPECT_EQ(g.ReadInteger("S", "zz", -1), -1);
  g.WriteInteger("S", "b", 2);
  g.Commit();
  EXPECT_EQ(TDataFile(path_).ReadInteger("S", "b", 0), 2);
  // The file is now exactly two 84-byte entries, so the 40 stray bytes were not carried over.
  EXPECT_EQ(Bytes().size(), 2u * 84);
}

TEST_F(DataFileTest, FileFromAnotherProgramIsInvalidFormat) {
  // 200 bytes are enough for a header, but not one this format accepts.
  std::vector<std::uint8_t> other(200, 'x');
  Put(other);
  TDataFile f(path_);
  try {
    f.ReadInteger("S", "k", 0);
    FAIL() << "no error";
  } catch (const DataFileError& e) {
    EXPECT_STREQ(e.what(), "Invalid file format.");
  }
  // The write throws as well, and the file's bytes stay identical, so the unreadable contents are
  // not overwritten.
  EXPECT_THROW(f.WriteInteger("S", "k", 1), DataFileError) << "writing does not bury the damage";
  EXPECT_EQ(Bytes(), other);
}

TEST_F(DataFileTest, DamagedSecondHeaderStopsTheSearchThere) {
  TDataFile f(path_);
  f.WriteInteger("S", "a", 1);
  f.WriteInteger("S", "b", 2);
  f.Commit();
  auto b = Bytes();
  // Offset 84 is where the second entry starts. Its byte 0 is stored unscrambled, so flipping it
  // breaks the header directly.
  b[84] ^= 0xFF;  // marker byte 0 of the second header
  Put(b);
  const TDataFile g(path_);
  // A lookup that succeeds before reaching the broken header still works. A lookup that must pass
  // it throws, and so does Entries, which walks the whole file.
  EXPECT_EQ(g.ReadInteger("S", "a", 0), 1) << "found before the damage";
  EXPECT_THROW(g.ReadInteger("S", "b", 0), DataFileError);
  EXPECT_THROW(g.Entries(), DataFileError);
}

TEST_F(DataFileTest, HugeDeclaredLengthReadsOnlyWhatIsThere) {
  TDataFile f(path_);
  f.WriteString("S", "a", "xy");
  f.Commit();
  auto b = Bytes();
  std::vector<std::uint8_t> h(b.begin(), b.begin() + 80);
  TDataFile::Scramble(h.data(), 80);
  // Bytes 76..79 hold the declared length. Setting all four to 0xFF gives the largest 32-bit
  // value, far beyond the 3 data bytes present.
  h[76] = h[77] = h[78] = h[79] = 0xFF;
  TDataFile::Scramble(h.data(), 80);
  std::copy(h.begin(), h.end(), b.begin());
  Put(b);
  const TDataFile g(path_);
  char buf[2] = {};
  // ReadBuffer copies no more than the buffer size, 2, and returns that count.
  EXPECT_EQ(g.ReadBuffer("S", "a", buf, sizeof buf), 2) << "never more than the caller's buffer";
  EXPECT_EQ(g.ReadString("S", "a", ""), "xy");
}

// The section field (4..39) and the key field (40..75) are 36 bytes each. Leaving room for the
// zero terminator, 35 characters is the longest accepted name, and 36 throws invalid_argument.
TEST_F(DataFileTest, NamesLongerThan35AreRefused) {
  TDataFile f(path_);
  EXPECT_NO_THROW(f.WriteInteger(std::string(35, 's'), std::string(35, 'k'), 1));
  EXPECT_THROW(f.WriteInteger(std::string(36, 's'), "k", 1), std::invalid_argument);
  EXPECT_THROW(f.WriteInteger("s", std::string(36, 'k'), 1), std::invalid_argument);
  // The upper-case lookup finds the 35-character entry through case-insensitive matching, before
  // any Commit.
  EXPECT_EQ(f.ReadInteger(std::string(35, 'S'), std::string(35, 'K'), 0), 1);
}

TEST_F(DataFileTest, UncommittedChangesReachTheDiskWhenTheObjectGoes) {
  {
    TDataFile f(path_);
    f.WriteInteger("S", "k", 42);
    // Writes stay in memory until Commit or destruction, so no file exists yet.
    EXPECT_FALSE(fs::exists(path_));
  }
  // Leaving the scope without Commit still saved the value.
  EXPECT_EQ(TDataFile(path_).ReadInteger("S", "k", 0), 42);
  {
    TDataFile f(path_);
    f.WriteInteger("S", "k", 43);
    // Discard drops the pending change, so the destructor writes nothing and the file keeps 42.
    f.Discard();
  }
  EXPECT_EQ(TDataFile(path_).ReadInteger("S", "k", 0), 42);
}

TEST_F(DataFileTest, FailedCommitIsReportedAndLeavesNoFile) {
  const std::string missingFolder = (dir_ / "nope" / "VeltranoDJ.dat").string();
  TDataFile f(missingFolder);
  f.WriteInteger("S", "k", 1);
  // Commit into a folder that does not exist throws DataFileError. The Discard afterwards stops
  // the destructor from trying again, and no file appears.
  EXPECT_THROW(f.Commit(), DataFileError);
  f.Discard();
  EXPECT_FALSE(fs::exists(missingFolder));
}

}  // namespace
