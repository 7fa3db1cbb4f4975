// Frame engine: slider paths, fades, curves, switches, fog, devices, link, output bounds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "console/startup.h"
#include "engine/curves.h"
#include "engine/engine.h"
#include "engine/output_refresh.h"

using namespace vdj;

namespace {

// Keeps every SendData call in order, for counting and bounding emitted channels, and the latest
// value per channel.
class Recorder : public OutputSink {
 public:
  void SendData(int channel, int value) override {
    calls.push_back({channel, value});
    last[channel] = value;
  }
  std::vector<std::pair<int, int>> calls;
  std::map<int, int> last;
};

// Each test gets a new project, a group program library and ShowStartup before the engine is built
// with the recorder attached; table tests call SetUp again per case to start from a fresh show.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    engine = std::make_unique<Engine>(*show);
    engine->AddOutput(&out);
  }
  ProjectRecord& P() { return show->Project(); }
  ConsoleState& Con() { return show->Console; }
  SliderRunState& S() { return show->Sliders; }
  DeviceRunState& Dev() { return show->Devices; }
  // Reads the engine's own universe, indexed by DMX channel 1..512.
  int U(int ch) const { return show->Output.Universe[ch]; }

  // Channel 0 leaves a slider unpatched.
  void PatchSlider(int i, int channel, int group) {
    P().Sliders[i].DmxChannel = channel;
    P().Sliders[i].Group = static_cast<u8>(group);
  }
  // A running device in slot d whose channels carry the given function codes.
  void PatchDevice(int d, int start, std::vector<int> functions, bool active = true) {
    DeviceDefinition& def = show->Device(d);
    def.ChannelCount = static_cast<int>(functions.size());
    for (int c = 1; c <= def.ChannelCount; ++c) {
      def.Channel(c).Function = functions[static_cast<std::size_t>(c - 1)];
      def.Channel(c).Active = active ? 1 : 0;
    }
    P().DeviceSlots[d].DmxStart = start;
    P().DeviceSlots[d].Running = 1;
    P().DeviceSlots[d].TiltRange = 30;
    P().DeviceSlots[d].PanRange = 30;
    Dev().XAxisFlag[d] = 1;
    Dev().YAxisFlag[d] = 1;
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) engine->Tick();
  }

  std::unique_ptr<Show> show;
  std::unique_ptr<Engine> engine;
  Recorder out;
};

// NaN rounds to 0, and TruncSat saturates 1e30 to the largest int.
TEST(Rounding, HalvesGoToEvenAndTruncCutsTowardZero) {
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  EXPECT_EQ(RoundHalfEven(-1.5), -2);
  EXPECT_EQ(RoundHalfEven(2.6), 3);
  EXPECT_EQ(TruncSat(-2.7), -2);
  EXPECT_EQ(TruncSat(2.7), 2);
  EXPECT_EQ(TruncSat(1e30), 2147483647);
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
}

struct CurveCase {
  int curve, v, expected;
};

// Effect 0 passes values through unchanged, as does any effect past the table, such as 17.
TEST(Curves, GroupCurveAtSamplePoints) {
  const CurveCase cases[] = {
      {0, 100, 100}, {1, 126, 0},   {1, 127, 255}, {2, 63, 96},   {2, 200, 241}, {3, 100, 47},
      {4, 100, 85},  {5, 100, 64},  {5, 200, 247}, {6, 255, 0},   {6, 100, 241}, {7, 200, 0},
      {7, 64, 221},  {8, 100, 160}, {8, 200, 0},   {9, 5, 0},     {9, 6, 255},   {9, 95, 255},
      {9, 96, 0},    {10, 63, 255}, {10, 64, 0},   {11, 5, 62},   {12, 200, 194}, {13, 63, 188},
      {13, 128, 0},  {14, 100, 161}, {15, 128, 134}, {15, 255, 255}, {16, 64, 52}, {16, 255, 255},
      {17, 77, 77},  // beyond the table: passed through
  };
  for (const auto& c : cases) EXPECT_EQ(GroupCurve(c.curve, c.v), c.expected) << "effect " << c.curve << " v " << c.v;
}

