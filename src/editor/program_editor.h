// The controller window's show logic: device selection, channels, programs and steps, stepping, the device clock.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "editor/device_clock.h"
#include "editor/editor_texts.h"
#include "model/show.h"

namespace vdj {

// Questions and messages of the editor; the window answers with boxes, tests with a script.
class EditorPrompt {
 public:
  virtual ~EditorPrompt() = default;
  // A Yes/No question: false only for No.
  virtual bool Ask(EditorTextId id) = 0;
  // A message; `detail` (a path) goes before the text when given.
  virtual void Tell(EditorTextId id, const std::string& detail = {}) = 0;
};

// Which program and step menu items are enabled.
struct EditorMenus {
  bool paste = false, append = false;
  bool insertStep = false, overwriteStep = false, addStep = false;
};

// Sources that drive `StepOnClock`.
enum StepSource { kStepClock = 1, kStepAudioBeat = 2, kStepRecall = 3, kStepStartup = 4 };

// Windows colour values (red + 256 green + 65536 blue).
using WinColour = std::uint32_t;
struct LabelColours {
  WinColour back, text;
};
LabelColours ModeLabelColours(int mode);
// LED colours (on, off) of the "Beat-In" button for beat mode 1..3.
LabelColours BeatModeColours(int mode);
WinColour RgbwPreviewColour(int r, int g, int b, int w);

// Cross-hair arithmetic; panel and marker sizes in pixels.
struct CrossHairGeometry {
  int panelW, panelH, markerW = 10, markerH = 10;
};
// Marker top-left after a press at (x, y); any button but the left centres it.
void CrossHairPress(const CrossHairGeometry& g, bool left, int x, int y, int& markerLeft, int& markerTop);
// Channel values of the marker: the press formula subtracts 1 from x, the drag formula does not.
int CrossHairX(const CrossHairGeometry& g, int markerLeft, bool press);
int CrossHairY(const CrossHairGeometry& g, int markerTop);
// Marker left (code 1) or top (code 2) for channel value v.
int MarkerLeftFromValue(const CrossHairGeometry& g, int v);
int MarkerTopFromValue(const CrossHairGeometry& g, int v);

inline constexpr int kStrips = 20;
inline constexpr int kMaxPageOffset = 12;
inline constexpr int kColourGroups = 6;

class ProgramEditor {
 public:
  explicit ProgramEditor(Show& show, std::uint32_t seed = 0);  // 0: seeded from the clock

  Show& show() { return show_; }
  int Cur() const { return show_.Devices.CurrentDevice; }
  DeviceSlot& Slot() { return show_.Project().DeviceSlots[Cur()]; }
  DeviceDefinition& Def() { return show_.Device(Cur()); }
  const DeviceDefinition& Def() const { return show_.Device(Cur()); }
  int ChannelCount() const;
  int FunctionCode(int c) const;
  bool InProgramMode() const { return show_.Devices.ProgramMode != 0; }
  // Program mode is offered only to a patched slot.
  bool SlotPatched() const { return show_.Project().DeviceSlots[Cur()].DmxStart != 0; }

  // Window state that is not saved.
  int ChannelPageOffset = 0;
  int PreviousDevice = 1;
  int ClipProgram = 0, ClipStep = 0;  // StepClipboard
  PerDevice<u8> HasProgramClipboard{};
  EditorMenus Menus;
  Arr1<u8, 24> ColourComponent{};
  Arr1<Arr1<int, 4>, kColourGroups> ColourGroupChannel{};
  Arr1<u8, kColourGroups> ColourGroupPresent{};
  bool HasDimmer = false, HasTilt = false, HasPan = false;
  Arr1<u8, 6> BeatLamp{};  // lit beat lamps of the current device
  DeviceClock Clock;
  int ClockTick = 1;
  // The device clock's interval at the current place of its tenths pattern.
  int ClockInterval() const { return Clock.TenthsMs >= ClockTick ? Clock.WholeMs + 1 : Clock.WholeMs; }

  // Device selection and display.
  // ComboBoxDeviceSelect: returns whether "Prog." is enabled (the slot is patched).
  bool SelectDevice(int line);
  // The data part of ShowDevice: end steps, colour groups, dimmer, divider, positions.
  void PrepareShowDevice();
  int StripChannel(int strip) const { return strip + ChannelPageOffset; }
  bool PageLeft();
  bool PageRight();

