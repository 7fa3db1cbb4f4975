// The analyser display: scrolling curve of the selected beat band, its thresholds, holds, bars and beat lamps.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>

#include "sound/audio_analysis.h"

namespace vdj {

// Draws the picture of one display refresh into `img` (its size is the display's size).
void DrawAnalyser(QImage& img, const AudioAnalyser& a);
// Beat lamp colours of bands 1..3 from their holds.
std::array<QColor, 3> BeatLampColours(const AudioAnalyser& a);

class AudioAnalyserView : public QWidget {
  Q_OBJECT
 public:
  AudioAnalyserView(AudioAnalyser& a, QWidget* parent = nullptr);
  // One refresh of the display timer; `picture` is then shown until the next one.
  void Redraw();
  void Clear();  // RGB(0,43,0)
  void SetPicture(const QImage& img);
  const QImage& Picture() const { return picture_; }
  // A press selected a band (by thirds).
  std::function<void(int band)> onBandSelected;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  AudioAnalyser& a_;
  QImage picture_;
};

}  // namespace vdj
