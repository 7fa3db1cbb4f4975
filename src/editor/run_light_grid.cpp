// Run light editor operations on the live run-light library.
#include "editor/run_light_grid.h"

#include <algorithm>
#include <cstdio>

#include "console/group_clocks.h"

namespace vdj {

// Levels are clamped to 0..255 first, so both forms stay in range. The absolute form is padded to
// three digits (7 gives "007"). The percent form uses integer division and is not padded: 128
// gives 128*100/255 = 50, shown as "50%", and only 255 reaches "100%".
std::string RunLightLevelText(int level, bool absolute) {
  level = std::clamp(level, 0, 255);
  if (absolute) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", level);
    return buf;
  }
  return std::to_string(level * 100 / 255) + "%";
}

// Only Language::German gets the German text; every other language value falls through to the
// English one.
std::string RunLightHelpText(Language lang) {
  if (lang == Language::German)
    return "INFO\nTastatur- und Mausfunktionen\n\n"
           "Strg+Leertaste: zwischen Prozent- und Absolutwerten umschalten\n"
           "Linke Maustaste: zwischen 0 % und 100 % umschalten\n"
           "Doppelklick auf eine markierte (gelbe) Zelle ändert den Wert dieser Zelle; "
           "Doppelklick auf den Step-Index ändert die ganze Zeile, je nachdem ob ein Wert der Zeile gesetzt ist\n"
           "Rechte Maustaste mit Mausrad: 0 %..100 % einstellen (das Rad wirkt dann auf die Zelle oder die Zeile; "
           "mit der rechten Taste lassen sich weitere Zellen markieren; ein Linksklick beendet diesen Modus)\n"
           "Enter: Zeile am Ende anfügen\n"
           "Einfg: Zeile an der gewählten Stelle einfügen\n"
           "Entf: markierte Zeile löschen\n"
           "Strg+C: Zeile in die Zwischenablage kopieren\n"
           "Strg+V: Zeile aus der Zwischenablage einfügen (ist eine Zelle gelb markiert, wird die Zelle überschrieben)\n"
           "Strg+X: Zeile markieren und mit der nächsten markierten tauschen";
  return "INFO\nkeyboard and mouse functions\n\n"
         "Ctrl+Space: switch between percent and absolute values\n"
         "Left mouse button: switch between 0 % and 100 %\n"
         "Double click on a marked (yellow) cell changes the value of that cell; "
         "double click on the step index changes the whole row, depending on whether any value of the row is set\n"
         "Right mouse button with the mouse wheel: set 0 %..100 % (the wheel then works on the single cell or the "
         "row; further cells can be marked with the right button; a left click anywhere ends this mode)\n"
         "Enter: append a row at the end\n"
         "Insert: insert a row at the selected position\n"
         "Delete: delete the marked row\n"
         "Ctrl+C: copy the row to the clipboard\n"
         "Ctrl+V: insert the row from the clipboard (when a cell is marked yellow, the cell is overwritten instead)\n"
         "Ctrl+X: mark a row and swap it with the next one marked";
}

// Used by SetStepCount, which passes it to `info` when the requested count is above
// kRunLightSteps.
std::string RunLightStepCountMessage(int n) {
  return "Anzahl Stepp`s (" + std::to_string(n) + ") Programm unzulässig";
}

// Up to six rows, each row adds rowHeight plus one separator pixel, plus one pixel overall. From
// seven rows on the height stays at the six-row value. With rowHeight 20: 3 rows give 3*21+1 = 64,
// 6 rows give 127, and 10 rows give 6*20+7 = 127 as well.
int RunLightGridHeight(int rows, int rowHeight) {
  return rows > 6 ? 6 * rowHeight + 7 : rows * (rowHeight + 1) + 1;
}

// The clamp keeps the GroupSize, GroupProgram and GroupStep lookups in range even when the console
// holds a damaged selection.
int RunLightEditor::Group() const { return std::clamp<int>(show_.Console.SelectedGroup, 1, kGroups); }

// The library program is picked by the group's member count, capped at kRunLightMembers, and by
// its program number, clamped to 1..kRunLightPrograms. A group without members yields nullptr, and
// each editing method checks for that before touching levels.
const RunLightProgram* RunLightEditor::Record() const {
  const int g = Group();
  const int size = show_.Console.GroupSize[g];
  if (size < 1) return nullptr;
  const int p = std::clamp(show_.Console.GroupProgram[g], 1, kRunLightPrograms);
  return &show_.Library().Program(std::min(size, kRunLightMembers), p);
}
// Shares the lookup of the const overload, so both overloads always agree on which record is
// edited.
RunLightProgram* RunLightEditor::Record() {
  return const_cast<RunLightProgram*>(static_cast<const RunLightEditor*>(this)->Record());
}

