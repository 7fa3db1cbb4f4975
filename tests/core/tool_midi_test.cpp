// vdj-tool midi: a mapping file's entries as JSON, and what a message does under MIDI control.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "midi/midi_map.h"
#include "tool_run.h"

using namespace vdj;
using vdjtest::RunTool;

TEST(ToolMidi, ShowsMappedEntriesAndPresses) {
  // The process id keeps concurrent runs of this test out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("vdj_tool_midi_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  MidiMap map{};
  map[28] = {"9024", 0x90, 0x24, 100, 0};
  map[5] = {"B007", 0xB0, 0x07, 64, 17};
  ASSERT_TRUE(SaveMidiMap(dir.string() + "/", "Pad", map));
  // The path is wrapped in single quotes because RunTool hands the whole line to the shell.
  const std::string file = "'" + (dir / "Pad.middata").string() + "'";

  auto r = RunTool("midi show " + file);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["device"], "Pad");
  ASSERT_EQ(j["entries"].size(), 2u);
  // Entries are listed by ascending index, so index 5 (B007, last field 17) comes before index 28
  // (9024).
  EXPECT_EQ(j["entries"][0]["function"], "Program 1");
  EXPECT_EQ(j["entries"][0]["Value4"], 17);
  EXPECT_EQ(j["entries"][1]["ValueHex"], "9024");

  const struct {
    const char* msg;
    const char* kind;
    int entry;
  } cases[] = {{"0x90 0x24 2", "press", 28}, {"144 36 1", "release", 28}, {"0x80 0x24 0x40", "release", 28},
               {"0xB0 7 127", "press", 5},   {"0x90 0x25 9", "none", -1}};
  // Message bytes may be hex or decimal: 144 36 names the same note as 0x90 0x24, and the unmapped
  // 0x25 gives kind none with entry -1.
  for (const auto& c : cases) {
    r = RunTool("midi press " + file + " " + c.msg);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto p = nlohmann::json::parse(r.out);
    EXPECT_EQ(p["kind"], c.kind) << c.msg;
    EXPECT_EQ(p["entry"], c.entry) << c.msg;
  }
  // A byte above 0xFF and a missing mapping file must each end in a nonzero status.
  EXPECT_NE(RunTool("midi press " + file + " 0x100 1 1").status, 0);
  EXPECT_NE(RunTool("midi show " + (dir / "missing.middata").string()).status, 0);
  std::filesystem::remove_all(dir);
}
