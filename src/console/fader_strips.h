// Fader window logic: the 24 slider strips, level labels, manual and audio-band buttons, scene sets, device buttons.
#pragma once

#include <string>

#include "console/press.h"
#include "model/show.h"

namespace vdj {

// Windows colour value (red + 256 green + 65536 blue) of level v for colour type k (ParType - 1 as a byte).
unsigned ParLevelColour(int k, int v);

// What strip i shows; the window draws it as it is.
struct StripView {
  std::string address = "000";  // LDMX
  std::string caption;          // manual button
  std::string hint;             // PAR picture hint (Windows-1252)
  std::string levelText = "0%";
  unsigned levelBack = 0;
  unsigned levelFore = 0xFFFFFF;
  int level = 0;          // what the label shows
  int levelParType = 25;  // and in which colour type + 1
  int picture = 0;  // PAR picture number
  int group = 0;    // fader background
  bool faderEnabled = false;
  bool lampLit = false;
  unsigned lampUnlit = 0x008000;
};

struct DeviceButtonView {
  std::string caption = ". . .";  // Windows-1252
  std::string hint;
  bool lit = false;
};

class FaderStrips {
 public:
  explicit FaderStrips(Show& show);

  int DevicePageOffset = 0;  // 0: slots 1..16, 16: slots 17..32
  u8 LabelByteMode = 0;      // settings "LabelDataTyp"
  u8 LabelColourMode = 0;    // settings "LabelDataCol"
  Arr1<StripView, kSliders> Strips;
  Arr1<DeviceButtonView, 16> DeviceButtons;
  std::string Label1 = "equipment range 1-16";

  // Window creation: device buttons of slots 1..16, which start switched off.
  void Create();
  void RefreshStrips();
  void ShowStripLevel(int i, int faderValue, int labelValue);
  void ShowLevelLabel(int i, int parType, int v);
  // The fader moved (by the user or by the window): it carries the level into SliderManualLevel.
  void TrackBarChange(int i, int position);
  void PreviewStrip(int i, int address, int group, int parType);
  void RefreshBandCaptions();
  void RefreshManualLamps();
  void ManualButton(int i, Press b);
  void FlashDown(int i, Press b);
  void FlashUp(int i);
  // Returns the slot a right click asks the controller window to show, else 0.
  int DeviceButton(int k, Press b);
  void DevGroupSet(int tag);
  void ShowDeviceLamp(int slot);
  void ToggleColourMode();
  void ToggleByteMode();
  std::string ColourMenuCaption() const { return LabelColourMode ? "Black / White" : "Color"; }
  std::string ByteMenuCaption() const { return LabelByteMode ? "0%-100% " : "000-255"; }

  void SaveScene(int blackout);
  void LoadScene(int blackout);

  // Current fader position of strip i (the fader carries it in SliderManualLevel).
  int FaderPosition(int i) const { return show_.Sliders.SliderManualLevel[i]; }

 private:
  std::string BandCaption(int i) const;
  void FillDeviceButtons(const char* ellipsis);
  SceneSet& Current();

  Show& show_;
};

// Scene swap steps without a window: the console calls these when no fader window is attached.
void SaveScene(Show& show, int blackout);
void LoadScene(Show& show, int blackout);

}  // namespace vdj
