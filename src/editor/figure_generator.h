// Figure generator: movement figures as Tilt/Pan points, and the drawing pad's point editing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/program_editor.h"

namespace vdj {

inline constexpr int kFigureTypes = 11;
inline constexpr int kFigureStrips = 12;
inline constexpr int kFigureBars = 4;

struct FigureBar {
  bool used = false;
  int min = 0, max = 0, start = 0;
};

struct FigureTypeInfo {
  const char* name;  // ComboBox1 item
  int minU, startU;
  std::array<FigureBar, kFigureBars> bars;  // SB1..SB4
  int labelSet;                             // 1..6
};

// Type 0..10; nullptr outside.
const FigureTypeInfo* FigureType(int type);
// Prefix of label k (1..4) in label set 1..6 ("X=", "v1=", ...).
const char* FigureLabelPrefix(int labelSet, int k);
// Largest U a type accepts so that its steps, and the closing point, stay within step 999.
int FigureMaxU(int type);
// Steps produced (N) and what StepsValue shows.
int FigureStepCount(int type, int u);

struct FigurePoint {
  int x = 0, y = 0;  // Tilt, Pan as stored (bytes)
  bool operator==(const FigurePoint&) const = default;
};

struct FigurePoints {
  int N = 0;
  std::vector<FigurePoint> points;     // N points, step i + 1
  std::optional<FigurePoint> closing;  // types 3..9: point N, for step N + 1
};

// The points of a figure. `u` must lie within the type's minimum..FigureMaxU; `p` are the
// bar positions P1..P4 (clamped to the type's ranges for the bars it uses).
FigurePoints ComputeFigure(int type, int u, std::array<int, kFigureBars> p, std::mt19937& rng);

// The figure window's state and operations on the current program of the current device.
class FigureEditor {
 public:
  explicit FigureEditor(ProgramEditor& editor, std::uint32_t seed = 0);

  struct Slot {
    int channel = -1, code = -1;
  };

  int TiltChannel = 0, PanChannel = 0;
  int Tag = 0;  // Tilt and Pan channels found
  Arr1<Slot, kFigureStrips> SliderSlot{};
  Arr1<int, kFigureStrips> StripValue{};  // 255 - slider position
  int EditMode = 1;                       // 1 Paint, 2 Move, 3 Del, 4 Sel
  int SelectedPoint = 0;
  Arr1<int, kFigureBars> FigureParam{};
  int LabelSet = 1;
  bool FigureReady = false;
  int FigureMemory = -1;
  bool MemoryEnabled = false;

  // Figure controls: ComboBox1 index (-1 none), UpDown1, SB1..SB4.
  int Type = -1;
  int U = 999, UMin = 1, UMax = 999;
  bool UEnabled = false;
  Arr1<FigureBar, kFigureBars> Bar{};  // range and position in start
  Arr1<bool, kFigureBars> BarEnabled{};
  std::string StepsValue = "999";

  std::string Label(int k) const;  // L1..L4

  // Opening: fills the slots; true when the window may open (Tag >= 2).
  bool ScanDevice();
  int Steps() const;  // EndStep of the current device
  int Tilt(int s) const;
  int Pan(int s) const;
  std::vector<std::string> StepList() const;
  // Pad drawing's table part: the slot's program number, the strips from the current step.
  void SyncForRedraw();
  std::string LabelPrg() const;

  // Pad mouse actions (X, Y in pad coordinates).
  void Paint(int X, int Y, EditorPrompt& prompt);
  bool Select(int X, int Y);  // true on a hit; SelectedPoint then holds it
  int Delete(int X, int Y);   // number of steps deleted
  void Move(int X, int Y);
  void ButtonUp();
  void ListSelect(int item);  // 0-based; -1 none

  // Point order; return the list item to select afterwards, -1 when nothing happened.
  int MoveEarlier(int item);
  int MoveLater(int item);
  void Mirror(int tag);  // 1 Tilt, 2 Pan
  void Rotate();

  // Strip k (1..12): the user's value into the current step; returns the range picture, -1 none.
  int SetStrip(int k, int value);
  int RangePicture(int k, int value) const;
  void ApplyStripsToFollowing();
  void ProgramNumber(int tag, bool byTen);
  bool ClearProgram(EditorPrompt& prompt);
  void Reload(const std::string& programDir);

  // Figure controls.
  void SetupFigureControls();
  void ChooseType(int type);  // ComboBox1Change
  void SetBar(int k, int position);
  void SetU(int u);  // UpDown1 click
  void Memory();
  void Close();
  void GenerateFigure();

 private:
  Program& Prog();
  const Program& ProgRead() const;
  bool Hit(int s, int X, int Y, int dist) const;
  void SwapPoints(int a, int b);

  ProgramEditor& ed_;
  Show& show_;
  std::mt19937 rng_;
};

}  // namespace vdj
