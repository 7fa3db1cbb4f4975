// Colour picker: applying a picked colour, group choice, memories, colour order and the palettes.
#include <gtest/gtest.h>

#include <functional>

#include "editor/colour_picker.h"
#include "editor_fixture.h"

using namespace vdj;
using namespace vdjtest;

namespace {

// Colour groups 1..groups, each red, green, blue channels (codes 11.., 15.., 19..).
struct PickerFixture : Fixture {
  // Built before the constructor body runs, so the picker exists before device 1 is patched and
  // prepared.
  ColourPicker picker{*ed};
  explicit PickerFixture(int groups = 3) {
    // Device 1 gets 3 channels per group, numbered 1..3*groups in order; with the default 3 groups
    // that is channels 1..9.
    Patch(1, 3 * groups);
    int c = 0;
    // Group g, channel k gets function 10 + 4(g-1) + k: group 1 gets 11,12,13, group 2 gets
    // 15,16,17 and group 3 gets 19,20,21.
    for (int g = 1; g <= groups; ++g)
      for (int k = 1; k <= 3; ++k) show->Device(1).Channel(++c).Function = 10 + (g - 1) * 4 + k;
    // Runs only after every function is set, so the editor prepares a device whose colour groups
    // are already complete.
    ed->PrepareShowDevice();
  }
  void Colour(int g, int r, int gr, int b) {
    // Group g starts after the channels of the groups before it, so group 2 writes channels 4, 5
    // and 6.
    const int base = (g - 1) * 3;
    run().ChannelTarget[1][base + 1] = static_cast<u16>(r);
    run().ChannelTarget[1][base + 2] = static_cast<u16>(gr);
    run().ChannelTarget[1][base + 3] = static_cast<u16>(b);
  }
  // Reads the picker's view of group g as red, green and blue, so a test can tell what the picker
  // writes apart from what Colour wrote.
  std::array<int, 3> Of(int g) { return {picker.GroupTarget(g, 1), picker.GroupTarget(g, 2), picker.GroupTarget(g, 3)}; }
};

}  // namespace

TEST(ColourPicker, OpeningShowsTheGroupsColourWithoutWriting) {
  PickerFixture f;
  f.Colour(2, 255, 128, 0);
  ASSERT_TRUE(f.picker.Prepare(2));
  f.picker.Show();
  // Show loads the group's stored colour into CurrentColour.
  EXPECT_EQ(f.picker.CurrentColour, MakeWinColour(255, 128, 0));
  // The group's channels still read 255,128,0, so Show left them unchanged.
  EXPECT_EQ(f.Of(2), (std::array<int, 3>{255, 128, 0}));
  EXPECT_FALSE(f.picker.Prepare(5));  // the device lacks group 5
}

TEST(ColourPicker, PickingWritesTheGroupsChannels) {
  PickerFixture f;
  f.picker.Prepare(1);
  f.picker.Show();
  f.picker.Pick(MakeWinColour(255, 0, 0));
  EXPECT_EQ(f.Of(1), (std::array<int, 3>{255, 0, 0}));
  f.picker.Pick(MakeWinColour(1, 2, 3));
  EXPECT_EQ(f.Of(1), (std::array<int, 3>{1, 2, 3}));
  // Group 2 keeps its zeros, so Pick changes only the prepared group.
  EXPECT_EQ(f.Of(2), (std::array<int, 3>{0, 0, 0}));
}

TEST(ColourPicker, ColourOrderWithThreeGroups) {
  struct Case {
    int t;
    std::array<int, 3> g1, g2, g3;
  } cases[] = {{1, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}},
               {3, {0, 0, 255}, {255, 0, 0}, {0, 255, 0}},
               {2, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}}};
  // Starting colours are red, green, blue in groups 1..3. Order 1 moves every colour down one
  // group with wraparound (group 1 gets green). Order 3 moves them up one group (group 1 gets
  // blue). Order 2 reverses the groups, so red and blue trade places and green stays.
  for (const Case& k : cases) {
    PickerFixture f;
    f.Colour(1, 255, 0, 0);
    f.Colour(2, 0, 255, 0);
    f.Colour(3, 0, 0, 255);
    f.picker.Prepare(1);
    f.picker.ColourOrder(k.t);
    EXPECT_EQ(f.Of(1), k.g1) << k.t;
    EXPECT_EQ(f.Of(2), k.g2) << k.t;
    EXPECT_EQ(f.Of(3), k.g3) << k.t;
    // After a reorder, CurrentColour follows group 1's new colour, even though Show was never
    // called.
    EXPECT_EQ(f.picker.CurrentColour, MakeWinColour(k.g1[0], k.g1[1], k.g1[2]));
  }
}

