// Fog machine set-up: the working copy reaches the project only on "OK".
#include "setup/fog_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console_controls.h"
#include "editor/dip_switches.h"

namespace vdj {

// Tenths of a second become "hh:mm:ss.t". Example: 37234 gives 1 hour (36000) and leaves 1234;
// that is 2 minutes (1200), leaving 34, which is 3 seconds and 4 tenths, so "01:02:03.4". Negative
// input counts as 0.
std::string FogTimeText(int tenths) {
  const int t = std::max(tenths, 0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%d", t / 36000, (t % 36000) / 600, (t % 600) / 10, t % 10);
  return buf;
}

namespace {
// A non-digit counts as 0, and a position past the end of the text as '0'.
int Digits(const std::string& text, std::size_t from, std::size_t count) {
  int v = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    const char ch = i < text.size() ? text[i] : '0';
    v = v * 10 + (ch >= '0' && ch <= '9' ? ch - '0' : 0);
  }
  return v;
}
}  // namespace

// Reads the fixed positions of "hh:mm:ss.t": characters 0–1, 3–4, 6–7 and 9. "01:02:03.4" gives
// 36000 + 1200 + 30 + 4 = 37234.
int FogTimeTenths(const std::string& text) {
  return Digits(text, 0, 2) * 36000 + Digits(text, 3, 2) * 600 + Digits(text, 6, 2) * 10 + Digits(text, 9, 1);
}

// True lets the key through, false rejects it. Non-digits pass. Hour tens stop at 2, hour units at
// 3 after a 2, and minute and second tens at 5. Typing 2 as the hour tens over "29" lowers the
// units to 3, so the hours stay at or below 23.
bool FogTimeKey(std::string& text, int pos, char key) {
  if (key == 0x7F) return false;  // Delete is swallowed
  const bool digit = key >= '0' && key <= '9';
  if (!digit) return true;
  if (pos == 0 && key >= '3') return false;
  if (pos == 1 && !text.empty() && text[0] == '2' && key >= '4') return false;
  if ((pos == 3 || pos == 6) && key >= '6') return false;
  if (pos == 0 && key == '2' && text.size() > 1 && text[1] > '3' && text[1] <= '9') text[1] = '3';
  return true;
}

FogSetup::FogSetup(Show& show, ConsoleControls* console) : show_(show), console_(console) {
  // Without a console, the setup makes its own, which the destructor deletes.
  if (!console_) console_ = ownConsole_ = new ConsoleControls(show);
}

FogSetup::~FogSetup() { delete ownConsole_; }

int FogSetup::Program() const { return std::clamp<int>(show_.Console.FogProgram, 1, 4); }

void FogSetup::ApplyConsole() { console_->FogApply(); }

void FogSetup::Activate() {
  if (phase_ < 1 || phase_ > 4) phase_ = 1;
  FogRecord& rec = show_.Project().Fog;
  // A first channel of 0 or less means there is no fog device. The program goes back to 1, and the
  // record is zeroed and given a default name.
  if (rec.FogFirstChannel <= 0) {
    show_.Console.FogProgram = 1;
    ApplyConsole();
    std::memset(&rec, 0, sizeof rec);
    rec.FogName.set("Fog Device");
  }
  // All edits go to this copy; the project's record changes only in Ok.
  work_ = rec;
  work_.FogFirstChannel = std::clamp(work_.FogFirstChannel, 0, kMaxDmxAddress);
}

void FogSetup::ProgramButton(int k) {
  if (k < 1 || k > 4) return;
  show_.Console.FogProgram = static_cast<u8>(k);
  ApplyConsole();
}

void FogSetup::PhaseButton(int k) {
  if (k >= 1 && k <= 4) phase_ = k;
}

void FogSetup::ShapeClick(int k) {
  if (k >= 1 && k <= kFogChannelsMax) work_.FogChannelCount = k;
}

int FogSetup::BarValue(int k) const {
  if (!ChannelEnabled(k)) return 0;
  // Each phase takes five slots of a program's table, so phase 2, channel 3 reads index 8.
  // Disabled channels read 0, and ValueBar ignores them.
  return std::clamp(work_.FogValues[static_cast<std::size_t>(Program())][static_cast<std::size_t>(5 * (phase_ - 1) + k)], 0,
                    255);
}

void FogSetup::ValueBar(int k, int position) {
  if (!ChannelEnabled(k)) return;
  work_.FogValues[static_cast<std::size_t>(Program())][static_cast<std::size_t>(5 * (phase_ - 1) + k)] =
      std::clamp(position, 0, 255);
}

void FogSetup::ToggleMode() {
  u8& flag = work_.FogFlags[static_cast<std::size_t>(Program())];
  // Any value other than 1 becomes 1; a 1 becomes 0.
  flag = flag == 1 ? 0 : 1;
}

void FogSetup::IntervalKeyUp(const std::string& text) {
  // The interval is at least one tenth, and a work time longer than the new interval is cut to it.
  const int t = std::max(FogTimeTenths(text), 1);
  Interval() = t;
  if (Work() > t) Work() = t;
}

void FogSetup::WorkKeyUp(const std::string& text) {
  const int w = std::max(FogTimeTenths(text), 1);
  Work() = w;
  // A work time longer than the interval pushes the interval up only in interval mode.
  if (IntervalMode() && Interval() < w) Interval() = w;
}

void FogSetup::Dip(int k) { work_.FogFirstChannel = DipToggle(work_.FogFirstChannel, k); }

void FogSetup::Arrow(int delta) { work_.FogFirstChannel = DipStep(work_.FogFirstChannel, delta); }

void FogSetup::Ok() {
  FogRecord& rec = show_.Project().Fog;
  rec.FogFirstChannel = work_.FogFirstChannel;
  // A zero address removes the device. Activate then finds no device, resets the project's record
  // and reloads the working copy from it.
  if (rec.FogFirstChannel == 0) {
    Activate();
    ApplyConsole();
    return;
  }
  // Name, reserved value, count, the three program tables and the mode bytes.
  work_.FogChannelCount = ChannelCount();
  rec = work_;
}

}  // namespace vdj
