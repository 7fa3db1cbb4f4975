// Run light editor: grid texts and sizes, row and cell operations on the live library, step counts.
#include <gtest/gtest.h>

#include <memory>

#include "editor/run_light_grid.h"

using namespace vdj;

namespace {

// Patches group 1's members to DMX channels 1.. and gives each a ParType of i+1. Every step of the
// program gets level 10·step + member, taken mod 256, so row r (counted from 0), member m shows
// 10(r+1)+m. For example, row 0, member 1 holds 11.
struct Grid {
  std::unique_ptr<Show> show = std::make_unique<Show>();
  RunLightEditor ed{*show};
  std::vector<std::string> told;
  // Group 1 with `members` patched sliders; its program 1 has `rows` steps, level of (s, m) = 10 s + m.
  explicit Grid(int members = 4, int rows = 3) {
    for (int i = 1; i <= members; ++i) {
      show->Project().Sliders[i].DmxChannel = i;
      show->Project().Sliders[i].Group = 1;
      show->Project().Sliders[i].ParType = static_cast<u8>(i + 1);
    }
    show->Console.GroupSize[1] = static_cast<u8>(members);
    show->Console.SelectedGroup = 1;
    if (members > 0) {
      RunLightProgram& p = rec();
      p.StepCount = static_cast<u8>(rows);
      // Every stored step is filled, not only the first `rows`. Steps beyond the count keep known
      // levels, and the Append and Delete tests read those levels.
      for (int s = 1; s <= kRunLightSteps; ++s)
        for (int m = 1; m <= kRunLightMembers; ++m) p.Level(s, m) = static_cast<u8>((10 * s + m) % 256);
    }
    ed.info = [this](const std::string& t) { told.push_back(t); };
    ed.ShowRunLightProgram();
  }
  // The program record is looked up by the group's size, so the record read here depends on
  // GroupSize[1].
  RunLightProgram& rec() { return show->Library().Program(show->Console.GroupSize[1], 1); }
  // The helper takes the row first, while MemberLevel takes the member first.
  int L(int r, int m) { return ed.MemberLevel(m, r); }
};

}  // namespace

TEST(RunLightGrid, LevelTexts) {
  // Without absolute mode the level shows as a percentage of 255 (128 → 50%). With it, the raw
  // value shows as three digits padded with zeros.
  EXPECT_EQ(RunLightLevelText(128, false), "50%");
  EXPECT_EQ(RunLightLevelText(128, true), "128");
  EXPECT_EQ(RunLightLevelText(5, true), "005");
  EXPECT_EQ(RunLightLevelText(255, false), "100%");
  Grid g;
  g.ed.SetMemberLevel(2, 0, 128);
  EXPECT_EQ(g.ed.CellText(2, 0), "50%");
  g.ed.ToggleAbsolute();
  EXPECT_EQ(g.ed.CellText(2, 0), "128");
  EXPECT_EQ(g.ed.CellText(5, 0), "");  // beyond the group's members
  // Rows count from 0, so row 2 is shown as step 3.
  EXPECT_EQ(g.ed.StepText(2), "Step\n3");
}

TEST(RunLightGrid, HeightShowsAtMostSixRows) {
  // One row with a row height of 30 gives a height of 32. From six rows on, the height stays at
  // 187.
  EXPECT_EQ(RunLightGridHeight(1, 30), 32);
  EXPECT_EQ(RunLightGridHeight(6, 30), 187);
  EXPECT_EQ(RunLightGridHeight(7, 30), 187);
  EXPECT_EQ(RunLightGridHeight(99, 30), 187);
}

TEST(RunLightGrid, ShowsTheSelectedGroupsProgram) {
  Grid g(3, 5);
  EXPECT_TRUE(g.ed.GridVisible);
  EXPECT_EQ(g.ed.Rows, 5);
  EXPECT_EQ(g.ed.VisibleMembers, 3);
  EXPECT_EQ(g.ed.EditColumn, 1);
  // Slider 3 has ParType 4 and member index 2 holds 3, so the stored colour type is ParType - 1.
  EXPECT_EQ(g.ed.MemberColourType[2], 2);  // ParType 3 - 1
  Grid none(0);
  EXPECT_FALSE(none.ed.GridVisible);
}

