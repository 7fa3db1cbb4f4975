// Programs and steps, stepping, device clock, DIP switches and text rules of the controller core.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>

#include "console/startup.h"
#include "editor/device_clock.h"
#include "editor/dip_switches.h"
#include "editor/program_editor.h"
#include "editor_fixture.h"
#include "storage/device_file.h"

#include <zlib.h>

using namespace vdj;
using namespace vdjtest;

// The cases show how program numbers wrap. 0 becomes 999, and anything above 999 becomes 1. 5 - 10
// = -5 is 65531 as a sixteen-bit word, so it also becomes 1, not 995. Every change also resets the
// step to 1 and copies the number into the slot's ProgramNumber.
TEST(ProgramNumbers, WrapLikeSixteenBitWords) {
  struct Case { int from, delta, to; } cases[] = {
      {1, -1, 999}, {999, 1, 1}, {5, -10, 1}, {500, 10, 510}, {995, 10, 1}, {2, -1, 1}};
  for (const Case& k : cases) {
    Fixture f;
    f.run().CurrentProgram[1] = static_cast<u16>(k.from);
    f.run().CurrentStep[1] = 7;
    f.ed->ProgramStep(k.delta);
    EXPECT_EQ(f.run().CurrentProgram[1], k.to) << k.from << " " << k.delta;
    EXPECT_EQ(f.run().CurrentStep[1], 1);
    EXPECT_EQ(f.show->Project().DeviceSlots[1].ProgramNumber, k.to);
  }
}

// Steps wrap within 1..StepCount, so down from 1 gives 5 and up from 5 gives 1. The target check
// relies on the fixture's step s holding the value s.
TEST(StepNumbers, WrapAtBothEnds) {
  struct Case { int step; bool up; int to; } cases[] = {{1, false, 5}, {5, true, 1}, {3, true, 4}, {3, false, 2}};
  for (const Case& k : cases) {
    Fixture f;
    f.Steps(5);
    f.run().CurrentStep[1] = static_cast<u16>(k.step);
    k.up ? f.ed->StepUp() : f.ed->StepDown();
    EXPECT_EQ(f.run().CurrentStep[1], k.to);
    EXPECT_EQ(f.run().ChannelTarget[1][1], k.to) << "targets follow the step";
  }
}

// StepNew first stores the targets into the current step 2. It then opens step 3 with the same
// values, raising both StepCount and EndStep to 3.
TEST(StepNew, StoresTargetsAndOpensNextStep) {
  Fixture f;
  f.Patch();
  f.Steps(2);
  f.ed->EnterProgramMode();
  f.run().CurrentStep[1] = 2;
  f.run().ChannelTarget[1][3] = 77;
  f.ed->StepNew();
  EXPECT_EQ(f.run().CurrentStep[1], 3);
  EXPECT_EQ(f.prog(1).StepValue(2, 3), 77);
  EXPECT_EQ(f.prog(1).StepValue(3, 3), 77);
  EXPECT_EQ(f.prog(1).StepCount, 3);
  EXPECT_EQ(f.run().EndStep[1], 3);
}

// At 999 steps no step is added; the targets overwrite step 999 and the current step stays.
TEST(StepNew, AtStep999RewritesItself) {
  Fixture f;
  f.Steps(999);
  f.ed->EnterProgramMode();
  f.run().CurrentStep[1] = 999;
  f.run().ChannelTarget[1][1] = 42;
  f.ed->StepNew();
  EXPECT_EQ(f.run().CurrentStep[1], 999);
  EXPECT_EQ(f.prog(1).StepValue(999, 1), 42);
  EXPECT_EQ(f.prog(1).StepCount, 999);
}

TEST(DeleteStep, MovesLaterStepsDown) {
  // Three cases are covered. Deleting step 3 of 5 keeps the current step at 3. Deleting the only
  // step leaves count 0 and current step 0. Deleting the last step moves the current step to 4.
  struct Case { int count, step, countAfter, stepAfter; } cases[] = {{5, 3, 4, 3}, {1, 1, 0, 0}, {5, 5, 4, 4}};
  for (const Case& k : cases) {
    Fixture f;
    f.Steps(k.count);
    f.run().CurrentStep[1] = static_cast<u16>(k.step);
    f.ed->DeleteStep();
    EXPECT_EQ(f.prog(1).StepCount, k.countAfter);
    EXPECT_EQ(f.run().CurrentStep[1], k.stepAfter);
    // The slot freed at the old last step must be cleared on all 32 channels, not left holding
    // stale values.
    for (int c = 1; c <= 32; ++c) EXPECT_EQ(f.prog(1).StepValue(k.count, c), 0);
    if (k.count == 5 && k.step == 3) {
      EXPECT_EQ(f.prog(1).StepValue(3, 1), 4);
      EXPECT_EQ(f.prog(1).StepValue(4, 1), 5);
      EXPECT_EQ(f.prog(1).StepValue(2, 1), 2);
    }
  }
}

// With no steps, nothing changes, even though the current step reads 1.
TEST(DeleteStep, EmptyProgramDoesNothing) {
  Fixture f;
  f.run().CurrentStep[1] = 1;
  f.ed->DeleteStep();
  EXPECT_EQ(f.show->Device(1).program(1).StepCount, 0);
  EXPECT_EQ(f.run().CurrentStep[1], 1);
}

