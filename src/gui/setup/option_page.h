// The "Option" set-up page: language, tool tips, device options, colour scheme, pictures, option boxes.
#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

#include "model/run_state.h"
#include "storage/settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace vdj {

// Tool tips for the whole program: on or off, wake-up delay and display time.
class ToolTipTiming : public QObject {
  Q_OBJECT
 public:
  static ToolTipTiming& Instance();
  void Apply(bool on, int delayTenths, int holdTenths);
  bool On() const { return on_; }
  int DelayMs() const { return delayMs_; }
  int HoldMs() const { return holdMs_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  ToolTipTiming() = default;
  bool on_ = true;
  int delayMs_ = 200;
  int holdMs_ = 2000;
  bool installed_ = false;
};

// "%.1n S": tenths of a second as seconds with one decimal.
QString HintTimeText(int tenths);

class TOptionPage : public QWidget {
  Q_OBJECT

 public:
  TOptionPage(SetupSettings& setup, StartSettings& start, ShowOptions& options, QWidget* parent = nullptr);

  // Controls from the settings (start-up and after another project folder was chosen).
  void ShowSettings();
  // Where the main window puts the plug-in grid, the visualiser folder and the SAM picture controls.
  QVBoxLayout* pluginArea() const { return pluginArea_; }
  QVBoxLayout* samArea() const { return samArea_; }

  QComboBox* ComboBoxLanguage;
  QSlider* TrackBarHint1;
  QSlider* TrackBarHint2;
  QLabel* HintLabel1;
  QLabel* HintLabel2;
  QCheckBox* CheckHint;
  QCheckBox* ChecDefault;
  QCheckBox* CheckBox2;
  QComboBox* ComboBox1;
  QComboBox* CBFader;
  QComboBox* digiColor;
  QPushButton* Button3;
  QCheckBox* CheckWindowsPos;
  QCheckBox* CheckBlack;
  QCheckBox* BlackOutCheck;
  QCheckBox* CheckSwitchStandBy;
  QCheckBox* CheckMidi;          // "MIDI - Control"
  QCheckBox* CheckKaleidoscope;  // "kaleidoscope aktiv"
  // Remote page and OSC input.
  QCheckBox* CheckRemote;
  QSpinBox* RemotePort;
  QLabel* RemotePinLabel;
  QPushButton* RemoteNewPin;        // a new PIN: every phone must log in again
  QPushButton* RemoteEndSessions;   // every phone must log in again, the PIN stays
  QCheckBox* CheckRemoteAnyNet;
  QCheckBox* CheckOsc;
  QSpinBox* OscPort;
  QComboBox* OscListen;   // all interfaces, or one address of this machine
  QLineEdit* OscAllowed;  // allowed senders; empty: the local network
  QLabel* RemoteStatus;
  // The remote's state in words (address or the reason it is not serving).
  void ShowRemoteStatus(const QString& text);

  // The picture dialogs; tests replace them. Return an empty string for "cancelled".
  std::function<QString(const QString& startFolder)> pickBackground;
  QString programDir;  // ends with '/'

 signals:
  void languageChanged(int language);  // 1 English, 2 German
  void schemeChanged(int scheme);      // colours, background, knob and display colour to apply
  void knobStyleChanged(int style);
  void displayColourChanged(int colour);
  void backgroundChanged(const QString& file);
  void midiActiveChanged(bool on);
  void kaleidoscopeChanged(bool on);
  void remoteChanged();  // switch, port, network choice or PIN of the remote page or OSC
  void remoteSessionsEnded();

 private:
  void ShowHintLabels();

  SetupSettings& setup_;
  StartSettings& start_;
  ShowOptions& options_;
  QVBoxLayout* pluginArea_;
  QVBoxLayout* samArea_;
  bool updating_ = false;
};

}  // namespace vdj
