// Group clocks: tempo arithmetic, run-light stepping, clock modes, dividers, manual steps.
#pragma once

#include <functional>
#include <string>

#include "model/show.h"

namespace vdj {

// The console's three clock timers; the window implements it with HighResTimers.
class GroupClockDriver {
 public:
  virtual ~GroupClockDriver() = default;
  virtual void SetClockInterval(int g, int ms) = 0;
  virtual void SetClockRunning(int g, bool on) = 0;
};

enum ClockMode : int { kTimerOff = 1, kBeatAudio = 2, kBeatBpm = 3, kTimerOn = 4 };

// LED of a clock button; colours are Windows values (0x00BBGGRR).
struct ClockLook {
  bool lit = false;
  unsigned on = 0, off = 0;
};

struct TempoLabels {
  std::string bpm;  // Label1
  std::string ms;   // Label2
};

// Level of member m at step s of group g's run-light program; 0 outside the library.
int GroupMemberLevel(const Show& show, int g, int step, int member);
// GroupStepCount[g] from the library, kept within 1..99.
void RefreshGroupStepCount(Show& show, int g);

class GroupClocks {
 public:
  explicit GroupClocks(Show& show) : show_(show) {}

  GroupClockDriver* driver = nullptr;
  std::function<void(int g)> markRunLightStep;  // run-light editor's step marker
  std::function<bool()> runLightEditorShowing;
  std::function<void(int g)> stepped;  // after every clock step that happened

  // Console creation: every group in mode 1 at 120.0 BPM, divider 1, profile 0, off.
  void Create();
  void SetGroupTempo(int g, int bpm10);
  // The clock's interval at the current place of the tenths pattern (whole ms, plus one on the
  // steps that carry a tenth).
  int ClockInterval(int g) const;
  // SetGroupTempo and the new interval handed to the running clock at once.
  void ChangeGroupTempo(int g, int bpm10);
  void StepGroup(int g);
  void BeatTrigger(int g);
  void ApplyClockMode(int g);
  // Left click on the clock button: next mode, apply, refresh the levels.
  void NextClockMode(int g);
  // A mode entry of the clock menu.
  void SetClockMode(int g, int mode);
  void SetDivider(int g, int divider);
  // "+" (forward) and "-"; works in every mode, with the group off and in standby.
  void ManualStep(int g, bool forward, bool faderWindowVisible = true);
  void ToggleGroupOn(int g);
  // Levels of the group's members at its current step, member counter from 1 upward.
  void RefreshGroupLevels(int g);
  // The set-up window's tempo bar.
  TempoLabels SetTempoFromBar(int g, int position);

  static ClockLook Look(int mode);
  static TempoLabels LabelsFor(int position);
  static const char* OnOffCaption(int mode);  // set-up window's "ButtonOnOff"
  // Which of the three divider buttons (1, 2, 4) is highlighted; 0 = none.
  static int HighlightedDivider(int divider);

 private:
  Show& show_;
};

// "follow the music": on, every group steps on the beat clock ("Beat BPM") and every running
// device on the beats; off, the groups that followed the beat run on their own timers and those
// devices on the device clock. Group clocks are applied; the caller refreshes the windows.
void SetFollowMusic(Show& show, GroupClocks& clocks, bool on);
// Whether group g steps on the music now: in "Beat Audio" or "Beat BPM", switched on, with audio live.
bool GroupFollowsMusic(const Show& show, int g, bool audioLive);

// Names of the dimmer profiles in the set-up window, index = GroupEffect.
extern const char* const kDimmerProfileNames[17];

}  // namespace vdj
