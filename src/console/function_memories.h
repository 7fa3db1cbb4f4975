// Console function memories: 5 banks x 24 buttons that store and recall snapshots of the live show,
// the button looks, the function menu, bank switching and the MIDI function cursor.
#pragma once

#include <functional>
#include <string>

#include "console/group_clocks.h"
#include "editor/editor_texts.h"
#include "model/show.h"

namespace vdj {

class ProgramEditor;

inline constexpr int kFunctionButtons = 24;
inline constexpr int kFunctionBanks = 5;
inline constexpr int kConsoleFunctions = kFunctionButtons * kFunctionBanks;  // 120
inline constexpr const char* kEmptyFunctionName = ". . . . .";
inline constexpr unsigned kDefaultMidiCursorColour = 0x004080FF;  // orange, Windows colour value

enum class FunctionLook { Empty, Stored, Active };

// What one function button shows; the window draws it as it is.
struct FunctionButtonView {
  std::string caption = kEmptyFunctionName;  // Windows-1252
  FunctionLook look = FunctionLook::Empty;
  unsigned face = 0;  // Windows colour; 0 = the normal face
};

// Which entries of the function menu are enabled for a button.
struct FunctionMenuState {
  bool rename = false, remove = false, selectToShift = false, shiftTo = false;
};

// Where a recall reaches other windows; a missing hook is skipped (or falls back to `editor`).
struct FunctionHooks {
  std::function<void()> endProgramMode;          // controller window: EndProgramMode(1)
  std::function<void()> refreshConsoleControls;  // the console's masters, captions and clock buttons
  std::function<int()> detectedBpm10;            // tempo measured by the beat manager
  std::function<void(int bpm10)> setDeviceTempo;  // controller window: SetDeviceTempo
  std::function<void(int i, int faderValue, int labelValue)> showStripLevel;  // fader window
  std::function<void()> stepOnClock;            // controller window: StepOnClock(3)
  std::function<void()> refreshFaderWindow;     // RefreshManualLamps and RefreshBandCaptions
  std::function<void()> showDevice;             // controller window: ShowDevice
  std::function<bool(const std::string& question)> confirmDelete;  // UTF-8; Yes = true
  std::function<void(bool open)> midiInputs;           // main window opens or closes its MIDI inputs
  std::function<void(bool enabled)> midiSettingsEnabled;  // MIDI settings page and "active device" box
  std::function<int(int entry)> mappedFunction;        // function number of a MIDI mapping entry
  std::function<void()> buttonsChanged;                // redraw buttons and bank LEDs
  // A function that follows the music was recalled, or following was switched on: audio on.
  std::function<void()> listenToMusic;
};

// Text of IDS_2, appended to the name in the delete question.
const char* DeleteQuestionText(Language lang);

class FunctionMemories {
 public:
  FunctionMemories(Show& show, GroupClocks& clocks);

  FunctionHooks hooks;
  // The program editor's core, used where no controller-window hook is set.
  ProgramEditor* editor = nullptr;
  Language language = Language::English;
  unsigned MidiCursorColour = kDefaultMidiCursorColour;

  // Console state (not stored in the project).
  int CurrentBank = 1;
  int ActiveFunction = 0;
  int ShiftSourceButton = 0;
  int ShiftSourceBankBase = 0;
  bool MidiControlOn = false;
  int MidiFunctionCursor = 1;
  int MidiCursorButton = 1;
  PerDevice<u8> DeviceUnchanged{};
  PerDevice<i32> DeviceAuxRate{};  // console-held, stored with each function
  PerDevice<u8> DeviceAuxFlag{};

  Arr1<FunctionButtonView, kFunctionButtons> Buttons;

  // Console creation: bank 1, no active function, captions and "stored" looks from functions 1..24.
  void Create();

  int FunctionNumber(int button) const { return (CurrentBank - 1) * kFunctionButtons + button; }
  FunctionRecord& Function(int n) { return show_.Project().Functions[static_cast<std::size_t>(n)]; }

  // FBDragDrop: the live show into button b of the current bank; the name stays.
  void Store(int button);
  // FButtonSelect: the whole show back from button b; outside 1..24 only the program mode ends.
  void RecallFunction(int button);
  // MemoryButtononClick.
  void SelectBank(int bank);
  void RefreshFunctionCaptions();

  FunctionMenuState Menu(int button) const;
  // RenameBankClick after the text input dialog: true when the name changed.
  bool Rename(int button, const std::string& text);
  std::string NameOf(int button);  // Windows-1252
  // DeleteBankDataClick: asks hooks.confirmDelete; without an answer nothing is deleted.
  bool DeleteFunction(int button);
  std::string DeleteQuestion(int button);  // UTF-8
  void SelectToShift(int button);
  void ShiftTo(int button);

  // MIDI control.
  void ToggleMidiControl();
  // 1 back one, 2 forward one, 3 back 8, 4 forward 8, 5 recall the cursor's function.
  void MoveMidiCursor(int op);
  // Recall the function number stored in MIDI mapping entry n (read through hooks.mappedFunction).
  void RecallMappedFunction(int n);
  // The same when the MIDI side has read the entry already: `function` 1..120, others do nothing.
  void RecallMappedFunction(int n, int function);
  // Bank switch (when needed) and recall of function number f, 1..120.
  void RecallFunctionNumber(int f);

 private:
  void SetLook(int button, FunctionLook look);
  void ResetSliderFades(int g);
  bool InCurrentBank(int n) const;
  void MarkActive(int button);
  void Changed();

  Show& show_;
  GroupClocks& clocks_;
};

// The two lines of the console display for group g.
struct DisplayLines {
  std::string line1;  // "Prog 01 - 01/08"
  std::string line2;  // "120.0 BPM - 1/1"
};
// DispTimerPrint's display part: reads the step count again and formats both lines.
DisplayLines DisplayFor(Show& show, int g);
std::string DividerText(int divider);

// Status message k (2..10) of StatusFlags; empty for others.
std::string StatusText(int k, Language lang);

// The rotation of status messages through the main window's info line, one call per display tick.
class StatusRotation {
 public:
  explicit StatusRotation(const Arr1<u8, kStatusFlags>& flags) : flags_(flags) {}

  // True when the info line must change: to StatusText(Index()) or back to the normal text.
  bool Tick();
  bool ShowingStatus() const { return showingStatus_; }
  int Index() const { return index_; }
  int Counter() const { return counter_; }

 private:
  const Arr1<u8, kStatusFlags>& flags_;
  int index_ = 1;
  int counter_ = 1000;
  bool showingStatus_ = false;
};

}  // namespace vdj
