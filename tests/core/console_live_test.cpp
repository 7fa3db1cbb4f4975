// Live console: masters and global controls, group clocks, fader strips and the blackout scene swap.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "console/console_controls.h"
#include "console/fader_strips.h"
#include "console/group_clocks.h"
#include "console/startup.h"
#include "engine/engine.h"

using namespace vdj;

namespace {

// Because the tests read last with operator[], a channel that was never sent reads as 0.
class Recorder : public OutputSink {
 public:
  void SendData(int channel, int value) override { last[channel] = value; }
  std::map<int, int> last;
};

// Keeps every interval sent to each group, in order, plus the last running flag per group.
class FakeClocks : public GroupClockDriver {
 public:
  void SetClockInterval(int g, int ms) override { intervals[g].push_back(ms); }
  void SetClockRunning(int g, bool on) override { running[g] = on; }
  std::map<int, std::vector<int>> intervals;
  std::map<int, bool> running;
};

class FakeFog : public FogIntervalSeam {
 public:
  // Records each start's arguments in order, as interval, work time and mode.
  void Start(int interval, int work, int mode) override { starts.push_back({interval, work, mode}); }
  void Stop() override { ++stops; }
  std::vector<std::vector<int>> starts;
  int stops = 0;
};

class ConsoleLiveTest : public ::testing::Test {
 protected:
  // Sliders are patched before ShowStartup. The fake timer and fog seams are set before Create, so
  // the clocks and controls use them from the start.
  void SetUp() override {
    show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    // Sliders 1..24 in three groups of 8, on DMX 1..24.
    for (int i = 1; i <= kSliders; ++i) Patch(i, i, (i - 1) / 8 + 1);
    ShowStartup(*show);
    controls = std::make_unique<ConsoleControls>(*show);
    clocks = std::make_unique<GroupClocks>(*show);
    strips = std::make_unique<FaderStrips>(*show);
    clocks->driver = &timers;
    controls->fog = &fog;
    clocks->Create();
    strips->Create();
    // Counts group members from the patch; the tests read these counts in GroupSize.
    strips->RefreshStrips();
  }
  void Patch(int i, int channel, int group, int parType = 1) {
    P().Sliders[i].DmxChannel = channel;
    P().Sliders[i].Group = static_cast<u8>(group);
    P().Sliders[i].ParType = static_cast<u8>(parType);
  }
  ProjectRecord& P() { return show->Project(); }
  ConsoleState& Con() { return show->Console; }
  SliderRunState& S() { return show->Sliders; }
  // Program 1 of an n-member group: member m at step s has level 10 s + m.
  void FillProgram(int n, int steps, int program = 1) {
    RunLightProgram& r = show->Library().Program(n, program);
    r.StepCount = static_cast<u8>(steps);
    for (int s = 1; s <= steps; ++s)
      for (int m = 1; m <= n; ++m) r.Level(s, m) = static_cast<u8>(10 * s + m);
  }
  std::vector<int> Levels(int from, int to) {
    std::vector<int> v;
    // SliderLevel100 holds levels times 100, so 2100 reads back as 21.
    for (int i = from; i <= to; ++i) v.push_back(S().SliderLevel100[i] / 100);
    return v;
  }