// Inserting at row 0 adds an empty row and moves the old rows down, so row 1 now holds step 1's
// 11. The step count is updated in the live console value, so the clock uses the new length at
// once.
TEST(RunLightGrid, InsertAtRowZeroShiftsRowsDown) {
  Grid g(4, 3);
  g.ed.EditRow = 0;
  ASSERT_TRUE(g.ed.Insert());
  EXPECT_EQ(g.ed.Rows, 4);
  EXPECT_EQ(g.rec().StepCount, 4);
  for (int m = 1; m <= 16; ++m) EXPECT_EQ(g.L(0, m), 0);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(g.L(r, 1), 10 * r + 1);
  EXPECT_EQ(g.show->Console.GroupStepCount[1], 4);  // the clock sees it at once
}

// Appending to 98 steps shows step 99's stored level, (990 + 2) % 256 = 224. At 99 steps, Append
// and Insert are refused without any message.
TEST(RunLightGrid, AppendShowsTheStoredRowAndStopsAt99) {
  Grid g(4, 98);
  ASSERT_TRUE(g.ed.Append());
  EXPECT_EQ(g.ed.Rows, 99);
  EXPECT_EQ(g.ed.EditRow, 98);
  EXPECT_EQ(g.L(98, 2), (990 + 2) % 256);
  EXPECT_FALSE(g.ed.Append());
  EXPECT_FALSE(g.ed.Insert());
  EXPECT_EQ(g.rec().StepCount, 99);
  EXPECT_TRUE(g.told.empty());
}

// Deleting row 1 moves step 3 up, so row 1 now shows 31. At one row the count stays 1, but the
// stored steps still move up, so row 0 shows step 4's 41.
TEST(RunLightGrid, DeleteDownToOneRow) {
  Grid g(4, 3);
  g.ed.EditRow = 1;
  g.ed.Delete();
  EXPECT_EQ(g.ed.Rows, 2);
  EXPECT_EQ(g.L(1, 1), 31);
  g.ed.EditRow = 1;
  g.ed.Delete();
  EXPECT_EQ(g.ed.Rows, 1);
  EXPECT_EQ(g.ed.EditRow, 0);
  EXPECT_EQ(g.L(0, 1), 11);
  g.ed.Delete();  // the count stays 1, the row shows the next stored position
  EXPECT_EQ(g.rec().StepCount, 1);
  EXPECT_EQ(g.ed.Rows, 1);
  EXPECT_EQ(g.L(0, 1), 41);
}

// 100 is refused with a German message, 0 is refused too, and the count stays 3. 99 is accepted.
TEST(RunLightGrid, SetStepCountRefusesBadCounts) {
  Grid g;
  EXPECT_FALSE(g.ed.SetStepCount(100));
  ASSERT_EQ(g.told.size(), 1u);
  EXPECT_EQ(g.told[0], "Anzahl Stepp`s (100) Programm unzulässig");
  EXPECT_FALSE(g.ed.SetStepCount(0));
  EXPECT_EQ(g.rec().StepCount, 3);
  EXPECT_TRUE(g.ed.SetStepCount(99));
  EXPECT_EQ(g.rec().StepCount, 99);
}

// A first Cut marks a row, and a second Cut on another row swaps the two: row 2 gets 61 and row 5
// gets 31. Escape drops the mark and returns the edit row to the marked row, with no swap.
TEST(RunLightGrid, CutTwiceSwapsRowsAndEscapeCancels) {
  Grid g(4, 6);
  g.ed.EditRow = 2;
  g.ed.Cut();
  EXPECT_TRUE(g.ed.RowMarked(2));
  g.ed.EditRow = 5;
  g.ed.Cut();
  EXPECT_EQ(g.L(2, 1), 61);
  EXPECT_EQ(g.L(5, 1), 31);
  EXPECT_FALSE(g.ed.SwapMarkActive);
  EXPECT_EQ(g.ed.MarkedRow, 0);

  g.ed.EditRow = 2;
  g.ed.Cut();
  g.ed.EditRow = 4;
  g.ed.Escape();
  EXPECT_EQ(g.ed.EditRow, 2);
  EXPECT_FALSE(g.ed.SwapMarkActive);
  EXPECT_EQ(g.L(2, 1), 61);
}

