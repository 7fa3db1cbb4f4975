// The "Midi Control" set-up page: device choice, learning and testing keys, the mapping file.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "midi/midi_control.h"
#include "storage/settings.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vdj {

class MidiInput;

class MidiControlPage : public QWidget {
  Q_OBJECT

 public:
  // `programDir` (ending with '/') holds the ".middata" files; `settingsFile` is the project
  // folder's settings file, where "save" keeps "MidiActive".
  MidiControlPage(std::string programDir, std::string settingsFile, QWidget* parent = nullptr);
  ~MidiControlPage() override;

  // Start-up: "MidiActive", "MidiDev" and "MidiCol" in; at exit the same keys out.
  void ApplySettings(const StartSettings& s);
  void StoreSettings(StartSettings& s) const;

  // Where the console's operations are, and its ActiveFunction (a learned "Program n" takes it).
  MidiConsole* console = nullptr;
  std::function<int()> activeFunction;
  // Boxes and dialogs; tests replace them.
  std::function<void(const QString&)> warnHook;
  std::function<std::optional<QColor>(const QColor&)> colourDialogHook;
  // The system's input devices; tests may stand in a list.
  std::function<std::vector<std::string>()> listDevices;

  void InitMidi();
  bool OpenDevs();
  void CloseDevs();
  void FillMidiDeviceList();
  // The option "MIDI - Control" (MidiCheckActivDevice) was clicked.
  void SetMidiActive(bool on);
  // The console's "Midi Control" button switched MIDI control on or off: the input opens or closes.
  void SetMidiControlOn(bool on);
  void SaveMidiMap();

  bool MidiActive() const { return midiActive_; }
  bool MidiControlOn() const { return controlOn_; }
  const std::string& MidiDeviceName() const { return deviceName_; }
  QColor MidiCursorColour() const { return cursorColour_; }
  MidiControl& core() { return core_; }
  MidiInput& input() { return *input_; }
  MidiMode Mode() const;
  // One message as the input delivers it (the input's handler; tests may call it directly).
  void LogMessage(const MidiEvent& e);

 signals:
  void cursorColourChanged(const QColor& colour);   // the console's cursor button face
  void consoleMidiButtonEnabled(bool enabled);      // off while scanning or testing
  void midiAvailable(bool available);               // no input at all: console button and page off
  void midiActiveChanged(bool on);                  // rebuild the page list, show or hide the console button
  void statusText(const QString& text);             // info line: a device that failed or vanished
  void midiControlLost();                           // the input went away under MIDI control

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void ShowEntry(int index);
  void ScanClicked(bool down);
  void TestClicked(bool down);
  void ScanTestClicked(QPushButton* self, QPushButton* other, const QColor& colour, bool down);
  void ReleaseScanTest();
  void DeviceChanged(int row);
  void ValueEdited(const QString& text);
  void FunctionEdited(const QString& text);
  void ClearSelected();
  void ChooseColour();
  void Warn(const QString& text);
  void SetPanel(const QColor& c);
  int Selected() const;

  std::string programDir_;
  std::string settingsFile_;
  MidiControl core_;
  MidiInput* input_;
  std::string deviceName_ = "MidiFile";
  bool midiActive_ = false;
  bool controlOn_ = false;
  QColor cursorColour_{255, 128, 64};

  QListWidget* ListBox2;
  QLabel* Label6;
  QComboBox* ComboMidiDevice;
  QPushButton* SpeedButton4;  // "MIDI value scan"
  QPushButton* SpeedButton6;  // "MIDI value test"
  QPushButton* SpeedButton8;  // "set show Color"
  QFrame* Panel7;
  QLabel* LabelMidiID;
  QLineEdit* MidiValue1;
  QLineEdit* XMaskedit1;
  QLabel* Image2;
  QPushButton* SaveMidiData;
  QPushButton* LoadMidiData;
};

}  // namespace vdj