  std::unique_ptr<Show> show;
  std::unique_ptr<ConsoleControls> controls;
  std::unique_ptr<GroupClocks> clocks;
  std::unique_ptr<FaderStrips> strips;
  FakeClocks timers;
  FakeFog fog;
};

// ---- masters and global controls ----

TEST_F(ConsoleLiveTest, StartsInStandbyWithNothingOutput) {
  // ShowStartup leaves standby on, so five ticks output 0 on sliders 1..24 and on switch channel
  // 100. Leaving standby outputs step 1 (11 on slider 1) and the switch's OffValue 77.
  FillProgram(8, 2);
  clocks->RefreshGroupLevels(1);
  Con().GroupOn[1] = 1;
  P().SwitchChannels[1].DmxChannel = 100;
  P().SwitchChannels[1].OffValue = 77;
  show->Options.SwitchStandby = 0;
  Recorder out;
  Engine engine(*show);
  engine.AddOutput(&out);
  for (int t = 0; t < 5; ++t) engine.Tick();
  EXPECT_EQ(Con().StandbyOn, 1);
  for (int ch = 1; ch <= 24; ++ch) EXPECT_EQ(out.last[ch], 0) << ch;
  EXPECT_EQ(out.last[100], 0);
  controls->ToggleStandby();
  engine.Tick();
  EXPECT_EQ(out.last[1], 11);
  EXPECT_EQ(out.last[100], 77);
}

TEST(NextGroupProgram, WrapsAtBothEnds) {
  struct Case { int p, tag, expected; };
  const Case cases[] = {
      {1, 1, 99}, {50, 1, 49}, {99, 2, 1}, {50, 2, 51},
      {5, 3, 95}, {10, 3, 99}, {11, 3, 1}, {1, 3, 91}, {50, 3, 40},
      {95, 4, 5}, {90, 4, 1}, {89, 4, 99}, {99, 4, 9}, {1, 4, 11},
  };
  // Tag 1 steps down by 1 (1 wraps to 99) and tag 2 steps up by 1 (99 wraps to 1). Tag 3 steps
  // down by 10 and adds 100 below 1, with 0 becoming 99: 5 gives 95, 10 gives 99, 1 gives 91. Tag
  // 4 steps up by 10 and subtracts 100 above 99, with 100 becoming 1: 90 gives 1, 95 gives 5, 99
  // gives 9.
  for (const Case& c : cases) EXPECT_EQ(NextGroupProgram(c.p, c.tag), c.expected) << c.p << " tag " << c.tag;
}

TEST_F(ConsoleLiveTest, ProgramButtonsResetTheStepOfTheSelectedGroup) {
  FillProgram(8, 7, 95);
  controls->SelectGroup(2);
  Con().GroupProgram[2] = 5;
  // Group 2 is selected, so tag 3 takes its program from 5 to 95. The step goes back to 0 and the
  // step count becomes program 95's 7. Group 1 keeps program 1.
  controls->ProgUpDown(3);
  EXPECT_EQ(Con().GroupProgram[2], 95);
  EXPECT_EQ(Con().GroupStep[2], 0);
  EXPECT_EQ(Con().GroupStepCount[2], 7);
  EXPECT_EQ(Con().GroupProgram[1], 1);
}

TEST_F(ConsoleLiveTest, SlowModeMultipliesTheSpeedByEighteen) {
  struct Case { int position; bool slow; int speed; };
  const Case cases[] = {{1500, true, 27000}, {1500, false, 1500}, {50, true, 900}, {2000, false, 1500}, {10, false, 50}};
  for (const Case& c : cases) {
    // Slow mode is cleared before each case, so the toggle always turns it on.
    Con().GroupSlowMode[1] = 0;
    controls->SelectGroup(1);
    controls->SpeedFaderChange(c.position);
    if (c.slow) controls->ToggleSlowMode();
    // Fast speed is clamped to 50..1500 (2000 gives 1500, 10 gives 50). Slow mode multiplies by
    // 18: 1500 gives 27000 and 50 gives 900.
    EXPECT_EQ(Con().GroupSpeed[1], c.speed) << c.position;
    EXPECT_EQ(controls->SlowCaption(), c.slow ? "Slow Mode" : "Fast Mode");
  }
}

TEST_F(ConsoleLiveTest, TogglesNameTheCurrentState) {
  controls->SelectGroup(3);
  controls->ToggleStepDirection();
  controls->ToggleMirror();
  controls->ToggleFade();
  controls->MasterFaderChange(300);
  EXPECT_EQ(controls->StepCaption(), "Step Down");
  EXPECT_EQ(controls->MirrorCaption(), "Mirror On");
  EXPECT_EQ(Con().GroupFade[3], 1);
  // A master fader position of 300 stores 255.
  EXPECT_EQ(Con().GroupMaster[3], 255);
  // The toggles changed only selected group 3; group 1 keeps its default step direction, up.
  EXPECT_EQ(Con().GroupStepUp[1], 1);
  controls->SelectGroup(1);
  EXPECT_EQ(controls->StepCaption(), "Step Up");
  EXPECT_EQ(controls->MirrorCaption(), "Mirror Off");
}

TEST_F(ConsoleLiveTest, StandbyResetsTheDeviceSteps) {
  // Each pass toggles standby once, so both directions are checked. The device step resets to 0
  // when the show starts off, to 1 otherwise, and the beat counter resets to 1 in both.
  for (bool startsOff : {false, true}) {
    show->Options.ShowStartsOff = startsOff;
    show->Devices.CurrentStep[7] = 12;
    show->Devices.BeatCounter[7] = 3;
    controls->ToggleStandby();
    EXPECT_EQ(show->Devices.CurrentStep[7], startsOff ? 0 : 1);
    EXPECT_EQ(show->Devices.BeatCounter[7], 1);
  }
}

TEST_F(ConsoleLiveTest, BlackoutWithoutExemptChannelsDarkensAndRestores) {
  FillProgram(8, 1);
  clocks->RefreshGroupLevels(1);
  Con().GroupOn[1] = 1;
  controls->ToggleStandby();
  // Slider 2 is under manual control at 200; devices 1 and 3 run.
  strips->ManualButton(2, Press::Left);
  strips->TrackBarChange(2, 200);
  P().DeviceSlots[1].Running = 1;
  P().DeviceSlots[3].Running = 1;
  P().DeviceSlots[30].Running = 1;
  Recorder out;
  Engine engine(*show);
  engine.AddOutput(&out);

  controls->ToggleBlackout();
  engine.Tick();
  EXPECT_EQ(Con().BlackoutOn, 1);
  EXPECT_EQ(out.last[1], 0);
  EXPECT_EQ(out.last[3], 0);
  EXPECT_EQ(S().SliderManualOn[2], 0);
  EXPECT_EQ(P().DeviceSlots[1].Running, 0);
  EXPECT_EQ(P().DeviceSlots[30].Running, 1);  // slots 25..32 keep their state

  // On restore, slider 2 comes back manual at 200, not at 5. Devices 1 and 3 run again.
  strips->TrackBarChange(2, 5);  // the fader moves while dark
  controls->ToggleBlackout();
  engine.Tick();
  EXPECT_EQ(out.last[1], 11);
  EXPECT_EQ(S().SliderManualOn[2], 1);
  EXPECT_EQ(S().SliderManualLevel[2], 200);
  EXPECT_EQ(out.last[2], 200);
  EXPECT_EQ(P().DeviceSlots[1].Running, 1);
  EXPECT_EQ(P().DeviceSlots[3].Running, 1);
}

TEST_F(ConsoleLiveTest, ExemptChannelKeepsItsManualLevelInBlackout) {
  // With the exemption, slider 4 stays manual at its blackout scene position of 180 while
  // everything else goes dark.
  P().SliderNoBlackout(4) = 1;
  P().FaderState.BlackoutSet.Position[4] = 180;
  Con().GroupOn[1] = 1;
  controls->ToggleStandby();
  Recorder out;
  Engine engine(*show);
  engine.AddOutput(&out);
  controls->ToggleBlackout();
  engine.Tick();
  EXPECT_EQ(S().SliderManualOn[4], 1);
  EXPECT_EQ(out.last[4], 180);
}

TEST_F(ConsoleLiveTest, DeviceSwitchedOnDuringBlackoutIsRemembered) {
  P().DeviceSlots[5].DmxStart = 100;
  controls->ToggleBlackout();
  EXPECT_EQ(P().DeviceSlots[5].Running, 0);
  // Slot 5 is patched at DMX 100, so it can be switched on during blackout. Leaving blackout
  // brings back its pre-blackout off state, and entering again brings back on, so each scene keeps
  // its own device state.
  strips->DeviceButton(5, Press::Left);
  EXPECT_EQ(P().DeviceSlots[5].Running, 1);
  controls->ToggleBlackout();
  EXPECT_EQ(P().DeviceSlots[5].Running, 0);
  controls->ToggleBlackout();
  EXPECT_EQ(P().DeviceSlots[5].Running, 1);
}

TEST_F(ConsoleLiveTest, SwitchButtonsActOnlyOnPatchedChannels) {
  P().SwitchChannels[1].DmxChannel = 50;
  int opened = 0;
  controls->hooks.openSwitchSetup = [&](int k) { opened = k; };
  struct Case { int k; Press b; int state; };
  // Slot 3 has no DMX channel, so its presses change nothing. On slot 1, left turns the switch on
  // and middle turns it off.
  const Case cases[] = {{3, Press::Left, 0}, {3, Press::Middle, 0}, {1, Press::Left, 1}, {1, Press::Middle, 0}};
  for (const Case& c : cases) {
    controls->SwitchButton(c.k, c.b);
    EXPECT_EQ(Con().SwitchState[c.k], c.state) << c.k;
  }
  // A right press opens the setup hook with the slot number, even for an unpatched slot, and
  // leaves the state alone.
  controls->SwitchButton(2, Press::Right);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(Con().SwitchState[2], 0);
}

TEST_F(ConsoleLiveTest, FogControlsNeedAPatchedActiveFog) {
  // With no fog channel patched, FogOnOff has no effect.
  controls->FogOnOff();
  EXPECT_EQ(Con().FogActive, 0);
  EXPECT_FALSE(controls->FogStatLed());
  P().Fog.FogFirstChannel = 300;
  P().Fog.FogTimesA[2][1] = 50;
  P().Fog.FogTimesA[2][2] = 20;
  P().Fog.FogFlags[2] = 1;
  controls->FogProgramButton(2);
  controls->FogOnOff();
  EXPECT_EQ(Con().FogActive, 1);
  EXPECT_EQ(controls->FogCaption(), "On");
  controls->FogGo(Press::Left);  // standby: ignored
  EXPECT_EQ(Con().FogRunning.load(), 0);
  controls->ToggleStandby();
  controls->FogGo(Press::Left);
  EXPECT_EQ(Con().FogRunning.load(), 1);
  ASSERT_EQ(fog.starts.size(), 1u);
  // Program 2's two times and its flag reach the fog seam as interval 50, work 20, mode 1.
  EXPECT_EQ(fog.starts[0], (std::vector<int>{50, 20, 1}));
  controls->FogProgramButton(3);  // ignored while running
  EXPECT_EQ(Con().FogProgram, 2);
  bool setupOpened = false;
  controls->hooks.openFogSetup = [&] { setupOpened = true; };
  controls->FogGo(Press::Right);  // not while running
  EXPECT_FALSE(setupOpened);
  // Turning fog off while it runs stops it through the seam once and clears both running and
  // active.
  controls->FogOnOff();  // off stops the program
  EXPECT_EQ(Con().FogRunning.load(), 0);
  EXPECT_EQ(fog.stops, 1);
  EXPECT_EQ(Con().FogActive, 0);
  controls->FogGo(Press::Right);
  EXPECT_TRUE(setupOpened);
}

TEST_F(ConsoleLiveTest, FogFlashReleaseAlwaysEndsTheBurst) {
  P().Fog.FogFirstChannel = 300;
  controls->FogOnOff();
  controls->ToggleStandby();
  controls->FogFlashDown(Press::Left);
  EXPECT_EQ(Con().FogBurst, 1);
  controls->ToggleStandby();  // standby while held
  // The release clears the burst even in standby; only the press is refused in standby.
  controls->FogFlashUp();
  EXPECT_EQ(Con().FogBurst, 0);
  controls->FogFlashDown(Press::Left);  // standby: ignored
  EXPECT_EQ(Con().FogBurst, 0);
}

TEST_F(ConsoleLiveTest, AllClockSyncRestartsEveryClock) {
  Con().GroupSubCounter[2] = 3;
  Con().GroupStep[2] = 5;
  show->Devices.CurrentStep[9] = 4;
  show->Devices.BeatCounter[9] = 2;
  // Group sub-counters go to 1 and steps to 0. Device steps go to 0 and beat counters to 1.
  controls->AllClockSync();
  EXPECT_EQ(Con().GroupSubCounter[2], 1);
  EXPECT_EQ(Con().GroupStep[2], 0);
  EXPECT_EQ(show->Devices.CurrentStep[9], 0);
  EXPECT_EQ(show->Devices.BeatCounter[9], 1);
}

TEST_F(ConsoleLiveTest, LedsBlinkOnEverySecondTick) {
  Con().BlackoutOn = 1;
  std::vector<bool> standby, blackout, fogLed;
  // Blackout is set and standby is on from startup, so both LEDs blink: lit on the first tick,
  // then alternating. Fog is inactive, so its LED stays dark.
  for (int t = 0; t < 4; ++t) {
    controls->TimerStandbyTick();
    standby.push_back(controls->StandbyLedLit());
    blackout.push_back(controls->BlackoutLedLit());
    fogLed.push_back(controls->FogLedLit());
  }
  EXPECT_EQ(standby, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(blackout, standby);
  EXPECT_EQ(fogLed, (std::vector<bool>{false, false, false, false}));
}

// ---- group clocks ----

TEST(GroupTempo, SplitsTheBeatIntoMillisecondsAndTenths) {
  // bpm10 is beats per minute times 10. The beat is 600000 / bpm10 ms, split into whole ms and the
  // first decimal rounded: 1280 gives 468.75, stored as 468 and 8; 1300 gives 461.5, stored as 461
  // and 5. A value of 0 or below is stored as 1200 (500 ms).
  struct Case { int bpm10, ms, tenths, stored; };
  const Case cases[] = {{1280, 468, 8, 1280}, {1200, 500, 0, 1200}, {0, 500, 0, 1200}, {-5, 500, 0, 1200},
                        {20, 30000, 0, 20}, {6000, 100, 0, 6000}, {1300, 461, 5, 1300}, {1290, 465, 1, 1290}};
  Show show;
  GroupClocks clocks(show);
  for (const Case& c : cases) {
    clocks.SetGroupTempo(2, c.bpm10);
    EXPECT_EQ(show.Console.GroupBeatMs[2], c.ms) << c.bpm10;
    EXPECT_EQ(show.Console.GroupBeatTenths[2], c.tenths) << c.bpm10;
    EXPECT_EQ(show.Console.GroupBpm10[2], c.stored) << c.bpm10;
  }
}

TEST_F(ConsoleLiveTest, ClockAt128BpmSpreadsTheTenths) {
  FillProgram(8, 4);
  Con().GroupOn[1] = 1;
  controls->ToggleStandby();
  clocks->SetGroupTempo(1, 1280);
  clocks->SetClockMode(1, kTimerOn);
  EXPECT_TRUE(timers.running[1]);
  // Setting the mode already sent one interval, which is cleared so that only the stepping
  // intervals are compared.
  timers.intervals[1].clear();
  for (int t = 0; t < 20; ++t) clocks->StepGroup(1);
  // The 8 tenths become one extra ms on 8 of every 10 beats: 8 × 469 + 2 × 468 = 4688 ms per 10
  // beats, an average of 468.8 ms.
  const std::vector<int> ten = {469, 469, 469, 469, 469, 469, 469, 469, 468, 468};
  std::vector<int> expected = ten;
  expected.insert(expected.end(), ten.begin(), ten.end());
  EXPECT_EQ(timers.intervals[1], expected);
}

TEST_F(ConsoleLiveTest, DividerFourStepsOnEveryFourthTick) {
  FillProgram(8, 9);
  Con().GroupOn[1] = 1;
  controls->ToggleStandby();
  clocks->SetDivider(1, 4);
  // Divider 4 stays in force. The first tick moves from step 0 to step 1, then the group advances
  // on every fourth tick (ticks 4, 8 and 12).
  clocks->SetDivider(1, 5);  // not a divider: ignored
  std::vector<int> steps;
  for (int t = 0; t < 12; ++t) {
    clocks->StepGroup(1);
    steps.push_back(Con().GroupStep[1]);
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4}));
}

