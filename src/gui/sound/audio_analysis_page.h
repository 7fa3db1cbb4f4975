// The "Audio Analysis" set-up page: input choice, band edges, thresholds, gain, display options.
#pragma once

#include <QWidget>

#include <array>
#include <string>
#include <vector>

#include "sound/audio_analysis.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;

namespace vdj {

class AudioAnalyserView;

class TAudioAnalysisPage : public QWidget {
  Q_OBJECT

 public:
  TAudioAnalysisPage(AudioAnalyser& a, QWidget* parent = nullptr);

  // Input list items ("%3d: %s") and the stored "AudioSource" choice.
  void FillInputList(const std::vector<std::string>& items, int storedSource);
  // The same, choosing the entry by the stored input name (see InputListSelection).
  void FillInputList(const std::vector<std::string>& items, const std::vector<std::string>& ids,
                     const std::string& storedName, int storedSource);
  int SelectedInput() const;
  // Status of the capture: "Running", "Stopped", "Error - Try again".
  void SetStatus(const QString& text);
  // Controls redrawn from the analyser (after the gain moved elsewhere or settings were applied).
  void ShowControls();
  void ShowGain(int gain);
  // Lamps of bands 1..3 and the four analogue level meters.
  void ShowLamps(const std::array<QColor, 3>& lamps);
  void ShowLevels(const std::int32_t* levels);  // AudioAnalogLevel[1..4]

  QComboBox* ComboBox2;
  std::array<QScrollBar*, 5> ScrollBar{};  // ScrollBar1..ScrollBar5
  QLabel* minlevellabel;
  QLabel* multlevellabel;
  QLabel* bpmlevellabel;
  QLabel* gainlabel;
  QLabel* timewindowlabel;
  QCheckBox* CheckBoxSlow;
  QCheckBox* CheckBoost;
  QCheckBox* CBAutoGain;
  QCheckBox* CheckBox1;
  QCheckBox* CheckLedAnalog;
  QSlider* TrackBar1;
  std::array<QComboBox*, 8> CB_F{};  // CB_F1..CB_F8
  QPushButton* Button5;
  std::array<QLabel*, 3> LabelFilter{};
  QFrame* FQPanel;
  QLineEdit* FQEdit1;
  QLineEdit* FQEdit2;
  QPushButton* SpeedButton1;
  QPushButton* SpeedButton2;
  AudioAnalyserView* PaintBoxdraw;
  std::array<QLabel*, 3> SH{};
  std::array<QProgressBar*, 4> VuMeter{};
  QLabel* StatusLabel;
  QPushButton* ImgButtonAudioLive;

 signals:
  void inputChanged(int index);   // the user chose another input
  void audioButtonClicked();      // passed on to the beat manager's audio button
  void gainMoved(int gain);       // the user moved the gain bar

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowScrollLabels();
  void ShowBandLabels();
  void OpenBandEditor(int band);
  void ApplyBandEditor();

  AudioAnalyser& a_;
  int editedBand_ = 0;
  bool updating_ = false;
};

}  // namespace vdj
