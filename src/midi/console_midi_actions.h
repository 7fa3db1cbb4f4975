// The MIDI functions on the real console: controls, group clocks and beat manager.
#pragma once

#include <functional>

#include "console/console_controls.h"
#include "console/group_clocks.h"
#include "midi/midi_control.h"
#include "sound/beat_manager.h"

namespace vdj {

class ConsoleMidiActions : public MidiConsole {
 public:
  ConsoleMidiActions(ConsoleControls& controls, GroupClocks& clocks, BeatManager& beats)
      : controls_(controls), clocks_(clocks), beats_(beats) {}

  // Bound by the main window: the function memories and the SAM window's fade, and the clock
  // that stamps taps and beats (tenths of a millisecond). Unbound hooks do nothing.
  std::function<void(int op)> moveMidiCursor;
  std::function<void(int n, int function)> recallMappedFunction;
  std::function<void()> toggleMainFade;
  std::function<Stamp10()> now;
  // After an action that changed what the console shows (a lamp, a switch, blackout, standby).
  std::function<void()> changed;

  void MoveMidiCursor(int op) override;
  void RecallMappedFunction(int n, int function) override;
  void ToggleGroupOn(int g) override;
  void SwitchPress(int k) override;
  void FogFlashPress() override;
  void FogFlashRelease() override;
  void Tab() override;
  void TabSync() override;
  void ToggleBlackout() override;
  void ToggleStandby() override;
  void ToggleMainFade() override;

 private:
  Stamp10 Now() const { return now ? now() : 0; }
  void Changed() const {
    if (changed) changed();
  }

  ConsoleControls& controls_;
  GroupClocks& clocks_;
  BeatManager& beats_;
};

}  // namespace vdj