TEST(InsertAddStep, FullProgramRefusedWithIds7) {
  // op 0 calls InsertStep and op 1 calls AddStep. Both have a clipboard step, and at 999 steps
  // both report IDS_7 once and leave the program unchanged.
  for (int op = 0; op < 2; ++op) {
    Fixture f;
    f.Steps(999);
    f.run().CurrentStep[1] = 4;
    f.ed->CopyStep();
    op ? f.ed->AddStep(f.prompt) : f.ed->InsertStep(f.prompt);
    ASSERT_EQ(f.prompt.told.size(), 1u);
    EXPECT_EQ(f.prompt.told[0], EditorTextId::IDS_7);
    EXPECT_EQ(f.prog(1).StepCount, 999);
    EXPECT_EQ(f.prog(1).StepValue(4, 1), 4);
  }
}

// Inserting the copied step 2 at step 4 moves the old steps 4 and 5 to 5 and 6. Index 0 of expect
// is unused.
TEST(InsertStep, ShiftsUpAndCopiesClipboardStep) {
  Fixture f;
  f.Steps(5);
  f.run().CurrentStep[1] = 2;
  f.ed->CopyStep();  // step 2 of program 1
  f.run().CurrentStep[1] = 4;
  f.ed->InsertStep(f.prompt);
  EXPECT_EQ(f.prog(1).StepCount, 6);
  const int expect[] = {0, 1, 2, 3, 2, 4, 5};
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(f.prog(1).StepValue(s, 9), expect[s]) << s;
}

TEST(AppendProgram, LimitIs999Steps) {
  // The combined count may reach 999 (499 + 500) but not 1000 (500 + 500) or 1100. A refused
  // append reports IDS_10 and keeps the target's steps.
  struct Case { int clip, have; bool ok; } cases[] = {{600, 500, false}, {499, 500, true}, {500, 500, false}};
  for (const Case& k : cases) {
    Fixture f;
    f.Steps(k.clip, 2);
    f.ed->CopyProgram(f.prompt);
    f.Steps(k.have, 3);
    f.ed->AppendProgram(f.prompt);
    EXPECT_EQ(f.prog(3).StepCount, k.ok ? k.clip + k.have : k.have);
    if (k.ok) {
      // The appended steps start right after the old last step, with the copy's first step, whose
      // value is 1.
      EXPECT_EQ(f.prog(3).StepValue(k.have + 1, 1), 1);
      EXPECT_TRUE(f.prompt.told.empty());
    } else {
      ASSERT_EQ(f.prompt.told.size(), 1u);
      EXPECT_EQ(f.prompt.told[0], EditorTextId::IDS_10);
    }
  }
}

// When the target program 3 is empty, AppendProgram asks IDS_9. Answering yes fills it with the 4
// copied steps, and answering no leaves it empty.
TEST(AppendProgram, EmptyProgramAsksIds9) {
  for (bool yes : {true, false}) {
    Fixture f;
    f.Steps(4, 2);
    f.ed->CopyProgram(f.prompt);
    f.run().CurrentProgram[1] = 3;
    f.prompt.answers = {yes};
    f.ed->AppendProgram(f.prompt);
    ASSERT_EQ(f.prompt.asked.size(), 1u);
    EXPECT_EQ(f.prompt.asked[0], EditorTextId::IDS_9);
    EXPECT_EQ(f.show->Device(1).program(3).StepCount, yes ? 4 : 0);
  }
}

// Copying an empty program reports IDS_5 and leaves the paste menu off. A successful copy turns it
// on. Pasting over existing steps asks IDS_6, and a no keeps the 7 steps.
TEST(CopyPasteProgram, EmptyCopyRefusedAndPasteAsksOverExisting) {
  Fixture f;
  f.ed->CopyProgram(f.prompt);
  ASSERT_EQ(f.prompt.told.size(), 1u);
  EXPECT_EQ(f.prompt.told[0], EditorTextId::IDS_5);
  EXPECT_FALSE(f.ed->Menus.paste);
  f.Steps(3, 4);
  f.ed->CopyProgram(f.prompt);
  EXPECT_TRUE(f.ed->Menus.paste);
  f.Steps(7, 5);
  f.prompt.answers = {false};
  f.ed->PasteProgram(f.prompt);
  EXPECT_EQ(f.prog(5).StepCount, 7);
  f.prompt.answers = {true};
  f.ed->PasteProgram(f.prompt);
  EXPECT_EQ(f.prog(5).StepCount, 3);
  ASSERT_EQ(f.prompt.asked.size(), 2u);
  EXPECT_EQ(f.prompt.asked[0], EditorTextId::IDS_6);
}

// Programs 1 and 99 lose both their count and their step values, while program 100 keeps
// everything. IDS_4 is the first question asked.
TEST(DeleteAllPrograms, OnlyPrograms1To99) {
  Fixture f;
  f.Steps(3, 1);
  f.Steps(3, 99);
  f.Steps(3, 100);
  f.ed->DeleteAllPrograms(f.prompt);
  EXPECT_EQ(f.show->Device(1).program(1).StepCount, 0);
  EXPECT_EQ(f.show->Device(1).program(99).StepCount, 0);
  EXPECT_EQ(f.show->Device(1).program(99).StepValue(2, 1), 0);
  EXPECT_EQ(f.show->Device(1).program(100).StepCount, 3);
  EXPECT_EQ(f.show->Device(1).program(100).StepValue(2, 1), 2);
  EXPECT_EQ(f.prompt.asked.at(0), EditorTextId::IDS_4);
}

