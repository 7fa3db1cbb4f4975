// Fader window logic over the slider records, the slider run state and the scene sets.
#include "console/fader_strips.h"

#include <algorithm>
#include <cstdio>

#include "console/group_clocks.h"

namespace vdj {
namespace {

// Packs red into the low byte, green into the next and blue into the third. Rgb(1, 2, 3) is
// 0x030201.
unsigned Rgb(int r, int g, int b) {
  return static_cast<unsigned>(r) | static_cast<unsigned>(g) << 8 | static_cast<unsigned>(b) << 16;
}

// Zero-pads to three digits: 7 gives "007". Callers clamp to 0..999 so the text stays three
// characters.
std::string ThreeDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", v);
  return buf;
}

bool Patched(const SliderRecord& r) { return r.DmxChannel > 0; }

}  // namespace

unsigned ParLevelColour(int kIn, int vIn) {
  // The byte cast turns k = -1, which is what ParType 0 yields, into 255. No case matches that, so
  // it returns black.
  const int k = static_cast<u8>(kIn);
  const int v = std::clamp(vIn, 0, 255);
  // h and t are half and a third of the level. For v = 200, type 4 gives Rgb(0, 100, 200).
  const int h = v / 2, t = v / 3;
  switch (k) {
    case 0: case 23: return Rgb(0, 0, v);
    case 1: case 17: case 22: return Rgb(0, h, 0);
    case 2: case 18: case 21: return Rgb(v, 0, 0);
    case 3: case 19: return Rgb(v, v, 0);
    case 4: return Rgb(0, h, v);
    case 5: return Rgb(0, v, 0);
    case 6: return Rgb(v, 0, h);
    case 7: return Rgb(v, h, 0);
    case 8: return Rgb(0, v, v);
    case 9: return Rgb(0, v, h);
    case 10: return Rgb(v, 0, v);
    case 11: return Rgb(h, 0, v);
    case 12: return Rgb(t, 0, v);
    case 13: return Rgb(0, v, t);
    case 14: return Rgb(h, 0, h);
    case 16: return Rgb(h, h, v);
    default: break;
  }
  // Types 15, 20 and 24..38 are white scaled to the level. ShowLevelLabel uses k = 25 for its
  // black-and-white foreground.
  if (k == 15 || k == 20 || (k >= 24 && k <= 38)) return Rgb(v, v, v);
  return 0;
}

FaderStrips::FaderStrips(Show& show) : show_(show) {
  for (int i = 1; i <= kSliders; ++i) Strips[i].caption = std::to_string(i);
}

SceneSet& FaderStrips::Current() {
  FaderStateBlock& fs = show_.Project().FaderState;
  // Manual flags and positions go to the blackout set while blackout is on, and to the normal set
  // otherwise.
  return show_.Console.BlackoutOn ? fs.BlackoutSet : fs.NormalSet;
}

std::string FaderStrips::BandCaption(int i) const {
  const int band = show_.Sliders.SliderAudioBand[i];
  std::string c = std::to_string(i);
  // The band suffix is shown only for a patched strip with a band in 1..kAudioBands: strip 3 on
  // band 2 reads "3  (A2)".
  if (Patched(show_.Project().Sliders[i]) && band >= 1 && band <= kAudioBands) c += "  (A" + std::to_string(band) + ")";
  return c;
}

void FaderStrips::FillDeviceButtons(const char* ellipsis) {
  for (int k = 1; k <= 16; ++k) {
    const DeviceSlot& slot = show_.Project().DeviceSlots[k + DevicePageOffset];
    const std::string name = slot.DeviceName.str();
    DeviceButtons[k].hint = name;
    // The hint keeps the full name. Captions longer than 20 characters are cut to 20 and given the
    // caller's ellipsis.
    DeviceButtons[k].caption = name.size() <= 20 ? name : name.substr(0, 20) + ellipsis;
    DeviceButtons[k].lit = slot.Running != 0;
  }
}

void FaderStrips::Create() {
  DevicePageOffset = 0;
  Label1 = "equipment range 1-16";
  // Only slots 1..16 are switched off, the page that Create shows.
  for (int d = 1; d <= 16; ++d) show_.Project().DeviceSlots[d].Running = 0;
  FillDeviceButtons("...");
}