// Curves 0 and 16 pass values through; curve 15 takes the low byte of the last argument, so 0x1C8
// gives 0xC8.
TEST(Curves, DimmerResponseAtSamplePoints) {
  const CurveCase cases[] = {
      {1, 100, 100}, {2, 126, 0},   {2, 127, 255}, {3, 63, 96},  {4, 100, 47},  {5, 100, 160},
      {6, 64, 221},  {7, 100, 241}, {8, 63, 255},  {8, 64, 0},   {9, 95, 255},  {9, 96, 0},
      {10, 127, 255}, {10, 128, 0}, {11, 191, 255}, {11, 192, 0}, {12, 5, 0},   {12, 6, 255},
      {13, 128, 134}, {14, 64, 52}, {0, 90, 90},   {16, 90, 90},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DimmerResponse(c.curve, c.v, 255, 0), c.expected) << "curve " << c.curve << " v " << c.v;
  EXPECT_EQ(DimmerResponse(15, 10, 255, 0x1C8), 0xC8) << "curve 15 is the low byte of the target";
}

struct SliderCase {
  const char* name;
  int group;
  bool standby, blackout, noBlackout, groupOn, manualOn, flash;
  int manualLevel, audioBand, master, expected;
};

// The level 20000 is in hundredths, so 200; master 128 gives 200 x 128 / 255 = 100.4, sent as 100;
// audio band 2 reads 300, whose low byte is 44, and 44 x 128 / 255 gives 22.
TEST_F(EngineTest, SliderMatrix) {
  const SliderCase cases[] = {
      // name, group, standby, blackout, noBlackout, groupOn, manual, flash, manualLevel, band, master, expected
      {"live", 1, false, false, false, true, false, false, 0, 0, 255, 200},
      {"master scales", 1, false, false, false, true, false, false, 0, 0, 128, 100},
      {"standby", 1, true, false, false, true, false, false, 0, 0, 255, 0},
      {"blackout", 1, false, true, false, true, false, false, 0, 0, 255, 0},
      {"blackout exempt", 1, false, true, true, true, false, false, 0, 0, 255, 200},
      {"group off", 1, false, false, false, false, false, false, 0, 0, 255, 0},
      {"manual ignores master and group", 1, false, false, false, false, true, false, 77, 0, 128, 77},
      {"manual in standby", 1, true, false, false, true, true, false, 77, 0, 255, 0},
      {"flash in standby, scaled", 1, true, false, false, false, false, true, 0, 0, 128, 128},
      {"flash under manual sends raw", 1, false, false, false, true, true, true, 10, 0, 128, 255},
      {"audio band", 1, false, false, false, false, false, false, 0, 2, 255, 44},
      {"audio band scaled", 1, false, false, false, false, false, false, 0, 2, 128, 22},
      {"audio band in blackout", 1, false, true, false, true, false, false, 0, 2, 255, 0},
      {"audio band in standby", 1, true, false, false, true, false, false, 0, 2, 255, 0},
      {"free group automatic", 4, false, false, false, true, false, false, 0, 0, 255, 0},
      {"free group flash", 4, false, false, false, true, false, true, 0, 0, 255, 255},
      {"free group audio", 4, false, false, false, true, false, false, 0, 2, 255, 44},
      {"free group manual", 4, false, false, false, true, true, false, 90, 0, 255, 90},
      {"group 0 flash has master 0", 0, false, false, false, true, false, true, 0, 0, 255, 0},
      {"group 0 manual", 0, false, false, false, true, true, false, 90, 0, 255, 90},
  };
  for (const auto& c : cases) {
    SetUp();
    PatchSlider(1, 10, c.group);
    Con().StandbyOn = c.standby;
    Con().BlackoutOn = c.blackout;
    P().SliderNoBlackout(1) = c.noBlackout;
    // Only groups 1..3 have console switches and masters written; groups 0 and 4 are left as
    // startup set them.
    if (c.group >= 1 && c.group <= 3) {
      Con().GroupOn[c.group] = c.groupOn;
      Con().GroupMaster[c.group] = static_cast<u8>(c.master);
    }
    S().SliderLevel100[1] = 20000;
    S().SliderManualOn[1] = c.manualOn;
    S().SliderManualLevel[1] = static_cast<u8>(c.manualLevel);
    S().SliderFlash[1] = c.flash;
    S().SliderAudioBand[1] = c.audioBand;
    Con().AudioAnalogLevel[2] = 300;  // the low byte, 44, is the level
    engine->Tick();
    EXPECT_EQ(U(10), c.expected) << c.name;
    EXPECT_EQ(out.last[10], c.expected) << c.name;
  }
}

