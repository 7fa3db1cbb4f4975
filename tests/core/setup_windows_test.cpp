// Set-up windows' logic: device channel, PAR channel, fog machine with its interval thread, switch channels.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "editor/dip_switches.h"
#include "setup/device_channel_setup.h"
#include "setup/fog_setup.h"
#include "setup/fog_time_thread.h"
#include "setup/par_setup.h"
#include "setup/switch_setup.h"
#include "storage/device_file.h"

using namespace vdj;

namespace {

// Builds a Show whose project has been initialised by NewProject.
std::unique_ptr<Show> NewShow() {
  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  return show;
}

// Waits for a thread's result without timing it: generous bound only against a hang.
template <class F>
bool Eventually(F f) {
  // The 20 s bound only stops a hung thread. Polling every 1 ms returns as soon as f holds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!f()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void AddRange(ChannelDefinition& ch, int from, int to, int def, int picture, const char* name) {
  // RangeCount is incremented before use as the index, so ranges are 1-based and the first call
  // fills Ranges[1].
  const int m = ++ch.RangeCount;
  ValueRange& r = ch.Ranges[static_cast<std::size_t>(m)];
  r.From = from;
  r.To = to;
  r.Value = def;
  r.Picture = picture;
  SetChannelEntryName(ch, m, name);
}

}  // namespace

// ---- DIP address picture ----

TEST(DipAddressTest, FoldsSumsAbove512) {
  EXPECT_EQ(DipToggle(1, 10), 512);    // DIP10 on with DIP1: only DIP10 stays
  EXPECT_EQ(DipToggle(512, 1), 1);     // DIP1 on with DIP10: DIP10 goes off
  // Switch n is worth 2^(n-1): DIP3 is 4, DIP1 is 1 and DIP10 is 512.
  EXPECT_EQ(DipToggle(0, 3), 4);
  EXPECT_EQ(DipStep(450, 100), 450);   // hundreds up at 450 does nothing
  EXPECT_EQ(DipStep(5, -10), 5);       // tens down at 5 does nothing
  // 412 + 100 = 512 is taken while 450 + 100 was refused, so a step is taken only when the result
  // stays within 0..512.
  EXPECT_EQ(DipStep(412, 100), 512);
  // 1 - 1 = 0 is allowed, so 0 is reachable, while 5 - 10 was refused.
  EXPECT_EQ(DipStep(1, -1), 0);
}

// ---- device channel ----

struct DeviceFixture : ::testing::Test {
  std::unique_ptr<Show> show = NewShow();
  // setup binds to *show, so show must be declared first; members are initialised in declaration
  // order.
  DeviceChannelSetup setup{*show};
  void SetUp() override {
    DeviceDefinition& def = show->Device(3);
    // Device 3 has 4 channels. Channel 2 gets three ranges out of order, and the first range's
    // default of 200 lies outside its own 0..9.
    def.ChannelCount = 4;
    ChannelDefinition& ch = def.Channel(2);
    AddRange(ch, 0, 9, 200, 4, "Open");      // its default lies in the next range
    AddRange(ch, 190, 255, 220, 7, "Strobe");
    AddRange(ch, 20, 29, 25, 9, "Gobo");
    ch.Active = 1;
    // Device 3 runs program 5 at step 7, and channel 2's current target is 5, which is the value
    // OpenChannel shows.
    show->Devices.CurrentProgram[3] = 5;
    show->Devices.CurrentStep[3] = 7;
    show->Devices.ChannelTarget[3][2] = 5;
  }
};

TEST_F(DeviceFixture, OpenChannelFollowsTheChainedDefault) {
  // RandomMax 0 checks that opening rewrites it to 255. LinkSource 42 becomes the copy address.
  show->Project().DeviceSlots[3].ChannelPatch[2].RandomMax = 0;
  show->Project().DeviceSlots[3].ChannelPatch[2].LinkSource = 42;
  setup.OpenChannel(3, 2);
  EXPECT_EQ(setup.ChannelCaption(), "Channel 2");
  EXPECT_EQ(setup.Value(), 5);
  EXPECT_EQ(setup.DefaultValue(), 220);  // "Open" hands on to "Strobe"
  EXPECT_EQ(setup.RangeName(), "Strobe");
  EXPECT_EQ(setup.RangeImage(), 7);
  EXPECT_EQ(setup.CopyAddress(), 42);
  EXPECT_EQ(show->Project().DeviceSlots[3].ChannelPatch[2].RandomMax, 255);  // 0 reads as 255 and is stored
  // Channel 2 gives the slow caption; channel 4 in a later test gives the fast one.
  EXPECT_EQ(setup.SlowCaption(), "Channel S L O W Mode");
}

