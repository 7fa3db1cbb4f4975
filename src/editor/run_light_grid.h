// Run light editor: the grid of the selected group's run-light program and its row and cell operations.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "editor/editor_texts.h"
#include "model/show.h"

namespace vdj {

// Cell text of a level: "050%" style percent (level x 100 div 255) or three digits.
std::string RunLightLevelText(int level, bool absolute);
// Text of the F1 box.
std::string RunLightHelpText(Language lang);
// Text refusing a step count.
std::string RunLightStepCountMessage(int n);
// Height of the grid for `rows` rows of `rowHeight` pixels.
int RunLightGridHeight(int rows, int rowHeight);

class RunLightEditor {
 public:
  explicit RunLightEditor(Show& show) : show_(show) {}

  struct RowClip {
    int row = 0;
    std::array<u8, kRunLightMembers> levels{};
  };

  int EditRow = 0;     // also the grid's current row
  int EditColumn = 1;  // 0 = step index column
  int VisibleMembers = 0;
  bool ShowAbsolute = false;
  Arr1<RowClip, 2> RowClipboard{};
  bool RowClipboardFull = false;
  u8 CellClipboard = 0;
  bool CellClipboardFull = false;
  int MarkedRow = 0;
  bool SwapMarkActive = false;
  Arr1<u8, kRunLightMembers> MemberColourType{};
  int Rows = 1;  // grid rows
  bool GridVisible = false;

  // Information boxes (refused step count); the window shows them, tests record them.
  std::function<void(const std::string&)> info;

  int Group() const;
  // The edited record; nullptr while the group has no members.
  RunLightProgram* Record();
  const RunLightProgram* Record() const;

  int MemberLevel(int m, int r) const;
  void SetMemberLevel(int m, int r, int v);
  int StepCountOf() const;
  bool SetStepCount(int n);

  // The selected group's program into the grid; returns whether the grid shows.
  bool ShowRunLightProgram();
  void Rebuild();
  std::string CellText(int m, int r) const;
  std::string StepText(int r) const;
  // Row of the group's current step (-1 before the first step).
  int CurrentStepRow() const;
  bool RowMarked(int r) const { return SwapMarkActive && r == MarkedRow; }

  // Mouse down on cell (col, row); returns the level bar's new position.
  int MouseDown(int col, int row);
  void DoubleClick();
  void LevelBar(int position);

  bool Append();  // Enter
  bool Insert();  // Insert
  void Delete();  // Delete
  void Copy();    // Ctrl+C
  bool Paste();   // Ctrl+V
  void Cut();     // Ctrl+X
  void Escape();
  void ToggleAbsolute() { ShowAbsolute = !ShowAbsolute; }

 private:
  void CopyRow(int from, int to);
  void ReadRow(int r, RowClip& clip) const;
  void WriteRow(int r, const std::array<u8, kRunLightMembers>& levels);
  void RefreshGroupLevels();

  Show& show_;
};

}  // namespace vdj
