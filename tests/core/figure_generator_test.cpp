// Figure generator: the figure formulas, the step limit, and the pad's point editing on a program.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "editor/figure_generator.h"
#include "editor_fixture.h"
#include "tool_run.h"

using namespace vdj;
using namespace vdjtest;

namespace {

// Channel 1 Tilt, 2 Pan, then the given function codes.
struct FigureFixture : Fixture {
  // The editor under test. It is built at the end of the constructor, once the device channels and
  // the current program are set, and each window test runs ScanDevice on it first.
  std::unique_ptr<FigureEditor> fig;
  // The default codes give channels 3, 4 and 5 the codes 5, 11 and 12. The strip tests below then
  // find strip slots 1 to 3 filled and slot 4 unused.
  explicit FigureFixture(std::vector<int> more = {5, 11, 12}) {
    // Two channels always come before the extra codes, so Tilt is channel 1 and Pan is channel 2
    // whatever vector is passed.
    Patch(1, 2 + static_cast<int>(more.size()));
    DeviceDefinition& def = show->Device(1);
    def.Channel(1).Function = 1;
    def.Channel(2).Function = 2;
    // Channel i + 3 takes more[i]. With {5, 3, 11, 12}, channels 3 to 6 get 5, 3, 11 and 12.
    for (std::size_t i = 0; i < more.size(); ++i) def.Channel(static_cast<int>(i) + 3).Function = more[i];
    // Entry 1 of CurrentProgram is set to 1 before the editor is made; the helpers below read and
    // write prog(1).
    run().CurrentProgram[1] = 1;
    fig = std::make_unique<FigureEditor>(*ed, 3);
  }
  // Writes the points as steps 1 to n, with x in channel 1 (Tilt) and y in channel 2 (Pan), each
  // narrowed to a byte. It then sets StepCount and EndStep to n together so program and run state
  // agree. Steps after n keep what they held.
  void Points(std::vector<FigurePoint> pts) {
    Program& p = prog(1);
    for (std::size_t i = 0; i < pts.size(); ++i) {
      p.StepValue(static_cast<int>(i) + 1, 1) = static_cast<u8>(pts[i].x);
      p.StepValue(static_cast<int>(i) + 1, 2) = static_cast<u8>(pts[i].y);
    }
    p.StepCount = static_cast<int>(pts.size());
    run().EndStep[1] = static_cast<u16>(pts.size());
  }
  // Reads step s back through the editor as {Tilt, Pan}, so every expectation below lists x first,
  // then y.
  FigurePoint At(int s) { return {fig->Tilt(s), fig->Pan(s)}; }
};

}  // namespace

// Each case gives the type, u, the four bar parameters, the expected points and the optional
// closing point, and N must equal the point count. In the type 2 case every point lies 124 from
// 127 on one axis: 127 + 124 = 251 and 127 - 124 = 3.
TEST(FigureFormulas, KnownFigures) {
  struct Case {
    int type, u;
    std::array<int, 4> p;
    std::vector<FigurePoint> points;
    std::optional<FigurePoint> closing;
  } cases[] = {
      {3, 1, {0, 0, 1, 0}, {{5, 5}, {250, 5}, {249, 250}, {5, 249}}, FigurePoint{5, 5}},
      {2, 4, {124, 124, 0, 0}, {{251, 127}, {127, 251}, {3, 127}, {127, 3}}, std::nullopt},
      {0, 4, {252, 125, 0, 0}, {{1, 127}, {85, 19}, {169, 235}, {253, 127}}, std::nullopt},
      {1, 3, {252, 125, 0, 0}, {{1, 2}, {127, 252}, {253, 2}}, std::nullopt},
      // the second half wraps: 259 and 384 are stored as 3 and 128
      {5, 2, {0, 0, 1, 0}, {{252, 128}, {127, 128}, {3, 128}, {128, 128}}, FigurePoint{253, 128}},
  };
  // One generator seeded with 1 is shared by all cases, so a type that draws from it sees a state
  // left by the cases before it.
  std::mt19937 rng(1);
  for (const Case& k : cases) {
    const FigurePoints f = ComputeFigure(k.type, k.u, k.p, rng);
    EXPECT_EQ(f.N, static_cast<int>(k.points.size())) << "type " << k.type;
    EXPECT_EQ(f.points, k.points) << "type " << k.type;
    EXPECT_EQ(f.closing, k.closing) << "type " << k.type;
  }
  // sin 30 is one half exactly, so 61.5 goes to the even 62
  EXPECT_EQ(ComputeFigure(2, 12, {123, 123, 0, 0}, rng).points[1], (FigurePoint{234, 189}));
}

