// Group clocks: each step writes new target levels and fade rates of a group's PAR sliders.
#include "console/group_clocks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/curves.h"

namespace vdj {

// Index is GroupEffect. Entries 6 to 12 are the profiles that IsPulseProfile treats as pulses. The
// strings are shown in the set-up window exactly as written, spaces included.
const char* const kDimmerProfileNames[17] = {
    "linear",          "switch",        "quarter sine",    "quarter sine neg.", "exponentially",
    "double-exponential ", "half a sine ", "half a sine 75%", "half a sine 50%",   "strobe  75%",
    "strobe  50%",     "half sine 2x",  "half sine 4x ",   "sine 2x",           "sine 4x",
    "sinus small",     "sinus largely"};

namespace {

bool ValidGroup(int g) { return g >= 1 && g <= kGroups; }

// For these profiles StepGroup restarts each member's output from zero on every step, instead of
// fading to the new level.
bool IsPulseProfile(int effect) { return effect >= 6 && effect <= 12; }

// Shortest decimal text of a number with at most one decimal ("2", "128.5").
std::string OneDecimal(double x) {
  char buf[32];
  // "%.1f" rounds to one decimal and the ".0" tail is then cut. 120.0 gives "120", 128.5 stays
  // "128.5" and 0.0 gives "0".
  std::snprintf(buf, sizeof buf, "%.1f", x);
  std::string s = buf;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

}  // namespace

// The program is looked up by min(size, kRunLightMembers) members and a program number clamped
// into the library's range. A group of size 0, or a step or member outside the library, gives
// level 0.
int GroupMemberLevel(const Show& show, int g, int step, int member) {
  if (!ValidGroup(g)) return 0;
  const int size = show.Console.GroupSize[g];
  // Groups above 16 members use the 16-member programs; the extra members stay dark.
  if (size < 1 || step < 1 || step > kRunLightSteps || member < 1 || member > kRunLightMembers) return 0;
  const int program = std::clamp(show.Console.GroupProgram[g], 1, kRunLightPrograms);
  return show.Library().Program(std::min(size, kRunLightMembers), program).Level(step, member);
}

// A group with no members keeps a step count of 1, so stepping never divides into an empty
// program.
void RefreshGroupStepCount(Show& show, int g) {
  if (!ValidGroup(g)) return;
  ConsoleState& con = show.Console;
  const int size = con.GroupSize[g];
  int count = 1;
  if (size >= 1) {
    const int program = std::clamp(con.GroupProgram[g], 1, kRunLightPrograms);
    count = show.Library().Program(std::min(size, kRunLightMembers), program).StepCount;
  }
  // A damaged library byte must not lead a step outside the program.
  con.GroupStepCount[g] = std::clamp(count, 1, kRunLightSteps);
}

// SetGroupTempo runs before the driver gets GroupBeatMs, and RefreshGroupStepCount runs after
// GroupProgram is reset to 1. This way the driver and the step count see the fresh values.
void GroupClocks::Create() {
  ConsoleState& con = show_.Console;
  for (int g = 1; g <= kGroups; ++g) {
    con.GroupSubCounter[g] = 1;
    con.GroupTenthsCounter[g] = 0;
    con.GroupClockMode[g] = kTimerOff;
    con.GroupDivider[g] = 1;
    con.GroupEffect[g] = 0;
    con.GroupOn[g] = 0;
    con.GroupProgram[g] = 1;
    con.GroupStep[g] = 1;
    SetGroupTempo(g, 1200);
    RefreshGroupStepCount(show_, g);
    if (driver) {
      driver->SetClockRunning(g, false);
      driver->SetClockInterval(g, con.GroupBeatMs[g]);
    }
  }
}

// bpm10 is tempo in tenths of a BPM, and anything below 1 falls back to 120.0. b is the beat
// length in ms: 1270 gives 472.44, so GroupBeatMs is 472 and GroupBeatTenths is
// RoundHalfEven(4.41) = 4.
void GroupClocks::SetGroupTempo(int g, int bpm10) {
  if (!ValidGroup(g)) return;
  if (bpm10 < 1) bpm10 = 1200;
  ConsoleState& con = show_.Console;
  const double b = 600000.0 / bpm10;
  con.GroupBpm10[g] = bpm10;
  con.GroupBeatMs[g] = static_cast<i32>(b);
  con.GroupBeatTenths[g] = static_cast<i32>(RoundHalfEven(10.0 * b - 10.0 * con.GroupBeatMs[g]));
}

// An invalid group gets 500 ms.
int GroupClocks::ClockInterval(int g) const {
  if (!ValidGroup(g)) return 500;
  const ConsoleState& con = show_.Console;
  // Counter 0: no step yet, the first beat is the whole milliseconds.
  const int counter = con.GroupTenthsCounter[g];
  // The counter runs 1..10, and beats with counter ≤ GroupBeatTenths last one ms more. With 472 ms
  // and 4 tenths, beats 1 to 4 take 473 and beats 5 to 10 take 472, which is 4724 ms over ten
  // beats.
  return con.GroupBeatMs[g] + (counter >= 1 && con.GroupBeatTenths[g] >= counter ? 1 : 0);
}

void GroupClocks::ChangeGroupTempo(int g, int bpm10) {
  if (!ValidGroup(g)) return;
  SetGroupTempo(g, bpm10);
  if (driver) driver->SetClockInterval(g, ClockInterval(g));
}

// Nothing happens in standby or while the group is off, so the sub-counter and the tenths pattern
// pause too.
void GroupClocks::StepGroup(int g) {
  if (!ValidGroup(g)) return;
  ConsoleState& con = show_.Console;
  if (con.StandbyOn || !con.GroupOn[g]) return;
  // The divider sets how many calls make one step. With divider 4 the sub-counter goes 2, 3, 4,
  // then 5 resets it to 1 and the step runs, so there is one step per four calls.
  if (++con.GroupSubCounter[g] <= con.GroupDivider[g]) return;
  con.GroupSubCounter[g] = 1;

  // The tenths position advances once per real step. The next interval then goes to the driver,
  // which keeps the long-run tempo exact.
  con.GroupTenthsCounter[g] = con.GroupTenthsCounter[g] >= 10 ? 1 : con.GroupTenthsCounter[g] + 1;
  if (driver) driver->SetClockInterval(g, ClockInterval(g));

  RefreshGroupStepCount(show_, g);
  const int count = con.GroupStepCount[g];
  int s;
  if (con.GroupStepUp[g]) {
    s = con.GroupStep[g] + 1;
    if (s > count) s = 1;
  } else {
    s = con.GroupStep[g] - 1;
    // A step of 0 (or above 99) also wraps to the last step when going down.
    if (s < 1 || s > kRunLightSteps) s = count;
  }
  con.GroupStep[g] = static_cast<u8>(s);

  // With mirror on, the member counter starts at the group size and counts down. Sliders in index
  // order then get the members in reverse.
  const bool mirror = con.GroupMirror[g] != 0;
  int m = mirror ? con.GroupSize[g] : 1;
  const bool pulse = IsPulseProfile(con.GroupEffect[g]);
  const ProjectRecord& prj = show_.Project();
  SliderRunState& sl = show_.Sliders;
  for (int i = 1; i <= kSliders; ++i) {
    const SliderRecord& r = prj.Sliders[i];
    // Only sliders with a DMX channel and in this group take members, in ascending slider index.
    if (r.DmxChannel <= 0 || r.Group != g) continue;
    const int v = GroupMemberLevel(show_, g, s, m);
    m += mirror ? -1 : 1;
    const i32 target = v * 100;
    const i32 old = sl.SliderLevel100[i];
    sl.SliderLevel100[i] = target;
    // The rate is the distance in hundredths divided by 255 and by 100. 0 to 200 gives
    // 20000/255/100 ≈ 0.78. An unchanged target keeps its old rate.
    if (target != old) sl.SliderFadeRate[i] = std::abs(target - old) / 255.0 / 100.0;
    if (pulse) {
      // Every non-zero step replays the pulse from 0.
      sl.SliderLevel100[i] = sl.SliderLevel100[i] != 0 ? 25500 : 0;
      sl.SliderOutRaw[i] = 0;
      sl.SliderOutShaped[i] = 0;
      sl.SliderFadeRate[i] = 1.0;
      sl.SliderCurrent100[i] = 0;
    }
  }
  // The output side is flagged for this step. The editor's marker moves only while that editor is
  // showing, and the stepped hook follows every completed step.
  show_.Output.StepPending = 1;
  if (markRunLightStep && runLightEditorShowing && runLightEditorShowing()) markRunLightStep(g);
  if (stepped) stepped(g);
}

void GroupClocks::BeatTrigger(int g) {
  if (!ValidGroup(g)) return;
  const int mode = show_.Console.GroupClockMode[g];
  // Beats step the group only in Beat Audio and Beat BPM. In the other modes a beat is ignored.
  if (mode == kBeatAudio || mode == kBeatBpm) StepGroup(g);
}

void GroupClocks::ApplyClockMode(int g) {
  if (!ValidGroup(g)) return;
  ConsoleState& con = show_.Console;
  const int mode = con.GroupClockMode[g];
  // Beat BPM without a beat tempo gets 120.0, even when no driver is attached.
  if (mode == kBeatBpm && con.GroupBeatBpm[g] < 1) con.GroupBeatBpm[g] = 1200;
  if (!driver) return;
  if (mode == kTimerOn) {
    // A clock that starts waits one beat for its first step; a running one keeps its phase.
    driver->SetClockInterval(g, ClockInterval(g));
    driver->SetClockRunning(g, true);
  } else {
    // Off and both beat modes stop the timer. Beat modes step through BeatTrigger instead.
    driver->SetClockRunning(g, false);
  }
}

void GroupClocks::NextClockMode(int g) {
  if (!ValidGroup(g)) return;
  const int mode = show_.Console.GroupClockMode[g];
  // The cycle is 1 → 2 → 3 → 4 → 1. A stored mode outside 1..4 goes to Off.
  SetClockMode(g, mode >= kTimerOn || mode < kTimerOff ? kTimerOff : mode + 1);
}

void GroupClocks::SetClockMode(int g, int mode) {
  // A mode outside 1..4 is ignored entirely, so nothing is applied or refreshed.
  if (!ValidGroup(g) || mode < kTimerOff || mode > kTimerOn) return;
  show_.Console.GroupClockMode[g] = static_cast<u8>(mode);
  ApplyClockMode(g);
  RefreshGroupLevels(g);
}

void GroupClocks::SetDivider(int g, int divider) {
  if (!ValidGroup(g)) return;
  // Only the divider values listed here are accepted. Any other value leaves the divider as it
  // was.
  switch (divider) {
    case 1: case 2: case 4: case 8: case 12: case 16:
      show_.Console.GroupDivider[g] = static_cast<u8>(divider);
      break;
    default:
      break;
  }
}

// Unlike StepGroup, this ignores standby, GroupOn and the divider, and it leaves fade rates and
// the tenths pattern untouched.
void GroupClocks::ManualStep(int g, bool forward, bool faderWindowVisible) {
  if (!ValidGroup(g)) return;
  ConsoleState& con = show_.Console;
  RefreshGroupStepCount(show_, g);
  const int count = con.GroupStepCount[g];
  int s;
  if (forward) {
    s = con.GroupStep[g] + 1;
    if (s > count) s = 1;
  } else {
    // Going back from step 1 or 0 wraps to the last step. The clamp handles a step beyond a
    // shorter program: step 5 with 3 steps would give 4, then becomes 3.
    s = con.GroupStep[g] > 1 ? con.GroupStep[g] - 1 : count;
    if (s > count) s = count;
  }
  con.GroupStep[g] = static_cast<u8>(s);
  RefreshGroupLevels(g);
  // With the fader window visible the caller shows the step itself, so the editor's marker is
  // moved only otherwise.
  if (!faderWindowVisible && markRunLightStep) markRunLightStep(g);
}

void GroupClocks::ToggleGroupOn(int g) {
  if (!ValidGroup(g)) return;
  show_.Console.GroupOn[g] = show_.Console.GroupOn[g] ? 0 : 1;
}

// This sets only target levels: fade rates stay as they are. Mirror is not applied, so members
// always count upward in slider index order.
void GroupClocks::RefreshGroupLevels(int g) {
  if (!ValidGroup(g)) return;
  const int step = show_.Console.GroupStep[g];
  // Step 0 (after a program change, before the first step) has no levels to show.
  if (step < 1) return;
  int m = 1;
  const ProjectRecord& prj = show_.Project();
  for (int i = 1; i <= kSliders; ++i) {
    const SliderRecord& r = prj.Sliders[i];
    if (r.DmxChannel <= 0 || r.Group != g) continue;
    show_.Sliders.SliderLevel100[i] = 100 * GroupMemberLevel(show_, g, step, m++);
  }
}

TempoLabels GroupClocks::SetTempoFromBar(int g, int position) {
  // The bar's range is 2.0 to 600.0 BPM in tenths.
  position = std::clamp(position, 20, 6000);
  ChangeGroupTempo(g, position);
  return LabelsFor(position);
}

TempoLabels GroupClocks::LabelsFor(int position) {
  if (position < 1) position = 1;
  TempoLabels t;
  t.bpm = OneDecimal(position / 10.0) + " BPM";
  // The beat length is rounded to a tenth of a ms. 1270 gives 472.44, then 4724, so the labels
  // read "127 BPM" and "472.4 ms"; 1200 gives "120 BPM" and "500 ms".
  t.ms = OneDecimal(static_cast<double>(RoundHalfEven(600000.0 / position * 10.0)) / 10.0) + " ms";
  return t;
}

ClockLook GroupClocks::Look(int mode) {
  switch (mode) {
    case kBeatAudio: return {true, 0x1AD1FF, 0x60BF};
    case kBeatBpm: return {true, 0xFFFF, 0x7777};
    case kTimerOn: return {true, 0xFF00, 0x8000};
    // Off and unknown modes are unlit but keep the timer colours.
    default: return {false, 0xFF00, 0x8000};
  }
}

const char* GroupClocks::OnOffCaption(int mode) {
  switch (mode) {
    case kBeatAudio: return "AUTO";
    case kBeatBpm: return "AUTO BPM";
    case kTimerOn: return "ON";
    default: return "Off";
  }
}

int GroupClocks::HighlightedDivider(int divider) {
  // Dividers 8, 12 and 16 have no button, so none is highlighted for them.
  return divider == 1 || divider == 2 || divider == 4 ? divider : 0;
}

// Switching on moves every group not in Beat BPM there, including groups that were Off. Switching
// off moves both beat modes to Timer On and leaves Off groups alone.
void SetFollowMusic(Show& show, GroupClocks& clocks, bool on) {
  ConsoleState& con = show.Console;
  con.FollowMusic = on ? 1 : 0;
  for (int g = 1; g <= kGroups; ++g) {
    const int mode = con.GroupClockMode[g];
    if (on && mode != kBeatBpm) {
      clocks.SetClockMode(g, kBeatBpm);
    } else if (!on && (mode == kBeatBpm || mode == kBeatAudio)) {
      clocks.SetClockMode(g, kTimerOn);
    }
  }
  const ProjectRecord& prj = show.Project();
  DeviceRunState& run = show.Devices;
  for (int j = 1; j <= kDeviceSlots; ++j) {
    const DeviceSlot& slot = prj.DeviceSlots[j];
    // Only running slots with a DMX start take part. Switching off returns beat mode 3 to 2 and
    // leaves other modes as they are.
    if (slot.DmxStart <= 0 || !slot.Running) continue;
    if (on) {
      run.BeatMode[j] = 3;
    } else if (run.BeatMode[j] == 3) {
      run.BeatMode[j] = 2;
    }
  }
}

bool GroupFollowsMusic(const Show& show, int g, bool audioLive) {
  if (!ValidGroup(g) || !audioLive) return false;
  const int mode = show.Console.GroupClockMode[g];
  // False when audio is not live, the group is off, or the group runs on a timer.
  return show.Console.GroupOn[g] && (mode == kBeatBpm || mode == kBeatAudio);
}

}  // namespace vdj
