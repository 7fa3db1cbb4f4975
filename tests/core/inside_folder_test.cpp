// Names below a folder opened as the kernel resolves them: links that stay inside work, nothing
// reaches outside, with openat2 and with the walk that stands in for it on older kernels.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "storage/inside_folder.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

// The tree sits in a temp folder named after the process id. It holds root/sub/inner and a sibling
// outside/deep/victim. Links under root cover several cases: a relative one inside, an absolute
// one to the inside, two that lead out, a file link and a link to itself. The folder descriptor is
// opened with O_PATH on root, and every lookup starts from it.
class InsideFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vdj_inside_folder_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    root = dir / "root";
    fs::create_directories(root / "sub" / "inner");
    fs::create_directories(dir / "outside" / "deep");
    std::ofstream(root / "sub" / "file") << "inside";
    std::ofstream(dir / "outside" / "victim") << "outside";
    fs::create_directory_symlink("sub", root / "in");
    fs::create_directory_symlink(root / "sub", root / "abs");  // absolute, though it points inside
    fs::create_directory_symlink("../outside", root / "out");
    fs::create_directory_symlink("../outside/deep", root / "deepout");
    fs::create_symlink("sub/file", root / "filelink");
    fs::create_symlink("loop", root / "loop");
    folder = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
  }
  void TearDown() override {
    // Without this reset, the walk switch would carry over into later tests.
    UseWalkInsteadOfOpenat2ForTesting(false);
    ::close(folder);
    fs::remove_all(dir);
  }
  fs::path dir, root;
  int folder = -1;
};

TEST_F(InsideFolderTest, OpensWhatStaysInsideAndRefusesWhatLeaves) {
  struct Case {
    const char* name;
    int error;  // 0: opens the inside file
  };
  const Case cases[] = {
      {"sub/file", 0},
      {"in/file", 0},
      {"sub/../sub/file", 0},
      {"sub/inner/../../in/./file", 0},
      {"filelink", 0},
      {"../outside/victim", EXDEV},
      {"out/victim", EXDEV},
      {"in/../../outside/victim", EXDEV},
      {"deepout/../victim", EXDEV},  // the text says root/victim; the kernel climbs from outside/deep
      {"abs/file", EXDEV},
      {"/etc/passwd", EXDEV},
      {"loop", ELOOP},
      {"missing/file", ENOENT},
  };
  // Each case runs once through openat2 and once through the walk, and both must give the same
  // result and the same errno.
  for (const bool walk : {false, true}) {
    UseWalkInsteadOfOpenat2ForTesting(walk);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(walk ? "walk: " : "openat2: ") + c.name);
      // errno is cleared so that a successful open reports 0 and any strerror text belongs to this
      // call.
      errno = 0;
      const int fd = OpenInside(folder, c.name, O_RDONLY);
      const int err = errno;
      if (c.error == 0) {
        ASSERT_GE(fd, 0) << std::strerror(err);
        char buf[16] = {};
        // 6 is the length of "inside". The zeroed buffer gives EXPECT_STREQ its terminator.
        EXPECT_EQ(::read(fd, buf, sizeof buf), 6);
        EXPECT_STREQ(buf, "inside");
        ::close(fd);
      } else {
        EXPECT_LT(fd, 0);
        // A descriptor that opened against expectation is still closed, so later cases do not
        // inherit it.
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(err, c.error) << std::strerror(err);
      }
    }
  }
}

// Links are replaced by the names they resolve to, so "in" and "filelink" both yield sub/file. A
// missing last part, or a missing folder followed by one name, still gives parts, with missing
// set. Climbing out of a missing folder gives ENOENT. "sub/.." gives no parts at all, which is the
// folder itself.
TEST_F(InsideFolderTest, WalkGivesTheRealNamesBelowTheFolder) {
  struct Case {
    const char* name;
    int error;
    std::vector<std::string> parts;
    bool missing;
  };
  const Case cases[] = {
      {"in/file", 0, {"sub", "file"}, false},
      {"filelink", 0, {"sub", "file"}, false},
      {"in/new.dat", 0, {"sub", "new.dat"}, true},
      {"in/inner", 0, {"sub", "inner"}, false},
      {"nothere/x.dat", 0, {"nothere", "x.dat"}, true},
      {"nothere/../x.dat", ENOENT, {}, false},
      {"deepout/../victim", EXDEV, {}, false},
      {"sub/..", 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InsideName name;
    EXPECT_EQ(WalkInside(folder, c.name, name), c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(name.parts, c.parts);
    EXPECT_EQ(name.missing, c.missing);
  }
}

// The folder is given as a path and the size cap as a byte count. The 6-byte file fails with a cap
// of 3, a directory fails, and an escape reports "leads outside".
TEST_F(InsideFolderTest, ReadsOnlyRegularFilesInside) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(ReadFileInside(root.string(), "in/file", bytes, 100, &error)) << error;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "inside");
  EXPECT_FALSE(ReadFileInside(root.string(), "deepout/../victim", bytes, 100, &error));
  EXPECT_NE(error.find("leads outside"), std::string::npos) << error;
  EXPECT_FALSE(ReadFileInside(root.string(), "sub", bytes, 100, &error));
  EXPECT_FALSE(ReadFileInside(root.string(), "sub/file", bytes, 3, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

}  // namespace