// In beat mode 2 with divider 4, lamps 1 to 4 light in turn, (tick - 1) % 4 + 1, so tick 5 lights
// lamp 1 again. Lamps 5 and 6 stay dark. The step advances only on ticks 4 and 8.
TEST(Stepping, DividerFourStepsEveryFourthTickLampsInTurn) {
  Fixture f;
  f.Patch();
  f.Steps(8);
  f.run().BeatMode[1] = 2;
  f.show->Project().DeviceSlots[1].BeatDivider = 4;
  int steps = 0;
  for (int tick = 1; tick <= 8; ++tick) {
    const int before = f.run().CurrentStep[1];
    f.ed->StepOnClock(kStepClock);
    const int lit = (tick - 1) % 4 + 1;
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(f.ed->BeatLamp[k], k == lit ? 1 : 0) << tick;
    if (f.run().CurrentStep[1] != before) ++steps;
    EXPECT_EQ(f.run().CurrentStep[1] != before, tick % 4 == 0) << tick;
  }
  EXPECT_EQ(steps, 2);
}

TEST(Stepping, SourceMustMatchBeatMode) {
  // Each beat mode steps on exactly one source: mode 1 on recall, mode 2 on clock and mode 3 on
  // audio beats. The startup source does not step mode 1. The return value is true only when a
  // step happened.
  struct Case { int mode, source; bool steps; } cases[] = {
      {1, kStepRecall, true},     {1, kStepClock, false},     {2, kStepClock, true},   {2, kStepRecall, false},
      {3, kStepAudioBeat, true},  {3, kStepClock, false},     {1, kStepStartup, false}};
  for (const Case& k : cases) {
    Fixture f;
    f.Patch();
    f.Steps(4);
    f.run().BeatMode[1] = static_cast<u8>(k.mode);
    f.show->Project().DeviceSlots[1].BeatDivider = 1;
    f.run().CurrentStep[1] = 1;
    EXPECT_EQ(f.ed->StepOnClock(k.source), k.steps) << k.mode << " " << k.source;
    EXPECT_EQ(f.run().CurrentStep[1], k.steps ? 2 : 1);
  }
}

TEST(Stepping, NothingInStandbyOrWhenNotRunning) {
  Fixture f;
  f.Patch();
  f.Steps(4);
  f.run().BeatMode[1] = 2;
  f.show->Project().DeviceSlots[1].BeatDivider = 1;
  f.show->Console.StandbyOn = 1;
  // Standby blocks stepping. With standby off, clearing the slot's Running flag blocks it as well.
  EXPECT_FALSE(f.ed->StepOnClock(kStepClock));
  f.show->Console.StandbyOn = 0;
  f.show->Project().DeviceSlots[1].Running = 0;
  EXPECT_FALSE(f.ed->StepOnClock(kStepClock));
}

TEST(Stepping, OffsetThreeOnFourSteps) {
  Fixture f;
  f.Patch();
  f.Steps(4);
  f.run().BeatMode[1] = 1;
  f.show->Project().DeviceSlots[1].BeatDivider = 1;
  f.run().CurrentStep[1] = 3;
  f.run().StepOffset[1] = 3;
  f.ed->StepOnClock(kStepRecall);
  EXPECT_EQ(f.run().ChannelTarget[1][1], 1);  // 3 + 3 - 1 = 5, minus 4
  // The offset only picks which step's values become targets; the current step itself still moves
  // by one, from 3 to 4.
  EXPECT_EQ(f.run().CurrentStep[1], 4);
}

TEST(Stepping, ChannelModesAndSpeed) {
  Fixture f;
  f.Patch();
  f.Steps(2);
  f.run().BeatMode[1] = 1;
  f.show->Project().DeviceSlots[1].BeatDivider = 1;
  f.run().CurrentStep[1] = 2;
  f.run().ChannelTarget[1][1] = 10;
  f.run().ChannelMode[1][2] = 1;
  f.run().ChannelManual[1][2] = 200;
  f.run().ChannelMode[1][3] = 2;
  f.run().ChannelTarget[1][3] = 99;
  f.run().ChannelMode[1][4] = 3;
  f.show->Project().DeviceSlots[1].ChannelPatch[4].RandomMin = 50;
  f.show->Project().DeviceSlots[1].ChannelPatch[4].RandomMax = 60;
  // From step 2 the mode 0 channel 1 gets value 2. Its speed 8 matches the distance from the
  // previous target 10. Mode 1 takes the manual value 200, mode 2 keeps its target 99, and mode 3
  // draws from [50, 60).
  f.ed->StepOnClock(kStepRecall);
  EXPECT_EQ(f.run().ChannelTarget[1][1], 2);
  EXPECT_EQ(f.run().ChannelSpeed[1][1], 8);
  EXPECT_EQ(f.run().ChannelTarget[1][2], 200);
  EXPECT_EQ(f.run().ChannelTarget[1][3], 99);
  EXPECT_GE(f.run().ChannelTarget[1][4], 50);
  EXPECT_LT(f.run().ChannelTarget[1][4], 60);
  // A RandomMax of 0 is rewritten in the patch itself as 255 during the step.
  EXPECT_EQ(f.show->Project().DeviceSlots[1].ChannelPatch[5].RandomMax, 255) << "0 counts as 255";
}