// Types 7, 8 and 9 are fed each bar's start value and their startU. Each must give exactly startU
// points, keep every coordinate within 1 to 254 on both axes, and give a closing point.
TEST(FigureFormulas, ClampedTypesStayInsideThePad) {
  std::mt19937 rng(1);
  for (int type : {7, 8, 9}) {
    const FigureTypeInfo* info = FigureType(type);
    std::array<int, 4> p{};
    for (int k = 0; k < 4; ++k) p[k] = info->bars[k].start;
    const FigurePoints f = ComputeFigure(type, info->startU, p, rng);
    ASSERT_EQ(f.N, info->startU);
    for (const FigurePoint& pt : f.points) {
      EXPECT_GE(pt.x, 1);
      EXPECT_LE(pt.x, 254);
      EXPECT_GE(pt.y, 1);
      EXPECT_LE(pt.y, 254);
    }
    EXPECT_TRUE(f.closing.has_value());
  }
}

// u 5000 is above every type's limit, so each type must cap its count. N stays at or below 999 and
// equals FigureStepCount at FigureMaxU.
TEST(FigureFormulas, NoTypeWritesBeyondStep999) {
  std::mt19937 rng(1);
  for (int type = 0; type < kFigureTypes; ++type) {
    const FigurePoints f = ComputeFigure(type, 5000, {0, 0, 1, 0}, rng);
    EXPECT_LE(f.N, 999) << "type " << type;
    EXPECT_EQ(f.N, FigureStepCount(type, FigureMaxU(type)));
  }
  // For type 3, four points per unit gives 249 × 4 = 996, the EndStep the window test sees after
  // SetU(5000). For type 10, u + 1 points gives 998 + 1 = 999.
  EXPECT_EQ(FigureMaxU(3), 249);
  EXPECT_EQ(FigureMaxU(5), 499);
  EXPECT_EQ(FigureMaxU(10), 998);
}

// Type 10 is given empty braces for its parameters and still yields u + 1 points: 32 gives 33.
TEST(FigureFormulas, RandomGivesUPlusOnePoints) {
  std::mt19937 rng(1);
  EXPECT_EQ(ComputeFigure(10, 32, {}, rng).N, 33);
}

// Channels 3 to 6 carry codes 5, 3, 11 and 12. The scan fills strip slots in channel order and
// skips channel 4, so slots 1 to 3 get channels 3, 5 and 6, and slot 4 stays at -1.
TEST(FigureWindow, ScanFillsStripsWithSliderChannels) {
  FigureFixture f({5, 3, 11, 12});
  ASSERT_TRUE(f.fig->ScanDevice());
  EXPECT_EQ(f.fig->TiltChannel, 1);
  EXPECT_EQ(f.fig->PanChannel, 2);
  EXPECT_EQ(f.fig->SliderSlot[1].channel, 3);
  EXPECT_EQ(f.fig->SliderSlot[2].channel, 5);  // code 3 is no strip channel
  EXPECT_EQ(f.fig->SliderSlot[3].channel, 6);
  EXPECT_EQ(f.fig->SliderSlot[4].channel, -1);
}

// The device is widened to 16 channels and channels 1 to 12 all get code 5, which moves Tilt and
// Pan to channels 13 and 14. With twelve strip channels ahead of them the scan fails and Tag stays
// 0.
TEST(FigureWindow, TwelveSlotsHideALaterTiltChannel) {
  FigureFixture f(std::vector<int>(12, 5));
  DeviceDefinition& def = f.show->Device(1);
  def.ChannelCount = 16;
  for (int c = 1; c <= 12; ++c) def.Channel(c).Function = 5;
  def.Channel(13).Function = 1;
  def.Channel(14).Function = 2;
  EXPECT_FALSE(f.fig->ScanDevice());
  EXPECT_EQ(f.fig->Tag, 0);
}

// With {1}, channel 3 is Tilt. Making channel 2 Tilt as well leaves three Tilt channels and no
// Pan, so the scan refuses.
TEST(FigureWindow, TwoTiltChannelsWithoutPanDoNotOpen) {
  FigureFixture f({1});
  f.show->Device(1).Channel(2).Function = 1;
  EXPECT_FALSE(f.fig->ScanDevice());
}

