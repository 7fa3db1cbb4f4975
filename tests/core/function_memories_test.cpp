// Console function memories: store and recall, the function menu, banks, the MIDI cursor, display and status lines.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/function_memories.h"
#include "console/group_clocks.h"
#include "console/startup.h"
#include "editor/program_editor.h"

using namespace vdj;

namespace {

// Keeps the last interval and running state given to each group, so tests can read what
// GroupClocks asked of the timers.
class FakeClocks : public GroupClockDriver {
 public:
  void SetClockInterval(int g, int ms) override { interval[g] = ms; }
  void SetClockRunning(int g, bool on) override { running[g] = on; }
  std::map<int, int> interval;
  std::map<int, bool> running;
};

class FunctionMemoriesTest : public ::testing::Test {
 protected:
  // Builds a fresh show for each test. Sliders are patched one to one and grouped eight to a
  // group, every device slot gets a non-zero DMX start, and program 1 of the eight-member group
  // gets four steps. The clocks receive the fake driver before Create, and the memories receive
  // the editor before their own Create.
  void SetUp() override {
    show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    for (int i = 1; i <= kSliders; ++i) {
      P().Sliders[i].DmxChannel = i;
      // (i - 1) / 8 + 1 puts sliders 1 to 8 in group 1 and 9 to 16 in group 2, the groups the
      // recall tests read.
      P().Sliders[i].Group = static_cast<u8>((i - 1) / 8 + 1);
    }
    // The tests below treat a non-zero start as patched; setting it to 0 is how a slot is
    // unpatched.
    for (int j = 1; j <= kDeviceSlots; ++j) P().DeviceSlots[j].DmxStart = 100 + j;
    FillProgram(8, 4);
    ShowStartup(*show);
    clocks = std::make_unique<GroupClocks>(*show);
    clocks->driver = &timers;
    clocks->Create();
    editor = std::make_unique<ProgramEditor>(*show, 1);
    mem = std::make_unique<FunctionMemories>(*show, *clocks);
    mem->editor = editor.get();
    mem->Create();
  }
  ProjectRecord& P() { return show->Project(); }
  ConsoleState& Con() { return show->Console; }
  // Program p of an n-member group: member m at step s has level 10 s + m.
  void FillProgram(int n, int steps, int p = 1) {
    RunLightProgram& r = show->Library().Program(n, p);
    r.StepCount = static_cast<u8>(steps);
    for (int s = 1; s <= steps; ++s)
      for (int m = 1; m <= n; ++m) r.Level(s, m) = static_cast<u8>(10 * s + m);
  }
  // SliderLevel100 holds hundredths, divided down here with integer division.
  int Level(int i) const { return show->Sliders.SliderLevel100[i] / 100; }