TEST_F(EngineTest, UnpatchedSliderSwitchAndFogSendNothing) {
  P().Sliders[1].Group = 1;
  Con().GroupOn[1] = 1;
  S().SliderLevel100[1] = 25500;
  P().SwitchChannels[1].OnValue = 255;
  Con().SwitchState[1] = 1;
  P().Fog.FogChannelCount = 0;
  P().Fog.FogFirstChannel = 5;
  Con().StandbyOn = 0;
  engine->Tick();
  EXPECT_TRUE(out.calls.empty());
}

// Twenty-five ticks of 510 reach 12750 and fifty reach 25500 exactly; the fade then holds at its
// target instead of overshooting.
TEST_F(EngineTest, FadeMovesByRoundedStepAndStopsAtTarget) {
  PatchSlider(1, 1, 1);
  Con().StandbyOn = 0;
  Con().GroupOn[1] = 1;
  Con().GroupFade[1] = 1;
  Con().GroupSpeed[1] = 50;  // factor 510
  S().SliderLevel100[1] = 25500;
  S().SliderFadeRate[1] = 1.0;
  engine->Tick();
  EXPECT_EQ(S().SliderCurrent100[1], 510);
  Ticks(24);
  EXPECT_EQ(S().SliderCurrent100[1], 12750);
  EXPECT_EQ(U(1), 127);
  Ticks(25);
  EXPECT_EQ(S().SliderCurrent100[1], 25500);
  Ticks(3);
  EXPECT_EQ(S().SliderCurrent100[1], 25500);
  EXPECT_EQ(U(1), 255);
  // Switching the group off fades back down the same way.
  Con().GroupOn[1] = 0;
  engine->Tick();
  EXPECT_EQ(S().SliderCurrent100[1], 25500 - 510);
}

// At speed 25500 the factor is 1, so rate 1.5 moves 2 per tick and three ticks give 6.
TEST_F(EngineTest, FadeFactorOneAtSpeed25500RoundsHalfStepsToEven) {
  PatchSlider(1, 1, 1);
  PatchSlider(2, 2, 1);
  Con().StandbyOn = 0;
  Con().GroupOn[1] = 1;
  Con().GroupFade[1] = 1;
  Con().GroupSpeed[1] = 25500;
  S().SliderLevel100[1] = S().SliderLevel100[2] = 1000;
  S().SliderFadeRate[1] = 0.5;  // rounds to 0: never moves
  S().SliderFadeRate[2] = 1.5;  // rounds to 2
  Ticks(3);
  EXPECT_EQ(S().SliderCurrent100[1], 0);
  EXPECT_EQ(S().SliderCurrent100[2], 6);
}

// Effect 2 maps 63 to 96, the same point as the GroupCurve table, while the raw value stays 63.
TEST_F(EngineTest, FadeShapesWithGroupEffectButRawStaysLinear) {
  PatchSlider(1, 1, 1);
  Con().StandbyOn = 0;
  Con().GroupOn[1] = 1;
  Con().GroupFade[1] = 1;
  Con().GroupEffect[1] = 2;
  S().SliderLevel100[1] = 6300;
  S().SliderCurrent100[1] = 6300;
  engine->Tick();
  EXPECT_EQ(S().SliderOutRaw[1], 63);
  EXPECT_EQ(S().SliderOutShaped[1], 96);
  EXPECT_EQ(U(1), 96);
}