TEST_F(DeviceFixture, ValueWritesStepAndTargetsAndAValueOutsideEveryRangeKeepsTheLabels) {
  setup.OpenChannel(3, 2);
  // SetValue writes the program step and both targets. The 16-bit target is the value × 255, so 25
  // × 255 = 6375.
  setup.SetValue(25);
  EXPECT_EQ(show->Device(3).program(5).StepValue(7, 2), 25);
  EXPECT_EQ(show->Devices.ChannelTarget[3][2], 25);
  EXPECT_FLOAT_EQ(show->Devices.ChannelTarget16[3][2], 25.0f * 255);
  EXPECT_EQ(setup.RangeName(), "Gobo");
  setup.SetValue(100);  // outside every range
  // With no range holding 100, the name and default stay those of Gobo and only the image becomes
  // -1.
  EXPECT_EQ(setup.DefaultValue(), 25);
  EXPECT_EQ(setup.RangeName(), "Gobo");
  EXPECT_EQ(setup.RangeImage(), -1);
  setup.SetValue(22);
  // TakeDefault sets the value to the shown default of 25 and writes it into the step as well.
  setup.TakeDefault();
  EXPECT_EQ(setup.Value(), 25);
  EXPECT_EQ(show->Device(3).program(5).StepValue(7, 2), 25);
}

TEST_F(DeviceFixture, ChannelStepsStopAtTheEnds) {
  setup.OpenChannel(3, 1);
  // ChannelStep(1) fails at channel 1 and ChannelStep(2) fails at the last channel, 4. From 1,
  // ChannelStep(2) moves to 2.
  EXPECT_FALSE(setup.ChannelStep(1));
  EXPECT_TRUE(setup.ChannelStep(2));
  EXPECT_EQ(setup.Channel(), 2);
  setup.OpenChannel(3, 4);
  EXPECT_FALSE(setup.ChannelStep(2));
  EXPECT_EQ(setup.SlowCaption(), "Channel F A S T Mode");
}

TEST_F(DeviceFixture, RandomBarsPushAndPull) {
  // Bar 1 moving to 200 over 150 pushes the other bar to 201; bar 2 moving onto 100 pulls the
  // other to 99. The results stay within 0 and 255.
  EXPECT_EQ(PushRandomRange(1, 200, 150).max, 201);
  EXPECT_EQ(PushRandomRange(2, 100, 100).min, 99);
  EXPECT_EQ(PushRandomRange(1, 254, 10).max, 255);
  EXPECT_EQ(PushRandomRange(2, 0, 1).min, 0);
  setup.OpenChannel(3, 2);
  setup.RandomChange(1, 200, 150);
  EXPECT_EQ(show->Project().DeviceSlots[3].ChannelPatch[2].RandomMin, 200);
  EXPECT_EQ(show->Project().DeviceSlots[3].ChannelPatch[2].RandomMax, 201);
}

TEST_F(DeviceFixture, CopyAddressByDipAndArrows) {
  setup.OpenChannel(3, 2);
  // DIP1 then DIP10 folds to 512, as in DipToggle. The arrow +1 is refused at 512, and -100 gives
  // 412, stored as LinkSource.
  setup.CopyDip(1);
  setup.CopyDip(10);
  EXPECT_EQ(setup.CopyAddress(), 512);
  setup.CopyArrow(1);
  EXPECT_EQ(setup.CopyAddress(), 512);
  setup.CopyArrow(-100);
  EXPECT_EQ(show->Project().DeviceSlots[3].ChannelPatch[2].LinkSource, 412);
  // ThreeDigits pads with leading zeros to three digits.
  EXPECT_EQ(ThreeDigits(7), "007");
}

// ---- PAR channel ----

