// Fog machine set-up: times as HH:MM:SS.T, a working copy of the fog record, programs, phases, channel count.
#pragma once

#include <algorithm>
#include <string>

#include "model/show.h"

namespace vdj {

class ConsoleControls;

// Tenths of a second as "HH:MM:SS.T" and back (fields at characters 1-2, 4-5, 7-8 and 10; blanks count 0).
std::string FogTimeText(int tenths);
int FogTimeTenths(const std::string& text);

// A key typed into a time field at caret position `pos` (0-based). Returns false when the key is refused;
// may rewrite the hour's second digit in `text` (typing "2" before "4".."9" makes it "3").
bool FogTimeKey(std::string& text, int pos, char key);

inline constexpr unsigned kFogShapeOn = 0x00BB00;   // channel in use
inline constexpr unsigned kFogShapeOff = 0x152CCA;  // channel beyond the count

class FogSetup {
 public:
  // `console` applies the console's fog state; without one the set-up keeps its own.
  FogSetup(Show& show, ConsoleControls* console = nullptr);
  ~FogSetup();

  // Opening / activating the window.
  void Activate();
  void ProgramButton(int k);
  void PhaseButton(int k);
  void ShapeClick(int k);
  void ValueBar(int k, int position);
  void ToggleMode();
  // Key up in the time fields; the texts of both fields afterwards are IntervalText()/WorkText().
  void IntervalKeyUp(const std::string& text);
  void WorkKeyUp(const std::string& text);
  void Dip(int k);
  void Arrow(int delta);
  // "OK": stores the working copy (or resets when unpatched); the caller rebuilds the channel overview.
  void Ok();

  int Program() const;
  int Phase() const { return phase_; }
  int Address() const { return work_.FogFirstChannel; }
  int ChannelCount() const { return std::clamp(work_.FogChannelCount, 0, kFogChannelsMax); }
  bool ChannelEnabled(int k) const { return k <= ChannelCount(); }
  unsigned ShapeColour(int k) const { return ChannelEnabled(k) ? kFogShapeOn : kFogShapeOff; }
  // Value bar k as shown: the value of the selected phase, 0 when the channel is not in use.
  int BarValue(int k) const;
  bool IntervalMode() const { return work_.FogFlags[static_cast<std::size_t>(Program())] == 1; }
  std::string ModeCaption() const { return IntervalMode() ? "Interval Timer" : "Flash Timer"; }
  std::string IntervalText() const { return FogTimeText(Interval()); }
  std::string WorkText() const { return FogTimeText(Work()); }
  const FogRecord& Working() const { return work_; }

 private:
  void ApplyConsole();
  int& Interval() { return work_.FogTimesA[static_cast<std::size_t>(Program())][1]; }
  int& Work() { return work_.FogTimesA[static_cast<std::size_t>(Program())][2]; }
  int Interval() const { return work_.FogTimesA[static_cast<std::size_t>(Program())][1]; }
  int Work() const { return work_.FogTimesA[static_cast<std::size_t>(Program())][2]; }

  Show& show_;
  ConsoleControls* console_;
  ConsoleControls* ownConsole_ = nullptr;
  FogRecord work_{};
  int phase_ = 1;
};

}  // namespace vdj
