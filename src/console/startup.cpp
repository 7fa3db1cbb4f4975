// Start values of the console groups, scene sets and device slots.
#include "console/startup.h"

#include <algorithm>

namespace vdj {

// Counts the sliders whose Group is g and whose DmxChannel is above 0, so a slider left unpatched
// (channel 0 or below) is not a member; a group with no patched slider gives 0.
int GroupSize(const ProjectRecord& p, int g) {
  int n = 0;
  for (int i = 1; i <= kSliders; ++i)
    if (p.Sliders[i].Group == g && p.Sliders[i].DmxChannel > 0) ++n;
  return n;
}

void ConsoleStartup(Show& show) {
  ConsoleState& con = show.Console;
  ProjectRecord& prj = show.Project();

  // Standby on, blackout off and group 1 selected, whatever state the project was saved in.
  con.StandbyOn = 1;
  con.BlackoutOn = 0;
  con.SelectedGroup = 1;
  // The on, fade, speed, master and effect values run up to kFreeGroup, while the speed fader,
  // slow mode, step direction and mirror values below run only to kGroups.
  for (int g = 1; g <= kFreeGroup; ++g) {
    con.GroupOn[g] = 0;
    con.GroupFade[g] = 0;
    con.GroupSpeed[g] = 50;
    con.GroupMaster[g] = 255;
    con.GroupEffect[g] = 0;
  }
  for (int g = 1; g <= kGroups; ++g) {
    con.GroupSpeedFader[g] = 50;
    con.GroupSlowMode[g] = 0;
    con.GroupStepUp[g] = 1;
    con.GroupMirror[g] = 0;
  }
  con.FogProgram = 1;
  con.FogActive = 0;
  con.FogBurst = 0;
  con.FogRunning = 0;
  con.FogPhaseOn = 0;

  // Group g plays step 1 of program 1 from the part of the library for its member count.
  for (int g = 1; g <= kGroups; ++g) {
    con.GroupStep[g] = 1;
    con.GroupProgram[g] = 1;
    const int members = GroupSize(prj, g);
    con.GroupSize[g] = static_cast<u8>(members);
    // A group with no member gets no program, a step count of 1 and level 0 for its sliders. A
    // group with more members than kRunLightMembers plays the library part for kRunLightMembers,
    // and its members past that count start at 0.
    const RunLightProgram* prog =
        members >= 1 ? &show.Library().Program(std::min(members, kRunLightMembers), 1) : nullptr;
    con.GroupStepCount[g] = prog ? prog->StepCount : 1;
    int member = 0;
    for (int i = 1; i <= kSliders; ++i) {
      const SliderRecord& s = prj.Sliders[i];
      if (s.Group != g || s.DmxChannel <= 0) continue;
      ++member;
      // Members are numbered in slider order, so the lowest patched slider of the group takes
      // column 1 of step 1; the level is scaled by 100 into SliderLevel100.
      show.Sliders.SliderLevel100[i] = (prog && member <= kRunLightMembers) ? 100 * prog->Level(1, member) : 0;
    }
  }

  // Fades start from 0 at full rate until a clock step gives a slider its own rate.
  SliderRunState& sl = show.Sliders;
  for (int i = 1; i <= kSliders; ++i) {
    sl.SliderFadeRate[i] = 1.0;
    sl.SliderCurrent100[i] = 0;
    sl.SliderOutRaw[i] = 0;
    sl.SliderOutShaped[i] = 0;
  }

  FaderStateBlock& fs = prj.FaderState;
  for (int i = 1; i <= kSliders; ++i) {
    fs.NormalSet.Manual[i] = 0;
    fs.NormalSet.DeviceOn[i] = 0;
    // The normal set is always cleared; the blackout set keeps its stored values when the
    // BlackoutRestore option is on.
    if (!show.Options.BlackoutRestore) {
      fs.BlackoutSet.Manual[i] = 0;
      fs.BlackoutSet.DeviceOn[i] = 0;
    }
  }
}

// Every slot starts on step 1 of program 1, with each channel's target and current value taken
// from that step; the 16-bit position is the byte times 255 (128 gives 32640).
void ControllerStartup(Show& show) {
  DeviceRunState& run = show.Devices;
  for (int d = 1; d <= kDeviceSlots; ++d) {
    const DeviceDefinition& def = show.Device(d);
    const Program& prog1 = def.program(1);
    run.BeatMode[d] = 1;
    run.CurrentProgram[d] = 1;
    run.CurrentStep[d] = 1;
    run.StepOffset[d] = 1;
    run.BeatCounter[d] = 1;
    // EndStep is clamped to 0..kMaxSteps-1, so a negative or oversized StepCount in a loaded file
    // cannot push it out of range.
    run.EndStep[d] = static_cast<u16>(std::clamp(prog1.StepCount, 0, kMaxSteps - 1));
    for (int c = 1; c <= kDeviceChannels; ++c) {
      const int v = prog1.StepValue(1, c);
      run.ChannelTarget[d][c] = static_cast<u16>(v);
      run.ChannelCurrent[d][c] = static_cast<float>(v);
      run.ChannelTarget16[d][c] = static_cast<float>(v * 255);
      run.ChannelPosition16[d][c] = static_cast<float>(v * 255);
    }
  }
  run.CurrentDevice = 1;
  // A channel's default is the Value of its first range marked IsDefault, clamped to 0..255,
  // searching at most 255 ranges; a channel with no default range rests at 0.
  for (int d = 1; d <= kDeviceSlots; ++d) {
    const DeviceDefinition& def = show.Device(d);
    for (int c = 1; c <= kDeviceChannels; ++c) {
      run.ChannelSpeed[d][c] = 255;
      const ChannelDefinition& ch = def.Channel(c);
      int value = 0;
      const int ranges = std::clamp(ch.RangeCount, 0, 255);
      for (int m = 1; m <= ranges; ++m) {
        if (ch.Ranges[m].IsDefault == 1) {
          value = std::clamp(ch.Ranges[m].Value, 0, 255);
          break;
        }
      }
      run.ChannelDefault[d][c] = static_cast<u8>(value);
    }
  }
  // These are written into the project's device slots, not the run state, so the project record
  // holds Smooth 0 and Speed 25 after every start.
  for (int d = 1; d <= kDeviceSlots; ++d) {
    DeviceSlot& slot = show.Project().DeviceSlots[d];
    slot.Smooth = 0;
    slot.Speed = 25;
  }
}

}  // namespace vdj
