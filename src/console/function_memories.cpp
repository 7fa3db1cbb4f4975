// Function memories: store and recall snapshots of the live show, the function menu, banks and the MIDI cursor.
#include "console/function_memories.h"

#include <algorithm>
#include <cstdio>

#include "console/startup.h"
#include "editor/program_editor.h"
#include "storage/text_1252.h"

namespace vdj {
namespace {

// Buttons are numbered 1..kFunctionButtons within the shown bank. Effects 6..12 are the pulse
// profiles whose slider fades must reset.
bool ValidButton(int b) { return b >= 1 && b <= kFunctionButtons; }
bool IsPulseProfile(int effect) { return effect >= 6 && effect <= 12; }

// Only 1, 2, 4, 8, 12 and 16 are accepted. Anything else stored in a function recalls as 1.
u8 ValidDivider(int d) {
  switch (d) {
    case 1: case 2: case 4: case 8: case 12: case 16: return static_cast<u8>(d);
    default: return 1;
  }
}

std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

const char* DeleteQuestionText(Language lang) {
  return lang == Language::German ? " - gespeicherte Tastefunktion  l\u00f6schen?" : " - key data  delete?";
}

FunctionMemories::FunctionMemories(Show& show, GroupClocks& clocks) : show_(show), clocks_(clocks) {
  for (int j = 1; j <= kDeviceSlots; ++j) {
    // Every device starts with aux rate 1200 and aux flag 1, and is treated as unchanged until a
    // recall compares programs.
    DeviceAuxRate[j] = 1200;
    DeviceAuxFlag[j] = 1;
    DeviceUnchanged[j] = 1;
  }
}

void FunctionMemories::Create() {
  CurrentBank = 1;
  ActiveFunction = 0;
  for (int b = 1; b <= kFunctionButtons; ++b) {
    const FunctionRecord& f = Function(b);
    Buttons[b].caption = f.Name.str();
    // Only Used == 1 counts as stored here, while SelectBank treats any nonzero Used as stored.
    Buttons[b].look = f.Used == 1 ? FunctionLook::Stored : FunctionLook::Empty;
    Buttons[b].face = 0;
  }
  Changed();
}

void FunctionMemories::Changed() {
  if (hooks.buttonsChanged) hooks.buttonsChanged();
}

void FunctionMemories::SetLook(int button, FunctionLook look) {
  if (ValidButton(button)) Buttons[button].look = look;
}

bool FunctionMemories::InCurrentBank(int n) const {
  // Bank b covers function numbers (b-1)*kFunctionButtons+1 through b*kFunctionButtons.
  const int base = (CurrentBank - 1) * kFunctionButtons;
  return n > base && n <= base + kFunctionButtons;
}

void FunctionMemories::MarkActive(int button) {
  const int base = (CurrentBank - 1) * kFunctionButtons;
  // The previous active function is dimmed back to Stored only if it is a different function and
  // its button is on the shown bank. One on another bank keeps its look until that bank is drawn.
  if (ActiveFunction > 0 && ActiveFunction != base + button && InCurrentBank(ActiveFunction))
    SetLook(ActiveFunction - base, FunctionLook::Stored);
  ActiveFunction = base + button;
  SetLook(button, FunctionLook::Active);
}

void FunctionMemories::Store(int button) {
  if (!ValidButton(button)) return;
  MarkActive(button);
  FunctionRecord& f = Function(FunctionNumber(button));
  const ConsoleState& con = show_.Console;
  const DeviceRunState& run = show_.Devices;
  const SliderRunState& sl = show_.Sliders;
  const ProjectRecord& prj = show_.Project();

  f.Used = 1;
  for (int g = 1; g <= kGroups; ++g) {
    f.GroupProgram[g] = static_cast<u8>(con.GroupProgram[g]);
    f.GroupFade[g] = con.GroupFade[g];
    f.GroupSpeedFader[g] = con.GroupSpeedFader[g];
    f.GroupMaster[g] = con.GroupMaster[g];
    f.GroupStepUp[g] = con.GroupStepUp[g];
    f.GroupMirror[g] = con.GroupMirror[g];
    f.GroupSlowMode[g] = con.GroupSlowMode[g];
    f.GroupOn[g] = con.GroupOn[g];
    f.GroupEffect[g] = con.GroupEffect[g];
    f.GroupDivider[g] = con.GroupDivider[g];
    f.GroupClockMode[g] = con.GroupClockMode[g];
    f.GroupBpm10[g] = con.GroupBpm10[g];
  }
  // FollowMusic is normalised to 0 or 1, so recall can test it with == 1.
  f.FollowMusic = con.FollowMusic ? 1 : 0;
  for (int i = 1; i <= kSliders; ++i) {
    f.SliderManualLevel[i] = sl.SliderManualLevel[i];
    f.SliderManualOn[i] = sl.SliderManualOn[i];
    f.SliderAudioBand[i] = sl.SliderAudioBand[i];
  }
  f.AutoBeat = run.AutoBeat;
  f.DeviceBpm10 = run.DeviceBpm10;
  for (int j = 1; j <= kDeviceSlots; ++j) {
    const DeviceSlot& slot = prj.DeviceSlots[j];
    f.Running[j] = slot.Running;
    f.Smooth[j] = slot.Smooth;
    f.AutoTimeFlag[j] = run.AutoTimeFlag[j];
    f.XAxisFlag[j] = run.XAxisFlag[j];
    f.YAxisFlag[j] = run.YAxisFlag[j];
    f.CurrentProgram[j] = run.CurrentProgram[j];
    f.BeatDivider[j] = slot.BeatDivider;
    // A speed below 1 is stored as 25, and recall applies the same substitution.
    f.Speed[j] = slot.Speed < 1 ? 25 : slot.Speed;
    f.DeviceAuxRate[j] = DeviceAuxRate[j];
    f.BeatMode[j] = run.BeatMode[j];
    f.StepOffset[j] = run.StepOffset[j];
    f.DimmerCurve[j] = run.DimmerCurve[j];
    f.DeviceAuxFlag[j] = DeviceAuxFlag[j];
    for (int c = 1; c <= kDeviceChannels; ++c) {
      // The device channel targets are stored. Recall writes them into ChannelManual, not back
      // into the targets.
      f.ChannelValues[j][c] = run.ChannelTarget[j][c];
      f.ChannelMode[j][c] = run.ChannelMode[j][c];
    }
  }
  Changed();
}

void FunctionMemories::ResetSliderFades(int g) {
  const ProjectRecord& prj = show_.Project();
  for (int i = 1; i <= kSliders; ++i) {
    if (prj.Sliders[i].Group != g) continue;
    // Strips of group g restart their fade at rate 1.0 from level 0.
    show_.Sliders.SliderFadeRate[i] = 1.0;
    show_.Sliders.SliderCurrent100[i] = 0;
  }
}

void FunctionMemories::RecallFunction(int button) {
  // 1. Program mode ends first, whatever the button.
  if (show_.Devices.ProgramMode) {
    if (hooks.endProgramMode) hooks.endProgramMode();
    else if (editor) editor->EndProgramMode();
    else show_.Devices.ProgramMode = 0;
  }
  if (!ValidButton(button)) return;
  // 2.
  FunctionRecord& f = Function(FunctionNumber(button));
  // An empty memory recalls nothing and leaves the active marker as it was.
  if (f.Used == 0) return;
  // 3.
  MarkActive(button);

  ConsoleState& con = show_.Console;
  SliderRunState& sl = show_.Sliders;
  DeviceRunState& run = show_.Devices;
  ProjectRecord& prj = show_.Project();
  // Groups and devices restart at step 0 when the show starts off, else at step 1.
  const u8 startStep = show_.Options.ShowStartsOff ? 0 : 1;

  // 4. Groups in order.
  for (int g = 1; g <= kGroups; ++g) {
    // Each group's program is clamped before its step count is refreshed, so the count refers to
    // an existing program.
    con.GroupProgram[g] = std::clamp<int>(f.GroupProgram[g], 1, kRunLightPrograms);
    RefreshGroupStepCount(show_, g);
    con.GroupOn[g] = f.GroupOn[g];
    con.GroupFade[g] = f.GroupFade[g];
    con.GroupSpeedFader[g] = f.GroupSpeedFader[g];
    con.GroupMaster[g] = f.GroupMaster[g];
    con.GroupStepUp[g] = f.GroupStepUp[g];
    con.GroupMirror[g] = f.GroupMirror[g];
    con.GroupDivider[g] = ValidDivider(f.GroupDivider[g]);
    con.GroupClockMode[g] = f.GroupClockMode[g] >= kTimerOff && f.GroupClockMode[g] <= kTimerOn
                                ? f.GroupClockMode[g]
                                : static_cast<u8>(kTimerOff);
    // The fades are reset before and after the effect swap. Either leaving or entering a pulse
    // profile starts its strips from a clean fade.
    if (IsPulseProfile(con.GroupEffect[g])) ResetSliderFades(g);
    con.GroupEffect[g] = f.GroupEffect[g];
    if (IsPulseProfile(con.GroupEffect[g])) ResetSliderFades(g);
    con.GroupSlowMode[g] = f.GroupSlowMode[g];
    // As with the speed fader, slow mode multiplies by 18: a stored fader of 200 gives speed 3600.
    con.GroupSpeed[g] = con.GroupSlowMode[g] ? con.GroupSpeedFader[g] * 18 : con.GroupSpeedFader[g];
    // Tempo is stored in tenths of a BPM: 1205 is 120.5.
    clocks_.ChangeGroupTempo(g, f.GroupBpm10[g]);
  }
  con.FollowMusic = f.FollowMusic == 1 ? 1 : 0;
  // 5.
  for (int g = 1; g <= kGroups; ++g) clocks_.ApplyClockMode(g);
  // 6.
  for (int g = 1; g <= kGroups; ++g) {
    con.GroupStep[g] = startStep;
    con.GroupSubCounter[g] = 1;
  }
  // 7. Levels of the run-light step; mirror counts the members from the far end.
  Arr1<int, kGroups> member{};
  // Members are numbered in strip order. With mirror on, a group of 4 numbers its strips 4, 3, 2,
  // 1 instead of 1, 2, 3, 4. This relies on GroupSize having been counted by the fader refresh.
  for (int g = 1; g <= kGroups; ++g) member[g] = con.GroupMirror[g] ? con.GroupSize[g] : 1;
  for (int i = 1; i <= kSliders; ++i) {
    const SliderRecord& r = prj.Sliders[i];
    // An unpatched strip is switched to non-manual, and its band in the memory itself is cleared,
    // so step 11 later recalls band 0 for it.
    if (r.DmxChannel <= 0) {
      sl.SliderManualOn[i] = 0;
      f.SliderAudioBand[i] = 0;
      continue;
    }
    const int g = r.Group;
    if (g >= 1 && g <= kGroups) {
      // Level is taken at the group's restart step and scaled by 100 into SliderLevel100.
      sl.SliderLevel100[i] = 100 * GroupMemberLevel(show_, g, con.GroupStep[g], member[g]);
      member[g] += con.GroupMirror[g] ? -1 : 1;
    }
    sl.SliderManualOn[i] = f.SliderManualOn[i];
  }
  // 8.
  if (hooks.refreshConsoleControls) hooks.refreshConsoleControls();
  // 9. Device slots.
  for (int j = 1; j <= kDeviceSlots; ++j) {
    DeviceSlot& slot = prj.DeviceSlots[j];
    DeviceUnchanged[j] = 1;
    // The program is clamped to 1..kMaxPrograms-1. A change of program marks the device as changed
    // for the synchronised start.
    const u16 program = static_cast<u16>(std::clamp(f.CurrentProgram[j], 1, kMaxPrograms - 1));
    if (run.CurrentProgram[j] != program) DeviceUnchanged[j] = 0;
    run.CurrentProgram[j] = program;
    if (con.BlackoutOn) {
      // The on/off state waits for the end of blackout.
      if (j <= kSliders) prj.FaderState.NormalSet.DeviceOn[j] = f.Running[j];
    } else if (slot.DmxStart > 0) {
      // A device that was off is marked changed even if the memory also leaves it off.
      if (slot.Running == 0) DeviceUnchanged[j] = 0;
      slot.Running = f.Running[j];
    } else {
      // A slot with DmxStart 0 is always off, whatever the memory says.
      slot.Running = 0;
    }
    slot.Smooth = f.Smooth[j];
    run.AutoTimeFlag[j] = f.AutoTimeFlag[j];
    run.XAxisFlag[j] = f.XAxisFlag[j];
    run.YAxisFlag[j] = f.YAxisFlag[j];
    slot.Speed = f.Speed[j] < 1 ? 25 : f.Speed[j];
    // The beat counter restarts only when the divider actually changes, so an unchanged divider
    // keeps its phase.
    if (f.BeatDivider[j] != slot.BeatDivider) run.BeatCounter[j] = 1;
    slot.BeatDivider = f.BeatDivider[j];
    DeviceAuxFlag[j] = f.DeviceAuxFlag[j];
    DeviceAuxRate[j] = f.DeviceAuxRate[j];
    // Curve and offset are kept in 1..65535 and beat mode in 1..3, with 1 as the fallback mode.
    run.DimmerCurve[j] = static_cast<u16>(std::clamp(f.DimmerCurve[j], 1, 0xFFFF));
    run.StepOffset[j] = static_cast<u16>(std::clamp(f.StepOffset[j], 1, 0xFFFF));
    run.BeatMode[j] = f.BeatMode[j] >= 1 && f.BeatMode[j] <= 3 ? static_cast<u8>(f.BeatMode[j]) : 1;
    for (int c = 1; c <= kDeviceChannels; ++c) {
      run.ChannelMode[j][c] = f.ChannelMode[j][c];
      run.ChannelManual[j][c] = f.ChannelValues[j][c];
    }
  }
  // 10. Device tempo.
  run.AutoBeat = f.AutoBeat;
  if (run.AutoBeat) {
    // With auto beat, the detected tempo replaces the current one if a hook supplies it. Otherwise
    // the current tempo stays.
    if (hooks.detectedBpm10) run.DeviceBpm10 = hooks.detectedBpm10();
  } else {
    // A stored manual tempo below 100 (10.0 BPM) recalls as 1200 (120.0 BPM).
    run.DeviceBpm10 = f.DeviceBpm10 < 100 ? 1200 : f.DeviceBpm10;
  }
  if (hooks.setDeviceTempo) hooks.setDeviceTempo(run.DeviceBpm10);
  else if (editor) editor->SetDeviceTempo(run.DeviceBpm10);
  // 11. Manual levels and audio bands.
  for (int i = 1; i <= kSliders; ++i) {
    // Levels are restored only for strips the recall left in manual mode, and never during
    // blackout, so a blackout stays dark.
    if (sl.SliderManualOn[i] == 1 && !con.BlackoutOn) {
      sl.SliderManualLevel[i] = f.SliderManualLevel[i];
      if (hooks.showStripLevel) hooks.showStripLevel(i, f.SliderManualLevel[i], f.SliderManualLevel[i]);
    }
    sl.SliderAudioBand[i] = std::clamp(f.SliderAudioBand[i], 0, kAudioBands);
  }
  // 12. Synchronised start.
  if (show_.Options.DevicesSyncStart) {
    for (int j = 1; j <= kDeviceSlots; ++j) {
      // With synchronised start, devices that changed program or were switched on restart. If sync
      // is off, every device restarts.
      if (DeviceUnchanged[j] == 0 || !con.SyncOn) {
        run.CurrentStep[j] = startStep;
        run.BeatCounter[j] = 1;
      }
    }
  }
  // 13.
  if (hooks.stepOnClock) hooks.stepOnClock();
  else if (editor) editor->StepOnClock(kStepRecall);
  if (hooks.refreshFaderWindow) hooks.refreshFaderWindow();
  if (hooks.showDevice) hooks.showDevice();
  if (con.FollowMusic && hooks.listenToMusic) hooks.listenToMusic();
  Changed();
}

void FunctionMemories::SelectBank(int bank) {
  // Reselecting the shown bank does nothing, so its button looks are not rebuilt.
  if (bank < 1 || bank > kFunctionBanks || bank == CurrentBank) return;
  CurrentBank = bank;
  const int base = (bank - 1) * kFunctionButtons;
  for (int b = 1; b <= kFunctionButtons; ++b) {
    const FunctionRecord& f = Function(base + b);
    FunctionLook look = FunctionLook::Empty;
    if (f.Used) look = FunctionLook::Stored;
    // Active takes precedence over stored, so the recalled function stays highlighted when its
    // bank comes back into view.
    if (base + b == ActiveFunction) look = FunctionLook::Active;
    Buttons[b].look = look;
    Buttons[b].caption = f.Name.str();
  }
  if (MidiControlOn && ValidButton(MidiCursorButton)) {
    // The MIDI cursor face is drawn only on the cursor's own bank and cleared on any other.
    const bool here = (MidiFunctionCursor - 1) / kFunctionButtons + 1 == bank;
    Buttons[MidiCursorButton].face = here ? MidiCursorColour : 0;
  }
  Changed();
}

void FunctionMemories::RefreshFunctionCaptions() {
  for (int b = 1; b <= kFunctionButtons; ++b) Buttons[b].caption = Function(FunctionNumber(b)).Name.str();
  Changed();
}

FunctionMenuState FunctionMemories::Menu(int button) const {
  FunctionMenuState m;
  // Shift-to is offered whenever a source is marked, even on an empty button. The other items need
  // a used function.
  m.shiftTo = ShiftSourceButton != 0;
  if (!ValidButton(button)) return m;
  const bool used = show_.Project().Functions[static_cast<std::size_t>(FunctionNumber(button))].Used != 0;
  m.rename = m.remove = m.selectToShift = used;
  return m;
}

std::string FunctionMemories::NameOf(int button) {
  return ValidButton(button) ? Function(FunctionNumber(button)).Name.str() : std::string();
}

bool FunctionMemories::Rename(int button, const std::string& text) {
  if (!ValidButton(button)) return false;
  FunctionRecord& f = Function(FunctionNumber(button));
  // Renaming to the same text changes nothing and returns false, so no change is signalled. Empty
  // text resets the name to the empty-function name.
  if (text == f.Name.str()) return false;
  f.Name.set(text.empty() ? std::string(kEmptyFunctionName) : text);
  Buttons[button].caption = f.Name.str();
  Changed();
  return true;
}

std::string FunctionMemories::DeleteQuestion(int button) {
  // The stored name is Windows-1252, so it is converted to UTF-8 before being joined to the
  // question.
  return Cp1252ToUtf8(NameOf(button)) + DeleteQuestionText(language);
}

bool FunctionMemories::DeleteFunction(int button) {
  if (!ValidButton(button)) return false;
  // Without a confirmation hook nothing is deleted, and false is returned.
  if (!hooks.confirmDelete || !hooks.confirmDelete(DeleteQuestion(button))) return false;
  const int n = FunctionNumber(button);
  FunctionRecord& f = Function(n);
  SetLook(button, FunctionLook::Empty);
  f.Used = 0;
  f.Name.set(kEmptyFunctionName);
  Buttons[button].caption = f.Name.str();
  if (ActiveFunction == n) ActiveFunction = 0;
  Changed();
  return true;
}

void FunctionMemories::SelectToShift(int button) {
  if (!ValidButton(button)) return;
  ShiftSourceButton = button;
  // The source's bank base is recorded now, so the target may be chosen after switching banks.
  ShiftSourceBankBase = (CurrentBank - 1) * kFunctionButtons;
}

void FunctionMemories::ShiftTo(int button) {
  if (!ValidButton(button) || !ValidButton(ShiftSourceButton)) return;
  const int t = FunctionNumber(button);
  const int s = ShiftSourceBankBase + ShiftSourceButton;
  ShiftSourceButton = 0;
  // A move onto itself keeps the function; a source emptied since it was marked moves nothing.
  if (s == t || Function(s).Used == 0) return;
  FunctionRecord& src = Function(s);
  FunctionRecord& dst = Function(t);
  // The whole record is copied, name included, and the source is then emptied. The moved function
  // is shown as stored, not active.
  dst = src;
  dst.Used = 1;
  Buttons[button].caption = dst.Name.str();
  SetLook(button, FunctionLook::Stored);

  src.Used = 0;
  src.Name.set(kEmptyFunctionName);
  // The source button is redrawn only if its bank is the shown one.
  if (InCurrentBank(s)) {
    const int sb = s - (CurrentBank - 1) * kFunctionButtons;
    Buttons[sb].caption = src.Name.str();
    SetLook(sb, FunctionLook::Empty);
  }
  // If the moved function was active, the active marker is cleared rather than following it to the
  // target.
  if (s == ActiveFunction) ActiveFunction = 0;
  Changed();
}

void FunctionMemories::ToggleMidiControl() {
  MidiControlOn = !MidiControlOn;
  if (MidiControlOn) {
    // Switching on moves the cursor to the active function, if there is one.
    if (ActiveFunction > 0) MidiFunctionCursor = ActiveFunction;
    // The button is taken within the cursor's bank after the cursor moved.
    const int c = (MidiFunctionCursor - 1) / kFunctionButtons;
    // A cursor at kFunctionButtons+3 lies in bank 2 (c = 1), so its button is 3.
    MidiCursorButton = MidiFunctionCursor - c * kFunctionButtons;
    if (hooks.midiInputs) hooks.midiInputs(true);
    if (c + 1 == CurrentBank) Buttons[MidiCursorButton].face = MidiCursorColour;
    // MIDI settings are disabled while MIDI control is on and re-enabled when it is switched off.
    if (hooks.midiSettingsEnabled) hooks.midiSettingsEnabled(false);
  } else {
    const int c = (MidiFunctionCursor - 1) / kFunctionButtons;
    if (hooks.midiInputs) hooks.midiInputs(false);
    if (c + 1 == CurrentBank && ValidButton(MidiCursorButton)) Buttons[MidiCursorButton].face = 0;
    if (hooks.midiSettingsEnabled) hooks.midiSettingsEnabled(true);
  }
  Changed();
}

void FunctionMemories::MoveMidiCursor(int op) {
  if (!MidiControlOn) return;
  const int cursorBank = (MidiFunctionCursor - 1) / kFunctionButtons + 1;
  // If the cursor's bank is not shown, the first operation only brings that bank into view. Only
  // op 5 also recalls.
  if (cursorBank != CurrentBank) {
    SelectBank(cursorBank);
    if (op == 5) RecallFunction(MidiCursorButton);
    return;
  }
  int cursor = MidiFunctionCursor;
  switch (op) {
    case 1: cursor -= 1; break;
    case 2: cursor += 1; break;
    // Ops 3 and 4 move by eight.
    case 3: cursor -= 8; break;
    case 4: cursor += 8; break;
    case 5: RecallFunction(MidiCursorButton); return;
    default: return;
  }
  // A move past either end leaves the cursor where it was.
  if (cursor < 1 || cursor > kConsoleFunctions) cursor = MidiFunctionCursor;
  const int oldButton = MidiCursorButton;
  MidiFunctionCursor = cursor;
  MidiCursorButton = (cursor - 1) % kFunctionButtons + 1;
  const int newBank = (cursor - 1) / kFunctionButtons + 1;
  // Crossing into another bank switches the view. The old face is cleared before the new one is
  // drawn, so exactly one button carries it.
  if (newBank != CurrentBank) SelectBank(newBank);
  if (ValidButton(oldButton)) Buttons[oldButton].face = 0;
  Buttons[MidiCursorButton].face = MidiCursorColour;
  Changed();
}

void FunctionMemories::RecallFunctionNumber(int f) {
  if (f < 1 || f > kConsoleFunctions) return;
  // Maps a global number to bank and button: kFunctionButtons+1 gives bank 2, button 1.
  SelectBank((f - 1) / kFunctionButtons + 1);
  RecallFunction((f - 1) % kFunctionButtons + 1);
}

void FunctionMemories::RecallMappedFunction(int n) {
  if (hooks.mappedFunction) RecallMappedFunction(n, hooks.mappedFunction(n));
}

void FunctionMemories::RecallMappedFunction(int, int function) {
  // Mapped recalls act only while MIDI control is on.
  if (MidiControlOn) RecallFunctionNumber(function);
}

std::string DividerText(int divider) {
  switch (divider) {
    // Each text is six characters, so " -1/12" drops a space to keep the display width.
    case 1: return " - 1/1";
    case 2: return " - 1/2";
    case 4: return " - 1/4";
    case 8: return " - 1/8";
    case 12: return " -1/12";
    case 16: return " -1/16";
    default: return {};
  }
}

DisplayLines DisplayFor(Show& show, int g) {
  g = std::clamp(g, 1, kGroups);
  RefreshGroupStepCount(show, g);
  const ConsoleState& con = show.Console;
  DisplayLines d;
  // Program 7 at step 3 of 12 shows "Prog 07 - 03/12".
  d.line1 = "Prog " + TwoDigits(con.GroupProgram[g]) + " - " + TwoDigits(con.GroupStep[g]) + "/" +
            TwoDigits(con.GroupStepCount[g]);
  const int bpm10 = std::max(0, con.GroupBpm10[g]);
  char buf[32];
  // Tempo 1205 shows "120.5 BPM" and a negative tempo shows "000.0 BPM". The divider text follows,
  // and is empty for an unknown divider.
  std::snprintf(buf, sizeof buf, "%03d.%d BPM", bpm10 / 10, bpm10 % 10);
  d.line2 = buf + DividerText(con.GroupDivider[g]);
  return d;
}

std::string StatusText(int k, Language lang) {
  const bool de = lang == Language::German;
  switch (k) {
    case 2:
      return de ? "Status: ! ! !  DMX-Ger\u00e4teadresse ist mehrfach vergeben  ! ! ! "
                : "status: ! ! !  DMX device address is assigned to different  ! ! ! ";
    case 3: return de ? "Status: bereit1" : "status: ready1";
    case 4: case 5: case 6: case 7: case 8:
      // Codes 4..8 read "Ready2" through "Ready6".
      return (de ? "Status: Bereit" : "status: Ready") + std::to_string(k - 2);
    case 9: return de ? "!!! keine Audio-Eing\u00e4nge vorhanden !!!" : "!!! no audio inputs available !!!";
    case 10:
      return de ? "USB nach DMX falsche oder veraltete Version!" : "USB to DMX incorrect or outdated version!";
    default: return {};
  }
}

// Returns true only when the shown text should change. A flag other than 1 at the current index is
// shown for about 20 ticks before the next index is checked.
bool StatusRotation::Tick() {
  bool allFine = true;
  for (int k = 1; k <= kStatusFlags; ++k) allFine = allFine && flags_[k] == 1;
  if (allFine) {
    if (!showingStatus_) return false;
    // Once all flags are fine, the status is cleared once. The counter is parked at 1000, so a new
    // problem is picked up on the next tick without waiting.
    counter_ = 1000;
    showingStatus_ = false;
    return true;
  }
  // Past index 10 the scan wraps to 1 at once, with no wait.
  if (index_ >= 10) {
    index_ = 1;
  } else if (counter_ < 20) {
    ++counter_;
    return false;
  } else {
    ++index_;
  }
  if (flags_[index_] == 1) return false;
  counter_ = 0;
  showingStatus_ = true;
  return true;
}

}  // namespace vdj