// With SwitchStandby set, a switch keeps its on value through standby; without it standby sends 0,
// and an off switch sends OffValue.
TEST_F(EngineTest, SwitchChannelsAndTheStandbyOption) {
  P().SwitchChannels[1].DmxChannel = 20;
  P().SwitchChannels[1].OnValue = 200;
  P().SwitchChannels[1].OffValue = 30;
  Con().SwitchState[1] = 1;
  Con().StandbyOn = 1;
  show->Options.SwitchStandby = 1;
  engine->Tick();
  EXPECT_EQ(U(20), 200);
  show->Options.SwitchStandby = 0;
  engine->Tick();
  EXPECT_EQ(U(20), 0);
  Con().StandbyOn = 0;
  Con().SwitchState[1] = 0;
  engine->Tick();
  EXPECT_EQ(U(20), 30);
}

// Columns hold col x 10. Inactive fog uses phase 1 (10, 20), active phase 2 (60, 70), phase-on
// phase 3 (110, 120), and burst phase 4 (160, 170) even while inactive; standby sends 0.
TEST_F(EngineTest, FogPhases) {
  FogRecord& fog = P().Fog;
  fog.FogFirstChannel = 100;
  fog.FogChannelCount = 2;
  for (int col = 1; col <= 20; ++col) fog.FogValues[3][col] = col * 10;  // phase q, channel c: 5(q-1)+c
  Con().FogProgram = 3;
  Con().StandbyOn = 0;
  struct {
    bool active, phaseOn, burst;
    int expected1, expected2;
  } cases[] = {
      {false, false, false, 10, 20},  {true, false, false, 60, 70},  {true, true, false, 110, 120},
      {true, true, true, 160, 170},   {false, false, true, 160, 170},
  };
  for (const auto& c : cases) {
    Con().FogActive = c.active;
    Con().FogPhaseOn = c.phaseOn;
    Con().FogBurst = c.burst;
    engine->Tick();
    EXPECT_EQ(U(100), c.expected1);
    EXPECT_EQ(U(101), c.expected2);
  }
  Con().StandbyOn = 1;
  engine->Tick();
  EXPECT_EQ(U(100), 0);
}

// With no outputs the universe stays at zero even for a live slider, while fog still reaches the
// visualiser universe.
TEST_F(EngineTest, WithoutOutputsOnlyFogReachesTheVisualiser) {
  engine->ClearOutputs();
  PatchSlider(1, 1, 1);
  Con().GroupOn[1] = 1;
  S().SliderLevel100[1] = 25500;
  P().Fog.FogFirstChannel = 50;
  P().Fog.FogChannelCount = 1;
  P().Fog.FogValues[1][1] = 99;
  Con().StandbyOn = 0;
  show->Output.VisualiserOn = 1;
  engine->Tick();
  for (int ch = 1; ch <= 512; ++ch) ASSERT_EQ(U(ch), 0) << ch;
  EXPECT_EQ(show->Output.VisualiserUniverse[50], 99);
  EXPECT_EQ(show->Output.VisualiserUniverse[1], 0);
}