TEST(Stepping, SmoothRestartsDimmerFromDark) {
  Fixture f;
  f.Patch();
  f.Steps(2);
  f.run().BeatMode[1] = 1;
  DeviceSlot& slot = f.show->Project().DeviceSlots[1];
  slot.BeatDivider = 1;
  slot.Smooth = 1;
  f.show->Device(1).Channel(1).Function = 5;
  f.show->Device(1).Channel(1).Active = 1;
  f.run().DimmerCurve[1] = 6;
  f.run().CurrentStep[1] = 1;
  f.run().ChannelTarget[1][1] = 1;
  f.run().ChannelCurrent[1][1] = 1;
  // With Smooth on, the channel set up with Function 5 has its current value dropped to 0 before
  // the step. The speed is therefore measured from 0.
  f.ed->StepOnClock(kStepRecall);
  EXPECT_EQ(f.run().ChannelCurrent[1][1], 0.0f);
  EXPECT_EQ(f.run().ChannelSpeed[1][1], 1);  // |1 - 0|, not |1 - 1|
}

TEST(DeviceSync, RestartsAtStepZero) {
  Fixture f;
  f.Patch();
  f.Steps(4);
  f.run().BeatMode[1] = 2;
  f.run().CurrentStep[1] = 3;
  f.run().BeatCounter[1] = 2;
  // DeviceSync sets the step to 0 and the beat counter to 1. The next clock tick with divider 1
  // then sends step 0 and moves on to step 1.
  f.ed->DeviceSync();
  EXPECT_EQ(f.run().CurrentStep[1], 0);
  EXPECT_EQ(f.run().BeatCounter[1], 1);
  f.show->Project().DeviceSlots[1].BeatDivider = 1;
  f.ed->StepOnClock(kStepClock);
  EXPECT_EQ(f.run().ChannelTarget[1][1], 0) << "the off step";
  EXPECT_EQ(f.run().CurrentStep[1], 1);
}

TEST(ProgramLength, EndAndOffset) {
  Fixture f;
  f.Steps(3);
  f.ed->EnterProgramMode();
  f.run().CurrentStep[1] = 3;
  // The end step cannot drop below the current step 3. EndUp then grows the program to 4 steps,
  // and the offset wraps within 1..4 in both directions.
  f.ed->EndDown();
  EXPECT_EQ(f.run().EndStep[1], 3) << "not below the current step";
  f.ed->EndUp();
  EXPECT_EQ(f.prog(1).StepCount, 4);
  f.run().StepOffset[1] = 1;
  f.ed->OffsetDown();
  EXPECT_EQ(f.run().StepOffset[1], 4);
  f.ed->OffsetUp();
  EXPECT_EQ(f.run().StepOffset[1], 1);
}

// Entering program mode forces beat mode 1. The slider writes into the current step only in
// program mode; outside it sets ChannelManual and leaves the step alone.
TEST(ProgramMode, SliderStoresIntoStepAndForcesBeatMode1) {
  Fixture f;
  f.Patch();
  f.Steps(3);
  f.run().BeatMode[1] = 2;
  f.ed->EnterProgramMode();
  EXPECT_EQ(f.run().BeatMode[1], 1);
  EXPECT_TRUE(f.ed->SetChannelFromSlider(2, 123));
  EXPECT_EQ(f.prog(1).StepValue(1, 2), 123);
  f.ed->EndProgramMode();
  EXPECT_TRUE(f.ed->SetChannelFromSlider(2, 7));
  EXPECT_EQ(f.prog(1).StepValue(1, 2), 123);
  EXPECT_EQ(f.run().ChannelManual[1][2], 7);
}

TEST(ProgramMode, EveryChangeTheWindowMakesGoesIntoTheStep) {
  Fixture f;
  f.Patch(1, 4);
  f.show->Device(1).Channel(1).Function = 1;  // Tilt
  f.show->Device(1).Channel(2).Function = 2;  // Pan
  f.Steps(3);
  f.run().ChannelMode[1][4] = 3;  // random
  f.ed->EnterProgramMode();
  f.ed->StepUp();  // step 2
  struct Case {
    const char* what;
    std::function<void()> act;
    int c1, c2, c3, c4;
  };
  const Case cases[] = {
      {"cross-hair press", [&] { f.ed->ApplyCrossHair(40, 50); }, 40, 50, 2, 2},
      {"cross-hair drag", [&] { f.ed->DragCrossHair(60, 70); }, 60, 70, 2, 2},
      {"slider", [&] { f.ed->SetChannelFromSlider(3, 99); }, 60, 70, 99, 2},
      {"slider of a random channel", [&] { f.ed->SetChannelFromSlider(4, 77); }, 60, 70, 99, 77},
  };
  // Moving up and back down reloads step 2 from the program. The asserted targets therefore prove
  // each change was stored, not only sent. Channels 3 and 4 keep the fixture value 2 until a
  // slider sets them, and a random-mode channel is still stored in program mode.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    f.ed->StepUp();
    f.ed->StepDown();
    ASSERT_EQ(f.run().CurrentStep[1], 2);
    EXPECT_EQ(f.prog(1).StepValue(2, 1), c.c1);
    EXPECT_EQ(f.prog(1).StepValue(2, 2), c.c2);
    EXPECT_EQ(f.prog(1).StepValue(2, 3), c.c3);
    EXPECT_EQ(f.prog(1).StepValue(2, 4), c.c4);
    EXPECT_EQ(f.run().ChannelTarget[1][1], c.c1);
    EXPECT_EQ(f.run().ChannelTarget[1][2], c.c2);
  }
  // Outside program mode the marker drives the outputs only.
  f.ed->EndProgramMode();
  f.ed->DragCrossHair(5, 6);
  EXPECT_EQ(f.prog(1).StepValue(2, 1), 60);
  EXPECT_EQ(f.run().ChannelTarget[1][1], 5);
}

