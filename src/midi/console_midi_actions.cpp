// The MIDI functions on the real console: controls, group clocks and beat manager.
#include "midi/console_midi_actions.h"

namespace vdj {

void ConsoleMidiActions::MoveMidiCursor(int op) {
  if (moveMidiCursor) moveMidiCursor(op);
}

void ConsoleMidiActions::RecallMappedFunction(int n, int function) {
  if (recallMappedFunction) recallMappedFunction(n, function);
}

void ConsoleMidiActions::ToggleGroupOn(int g) {
  clocks_.ToggleGroupOn(g);
  Changed();
}

void ConsoleMidiActions::SwitchPress(int k) {
  controls_.SwitchButton(k, Press::Left);
  Changed();
}

void ConsoleMidiActions::FogFlashPress() {
  controls_.FogFlashDown(Press::Left);
  Changed();
}

// The release always ends the burst, even when standby came on while the key was held.
void ConsoleMidiActions::FogFlashRelease() {
  controls_.FogFlashUp();
  Changed();
}

void ConsoleMidiActions::Tab() { beats_.Tab(Now()); }

void ConsoleMidiActions::TabSync() { beats_.TapSync(Now()); }

void ConsoleMidiActions::ToggleBlackout() {
  controls_.ToggleBlackout();
  Changed();
}

void ConsoleMidiActions::ToggleStandby() {
  controls_.ToggleStandby();
  Changed();
}

void ConsoleMidiActions::ToggleMainFade() {
  if (toggleMainFade) toggleMainFade();
}

}  // namespace vdj
