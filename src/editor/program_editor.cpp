// Programs and steps, stepping, channel modes, patch and tempo of the controller window.
#include "editor/program_editor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "devices/fixture_import.h"
#include "editor/dip_switches.h"
#include "storage/device_file.h"
#include "storage/program_paths.h"
#include "storage/text_1252.h"

namespace vdj {

namespace {
// std::lrint rounds to nearest under the default rounding mode, with ties going to the even
// neighbour: 126.5 gives 126 and 127.5 gives 128. The cross-hair values below depend on that tie
// rule.
long RoundEven(double x) { return std::lrint(x); }
// Step indices run 0..999, and step 0 is never written by the editor. Every bounds check on a step
// index in this file uses this limit.
constexpr int kLastStep = 999;
constexpr int kLastProgram = 999;
constexpr int kFuncTilt = 1, kFuncPan = 2, kFuncDimmer = 5;
// Codes 11..34 map to ColourComponent 1..24 by subtracting 10. They form six groups of four
// components, which GroupPreview reads as r, g, b and w.
bool IsColourCode(int f) { return f >= 11 && f <= 34; }
}  // namespace

// Gives back and text colours for a channel mode label. Mode 0 and any value outside 1..3 fall to
// the default pair.
LabelColours ModeLabelColours(int mode) {
  switch (mode) {
    case 1: return {102, 16777215};
    case 2: return {196, 65535};
    case 3: return {26058, 16777215};
    default: return {611085, 16777215};
  }
}

// Beat modes 2 and 3 have their own on and off pair. Mode 1 and any other value use one colour for
// both states.
LabelColours BeatModeColours(int mode) {
  switch (mode) {
    case 2: return {65280, 32768};
    case 3: return {1757695, 24767};
    default: return {0x303030, 0x303030};
  }
}

WinColour RgbwPreviewColour(int r, int g, int b, int w) {
  // Each primary is dimmed by its own factor, and white is scaled by 0.8 before it lifts the
  // primaries.
  const double rp = r * 0.85, gp = g * 0.85, bp = b * 0.95, wp = w * 0.8;
  // White pulls each primary toward 255 by the fraction wp/255, then the result is truncated and
  // clamped. For r = 255 and w = 255: rp = 216.75, wp = 204, and 216.75 + 38.25 × 0.8 = 247.35
  // gives 247.
  auto mix = [wp](double x) { return static_cast<WinColour>(std::clamp(std::trunc(x + (255 - x) / 255 * wp), 0.0, 255.0)); };
  // Red goes in the low byte, green in the next byte and blue in the third.
  return mix(rp) + mix(gp) * 256u + mix(bp) * 65536u;
}

void CrossHairPress(const CrossHairGeometry& g, bool left, int x, int y, int& markerLeft, int& markerTop) {
  // A left press centres the marker on the press point, shifted 2 pixels. With a 10-pixel marker,
  // a press at x = 100 gives left 97.
  if (left) {
    markerTop = y - g.markerH / 2 + 2;
    markerLeft = x - g.markerW / 2 + 2;
  } else {
    // Any other button centres the marker in the panel. A 200-pixel panel gives 100 - 5 + 1 = 96.
    markerTop = g.panelH / 2 - g.markerH / 2 + 1;
    markerLeft = g.panelW / 2 - g.markerW / 2 + 1;
  }
}

int CrossHairX(const CrossHairGeometry& g, int markerLeft, bool press) {
  // The marker centre is scaled across the panel width to 0..255. With panelW 200 and markerLeft
  // 95, the raw value is 127.5: a press gives 126.5, which rounds to 126, and a drag rounds 127.5
  // to 128.
  const double v = (markerLeft + g.markerW / 2.0) / g.panelW * 255 - (press ? 1 : 0);
  return std::clamp(static_cast<int>(RoundEven(v)), 0, 255);
}

int CrossHairY(const CrossHairGeometry& g, int markerTop) {
  // The vertical axis is inverted, so the panel top gives 255. With panelH 200 and markerTop 95,
  // 127.5 rounds to 128, and the result is 127.
  const double v = 255 - static_cast<double>(RoundEven((markerTop + g.markerH / 2.0) / g.panelH * 255));
  return std::clamp(static_cast<int>(v), 0, 255);
}

int MarkerLeftFromValue(const CrossHairGeometry& g, int v) {
  // A larger v moves the marker left. With a 200-pixel panel and a 10-pixel marker, v = 0 gives
  // 198 and v = 255 gives -2.
  return static_cast<int>(RoundEven((255 - v) * static_cast<double>(g.panelW) / 255 - g.markerW / 2.0 + 3));
}

int MarkerTopFromValue(const CrossHairGeometry& g, int v) {
  // A larger v moves the marker down. With panelH 200, v = 0 gives -3 and v = 255 gives 197.
  return static_cast<int>(RoundEven(v * static_cast<double>(g.panelH) / 255 - g.markerH / 2.0 + 2));
}

ProgramEditor::ProgramEditor(Show& show, std::uint32_t seed)
    : show_(show),
      rng_(seed ? seed : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {
  // The clock starts at the stored device tempo when it is positive, otherwise at kDefaultBpm10.
  Clock.Set(show_.Devices.DeviceBpm10 > 0 ? show_.Devices.DeviceBpm10 : kDefaultBpm10);
}

// The count is clamped to 0..32, matching the 32 channel bytes that each step holds from index 1.
int ProgramEditor::ChannelCount() const { return std::clamp(show_.Device(Cur()).ChannelCount, 0, 32); }
int ProgramEditor::FunctionCode(int c) const { return show_.Device(Cur()).Channel(c).Function; }

int ProgramEditor::ProgramIndex(int d) const {
  // The current program number is clamped to 0..999 before it selects a program record.
  return std::clamp<int>(show_.Devices.CurrentProgram[d], 0, kLastProgram);
}
int ProgramEditor::StepCountOf(int d) const { return StepsInUse(ReadProgram(d)); }

// Copies channel bytes 1..32 of one step and leaves byte 0 alone. memmove keeps copies within one
// program correct, and an out-of-range step index makes the call do nothing.
void ProgramEditor::CopyStepBytes(const Program& from, int fs, Program& to, int ts) {
  if (fs < 0 || fs > kLastStep || ts < 0 || ts > kLastStep) return;
  std::memmove(&to.Steps[ts][1], &from.Steps[fs][1], 32);
}
void ProgramEditor::ClearStepBytes(Program& p, int s) {
  // Zeroes channel bytes 1..32 of step s. An out-of-range s is ignored.
  if (s >= 0 && s <= kLastStep) std::memset(&p.Steps[s][1], 0, 32);
}

// ---- selection and display ----

bool ProgramEditor::SelectDevice(int line) {
  // The leaving device's paste flag is saved before the switch, so each device keeps its own
  // program clipboard state.
  HasProgramClipboard[Cur()] = Menus.paste ? 1 : 0;
  show_.Devices.CurrentDevice = std::clamp(line + 1, 1, kDeviceSlots);
  // The channel page resets only when the device really changes. Reselecting the same slot keeps
  // the page.
  if (Cur() != PreviousDevice) {
    PreviousDevice = Cur();
    ChannelPageOffset = 0;
  }
  // The paste and append items follow the newly selected device's clipboard flag.
  Menus.paste = Menus.append = HasProgramClipboard[Cur()] != 0;
  // Any selection, even of the same slot, disables the step paste items and leaves program mode.
  DropCopiedStep();
  EndProgramMode();
  return SlotPatched();
}

void ProgramEditor::PrepareShowDevice() {
  DeviceRunState& run = show_.Devices;
  // End steps are refreshed for every slot, not only the current one.
  for (int d = 1; d <= kDeviceSlots; ++d) run.EndStep[d] = static_cast<u16>(StepCountOf(d));
  Menus.paste = Menus.append = HasProgramClipboard[Cur()] != 0;
  // These values are reset before the scan so that nothing from the previously shown device
  // survives.
  ColourComponent = {};
  ColourGroupPresent = {};
  HasDimmer = HasTilt = HasPan = false;
  const int d = Cur();
  for (int c = 1; c <= ChannelCount(); ++c) {
    const int f = FunctionCode(c);
    if (f == kFuncTilt) HasTilt = true;
    if (f == kFuncPan) HasPan = true;
    // A plain dimmer channel counts only when its Active flag is 1. Any colour channel counts
    // regardless.
    if (f == kFuncDimmer && Def().Channel(c).Active == 1) HasDimmer = true;
    if (IsColourCode(f)) {
      const int k = f - 10;
      // Example: code 19 gives k = 9, group 3 and position (9 - 1) % 4 + 1 = 1.
      const int g = (k - 1) / 4 + 1;
      // The swatch starts from the channel's current value, rounded and clamped to a byte.
      ColourComponent[k] = static_cast<u8>(std::clamp(static_cast<int>(RoundEven(run.ChannelCurrent[d][c])), 0, 255));
      ColourGroupChannel[g][(k - 1) % 4 + 1] = c;
      ColourGroupPresent[g] = 1;
      HasDimmer = true;
    }
  }
  // A device that dims gets curve 1 when its curve is still 0.
  if (HasDimmer && run.DimmerCurve[d] == 0) run.DimmerCurve[d] = 1;
  DeviceSlot& slot = Slot();
  // Divider and ranges are forced into 1..6 and 30..100 before the window shows them.
  slot.BeatDivider = std::clamp(slot.BeatDivider, 1, 6);
  slot.TiltRange = std::clamp(slot.TiltRange, 30, 100);
  slot.PanRange = std::clamp(slot.PanRange, 30, 100);
  BeatLamp = {};
  ClampPositions();
}

bool ProgramEditor::PageLeft() {
  // Returns false when the first page is already shown, so the caller can leave the display as it
  // is.
  if (ChannelPageOffset <= 0) return false;
  --ChannelPageOffset;
  return true;
}

bool ProgramEditor::PageRight() {
  // Paging stops once the last strip already shows the last channel, or at offset 12. With 25
  // channels and 20 strips, the offsets run 0..5.
  if (ChannelPageOffset + kStrips >= ChannelCount() || ChannelPageOffset >= kMaxPageOffset) return false;
  ++ChannelPageOffset;
  return true;
}

// ---- channels ----

bool ProgramEditor::SetChannelFromSlider(int c, int v) {
  // Channels outside 1..kDeviceChannels are refused.
  if (c < 1 || c > kDeviceChannels) return false;
  DeviceRunState& run = show_.Devices;
  const int d = Cur();
  const int mode = run.ChannelMode[d][c];
  // Link (2) and random (3) channels take slider moves only while in program mode.
  if ((mode == 2 || mode == 3) && !InProgramMode()) return false;
  v = std::clamp(v, 0, 255);
  run.ChannelTarget[d][c] = static_cast<u16>(v);
  run.ChannelManual[d][c] = v;
  run.ChannelOutput[d][c] = static_cast<u8>(v);
  run.ChannelCurrent[d][c] = static_cast<float>(v);
  // The 16-bit forms hold the value times 255, so 128 becomes 32640. All forms are set together so
  // that no later read sees a stale copy.
  run.ChannelTarget16[d][c] = static_cast<float>(v * 255);
  run.ChannelPosition16[d][c] = static_cast<float>(v * 255);
  StoreInStep(c);
  return true;
}

void ProgramEditor::StoreInStep(int c) {
  // Writes nothing outside program mode or for an out-of-range channel.
  if (!InProgramMode() || c < 1 || c > kDeviceChannels) return;
  const DeviceRunState& run = show_.Devices;
  const int d = Cur();
  // Step 0 is the "off" step: the editor never writes it.
  if (run.CurrentStep[d] < 1 || run.CurrentStep[d] > kLastStep) return;
  // Only the low byte of the target goes into the step's channel byte.
  EditProgram().StepValue(run.CurrentStep[d], c) = static_cast<u8>(run.ChannelTarget[d][c] & 0xFF);
}

// Unlike SetChannelFromSlider, this ignores the channel mode and leaves ChannelManual and
// ChannelOutput untouched.
void ProgramEditor::SetPositionChannel(int c, int v) {
  DeviceRunState& run = show_.Devices;
  const int d = Cur();
  v = std::clamp(v, 0, 255);
  run.ChannelTarget[d][c] = static_cast<u16>(v);
  run.ChannelCurrent[d][c] = static_cast<float>(v);
  run.ChannelTarget16[d][c] = static_cast<float>(v * 255);
  run.ChannelPosition16[d][c] = static_cast<float>(v * 255);
  StoreInStep(c);
}

void ProgramEditor::CycleChannelMode(int c) {
  if (c < 1 || c > ChannelCount()) return;
  i32& mode = show_.Devices.ChannelMode[Cur()][c];
  int next = mode + 1;
  // The cycle is 0, 1, 2, 3, 0. Mode 2 is skipped when the channel has no link source, so 1 goes
  // straight to 3.
  if (next == 2 && Slot().ChannelPatch[c].LinkSource == 0) next = 3;
  // Any stored value outside 0..3 restarts the cycle at 0.
  if (next > 3 || next < 0) next = 0;
  mode = next;
}

bool ProgramEditor::LiveValue(int c, int position) {
  if (c < 1 || c > kDeviceChannels) return false;
  const int f = FunctionCode(c);
  // The slider position is inverted: position 0 stores 255.
  if (IsColourCode(f)) ColourComponent[f - 10] = static_cast<u8>(std::clamp(255 - position, 0, 255));
  return f == kFuncTilt || f == kFuncPan;
}

WinColour ProgramEditor::GroupPreview(int g) const {
  // Group g reads components 4g-3 through 4g. Group 2, for example, uses 5..8.
  const int k = (g - 1) * 4;
  return RgbwPreviewColour(ColourComponent[k + 1], ColourComponent[k + 2], ColourComponent[k + 3], ColourComponent[k + 4]);
}

bool ProgramEditor::RefreshColourComponents() {
  // Refuses while the slot runs and standby is off. Otherwise it does the same as TakeSetColours.
  if (!show_.Console.StandbyOn && Slot().Running) return false;
  for (int c = 1; c <= ChannelCount(); ++c) {
    const int f = FunctionCode(c);
    // Each colour channel's target, low byte only, becomes its component.
    if (IsColourCode(f)) ColourComponent[f - 10] = static_cast<u8>(show_.Devices.ChannelTarget[Cur()][c] & 0xFF);
  }
  return true;
}

void ProgramEditor::TakeSetColours() {
  for (int c = 1; c <= ChannelCount(); ++c) {
    const int f = FunctionCode(c);
    if (IsColourCode(f)) ColourComponent[f - 10] = static_cast<u8>(show_.Devices.ChannelTarget[Cur()][c] & 0xFF);
  }
}

void ProgramEditor::ApplyCrossHair(int x, int y) {
  for (int c = 1; c <= ChannelCount(); ++c) {
    const int f = FunctionCode(c);
    // This goes through the slider path, so link and random channels outside program mode keep
    // their values.
    if (f == kFuncTilt) SetChannelFromSlider(c, x);
    if (f == kFuncPan) SetChannelFromSlider(c, y);
  }
}

void ProgramEditor::DragCrossHair(int x, int y) {
  for (int c = 1; c <= ChannelCount(); ++c) {
    const int f = FunctionCode(c);
    // The drag path skips the mode check and the manual value.
    if (f == kFuncTilt) SetPositionChannel(c, x);
    if (f == kFuncPan) SetPositionChannel(c, y);
  }
}

// ---- patch ----

void ProgramEditor::DipToggle(int sw) {
  if (sw < 1 || sw > kDipSwitches) return;
  // The member has the same name as the free function, so the call needs the vdj:: qualifier. The
  // address is clamped before the switch is flipped.
  Slot().DmxStart = vdj::DipToggle(std::clamp(Slot().DmxStart, 0, kMaxDmxAddress), sw);
}

void ProgramEditor::DipArrow(int delta) {
  // Arrow keys step the address through DipStep from the clamped value.
  Slot().DmxStart = DipStep(std::clamp(Slot().DmxStart, 0, kMaxDmxAddress), delta);
}

void ProgramEditor::ToggleRunning() {
  DeviceSlot& s = Slot();
  // An unpatched slot (start 0) is always stopped. A patched slot flips between 0 and 1.
  s.Running = s.DmxStart == 0 ? 0 : (s.Running ? 0 : 1);
}

void ProgramEditor::DimmerUp() {
  u16& v = show_.Devices.DimmerCurve[Cur()];
  // The curve cycles 1..15, and 15 wraps to 1. A curve of 0 goes to 1.
  v = static_cast<u16>(v + 1 > 15 ? 1 : v + 1);
}

void ProgramEditor::DimmerDown() {
  u16& v = show_.Devices.DimmerCurve[Cur()];
  // Values 0 and 1, and anything above 15, wrap to 15.
  v = static_cast<u16>(v <= 1 || v > 15 ? 15 : v - 1);
}

void ProgramEditor::ToggleSmooth() { Slot().Smooth = Slot().Smooth ? 0 : 1; }

void ProgramEditor::SetBeatDivider(int n) {
  Slot().BeatDivider = std::clamp(n, 1, 6);
  // The counter restarts at 0 and lamp 1 alone is lit.
  show_.Devices.BeatCounter[Cur()] = 0;
  BeatLamp = {};
  BeatLamp[1] = 1;
}

void ProgramEditor::CycleBeatMode() {
  // The beat mode is locked while in program mode.
  if (InProgramMode()) return;
  u8& m = show_.Devices.BeatMode[Cur()];
  // The mode cycles 1, 2, 3, 1, and any out-of-range value goes to 1.
  m = static_cast<u8>(m >= 3 || m < 1 ? 1 : m + 1);
}

void ProgramEditor::SetSpeedText(const std::string& text) { Slot().Speed = SpeedFromText(text); }

void ProgramEditor::DeviceSync() {
  // All slots restart together at step 0 with counter 1. A slot with divider 1 steps at its next
  // driven tick, while divider 2 waits one tick.
  for (int d = 1; d <= kDeviceSlots; ++d) {
    show_.Devices.CurrentStep[d] = 0;
    show_.Devices.BeatCounter[d] = 1;
  }
}

bool ProgramEditor::ClearSlot(EditorPrompt& prompt) {
  // Program mode ends even when the clear is refused.
  EndProgramMode();
  DeviceSlot& s = Slot();
  // An unpatched slot, or a No answer, returns false and changes nothing.
  if (s.DmxStart <= 0 || !prompt.Ask(EditorTextId::IDS_8)) return false;
  s.DeviceName.set(". . . . .");
  s.Int68 = 0;
  s.DmxStart = 0;
  s.Byte76[0] = 0;  // bytes 76, 77, 78
  s.Byte76[1] = 255;
  s.Byte76[2] = 0;
  s.Running = 0;
  s.DeviceFileName.set("");
  DeviceDefinition& def = Def();
  def.Picture.clear();
  def.ChannelPictures.clear();
  def.ChannelCount = 0;
  def.clearPrograms();  // the programs belong to the cleared device
  DeviceRunState& run = show_.Devices;
  const int d = Cur();
  // Every channel's function, runtime values, mode and link source are zeroed, so no leftover mode
  // applies to the next device.
  for (int c = 1; c <= kDeviceChannels; ++c) {
    def.Channel(c).Function = 0;
    run.ChannelTarget[d][c] = 0;
    run.ChannelManual[d][c] = 0;
    run.ChannelCurrent[d][c] = 0;
    run.ChannelTarget16[d][c] = 0;
    run.ChannelPosition16[d][c] = 0;
    run.ChannelMode[d][c] = 0;
    s.ChannelPatch[c].LinkSource = 0;
  }
  // An end step of 0 makes the step keys and stepping treat the slot as empty.
  run.EndStep[d] = 0;
  return true;
}

bool ProgramEditor::ImportDevice(const std::string& programDir, const std::string& fsPath, EditorPrompt& prompt) {
  EndProgramMode();
  const std::optional<std::string> stored = FsPathToStored(programDir, fsPath);
  const std::optional<std::string> inside = ResolveInside(programDir, fsPath);
  // A path inside the folder that CP-1252 cannot hold exactly gets its own message rather than the
  // outside-folder one.
  if (!stored && inside && !Utf8ToCp1252Exact(fsPath)) {
    prompt.Tell(EditorTextId::NameNotStorable, fsPath);
    return false;
  }
  // Any path that is not stored, not inside the folder, longer than 255 bytes or not a safe stored
  // path is refused.
  if (!stored || !inside || stored->size() > 255 || !IsSafeStoredPath(*stored)) {
    prompt.Tell(EditorTextId::OutsideProgramFolder, fsPath);
    return false;
  }
  // Read aside first: a refused or damaged file must not leave a half device in the slot, nor
  // its name for every later start to warn about.
  auto fresh = std::make_unique<DeviceDefinition>();
  std::optional<std::string> type;
  const DeviceLoadResult r = ReadDeviceFile(*inside, *fresh, &type);
  if (!r.loaded()) {
    // A damaged file's message names the item only; the user needs to know which file.
    prompt.Tell(EditorTextId::DeviceFileRefused,
                r.status == DeviceLoadStatus::Damaged ? fsPath + ": " + r.message : r.message);
    return false;
  }
  // The slot's definition changes only after the file has been read without error.
  Def().CopyFrom(*fresh);
  fresh.reset();
  // An unpatched slot is given address 1 so that the new device can run.
  if (Slot().DmxStart == 0) Slot().DmxStart = 1;
  // The slot name is replaced only when the file supplied a type.
  if (type) Slot().DeviceName.set(*type);
  Slot().DeviceFileName.set(*stored);
  // The end step is recomputed from the new device's current program.
  show_.Devices.EndStep[Cur()] = static_cast<u16>(StepCountOf(Cur()));
  // A stopped slot sends its defaults: they must be this device's, not the previous one's.
  for (int c = 1; c <= kDeviceChannels; ++c)
    show_.Devices.ChannelDefault[Cur()][c] = static_cast<u8>(ChannelDefaultValue(Def().Channel(c)));
  // This is reached only after a successful load, so it returns true.
  return r.loaded();
}

bool ProgramEditor::StoreDevice(const std::string& programDir, EditorPrompt& prompt) {
  EndProgramMode();
  // The user is asked before anything is resolved or written.
  if (!prompt.Ask(EditorTextId::IDS_3)) return false;
  const std::string stored = Slot().DeviceFileName.str();
  const std::optional<std::string> inside = stored.empty() ? std::nullopt : ResolveInside(programDir, stored);
  // An empty stored name resolves to nothing and is reported like a path outside the folder.
  if (!inside || !IsSafeStoredPath(stored)) {
    prompt.Tell(EditorTextId::OutsideProgramFolder, programDir + Cp1252ToUtf8(stored));
    return false;
  }
  const std::string& path = *inside;
  std::error_code ec;
  bool saved = false;
  // Only an existing regular file is overwritten. A missing file is reported, not created.
  if (std::filesystem::is_regular_file(path, ec)) {
    const DeviceSaveResult r = SaveDeviceFile(path, show_, Cur());
    if (!r.ok) prompt.Tell(EditorTextId::SaveFailed, r.error);
    saved = r.ok;
  } else {
    prompt.Tell(EditorTextId::FileNotFound, programDir + Cp1252ToUtf8(stored));
  }
  if (saved) {
    // After a save, every slot whose stored name matches exactly is reloaded, the current slot
    // included.
    for (int d = 1; d <= kDeviceSlots; ++d)
      if (show_.Project().DeviceSlots[d].DeviceFileName.str() == stored) ReloadDeviceFile(path, show_, d);
  }
  return saved;
}

// Only the first 64 bytes of the text are kept.
void ProgramEditor::Rename(const std::string& text) { Slot().DeviceName.set(text.substr(0, 64)); }

// ---- tempo ----

std::string ProgramEditor::SetTempoText(const std::string& text) {
  const TempoBoxValue t = NormaliseTempoText(text);
  // The normalised value goes to both the saved tempo and the clock, and the normalised text is
  // returned for the box.
  show_.Devices.DeviceBpm10 = t.value;
  Clock.Set(t.value);
  return t.text;
}

std::string ProgramEditor::SetDeviceTempo(int bpm10) { return SetTempoText(TempoDigits(bpm10)); }

int ProgramEditor::ClockTimerTick() {
  // The next interval is taken from the clock before any speed or step is changed.
  const int next = Clock.NextInterval(ClockTick);
  const int t = BeatHundredths(Clock.Bpm10);
  for (int d = 1; d <= kDeviceSlots; ++d) {
    // Only slots with AutoTimeFlag 1 and clock beat mode (2) follow the clock. Their speed is
    // BeatHundredths of the tempo times the divider, so divider 2 doubles it.
    if (show_.Devices.AutoTimeFlag[d] == 1 && show_.Devices.BeatMode[d] == 2) {
      DeviceSlot& s = show_.Project().DeviceSlots[d];
      s.Speed = t * std::clamp(s.BeatDivider, 1, 6);
    }
  }
  StepOnClock(kStepClock);
  return next;
}

bool ProgramEditor::BeatTick(int bpm10) {
  if (show_.Console.StandbyOn) return false;
  // The tempo is held at no less than 10 before the beat length is derived.
  bpm10 = std::max(bpm10, 10);
  const int t = BeatHundredths(bpm10);
  for (int d = 1; d <= kDeviceSlots; ++d) {
    // Audio beat mode (3) slots with AutoTimeFlag 1 take their speed from this beat.
    if (show_.Devices.AutoTimeFlag[d] == 1 && show_.Devices.BeatMode[d] == 3) {
      DeviceSlot& s = show_.Project().DeviceSlots[d];
      s.Speed = t * std::clamp(s.BeatDivider, 1, 6);
    }
  }
  const bool tempo = show_.Devices.AutoBeat != 0;
  // The tempo box follows the audio beat only when AutoBeat is set.
  if (tempo) SetDeviceTempo(bpm10);
  StepOnClock(kStepAudioBeat);
  return tempo;
}

void ProgramEditor::SetTime() {
  // Same rule as the clock tick, but only for the current slot and only on request.
  Slot().Speed = BeatHundredths(Clock.Bpm10) * std::clamp(Slot().BeatDivider, 1, 6);
}

// ---- program mode and numbers ----

void ProgramEditor::EnterProgramMode() {
  show_.Devices.ProgramMode = 1;
  show_.Devices.CurrentStep[Cur()] = 1;
  Refresh();
  // Beat mode 1 is driven only by kStepRecall, so the clock and audio beats stop stepping this
  // device while it is edited.
  show_.Devices.BeatMode[Cur()] = 1;
}

void ProgramEditor::EndProgramMode() { show_.Devices.ProgramMode = 0; }

void ProgramEditor::ToggleProgramMode() {
  if (InProgramMode())
    EndProgramMode();
  else
    EnterProgramMode();
}

void ProgramEditor::ProgramStep(int delta) {
  u16& p = show_.Devices.CurrentProgram[Cur()];
  // Example: program 1 with delta -1 gives 0, which becomes 999. Program 5 with delta -10 wraps to
  // 65531, which becomes 1, as does 995 + 10.
  u16 next = static_cast<u16>(p + delta);  // 16-bit wrap: below 0 lands above 999
  if (next > kLastProgram) next = 1;
  if (next == 0) next = kLastProgram;
  p = next;
  // Changing program always returns to step 1 and reloads the targets.
  show_.Devices.CurrentStep[Cur()] = 1;
  Refresh();
}

void ProgramEditor::StepDown() {
  DeviceRunState& run = show_.Devices;
  u16& s = run.CurrentStep[Cur()];
  // Down from step 1 (or 0) wraps to the end step. With end 8, step 1 goes to 8.
  s = s < 2 ? run.EndStep[Cur()] : static_cast<u16>(s - 1);
  // A step beyond the end, which can happen after the end was lowered, falls back to 1.
  if (s > run.EndStep[Cur()]) s = 1;
  Refresh();
}

void ProgramEditor::StepUp() {
  DeviceRunState& run = show_.Devices;
  u16& s = run.CurrentStep[Cur()];
  // Up stops at 999 but wraps past the end. With end 8, step 8 becomes 9 and then 1.
  if (s < kLastStep) ++s;
  if (s > run.EndStep[Cur()]) s = 1;
  Refresh();
}

void ProgramEditor::EndDown() {
  if (!InProgramMode()) return;
  DeviceRunState& run = show_.Devices;
  u16& e = run.EndStep[Cur()];
  // The end never drops below 1, nor below the current step, so the step being edited stays inside
  // the program.
  if (e > 1) --e;
  if (e < run.CurrentStep[Cur()]) e = run.CurrentStep[Cur()];
  // The program's stored step count follows the new end.
  EditProgram().StepCount = std::min<int>(e, kLastStep);
  ClampPositions();
}

void ProgramEditor::EndUp() {
  if (!InProgramMode()) return;
  DeviceRunState& run = show_.Devices;
  u16& e = run.EndStep[Cur()];
  // The end is capped at 999.
  if (e < kLastStep) ++e;
  if (e < run.CurrentStep[Cur()]) e = run.CurrentStep[Cur()];
  EditProgram().StepCount = std::min<int>(e, kLastStep);
  ClampPositions();
}

void ProgramEditor::OffsetDown() {
  DeviceRunState& run = show_.Devices;
  u16& o = run.StepOffset[Cur()];
  if (o != 0) --o;
  // The offset cycles within 1..end. With end 8, offset 1 goes to 0 and then to 8.
  if (o == 0) o = run.EndStep[Cur()];
  if (o > run.EndStep[Cur()]) o = 1;
  ClampPositions();
}

void ProgramEditor::OffsetUp() {
  DeviceRunState& run = show_.Devices;
  u16& o = run.StepOffset[Cur()];
  if (o < kLastStep) ++o;
  if (o == 0) o = run.EndStep[Cur()];
  // With end 8, offset 8 goes to 9 and then to 1.
  if (o > run.EndStep[Cur()]) o = 1;
  ClampPositions();
}

// ---- steps ----

void ProgramEditor::StepNew() {
  // Steps are written only in program mode.
  if (!InProgramMode()) return;
  DeviceRunState& run = show_.Devices;
  const int d = Cur();
  u16& s = run.CurrentStep[d];
  if (s < 1) s = 1;  // never write the "off" step
  Program& prog = EditProgram();
  // All channel targets, low byte only, are written into the current step.
  for (int c = 1; c <= kDeviceChannels; ++c) prog.StepValue(s, c) = static_cast<u8>(run.ChannelTarget[d][c] & 0xFF);
  const int old = s;
  if (s < kLastStep) ++s;
  // The new step starts as a copy of the one just written. At step 999 the copy lands on itself.
  CopyStepBytes(prog, old, prog, s);
  // The end only grows here and never shrinks.
  if (run.EndStep[d] < s) run.EndStep[d] = s;
  prog.StepCount = std::min<int>(run.EndStep[d], kLastStep);
  ClampPositions();
}

void ProgramEditor::CopyStep() {
  // Only the program number and step are kept. The bytes are read at paste time from the current
  // device's program ClipProgram, so edits made in between show up in the paste.
  ClipProgram = ProgramIndex(Cur());
  ClipStep = show_.Devices.CurrentStep[Cur()];
  Menus.insertStep = Menus.overwriteStep = Menus.addStep = true;
}

void ProgramEditor::InsertStep(EditorPrompt& prompt) {
  const int n = StepCountOf(Cur());
  // A program with 999 steps cannot grow, and the user is told so.
  if (n >= kLastStep) {
    prompt.Tell(EditorTextId::IDS_7);
    return;
  }
  DeviceRunState& run = show_.Devices;
  const int d = Cur();
  const int s = std::max<int>(run.CurrentStep[d], 1);
  Program& prog = EditProgram();
  // Steps n down to s move up one place, starting from the top, so that no step is overwritten
  // before it has moved.
  for (int x = n; x >= s; --x) CopyStepBytes(prog, x, prog, x + 1);
  CopyStepBytes(Def().program(ClipProgram), ClipStep, prog, s);
  // Count and end grow by one together.
  prog.StepCount = n + 1;
  run.EndStep[d] = static_cast<u16>(n + 1);
  // Step 0 moves to the inserted step.
  if (run.CurrentStep[d] < 1) run.CurrentStep[d] = static_cast<u16>(s);
  ClampPositions();
}

void ProgramEditor::OverwriteStep() {
  const int s = show_.Devices.CurrentStep[Cur()];
  // Step 0 is never overwritten.
  if (s < 1) return;
  Program& prog = EditProgram();
  CopyStepBytes(Def().program(ClipProgram), ClipStep, prog, s);
  ClampPositions();
}

void ProgramEditor::AddStep(EditorPrompt& prompt) {
  const int n = StepCountOf(Cur());
  if (n >= kLastStep) {
    prompt.Tell(EditorTextId::IDS_7);
    return;
  }
  Program& prog = EditProgram();
  // The copied step goes after the last step in use.
  CopyStepBytes(Def().program(ClipProgram), ClipStep, prog, n + 1);
  prog.StepCount = n + 1;
  show_.Devices.EndStep[Cur()] = static_cast<u16>(n + 1);
  ClampPositions();
}

void ProgramEditor::DeleteStep() {
  const int n = StepCountOf(Cur());
  if (n < 1) return;
  DeviceRunState& run = show_.Devices;
  const int d = Cur();
  const int p = ProgramIndex(d);
  u16& s = run.CurrentStep[d];
  // Deleting the copied step disables the step paste items.
  if (ClipProgram == p && ClipStep == s) DropCopiedStep();
  Program& prog = EditProgram();
  if (s <= n)
    for (int x = std::max<int>(s, 1); x <= n; ++x) {
      if (x + 1 <= kLastStep)
        CopyStepBytes(prog, x + 1, prog, x);
      else
        ClearStepBytes(prog, x);
    }
  // The last step in use is zeroed after the shift, so the count drops by one.
  ClearStepBytes(prog, n);
  prog.StepCount = n - 1;
  run.EndStep[d] = static_cast<u16>(n - 1);
  // The current step is pulled back when it now lies past the end.
  if (run.EndStep[d] < s) s = run.EndStep[d];
  ClampPositions();
}

// ---- programs ----

void ProgramEditor::CopyProgram(EditorPrompt& prompt) {
  const int d = Cur();
  // An empty program is not copied, and the user is told so.
  if (StepCountOf(d) == 0) {
    prompt.Tell(EditorTextId::IDS_5);
    return;
  }
  // Each device has its own clipboard, a full copy that later edits to the source do not change.
  clip_[d] = std::make_unique<Program>(ReadProgram(d));
  HasProgramClipboard[d] = 1;
  Menus.paste = Menus.append = true;
}

void ProgramEditor::PasteProgram(EditorPrompt& prompt) {
  const int d = Cur();
  if (!clip_[d]) return;
  // The user is asked only when the target already has steps. The paste replaces the whole
  // program.
  if (StepCountOf(d) != 0 && !prompt.Ask(EditorTextId::IDS_6)) return;
  EditProgram() = *clip_[d];
  Refresh();
}

void ProgramEditor::AppendProgram(EditorPrompt& prompt) {
  const int d = Cur();
  if (!clip_[d]) return;
  const Program& clip = *clip_[d];
  const int n = StepCountOf(d);
  const int m = StepsInUse(clip);
  // An empty target takes the whole clip after a Yes. A No leaves it untouched.
  if (n == 0) {
    if (prompt.Ask(EditorTextId::IDS_9)) {
      EditProgram() = clip;
      Refresh();
    }
    return;
  }
  // The total must stay within 999 steps. For example, 600 + 400 = 1000 is refused.
  if (m + n < 1000) {
    Program& prog = EditProgram();
    prog.StepCount = m + n;
    // Clip steps 1..m land after the n existing steps.
    for (int x = 1; x <= m; ++x) CopyStepBytes(clip, x, prog, n + x);
  } else {
    prompt.Tell(EditorTextId::IDS_10);
  }
  Refresh();
}

void ProgramEditor::DeleteProgram(EditorPrompt& prompt) {
  if (!prompt.Ask(EditorTextId::IDS_4)) return;
  Program& prog = EditProgram();
  // Steps 1..999 are cleared and step 0 is left as it is.
  for (int s = 1; s <= kLastStep; ++s) ClearStepBytes(prog, s);
  prog.StepCount = 0;
  show_.Devices.CurrentStep[Cur()] = 1;
  Refresh();
}

void ProgramEditor::DeleteAllPrograms(EditorPrompt& prompt) {
  if (!prompt.Ask(EditorTextId::IDS_4)) return;
  DeviceDefinition& def = Def();
  // Only programs 1 to 99 are visited.
  for (int p = 1; p <= 99; ++p) {
    if (!def.hasProgram(p)) continue;  // an absent record already reads as empty
    Program& prog = def.mutableProgram(p);
    for (int s = 1; s <= kLastStep; ++s) ClearStepBytes(prog, s);
    prog.StepCount = 0;
  }
  show_.Devices.CurrentStep[Cur()] = 1;
  Refresh();
}

// ---- stepping ----

void ProgramEditor::LoadStepTargets() {
  DeviceRunState& run = show_.Devices;
  const int d = Cur();
  const Program& prog = ReadProgram(d);
  // The step index is capped at 999 before it is read.
  const int s = std::min<int>(run.CurrentStep[d], kLastStep);
  for (int c = 1; c <= kDeviceChannels; ++c) {
    // Only channels in mode 0 take the step's values. Manual, link and random channels keep their
    // targets.
    if (run.ChannelMode[d][c] != 0) continue;
    const int v = prog.StepValue(s, c);
    run.ChannelTarget[d][c] = static_cast<u16>(v);
    run.ChannelTarget16[d][c] = static_cast<float>(v * 255);
  }
  // The end step is recomputed from the program's steps in use.
  run.EndStep[d] = static_cast<u16>(StepsInUse(prog));
}

void ProgramEditor::ClampPositions() {
  DeviceRunState& run = show_.Devices;
  const int d = Cur();
  u16& o = run.StepOffset[d];
  // An offset above the end is pulled down to it, and an offset of 0 becomes 1. With end 0 and
  // offset 5, the result is 0 and then 1.
  if (o > 1 && o > run.EndStep[d]) o = run.EndStep[d];
  if (o == 0) o = 1;
  // The slot's saved program number mirrors the current program.
  Slot().ProgramNumber = run.CurrentProgram[d];
}

int ProgramEditor::RandomValue(int d, int c) {
  ChannelPatchRecord& patch = show_.Project().DeviceSlots[d].ChannelPatch[c];
  // A maximum of 0 is read as 255 and written back to the patch record.
  if (patch.RandomMax == 0) patch.RandomMax = 255;
  const int lo = std::clamp(patch.RandomMin, 0, 255);
  const int hi = std::clamp(patch.RandomMax, 0, 255);
  if (hi - lo < 1) return lo;  // an empty range holds its minimum
  // The draw lies in lo..hi-1, so hi itself never comes up. Min 10 and max 20 give 10..19.
  return lo + std::uniform_int_distribution<int>(0, hi - lo - 1)(rng_);
}

bool ProgramEditor::StepOnClock(int source) {
  // Standby stops all stepping.
  if (show_.Console.StandbyOn) return false;
  DeviceRunState& run = show_.Devices;
  bool any = false;
  for (int d = 1; d <= kDeviceSlots; ++d) {
    DeviceSlot& slot = show_.Project().DeviceSlots[d];
    if (slot.Running != 1) continue;
    const int mode = run.BeatMode[d];
    // The clock drives mode 2, the audio beat mode 3 and recall mode 1. kStepStartup drives no
    // slot here.
    const bool driven = (source == kStepClock && mode == 2) || (source == kStepAudioBeat && mode == 3) ||
                        (source == kStepRecall && mode == 1);
    if (!driven) continue;
    // Beat lamps are shown only for the current device.
    if (d == Cur()) {
      if (slot.BeatDivider == 1) {
        // With divider 1, the single lamp flips on each driven tick.
        BeatLamp[1] = BeatLamp[1] ? 0 : 1;
      } else {
        BeatLamp = {};
        if (slot.BeatDivider < run.BeatCounter[d]) run.BeatCounter[d] = 1;
        if (run.BeatCounter[d] >= 1 && run.BeatCounter[d] <= 6) BeatLamp[run.BeatCounter[d]] = 1;
      }
    }
    // The counter climbs to the divider, and a step fires only on the tick where they are equal.
    // With divider 3, ticks 1 and 2 are skipped and tick 3 steps.
    if (run.BeatCounter[d] != slot.BeatDivider) {
      ++run.BeatCounter[d];
      continue;
    }
    run.BeatCounter[d] = 1;

    const DeviceDefinition& def = show_.Device(d);
    const Program& prog = ReadProgram(d);
    const int end = StepsInUse(prog);
    run.EndStep[d] = static_cast<u16>(end);
    // The played step is the current step shifted by offset - 1, wrapped once by the end. Current
    // 7, offset 4 and end 8 give 10, which wraps to 2.
    int l = run.CurrentStep[d] + run.StepOffset[d] - 1;
    if (l > end) l -= end;
    l = std::clamp(l, 0, kLastStep);
    // The current step advances and goes back to 1 after the end.
    run.CurrentStep[d] = static_cast<u16>(run.CurrentStep[d] < end ? run.CurrentStep[d] + 1 : 1);

    const int curve = run.DimmerCurve[d];
    for (int c = 1; c <= kDeviceChannels; ++c) {
      const int t = prog.StepValue(l, c);
      int old = run.ChannelTarget[d][c];
      // A random value is requested for every channel, whatever its mode.
      int r = RandomValue(d, c);
      const ChannelDefinition& ch = def.Channel(c);
      const int f = ch.Function;
      // Smooth slots with a curve of 5..12 restart dimmer-type and colour channels from 0, and
      // snap their random value to 0 or 255.
      if (slot.Smooth == 1 && ch.Active == 1 && curve >= 5 && curve <= 12 &&
          ((f >= 5 && f <= 7) || (f >= 11 && f <= 33))) {
        run.ChannelCurrent[d][c] = 0;  // starts again from dark
        old = 0;
        r = r < 128 ? 0 : 255;
      }
      int v = t;
      switch (run.ChannelMode[d][c]) {
        case 0: run.ChannelTarget[d][c] = static_cast<u16>(t); break;
        case 1: run.ChannelTarget[d][c] = static_cast<u16>(std::clamp(run.ChannelManual[d][c], 0, 255)); break;
        case 3: run.ChannelTarget[d][c] = static_cast<u16>(r); break;
        default: break;  // mode 2: the engine repeats the link source
      }
      if (run.ChannelMode[d][c] != 2) {
        v = run.ChannelTarget[d][c];
        run.ChannelTarget16[d][c] = static_cast<float>(v * 255);
      }
      // The speed is the size of the change, low byte only, and stays as it was when the value is
      // unchanged.
      if (v != old) run.ChannelSpeed[d][c] = static_cast<u8>(std::abs(v - old) & 0xFF);
    }
    any = true;
  }
  // Output is flagged only when at least one slot stepped.
  if (any) show_.Output.StepPending = 1;
  return any;
}

}  // namespace vdj