  std::unique_ptr<Show> show;
  std::unique_ptr<GroupClocks> clocks;
  std::unique_ptr<ProgramEditor> editor;
  std::unique_ptr<FunctionMemories> mem;
  FakeClocks timers;
};

// One snapshotted value: how to set it live, read it live after a recall, and read it from the record.
struct Field {
  const char* name;
  std::function<void(Show&, int)> set;
  std::function<int(const Show&)> live;
  std::function<int(const FunctionRecord&)> stored;
  // Only ChannelValues uses this, because a store reads ChannelTarget while a recall restores
  // ChannelManual.
  std::function<int(const Show&)> source = nullptr;  // what a store reads, when not `live`
};

// Each entry touches one element of one array. Its set maps the test value into that field's
// range: for example GroupDivider gets 12 or 16, and GroupProgram gets 1 to 99.
std::vector<Field> Fields() {
  return {
      {"GroupProgram", [](Show& s, int v) { s.Console.GroupProgram[2] = v % 99 + 1; },
       [](const Show& s) { return s.Console.GroupProgram[2]; }, [](const FunctionRecord& f) { return f.GroupProgram[2]; }},
      {"GroupFade", [](Show& s, int v) { s.Console.GroupFade[3] = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Console.GroupFade[3]; }, [](const FunctionRecord& f) { return f.GroupFade[3]; }},
      {"GroupSpeedFader", [](Show& s, int v) { s.Console.GroupSpeedFader[1] = 50 + v; },
       [](const Show& s) { return s.Console.GroupSpeedFader[1]; },
       [](const FunctionRecord& f) { return f.GroupSpeedFader[1]; }},
      {"GroupMaster", [](Show& s, int v) { s.Console.GroupMaster[2] = static_cast<u8>(v); },
       [](const Show& s) { return s.Console.GroupMaster[2]; }, [](const FunctionRecord& f) { return f.GroupMaster[2]; }},
      {"GroupStepUp", [](Show& s, int v) { s.Console.GroupStepUp[3] = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Console.GroupStepUp[3]; }, [](const FunctionRecord& f) { return f.GroupStepUp[3]; }},
      {"GroupMirror", [](Show& s, int v) { s.Console.GroupMirror[1] = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Console.GroupMirror[1]; }, [](const FunctionRecord& f) { return f.GroupMirror[1]; }},
      {"GroupSlowMode", [](Show& s, int v) { s.Console.GroupSlowMode[2] = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Console.GroupSlowMode[2]; },
       [](const FunctionRecord& f) { return f.GroupSlowMode[2]; }},
      {"GroupOn", [](Show& s, int v) { s.Console.GroupOn[3] = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Console.GroupOn[3]; }, [](const FunctionRecord& f) { return f.GroupOn[3]; }},
      {"SliderManualOn", [](Show& s, int v) { s.Sliders.SliderManualOn[7] = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Sliders.SliderManualOn[7]; },
       [](const FunctionRecord& f) { return f.SliderManualOn[7]; }},
      {"GroupEffect", [](Show& s, int v) { s.Console.GroupEffect[1] = static_cast<u8>(v % 17); },
       [](const Show& s) { return s.Console.GroupEffect[1]; }, [](const FunctionRecord& f) { return f.GroupEffect[1]; }},
      {"GroupDivider", [](Show& s, int v) { s.Console.GroupDivider[2] = v & 1 ? 12 : 16; },
       [](const Show& s) { return s.Console.GroupDivider[2]; },
       [](const FunctionRecord& f) { return f.GroupDivider[2]; }},
      {"GroupClockMode", [](Show& s, int v) { s.Console.GroupClockMode[3] = static_cast<u8>(v % 4 + 1); },
       [](const Show& s) { return s.Console.GroupClockMode[3]; },
       [](const FunctionRecord& f) { return f.GroupClockMode[3]; }},
      {"GroupBpm10", [](Show& s, int v) { s.Console.GroupBpm10[1] = 600 + v; },
       [](const Show& s) { return s.Console.GroupBpm10[1]; }, [](const FunctionRecord& f) { return f.GroupBpm10[1]; }},
      {"DeviceBpm10", [](Show& s, int v) { s.Devices.DeviceBpm10 = 900 + v; },
       [](const Show& s) { return s.Devices.DeviceBpm10; }, [](const FunctionRecord& f) { return f.DeviceBpm10; }},
      {"Running", [](Show& s, int v) { s.Project().DeviceSlots[5].Running = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Project().DeviceSlots[5].Running; },
       [](const FunctionRecord& f) { return f.Running[5]; }},
      {"Smooth", [](Show& s, int v) { s.Project().DeviceSlots[6].Smooth = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Project().DeviceSlots[6].Smooth; },
       [](const FunctionRecord& f) { return f.Smooth[6]; }},
      {"AutoTimeFlag", [](Show& s, int v) { s.Devices.AutoTimeFlag[7] = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Devices.AutoTimeFlag[7]; },
       [](const FunctionRecord& f) { return f.AutoTimeFlag[7]; }},
      {"XAxisFlag", [](Show& s, int v) { s.Devices.XAxisFlag[8] = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Devices.XAxisFlag[8]; }, [](const FunctionRecord& f) { return f.XAxisFlag[8]; }},
      {"YAxisFlag", [](Show& s, int v) { s.Devices.YAxisFlag[32] = static_cast<u8>(v & 1); },
       [](const Show& s) { return s.Devices.YAxisFlag[32]; }, [](const FunctionRecord& f) { return f.YAxisFlag[32]; }},
      {"CurrentProgram", [](Show& s, int v) { s.Devices.CurrentProgram[9] = static_cast<u16>(300 + v); },
       [](const Show& s) { return s.Devices.CurrentProgram[9]; },
       [](const FunctionRecord& f) { return f.CurrentProgram[9]; }},
      {"BeatDivider", [](Show& s, int v) { s.Project().DeviceSlots[10].BeatDivider = v % 6 + 1; },
       [](const Show& s) { return s.Project().DeviceSlots[10].BeatDivider; },
       [](const FunctionRecord& f) { return f.BeatDivider[10]; }},
      {"Speed", [](Show& s, int v) { s.Project().DeviceSlots[11].Speed = 30 + v; },
       [](const Show& s) { return s.Project().DeviceSlots[11].Speed; },
       [](const FunctionRecord& f) { return f.Speed[11]; }},
      {"BeatMode", [](Show& s, int v) { s.Devices.BeatMode[12] = static_cast<u8>(v % 3 + 1); },
       [](const Show& s) { return s.Devices.BeatMode[12]; }, [](const FunctionRecord& f) { return f.BeatMode[12]; }},
      {"StepOffset", [](Show& s, int v) { s.Devices.StepOffset[13] = static_cast<u16>(2 + v); },
       [](const Show& s) { return s.Devices.StepOffset[13]; },
       [](const FunctionRecord& f) { return f.StepOffset[13]; }},
      {"DimmerCurve", [](Show& s, int v) { s.Devices.DimmerCurve[14] = static_cast<u16>(v % 15 + 1); },
       [](const Show& s) { return s.Devices.DimmerCurve[14]; },
       [](const FunctionRecord& f) { return f.DimmerCurve[14]; }},
      {"ChannelValues", [](Show& s, int v) { s.Devices.ChannelTarget[15][31] = static_cast<u16>(v); },
       [](const Show& s) { return s.Devices.ChannelManual[15][31]; },
       [](const FunctionRecord& f) { return f.ChannelValues[15][31]; },
       [](const Show& s) { return static_cast<int>(s.Devices.ChannelTarget[15][31]); }},
      {"ChannelMode", [](Show& s, int v) { s.Devices.ChannelMode[16][2] = v % 3; },
       [](const Show& s) { return s.Devices.ChannelMode[16][2]; },
       [](const FunctionRecord& f) { return f.ChannelMode[16][2]; }},
      {"SliderAudioBand", [](Show& s, int v) { s.Sliders.SliderAudioBand[20] = v % 4 + 1; },
       [](const Show& s) { return s.Sliders.SliderAudioBand[20]; },
       [](const FunctionRecord& f) { return f.SliderAudioBand[20]; }},
  };
}

// Runs twice, with 8 and then 15, so a store over a used memory is covered too. Each round stores
// button 3 and checks every stored value against its source. It then scrambles with 9 or 16,
// recalls, and expects every live value back.
TEST_F(FunctionMemoriesTest, StoreAndRecallCarryEveryField) {
  const std::vector<Field> fields = Fields();
  for (int variant = 1; variant <= 2; ++variant) {
    for (const Field& fd : fields) fd.set(*show, 7 * variant + 1);
    mem->Store(3);
    const FunctionRecord& f = P().Functions[3];
    EXPECT_EQ(f.Used, 1);
    for (const Field& fd : fields)
      EXPECT_EQ(fd.stored(f), (fd.source ? fd.source : fd.live)(*show)) << fd.name << " variant " << variant;
    std::map<std::string, int> expected;
    for (const Field& fd : fields) expected[fd.name] = fd.stored(f);
    // Scramble the live show, then bring it back.
    for (const Field& fd : fields) fd.set(*show, 7 * variant + 2);
    // The scramble never touches ChannelManual, so it is zeroed here; otherwise the ChannelValues
    // check could pass without the recall writing it.
    show->Devices.ChannelManual[15][31] = 0;
    mem->RecallFunction(3);
    for (const Field& fd : fields) EXPECT_EQ(fd.live(*show), expected[fd.name]) << fd.name << " variant " << variant;
  }
}

// A first store leaves the name at kEmptyFunctionName. After Rename, a second store replaces the
// values (GroupMaster 17) but keeps the name, and the button caption shows it.
TEST_F(FunctionMemoriesTest, StoreKeepsTheNameAndOverwritesWithoutAsking) {
  mem->Store(5);
  EXPECT_EQ(P().Functions[5].Name.str(), kEmptyFunctionName);
  ASSERT_TRUE(mem->Rename(5, "Intro"));
  Con().GroupMaster[1] = 17;
  mem->Store(5);
  EXPECT_EQ(P().Functions[5].Name.str(), "Intro");
  EXPECT_EQ(P().Functions[5].GroupMaster[1], 17);
  EXPECT_EQ(mem->Buttons[5].caption, "Intro");
}

// Values at their widest come through the store unchanged: GroupProgram 99, CurrentProgram 999 and
// channel value 255. A device Speed of 0 is stored as 25.
TEST_F(FunctionMemoriesTest, StoreWidensNarrowsAndRaisesSpeed) {
  Con().GroupProgram[1] = 99;
  P().DeviceSlots[4].Speed = 0;
  show->Devices.CurrentProgram[4] = 999;
  show->Devices.ChannelTarget[4][1] = 255;
  mem->Store(1);
  const FunctionRecord& f = P().Functions[1];
  EXPECT_EQ(f.GroupProgram[1], 99);
  EXPECT_EQ(f.Speed[4], 25);
  EXPECT_EQ(f.CurrentProgram[4], 999);
  EXPECT_EQ(f.ChannelValues[4][1], 255);
}

// Store and recall mark their button Active and turn the previous one Stored. Buttons map to
// functions as (bank - 1) × 24 + button, so button 4 of bank 2 is 28. Switching banks redraws the
// looks from the records, and recalling empty button 9 changes neither the show nor
// ActiveFunction.
TEST_F(FunctionMemoriesTest, LooksFollowStoreRecallAndBanks) {
  mem->Store(1);
  EXPECT_EQ(mem->Buttons[1].look, FunctionLook::Active);
  mem->Store(2);
  EXPECT_EQ(mem->Buttons[1].look, FunctionLook::Stored);
  EXPECT_EQ(mem->Buttons[2].look, FunctionLook::Active);
  EXPECT_EQ(mem->ActiveFunction, 2);
  mem->RecallFunction(1);
  EXPECT_EQ(mem->Buttons[1].look, FunctionLook::Active);
  EXPECT_EQ(mem->Buttons[2].look, FunctionLook::Stored);
  mem->SelectBank(2);
  EXPECT_EQ(mem->Buttons[1].look, FunctionLook::Empty);
  mem->Store(4);  // function 28
  EXPECT_EQ(mem->ActiveFunction, 28);
  mem->SelectBank(1);
  EXPECT_EQ(mem->Buttons[1].look, FunctionLook::Stored);
  EXPECT_EQ(mem->Buttons[2].look, FunctionLook::Stored);
  // An empty button recalls nothing and keeps the looks.
  Con().GroupMaster[1] = 5;
  mem->RecallFunction(9);
  EXPECT_EQ(Con().GroupMaster[1], 5);
  EXPECT_EQ(mem->ActiveFunction, 28);
}

// Button 0 clears ProgramMode and nothing else: GroupMaster and ActiveFunction stay as they were.
TEST_F(FunctionMemoriesTest, ButtonZeroOnlyEndsProgramMode) {
  mem->Store(1);
  show->Devices.ProgramMode = 1;
  Con().GroupMaster[1] = 3;
  mem->RecallFunction(0);
  EXPECT_EQ(show->Devices.ProgramMode, 0);
  EXPECT_EQ(Con().GroupMaster[1], 3);
  EXPECT_EQ(mem->ActiveFunction, 1);
}

// Unpatching sliders 7 and 8 leaves group 1 with six members, so the recall reads program 1 of the
// six-member table. That program has three steps, with slider 1 at 200 and slider 6 at 10 × 1 + 6
// = 16. Group 2 keeps eight members and its four-step program, so slider 9 gets 11.
TEST_F(FunctionMemoriesTest, RecallReadsTheProgramOfTheCurrentGroupSize) {
  FillProgram(6, 3);
  show->Library().Program(6, 1).Level(1, 1) = 200;
  mem->Store(1);
  // Two members of group 1 are unpatched after the store.
  P().Sliders[7].DmxChannel = 0;
  P().Sliders[8].DmxChannel = 0;
  // The console's GroupSize is set to the new count before the recall.
  Con().GroupSize[1] = static_cast<u8>(GroupSize(P(), 1));
  show->Sliders.SliderManualOn[8] = 1;
  mem->RecallFunction(1);
  EXPECT_EQ(Con().GroupStepCount[1], 3);
  EXPECT_EQ(Level(1), 200);
  EXPECT_EQ(Level(6), 16);
  EXPECT_EQ(show->Sliders.SliderManualOn[8], 0);  // unpatched channels lose the manual override
  EXPECT_EQ(Con().GroupStepCount[2], 4);
  EXPECT_EQ(Level(9), 11);
}

TEST_F(FunctionMemoriesTest, MirrorCountsMembersFromTheFarEnd) {
  Con().GroupMirror[2] = 1;
  mem->Store(1);
  mem->RecallFunction(1);
  // With mirror on in group 2, member m shows member 9 - m's level. Slider 9 (m 1) gets 18 and
  // slider 16 gets 11, while group 1 keeps 10 + m.
  for (int m = 1; m <= 8; ++m) EXPECT_EQ(Level(8 + m), 10 + (9 - m)) << m;
  for (int m = 1; m <= 8; ++m) EXPECT_EQ(Level(m), 10 + m) << m;
}

// ShowStartsOff starts every group at step 0 with all sliders dark. With DevicesSyncStart and
// SyncOn, a slot goes back to step 0 only when the recall changes it. Slot 2 returns from program
// 6 to the stored 5 and restarts. Slot 3 is running both live and in the record, so it keeps step
// 7; DeviceUnchanged records which is which.
TEST_F(FunctionMemoriesTest, ShowStartsOffBeginsAtStepZeroWithSynchronisedDevices) {
  show->Options.ShowStartsOff = 1;
  show->Options.DevicesSyncStart = 1;
  Con().SyncOn = 1;
  show->Devices.CurrentProgram[2] = 5;
  mem->Store(1);
  for (int j = 1; j <= kDeviceSlots; ++j) show->Devices.CurrentStep[j] = 7;
  show->Devices.CurrentProgram[2] = 6;  // slot 2 changes program, slot 3 does not
  P().DeviceSlots[3].Running = 1;
  P().Functions[1].Running[3] = 1;
  mem->RecallFunction(1);
  for (int g = 1; g <= kGroups; ++g) EXPECT_EQ(Con().GroupStep[g], 0);
  for (int i = 1; i <= kSliders; ++i) EXPECT_EQ(Level(i), 0) << i;
  EXPECT_EQ(mem->DeviceUnchanged[2], 0);
  EXPECT_EQ(show->Devices.CurrentStep[2], 0);
  EXPECT_EQ(mem->DeviceUnchanged[3], 1);
  EXPECT_EQ(show->Devices.CurrentStep[3], 7);
  // Without SyncOn every slot restarts.
  Con().SyncOn = 0;
  show->Options.ShowStartsOff = 0;
  mem->RecallFunction(1);
  EXPECT_EQ(show->Devices.CurrentStep[3], 1);
  EXPECT_EQ(Con().GroupStep[1], 1);
}

// Every slot is stored as running, but during blackout the recall leaves Running as it was live,
// with only slot 2 on. Every entry of the normal set's DeviceOn reads 1 afterwards.
TEST_F(FunctionMemoriesTest, RecallDuringBlackoutDoesNotSwitchSlots) {
  for (int j = 1; j <= kDeviceSlots; ++j) P().DeviceSlots[j].Running = 1;
  mem->Store(1);
  for (int j = 1; j <= kDeviceSlots; ++j) P().DeviceSlots[j].Running = 0;
  P().DeviceSlots[2].Running = 1;
  Con().BlackoutOn = 1;
  mem->RecallFunction(1);
  for (int j = 1; j <= kDeviceSlots; ++j) EXPECT_EQ(P().DeviceSlots[j].Running, j == 2 ? 1 : 0) << j;
  for (int j = 1; j <= kSliders; ++j) EXPECT_EQ(P().FaderState.NormalSet.DeviceOn[j], 1) << j;
}

// A slot with DMX start 0 is switched off whatever the record holds. Out-of-range record values
// fall back to defaults: DeviceBpm10 50 becomes 1200, BeatMode 9 becomes 1, DimmerCurve 0 becomes
// 1, and Speed 0 becomes 25.
TEST_F(FunctionMemoriesTest, RecallSwitchesUnpatchedSlotsOffAndDefaultsBadValues) {
  P().DeviceSlots[1].Running = 1;
  mem->Store(1);
  FunctionRecord& f = P().Functions[1];
  f.DeviceBpm10 = 50;
  f.BeatMode[2] = 9;
  f.DimmerCurve[2] = 0;
  f.Speed[2] = 0;
  P().DeviceSlots[1].DmxStart = 0;
  mem->RecallFunction(1);
  EXPECT_EQ(P().DeviceSlots[1].Running, 0);
  EXPECT_EQ(show->Devices.DeviceBpm10, 1200);
  EXPECT_EQ(show->Devices.BeatMode[2], 1);
  EXPECT_EQ(show->Devices.DimmerCurve[2], 1);
  EXPECT_EQ(P().DeviceSlots[2].Speed, 25);
}

// With AutoBeat on, the recall takes DeviceBpm10 from the detectedBpm10 hook rather than from the
// record.
TEST_F(FunctionMemoriesTest, AutoBeatTakesTheDetectedTempo) {
  show->Devices.AutoBeat = 1;
  mem->Store(1);
  mem->hooks.detectedBpm10 = [] { return 1284; };
  mem->RecallFunction(1);
  EXPECT_EQ(show->Devices.DeviceBpm10, 1284);
}

// "follow the music": every group on the beat clock and every running device on the beats; stored with
// the function, whose recall asks for the music. Off hands the groups back to their own timers.
TEST_F(FunctionMemoriesTest, FollowTheMusicIsStoredAndRecalledWithTheFunction) {
  Con().GroupClockMode[1] = kTimerOn;
  Con().GroupClockMode[2] = kBeatAudio;
  Con().GroupOn[1] = Con().GroupOn[2] = 1;
  P().DeviceSlots[1].Running = 1;
  P().DeviceSlots[2].Running = 0;
  P().DeviceSlots[3].Running = 1;
  P().DeviceSlots[3].DmxStart = 0;  // not patched: not a running device
  show->Devices.BeatMode[1] = show->Devices.BeatMode[2] = show->Devices.BeatMode[3] = 2;
  // Switching on puts every group on kBeatBpm and stops group 1's timer. Only slot 1, which is
  // running and patched, moves its BeatMode from 2 to 3. Slot 2 (stopped) and slot 3 (unpatched)
  // keep 2.
  SetFollowMusic(*show, *clocks, true);
  EXPECT_EQ(Con().FollowMusic, 1);
  for (int g = 1; g <= kGroups; ++g) EXPECT_EQ(Con().GroupClockMode[g], kBeatBpm) << g;
  EXPECT_FALSE(timers.running[1]);
  EXPECT_EQ(show->Devices.BeatMode[1], 3);
  EXPECT_EQ(show->Devices.BeatMode[2], 2);
  EXPECT_EQ(show->Devices.BeatMode[3], 2);
  // For group 1 the result depends on the audio argument. Group 3 gives false because it is
  // switched off.
  EXPECT_TRUE(GroupFollowsMusic(*show, 1, true));
  EXPECT_FALSE(GroupFollowsMusic(*show, 1, false));  // no music without audio
  EXPECT_FALSE(GroupFollowsMusic(*show, 3, true));   // switched off
  mem->Store(1);
  EXPECT_EQ(P().Functions[1].FollowMusic, 1);

  // Switching off puts every group on kTimerOn, restarts group 1's timer and returns slot 1 to
  // BeatMode 2. A store now records FollowMusic 0.
  SetFollowMusic(*show, *clocks, false);
  EXPECT_EQ(Con().FollowMusic, 0);
  for (int g = 1; g <= kGroups; ++g) EXPECT_EQ(Con().GroupClockMode[g], kTimerOn) << g;
  EXPECT_TRUE(timers.running[1]);
  EXPECT_EQ(show->Devices.BeatMode[1], 2);
  mem->Store(2);
  EXPECT_EQ(P().Functions[2].FollowMusic, 0);

  // Recalling function 1, stored with FollowMusic 1, calls listenToMusic once and reapplies the
  // beat settings. Recalling function 2 turns following off without calling the hook.
  int listens = 0;
  mem->hooks.listenToMusic = [&] { ++listens; };
  mem->RecallFunction(1);
  EXPECT_EQ(listens, 1);
  EXPECT_EQ(Con().FollowMusic, 1);
  EXPECT_EQ(Con().GroupClockMode[1], kBeatBpm);
  EXPECT_EQ(show->Devices.BeatMode[1], 3);
  mem->RecallFunction(2);
  EXPECT_EQ(listens, 1);
  EXPECT_EQ(Con().FollowMusic, 0);
  // A byte other than 1 (a file written before the choice existed used it as reserved) follows nothing.
  P().Functions[2].FollowMusic = 7;
  // Only the value 1 switches following on, so 7 leaves FollowMusic at 0 and the hook uncalled.
  mem->RecallFunction(2);
  EXPECT_EQ(Con().FollowMusic, 0);
  EXPECT_EQ(listens, 1);
}

// The recall sets the group clocks from the record. Group 1 runs its timer at 1500 tenths of BPM,
// which is 150 BPM, giving an interval of 60000 / 150 = 400 ms. Group 2's timer stays stopped.
// Slider 3 of group 1 has its fade rate reset to 1.0 and its current value to 0.
TEST_F(FunctionMemoriesTest, RecallResetsPulseFadesAndSetsTheClocks) {
  Con().GroupEffect[1] = 7;
  Con().GroupClockMode[1] = kTimerOn;
  Con().GroupBpm10[1] = 1500;
  Con().GroupSlowMode[1] = 1;
  Con().GroupSpeedFader[1] = 100;
  mem->Store(1);
  show->Sliders.SliderFadeRate[3] = 0.25;
  show->Sliders.SliderCurrent100[3] = 900;
  Con().GroupClockMode[1] = kTimerOff;
  mem->RecallFunction(1);
  EXPECT_EQ(show->Sliders.SliderFadeRate[3], 1.0);
  EXPECT_EQ(show->Sliders.SliderCurrent100[3], 0);
  EXPECT_TRUE(timers.running[1]);
  EXPECT_FALSE(timers.running[2]);
  EXPECT_EQ(timers.interval[1], 400);
  EXPECT_EQ(Con().GroupSpeed[1], 1800);
}

// During blackout the recall leaves the manual level at 10. Without blackout it restores 150 and
// reports it through showStripLevel, recorded as slider × 1000 + level, so 4 × 1000 + 150 = 4150.
// The blackout recall reports nothing, so one entry remains.
TEST_F(FunctionMemoriesTest, ManualLevelsComeBackOnlyOutsideBlackout) {
  show->Sliders.SliderManualOn[4] = 1;
  show->Sliders.SliderManualLevel[4] = 150;
  mem->Store(1);
  std::vector<int> shown;
  mem->hooks.showStripLevel = [&](int i, int v, int) { shown.push_back(i * 1000 + v); };
  show->Sliders.SliderManualLevel[4] = 10;
  Con().BlackoutOn = 1;
  mem->RecallFunction(1);
  EXPECT_EQ(show->Sliders.SliderManualLevel[4], 10);
  Con().BlackoutOn = 0;
  mem->RecallFunction(1);
  EXPECT_EQ(show->Sliders.SliderManualLevel[4], 150);
  EXPECT_EQ(shown, std::vector<int>{4150});
}

// Rename refuses kEmptyFunctionName as a name, cuts a 40-character name to 32, and turns an empty
// name back into kEmptyFunctionName.
TEST_F(FunctionMemoriesTest, RenameAndDelete) {
  mem->Store(2);
  EXPECT_FALSE(mem->Rename(2, kEmptyFunctionName));
  EXPECT_TRUE(mem->Rename(2, std::string(40, 'x')));
  EXPECT_EQ(P().Functions[2].Name.str(), std::string(32, 'x'));
  EXPECT_TRUE(mem->Rename(2, ""));
  EXPECT_EQ(P().Functions[2].Name.str(), kEmptyFunctionName);
  mem->Rename(2, "Verse");

  // No answer and "No" keep the function.
  EXPECT_FALSE(mem->DeleteFunction(2));
  std::string asked;
  // The question is the name, a dash, a language-dependent label, two spaces and the word for
  // delete. A false answer keeps the function Used.
  mem->hooks.confirmDelete = [&](const std::string& q) { asked = q; return false; };
  EXPECT_FALSE(mem->DeleteFunction(2));
  EXPECT_EQ(asked, "Verse - key data  delete?");
  EXPECT_EQ(P().Functions[2].Used, 1);
  mem->language = Language::German;
  mem->hooks.confirmDelete = [&](const std::string& q) { asked = q; return true; };
  // A true answer clears Used, resets the caption, empties the look and drops ActiveFunction to 0,
  // and Menu then stops offering rename.
  EXPECT_TRUE(mem->DeleteFunction(2));
  EXPECT_EQ(asked, "Verse - gespeicherte Tastefunktion  l\u00f6schen?");
  EXPECT_EQ(P().Functions[2].Used, 0);
  EXPECT_EQ(mem->Buttons[2].caption, kEmptyFunctionName);
  EXPECT_EQ(mem->Buttons[2].look, FunctionLook::Empty);
  EXPECT_EQ(mem->ActiveFunction, 0);
  EXPECT_FALSE(mem->Menu(2).rename);
}

// Shift is offered only once a source is chosen. Shifting onto the source keeps it and clears
// ShiftSourceButton. Button 10 of bank 3 is (3 - 1) × 24 + 10 = 58; the move copies the name and
// values there, empties function 1, and sets ActiveFunction to 0.
TEST_F(FunctionMemoriesTest, MoveAcrossBanksAndOntoItself) {
  EXPECT_FALSE(mem->Menu(1).shiftTo);
  Con().GroupMaster[1] = 44;
  mem->Store(1);
  mem->Rename(1, "Drop");
  mem->SelectToShift(1);
  EXPECT_TRUE(mem->Menu(5).shiftTo);
  // Onto itself: the function stays.
  mem->ShiftTo(1);
  EXPECT_EQ(P().Functions[1].Used, 1);
  EXPECT_EQ(P().Functions[1].Name.str(), "Drop");
  EXPECT_EQ(mem->ShiftSourceButton, 0);

  mem->SelectToShift(1);
  mem->SelectBank(3);
  mem->ShiftTo(10);  // function 58
  EXPECT_EQ(P().Functions[58].Used, 1);
  EXPECT_EQ(P().Functions[58].Name.str(), "Drop");
  EXPECT_EQ(P().Functions[58].GroupMaster[1], 44);
  EXPECT_EQ(mem->Buttons[10].look, FunctionLook::Stored);
  EXPECT_EQ(mem->Buttons[10].caption, "Drop");
  EXPECT_EQ(P().Functions[1].Used, 0);
  EXPECT_EQ(P().Functions[1].Name.str(), kEmptyFunctionName);
  EXPECT_EQ(mem->ActiveFunction, 0);
  mem->SelectBank(1);
  EXPECT_EQ(mem->Buttons[1].look, FunctionLook::Empty);

  // Within the bank shown, the source button is cleared at once.
  mem->SelectBank(3);
  // Moving button 10 to 11 in the bank shown empties button 10's look and caption at once, and the
  // name lands in function 59.
  mem->SelectToShift(10);
  mem->ShiftTo(11);
  EXPECT_EQ(mem->Buttons[10].look, FunctionLook::Empty);
  EXPECT_EQ(mem->Buttons[10].caption, kEmptyFunctionName);
  EXPECT_EQ(P().Functions[59].Name.str(), "Drop");
}

// Selecting the bank already shown reads no captions and does not call buttonsChanged. Banks 6 and
// 0 are refused, which leaves bank 1. RefreshFunctionCaptions is what picks up the changed name.
TEST_F(FunctionMemoriesTest, SelectingTheShownBankRefreshesNothing) {
  int redraws = 0;
  mem->hooks.buttonsChanged = [&] { ++redraws; };
  P().Functions[3].Name.set("Changed");
  mem->SelectBank(1);
  EXPECT_EQ(mem->Buttons[3].caption, kEmptyFunctionName);
  EXPECT_EQ(redraws, 0);
  mem->SelectBank(6);
  mem->SelectBank(0);
  EXPECT_EQ(mem->CurrentBank, 1);
  mem->RefreshFunctionCaptions();
  EXPECT_EQ(mem->Buttons[3].caption, "Changed");
}

// Without MIDI control the cursor ignores moves; turning control on calls midiInputs with true and
// paints the cursor button. In the table, ops 1 and 2 move by one function and ops 3 and 4 by
// eight, crossing 24-button banks: 24 plus op 2 reaches 25 in bank 2, and 30 with op 3 reaches 22
// in bank 1. A move that would leave 1 to 120 is dropped, and op 9 does nothing.
TEST_F(FunctionMemoriesTest, MidiCursorStaysWithinTheFunctions) {
  std::vector<bool> inputs;
  mem->hooks.midiInputs = [&](bool open) { inputs.push_back(open); };
  mem->MoveMidiCursor(2);  // ignored without MIDI control
  EXPECT_EQ(mem->MidiFunctionCursor, 1);
  mem->ToggleMidiControl();
  EXPECT_EQ(inputs, std::vector<bool>{true});
  EXPECT_EQ(mem->Buttons[1].face, kDefaultMidiCursorColour);
  struct Case { int from, op, to, bank; };
  const Case cases[] = {{1, 1, 1, 1}, {1, 3, 1, 1}, {5, 3, 5, 1}, {24, 2, 25, 2}, {25, 1, 24, 1},
                        {120, 2, 120, 5}, {115, 4, 115, 5}, {112, 4, 120, 5}, {30, 3, 22, 1}, {60, 9, 60, 3}};
  for (const Case& c : cases) {
    mem->MidiFunctionCursor = c.from;
    // Places the cursor on button (from - 1) % 24 + 1 of bank (from - 1) / 24 + 1, so 30 is button
    // 6 of bank 2.
    mem->MidiCursorButton = (c.from - 1) % 24 + 1;
    mem->SelectBank((c.from - 1) / 24 + 1);
    mem->MoveMidiCursor(c.op);
    EXPECT_EQ(mem->MidiFunctionCursor, c.to) << c.from << " op " << c.op;
    EXPECT_EQ(mem->CurrentBank, c.bank) << c.from << " op " << c.op;
    EXPECT_EQ(mem->MidiCursorButton, (c.to - 1) % 24 + 1);
    EXPECT_EQ(mem->Buttons[mem->MidiCursorButton].face, kDefaultMidiCursorColour);
  }
  // A cursor outside the bank shown first brings its bank back; op 5 also recalls.
  mem->SelectBank(5);
  // Function 104 is (5 - 1) × 24 + 8. The cursor sits there while bank 1 is shown; op 5 brings
  // bank 5 back, then recalls 104, which replaces GroupMaster 9.
  mem->Store(8);  // function 104
  mem->MidiFunctionCursor = 104;
  mem->MidiCursorButton = 8;
  mem->SelectBank(1);
  Con().GroupMaster[2] = 9;
  mem->MoveMidiCursor(5);
  EXPECT_EQ(mem->CurrentBank, 5);
  EXPECT_EQ(mem->ActiveFunction, 104);
  EXPECT_NE(Con().GroupMaster[2], 9);
}

// Button 6 of bank 4 is function 78. The hook maps input 2 to 78, 3 to 121 and everything else to
// 0. With MIDI control off nothing happens. Once it is on, 121, beyond the cursor's limit of 120,
// and 0 are ignored, while 78 switches to bank 4 and recalls it. A second argument supplies the
// entry directly, and 0 there is ignored too.
TEST_F(FunctionMemoriesTest, MappedFunctionsSwitchBankAndRecall) {
  mem->SelectBank(4);
  Con().GroupMaster[3] = 77;
  mem->Store(6);  // function 78
  mem->SelectBank(1);
  Con().GroupMaster[3] = 1;
  mem->hooks.mappedFunction = [](int n) { return n == 2 ? 78 : n == 3 ? 121 : 0; };
  mem->RecallMappedFunction(2);  // MIDI control off: nothing
  EXPECT_EQ(mem->CurrentBank, 1);
  mem->ToggleMidiControl();
  mem->RecallMappedFunction(3);
  mem->RecallMappedFunction(1);
  EXPECT_EQ(mem->CurrentBank, 1);
  mem->RecallMappedFunction(2);
  EXPECT_EQ(mem->CurrentBank, 4);
  EXPECT_EQ(Con().GroupMaster[3], 77);
  EXPECT_EQ(mem->ActiveFunction, 78);
  // The entry already read by the MIDI side.
  mem->SelectBank(2);
  mem->RecallMappedFunction(7, 78);
  EXPECT_EQ(mem->CurrentBank, 4);
  mem->SelectBank(2);
  mem->RecallMappedFunction(7, 0);
  EXPECT_EQ(mem->CurrentBank, 2);
}

// Turning MIDI control on moves the cursor to the active function, 27 = 24 + 3 on button 3, and
// paints it; turning it off sets the face back to 0. midiSettingsEnabled gets false when control
// starts and true when it stops.
TEST_F(FunctionMemoriesTest, MidiControlOnMovesTheCursorToTheActiveFunction) {
  mem->SelectBank(2);
  mem->Store(3);  // function 27
  std::vector<bool> settings;
  mem->hooks.midiSettingsEnabled = [&](bool on) { settings.push_back(on); };
  mem->ToggleMidiControl();
  EXPECT_EQ(mem->MidiFunctionCursor, 27);
  EXPECT_EQ(mem->MidiCursorButton, 3);
  EXPECT_EQ(mem->Buttons[3].face, kDefaultMidiCursorColour);
  mem->ToggleMidiControl();
  EXPECT_EQ(mem->Buttons[3].face, 0u);
  EXPECT_EQ(settings, (std::vector<bool>{false, true}));
}

TEST_F(FunctionMemoriesTest, DisplayLines) {
  struct Case { int program, step, bpm10, divider; const char* l1; const char* l2; };
  const Case cases[] = {{1, 1, 1200, 1, "Prog 01 - 01/04", "120.0 BPM - 1/1"},
                        {12, 0, 855, 2, "Prog 12 - 00/01", "085.5 BPM - 1/2"},
                        {99, 3, 20, 12, "Prog 99 - 03/01", "002.0 BPM -1/12"},
                        {1, 4, 3500, 16, "Prog 01 - 04/04", "350.0 BPM -1/16"},
                        {1, 2, 1205, 8, "Prog 01 - 02/04", "120.5 BPM - 1/8"}};
  for (const Case& c : cases) {
    Con().SelectedGroup = 2;
    Con().GroupProgram[2] = c.program;
    Con().GroupStep[2] = static_cast<u8>(c.step);
    Con().GroupBpm10[2] = c.bpm10;
    Con().GroupDivider[2] = static_cast<u8>(c.divider);
    const DisplayLines d = DisplayFor(*show, 2);
    EXPECT_EQ(d.line1, c.l1);
    EXPECT_EQ(d.line2, c.l2);
  }
}

// With all ten flags set there is nothing to show, so Tick returns false. With flags 2 and 9
// cleared, index 2 shows from the first tick and index 9 follows 21 to 28 ticks later. Once both
// are set again, one Tick returns true, status is no longer shown and Counter reads 1000; the next
// Tick returns false.
TEST(StatusRotation, ShowsEachClearedFlagForTwentyTicksThenRestores) {
  Arr1<u8, kStatusFlags> flags{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  StatusRotation r(flags);
  EXPECT_FALSE(r.Tick());
  flags[9] = 0;
  flags[2] = 0;
  // Each entry is tick × 100 + index, so 102 means index 2 at tick 1.
  std::vector<int> shown;  // index at each change, by tick
  for (int t = 1; t <= 60; ++t)
    if (r.Tick() && r.ShowingStatus()) shown.push_back(t * 100 + r.Index());
  // Index 2 first, then 9 after about 20 ticks, then 2 again.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], 102);
  EXPECT_EQ(shown[1] % 100, 9);
  EXPECT_GE(shown[1] / 100 - shown[0] / 100, 21);
  EXPECT_LE(shown[1] / 100 - shown[0] / 100, 28);
  flags[9] = 1;
  flags[2] = 1;
  EXPECT_TRUE(r.Tick());
  EXPECT_FALSE(r.ShowingStatus());
  EXPECT_EQ(r.Counter(), 1000);
  EXPECT_FALSE(r.Tick());
}

// Index 1 gives empty English text. Indexes 2 to 10 all have German text, and index 9 differs
// between the two languages.
TEST(StatusText, EnglishAndGerman) {
  EXPECT_EQ(StatusText(3, Language::English), "status: ready1");
  EXPECT_EQ(StatusText(4, Language::English), "status: Ready2");
  EXPECT_EQ(StatusText(8, Language::English), "status: Ready6");
  EXPECT_EQ(StatusText(9, Language::English), "!!! no audio inputs available !!!");
  EXPECT_EQ(StatusText(10, Language::English), "USB to DMX incorrect or outdated version!");
  EXPECT_EQ(StatusText(2, Language::English), "status: ! ! !  DMX device address is assigned to different  ! ! ! ");
  for (int k = 2; k <= 10; ++k) EXPECT_FALSE(StatusText(k, Language::German).empty()) << k;
  EXPECT_NE(StatusText(9, Language::German), StatusText(9, Language::English));
  EXPECT_TRUE(StatusText(1, Language::English).empty());
}

}  // namespace