struct ParFixture : ::testing::Test {
  std::unique_ptr<Show> show = NewShow();
  ParSetup setup{*show};
  // These record how often each ParSetup callback fires and the last preview arguments.
  int previews = 0, refreshes = 0, overviews = 0;
  int lastAddress = -1, lastGroup = -1, lastType = -1;
  void SetUp() override {
    SliderRecord& r = show->Project().Sliders[5];
    r.Name.set("Front Left");
    r.ParType = 3;
    r.DmxChannel = 120;
    r.Group = 2;
    show->Sliders.SliderAudioBand[5] = 3;
    setup.PictureCount = 25;
    // Every preview is expected for slider 5 and records the working address, group and type it is
    // given.
    setup.previewStrip = [this](int n, int a, int g, int t) {
      EXPECT_EQ(n, 5);
      ++previews;
      lastAddress = a, lastGroup = g, lastType = t;
    };
    setup.refreshStrips = [this] { ++refreshes; };
    setup.channelOverviewChanged = [this] { ++overviews; };
  }
};

TEST(ParTypeTest, CyclesBothWays) {
  // Types wrap around the picture count: 0 down gives 24 and 24 up gives 0. An out-of-range 200
  // going down lands on 24, and a count of 0 always gives 0.
  EXPECT_EQ(CycleParType(0, -1, 25), 24);
  EXPECT_EQ(CycleParType(24, +1, 25), 0);
  EXPECT_EQ(CycleParType(200, -1, 25), 24);  // beyond the list comes back to its end
  EXPECT_EQ(CycleParType(3, +1, 25), 4);
  EXPECT_EQ(CycleParType(5, +1, 0), 0);
}

TEST_F(ParFixture, OpenPreviewsAndSaveStoresTheWorkingValues) {
  setup.Open(5);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(setup.NameText, "Front Left");
  EXPECT_EQ(setup.CheckedGroup(), 2);
  // These steps change the type 3 → 4, the address 120 → 130 and the group to 4. Each change
  // previews again, so the last preview carries all three.
  setup.TypeUp();
  setup.Arrow(10);
  setup.Group(4);
  EXPECT_EQ(lastType, 4);
  EXPECT_EQ(lastAddress, 130);
  EXPECT_EQ(lastGroup, 4);
  EXPECT_EQ(show->Project().Sliders[5].DmxChannel, 120);  // nothing stored before "save"
  setup.NameText = "A twenty char name!!";
  // Save cuts the name to 15 characters and calls refreshStrips and channelOverviewChanged once
  // each.
  setup.Save();
  const SliderRecord& r = show->Project().Sliders[5];
  EXPECT_EQ(r.Name.str(), "A twenty char n");
  EXPECT_EQ(r.ParType, 4);
  EXPECT_EQ(r.DmxChannel, 130);
  EXPECT_EQ(r.Group, 4);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(overviews, 1);
}

TEST_F(ParFixture, DipPreviewsOnlyWhenFolded) {
  setup.Open(5);  // 120 = 64 + 32 + 16 + 8
  const int before = previews;
  // DIP1 turns 120 into 121. No folding is needed, so Dip returns false and makes no preview.
  EXPECT_FALSE(setup.Dip(1));
  EXPECT_EQ(setup.WorkAddress(), 121);
  EXPECT_EQ(previews, before);
  setup.Arrow(400);  // refused: 521
  setup.Arrow(100);
  setup.Arrow(100);
  setup.Arrow(100);
  // DIP10 on 421 would make 933, which folds to 512 alone. Dip therefore returns true and previews
  // 512.
  EXPECT_EQ(setup.WorkAddress(), 421);
  EXPECT_TRUE(setup.Dip(10));
  EXPECT_EQ(setup.WorkAddress(), 512);
  EXPECT_EQ(lastAddress, 512);
}

TEST_F(ParFixture, SaveWithoutPictureUnpatchesAndKeepsTheName) {
  setup.Open(5);
  // Three TypeDown calls from type 3 reach 0, the type without a picture.
  for (int i = 0; i < 3; ++i) setup.TypeDown();
  EXPECT_EQ(setup.WorkType(), 0);
  setup.NameText = "Other";
  // Saving with type 0 unpatches the slider (DmxChannel 0) and ignores the typed name.
  setup.Save();
  EXPECT_EQ(show->Project().Sliders[5].DmxChannel, 0);
  EXPECT_EQ(show->Project().Sliders[5].Name.str(), "Front Left");
  EXPECT_EQ(show->Project().Sliders[5].ParType, 3);  // the strip refresh clears it
}

