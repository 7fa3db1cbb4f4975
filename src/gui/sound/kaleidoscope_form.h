// TKaleidoscopefrm: never shown; holds the 50 ms timer and the off-screen picture of the kaleidoscope.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

#include "console/kaleidoscope.h"

class QLabel;
class QTimer;

namespace vdj {

class TKaleidoscopefrm : public QWidget {
  Q_OBJECT

 public:
  // FormCreate: the animation is prepared and Timer1 runs from here to the end of the program.
  explicit TKaleidoscopefrm(QWidget* parent = nullptr, Kaleidoscope::Random random = {});

  QLabel* Image;
  QTimer* Timer1;
  QImage KaleidoscopeBitmap;  // 277 x 125, black background

  // Whether the analyser display's timer (AudioStreamTimer) runs; the kaleidoscope waits meanwhile.
  std::function<bool()> analyserRunning;
  // Whether a display that shows the pictures is on screen; nothing is drawn while none is.
  std::function<bool()> displayVisible;
  bool KaleidoscopeActive() const { return active_; }
  // KaleidoscopeCheckClick: cleared, the analyser display is cleared at once.
  void SetKaleidoscopeActive(bool active);

  Kaleidoscope& Animation() { return animation_; }

 public slots:
  void Timer1Timer();

 signals:
  void clearAnalyser();
  // A new picture for the analyser display, and for the audio control dialog's display when it shows.
  void frameReady(const QImage& picture);

 private:
  void Draw(const std::vector<KTriangle>& triangles);

  Kaleidoscope animation_;
  bool active_ = true;
};

}  // namespace vdj
