// The MIDI mapping table, its message keys and its per-device ".middata" file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vdj {

inline constexpr int kMidiMapEntries = 65;  // 0..64; only 0..33 are functions
inline constexpr int kMidiFunctions = 34;
inline constexpr int kMidiProgramFirst = 5;  // "Program 1".."Program 16" are entries 5..20
inline constexpr int kMidiProgramLast = 20;
inline constexpr int kFogFlashEntry = 28;
inline constexpr char kMidiUnmapped[] = "0000";
inline constexpr char kMidiFileSuffix[] = ".middata";
inline constexpr char kMidiFileFilter[] = "Midi Device|*.middata";

struct MidiMapEntry {
  std::string ValueHex = kMidiUnmapped;  // status and first data byte, four upper-case hex digits
  int Value1 = 0;  // status byte learned (channel nibble included)
  int Value2 = 0;  // note or controller number
  int Value3 = 0;  // second data byte seen when learning
  int Value4 = 0;  // "Program n": console function 1..120 to recall
  bool operator==(const MidiMapEntry&) const = default;
};

using MidiMap = std::array<MidiMapEntry, kMidiMapEntries>;

// Items of the function list, by entry index; two carry a trailing blank.
extern const char* const kMidiFunctionNames[kMidiFunctions];

inline bool IsMidiProgramEntry(int index) { return index >= kMidiProgramFirst && index <= kMidiProgramLast; }

// Two upper-case hex digits of the status byte, then two of the first data byte.
std::string MidiKey(int status, int data1);

// What the value edit shows for an entry: Value1..Value3 as two hex digits each, cut to four characters.
std::string MidiEntryValueText(const MidiMapEntry& e);

// The value edit's rule: four hex digits become ValueHex, Value1, Value2 and Value3 := 0.
// Anything else leaves the entry as it was and returns false.
bool ApplyMidiValueText(MidiMapEntry& e, const std::string& text);

// A device name from the system made fit to name a file in the program folder:
// no path separators or control characters, no leading dot, not empty, bounded length.
std::string SafeMidiFileName(const std::string& deviceName);

// `programDir` ends with '/' (or is empty for the current folder).
std::string MidiMapFilePath(const std::string& programDir, const std::string& deviceName);

// LoadMidiMap: when the device's file exists, `deviceName` takes its "Device" value and the table all
// 65 entries. A missing file changes nothing and returns false with an empty `error`; an unreadable
// or oversized file changes nothing and returns false with a reason.
bool LoadMidiMap(const std::string& programDir, std::string& deviceName, MidiMap& map, std::string* error = nullptr);

// One mapping file by its path: false, with a reason, when it is missing, unreadable or oversized.
bool ReadMidiMapFile(const std::string& path, std::string& deviceName, MidiMap& map, std::string* error = nullptr);

// SaveMidiMap: "Device" and all 65 entries into the device's file, replaced whole or not at all.
bool SaveMidiMap(const std::string& programDir, const std::string& deviceName, const MidiMap& map,
                 std::string* error = nullptr);

// "save" also keeps the option "MIDI - Control" in the settings file ("StartSection" / "MidiActive").
bool StoreMidiActive(const std::string& settingsFile, bool midiActive, std::string* error = nullptr);

// The file's text and its reader, apart from the file system.
std::string MidiMapText(const std::string& deviceName, const MidiMap& map);
void ParseMidiMapText(const std::string& text, std::string& deviceName, MidiMap& map);

}  // namespace vdj
