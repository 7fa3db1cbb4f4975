// The analyser display: scrolling curve of the selected beat band, its thresholds, holds, bars and beat lamps.
#include "gui/sound/audio_analyser_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace vdj {

void DrawAnalyser(QImage& img, const AudioAnalyser& a) {
  // n is the number of history samples across the width; xs is the pixels per sample, and ys is
  // the pixels per level step of 0..255.
  const int w = img.width(), h = img.height(), n = a.Controls().TimeWindow;
  const int sel = a.SelectedBand();
  img.fill(QColor(0, 43, 0));
  // An empty image gets no painter and no drawing.
  if (w <= 0 || h <= 0) return;
  QPainter p(&img);
  const float xs = static_cast<float>(w) / n, ys = static_cast<float>(h) / 256;
  // The curve's zero line is 11 px above the bottom, which leaves room for the two colour strips.
  // With h = 125, b = 114 and yOf(128) = 114 − 62.5 = 51.5, which is rounded to 52.
  const int b = h - 11;
  auto yOf = [&](int v) { return static_cast<int>(RoundEven(b - v * static_cast<double>(ys))); };
  // Every second column from x = 2 is mapped to a sample 1..n. For example, w = 277, n = 100 and x
  // = 138 give 49.8, rounded to 50. The bottom 5 px show history row 9 in green, the next 6 px
  // show the selected band's row 5+sel in red, and both are clamped to 0..255.
  for (int x = 2; x <= 2 * (w / 2); x += 2) {
    const int idx = std::clamp(static_cast<int>(RoundEven(static_cast<double>(x) * n / w)), 1, n);
    p.setPen(QColor(0, std::clamp(a.History(9, idx), 0, 255), 0));
    p.drawLine(x, h, x, h - 4);
    p.setPen(QColor(std::clamp(a.History(5 + sel, idx), 0, 255), 0, 0));
    p.drawLine(x, h - 5, x, h - 10);
  }
  // Each band bar fills its third of the width, minus 3 px on the left and 4 px on the right. It
  // rises from h−11 by half its level above h−13, and the selected band is brighter.
  const int bw = w / 3;
  for (int k = 1; k <= 3; ++k) {
    p.setPen(k == sel ? QColor(75, 136, 15) : QColor(51, 88, 10));
    const int top = h - 13 - static_cast<int>(RoundEven(a.BandBarLevel(k) * 0.5));
    for (int x = (k - 1) * bw + 3; x <= k * bw - 4; ++x) p.drawLine(x, h - 11, x, top);
  }
  static const QColor curve[3] = {QColor(255, 0, 0), QColor(0, 202, 0), QColor(79, 167, 255)};
  p.setPen(QPen(curve[sel - 1], 1));
  // The curve of the selected band comes from history row sel−1 and starts at x = 0 at the height
  // of the first sample.
  QPoint last(0, yOf(a.History(sel - 1, 1)));
  for (int i = 1; i <= n; ++i) {
    const QPoint pt(static_cast<int>(RoundEven(i * static_cast<double>(xs))), yOf(a.History(sel - 1, i)));
    p.drawLine(last, pt);
    last = pt;
  }
  // The threshold and level lines end where the curve ends.
  const int right = static_cast<int>(RoundEven(n * static_cast<double>(xs)));
  const std::pair<int, QColor> lines[] = {{a.BeatThresholdLow(sel), QColor(255, 128, 0)},
                                          {a.BeatThresholdHigh(sel), QColor(255, 255, 0)},
                                          {a.CurrentLevel(), QColor(0, 255, 0)}};
  for (const auto& [v, c] : lines) {
    p.setPen(QPen(c, 2));
    p.drawLine(0, yOf(v), right, yOf(v));
  }
}

std::array<QColor, 3> BeatLampColours(const AudioAnalyser& a) {
  const int h = a.HoldBuffers();
  int v[3];
  // A hold of h+4 gives full brightness. For example, with h = 4 each unit adds 255/8 ≈ 31.9, so a
  // hold of 8 gives 255, and the result is capped at 255. The third lamp is blue with half as much
  // green.
  for (int k = 0; k < 3; ++k) v[k] = std::min<int>(255, static_cast<int>(RoundEven(255.0 / (h + 4) * a.BeatHold(k + 1))));
  return {QColor(v[0], 0, 0), QColor(0, v[1], 0), QColor(0, v[2] / 2, v[2])};
}

AudioAnalyserView::AudioAnalyserView(AudioAnalyser& a, QWidget* parent) : QWidget(parent), a_(a) {
  setToolTip("pressing button to perform change");
}

void AudioAnalyserView::Clear() {
  // Clear also matches the picture to the current widget size.
  picture_ = QImage(size(), QImage::Format_RGB32);
  picture_.fill(QColor(0, 43, 0));
  update();
}

void AudioAnalyserView::Redraw() {
  // A new image is allocated only when the widget size changed.
  if (picture_.size() != size()) picture_ = QImage(size(), QImage::Format_RGB32);
  DrawAnalyser(picture_, a_);
  update();
}

void AudioAnalyserView::SetPicture(const QImage& img) {
  picture_ = img;
  update();
}

void AudioAnalyserView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (picture_.isNull()) {
    p.fillRect(rect(), QColor(0, 43, 0));
  } else {
    p.drawImage(0, 0, picture_);
  }
}

void AudioAnalyserView::mousePressEvent(QMouseEvent* e) {
  // The band is taken from the press position. The callback receives the band read back from the
  // analyser, and the display is redrawn at once.
  a_.SetSelectedBand(BandAtDisplayX(static_cast<int>(e->position().x()), width()));
  if (onBandSelected) onBandSelected(a_.SelectedBand());
  Redraw();
}

}  // namespace vdj
