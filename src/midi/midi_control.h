// What an incoming MIDI message does: learn a mapping, test one, or drive the console.
#pragma once

#include <cstdint>
#include <string>

#include "midi/midi_map.h"

namespace vdj {

inline constexpr int kMidiConsoleFunctions = 120;  // 5 banks x 24

// One channel message: status byte and its two data bytes.
struct MidiEvent {
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

// The console operations a mapped key presses; every call runs on the UI thread.
class MidiConsole {
 public:
  virtual ~MidiConsole() = default;
  // 1 back one function, 2 forward one, 3 back 8, 4 forward 8, 5 recall the cursor's function.
  virtual void MoveMidiCursor(int op) = 0;
  // "Program n" (n = entry + 1, as the console numbers it): recall console function `function`,
  // the Value4 of the pressed entry, already checked to lie in 1..120.
  virtual void RecallMappedFunction(int n, int function) = 0;
  virtual void ToggleGroupOn(int g) = 0;      // group 1..3 on/off button
  virtual void SwitchPress(int k) = 0;        // left press of switch button 1..4
  virtual void FogFlashPress() = 0;           // fog "Flash" held down
  virtual void FogFlashRelease() = 0;         // ... and let go
  virtual void Tab() = 0;                     // an audio beat while audio runs, else one manual beat
  virtual void TabSync() = 0;                 // one tap of the tap tempo
  virtual void ToggleBlackout() = 0;          // with the fader window's scene swap
  virtual void ToggleStandby() = 0;
  virtual void ToggleMainFade() = 0;          // main window out, or back in
};

// Press dispatch of function entry 0..33; other indices do nothing.
void PerformMidiFunction(int index, const MidiMapEntry& entry, MidiConsole& console);

enum class MidiMode { None, Learn, Test, Control };

struct MidiOutcome {
  enum class Kind {
    Ignored,    // no mode, or no entry matched
    Learned,    // stored into `entry`
    Duplicate,  // key already used by `entry`; nothing stored, `warning` holds the box text
    Tested,     // test found `entry`
    NotFound,   // test found nothing
    Pressed,    // control: `entry` matched as a press
    Released,   // control: `entry` matched as a release
  };
  Kind kind = Kind::Ignored;
  int entry = -1;
  std::string warning;
};

// The duplicate-key warning: IDS_18, line feed, carriage return, the item, "-", the key.
std::string MidiDuplicateWarning(const std::string& ids18, int entry, const std::string& valueHex);
inline constexpr char kIds18English[] = "MIDI value already used for";

class MidiControl {
 public:
  MidiMap map{};
  bool MidiKeyDown = false;
  std::string ids18 = kIds18English;  // the language table's text

  // LogMessage: `selected` is the list's selected entry (learn stores there), `activeFunction` the
  // console's ActiveFunction (a learned "Program n" takes it); the console is only used in Control.
  MidiOutcome LogMessage(const MidiEvent& e, MidiMode mode, int selected, int activeFunction,
                         MidiConsole* console);

  // Image2 double click: the entry back to unmapped.
  void ClearEntry(int index);

 private:
  MidiOutcome Learn(const MidiEvent& e, int selected, int activeFunction);
  MidiOutcome Test(const MidiEvent& e) const;
  MidiOutcome Control(const MidiEvent& e, MidiConsole* console);
};

}  // namespace vdj
