// Show tables: sizes, counted strings, new-project defaults and what they leave alone.
#include <gtest/gtest.h>

#include <cstring>

#include "model/show.h"

using namespace vdj;

// set() cuts the 200-character input to the first 128 and stores that count in Length. The later
// set("abc") must replace all of it: str() returns only "abc", not "abc" followed by the leftover
// x's.
TEST(PStr, KeepsFirstNCharacters) {
  PStr<128> name{};
  name.set(std::string(200, 'x'));
  EXPECT_EQ(name.Length, 128);
  EXPECT_EQ(name.str(), std::string(128, 'x'));
  name.set("abc");
  EXPECT_EQ(name.str(), "abc");
}

TEST(NewProject, SetsListedDefaults) {
  auto show = std::make_unique<Show>();
  ProjectRecord& p = show->Project();
  NewProject(p);
  EXPECT_EQ(p.Name.str(), "new project");
  // Labels are checked at both 0 and 512, so the defaults cover indices 0 through 512 inclusive.
  EXPECT_EQ(p.ChannelLabels[0].Text.str(), "Kanal 0");
  EXPECT_EQ(p.ChannelLabels[512].Text.str(), "Kanal 512");
  EXPECT_EQ(p.Sliders[24].Name.str(), "Slider 24");
  EXPECT_EQ(p.Sliders[1].Group, 1);
  EXPECT_EQ(p.Sliders[1].Byte36[2], 255);
  EXPECT_EQ(p.Sliders[1].Byte41[0], 1);
  EXPECT_EQ(p.Sliders[1].Byte41[1], 1);
  // Slider 24 gets a default name and slider 25 keeps Length 0, so 24 is the last slider that
  // NewProject fills.
  EXPECT_EQ(p.Sliders[25].Name.Length, 0) << "sliders past 24 are reserved";
  EXPECT_EQ(p.DeviceSlots[32].DeviceName.str(), ". . . . .");
  EXPECT_EQ(p.Functions[256].Name.str(), ". . . . .");
  EXPECT_EQ(p.SwitchChannels[4].Name.str(), "Switch Channel 4");
  EXPECT_EQ(p.Fog.FogName.str(), "Fog");
}

// Fields are set before NewProject and checked afterwards. Speed, TiltRange, fader positions and
// function bytes outside 37..291 keep their values, while DmxStart and GroupMaster (inside that
// range) are reset to 0.
TEST(NewProject, LeavesOtherFieldsOfPreviousProject) {
  auto show = std::make_unique<Show>();
  ProjectRecord& p = show->Project();
  p.DeviceSlots[3].Speed = 77;
  p.DeviceSlots[3].TiltRange = 55;
  p.DeviceSlots[3].DmxStart = 100;
  p.FaderState.NormalSet.Position[5] = 9;
  p.Functions[7].GroupProgram[1] = 4;   // byte 34, before the cleared range
  p.Functions[7].Speed[1] = 1234;       // byte 1548, after it
  p.Functions[7].GroupMaster[2] = 200;  // inside bytes 37..291
  NewProject(p);
  EXPECT_EQ(p.DeviceSlots[3].Speed, 77);
  EXPECT_EQ(p.DeviceSlots[3].TiltRange, 55);
  EXPECT_EQ(p.DeviceSlots[3].DmxStart, 0);
  EXPECT_EQ(p.FaderState.NormalSet.Position[5], 9);
  EXPECT_EQ(p.Functions[7].GroupProgram[1], 4);
  EXPECT_EQ(p.Functions[7].Speed[1], 1234);
  EXPECT_EQ(p.Functions[7].GroupMaster[2], 0);
}

TEST(NewGroupProgramLibrary, NamesAndClearsEveryProgram) {
  auto show = std::make_unique<Show>();
  GroupProgramLibrary& lib = show->Library();
  lib.Program(3, 12).Level(5, 2) = 99;
  NewGroupProgramLibrary(lib);
  EXPECT_EQ(lib.Program(3, 12).Name.str(), "Pars3-Prog12");
  EXPECT_EQ(lib.Program(16, 99).Name.str(), "Pars16-Prog99");
  EXPECT_EQ(lib.Program(3, 12).Level(5, 2), 0);
  EXPECT_EQ(lib.Program(1, 1).StepCount, 1);
  // Record (n, p) sits at ((n - 1) x 99 + (p - 1)) x 1624.
  const auto* base = reinterpret_cast<const std::uint8_t*>(&lib);
  // Worked example for Program(3, 12): (2 x 99 + 11) x 1624 = 209 x 1624 = 339,416 bytes from the
  // start of the library.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&lib.Program(3, 12)) - base, (2 * 99 + 11) * 1624);
}

TEST(DeviceTable, ProgramsAreHeldOnlyOnceWritten) {
  auto show = std::make_unique<Show>();
  DeviceDefinition& dev = show->Device(5);
  EXPECT_EQ(dev.programsHeld(), 0u);
  // Reading program 999 before anything is written still yields 0 rather than failing.
  EXPECT_EQ(dev.program(999).StepValue(999, 32), 0);
  dev.mutableProgram(999).StepValue(999, 32) = 7;
  EXPECT_EQ(dev.program(999).StepValue(999, 32), 7);
  EXPECT_EQ(dev.programsHeld(), 1u);
  // The step layout is the file's: step s, channel c at 65 + 33 s + c.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&dev.program(999));
  // For step 999, channel 32: 65 + 33 x 999 + 32 = 33,064 bytes into the program. Channel 32 is
  // the last of the 33 bytes in each step.
  EXPECT_EQ(bytes[65 + 33 * 999 + 32], 7);
}