// A mode 3 channel refuses the slider, returning false, outside program mode and accepts it
// inside.
TEST(Channels, ModesTwoAndThreeIgnoreSlidersOutsideProgramMode) {
  Fixture f;
  f.Patch();
  f.run().ChannelMode[1][1] = 3;
  EXPECT_FALSE(f.ed->SetChannelFromSlider(1, 9));
  f.ed->EnterProgramMode();
  EXPECT_TRUE(f.ed->SetChannelFromSlider(1, 9));
}

// From mode 0, cycling goes 1, 3, 0, 1, skipping mode 2 while no LinkSource is set. With source
// 40, mode 2 follows mode 1. A channel past ChannelCount is not changed.
TEST(Channels, ModeCycleSkipsLinkWithoutSource) {
  Fixture f;
  f.Patch();
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    f.ed->CycleChannelMode(1);
    seen.push_back(f.run().ChannelMode[1][1]);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 0, 1}));
  f.show->Project().DeviceSlots[1].ChannelPatch[1].LinkSource = 40;
  f.ed->CycleChannelMode(1);
  EXPECT_EQ(f.run().ChannelMode[1][1], 2);
  f.ed->CycleChannelMode(9);  // beyond ChannelCount 8
  EXPECT_EQ(f.run().ChannelMode[1][9], 0);
}

TEST(Channels, LabelColours) {
  EXPECT_EQ(ModeLabelColours(0).back, 611085u);
  EXPECT_EQ(ModeLabelColours(1).back, 102u);
  EXPECT_EQ(ModeLabelColours(2).back, 196u);
  EXPECT_EQ(ModeLabelColours(2).text, 65535u);
  EXPECT_EQ(ModeLabelColours(3).back, 26058u);
}

TEST(Paging, StopsAtChannelCountAndTwelve) {
  // The cases fit a page offset limit of channel count minus 20, never below 0 and at most 12.
  // StripChannel(1) is always offset + 1.
  struct Case { int channels, maxOffset; } cases[] = {{8, 0}, {20, 0}, {21, 1}, {32, 12}};
  for (const Case& k : cases) {
    Fixture f;
    f.Patch(1, k.channels);
    while (f.ed->PageRight()) {
    }
    EXPECT_EQ(f.ed->ChannelPageOffset, k.maxOffset) << k.channels;
    EXPECT_EQ(f.ed->StripChannel(1), k.maxOffset + 1);
  }
}

TEST(SelectDevice, ResetsPageOnlyForAnotherDevice) {
  Fixture f;
  f.Patch(1, 32);
  f.ed->PageRight();
  // SelectDevice takes a zero-based index. Index 0 is the current device 1, so the page stays;
  // index 4 selects device 5 and resets it.
  f.ed->SelectDevice(0);
  EXPECT_EQ(f.ed->ChannelPageOffset, 1);
  f.ed->SelectDevice(4);
  EXPECT_EQ(f.run().CurrentDevice, 5);
  EXPECT_EQ(f.ed->ChannelPageOffset, 0);
}

TEST(Dip, SwitchCases) {
  // Switch n adds or removes 2^(n-1) for switches 1 to 9, so 256 toggled by switch 9 gives 0.
  // Switch 10 stands alone for 512: it replaces any lower address, such as 300 becoming 512. Any
  // lower switch moves from 512 back into 0..511.
  struct Case { int address, sw, to; } cases[] = {
      {511, 10, 512}, {512, 1, 1}, {0, 1, 1}, {1, 1, 0}, {256, 9, 0}, {0, 10, 512}, {512, 10, 0}, {300, 10, 512}};
  for (const Case& k : cases) EXPECT_EQ(DipToggle(k.address, k.sw), k.to) << k.address << " sw " << k.sw;
  int a = 0;
  for (int i = 1; i <= 9; ++i) a = DipToggle(a, i);
  EXPECT_EQ(a, 511);
  for (int i = 1; i <= 9; ++i) EXPECT_FALSE(DipSwitchOn(512, i));
  EXPECT_TRUE(DipSwitchOn(512, 10));
}