TEST(ColourPicker, MemoriesStoreAndRecallBlackWhenEmpty) {
  PickerFixture f;
  f.Colour(1, 10, 20, 30);
  f.picker.Prepare(1);
  f.picker.Show();
  f.picker.StoreMemory(2);
  // Memory 1 was never stored, so recalling it writes black.
  f.picker.RecallMemory(1);
  EXPECT_EQ(f.Of(1), (std::array<int, 3>{0, 0, 0}));
  f.picker.RecallMemory(2);
  EXPECT_EQ(f.Of(1), (std::array<int, 3>{10, 20, 30}));
}

TEST(ColourPicker, GroupButtonTakesTheGroupsColourOnly) {
  PickerFixture f;
  f.Colour(3, 7, 8, 9);
  f.picker.Prepare(1);
  // ChooseGroup takes group 3's stored colour into R while group 1 stays prepared; a group the
  // device lacks returns false and leaves PickerGroup as it was.
  ASSERT_TRUE(f.picker.ChooseGroup(3));
  EXPECT_EQ(f.picker.PickerGroup, 3);
  EXPECT_EQ(f.picker.R, 7);
  EXPECT_FALSE(f.picker.ChooseGroup(4));
  EXPECT_EQ(f.picker.PickerGroup, 3);
}

TEST(ColourPicker, PalettesHoldTheirColours) {
  // Each palette holds 256 by 256 colours, so an entry's index is row * 256 + column.
  for (int n = 1; n <= kPalettes; ++n) ASSERT_EQ(ColourPalette(n).size(), 65536u);
  const auto spectrum = ColourPalette(1);
  EXPECT_EQ(spectrum[0], MakeWinColour(255, 255, 255));  // white at the top
  EXPECT_EQ(spectrum[255 * 256 + 100], 0u);              // black at the bottom
  // the middle row runs through pure red after magenta
  bool red = false;
  for (int x = 0; x < 64; ++x) {
    const WinColour c = spectrum[128 * 256 + x];
    // A WinColour keeps red in the low byte, green in the next byte and blue above that. A
    // near-pure red means red at least 250 and the other two below 12, somewhere in the first 64
    // columns of row 128.
    red = red || ((c & 0xFF) >= 250 && ((c >> 8) & 0xFF) < 12 && (c >> 16) < 12);
  }
  EXPECT_TRUE(red);
  EXPECT_EQ(ColourPalette(5)[128 * 256 + 128], 0u);  // black centre of the wheel
}

TEST(ColourPicker, InProgramModeEveryColourGoesIntoTheStep) {
  PickerFixture f(2);
  f.Steps(2);
  f.ed->EnterProgramMode();  // step 1
  struct Case {
    const char* what;
    std::function<void()> act;
    std::array<int, 3> group1, group2;
  };
  const Case cases[] = {
      {"pick", [&] { f.picker.PickerGroup = 1; f.picker.Pick(MakeWinColour(200, 10, 20)); }, {200, 10, 20}, {1, 1, 1}},
      {"memory", [&] { f.picker.PickerGroup = 2; f.picker.RecallMemory(3); }, {200, 10, 20}, {0, 0, 0}},
      {"reverse", [&] { f.picker.ColourOrder(2); }, {0, 0, 0}, {200, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    // Leaving step 1 and returning reloads its stored values, so only colours the picker wrote
    // into the step survive.
    f.ed->StepUp();  // away to step 2 and back: the step holds what the picker set
    f.ed->StepDown();
    EXPECT_EQ(f.run().CurrentStep[1], 1);
    EXPECT_EQ(f.Of(1), c.group1);
    EXPECT_EQ(f.Of(2), c.group2);
  }
  // Step 2 kept its own values.
  EXPECT_EQ(f.prog(1).StepValue(2, 1), 2);
}