TEST_F(ConsoleLiveTest, StepCountOneStaysOnStepOne) {
  struct Case { bool up; int from; int expected; };
  const Case cases[] = {{true, 1, 1}, {false, 1, 1}, {true, 0, 1}, {false, 0, 1}};
  Con().GroupOn[1] = 1;
  controls->ToggleStandby();
  // Before FillProgram, program 1 has one step, so both directions stay on step 1, and step 0 also
  // goes to 1.
  for (const Case& c : cases) {
    Con().GroupStepUp[1] = c.up;
    Con().GroupStep[1] = static_cast<u8>(c.from);
    clocks->StepGroup(1);
    EXPECT_EQ(Con().GroupStep[1], c.expected);
  }
  FillProgram(8, 5);
  Con().GroupStepUp[1] = 0;
  Con().GroupStep[1] = 1;
  clocks->StepGroup(1);
  EXPECT_EQ(Con().GroupStep[1], 5);  // stepping down from 1 goes to the last step
}

TEST_F(ConsoleLiveTest, MirrorWithFourMembersReversesTheColumns) {
  // Every slider is unpatched first, then four go to group 2. Members follow slider order, so
  // sliders 3, 5, 9 and 20 are members 1..4.
  for (int i = 1; i <= kSliders; ++i) Patch(i, 0, 1);
  Patch(3, 10, 2);
  Patch(5, 11, 2);
  Patch(9, 12, 2);
  Patch(20, 13, 2);
  strips->RefreshStrips();
  ASSERT_EQ(Con().GroupSize[2], 4);
  FillProgram(4, 2);
  Con().GroupOn[2] = 1;
  controls->ToggleStandby();
  Con().GroupMirror[2] = 1;
  clocks->StepGroup(2);  // step 2
  // Step 2 levels are 21..24. Mirror gives slider 3 member 4's 24 and slider 20 member 1's 21.
  EXPECT_EQ(S().SliderLevel100[3], 2400);
  EXPECT_EQ(S().SliderLevel100[5], 2300);
  EXPECT_EQ(S().SliderLevel100[9], 2200);
  EXPECT_EQ(S().SliderLevel100[20], 2100);
  // The clock button's refresh does not mirror.
  clocks->NextClockMode(2);
  EXPECT_EQ(S().SliderLevel100[3], 2100);
  EXPECT_EQ(S().SliderLevel100[20], 2400);
}