// Type 3 sets U to 16 and writes 64 steps. The steps field, EndStep and StepCount all report 64,
// and the current step is back at 1.
TEST(FigureWindow, ChoosingATypeGeneratesWithStartValues) {
  FigureFixture f;
  f.fig->ScanDevice();
  // This value sits in a non-figure channel and is set before generation, to show that generation
  // leaves it alone.
  f.prog(1).StepValue(3, 3) = 77;
  f.fig->ChooseType(3);
  EXPECT_EQ(f.fig->U, 16);
  EXPECT_EQ(f.fig->StepsValue, "64");
  EXPECT_EQ(f.run().EndStep[1], 64);
  EXPECT_EQ(f.prog(1).StepCount, 64);
  EXPECT_EQ(f.run().CurrentStep[1], 1);
  EXPECT_EQ(f.prog(1).StepValue(3, 3), 77);  // other channels keep their values
  EXPECT_EQ(f.fig->Label(3), "F=1");
  EXPECT_EQ(f.fig->Label(1), "X=---");
  std::mt19937 rng(1);
  // A fresh generator with the same seed reproduces the figure. Its closing point is expected at
  // step 65, one past the 64 steps counted in EndStep.
  const FigurePoints want = ComputeFigure(3, 16, {0, 0, 1, 122}, rng);
  EXPECT_EQ(f.At(65), *want.closing);
  // 5000 is clamped to FigureMaxU(3) = 249, and 249 × 4 = 996 steps.
  f.fig->SetU(5000);
  EXPECT_EQ(f.fig->U, 249);
  EXPECT_EQ(f.run().EndStep[1], 996);

  // Type 10 shows 32 in the steps field but writes 33 steps, because it yields u + 1 points.
  f.fig->ChooseType(10);
  EXPECT_EQ(f.fig->StepsValue, "32");
  EXPECT_EQ(f.run().EndStep[1], 33);
}

// Memory has nothing to restore until Close, so at first Type stays -1. After Close it brings back
// type 2 with the bars at their start values, not the 50 set earlier, and disables itself again.
// The first point is (251, 127), as in the formula test.
TEST(FigureWindow, MemoryRecallsTheTypeUsedBeforeClosing) {
  FigureFixture f;
  f.fig->ScanDevice();
  f.fig->Memory();  // nothing remembered yet
  EXPECT_EQ(f.fig->Type, -1);
  f.fig->ChooseType(2);
  f.fig->SetBar(1, 50);
  f.fig->Close();
  EXPECT_TRUE(f.fig->MemoryEnabled);
  EXPECT_EQ(f.fig->Label(3), "Z=---");
  f.fig->Memory();
  EXPECT_EQ(f.fig->Type, 2);
  EXPECT_EQ(f.fig->Bar[1].start, 124);  // start values again
  EXPECT_FALSE(f.fig->MemoryEnabled);
  EXPECT_EQ(f.At(1), (FigurePoint{251, 127}));
}

// One Rotate maps (x, y) to (254 - y, x), so (10, 200) becomes (54, 10). Two give (254 - x, 254 -
// y), so (10, 200) becomes (244, 54). For (0, 255), 254 - 255 = -1 is stored as the byte 255.
TEST(FigureWindow, RotateTwiceTurnsHalfway) {
  FigureFixture f;
  f.fig->ScanDevice();
  f.Points({{0, 0}, {10, 200}, {254, 127}, {100, 5}});
  f.fig->Rotate();
  EXPECT_EQ(f.At(2), (FigurePoint{54, 10}));
  f.fig->Rotate();
  EXPECT_EQ(f.At(1), (FigurePoint{254, 254}));
  EXPECT_EQ(f.At(2), (FigurePoint{244, 54}));
  EXPECT_EQ(f.At(3), (FigurePoint{0, 127}));
  EXPECT_EQ(f.At(4), (FigurePoint{154, 249}));
  f.Points({{0, 255}});
  f.fig->Rotate();
  EXPECT_EQ(f.At(1), (FigurePoint{255, 0}));  // the byte of -1
}

// Mirror(1) takes every x to 255 - x and Mirror(2) every y to 255 - y, giving (254, 253), (252,
// 251) and (250, 249). The Move calls take 0-based indices and return the new index, or -1 when
// the point is already first or last.
TEST(FigureWindow, MirrorAndPointOrder) {
  FigureFixture f;
  f.fig->ScanDevice();
  f.Points({{1, 2}, {3, 4}, {5, 6}});
  f.prog(1).StepValue(1, 3) = 9;
  f.fig->Mirror(1);
  EXPECT_EQ(f.At(1), (FigurePoint{254, 2}));
  f.fig->Mirror(2);
  EXPECT_EQ(f.At(3), (FigurePoint{250, 249}));
  EXPECT_EQ(f.fig->MoveEarlier(1), 0);
  EXPECT_EQ(f.At(1), (FigurePoint{252, 251}));
  EXPECT_EQ(f.prog(1).StepValue(1, 3), 9);  // only Tilt and Pan move
  EXPECT_EQ(f.fig->MoveEarlier(0), -1);
  EXPECT_EQ(f.fig->MoveLater(2), -1);
  // After the earlier swap the points are (252, 251), (254, 253) and (250, 249). Moving index 1
  // later puts (254, 253) at step 3.
  EXPECT_EQ(f.fig->MoveLater(1), 2);
  EXPECT_EQ(f.At(3), (FigurePoint{254, 253}));
  // Each StepList entry holds the 1-based step number followed by x and y.
  EXPECT_EQ(f.fig->StepList()[0], "1 x: 252 y: 251");
}