// Range 130 holds the centre 32767, which is 127 x 256 + 255; range 80 gives 48896, which is 191 x
// 256 + 0; axis flag 0 inverts both bytes.
TEST_F(EngineTest, TiltRangeScalingAndAxisFlags) {
  struct {
    int range;
    float position;
    int axis, hi, fine;
  } cases[] = {
      {30, 0, 1, 0, 0},          // full travel
      {30, 65025, 1, 254, 1},
      {130, 0, 1, 127, 255},     // stays at the centre, 32767
      {130, 65025, 1, 127, 255},
      {80, 65025, 1, 191, 0},    // 65025 x 0.5 + 32767 - 16383.5 = 48896
      {30, 65025, 0, 255 - 254, 255 - 1},
  };
  for (const auto& c : cases) {
    SetUp();
    PatchDevice(1, 1, {1, 3});
    P().DeviceSlots[1].TiltRange = c.range;
    Dev().XAxisFlag[1] = static_cast<u8>(c.axis);
    Dev().ChannelTarget16[1][1] = c.position;
    Con().StandbyOn = 0;
    engine->Tick();
    EXPECT_EQ(U(1), c.hi) << "range " << c.range << " position " << c.position;
    EXPECT_EQ(U(2), c.fine) << "range " << c.range << " position " << c.position;
    EXPECT_EQ(Dev().ChannelTarget[1][1], static_cast<int>(c.position) >> 8) << "unsmoothed Tilt writes its target";
  }
}

// 65025 is 254 x 256 + 1, so device 2 sends 254 then fine byte 1, while device 1's fine channel
// comes first and sends 0.
TEST_F(EngineTest, FineChannelNeedsItsCoarseChannelEarlierInTheDevice) {
  PatchDevice(1, 1, {4, 2});  // Pan fine before Pan
  PatchDevice(2, 10, {2, 4});
  Dev().ChannelTarget16[1][2] = 65025;
  Dev().ChannelTarget16[2][1] = 65025;
  Con().StandbyOn = 0;
  Ticks(2);
  EXPECT_EQ(U(1), 0) << "no Pan computed before it in this device";
  EXPECT_EQ(U(2), 254);
  EXPECT_EQ(U(10), 254);
  EXPECT_EQ(U(11), 1);
}

// Mode 2 channels read their link source from the universe as it stands at that point in the tick:
// slider channel 300 already carries 123 (12300 / 100), device 2's channel 200 is still 0.
TEST_F(EngineTest, LinkRepeatsChannelsEmittedEarlierInTheTick) {
  PatchSlider(1, 300, 1);
  Con().GroupOn[1] = 1;
  S().SliderLevel100[1] = 12300;
  PatchDevice(1, 1, {8, 8});
  PatchDevice(2, 200, {8});
  Dev().ChannelTarget[2][1] = 66;
  P().DeviceSlots[1].ChannelPatch[1].LinkSource = 300;  // slider: emitted before the devices
  P().DeviceSlots[1].ChannelPatch[2].LinkSource = 200;  // device 2: emitted after device 1
  Dev().ChannelMode[1][1] = Dev().ChannelMode[1][2] = 2;
  Dev().ChannelTarget[1][1] = 9;
  Con().StandbyOn = 0;
  engine->Tick();
  EXPECT_EQ(U(1), 123);
  EXPECT_EQ(U(2), 0);
  EXPECT_EQ(U(200), 66);
  EXPECT_EQ(Dev().ChannelTarget[1][1], 0);
  EXPECT_EQ(Dev().ChannelOutput[1][1], 123);
  // A link outside the universe reads nothing rather than memory beyond it.
  P().DeviceSlots[1].ChannelPatch[1].LinkSource = 100000;
  engine->Tick();
  EXPECT_EQ(U(1), 0);
}

// Standby or a stopped slot sends each channel's default when DeviceDefaultsOn is set and 0
// otherwise; a running slot sends its target.
TEST_F(EngineTest, StoppedDevicesAndStandbySendDefaultsOrZero) {
  PatchDevice(1, 1, {5, 8});
  Dev().ChannelDefault[1][1] = 40;
  Dev().ChannelDefault[1][2] = 50;
  Dev().ChannelTarget[1][1] = 200;
  show->Options.DeviceDefaultsOn = 1;
  Con().StandbyOn = 1;
  engine->Tick();
  EXPECT_EQ(U(1), 40);
  EXPECT_EQ(U(2), 50);
  show->Options.DeviceDefaultsOn = 0;
  engine->Tick();
  EXPECT_EQ(U(1), 0);
  Con().StandbyOn = 0;
  P().DeviceSlots[1].Running = 0;
  show->Options.DeviceDefaultsOn = 1;
  engine->Tick();
  EXPECT_EQ(U(1), 40);
  P().DeviceSlots[1].Running = 1;
  engine->Tick();
  EXPECT_EQ(U(1), 200);
}

