// vdj-tool datafile, project and library subcommands on real files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// These checks compare exit codes, not raw statuses, and ignore stderr.
vdjtest::ToolResult Tool(const std::string& args) {
  vdjtest::ToolResult r = vdjtest::RunToolSplit(args, "/dev/null");
  // Raw statuses from RunToolSplit are reduced to exit codes before the checks compare them.
  r.status = vdjtest::ExitCode(r.status);
  return r;
}

// Fixture that gives each tool test its own empty folder.
class ToolStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vdj_tool_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Wraps a path in the folder in single quotes, so a path with spaces stays one argument on the
  // command line.
  std::string P(const char* name) const { return "'" + (dir_ / name).string() + "'"; }
  fs::path dir_;
};

TEST_F(ToolStorage, DatafileWriteReadDeleteDump) {
  const std::string f = P("s.dat");
  EXPECT_EQ(Tool("datafile write " + f + " StartSection Language --int 2").status, 0);
  EXPECT_EQ(Tool("datafile write " + f + " StartSection MidiDev --string 'Käse'").status, 0);
  EXPECT_EQ(Tool("datafile write " + f + " StartSection SplashScreen --bool 0").status, 0);
  // Reads match names regardless of case. --default is used only when the key is missing:
  // SplashScreen prints its stored 0, while Missing prints 7.
  EXPECT_EQ(Tool("datafile read " + f + " startsection LANGUAGE --int").out, "2\n");
  EXPECT_EQ(Tool("datafile read " + f + " StartSection MidiDev --string").out, "Käse\n");
  EXPECT_EQ(Tool("datafile read " + f + " StartSection SplashScreen --bool --default 1").out, "0\n");
  EXPECT_EQ(Tool("datafile read " + f + " StartSection Missing --int --default 7").out, "7\n");
  EXPECT_EQ(Tool("datafile delete " + f + " StartSection Language").status, 0);
  // The dump is a JSON array in file order; deleting Language leaves MidiDev and SplashScreen.
  const auto dump = nlohmann::json::parse(Tool("datafile dump " + f).out);
  ASSERT_EQ(dump.size(), 2u);
  EXPECT_EQ(dump[0]["key"], "MidiDev");
  // "Käse" is 4 bytes in Windows-1252, plus the terminating zero, giving 5.
  EXPECT_EQ(dump[0]["length"], 5);
  EXPECT_EQ(dump[0]["data"], "4be4736500") << "stored as Windows-1252";
  // The bool 0 is stored as the single byte 00.
  EXPECT_EQ(dump[1]["data"], "00");
}

TEST_F(ToolStorage, DatafileErrorsExitNonZero) {
  FILE* f = std::fopen((dir_ / "bad.dat").c_str(), "wb");
  std::fputs(std::string(120, 'q').c_str(), f);
  std::fclose(f);
  // Exit status 1 means the file could not be used. Status 2 means a bad command line, such as a
  // read with no value type or "nine" given to --int.
  EXPECT_EQ(Tool("datafile read " + P("bad.dat") + " a b --int").status, 1);
  EXPECT_EQ(Tool("datafile read " + P("bad.dat") + " a b").status, 2);
  EXPECT_EQ(Tool("datafile write " + P("x.dat") + " a b --int nine").status, 2);
  // A 36-character key is over the 35-character limit, so it is refused with status 1.
  EXPECT_EQ(Tool("datafile write " + P("x.dat") + " a " + std::string(36, 'k') + " --int 1").status, 1);
}