TEST_F(ParFixture, ClearThenExitRestoresEverythingIncludingTheBand) {
  setup.Open(5);
  // Clear zeroes the audio band immediately but resets only the working name, group, address and
  // type, which the preview shows.
  setup.Clear();
  EXPECT_EQ(show->Sliders.SliderAudioBand[5], 0);  // at once
  EXPECT_EQ(setup.NameText, "Slider 5");
  EXPECT_EQ(setup.CheckedGroup(), 1);
  EXPECT_EQ(lastAddress, 0);
  EXPECT_EQ(lastType, 0);
  // Exit restores the record and band as they were at Open. It refreshes the strips once and does
  // not signal the channel overview.
  setup.Exit();
  const SliderRecord& r = show->Project().Sliders[5];
  EXPECT_EQ(r.Name.str(), "Front Left");
  EXPECT_EQ(r.ParType, 3);
  EXPECT_EQ(r.DmxChannel, 120);
  EXPECT_EQ(r.Group, 2);
  EXPECT_EQ(show->Sliders.SliderAudioBand[5], 3);
  EXPECT_EQ(overviews, 0);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(ParFixture, ClearThenSaveUnpatchesWithTheStoredName) {
  setup.Open(5);
  setup.Clear();
  // Save after Clear unpatches, keeps the stored name and leaves the band at zero.
  setup.Save();
  EXPECT_EQ(show->Project().Sliders[5].DmxChannel, 0);
  EXPECT_EQ(show->Project().Sliders[5].Name.str(), "Front Left");
  EXPECT_EQ(show->Sliders.SliderAudioBand[5], 0);
}

TEST_F(ParFixture, GroupZeroShowsGroupOneAndSaveStoresIt) {
  // A stored group of 0 is shown checked as 1 while the working group stays 0; Save then writes 1.
  show->Project().Sliders[5].Group = 0;
  setup.Open(5);
  EXPECT_EQ(setup.CheckedGroup(), 1);
  EXPECT_EQ(setup.WorkGroup(), 0);
  setup.Save();
  EXPECT_EQ(show->Project().Sliders[5].Group, 1);
}

// ---- fog ----

TEST(FogTimeTest, TextAndTenths) {
  // Times are in tenths of a second: 3000 is five minutes and 100 is ten seconds.
  EXPECT_EQ(FogTimeText(3000), "00:05:00.0");
  EXPECT_EQ(FogTimeText(100), "00:00:10.0");
  EXPECT_EQ(FogTimeText(23 * 36000 + 59 * 600 + 59 * 10 + 9), "23:59:59.9");
  // Parsing sums hours × 36000, minutes × 600, seconds × 10 and the tenths. Underscores count as
  // 0, and empty text gives 0.
  EXPECT_EQ(FogTimeTenths("01:02:03.4"), 36000 + 1200 + 30 + 4);
  EXPECT_EQ(FogTimeTenths("__:_5:00.0"), 3000);
  EXPECT_EQ(FogTimeTenths(""), 0);
}

TEST(FogTimeTest, KeyFiltering) {
  struct Case {
    const char* text;
    int pos;
    char key;
    bool accepted;
    const char* after;
  } cases[] = {
      {"00:00:00.0", 0, '3', false, "00:00:00.0"}, {"00:00:00.0", 0, '1', true, "00:00:00.0"},
      {"20:00:00.0", 1, '4', false, "20:00:00.0"}, {"10:00:00.0", 1, '9', true, "10:00:00.0"},
      {"00:00:00.0", 3, '6', false, "00:00:00.0"}, {"00:00:00.0", 6, '7', false, "00:00:00.0"},
      {"00:00:00.0", 4, '9', true, "00:00:00.0"},  {"09:00:00.0", 0, '2', true, "03:00:00.0"},
      {"00:00:00.0", 2, 0x7F, false, "00:00:00.0"},
  };
  // Refused: hour tens above 2, hour units above 3 after a 2, minute and second tens above 5, and
  // 0x7F at position 2. An accepted key leaves the text alone, except that a 2 before a 9 lowers
  // the 9 to 3.
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(FogTimeKey(text, c.pos, c.key), c.accepted) << c.text << " " << c.pos << " " << c.key;
    EXPECT_EQ(text, c.after) << c.text << " " << c.pos << " " << c.key;
  }
}