TEST(Dip, Arrows) {
  // A step that would leave 0..512 is ignored, so 450 + 100 stays 450 and 5 - 10 stays 5. Steps
  // that land exactly on 512 or 0 are taken.
  struct Case { int address, delta, to; } cases[] = {{450, 100, 450}, {412, 100, 512}, {5, -10, 5}, {10, -10, 0}, {511, 1, 512}};
  for (const Case& k : cases) EXPECT_EQ(DipStep(k.address, k.delta), k.to);
}

TEST(Patch, RunningNeedsAnAddress) {
  Fixture f;
  // Running cannot be switched on while DmxStart is 0.
  f.ed->ToggleRunning();
  EXPECT_EQ(f.show->Project().DeviceSlots[1].Running, 0);
  f.show->Project().DeviceSlots[1].DmxStart = 3;
  f.ed->ToggleRunning();
  EXPECT_EQ(f.show->Project().DeviceSlots[1].Running, 1);
}

TEST(Patch, DimmerCurveWraps) {
  Fixture f;
  // The dimmer curve wraps within 1..15 in both directions.
  f.run().DimmerCurve[1] = 15;
  f.ed->DimmerUp();
  EXPECT_EQ(f.run().DimmerCurve[1], 1);
  f.ed->DimmerDown();
  EXPECT_EQ(f.run().DimmerCurve[1], 15);
}

TEST(Texts, TempoBox) {
  // The text is read as digits with the dot removed, so "128.0" gives 1280. The cases show values
  // raised to at least 20 and lowered to at most 3500. Unreadable or empty text gives 1200, and
  // the result always prints as four digits.
  struct Case { const char* in; int value; const char* out; } cases[] = {
      {"0010", 20, "0020"}, {"5000", 3500, "3500"}, {"abc", 1200, "1200"}, {"", 1200, "1200"}, {"128.0", 1280, "1280"},
      {"0020", 20, "0020"}};
  for (const Case& k : cases) {
    const TempoBoxValue t = NormaliseTempoText(k.in);
    EXPECT_EQ(t.value, k.value) << k.in;
    EXPECT_EQ(t.text, k.out) << k.in;
  }
}

TEST(Texts, StepTime) {
  // Speed is in hundredths of a second shown as mm:ss.hh, so 12345 is 2 min 3.45 s. A zero time
  // reads back as 25, the smallest speed.
  struct Case { int speed; const char* text; } cases[] = {{25, "00:00.25"}, {6000, "01:00.00"}, {12345, "02:03.45"}};
  for (const Case& k : cases) {
    EXPECT_EQ(SpeedText(k.speed), k.text);
    EXPECT_EQ(SpeedFromText(k.text), k.speed);
  }
  EXPECT_EQ(SpeedFromText("00:00.00"), 25);
  EXPECT_EQ(SpeedText(SpeedFromText("00:00.00")), "00:00.25");
  // SpeedKeyAllowed takes a position and a key, and the test checks only these three pairs.
  EXPECT_FALSE(SpeedKeyAllowed(0, '6'));
  EXPECT_FALSE(SpeedKeyAllowed(3, '9'));
  EXPECT_TRUE(SpeedKeyAllowed(1, '9'));
}

TEST(Texts, MessagesInBothLanguages) {
  // The texts are compared byte for byte, so each language entry must keep its exact spelling and
  // spacing.
  EXPECT_STREQ(EditorMessageText(EditorTextId::IDS_4, Language::English), "programme remove?");
  EXPECT_STREQ(EditorMessageText(EditorTextId::IDS_4, Language::German), "Prgoramm löschen?");
  EXPECT_STREQ(EditorMessageText(EditorTextId::IDS_8, Language::English), "device  delete?");
  EXPECT_STREQ(EditorMessageText(EditorTextId::IDS_10, Language::German), "Datenbloch zu gross -> beenden ");
  EXPECT_EQ(EditorMessage(EditorTextId::IDS_10).box, EditorBox::Error);
}

TEST(Texts, EachMessageHasItsBox) {
  // Questions and the program messages keep their given buttons; a failure of our own is an error with "OK".
  struct Case { EditorTextId id; EditorBox box; } cases[] = {
      {EditorTextId::IDS_3, EditorBox::YesNo},           {EditorTextId::IDS_5, EditorBox::YesOnly},
      {EditorTextId::IDS_7, EditorBox::YesOnly},         {EditorTextId::IDS_10, EditorBox::Error},
      {EditorTextId::FileNotFound, EditorBox::Fault},    {EditorTextId::OutsideProgramFolder, EditorBox::Fault},
      {EditorTextId::SaveFailed, EditorBox::Fault},      {EditorTextId::NameNotStorable, EditorBox::Fault},
      {EditorTextId::DeviceFileRefused, EditorBox::Fault},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorMessage(c.id).box, c.box) << static_cast<int>(c.id);
}