// Pad y is 255 minus the stored value, so (104, 159) lies 4 from (100, 100) on both axes. The
// first Move in mode 2 only picks point 1. Later moves store the position clamped to 0..255: (300,
// -40) gives 255 and 295, kept as 255; (-5, 400) gives 0 and 0. ButtonUp drops the pick.
TEST(FigureWindow, MovingBeyondThePadStoresTheEdge) {
  FigureFixture f;
  f.fig->ScanDevice();
  f.Points({{100, 100}, {200, 200}});
  f.fig->EditMode = 2;
  f.fig->SelectedPoint = -1;
  f.fig->Move(104, 255 - 96);  // within 6: picks the point, does not move it
  EXPECT_EQ(f.fig->SelectedPoint, 1);
  EXPECT_EQ(f.At(1), (FigurePoint{100, 100}));
  f.fig->Move(300, -40);
  EXPECT_EQ(f.At(1), (FigurePoint{255, 255}));
  f.fig->Move(-5, 400);
  EXPECT_EQ(f.At(1), (FigurePoint{0, 0}));
  EXPECT_EQ(f.run().CurrentStep[1], 1);
  f.fig->ButtonUp();
  EXPECT_EQ(f.fig->SelectedPoint, -1);
}

// Pad (50, 205) is stored (50, 50), which reaches both (50, 50) and (51, 51), so two are removed.
// The rest close up, step 5 is cleared, and current step 6 falls back to the new end, 4. In the
// second list, (51, 51) moves up into step 2 and is not tested again.
TEST(FigureWindow, DelRemovesEveryHitButNotTheNeighbourThatMovedUp) {
  FigureFixture f;
  f.fig->ScanDevice();
  f.Points({{10, 10}, {50, 50}, {90, 90}, {130, 130}, {51, 51}, {200, 200}});
  f.run().CurrentStep[1] = 6;
  EXPECT_EQ(f.fig->Delete(50, 205), 2);
  EXPECT_EQ(f.run().EndStep[1], 4);
  EXPECT_EQ(f.prog(1).StepCount, 4);
  EXPECT_EQ(f.At(2), (FigurePoint{90, 90}));
  EXPECT_EQ(f.At(4), (FigurePoint{200, 200}));
  EXPECT_EQ(f.At(5), (FigurePoint{0, 0}));
  EXPECT_EQ(f.run().CurrentStep[1], 4);

  f.Points({{10, 10}, {50, 50}, {51, 51}});
  EXPECT_EQ(f.fig->Delete(50, 205), 1);
  EXPECT_EQ(f.At(2), (FigurePoint{51, 51}));
}

// Steps 1 and 3 are both within reach. Select takes the higher, 3, and makes it the current step.
// A miss returns false and keeps the selection, and in mode 4 ButtonUp keeps it too.
TEST(FigureWindow, SelTakesTheHighestHit) {
  FigureFixture f;
  f.fig->ScanDevice();
  f.Points({{50, 50}, {90, 90}, {51, 51}});
  f.fig->EditMode = 4;
  EXPECT_TRUE(f.fig->Select(50, 205));
  EXPECT_EQ(f.fig->SelectedPoint, 3);
  EXPECT_EQ(f.run().CurrentStep[1], 3);
  EXPECT_FALSE(f.fig->Select(0, 0));
  EXPECT_EQ(f.fig->SelectedPoint, 3);
  f.fig->ButtonUp();
  EXPECT_EQ(f.fig->SelectedPoint, 3);  // Sel keeps it
}