TEST(FogCycleTest, FlashTimerFogsFor99TicksThenStops) {
  FogCycle cycle;
  // Interval 3000, work 100, mode 0. The run lasts 100 ticks, fogs on 99 of them and then stops by
  // itself.
  cycle.SetParams(3000, 100, 0);
  int fog = 0, ticks = 0, lit = 0;
  for (;;) {
    fog += cycle.Begin();
    ++ticks;
    const FogCycle::Tick t = cycle.End(false, false);
    lit += t.led == FogCycle::Led::On;
    if (t.stop) break;
    // Guards against a cycle that never stops.
    ASSERT_LT(ticks, 1000);
  }
  EXPECT_EQ(fog, 99);
  EXPECT_EQ(ticks, 100);
  EXPECT_EQ(lit, 20);  // one tick in five
}

TEST(FogCycleTest, IntervalTimerRepeatsAndStandbyStops) {
  FogCycle cycle;
  cycle.SetParams(3000, 100, 1);
  int fog = 0;
  // Mode 1 repeats: 6000 ticks cover two 3000-tick intervals of 99 fog ticks each, and the cycle
  // never stops on its own.
  for (int i = 0; i < 6000; ++i) {
    fog += cycle.Begin();
    ASSERT_FALSE(cycle.End(false, false).stop);
  }
  EXPECT_EQ(fog, 2 * 99);
  cycle.Begin();
  // Setting the first End flag stops the cycle at once.
  EXPECT_TRUE(cycle.End(true, false).stop);
}

TEST(FogThreadTest, StandbyStopsARunningProgramAndTheLampGoesOff) {
  auto show = NewShow();
  show->Console.StandbyOn = 0;
  show->Console.FogRunning = 1;
  TFogTimeThread thread(*show, std::chrono::milliseconds(1));
  std::atomic<int> on{0}, off{0}, ended{0};
  // Counts lamp on and off changes; ended counts end notifications.
  thread.ledChanged = [&](bool lit) { ++(lit ? on : off); };
  thread.ended = [&] { ++ended; };
  thread.Start(3000, 1000, 1);
  ASSERT_TRUE(Eventually([&] { return show->Console.FogPhaseOn.load() == 1 && on > 0; }));
  // atomic_ref is needed because StandbyOn is a plain u8 that the thread reads concurrently. The
  // thread then stops, clears FogRunning and FogPhaseOn, turns the lamp off and calls ended once.
  std::atomic_ref<u8>(show->Console.StandbyOn).store(1);
  ASSERT_TRUE(Eventually([&] { return !thread.Running(); }));
  EXPECT_EQ(show->Console.FogRunning.load(), 0);
  EXPECT_EQ(show->Console.FogPhaseOn.load(), 0);
  EXPECT_GT(off.load(), 0);
  EXPECT_EQ(ended.load(), 1);
}

TEST(FogThreadTest, StopEndsAtOnceAndAFlashProgramEndsByItself) {
  auto show = NewShow();
  show->Console.StandbyOn = 0;
  TFogTimeThread thread(*show, std::chrono::hours(1));  // a stop never waits for the tick
  thread.Start(10, 5, 1);
  ASSERT_TRUE(Eventually([&] { return show->Console.FogPhaseOn.load() == 1; }));
  // Stop returns only after the thread has ended, so Running is false and the phase is off right
  // after the call.
  thread.Stop();
  EXPECT_FALSE(thread.Running());
  EXPECT_EQ(show->Console.FogPhaseOn.load(), 0);

  TFogTimeThread quick(*show, std::chrono::milliseconds(1));
  show->Console.FogRunning = 1;
  // Mode 0 with work 3 is a flash program that ends after its ticks and clears FogRunning.
  quick.Start(0, 3, 0);
  ASSERT_TRUE(Eventually([&] { return !quick.Running(); }));
  EXPECT_EQ(show->Console.FogRunning.load(), 0);
}