// At speed 100 each tick moves a hundredth of the way: ten ticks reach 655.36 of 65536 and 2.55 of
// 255, which leaves 2 on the wire; curve 12 keeps the dimmer at 0 until the level passes 5.
TEST_F(EngineTest, SmoothingGlidesAndAppliesTheDimmerCurve) {
  PatchDevice(1, 1, {1, 5, 8});
  DeviceSlot& slot = P().DeviceSlots[1];
  slot.Smooth = 1;
  slot.Speed = 100;  // about 1000 ticks to any target
  Dev().ChannelTarget16[1][1] = 65025;
  Dev().ChannelTarget[1][2] = 255;
  Dev().ChannelTarget[1][3] = 255;
  Dev().DimmerCurve[1] = 12;  // 255 above 5
  Con().StandbyOn = 0;
  Ticks(10);
  EXPECT_NEAR(Dev().ChannelPosition16[1][1], 655.36, 0.01);
  EXPECT_NEAR(Dev().ChannelCurrent[1][2], 2.55, 0.001);
  EXPECT_EQ(U(3), 2);
  EXPECT_EQ(U(2), 0) << "dimmer curve 12 is off up to 5";
  Ticks(20);
  EXPECT_EQ(U(2), 255);
  Ticks(1000);
  EXPECT_EQ(U(1), 254);
  EXPECT_EQ(U(3), 255);
  // An inactive channel ignores Blend Time and jumps.
  show->Device(1).Channel(3).Active = 0;
  Dev().ChannelTarget[1][3] = 10;
  engine->Tick();
  EXPECT_EQ(U(3), 10);
}

// With both speeds at 0 the tilt position must stay a number, and the plain channel must still
// blend.
TEST_F(EngineTest, SpeedZeroDoesNotPoisonTheChannels) {
  PatchDevice(1, 1, {1, 8});
  P().DeviceSlots[1].Smooth = 1;
  P().DeviceSlots[1].Speed = 0;
  Dev().ChannelSpeed[1][1] = 0;
  Dev().ChannelTarget16[1][1] = 30000;
  Dev().ChannelTarget[1][2] = 90;
  Con().StandbyOn = 0;
  engine->Tick();
  EXPECT_FALSE(std::isnan(Dev().ChannelPosition16[1][1]));
  EXPECT_EQ(U(2), 25) << "blends at the fastest speed, 1";
}

// Starting at 500, a 32-channel device would end at 531; only channels 500..512 are sent, 13
// calls, and channel 512 carries channel 13's target of 13.
TEST_F(EngineTest, DeviceRunningPastChannel512LosesItsUpperChannels) {
  PatchDevice(1, 500, std::vector<int>(32, 8));
  for (int c = 1; c <= 32; ++c) Dev().ChannelTarget[1][c] = static_cast<u16>(c);
  Con().StandbyOn = 0;
  engine->Tick();
  EXPECT_EQ(U(500), 1);
  EXPECT_EQ(U(512), 13);
  for (const auto& [ch, v] : out.calls) EXPECT_LE(ch, 512);
  EXPECT_EQ(out.calls.size(), 13u);
}

