// The beat manager panel: tempo display, beat lamp, audio button, Start/Stop, tempo entry, presets, taps.
#pragma once

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <memory>

#include "platform/high_res_timer.h"
#include "platform/link_clock.h"
#include "platform/midi_clock_out.h"
#include "platform/midi_input.h"
#include "sound/show_beat_outputs.h"

namespace vdj {

// The tempo display; dragging it onto a preset button stores the tempo there.
class TempoDisplay : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  static constexpr const char* kMime = "application/x-vdj-tempo";

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  QPoint pressAt_;
};

// A preset button that accepts only the tempo display as drag source.
class PresetButton : public QPushButton {
  Q_OBJECT
 public:
  PresetButton(int tag, QWidget* parent);
 signals:
  void tempoDropped(int tag);

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  int tag_;
};

class TBeatManForm : public QWidget {
  Q_OBJECT
 public:
  // Takes over the display, lamp, timer and state hooks of `out`; the lead connects the others.
  TBeatManForm(BeatManager& beats, ShowBeatOutputs& out, QWidget* parent = nullptr);

  // The main window's wheel turn, already tested with WheelOverTempoDisplay.
  void BeatTempoStep(bool up) { beats_.BeatTempoStep(up); }
  // Tenths of a millisecond since the panel was created.
  Stamp10 Now() const { return clock_.nsecsElapsed() / 100000; }
  void SetAudioButtonVisible(bool on) { ImgButtonAudioLive->setVisible(on); }
  bool LampOn() const { return lampOn_ > 0; }

  TempoDisplay* VrMatrix1;
  QLabel* LED_F1;
  QPushButton* ImgButtonAudioLive;
  QLabel* LabelAudioIn;
  QPushButton* ButtonStart;
  QLineEdit* MaskEdit;
  std::array<PresetButton*, 4> XButtonB{};
  QPushButton* XButtonLED4;  // "Tab"
  QPushButton* XButtonLED1;  // "Tab-Synchron"
  QCheckBox* CheckTracker;   // the tempo tracker drives the audio tempo (else the beat average)
  QLabel* LabelTracker;      // the tracker's tempo, "---.-" before its first estimate
  QLabel* LabelConfidence;   // how clearly the tracker hears a beat, in percent
  HighResTimer* ManBeatTimer;
  QPushButton* ButtonLink;  // joins and leaves the Link session
  QPushButton* ButtonMidiClock;  // follows the clock of a MIDI input chosen from its menu
  QPushButton* ButtonClockOut;  // sends the console's clock to the MIDI outputs ticked in its menu
  QLabel* LabelSource;      // what drives the tempo
  MidiInput* ClockIn;
  std::unique_ptr<MidiClockOut> ClockOut;
  LinkClock* Link;

  // Texts and lamps from the tempo state, in shades for the scheme in use.
  void Refresh();

 private:
  // Opens the input and follows its clock; false (with the reason shown) when it cannot be opened.
  bool FollowMidiClock(const std::string& device);
  void StopMidiClock();
  // Switches the clock out to `name` on or off and stores the choice.
  void ToggleClockOut(const std::string& name);
  void ShowTempo(int bpm10);
  // "1234" as the tempo entry shows it: "123.4".
  static QString MaskText(const std::string& fourDigits);
  void FlashBeatLamp(int ms);

  BeatManager& beats_;
  QElapsedTimer clock_;
  int lampOn_ = 0;  // flashes still running; the last to end switches the lamp off
};

}  // namespace vdj