TEST(FogThreadTest, AFailingLampHandOverEndsTheProgramWithAnError) {
  auto show = NewShow();
  show->Console.StandbyOn = 0;
  show->Console.FogRunning = 1;
  TFogTimeThread thread(*show, std::chrono::milliseconds(1));
  std::atomic<int> errors{0};
  // The lamp callback throws when switched on. The thread ends, calls failed once and clears
  // FogRunning, and the exception does not escape it.
  thread.ledChanged = [](bool lit) {
    if (lit) throw std::runtime_error("lamp");
  };
  thread.failed = [&] { ++errors; };
  thread.Start(3000, 100, 1);
  ASSERT_TRUE(Eventually([&] { return !thread.Running(); }));
  EXPECT_EQ(errors.load(), 1);
  EXPECT_EQ(show->Console.FogRunning.load(), 0);
}

struct FogFixture : ::testing::Test {
  std::unique_ptr<Show> show = NewShow();
  FogSetup setup{*show};
  void SetUp() override {
    // FogValues[program][5 × (phase - 1) + channel] holds a value, so phase 2 channel 2 is index 7
    // and phase 2 channel 5 is index 10.
    FogRecord& f = show->Project().Fog;
    f.FogFirstChannel = 450;
    f.FogChannelCount = 3;
    f.FogTimesA[2][1] = 3000;
    f.FogTimesA[2][2] = 100;
    f.FogFlags[2] = 1;
    f.FogValues[2][5 + 2] = 77;  // phase 2, channel 2
    f.FogValues[5][1] = 9;       // program 5 lives in the record only
    show->Console.FogProgram = 2;
  }
};

TEST_F(FogFixture, ChannelCountThreeDisablesBarsFourAndFive) {
  setup.Activate();
  setup.PhaseButton(2);
  // Phase button 2 shows the 77 stored for channel 2.
  EXPECT_EQ(setup.BarValue(2), 77);
  EXPECT_TRUE(setup.ChannelEnabled(3));
  EXPECT_FALSE(setup.ChannelEnabled(4));
  // kFogShapeOn marks an enabled bar and kFogShapeOff a disabled one; bar 5 has its own colour.
  EXPECT_EQ(setup.ShapeColour(3), kFogShapeOn);
  EXPECT_EQ(setup.ShapeColour(4), kFogShapeOff);
  EXPECT_EQ(setup.ShapeColour(5), 0x152CCAu);
  setup.ValueBar(4, 100);  // disabled bar writes nothing
  EXPECT_EQ(setup.BarValue(4), 0);
  // Clicking shape 5 enables bar 5. Ok stores the working values, raises the channel count to 5
  // and leaves program 5 as it was.
  setup.ShapeClick(5);
  setup.ValueBar(5, 123);
  EXPECT_EQ(setup.BarValue(5), 123);
  EXPECT_EQ(show->Project().Fog.FogValues[2][10], 0);  // nothing before "OK"
  setup.Ok();
  EXPECT_EQ(show->Project().Fog.FogValues[2][10], 123);
  EXPECT_EQ(show->Project().Fog.FogChannelCount, 5);
  EXPECT_EQ(show->Project().Fog.FogValues[5][1], 9);
}

TEST_F(FogFixture, IntervalAndWorkTimesRaiseAndLowerEachOther) {
  setup.Activate();
  // Flag 1 selects the interval timer, and 3000 tenths shows as 00:05:00.0.
  EXPECT_EQ(setup.ModeCaption(), "Interval Timer");
  EXPECT_EQ(setup.IntervalText(), "00:05:00.0");
  setup.WorkKeyUp("00:06:00.0");  // above the interval raises it
  EXPECT_EQ(setup.IntervalText(), "00:06:00.0");
  setup.IntervalKeyUp("00:01:00.0");  // below the work time lowers it
  EXPECT_EQ(setup.WorkText(), "00:01:00.0");
  setup.IntervalKeyUp("00:00:00.0");
  // A zero interval is raised to one tenth.
  EXPECT_EQ(setup.IntervalText(), "00:00:00.1");
  setup.ToggleMode();
  EXPECT_EQ(setup.ModeCaption(), "Flash Timer");
  setup.WorkKeyUp("00:00:10.0");  // a run-once program keeps its interval
  EXPECT_EQ(setup.IntervalText(), "00:00:00.1");
}

TEST_F(FogFixture, ProgramButtonStopsARunningProgram) {
  show->Console.FogRunning = 1;
  setup.Activate();
  // Picking another program stops the one that is running.
  setup.ProgramButton(3);
  EXPECT_EQ(show->Console.FogProgram, 3);
  EXPECT_EQ(show->Console.FogRunning.load(), 0);
}