// Group 9, audio band 7, fog program 0, fog channels past 512, 99 channels and huge tilt values
// must all stay within bounds; the last channel sent is 36, because the count is cut to 32.
TEST_F(EngineTest, DamagedTablesStayInBounds) {
  PatchSlider(1, 1, 9);  // no such group
  S().SliderAudioBand[1] = 7;
  S().SliderFlash[1] = 1;
  Con().FogProgram = 0;
  P().Fog.FogFirstChannel = 510;
  P().Fog.FogChannelCount = 40;
  PatchDevice(1, 5, {1});
  show->Device(1).ChannelCount = 99;
  P().DeviceSlots[1].TiltRange = -1000000;
  Dev().ChannelTarget16[1][1] = 1e30f;
  Con().StandbyOn = 0;
  engine->Tick();
  EXPECT_EQ(U(1), 0);
  EXPECT_EQ(U(510), 0);
  EXPECT_EQ(out.calls.back().first, 5 + 31) << "channel count is cut to 32";
}

// ShowStartup turns standby on and sets the group's patched sliders from the first two levels in
// slot order, times 100; slider 7 is unpatched and skipped.
TEST_F(EngineTest, StartupOpensInStandbyWithGroupLevelsFromStepOne) {
  PatchSlider(2, 2, 1);
  PatchSlider(5, 5, 1);
  PatchSlider(7, 0, 1);  // unpatched: not a member
  RunLightProgram& prog = show->Library().Program(2, 1);
  prog.Level(1, 1) = 11;
  prog.Level(1, 2) = 22;
  prog.StepCount = 4;
  Con().StandbyOn = 0;
  ShowStartup(*show);
  EXPECT_EQ(Con().StandbyOn, 1);
  EXPECT_EQ(S().SliderLevel100[2], 1100);
  EXPECT_EQ(S().SliderLevel100[5], 2200);
  EXPECT_EQ(Con().GroupStepCount[1], 4);
  EXPECT_EQ(Con().GroupMaster[1], 255);
  EXPECT_EQ(Con().GroupSpeed[2], 50);
  EXPECT_EQ(P().DeviceSlots[3].Speed, 25);
  EXPECT_EQ(Dev().ChannelSpeed[32][32], 255);
}

}  // namespace

namespace {

// Records what OutputRefresh pushes to the screen; the two flags stand in for the controller and
// fader windows being visible.
class RefreshLog : public RefreshView {
 public:
  bool controller = false, fader = true;
  std::map<int, int> live, slider, meter;
  bool ControllerVisible() const override { return controller; }
  void ShowLiveValue(int ch, int pos) override { live[ch] = pos; }
  bool FaderVisible() const override { return fader; }
  void SetFaderSlider(int i, int v) override { slider[i] = v; }
  void SetFaderMeter(int i, int v, int) override { meter[i] = v; }
};

// Master 128 scales 255 to 128 on knob and meter; the manual slider's knob is left alone while its
// meter shows 200; the device channel's live value is 255 minus 10.6 rounded to 11.
TEST_F(EngineTest, RefreshMirrorsLevelsScaledByMasterExceptManual) {
  PatchSlider(1, 1, 1);
  PatchSlider(2, 2, 1);
  Con().StandbyOn = 0;
  Con().GroupOn[1] = 1;
  Con().GroupMaster[1] = 128;
  S().SliderLevel100[1] = 25500;
  S().SliderManualOn[2] = 1;
  S().SliderManualLevel[2] = 200;
  Dev().ChannelCurrent[1][3] = 10.6f;
  engine->Tick();
  RefreshLog view;
  view.controller = true;
  OutputRefresh(*show, view);
  EXPECT_EQ(view.slider[1], 128);
  EXPECT_EQ(view.meter[1], 128);
  EXPECT_EQ(view.slider.count(2), 0u) << "a manual slider keeps its knob";
  EXPECT_EQ(view.meter[2], 200);
  EXPECT_EQ(view.live[3], 255 - 11);
  // Hidden fader window: only manual meters are set.
  RefreshLog hidden;
  hidden.fader = false;
  OutputRefresh(*show, hidden);
  EXPECT_TRUE(hidden.slider.empty());
  EXPECT_EQ(hidden.meter.size(), 1u);
  EXPECT_TRUE(hidden.live.empty());
}

}  // namespace