  // Channels. A slider move of the user (value = 255 - position); false when refused.
  bool SetChannelFromSlider(int channel, int value);
  // Marker drag: the value goes straight to target and current (no manual value).
  void SetPositionChannel(int channel, int value);
  // In program mode the current step takes the channel's target; any change of a target
  // while editing goes through here, so stepping away and back keeps it.
  void StoreInStep(int channel);
  void CycleChannelMode(int channel);
  // Live value from the refresh: updates the colour component; true for a Tilt/Pan channel.
  bool LiveValue(int channel, int position);
  WinColour GroupPreview(int g) const;
  // Colour picker refresh: true when the swatches take the targets' plain colours.
  bool RefreshColourComponents();
  // ColourComponent from the set values (ChannelTarget), whatever the device's state.
  void TakeSetColours();
  bool CrossHairUsable() const { return show_.Devices.BeatMode[Cur()] == 1; }
  // Cross-hair press: every Tilt channel gets x, every Pan channel y.
  void ApplyCrossHair(int x, int y);
  void DragCrossHair(int x, int y);

  // Patch.
  void DipToggle(int sw);
  void DipArrow(int delta);
  void ToggleRunning();
  void DimmerUp();
  void DimmerDown();
  void ToggleSmooth();
  void SetBeatDivider(int n);
  void CycleBeatMode();
  void SetSpeedText(const std::string& text);
  void DeviceSync();
  // Clear slot: true when the slot was cleared.
  bool ClearSlot(EditorPrompt& prompt);
  // Import a file below `programDir` into the current slot.
  bool ImportDevice(const std::string& programDir, const std::string& fsPath, EditorPrompt& prompt);
  // Store the current slot's device file and reload every slot naming it.
  bool StoreDevice(const std::string& programDir, EditorPrompt& prompt);
  void Rename(const std::string& text);

  // Tempo.
  std::string SetTempoText(const std::string& text);  // returns the normalised text
  std::string SetDeviceTempo(int bpm10);
  int ClockTimerTick();  // returns the next interval in ms
  bool BeatTick(int bpm10);  // true when the tempo box changed
  void SetTime();

  // Programs and steps.
  void EnterProgramMode();
  void EndProgramMode();
  void ToggleProgramMode();
  void ProgramStep(int delta);  // -1, +1, -10, +10
  void StepDown();
  void StepUp();
  void EndDown();
  void EndUp();
  void OffsetDown();
  void OffsetUp();
  void StepNew();
  void CopyStep();
  // The step items go off: no copied step to put back (another device, the copied step deleted,
  // the figure editor opened).
  void DropCopiedStep() { Menus.insertStep = Menus.overwriteStep = Menus.addStep = false; }
  void InsertStep(EditorPrompt& prompt);
  void OverwriteStep();
  void AddStep(EditorPrompt& prompt);
  void DeleteStep();
  void CopyProgram(EditorPrompt& prompt);
  void PasteProgram(EditorPrompt& prompt);
  void AppendProgram(EditorPrompt& prompt);
  void DeleteProgram(EditorPrompt& prompt);
  void DeleteAllPrograms(EditorPrompt& prompt);
  const Program* ProgramClipboard(int d) const { return clip_[d].get(); }

  void LoadStepTargets();
  void ClampPositions();  // the data part of ShowPositionLabels
  void Refresh() { LoadStepTargets(); ClampPositions(); }
  // Advances the running devices `source` drives; true when any stepped.
  bool StepOnClock(int source);

 private:
  int ProgramIndex(int d) const;
  Program& EditProgram() { return Def().mutableProgram(ProgramIndex(Cur())); }
  const Program& ReadProgram(int d) const { return show_.Device(d).program(ProgramIndex(d)); }
  int StepCountOf(int d) const;
  static void CopyStepBytes(const Program& from, int fs, Program& to, int ts);
  static void ClearStepBytes(Program& p, int s);
  int RandomValue(int d, int c);

  Show& show_;
  std::mt19937 rng_;
  PerDevice<std::unique_ptr<Program>> clip_{};
};

}  // namespace vdj