// With EndStep 0, Paint appends step 1 and copies step 0's other channels into it, so channel 3
// carries 42. Pad (20, 30) is stored as (20, 255 - 30 = 225), becomes current, and Tilt reaches
// ChannelTarget. With 999 steps, Paint adds nothing and reports IDS_7 once.
TEST(FigureWindow, PaintOnAnEmptyProgramCopiesStepZero) {
  FigureFixture f;
  f.fig->ScanDevice();
  f.prog(1).StepValue(0, 3) = 42;
  f.run().EndStep[1] = 0;
  f.fig->Paint(20, 30, f.prompt);
  EXPECT_EQ(f.run().EndStep[1], 1);
  EXPECT_EQ(f.run().CurrentStep[1], 1);
  EXPECT_EQ(f.At(1), (FigurePoint{20, 225}));
  EXPECT_EQ(f.prog(1).StepValue(1, 3), 42);
  EXPECT_EQ(f.run().ChannelTarget[1][1], 20);  // refreshed

  f.Points(std::vector<FigurePoint>(999));
  f.fig->Paint(1, 1, f.prompt);
  ASSERT_EQ(f.prompt.told.size(), 1u);
  EXPECT_EQ(f.prompt.told[0], EditorTextId::IDS_7);
  EXPECT_EQ(f.run().EndStep[1], 999);
}

// Strip slot 1 is channel 3, which gets two ranges. SetStrip returns the Picture of the range
// holding the value, so 150 gives 6. The value goes only to current step 2; ApplyStripsToFollowing
// then copies it to later steps only. Slot 4 has no channel, so it returns -1.
TEST(FigureWindow, StripsWriteTheStepAndFollowingSteps) {
  FigureFixture f;
  f.fig->ScanDevice();
  f.Points({{1, 1}, {2, 2}, {3, 3}});
  ChannelDefinition& ch = f.show->Device(1).Channel(3);
  ch.RangeCount = 2;
  ch.Ranges[1] = {};
  ch.Ranges[1].From = 0, ch.Ranges[1].To = 99, ch.Ranges[1].Picture = 4;
  ch.Ranges[2] = {};
  ch.Ranges[2].From = 100, ch.Ranges[2].To = 255, ch.Ranges[2].Picture = 6;
  f.run().CurrentStep[1] = 2;
  EXPECT_EQ(f.fig->SetStrip(1, 150), 6);
  EXPECT_EQ(f.prog(1).StepValue(2, 3), 150);
  EXPECT_EQ(f.prog(1).StepValue(3, 3), 0);
  f.fig->SelectedPoint = 2;
  f.fig->ApplyStripsToFollowing();
  EXPECT_EQ(f.prog(1).StepValue(3, 3), 150);
  EXPECT_EQ(f.prog(1).StepValue(1, 3), 0);
  EXPECT_EQ(f.fig->SetStrip(4, 10), -1);  // unused strip
}

// The queued false makes the first ClearProgram return false and keep both steps. The second
// returns true, sets EndStep to 0, and step 2 then reads (0, 0).
TEST(FigureWindow, ClearAsksAndEmptiesTheProgram) {
  FigureFixture f;
  f.fig->ScanDevice();
  f.Points({{1, 1}, {2, 2}});
  f.prompt.answers = {false};
  EXPECT_FALSE(f.fig->ClearProgram(f.prompt));
  EXPECT_EQ(f.run().EndStep[1], 2);
  EXPECT_TRUE(f.fig->ClearProgram(f.prompt));
  EXPECT_EQ(f.run().EndStep[1], 0);
  EXPECT_EQ(f.At(2), (FigurePoint{0, 0}));
}

// The tool prints the same results as JSON: N, the points as [x, y] pairs, and closing, which is
// null for type 2. Type 10 with u 32 and --seed again gives 33 points.
TEST(ToolFigure, PrintsThePointsOfTheCoreFormulas) {
  ToolRun r = RunTool("figure 3 1 0 0 1 0");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "{\"N\":4,\"points\":[[5,5],[250,5],[249,250],[5,249]],\"closing\":[5,5]}\n");
  r = RunTool("figure 2 4 124 124 0 0");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_TRUE(j["closing"].is_null());
  EXPECT_EQ(j["points"][1], nlohmann::json({127, 251}));
  r = RunTool("figure 10 32 0 0 0 0 --seed 4");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(nlohmann::json::parse(r.out)["points"].size(), 33u);
}

// Each argument set must exit non-zero with output containing "vdj-tool figure:". The first asks
// type 3 for u 250, one above FigureMaxU(3) = 249. The last passes two of the four parameters.
TEST(ToolFigure, RefusesCountsThatWouldPassStep999) {
  for (const char* args : {"figure 3 250 0 0 1 0", "figure 0 3 0 0 0 0", "figure 11 4 0 0 0 0", "figure 2 4 1 2"}) {
    const ToolRun r = RunTool(args);
    EXPECT_NE(r.status, 0) << args;
    EXPECT_NE(r.out.find("vdj-tool figure:"), std::string::npos) << r.out;
  }
}