TEST_F(ConsoleLiveTest, PulseProfileReplaysEveryNonZeroStep) {
  struct Case { int level; int target; };
  // Effect 8 sends any non-zero step level to full (25500) and zero to 0. It clears the current
  // and raw output and sets the fade rate to 1.0, whatever their earlier values.
  const Case cases[] = {{1, 25500}, {255, 25500}, {0, 0}};
  Con().GroupOn[1] = 1;
  controls->ToggleStandby();
  Con().GroupEffect[1] = 8;
  FillProgram(8, 1);
  for (const Case& c : cases) {
    show->Library().Program(8, 1).Level(1, 1) = static_cast<u8>(c.level);
    S().SliderCurrent100[1] = 12345;
    S().SliderOutRaw[1] = 99;
    clocks->StepGroup(1);
    EXPECT_EQ(S().SliderLevel100[1], c.target) << c.level;
    EXPECT_EQ(S().SliderCurrent100[1], 0);
    EXPECT_EQ(S().SliderOutRaw[1], 0);
    EXPECT_DOUBLE_EQ(S().SliderFadeRate[1], 1.0);
  }
}

TEST_F(ConsoleLiveTest, StepSetsTheFadeRateFromTheLevelChange) {
  FillProgram(8, 2);
  Con().GroupOn[1] = 1;
  controls->ToggleStandby();
  S().SliderLevel100[1] = 0;
  S().SliderFadeRate[1] = 7.0;
  clocks->StepGroup(1);  // step 2: level 21
  // The rate is the level change over 255, scaled back by 100: 2100 / 255 / 100 is about 0.0824.
  EXPECT_DOUBLE_EQ(S().SliderFadeRate[1], 2100 / 255.0 / 100.0);
  S().SliderFadeRate[1] = 7.0;
  // Going back to step 1 makes the next step 2 again; with no level change the rate stays as set.
  Con().GroupStep[1] = 1;
  clocks->StepGroup(1);  // the same level again: rate unchanged
  EXPECT_DOUBLE_EQ(S().SliderFadeRate[1], 7.0);
}