TEST(DeviceClockTest, WholeAndTenths) {
  // The beat lasts 600000 / bpm10 ms. 1280 gives 468.75, stored as 468 whole ms and 8 rounded
  // tenths. Ten intervals add up to 10 × whole + tenths, so the tenths are spread as extra
  // milliseconds over ten ticks.
  struct Case { int bpm10, whole, tenths; } cases[] = {{1200, 500, 0}, {1280, 468, 8}, {1300, 461, 5}, {20, 30000, 0}, {3500, 171, 4}};
  for (const Case& k : cases) {
    DeviceClock c;
    c.Set(k.bpm10);
    EXPECT_EQ(c.WholeMs, k.whole) << k.bpm10;
    EXPECT_EQ(c.TenthsMs, k.tenths) << k.bpm10;
    int tick = 1, total = 0;
    for (int i = 0; i < 10; ++i) total += c.NextInterval(tick);
    EXPECT_EQ(total, 10 * k.whole + k.tenths);
  }
  // BeatHundredths is the same beat in hundredths of a second: 1200 gives 50, and 46.875 for 1280
  // rounds to 47.
  EXPECT_EQ(BeatHundredths(1200), 50);
  EXPECT_EQ(BeatHundredths(1280), 47);
}

TEST(DeviceClockTest, AutoTimeAndBeatTick) {
  Fixture f;
  f.Patch();
  f.Steps(4);
  DeviceSlot& slot = f.show->Project().DeviceSlots[1];
  slot.BeatDivider = 2;
  f.run().AutoTimeFlag[1] = 1;
  f.run().BeatMode[1] = 2;
  // At 120.0 bpm one beat is 50 hundredths, and divider 2 gives Speed 100. A detected 60 bpm beat
  // doubles that to 200 and sets the clock to 1000 ms.
  f.ed->SetDeviceTempo(1200);
  f.ed->ClockTimerTick();
  EXPECT_EQ(slot.Speed, 100);
  f.run().BeatMode[1] = 3;
  f.run().AutoBeat = 1;
  EXPECT_TRUE(f.ed->BeatTick(600));
  EXPECT_EQ(slot.Speed, 200);
  EXPECT_EQ(f.run().DeviceBpm10, 600);
  EXPECT_EQ(f.ed->Clock.WholeMs, 1000);
}

TEST(Colours, RgbwPreview) {
  EXPECT_EQ(RgbwPreviewColour(0, 0, 0, 0), 0u);
  EXPECT_EQ(RgbwPreviewColour(255, 0, 0, 0), 216u);  // trunc(216.75)
  // The results show red in the low byte and equal amounts of every channel for white.
  EXPECT_EQ(RgbwPreviewColour(0, 0, 0, 255), 204u + 204u * 256 + 204u * 65536);
}

TEST(CrossHair, Arithmetic) {
  const CrossHairGeometry g{130, 130};
  int left = 0, top = 0;
  // The marker's left and top are placed relative to the 130 by 130 area. The flag of CrossHairX
  // shifts the value by one, 128 against 129, for the same position.
  CrossHairPress(g, false, 0, 0, left, top);
  EXPECT_EQ(left, 61);
  EXPECT_EQ(top, 61);
  EXPECT_EQ(CrossHairX(g, left, true), 128);  // round(66 / 130 x 255 - 1)
  EXPECT_EQ(CrossHairX(g, left, false), 129);
  EXPECT_EQ(CrossHairY(g, top), 126);         // 255 - round(66 / 130 x 255)
  CrossHairPress(g, true, 0, 0, left, top);
  EXPECT_EQ(left, -3);
  EXPECT_EQ(CrossHairX(g, left, true), 3);
  EXPECT_EQ(CrossHairY(g, top), 251);
  EXPECT_EQ(MarkerLeftFromValue(g, 255), -2);  // round(0 - 5 + 3)
  EXPECT_EQ(MarkerTopFromValue(g, 255), 127);  // round(130 - 5 + 2)
}

TEST(ClearSlot, AsksAndEmptiesTheSlot) {
  Fixture f;
  f.Patch();
  f.Steps(4);
  f.show->Project().DeviceSlots[1].DeviceFileName.set("Device\\a.VTDJ");
  // A no answer to IDS_8 keeps the device. A yes resets the name placeholder, the DMX start,
  // Byte76[1] and the file name, and empties the definition.
  f.prompt.answers = {false};
  EXPECT_FALSE(f.ed->ClearSlot(f.prompt));
  EXPECT_EQ(f.show->Device(1).ChannelCount, 8);
  EXPECT_TRUE(f.ed->ClearSlot(f.prompt));
  const DeviceSlot& s = f.show->Project().DeviceSlots[1];
  EXPECT_EQ(s.DeviceName.str(), ". . . . .");
  EXPECT_EQ(s.DmxStart, 0);
  EXPECT_EQ(s.Byte76[1], 255);
  EXPECT_TRUE(s.DeviceFileName.str().empty());
  EXPECT_EQ(f.show->Device(1).ChannelCount, 0);
  EXPECT_EQ(f.prompt.asked.at(0), EditorTextId::IDS_8);
}