// m is a 1-based member and r a 0-based grid row, while record steps are 1-based, hence r + 1.
// Out-of-range arguments or a missing record read as level 0.
int RunLightEditor::MemberLevel(int m, int r) const {
  const RunLightProgram* rec = Record();
  if (!rec || m < 1 || m > kRunLightMembers || r < 0 || r >= kRunLightSteps) return 0;
  return rec->Level(r + 1, m);
}

// The value is clamped before narrowing to u8, so 300 stores 255 and -5 stores 0. Out-of-range
// positions and a missing record are ignored without notice.
void RunLightEditor::SetMemberLevel(int m, int r, int v) {
  RunLightProgram* rec = Record();
  if (!rec || m < 1 || m > kRunLightMembers || r < 0 || r >= kRunLightSteps) return;
  rec->Level(r + 1, m) = static_cast<u8>(std::clamp(v, 0, 255));
}

// Without a record the grid still keeps one row.
int RunLightEditor::StepCountOf() const {
  const RunLightProgram* rec = Record();
  // A damaged count byte must not open rows outside the record.
  return rec ? std::clamp<int>(rec->StepCount, 1, kRunLightSteps) : 1;
}

// A missing record or n < 1 is refused silently. Only a count above kRunLightSteps sends a
// message, and only if `info` is set. After storing the count, the group is passed to
// RefreshGroupStepCount.
bool RunLightEditor::SetStepCount(int n) {
  RunLightProgram* rec = Record();
  if (!rec || n < 1) return false;
  if (n > kRunLightSteps) {
    if (info) info(RunLightStepCountMessage(n));
    return false;
  }
  rec->StepCount = static_cast<u8>(n);
  RefreshGroupStepCount(show_, Group());
  return true;
}

// The grid shows only while the selected group has members. The cursor is reset to the first
// member column and the first row before Rebuild takes the row count from the record.
bool RunLightEditor::ShowRunLightProgram() {
  GridVisible = show_.Console.GroupSize[Group()] > 0;
  if (!GridVisible) return false;
  EditColumn = 1;
  EditRow = 0;
  Rows = 1;
  Rebuild();
  return true;
}

// Rows follows the record's step count, and EditRow is clamped so a shortened program never leaves
// the cursor below the last row. MemberColourType is reset first so positions no longer filled
// read 0. It is then filled in slider order with ParType - 1 of each slider that has a DMX channel
// and belongs to this group, stopping at kRunLightMembers.
void RunLightEditor::Rebuild() {
  Rows = StepCountOf();
  EditRow = std::clamp(EditRow, 0, Rows - 1);
  const int g = Group();
  VisibleMembers = std::min<int>(show_.Console.GroupSize[g], kRunLightMembers);
  MemberColourType = {};
  int n = 0;
  const ProjectRecord& prj = show_.Project();
  // Members in the order the group clock plays them.
  for (int i = 1; i <= kSliders && n < kRunLightMembers; ++i) {
    const SliderRecord& s = prj.Sliders[i];
    if (s.DmxChannel <= 0 || s.Group != g) continue;
    MemberColourType[++n] = static_cast<u8>(s.ParType - 1);
  }
}

// Columns beyond VisibleMembers stay empty, even though the record stores kRunLightMembers levels
// per step.
std::string RunLightEditor::CellText(int m, int r) const {
  if (m < 1 || m > VisibleMembers) return {};
  return RunLightLevelText(MemberLevel(m, r), ShowAbsolute);
}

// Row 0 is shown as "Step\n1".
std::string RunLightEditor::StepText(int r) const { return "Step\n" + std::to_string(r + 1); }

// GroupStep counts from 1, so a step of 0 before the first step gives row -1.
int RunLightEditor::CurrentStepRow() const { return show_.Console.GroupStep[Group()] - 1; }

// Column 0 is the step index column, and there the level bar reads member 1. The bar is upside
// down: a level of 200 puts it at position 55.
int RunLightEditor::MouseDown(int col, int row) {
  EditColumn = std::clamp(col, 0, VisibleMembers);
  EditRow = std::clamp(row, 0, Rows - 1);
  return 255 - MemberLevel(EditColumn > 0 ? EditColumn : 1, EditRow);
}

// In the step index column, any non-zero member in the row turns the whole row off, otherwise
// every member goes to 255. Both loops cover all kRunLightMembers, not only the visible ones. In a
// cell, any non-zero level counts as on and toggles to 0, while 0 toggles to 255. GroupClocks is
// then asked to refresh the group's levels.
void RunLightEditor::DoubleClick() {
  if (!Record()) return;
  if (EditColumn < 1) {
    bool any = false;
    for (int m = 1; m <= kRunLightMembers; ++m) any = any || MemberLevel(m, EditRow) != 0;
    for (int m = 1; m <= kRunLightMembers; ++m) SetMemberLevel(m, EditRow, any ? 0 : 255);
  } else {
    SetMemberLevel(EditColumn, EditRow, MemberLevel(EditColumn, EditRow) != 0 ? 0 : 255);
  }
  RefreshGroupLevels();
}

void RunLightEditor::RefreshGroupLevels() { GroupClocks(show_).RefreshGroupLevels(Group()); }

