// Kaleidoscope window: draws each tick's triangles into the off-screen picture and hands it on.
#include "gui/sound/kaleidoscope_form.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace vdj {

TKaleidoscopefrm::TKaleidoscopefrm(QWidget* parent, Kaleidoscope::Random random)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      KaleidoscopeBitmap(kKaleidoscopeW, kKaleidoscopeH, QImage::Format_RGB32),
      animation_(std::move(random)) {
  setObjectName(QStringLiteral("TKaleidoscopefrm"));
  setFixedSize(kKaleidoscopeW, kKaleidoscopeH);
  // The picture starts black, so the first triangles are drawn on a known background; the 50 ms
  // timer gives 20 ticks a second.
  KaleidoscopeBitmap.fill(Qt::black);
  Image = new QLabel(this);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setGeometry(0, 0, kKaleidoscopeW, kKaleidoscopeH);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(50);
  connect(Timer1, &QTimer::timeout, this, &TKaleidoscopefrm::Timer1Timer);
  Timer1->start();
}

void TKaleidoscopefrm::SetKaleidoscopeActive(bool active) {
  active_ = active;
  // Switching off clears the analyser display at once instead of waiting for the next tick.
  if (!active) emit clearAnalyser();
}

void TKaleidoscopefrm::Timer1Timer() {
  // An unset displayVisible means always draw; when it is set and returns false, the whole tick is
  // skipped and the animation does not advance.
  if (displayVisible && !displayVisible()) return;
  // An unset analyserRunning counts as not running.
  const bool running = analyserRunning && analyserRunning();
  switch (animation_.Tick(running, active_)) {
    case Kaleidoscope::TickAction::ClearAnalyser:
      emit clearAnalyser();
      break;
    case Kaleidoscope::TickAction::Drew:
      // Draw never clears the picture, so each tick's triangles are painted over those of earlier
      // ticks.
      Draw(animation_.LastDrawing());
      emit frameReady(KaleidoscopeBitmap);
      break;
    case Kaleidoscope::TickAction::None:
      break;
  }
}

void TKaleidoscopefrm::Draw(const std::vector<KTriangle>& triangles) {
  QPainter p(&KaleidoscopeBitmap);
  for (const KTriangle& t : triangles) {
    // 0x00BBGGRR
    p.setPen(QPen(QColor(t.colour & 0xFF, (t.colour >> 8) & 0xFF, (t.colour >> 16) & 0xFF), 1));
    const QPoint a(t.v[0].x, t.v[0].y), b(t.v[1].x, t.v[1].y), c(t.v[2].x, t.v[2].y);
    p.drawLine(c, a);
    p.drawLine(a, b);
    p.drawLine(b, c);
  }
}

}  // namespace vdj