TEST(StoreDevice, RefusesPathsOutsideTheProgramFolder) {
  Fixture f;
  f.Patch();
  const std::string dir = std::filesystem::temp_directory_path().string() + "/vdj_h6_store/";
  std::filesystem::create_directories(dir + "Device");
  // A parent-relative name, an absolute path and an empty name are each refused with
  // OutsideProgramFolder, and no file is written outside the folder.
  for (const char* bad : {"..\\evil.VTDJ", "/etc/passwd", ""}) {
    f.prompt.told.clear();
    f.show->Project().DeviceSlots[1].DeviceFileName.set(bad);
    EXPECT_FALSE(f.ed->StoreDevice(dir, f.prompt)) << bad;
    ASSERT_EQ(f.prompt.told.size(), 1u);
    EXPECT_EQ(f.prompt.told[0], EditorTextId::OutsideProgramFolder);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "../evil.VTDJ"));
  f.prompt.told.clear();
  // A name inside the folder that does not exist gives FileNotFound and does not create the file.
  f.show->Project().DeviceSlots[1].DeviceFileName.set("Device\\missing.VTDJ");
  EXPECT_FALSE(f.ed->StoreDevice(dir, f.prompt));
  EXPECT_EQ(f.prompt.told.at(0), EditorTextId::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir + "Device/missing.VTDJ"));
  std::filesystem::remove_all(dir);
}

TEST(ImportStore, InsideTheProgramFolderOnly) {
  Fixture f;
  const std::string dir = std::filesystem::temp_directory_path().string() + "/vdj_h6_import/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "Device");
  auto def = std::make_unique<DeviceDefinition>();
  def->ChannelCount = 4;
  def->DeviceType.set("Test Spot");
  def->mutableProgram(1).StepCount = 2;
  def->mutableProgram(1).StepValue(1, 1) = 11;
  ASSERT_TRUE(WriteDeviceFile(dir + "Device/spot.VTDJ", *def).ok);
  ASSERT_TRUE(WriteDeviceFile(std::filesystem::temp_directory_path().string() + "/vdj_h6_outside.VTDJ", *def).ok);

  // A file outside the program folder is refused before loading, so the slot's file name stays
  // empty.
  EXPECT_FALSE(f.ed->ImportDevice(dir, std::filesystem::temp_directory_path().string() + "/vdj_h6_outside.VTDJ", f.prompt));
  EXPECT_EQ(f.prompt.told.at(0), EditorTextId::OutsideProgramFolder);
  EXPECT_TRUE(f.show->Project().DeviceSlots[1].DeviceFileName.str().empty());

  // A file of another program is refused with the reader's own message, nothing appended.
  {
    std::vector<std::uint8_t> content = BuildDeviceContent(*def, "now");
    content[1 + 13 + 1] = 'X';  // "Veltrano DJ " -> "Xeltrano DJ "
    // The altered content is packed with zlib the same way, so the reader gets far enough to
    // refuse the content itself. The reader's text arrives in details, and the German entry for
    // DeviceFileRefused is empty.
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::vector<std::uint8_t> packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, content.data(), static_cast<uLong>(content.size()), 9), Z_OK);
    std::ofstream(dir + "Device/other.VTDJ", std::ios::binary).write(reinterpret_cast<const char*>(packed.data()),
                                                                      static_cast<std::streamsize>(size));
  }
  f.prompt.told.clear();
  f.prompt.details.clear();
  EXPECT_FALSE(f.ed->ImportDevice(dir, dir + "Device/other.VTDJ", f.prompt));
  ASSERT_EQ(f.prompt.told.size(), 1u);
  EXPECT_EQ(f.prompt.told[0], EditorTextId::DeviceFileRefused);
  EXPECT_EQ(f.prompt.details[0], "Error!!! (not right file)");
  EXPECT_STREQ(EditorMessageText(EditorTextId::DeviceFileRefused, Language::German), "");

  // The channel now has a default range value, and a successful import copies it into
  // ChannelDefault. The slot stores the folder-relative name with a backslash, and EndStep follows
  // the program's 2 steps.
  def->Channel(1).RangeCount = 1;
  def->Channel(1).Ranges[1].Value = 42;
  def->Channel(1).Ranges[1].IsDefault = 1;
  ASSERT_TRUE(WriteDeviceFile(dir + "Device/spot.VTDJ", *def).ok);
  ASSERT_TRUE(f.ed->ImportDevice(dir, dir + "Device/spot.VTDJ", f.prompt));
  EXPECT_EQ(f.run().ChannelDefault[1][1], 42);  // a stopped slot sends this device's defaults
  EXPECT_EQ(f.show->Project().DeviceSlots[1].DeviceFileName.str(), "Device\\spot.VTDJ");
  EXPECT_EQ(f.show->Device(1).ChannelCount, 4);
  EXPECT_EQ(f.run().EndStep[1], 2);

  // A second slot names the same file: storing slot 1 reloads both.
  f.show->Project().DeviceSlots[2].DeviceFileName.set("Device\\spot.VTDJ");
  // The stored change to step 1 is confirmed through IDS_3. The reload then shows in slot 2's
  // program and its live target.
  f.show->Device(1).mutableProgram(1).StepValue(1, 1) = 99;
  f.prompt.answers = {true};
  EXPECT_TRUE(f.ed->StoreDevice(dir, f.prompt));
  EXPECT_EQ(f.prompt.asked.back(), EditorTextId::IDS_3);
  EXPECT_EQ(f.show->Device(2).program(1).StepValue(1, 1), 99);
  EXPECT_EQ(f.run().ChannelTarget[2][1], 99);
  std::filesystem::remove_all(dir);
  std::filesystem::remove(std::filesystem::temp_directory_path().string() + "/vdj_h6_outside.VTDJ");
}
