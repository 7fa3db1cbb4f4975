// Console masters and global controls acting on the live console state.
#include "console/console_controls.h"

#include <algorithm>

#include "console/fader_strips.h"
#include "console/group_clocks.h"

namespace vdj {

// Tags 1 and 2 step by one and wrap at the ends: 1 with tag 1 gives 99, and 99 with tag 2 gives 1.
// Any other tag leaves p as it is, but the fix-ups and clamp below still run.
int NextGroupProgram(int p, int tag) {
  switch (tag) {
    case 1: p -= 1; if (p < 1) p = 99; break;
    case 2: p += 1; if (p > 99) p = 1; break;
    case 3:
      // Down by ten from 1..9 wraps to 91..99; from 10 the result 0 becomes 99.
      p -= 10;
      if (p < 0) p += 100;
      break;
    // Up by ten from 95 gives 105, which wraps to 5. From 90 the result is exactly 100, which is
    // not above 100, so it falls through to the fix-up below and becomes 1.
    case 4:
      p += 10;
      if (p > 100) p -= 100;
      break;
    default: break;
  }
  // Catches the 0 and 100 that the ten-steps leave in place. The clamp then keeps any stray input
  // inside 1..99.
  if (p == 0) p = 99;
  if (p == 100) p = 1;
  return std::clamp(p, 1, 99);
}

// A stored group outside 1..kGroups is read as the nearest edge, so every per-group array below is
// indexed in range.
int ConsoleControls::Selected() const { return std::clamp<int>(show_.Console.SelectedGroup, 1, kGroups); }

void ConsoleControls::SelectGroup(int g) {
  if (g < 1 || g > kGroups) return;
  show_.Console.SelectedGroup = static_cast<u8>(g);
  if (hooks.showRunLightProgram) hooks.showRunLightProgram(g);
}

void ConsoleControls::SpeedFaderChange(int position) {
  ConsoleState& con = show_.Console;
  const int g = Selected();
  // GroupSpeedFader keeps the unscaled position, so ToggleSlowMode can rebuild GroupSpeed from it.
  // Slow mode multiplies by 18: a fader at 100 gives 1800.
  position = std::clamp(position, 50, 1500);
  con.GroupSpeedFader[g] = position;
  con.GroupSpeed[g] = con.GroupSlowMode[g] ? position * 18 : position;
}

void ConsoleControls::ToggleSlowMode() {
  ConsoleState& con = show_.Console;
  const int g = Selected();
  con.GroupSlowMode[g] = con.GroupSlowMode[g] ? 0 : 1;
  // Recomputes the speed from the stored fader value instead of scaling GroupSpeed in place, so
  // repeated toggles never compound the factor.
  con.GroupSpeed[g] = con.GroupSlowMode[g] ? con.GroupSpeedFader[g] * 18 : con.GroupSpeedFader[g];
}

void ConsoleControls::MasterFaderChange(int position) {
  show_.Console.GroupMaster[Selected()] = static_cast<u8>(std::clamp(position, 0, 255));
}

void ConsoleControls::ToggleFade() {
  u8& f = show_.Console.GroupFade[Selected()];
  f = f ? 0 : 1;
}

void ConsoleControls::ToggleStepDirection() {
  u8& f = show_.Console.GroupStepUp[Selected()];
  f = f ? 0 : 1;
}

void ConsoleControls::ToggleMirror() {
  u8& f = show_.Console.GroupMirror[Selected()];
  f = f ? 0 : 1;
}

void ConsoleControls::ProgUpDown(int tag) {
  ConsoleState& con = show_.Console;
  const int g = Selected();
  con.GroupProgram[g] = NextGroupProgram(con.GroupProgram[g], tag);
  con.GroupStep[g] = 0;
  RefreshGroupStepCount(show_, g);
  if (hooks.showRunLightProgram) hooks.showRunLightProgram(g);
}

void ConsoleControls::ToggleStandby() {
  ConsoleState& con = show_.Console;
  con.StandbyOn = con.StandbyOn ? 0 : 1;
  // Runs on entering and on leaving standby. Every device restarts at step 0 (ShowStartsOff) or
  // step 1, with its beat counter at 1.
  for (int d = 1; d <= kDeviceSlots; ++d) {
    show_.Devices.CurrentStep[d] = show_.Options.ShowStartsOff ? 0 : 1;
    show_.Devices.BeatCounter[d] = 1;
  }
}

void ConsoleControls::ToggleBlackout() {
  ConsoleState& con = show_.Console;
  // The outgoing scene is saved under the old blackout state before the flip, and the scene for
  // the new state is loaded after it. The fader window's hooks take precedence over the windowless
  // swap.
  if (hooks.saveScene) hooks.saveScene(con.BlackoutOn); else SaveScene(show_, con.BlackoutOn);
  con.BlackoutOn = con.BlackoutOn ? 0 : 1;
  if (hooks.loadScene) hooks.loadScene(con.BlackoutOn); else LoadScene(show_, con.BlackoutOn);
}

void ConsoleControls::ToggleSync() { show_.Console.SyncOn = show_.Console.SyncOn ? 0 : 1; }

void ConsoleControls::AllClockSync() {
  // Unlike standby, this sets every device to step 0 whatever ShowStartsOff says. All group
  // sub-counters and steps restart too.
  for (int d = 1; d <= kDeviceSlots; ++d) {
    show_.Devices.CurrentStep[d] = 0;
    show_.Devices.BeatCounter[d] = 1;
  }
  for (int g = 1; g <= kGroups; ++g) {
    show_.Console.GroupSubCounter[g] = 1;
    show_.Console.GroupStep[g] = 0;
  }
}

void ConsoleControls::SwitchButton(int k, Press b) {
  if (k < 1 || k > kSwitches) return;
  if (b == Press::Right) {
    if (hooks.openSwitchSetup) hooks.openSwitchSetup(k);
    return;
  }
  u8& state = show_.Console.SwitchState[k];
  // Only a switch with a patched DMX channel toggles. An unpatched one is held at 0 on every left
  // press.
  if (show_.Project().SwitchChannels[k].DmxChannel > 0) state = state ? 0 : 1;
  else state = 0;
}

void ConsoleControls::FogOnOff() {
  // With no fog channel patched, the LED is left alone here, and FogApply then forces it off.
  if (show_.Project().Fog.FogFirstChannel > 0) {
    fogStatLed_ = !fogStatLed_;
    if (show_.Console.FogRunning.load()) {
      show_.Console.FogRunning = 0;
      if (fog) fog->Stop();
    }
  }
  FogApply();
}

void ConsoleControls::FogApply() {
  ConsoleState& con = show_.Console;
  if (show_.Project().Fog.FogFirstChannel > 0) {
    con.FogActive = fogStatLed_ ? 1 : 0;
  } else {
    fogStatLed_ = false;
    con.FogActive = 0;
  }
  // Applying always ends a running fog, so a changed active state or setup never leaves the
  // interval thread running.
  if (con.FogRunning.load() && fog) fog->Stop();
  con.FogRunning = 0;
}

void ConsoleControls::FogGo(Press b) {
  ConsoleState& con = show_.Console;
  if (b != Press::Left) {
    // Any press other than left opens the setup, and only while fog is idle.
    if (!con.FogRunning.load() && hooks.openFogSetup) hooks.openFogSetup();
    return;
  }
  // Standby or inactive fog ignores Go entirely. Otherwise Go toggles between stopping a running
  // program and starting the selected one.
  if (con.StandbyOn || !con.FogActive) return;
  if (con.FogRunning.load()) {
    con.FogRunning = 0;
    if (fog) fog->Stop();
    return;
  }
  con.FogRunning = 1;
  // A stored program outside 1..kFogPrograms is read as the nearest edge. Entries 1 and 2 of its
  // time row become the interval and work times passed to Start.
  const int p = std::clamp<int>(con.FogProgram, 1, kFogPrograms);
  const FogRecord& rec = show_.Project().Fog;
  if (fog) fog->Start(rec.FogTimesA[p][1], rec.FogTimesA[p][2], rec.FogFlags[p]);
}

void ConsoleControls::FogProgramButton(int p) {
  ConsoleState& con = show_.Console;
  // Buttons 1..4 only. The program cannot change while fog runs, and pressing the current one does
  // nothing.
  if (p < 1 || p > 4 || con.FogRunning.load() || p == con.FogProgram) return;
  con.FogProgram = static_cast<u8>(p);
}

void ConsoleControls::FogFlashDown(Press b) {
  ConsoleState& con = show_.Console;
  // A burst starts only from a left press while not in standby and with fog active.
  if (b == Press::Left && !con.StandbyOn && con.FogActive) con.FogBurst = 1;
}

// Clears unconditionally, so any release ends a burst whatever state changed in between.
void ConsoleControls::FogFlashUp() { show_.Console.FogBurst = 0; }

void ConsoleControls::TimerStandbyTick() { blinkTag_ = blinkTag_ ? 0 : 1; }

std::string ConsoleControls::StepCaption() const {
  return show_.Console.GroupStepUp[Selected()] ? "Step Up" : "Step Down";
}
std::string ConsoleControls::MirrorCaption() const {
  return show_.Console.GroupMirror[Selected()] ? "Mirror On" : "Mirror Off";
}
std::string ConsoleControls::SlowCaption() const {
  return show_.Console.GroupSlowMode[Selected()] ? "Slow Mode" : "Fast Mode";
}

}  // namespace vdj
