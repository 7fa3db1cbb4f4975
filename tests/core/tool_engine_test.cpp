// vdj-tool engine end to end: a project file and a state file in, the universe out.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "model/show.h"
#include "tool_run.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

using vdjtest::ToolRun;
// Unlike the device tests, these tests look for error messages in r.out, not in a separate stderr.
ToolRun Tool(const std::string& args) { return vdjtest::RunTool(args); }

// Works in a per-process scratch directory that is created in SetUp and deleted in TearDown.
class ToolEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vdj_tool_engine_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Two projects; the second patches slider 1 to channel 7 and switch 2 to channel 9.
  std::string WriteProjects() {
    auto show = std::make_unique<Show>();
    ProjectRecord& p = show->Project();
    // NewProject fills the record with a fresh console's settings before it is written.
    NewProject(p);
    const std::string path = (dir / "Device.dat").string();
    std::ofstream f(path, std::ios::binary);
    // Writes the raw record bytes. The file holds two records back to back, so --index 1 picks the
    // second, patched one, and --index 2 is not in the file.
    f.write(reinterpret_cast<const char*>(&p), sizeof p);
    // DMX channel 7 appears at index 6 of the universe array and channel 9 at index 8, because the
    // array starts at 0.
    p.Sliders[1].DmxChannel = 7;
    p.SwitchChannels[2].DmxChannel = 9;
    p.SwitchChannels[2].OnValue = 201;
    f.write(reinterpret_cast<const char*>(&p), sizeof p);
    return path;
  }
  std::string WriteState(const nlohmann::json& j) {
    // The counter gives every state file its own name, so several states in one test do not
    // overwrite each other.
    const std::string path = (dir / ("state" + std::to_string(++states) + ".json")).string();
    std::ofstream(path) << j.dump();
    return path;
  }
  fs::path dir;
  int states = 0;
};

// SliderLevel100 holds levels times 100, so 12800 reaches the universe as 128 on channel 7. The
// switch that is on sends its OnValue of 201 on channel 9, and channel 1 is unpatched and stays 0.
TEST_F(ToolEngine, RunsProjectWithState) {
  const std::string project = WriteProjects();
  nlohmann::json state = {{"StandbyOn", 0},
                          {"SwitchState", {0, 1, 0, 0}},
                          {"GroupOn", {1, 0, 0}},
                          {"GroupMaster", {255, 255, 255}},
                          {"SliderLevel100", std::vector<int>(24, 12800)}};
  const ToolRun r = Tool("engine --project " + project + " --index 1 --state " + WriteState(state) + " --ticks 3");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["universe"].size(), 512u);
  ASSERT_EQ(j["visualiser"].size(), 512u);
  EXPECT_EQ(j["universe"][6], 128);
  EXPECT_EQ(j["universe"][8], 201);
  EXPECT_EQ(j["universe"][0], 0);
}

// A fresh console fades: every slider starts with fade rate 1.0, so a state that switches group fade
// on and sets levels (and no rate) rises over GroupSpeed ticks instead of staying dark.
TEST_F(ToolEngine, FadesStartOnAFreshConsole) {
  const std::string project = WriteProjects();
  const nlohmann::json state = {{"StandbyOn", 0},
                                {"GroupOn", {1, 0, 0}},
                                {"GroupFade", {1, 0, 0}},
                                {"GroupSpeed", {100, 50, 50}},
                                {"GroupMaster", {255, 255, 255}},
                                {"SliderLevel100", std::vector<int>(24, 25500)}};
  const std::string stateFile = WriteState(state);
  struct {
    int ticks, low, high;
  } cases[] = {{1, 1, 10}, {50, 120, 135}, {100, 255, 255}, {200, 255, 255}};
  for (const auto& c : cases) {
    const ToolRun r = Tool("engine --project " + project + " --index 1 --state " + stateFile +
                           " --ticks " + std::to_string(c.ticks));
    ASSERT_EQ(r.status, 0) << r.out;
    const int v = nlohmann::json::parse(r.out)["universe"][6];
    EXPECT_GE(v, c.low) << c.ticks << " ticks";
    EXPECT_LE(v, c.high) << c.ticks << " ticks";
  }
}

// This state has no StandbyOn key, so the console stays in standby. The slider output on channel 7
// is 0 while the switch on channel 9 still sends 201.
TEST_F(ToolEngine, StartsInStandby) {
  const std::string project = WriteProjects();
  const ToolRun r =
      Tool("engine --project " + project + " --index 1 --state " + WriteState({{"SwitchState", {0, 1, 0, 0}}}));
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["universe"][8], 201) << "switch channels stay on in standby by default";
  EXPECT_EQ(j["universe"][6], 0);
}

// Each case must fail with a non-zero status and have its message in the output. The --project and
// --index arguments cover a record that is not in the file and a file that cannot be opened.
TEST_F(ToolEngine, RefusesBadInputWithClearMessages) {
  const std::string project = WriteProjects();
  struct {
    std::string args, message;
  } cases[] = {
      {"--state " + WriteState({{"Bogus", 1}}), "unknown state key \"Bogus\""},
      {"--state " + WriteState({{"GroupOn", {1, 1}}}), "expected an array of 3 values"},
      {"--state " + WriteState({{"StandbyOn", 300}}), "out of range"},
      {"--project " + project + " --index 2", "not in"},
      {"--project " + (dir / "missing.dat").string(), "cannot open"},
      {"--ticks many", "--ticks expects a whole number"},
      {"--frobnicate", "unknown option"},
  };
  for (const auto& c : cases) {
    const ToolRun r = Tool("engine " + c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  const std::string bad = (dir / "bad.json").string();
  std::ofstream(bad) << "{ not json";
  // Text that does not parse as JSON is reported as such, not as an unknown key.
  EXPECT_NE(Tool("engine --state " + bad).out.find("not valid JSON"), std::string::npos);
}

// Help must list the state keys, shown here by ChannelPosition16, as well as the --realtime
// option.
TEST_F(ToolEngine, HelpListsTheStateKeys) {
  const ToolRun r = Tool("engine --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("ChannelPosition16"), std::string::npos);
  EXPECT_NE(r.out.find("--realtime"), std::string::npos);
}

}  // namespace