// Column 0 selects a whole row, and a row paste inserts it, so the count becomes 4. MouseDown
// returns 255 minus the clicked cell's level: row 1, member 2 now holds 12, which gives 243. A
// cell paste only overwrites one cell.
TEST(RunLightGrid, CopyAndPasteRowsAndCells) {
  Grid g(4, 3);
  EXPECT_FALSE(g.ed.Paste());  // nothing copied yet
  g.ed.MouseDown(0, 2);
  g.ed.Copy();
  g.ed.MouseDown(0, 0);
  ASSERT_TRUE(g.ed.Paste());
  EXPECT_EQ(g.ed.Rows, 4);
  EXPECT_EQ(g.L(0, 3), 33);
  EXPECT_EQ(g.L(1, 3), 13);
  EXPECT_EQ(g.ed.MouseDown(2, 1), 255 - 12);
  g.ed.Copy();
  g.ed.MouseDown(4, 3);
  ASSERT_TRUE(g.ed.Paste());
  EXPECT_EQ(g.L(3, 4), 12);
  EXPECT_EQ(g.ed.Rows, 4);
}

// The live step is set to row 1, so writing that row also sets the live slider levels, where 255
// becomes 25500. A double-click on the row head sets every member to 0 if any level is above 0,
// and to 255 if all are 0. A double-click on a cell toggles that cell alone.
TEST(RunLightGrid, DoubleClickTogglesAndSetsTheLiveLevels) {
  Grid g(4, 3);
  g.show->Console.GroupStep[1] = 2;
  g.ed.MouseDown(0, 1);
  g.ed.DoubleClick();  // row 1 has levels: all become 0
  for (int m = 1; m <= 16; ++m) EXPECT_EQ(g.L(1, m), 0);
  g.ed.DoubleClick();  // all 0: all become 255
  for (int m = 1; m <= 16; ++m) EXPECT_EQ(g.L(1, m), 255);
  EXPECT_EQ(g.show->Sliders.SliderLevel100[3], 25500);
  g.ed.MouseDown(2, 1);
  g.ed.DoubleClick();
  EXPECT_EQ(g.L(1, 2), 0);
  EXPECT_EQ(g.show->Sliders.SliderLevel100[2], 0);
  // Column 9 lies beyond the four members, so it is limited to column 4, whose level 14 gives a
  // return of 241.
  EXPECT_EQ(g.ed.MouseDown(9, 0), 255 - 14);  // limited to the members
  EXPECT_EQ(g.ed.EditColumn, 4);
}

// The level bar value is inverted, so 55 writes 255 - 55 = 200 to the selected cell and leaves its
// neighbours as they were. With column 0 selected, a value of 0 writes 255 to every member of the
// row.
TEST(RunLightGrid, LevelBarWritesCellOrRow) {
  Grid g(4, 3);
  g.ed.MouseDown(3, 2);
  g.ed.LevelBar(55);
  EXPECT_EQ(g.L(2, 3), 200);
  EXPECT_EQ(g.L(2, 2), 32);
  g.ed.MouseDown(0, 2);
  g.ed.LevelBar(0);
  for (int m = 1; m <= 16; ++m) EXPECT_EQ(g.L(2, m), 255);
}

// The help text names the cut key in the chosen language: Ctrl+X in English, Strg+X in German.
TEST(RunLightGrid, HelpTextFollowsTheLanguage) {
  EXPECT_NE(RunLightHelpText(Language::English).find("Ctrl+X"), std::string::npos);
  EXPECT_NE(RunLightHelpText(Language::German).find("Strg+X"), std::string::npos);
}
