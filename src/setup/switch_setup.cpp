// Switch channel set-up: edits abandoned without "OK" are lost on the next activation.
#include "setup/switch_setup.h"

#include <algorithm>

#include "editor/dip_switches.h"

namespace vdj {

void SwitchSetup::Activate() {
  // The index set by the console is held to 1..kSwitches. The working copy is then reloaded from
  // the project, which discards edits left without "OK".
  SwitchSetupIndex = std::clamp(SwitchSetupIndex, 1, kSwitches);
  work_ = show_.Project().SwitchChannels;
  ShowChannel(SwitchSetupIndex);
}

// Normalises only the working record. An unpatched channel (address 0) gets both values 0 and a
// default name; a patched one has its values held to 0..255. The project sees this only after Ok.
void SwitchSetup::ShowChannel(int k) {
  SwitchChannel& s = work_[static_cast<std::size_t>(k)];
  s.DmxChannel = std::clamp(s.DmxChannel, 0, kMaxDmxAddress);
  if (s.DmxChannel < 1) {
    s.OffValue = 0;
    s.OnValue = 0;
    s.Name.set("Switch Channel " + std::to_string(k));
  } else {
    s.OffValue = std::clamp(s.OffValue, 0, 255);
    s.OnValue = std::clamp(s.OnValue, 0, 255);
  }
}

void SwitchSetup::Select(int k) {
  // An index out of range is ignored, and the current channel stays selected.
  if (k < 1 || k > kSwitches) return;
  SwitchSetupIndex = k;
  ShowChannel(k);
}

void SwitchSetup::SetName(const std::string& text) { Cur().Name.set(text); }
void SwitchSetup::SetOffValue(int position) { Cur().OffValue = std::clamp(position, 0, 255); }
void SwitchSetup::SetOnValue(int position) { Cur().OnValue = std::clamp(position, 0, 255); }
void SwitchSetup::Dip(int k) { Cur().DmxChannel = DipToggle(Cur().DmxChannel, k); }
void SwitchSetup::Arrow(int delta) { Cur().DmxChannel = DipStep(Cur().DmxChannel, delta); }

// All records are copied, including the ones normalised by ShowChannel while they were shown.
void SwitchSetup::Ok() { show_.Project().SwitchChannels = work_; }

}  // namespace vdj