TEST_F(ConsoleLiveTest, GroupOffOrStandbyStopsTheClockButNotManualSteps) {
  FillProgram(8, 3);
  clocks->SetClockMode(1, kTimerOn);
  Con().GroupStep[1] = 1;
  // Standby on, or the group switched off, blocks clock steps but leaves the clock mode as it was.
  for (bool standby : {true, false}) {
    Con().StandbyOn = standby;
    Con().GroupOn[1] = standby ? 1 : 0;
    clocks->StepGroup(1);
    EXPECT_EQ(Con().GroupStep[1], 1);
  }
  EXPECT_EQ(Con().GroupClockMode[1], kTimerOn);
  clocks->ManualStep(1, true);
  EXPECT_EQ(Con().GroupStep[1], 2);
  EXPECT_EQ(Levels(1, 3), (std::vector<int>{21, 22, 23}));
  // Manual steps wrap: down from 1 goes to 3, the last step, and up from 3 goes to 1.
  clocks->ManualStep(1, false);
  clocks->ManualStep(1, false);
  EXPECT_EQ(Con().GroupStep[1], 3);
  clocks->ManualStep(1, true);
  EXPECT_EQ(Con().GroupStep[1], 1);
}

TEST_F(ConsoleLiveTest, BeatTriggerStepsOnlyBeatModes) {
  FillProgram(8, 9);
  Con().GroupOn[1] = 1;
  controls->ToggleStandby();
  struct Case { int mode; int steps; };
  // Only the two beat modes step on a beat trigger, and only the timer mode runs the timer.
  const Case cases[] = {{kTimerOff, 0}, {kBeatAudio, 1}, {kBeatBpm, 1}, {kTimerOn, 0}};
  for (const Case& c : cases) {
    Con().GroupBeatBpm[1] = 0;
    clocks->SetClockMode(1, c.mode);
    EXPECT_EQ(timers.running[1], c.mode == kTimerOn);
    const int before = Con().GroupStep[1];
    clocks->BeatTrigger(1);
    EXPECT_EQ(Con().GroupStep[1] - before, c.steps) << c.mode;
    // The BPM beat mode sets a BPM of 0 to 1200.
    if (c.mode == kBeatBpm) EXPECT_EQ(Con().GroupBeatBpm[1], 1200);
  }
  EXPECT_EQ(GroupClocks::Look(kTimerOff).lit, false);
  EXPECT_EQ(GroupClocks::Look(kBeatAudio).on, 0x1AD1FFu);
  EXPECT_EQ(GroupClocks::Look(kTimerOn).off, 0x8000u);
}