TEST_F(FogFixture, OpeningUnpatchedResetsTheRecord) {
  // A first channel of 0 counts as unpatched. Activate resets the whole record, the name to "Fog
  // Device", the program to 1 and FogActive to 0, and disables the bars.
  show->Project().Fog.FogFirstChannel = 0;
  show->Console.FogActive = 1;
  setup.Activate();
  const FogRecord& f = show->Project().Fog;
  EXPECT_EQ(f.FogName.str(), "Fog Device");
  EXPECT_EQ(f.FogChannelCount, 0);
  EXPECT_EQ(f.FogTimesA[2][1], 0);
  EXPECT_EQ(f.FogValues[5][1], 0);
  EXPECT_EQ(show->Console.FogProgram, 1);
  EXPECT_EQ(show->Console.FogActive, 0);
  EXPECT_EQ(setup.IntervalText(), "00:00:00.0");
  EXPECT_FALSE(setup.ChannelEnabled(1));
}

TEST_F(FogFixture, OkWithAddressZeroResets) {
  setup.Activate();
  // 450 - 100 × 4 - 10 × 5 = 0. Ok with address 0 resets the record just as an unpatched open
  // does.
  setup.Arrow(-100);
  EXPECT_EQ(setup.Address(), 350);
  for (int i = 0; i < 3; ++i) setup.Arrow(-100);
  for (int i = 0; i < 5; ++i) setup.Arrow(-10);
  EXPECT_EQ(setup.Address(), 0);
  setup.Ok();
  EXPECT_EQ(show->Project().Fog.FogFirstChannel, 0);
  EXPECT_EQ(show->Project().Fog.FogName.str(), "Fog Device");
  EXPECT_EQ(show->Project().Fog.FogValues[2][7], 0);
}

// ---- switch channels ----

TEST(SwitchSetupTest, UnpatchedChannelIsRenamedAndZeroedAndOkStoresIt) {
  auto show = NewShow();
  SwitchChannel& s = show->Project().SwitchChannels[3];
  s.Name.set("Mirror ball");
  s.OnValue = 200;
  // Activate works on a copy: channel 3 shows a default name and OnValue 0, while the record keeps
  // its own values until Ok.
  SwitchSetup setup(*show);
  setup.SwitchSetupIndex = 3;
  setup.Activate();
  EXPECT_EQ(setup.Current().Name.str(), "Switch Channel 3");
  EXPECT_EQ(setup.Current().OnValue, 0);
  EXPECT_EQ(show->Project().SwitchChannels[3].Name.str(), "Mirror ball");
  setup.Ok();
  EXPECT_EQ(show->Project().SwitchChannels[3].Name.str(), "Switch Channel 3");
  EXPECT_EQ(show->Project().SwitchChannels[3].OnValue, 0);
}

TEST(SwitchSetupTest, InvertedValuesAndSharedAddressesAreAccepted) {
  auto show = NewShow();
  show->Project().SwitchChannels[1].DmxChannel = 10;
  show->Project().SwitchChannels[1].Byte84 = 7;  // reserved bytes travel with the record
  SwitchSetup setup(*show);
  setup.Activate();
  // Off 255 with On 0 is accepted, and the 70-character name is cut to 64.
  setup.SetOffValue(255);
  setup.SetOnValue(0);
  setup.SetName(std::string(70, 'x'));
  // Channel 1's edits survive the switch to channel 2 and are stored by Ok. Ten Arrow(1) steps
  // give channel 2 the address 10 that channel 1 already uses, and both are kept.
  setup.Select(2);
  for (int i = 0; i < 10; ++i) setup.Arrow(1);
  setup.Dip(2);  // 10 -> 8
  setup.Dip(2);  // back to 10
  setup.Ok();
  const auto& sw = show->Project().SwitchChannels;
  EXPECT_EQ(sw[1].OffValue, 255);
  EXPECT_EQ(sw[1].OnValue, 0);
  EXPECT_EQ(sw[1].Name.str().size(), 64u);
  EXPECT_EQ(sw[1].Byte84, 7);
  EXPECT_EQ(sw[2].DmxChannel, 10);
  EXPECT_EQ(sw[1].DmxChannel, 10);
}
