// What an incoming MIDI message does: learn a mapping, test one, or drive the console.
#include "midi/midi_control.h"

namespace vdj {

namespace {
constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr int kLearnScanEntries = 64;    // duplicate search and test cover entries 0..63
constexpr int kControlScanEntries = 63;  // control matches entries 0..62
}  // namespace

void PerformMidiFunction(int index, const MidiMapEntry& entry, MidiConsole& c) {
  if (index >= 0 && index <= 4) c.MoveMidiCursor(index + 1);
  else if (IsMidiProgramEntry(index)) {
    // 0 (or a number past the last function) leaves the key without effect.
    if (entry.Value4 >= 1 && entry.Value4 <= kMidiConsoleFunctions) c.RecallMappedFunction(index + 1, entry.Value4);
  }
  else if (index >= 21 && index <= 23) c.ToggleGroupOn(index - 20);
  else if (index >= 24 && index <= 27) c.SwitchPress(index - 23);
  else if (index == kFogFlashEntry) c.FogFlashPress();
  else if (index == 29) c.Tab();
  else if (index == 30) c.TabSync();
  else if (index == 31) c.ToggleBlackout();
  else if (index == 32) c.ToggleStandby();
  else if (index == 33) c.ToggleMainFade();
}

std::string MidiDuplicateWarning(const std::string& ids18, int entry, const std::string& valueHex) {
  const std::string item = entry >= 0 && entry < kMidiFunctions ? kMidiFunctionNames[entry] : "";
  return ids18 + "\n\r" + item + "-" + valueHex;
}

MidiOutcome MidiControl::LogMessage(const MidiEvent& e, MidiMode mode, int selected, int activeFunction,
                                    MidiConsole* console) {
  switch (mode) {
    case MidiMode::Learn: return Learn(e, selected, activeFunction);
    case MidiMode::Test: return Test(e);
    case MidiMode::Control: return Control(e, console);
    case MidiMode::None: break;
  }
  return {};
}

MidiOutcome MidiControl::Learn(const MidiEvent& e, int selected, int activeFunction) {
  const std::string key = MidiKey(e.status, e.data1);
  for (int i = 0; i < kLearnScanEntries; ++i) {
    const MidiMapEntry& m = map[static_cast<std::size_t>(i)];
    if (m.ValueHex == key && i != selected)
      return {MidiOutcome::Kind::Duplicate, i, MidiDuplicateWarning(ids18, i, m.ValueHex)};
  }
  if (selected < 0 || selected >= kMidiMapEntries) return {};
  MidiMapEntry& m = map[static_cast<std::size_t>(selected)];
  m.ValueHex = key;
  m.Value1 = e.status;
  m.Value2 = e.data1;
  m.Value3 = e.data2;
  if (IsMidiProgramEntry(selected)) m.Value4 = activeFunction;
  return {MidiOutcome::Kind::Learned, selected, {}};
}

MidiOutcome MidiControl::Test(const MidiEvent& e) const {
  // Status and channel of the incoming message are not compared.
  for (int i = 0; i < kLearnScanEntries; ++i) {
    const MidiMapEntry& m = map[static_cast<std::size_t>(i)];
    if ((m.Value1 == kNoteOff || m.Value1 == kNoteOn) && m.Value2 == e.data1)
      return {MidiOutcome::Kind::Tested, i, {}};
  }
  return {MidiOutcome::Kind::NotFound, -1, {}};
}

MidiOutcome MidiControl::Control(const MidiEvent& e, MidiConsole* console) {
  const std::string key = MidiKey(e.status, e.data1);
  // Any channel's note-off releases, and an unmapped entry never matches one: otherwise a note-off
  // could stop at an empty entry, or come on another channel, and leave a held fog flash running.
  const bool noteOff = (e.status & 0xF0) == kNoteOff;
  for (int i = 0; i < kControlScanEntries; ++i) {
    const MidiMapEntry& m = map[static_cast<std::size_t>(i)];
    const bool mapped = m.ValueHex != kMidiUnmapped;
    bool matched = false, press = false;
    if (m.ValueHex == key) {
      matched = true;
      press = e.data2 > 1;  // velocity 0 or 1 is a release
    }
    if (noteOff && mapped && m.Value2 == e.data1) {
      matched = true;
      press = false;
    }
    if (!matched) continue;
    MidiKeyDown = press;
    if (console && i < kMidiFunctions) {
      if (press) PerformMidiFunction(i, m, *console);
      else if (i == kFogFlashEntry) console->FogFlashRelease();
    }
    return {press ? MidiOutcome::Kind::Pressed : MidiOutcome::Kind::Released, i, {}};
  }
  return {};
}

void MidiControl::ClearEntry(int index) {
  if (index >= 0 && index < kMidiMapEntries) map[static_cast<std::size_t>(index)] = MidiMapEntry{};
}

}  // namespace vdj
