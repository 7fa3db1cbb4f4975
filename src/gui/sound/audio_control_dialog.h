// The floating audio control dialog: analyser display, beat lamps and the input gain knob.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <functional>

#include "gui/sound/audio_analyser_view.h"

namespace vdj {

// Gain bar 500..3000 with a knob; lime below the knob, grey above.
class GainBar : public QWidget {
  Q_OBJECT
 public:
  explicit GainBar(QWidget* parent = nullptr);
  void SetSliderValue(int v);
  int Value() const { return value_; }
  int KnobCentre() const { return knobCentre_; }
  // The user dragged the knob to a new value.
  std::function<void(int)> onValueChanged;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int Top() const { return kKnob / 2; }
  int Bottom() const { return height() - kKnob / 2; }
  static constexpr int kKnob = 12;
  int value_ = 500;
  int knobCentre_ = 0;
  bool dragging_ = false;
  int grab_ = 0;
};

class TAudioCltDialogfrm : public QDialog {
  Q_OBJECT
 public:
  TAudioCltDialogfrm(AudioAnalyser& a, QWidget* parent = nullptr);
  // The main window's gain moved (also by the auto level).
  void SetSliderValue(int v) { ImageSlider->SetSliderValue(v); }
  // One display refresh mirrored from the main window.
  void Mirror(const QImage& picture, const std::array<QColor, 3>& lamps);

  QLabel* VrLabel5;
  std::array<QLabel*, 3> SH{};
  AudioAnalyserView* PaintBoxdraw;
  GainBar* ImageSlider;
  QLabel* VrLabel2;
  QPushButton* XButtonGly4;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  AudioAnalyser& a_;
};

}  // namespace vdj