void FaderStrips::RefreshStrips() {
  ProjectRecord& prj = show_.Project();
  ConsoleState& con = show_.Console;
  FaderStateBlock& fs = prj.FaderState;
  // Group sizes are rebuilt from zero on each refresh, then counted from the strips' current group
  // numbers.
  for (int g = 1; g <= kGroups; ++g) con.GroupSize[g] = 0;
  for (int i = 1; i <= kSliders; ++i) {
    SliderRecord& r = prj.Sliders[i];
    StripView& v = Strips[i];
    if (Patched(r)) {
      v.lampUnlit = 0x00FF00;
    } else {
      // An unpatched strip loses its par type, manual state in both scene sets and its group, and
      // its level is set to 0 below. It cannot carry stale settings into a run.
      r.ParType = 0;
      show_.Sliders.SliderManualOn[i] = 0;
      fs.BlackoutSet.Manual[i] = 0;
      fs.NormalSet.Manual[i] = 0;
      r.Group = 0;
      v.lampUnlit = 0x008000;
    }
    // A strip in the free group is forced to manual on, but only outside blackout and only in the
    // normal set.
    if (r.Group == kFreeGroup && !con.BlackoutOn) {
      fs.NormalSet.Manual[i] = 1;
      show_.Sliders.SliderManualOn[i] = 1;
    }
    v.address = ThreeDigits(std::clamp(r.DmxChannel, 0, 999));
    v.picture = r.ParType;
    v.hint = r.Name.str() + "\r\npressing me";
    v.faderEnabled = v.lampLit = show_.Sliders.SliderManualOn[i] != 0;
    v.group = r.Group;
    if (r.Group >= 1 && r.Group <= kGroups) ++con.GroupSize[r.Group];
    if (!Patched(r)) TrackBarChange(i, 0);
    v.caption = BandCaption(i);
    // ParType 0 is labelled as type 25, so the label colour is white rather than the black that k
    // = -1 would give. The level shows as 0.
    ShowLevelLabel(i, r.ParType == 0 ? 25 : r.ParType, 0);
  }
  // Step counts are refreshed after the loop has reassigned every strip's group.
  for (int g = 1; g <= kGroups; ++g) RefreshGroupStepCount(show_, g);
}

void FaderStrips::ShowStripLevel(int i, int faderValue, int labelValue) {
  TrackBarChange(i, faderValue);
  ShowLevelLabel(i, show_.Project().Sliders[i].ParType, labelValue);
}

void FaderStrips::ShowLevelLabel(int i, int parType, int vIn) {
  const int v = std::clamp(vIn, 0, 255);
  const int k = parType - 1;
  StripView& s = Strips[i];
  s.level = v;
  s.levelParType = parType;
  // Percent mode truncates: 128 shows "50%" and 255 shows "100%".
  s.levelText = LabelByteMode ? ThreeDigits(v) : std::to_string(v * 100 / 255) + "%";
  s.levelBack = ParLevelColour(k, v);
  // The foreground uses the inverse level, so text stays readable. Black-and-white mode always
  // uses type 26 (k 25), a grey of 255 - v.
  s.levelFore = LabelColourMode ? ParLevelColour(k, 255 - v) : ParLevelColour(25, 255 - v);
}

void FaderStrips::TrackBarChange(int i, int position) {
  show_.Sliders.SliderManualLevel[i] = static_cast<u8>(std::clamp(position, 0, 255));
}

// Draws unsaved values into the view only. The slider record is not written, apart from reading
// its name for the hint.
void FaderStrips::PreviewStrip(int i, int address, int group, int parType) {
  StripView& v = Strips[i];
  v.address = ThreeDigits(std::clamp(address, 0, 999));
  v.picture = parType;
  v.group = group;
  ShowLevelLabel(i, parType, 0);
  v.hint = show_.Project().Sliders[i].Name.str() + "\r\npressing me";
  // Address 0 shows the strip as unpatched: lamp off with the dim green.
  if (address == 0) {
    v.lampLit = false;
    v.lampUnlit = 0x008000;
  }
  v.caption = BandCaption(i);
}

void FaderStrips::RefreshBandCaptions() {
  for (int i = 1; i <= kSliders; ++i) Strips[i].caption = BandCaption(i);
}

void FaderStrips::RefreshManualLamps() {
  for (int i = 1; i <= kSliders; ++i)
    Strips[i].faderEnabled = Strips[i].lampLit = show_.Sliders.SliderManualOn[i] != 0;
  for (int k = 1; k <= 16; ++k)
    DeviceButtons[k].lit = show_.Project().DeviceSlots[k + DevicePageOffset].Running != 0;
}

