// PAR channel set-up: nothing reaches the slider record before "save"; "exit" puts back the opening state.
#include "setup/par_setup.h"

#include <algorithm>

#include "editor/dip_switches.h"

namespace vdj {

// "<" casts type - 1 to u8, so 0 becomes 255 and is held to the last picture. With 8 pictures, 0
// goes to 7, and any type above 7 also goes to 7. ">" past the last returns 0. An empty list
// always gives 0.
int CycleParType(int type, int dir, int pictureCount) {
  const int last = pictureCount - 1;
  if (last < 0) return 0;
  if (dir < 0) {
    const int t = static_cast<u8>(type - 1);
    return t > last ? last : t;
  }
  const int t = type + 1;
  return t > last ? 0 : t;
}

void ParSetup::Open(int n) {
  // The channel number is held to 1..kSliders before the record is read. The working copy, name
  // and audio band are then captured so Exit can restore them.
  n_ = std::clamp(n, 1, kSliders);
  const SliderRecord& r = Record();
  NameText = r.Name.str();
  workType_ = r.ParType;
  workGroup_ = r.Group;
  workAddress_ = std::clamp(r.DmxChannel, 0, kMaxDmxAddress);
  Preview();
  // A stored group outside 1..kFreeGroup still shows radio button 1 as checked, while workGroup_
  // keeps the stored value until Group or Save changes it.
  checkedGroup_ = workGroup_ >= 1 && workGroup_ <= kFreeGroup ? workGroup_ : 1;
  savedAddress_ = workAddress_;
  savedType_ = workType_;
  savedGroup_ = workGroup_;
  savedName_ = NameText;
  savedBand_ = show_.Sliders.SliderAudioBand[static_cast<std::size_t>(n_)];
}

void ParSetup::Preview() {
  if (previewStrip) previewStrip(n_, workAddress_, workGroup_, workType_);
}

void ParSetup::SetType(int type) {
  workType_ = type;
  Preview();
}

bool ParSetup::Dip(int k) {
  // The sum is folded exactly when DipToggle's result differs from a plain XOR. For example,
  // address 5 with a weight-4 switch should give 1; any other result means the sum was folded.
  // Only a folded sum previews the strip here.
  const int next = DipToggle(workAddress_, k);
  // Without folding the new sum is the old one with switch k flipped.
  const bool folded = next != (workAddress_ ^ DipWeight(k));
  workAddress_ = next;
  if (folded) Preview();
  return folded;
}

void ParSetup::Arrow(int delta) {
  workAddress_ = DipStep(workAddress_, delta);
  Preview();
}

void ParSetup::Group(int tag) {
  if (tag < 1 || tag > kFreeGroup) return;
  workGroup_ = tag;
  checkedGroup_ = tag;
  Preview();
}

void ParSetup::Clear() {
  workType_ = 0;
  workAddress_ = 0;
  workGroup_ = 0;
  // The audio band is written straight into the show, not into a working copy; only Exit puts it
  // back, from savedBand_.
  show_.Sliders.SliderAudioBand[static_cast<std::size_t>(n_)] = 0;
  Preview();
  NameText = "Slider " + std::to_string(n_);
  checkedGroup_ = 1;
}

void ParSetup::Save() {
  SliderRecord& r = Record();
  // A full save needs both a picture and an address. Otherwise only the record's DMX channel is
  // cleared, and its name, type and group stay as they were.
  if (workType_ != 0 && workAddress_ != 0) {
    r.Name.set(NameText);  // cut to 15 characters
    // The group saved is the checked radio button, which may differ from a stored out-of-range
    // group loaded by Open.
    workGroup_ = checkedGroup_;
    r.ParType = static_cast<u8>(workType_);
    r.DmxChannel = workAddress_;
    r.Group = static_cast<u8>(workGroup_);
  } else {
    workAddress_ = 0;
    r.DmxChannel = 0;
  }
  if (refreshStrips) refreshStrips();
  if (channelOverviewChanged) channelOverviewChanged();
}

// Writes the state captured by Open back into the record, so it also undoes any Save made since
// the window opened.
void ParSetup::Exit() {
  workAddress_ = savedAddress_;
  workType_ = savedType_;
  workGroup_ = savedGroup_;
  NameText = savedName_;
  show_.Sliders.SliderAudioBand[static_cast<std::size_t>(n_)] = savedBand_;
  SliderRecord& r = Record();
  r.Name.set(NameText);
  r.ParType = static_cast<u8>(workType_);
  r.DmxChannel = workAddress_;
  r.Group = static_cast<u8>(workGroup_);
  if (refreshStrips) refreshStrips();
}

}  // namespace vdj
