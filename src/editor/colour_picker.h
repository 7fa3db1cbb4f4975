// Colour picker: palette pictures, the picked colour into a colour group, colour memories and colour order.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/program_editor.h"

namespace vdj {

inline constexpr int kPaletteSize = 256;
inline constexpr int kPalettes = 6;  // five with a button, a sixth kept in the list

// Palette picture n (1..6) as 256 x 256 Windows colour values, row by row.
std::vector<WinColour> ColourPalette(int n);

inline WinColour MakeWinColour(int r, int g, int b) {
  return static_cast<WinColour>(r) + static_cast<WinColour>(g) * 256u + static_cast<WinColour>(b) * 65536u;
}

class ColourPicker {
 public:
  explicit ColourPicker(ProgramEditor& editor) : ed_(editor) {}

  // Shared with the controller window: the group edited and its colour when opened.
  int PickerGroup = 1;
  Arr1<int, 3> PickerRGB{};

  int R = 0, G = 0, B = 0;
  WinColour CurrentColour = 0;
  bool DragActive = false;
  Arr1<WinColour, 4> Memories{};
  int Palette = 1;

  // The controller's swatch click: group g's targets become PickerRGB; false when the group is absent.
  bool Prepare(int g);
  void Show();   // FormShow: R, G, B from PickerRGB and applied
  void Apply();  // UpdateAllColors without the controller's swatches
  void Pick(WinColour pixel);
  bool ChooseGroup(int g);
  void StoreMemory(int k) { Memories[k] = CurrentColour; }
  void RecallMemory(int k);
  // t: 1 move down, 2 reverse, 3 move up.
  void ColourOrder(int t);
  // Target of colour component k (1 red, 2 green, 3 blue) of group g; 0 without that channel.
  int GroupTarget(int g, int k) const;

 private:
  int GroupChannel(int g, int k) const;
  void SetGroupTarget(int g, int k, int v);
  void FromPicker();

  ProgramEditor& ed_;
};

}  // namespace vdj