// The help promises what write does with a character the show files cannot hold: the text is
// refused and the file stays as it was, never stored with '?' in its place.
TEST_F(ToolStorage, DatafileHelpMatchesTheRefusalOfCharactersOutsideWindows1252) {
  const std::string help = Tool("datafile --help").out;
  EXPECT_EQ(help.find("'?'"), std::string::npos) << help;
  EXPECT_NE(help.find("refused with exit status 2"), std::string::npos) << help;

  const std::string f = P("s.dat");
  // '€' exists in Windows-1252, so this text is accepted.
  ASSERT_EQ(Tool("datafile write " + f + " StartSection MidiDev --string 'Käse €'").status, 0);
  const std::string before = Tool("datafile dump " + f).out;
  struct Case {
    const char* what;
    std::string args;
  };
  // Each case puts a character with no Windows-1252 form into the text, the key or the section.
  // Each must exit with status 2 and leave the dump exactly as before.
  const Case cases[] = {
      {"text", "StartSection MidiDev --string 'Ω-Dimmer'"},
      {"key", "StartSection 'Ключ' --int 1"},
      {"section", "'✓Section' MidiDev --bool 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Tool("datafile write " + f + " " + c.args).status, 2);
    EXPECT_EQ(Tool("datafile dump " + f).out, before);
  }
}

TEST_F(ToolStorage, ProjectListNewRenameShowDelete) {
  const std::string f = P("Device.dat");
  // Listing a missing project file creates one default project. "project new" prints the new
  // record's index.
  EXPECT_EQ(Tool("project list " + f).out, "new project\n");
  EXPECT_EQ(Tool("project new " + f + " 'Zweite Show'").out, "1\n");
  EXPECT_EQ(Tool("project rename " + f + " 0 Erste").status, 0);
  EXPECT_EQ(Tool("project list " + f).out, "Erste\nZweite Show\n");
  // "project show" prints the record as JSON, with 24 sliders and 32 device slots.
  const auto show = nlohmann::json::parse(Tool("project show " + f + " 1").out);
  EXPECT_EQ(show["Name"], "Zweite Show");
  EXPECT_EQ(show["Sliders"].size(), 24u);
  EXPECT_EQ(show["DeviceSlots"].size(), 32u);
  EXPECT_EQ(show["SwitchChannels"][3]["Name"], "Switch Channel 4");
  EXPECT_EQ(show["FogName"], "Fog");
  EXPECT_TRUE(show["Functions"].empty());
  EXPECT_EQ(Tool("project delete " + f + " 0").status, 0);
  EXPECT_EQ(Tool("project list " + f).out, "Zweite Show\n");
  EXPECT_TRUE(fs::exists(dir_ / "Device.dat-Copy"));
  // Index 5 does not exist, so show exits 1. A non-numeric index makes a bad command line, so
  // delete exits 2.
  EXPECT_EQ(Tool("project show " + f + " 5").status, 1);
  EXPECT_EQ(Tool("project delete " + f + " x").status, 2);
}

TEST_F(ToolStorage, LibraryInitAndDump) {
  const std::string f = P("Index.dat");
  EXPECT_EQ(Tool("library init " + f).status, 0);
  // init refuses a file that already exists with status 2.
  EXPECT_EQ(Tool("library init " + f).status, 2) << "no silent overwrite";
  // --members and --program pick one entry. Dumping without them gives all 16 * 99 = 1584 entries.
  const auto one = nlohmann::json::parse(Tool("library dump " + f + " --members 3 --program 12").out);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]["name"], "Pars3-Prog12");
  EXPECT_EQ(one[0]["steps"], 1);
  EXPECT_EQ(one[0]["levels"], nlohmann::json::parse("[[0,0,0]]"));
  EXPECT_EQ(nlohmann::json::parse(Tool("library dump " + f).out).size(), 16u * 99u);
  FILE* bad = std::fopen((dir_ / "short.dat").c_str(), "wb");
  std::fputs("not a library", bad);
  std::fclose(bad);
  // A library that cannot be read, or is missing, exits 1, and dump does not create the missing
  // file.
  EXPECT_EQ(Tool("library dump " + P("short.dat")).status, 1);
  EXPECT_EQ(Tool("library dump " + P("none.dat")).status, 1);
  EXPECT_FALSE(fs::exists(dir_ / "none.dat")) << "dump creates nothing";
}

}  // namespace