TEST_F(ConsoleLiveTest, ClockButtonCyclesTheModes) {
  std::vector<int> modes;
  for (int t = 0; t < 5; ++t) {
    clocks->NextClockMode(3);
    modes.push_back(Con().GroupClockMode[3]);
  }
  // Starting from mode 1, the button cycles 2, 3, 4, then back to 1.
  EXPECT_EQ(modes, (std::vector<int>{2, 3, 4, 1, 2}));
  EXPECT_STREQ(GroupClocks::OnOffCaption(3), "AUTO BPM");
}

TEST_F(ConsoleLiveTest, ProgramChangeLeavesNoStepToShow) {
  FillProgram(8, 3);
  Con().GroupStep[1] = 2;
  clocks->RefreshGroupLevels(1);
  // The program change resets the step to 0. The following refresh then leaves step 2's level of
  // 21 on slider 1.
  controls->ProgUpDown(2);
  clocks->NextClockMode(1);  // step 0: the levels stay
  EXPECT_EQ(Levels(1, 1), (std::vector<int>{21}));
}

TEST_F(ConsoleLiveTest, GroupsAboveSixteenMembersUseTheSixteenMemberPrograms) {
  for (int i = 1; i <= kSliders; ++i) Patch(i, i, 1);
  strips->RefreshStrips();
  EXPECT_EQ(Con().GroupSize[1], 24);
  FillProgram(16, 2);
  // The 24-member group uses program 1 of the 16-member library.
  Con().GroupOn[1] = 1;
  controls->ToggleStandby();
  Con().GroupMirror[1] = 1;
  clocks->StepGroup(1);
  // Mirror maps slider i to member 25 - i. Sliders 1..8 become members 24..17, which that program
  // lacks, so they get 0. Slider 9 is member 16: 20 + 16 = 36.
  EXPECT_EQ(S().SliderLevel100[1], 0);    // member 24
  EXPECT_EQ(S().SliderLevel100[9], 3600);  // member 16
  EXPECT_EQ(S().SliderLevel100[24], 2100);
}

TEST(TempoLabels, ShowBpmAndMilliseconds) {
  struct Case { int position; const char* bpm; const char* ms; };
  // Labels drop the decimal when the tenths are zero. 1285 gives 128.5 BPM and 600000 / 1285 =
  // 466.93 ms, shown to one decimal as 466.9.
  const Case cases[] = {{20, "2 BPM", "30000 ms"}, {6000, "600 BPM", "100 ms"}, {1285, "128.5 BPM", "466.9 ms"},
                        {1280, "128 BPM", "468.8 ms"}};
  for (const Case& c : cases) {
    const TempoLabels t = GroupClocks::LabelsFor(c.position);
    EXPECT_EQ(t.bpm, c.bpm);
    EXPECT_EQ(t.ms, c.ms);
  }
}

TEST_F(ConsoleLiveTest, TempoBarSetsTheClockInterval) {
  const TempoLabels t = clocks->SetTempoFromBar(2, 1280);
  EXPECT_EQ(t.bpm, "128 BPM");
  // The timer gets the whole-ms part, 468, while the label shows 468.8.
  EXPECT_EQ(timers.intervals[2].back(), 468);
  EXPECT_EQ(Con().GroupBpm10[2], 1280);
}

// ---- fader strips ----