// This is the inverse of MouseDown: the position is clamped and turned upside down, so position 55
// stores 200. Column 0 writes the level to every member of the row.
void RunLightEditor::LevelBar(int position) {
  const int level = 255 - std::clamp(position, 0, 255);
  if (EditColumn == 0) {
    for (int m = 1; m <= kRunLightMembers; ++m) SetMemberLevel(m, EditRow, level);
  } else {
    SetMemberLevel(EditColumn, EditRow, level);
  }
}

// Copies all kRunLightMembers levels, including those of members not shown in the grid.
void RunLightEditor::CopyRow(int from, int to) {
  for (int m = 1; m <= kRunLightMembers; ++m) SetMemberLevel(m, to, MemberLevel(m, from));
}

// The clip remembers its source row so Cut can write the other snapshot back there.
void RunLightEditor::ReadRow(int r, RowClip& clip) const {
  clip.row = r;
  for (int m = 1; m <= kRunLightMembers; ++m) clip.levels[m - 1] = static_cast<u8>(MemberLevel(m, r));
}

void RunLightEditor::WriteRow(int r, const std::array<u8, kRunLightMembers>& levels) {
  for (int m = 1; m <= kRunLightMembers; ++m) SetMemberLevel(m, r, levels[m - 1]);
}

// A full program is refused here, before SetStepCount, so no message is shown. The new row sits at
// the old Rows index, and the cursor moves onto it. It shows whatever levels the record already
// held at that step.
bool RunLightEditor::Append() {
  if (!Record() || Rows > kRunLightSteps - 1) return false;
  if (!SetStepCount(Rows + 1)) return false;
  EditRow = Rows;
  Rebuild();
  return true;
}

// The count is raised first, so a refusal leaves the rows untouched. Rows are shifted from the
// bottom up so each one is copied before it is overwritten. With Rows 3 and EditRow 1, rows 2→3
// and 1→2 are copied, then row 1 is zeroed by the empty array.
bool RunLightEditor::Insert() {
  if (!Record() || Rows > kRunLightSteps - 1) return false;
  const int old = Rows;
  if (!SetStepCount(old + 1)) return false;
  for (int r = old - 1; r >= EditRow; --r) CopyRow(r, r + 1);
  WriteRow(EditRow, {});
  Rebuild();
  return true;
}

// The count never drops below 1, but the shift still runs with one row. Each row from the cursor
// takes the values of the row after it. With old = 4 and EditRow 1, rows 2→1, 3→2 and 4→3 are
// copied. The r + 1 bound keeps the read inside the record.
void RunLightEditor::Delete() {
  if (!Record()) return;
  const int old = Rows;
  if (old > 1) SetStepCount(old - 1);
  for (int r = EditRow; r < old && r + 1 < kRunLightSteps; ++r) CopyRow(r + 1, r);
  Rebuild();
}

// The step index column copies the whole row into slot 1; any member column copies only that cell.
// The row and cell clipboards are independent of each other.
void RunLightEditor::Copy() {
  if (EditColumn == 0) {
    ReadRow(EditRow, RowClipboard[1]);
    RowClipboardFull = true;
  } else {
    CellClipboard = static_cast<u8>(MemberLevel(EditColumn, EditRow));
    CellClipboardFull = true;
  }
}

// A row paste inserts a blank row at the cursor and then fills it, and it fails when Insert
// refuses a full program. A cell paste only overwrites the cell.
bool RunLightEditor::Paste() {
  if (EditColumn == 0 && RowClipboardFull) {
    if (!Insert()) return false;
    WriteRow(EditRow, RowClipboard[1].levels);
    return true;
  }
  if (EditColumn > 0 && CellClipboardFull) {
    SetMemberLevel(EditColumn, EditRow, CellClipboard);
    return true;
  }
  return false;
}

// The first call marks the cursor row and snapshots it into slot 1. The second call snapshots the
// cursor row into slot 2 and writes each snapshot into the other's row, which swaps the two.
// RowClipboardFull is cleared each time, so Paste never inserts a swap snapshot.
void RunLightEditor::Cut() {
  if (!SwapMarkActive) {
    SwapMarkActive = true;
    MarkedRow = EditRow;
    ReadRow(EditRow, RowClipboard[1]);
    RowClipboardFull = false;
    return;
  }
  ReadRow(EditRow, RowClipboard[2]);
  RowClipboardFull = false;
  WriteRow(RowClipboard[2].row, RowClipboard[1].levels);
  WriteRow(RowClipboard[1].row, RowClipboard[2].levels);
  SwapMarkActive = false;
  MarkedRow = 0;
}

// Leaving swap mode returns the cursor to the marked row. The row is clamped in case rows were
// deleted in the meantime.
void RunLightEditor::Escape() {
  if (SwapMarkActive) EditRow = std::clamp(MarkedRow, 0, Rows - 1);
  SwapMarkActive = false;
  MarkedRow = 0;
}

}  // namespace vdj