void FaderStrips::ManualButton(int i, Press b) {
  const SliderRecord& r = show_.Project().Sliders[i];
  SliderRunState& sl = show_.Sliders;
  StripView& v = Strips[i];
  if (b == Press::Left) {
    if (!Patched(r)) return;
    u8 now = v.faderEnabled ? 0 : 1;
    // A free-group strip without an audio band cannot be switched off: the press always ends with
    // it on.
    if (r.Group == kFreeGroup && sl.SliderAudioBand[i] == 0) now = 1;
    v.faderEnabled = v.lampLit = now != 0;
    sl.SliderManualOn[i] = now;
    // Manual state is written to the scene set of the current blackout state, so the next swap
    // restores what the user chose.
    Current().Manual[i] = now;
    return;
  }
  // Any other press cycles the audio band 0, 1, .., kAudioBands, then back to 0. An out-of-range
  // negative value resets to 0.
  sl.SliderAudioBand[i] = sl.SliderAudioBand[i] >= kAudioBands || sl.SliderAudioBand[i] < 0 ? 0 : sl.SliderAudioBand[i] + 1;
  v.caption = BandCaption(i);
  if (Patched(r) && r.Group == kFreeGroup && sl.SliderAudioBand[i] == 0) {
    v.faderEnabled = v.lampLit = true;
    sl.SliderManualOn[i] = 1;
    // The scene must agree, or the next blackout swap would leave the channel dark.
    Current().Manual[i] = 1;
  }
}

void FaderStrips::FlashDown(int i, Press b) {
  // Only a left press flashes, but any release clears it.
  if (b == Press::Left) show_.Sliders.SliderFlash[i] = 1;
}

void FaderStrips::FlashUp(int i) { show_.Sliders.SliderFlash[i] = 0; }

int FaderStrips::DeviceButton(int k, Press b) {
  if (k < 1 || k > 16) return 0;
  const int d = k + DevicePageOffset;
  DeviceSlot& slot = show_.Project().DeviceSlots[d];
  // A non-left press changes nothing and returns the absolute slot number: button 4 on the second
  // page returns 20.
  if (b != Press::Left) return d;
  // A slot with DmxStart 0 is held off. A patched one toggles.
  slot.Running = slot.DmxStart != 0 ? (slot.Running ? 0 : 1) : 0;
  DeviceButtons[k].lit = slot.Running != 0;
  return 0;
}

void FaderStrips::DevGroupSet(int tag) {
  // Any nonzero tag selects the second page.
  DevicePageOffset = tag ? 16 : 0;
  Label1 = tag ? "equipment range 17-32" : "equipment range 1-16";
  FillDeviceButtons(". . .");
}

void FaderStrips::ShowDeviceLamp(int slot) {
  // Maps an absolute slot to its button: slot 20 at offset 16 is button 4. Slots on the other page
  // are ignored.
  const int k = slot - DevicePageOffset;
  if (k >= 1 && k <= 16) DeviceButtons[k].lit = show_.Project().DeviceSlots[slot].Running != 0;
}

void FaderStrips::ToggleColourMode() {
  LabelColourMode = LabelColourMode ? 0 : 1;
  // Redraws from the level and type each label last showed, so no level is lost.
  for (int i = 1; i <= kSliders; ++i) ShowLevelLabel(i, Strips[i].levelParType, Strips[i].level);
}

void FaderStrips::ToggleByteMode() {
  LabelByteMode = LabelByteMode ? 0 : 1;
  // A full refresh, which redraws every label at level 0 rather than at its last shown level.
  RefreshStrips();
}

void FaderStrips::SaveScene(int blackout) {
  vdj::SaveScene(show_, blackout);
}

void FaderStrips::LoadScene(int blackout) {
  vdj::LoadScene(show_, blackout);
  RefreshManualLamps();
}

void SaveScene(Show& show, int blackout) {
  FaderStateBlock& fs = show.Project().FaderState;
  SceneSet& s = blackout ? fs.BlackoutSet : fs.NormalSet;
  for (int i = 1; i <= kSliders; ++i) {
    // Positions are captured only for strips in manual mode. Device on/off is captured for slots
    // 1..kSliders, which share the strip index.
    if (s.Manual[i] == 1) s.Position[i] = show.Sliders.SliderManualLevel[i];
    s.DeviceOn[i] = show.Project().DeviceSlots[i].Running;
  }
}

void LoadScene(Show& show, int blackout) {
  FaderStateBlock& fs = show.Project().FaderState;
  const SceneSet& s = blackout ? fs.BlackoutSet : fs.NormalSet;
  for (int i = 1; i <= kSliders; ++i) {
    // A non-manual strip keeps its current level, but its manual flag and the device state are
    // always overwritten from the set.
    if (s.Manual[i] == 1) show.Sliders.SliderManualLevel[i] = s.Position[i];
    show.Sliders.SliderManualOn[i] = s.Manual[i];
    DeviceSlot& slot = show.Project().DeviceSlots[i];
    if (slot.Running != s.DeviceOn[i]) slot.Running = s.DeviceOn[i];
  }
}

}  // namespace vdj