TEST(ParLevelColour, FollowsTheColourTypeTable) {
  struct Case { int k, v; unsigned colour; };
  // rgb packs red in the low byte, as WinColour does. Type 1 gives half-level green and type 7
  // gives red with half green. Types 12 and 13 add a third of the level: 99 gives 33. Type 14
  // halves it, rounding down: 7 gives 3. Types 39, 255 and -1 give black.
  auto rgb = [](int r, int g, int b) { return unsigned(r) | unsigned(g) << 8 | unsigned(b) << 16; };
  const Case cases[] = {
      {0, 200, rgb(0, 0, 200)},    {23, 10, rgb(0, 0, 10)},   {1, 200, rgb(0, 100, 0)},   {2, 200, rgb(200, 0, 0)},
      {3, 9, rgb(9, 9, 0)},         {4, 201, rgb(0, 100, 201)}, {7, 100, rgb(100, 50, 0)}, {12, 99, rgb(33, 0, 99)},
      {13, 99, rgb(0, 99, 33)},     {14, 7, rgb(3, 0, 3)},     {16, 10, rgb(5, 5, 10)},    {15, 55, rgb(55, 55, 55)},
      {20, 1, rgb(1, 1, 1)},        {24, 255, rgb(255, 255, 255)}, {38, 3, rgb(3, 3, 3)}, {39, 255, 0},
      {255, 255, 0},                {-1, 255, 0},              {25, 55, rgb(55, 55, 55)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParLevelColour(c.k, c.v), c.colour) << c.k << " " << c.v;
}

TEST_F(ConsoleLiveTest, LevelLabelsInBytesOrPercent) {
  struct Case { int byteMode, colourMode, parType, v; const char* text; unsigned back, fore; };
  // Percent is v * 100 / 255 rounded down (200 gives 78). Byte text is zero-padded to three
  // digits. In black and white mode the text colour is the grey of 255 - v: 128 gives 0x7F7F7F and
  // 200 gives 0x373737. Par type 0 shows 100% with both colours 0.
  const Case cases[] = {
      {0, 0, 3, 128, "50%", 128, 0x7F7F7F},
      {1, 0, 3, 128, "128", 128, 0x7F7F7F},
      {1, 0, 3, 5, "005", 5, 0xFAFAFA},
      {0, 1, 3, 200, "78%", 200, 55},
      {0, 0, 3, 200, "78%", 200, 0x373737},
      {0, 0, 0, 255, "100%", 0, 0},
  };
  for (const Case& c : cases) {
    strips->LabelByteMode = static_cast<u8>(c.byteMode);
    strips->LabelColourMode = static_cast<u8>(c.colourMode);
    strips->ShowLevelLabel(6, c.parType, c.v);
    EXPECT_EQ(strips->Strips[6].levelText, c.text);
    EXPECT_EQ(strips->Strips[6].levelBack, c.back);
    EXPECT_EQ(strips->Strips[6].levelFore, c.fore);
  }
  EXPECT_EQ(strips->ColourMenuCaption(), "Color");
  strips->ToggleColourMode();
  EXPECT_EQ(strips->ColourMenuCaption(), "Black / White");
  // The byte-mode toggle relabels strip 6 at once, as "000".
  strips->ToggleByteMode();
  EXPECT_EQ(strips->ByteMenuCaption(), "0%-100% ");
  EXPECT_EQ(strips->Strips[6].levelText, "000");
}

TEST_F(ConsoleLiveTest, UnpatchedStripAfterRefresh) {
  Patch(7, 0, 2, 5);
  S().SliderManualOn[7] = 1;
  S().SliderManualLevel[7] = 90;
  P().FaderState.NormalSet.Manual[7] = 1;
  P().SliderNoBlackout(7) = 1;
  // The refresh clears the unpatched slider's manual level, group, par type and exemption. Group
  // 1's member count drops from 8 to 7.
  strips->RefreshStrips();
  const StripView& v = strips->Strips[7];
  EXPECT_EQ(v.address, "000");
  EXPECT_EQ(S().SliderManualLevel[7], 0);
  EXPECT_FALSE(v.faderEnabled);
  EXPECT_FALSE(v.lampLit);
  // Unpatched lamps show dark green 0x008000; patched ones, such as strip 8, show 0x00FF00.
  EXPECT_EQ(v.lampUnlit, 0x008000u);
  EXPECT_EQ(P().Sliders[7].Group, 0);
  EXPECT_EQ(P().Sliders[7].ParType, 0);
  EXPECT_EQ(P().SliderNoBlackout(7), 0);
  EXPECT_EQ(v.levelText, "0%");
  EXPECT_EQ(v.levelBack, 0u);
  EXPECT_EQ(v.levelFore, 0xFFFFFFu);
  EXPECT_EQ(Con().GroupSize[1], 7);  // slider 7 no longer counts
  EXPECT_EQ(Con().GroupSize[2], 8);
  EXPECT_EQ(strips->Strips[8].address, "008");
  EXPECT_EQ(strips->Strips[8].lampUnlit, 0x00FF00u);
}

TEST_F(ConsoleLiveTest, FreeChannelCyclesBetweenManualAndAudioBand) {
  Patch(7, 7, kFreeGroup);
  strips->RefreshStrips();
  EXPECT_EQ(S().SliderManualOn[7], 1);
  // A slider in the free group is forced to manual, and a left press cannot release it while its
  // audio band is 0.
  strips->ManualButton(7, Press::Left);
  EXPECT_TRUE(strips->Strips[7].lampLit);  // cannot leave manual control
  strips->ManualButton(7, Press::Right);
  strips->ManualButton(7, Press::Right);
  EXPECT_EQ(strips->Strips[7].caption, "7  (A2)");
  // With band 2 chosen, a left press hands the slider to automatic control, which outputs the
  // band's analog level, 140, at full master.
  strips->ManualButton(7, Press::Left);
  EXPECT_EQ(S().SliderManualOn[7], 0);
  // Automatic with band 2: the band's level at full master.
  Show& sh = *show;
  sh.Console.AudioAnalogLevel[2] = 140;
  controls->ToggleStandby();
  Recorder out;
  Engine engine(sh);
  engine.AddOutput(&out);
  engine.Tick();
  EXPECT_EQ(out.last[7], 140);
  const std::vector<std::string> captions = {"7  (A3)", "7  (A4)", "7"};
  // Band 4 wraps back to no band, which puts the slider under manual control again.
  for (const std::string& c : captions) {
    strips->ManualButton(7, Press::Right);
    EXPECT_EQ(strips->Strips[7].caption, c);
  }
  EXPECT_EQ(S().SliderManualOn[7], 1);
  EXPECT_TRUE(strips->Strips[7].lampLit);
  // The scene agrees, so a blackout round trip keeps it manual.
  controls->ToggleBlackout();
  controls->ToggleBlackout();
  EXPECT_EQ(S().SliderManualOn[7], 1);
}

TEST_F(ConsoleLiveTest, FiveRightClicksBringTheBandBack) {
  Patch(3, 0, 1);
  strips->RefreshStrips();
  for (int t = 1; t <= 5; ++t) {
    // Right and middle presses both advance the band; five presses cycle 1, 2, 3, 4 and back to 0.
    strips->ManualButton(3, t % 2 ? Press::Right : Press::Middle);
    EXPECT_EQ(S().SliderAudioBand[3], t % 5);
    EXPECT_EQ(strips->Strips[3].caption, "3");  // unpatched: caption stays
  }
  strips->ManualButton(3, Press::Left);  // unpatched: nothing
  EXPECT_EQ(S().SliderManualOn[3], 0);
}

TEST_F(ConsoleLiveTest, ManualButtonTogglesAndWritesTheCurrentScene) {
  strips->ManualButton(2, Press::Left);
  EXPECT_EQ(S().SliderManualOn[2], 1);
  EXPECT_EQ(P().FaderState.NormalSet.Manual[2], 1);
  Con().BlackoutOn = 1;
  // The change is written into the scene in use, here the blackout scene, so the normal scene
  // keeps its 1.
  strips->ManualButton(2, Press::Left);
  EXPECT_EQ(S().SliderManualOn[2], 0);
  EXPECT_EQ(P().FaderState.BlackoutSet.Manual[2], 0);
  EXPECT_EQ(P().FaderState.NormalSet.Manual[2], 1);
}

TEST_F(ConsoleLiveTest, FlashReleaseInStandbyEndsTheFlash) {
  // A right press does not start a flash.
  strips->FlashDown(4, Press::Right);
  EXPECT_EQ(S().SliderFlash[4], 0);
  strips->FlashDown(4, Press::Left);
  Recorder out;
  Engine engine(*show);
  engine.AddOutput(&out);
  Con().GroupMaster[1] = 128;
  engine.Tick();
  // A flash works in standby: full level scaled by group master 128 gives 128.
  EXPECT_EQ(out.last[4], 128);  // flashed in standby, scaled by the master
  strips->FlashUp(4);
  engine.Tick();
  EXPECT_EQ(S().SliderFlash[4], 0);
  EXPECT_EQ(out.last[4], 0);
}

TEST_F(ConsoleLiveTest, StripLevelCarriesIntoTheManualLevel) {
  strips->ShowStripLevel(5, 77, 60);
  // The second argument becomes the manual level. The text comes from the third: 60 * 100 / 255 is
  // 23.5, shown as 23%.
  EXPECT_EQ(S().SliderManualLevel[5], 77);
  EXPECT_EQ(strips->Strips[5].levelText, "23%");
}

TEST_F(ConsoleLiveTest, LongDeviceNamesAreShortened) {
  const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  P().DeviceSlots[3].DeviceName.set(name25);
  P().DeviceSlots[19].DeviceName.set("Spot");
  P().DeviceSlots[3].Running = 1;
  P().DeviceSlots[19].Running = 1;
  strips->Create();
  // Names longer than 20 characters are cut to 20 characters followed by "...", and the hint keeps
  // the full name.
  EXPECT_EQ(strips->DeviceButtons[3].caption, "ABCDEFGHIJKLMNOPQRST...");
  EXPECT_EQ(strips->DeviceButtons[3].hint, name25);
  EXPECT_EQ(P().DeviceSlots[3].Running, 0);  // slots 1..16 start switched off
  strips->DevGroupSet(1);
  EXPECT_EQ(strips->Label1, "equipment range 17-32");
  EXPECT_EQ(strips->DeviceButtons[3].caption, "Spot");
  EXPECT_TRUE(strips->DeviceButtons[3].lit);  // slots 17..32 keep their state
  strips->DevGroupSet(0);
  EXPECT_EQ(strips->Label1, "equipment range 1-16");
  // After a range switch, the same name is cut with ". . ." instead of "...".
  EXPECT_EQ(strips->DeviceButtons[3].caption, "ABCDEFGHIJKLMNOPQRST. . .");
}

TEST_F(ConsoleLiveTest, DeviceButtonsOfEmptySlotsStayOff) {
  P().DeviceSlots[2].Running = 1;
  // Slot 2 has no DMX start, so a press switches it off and returns 0.
  EXPECT_EQ(strips->DeviceButton(2, Press::Left), 0);
  EXPECT_EQ(P().DeviceSlots[2].Running, 0);
  P().DeviceSlots[2].DmxStart = 40;
  strips->DeviceButton(2, Press::Left);
  EXPECT_EQ(P().DeviceSlots[2].Running, 1);
  EXPECT_TRUE(strips->DeviceButtons[2].lit);
  strips->DevGroupSet(1);
  // In range 17-32, button 2 returns slot number 18.
  EXPECT_EQ(strips->DeviceButton(2, Press::Right), 18);
}

}  // namespace
