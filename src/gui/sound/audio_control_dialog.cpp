// The floating audio control dialog: analyser display, beat lamps and the input gain knob.
#include "gui/sound/audio_control_dialog.h"

#include <QMouseEvent>
#include <QPainter>

namespace vdj {

// The height is 145 plus one knob, so the knob centre travels exactly 145 pixels between Top() (6)
// and Bottom() (151).
GainBar::GainBar(QWidget* parent) : QWidget(parent) { setFixedSize(20, 145 + kKnob); }

void GainBar::SetSliderValue(int v) {
  // Clamping keeps an out-of-range gain from pushing the knob past either end of the track.
  value_ = std::clamp(v, kGainMin, kGainMax);
  // The gain maps linearly, with 500 at Bottom() and 3000 at Top(): 3000 gives an offset of
  // 2500*145/2500 = 145, so the centre is 151-145 = 6.
  const int offset = static_cast<int>(RoundEven(static_cast<double>(value_ - 500) * (Bottom() - Top()) / 2500));
  knobCentre_ = Bottom() - offset;
  update();
}

void GainBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int x0 = width() / 2 - 4;
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(QColor(0, 255, 0));
  // The lime part runs from the knob centre down and the grey part from the top to the centre; the
  // knob is drawn last so it covers the seam.
  p.drawRect(x0, knobCentre_, 8, Bottom() - knobCentre_);
  p.setBrush(QColor(128, 128, 128));
  p.drawRect(x0, Top(), 8, knobCentre_ - Top());
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(0, knobCentre_ - kKnob / 2, width() - 1, kKnob);
}

void GainBar::mousePressEvent(QMouseEvent* e) {
  const int y = static_cast<int>(e->position().y());
  // A press starts a drag only on the knob itself; grab_ keeps the offset inside the knob so it
  // does not jump to the cursor.
  if (std::abs(y - knobCentre_) > kKnob / 2) return;
  dragging_ = true;
  grab_ = y - knobCentre_;
}

void GainBar::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const int c = std::clamp(static_cast<int>(e->position().y()) - grab_, Top(), Bottom());
  knobCentre_ = c;
  // This is the inverse of SetSliderValue: centre 78 gives 3000 - round(2500/145*72) = 3000 - 1241
  // = 1759.
  value_ = 3000 - static_cast<int>(RoundEven(2500.0 / (Bottom() - Top()) * (c - Top())));
  update();
  // Only drags call the callback, so SetSliderValue from the analyser does not echo back as a new
  // gain.
  if (onValueChanged) onValueChanged(value_);
}

void GainBar::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

TAudioCltDialogfrm::TAudioCltDialogfrm(AudioAnalyser& a, QWidget* parent) : QDialog(parent), a_(a) {
  setWindowTitle("+ + + + +");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(350, 234);
  setObjectName("TAudioCltDialogfrm");
  setStyleSheet("QDialog#TAudioCltDialogfrm { background: #2b2e34; } QDialog#TAudioCltDialogfrm > QLabel { color: #d8dbe0; }");
  VrLabel5 = new QLabel("Audio-Analyser", this);
  VrLabel5->setGeometry(10, 6, 200, 20);
  for (int k = 0; k < 3; ++k) {
    SH[k] = new QLabel(this);
    SH[k]->setGeometry(220 + k * 22, 6, 16, 16);
    SH[k]->setEnabled(false);
  }
  PaintBoxdraw = new AudioAnalyserView(a, this);
  PaintBoxdraw->setGeometry(10, 30, 277, 125);
  PaintBoxdraw->Clear();
  ImageSlider = new GainBar(this);
  ImageSlider->move(300, 30);
  VrLabel2 = new QLabel("auto level adjustment", this);
  VrLabel2->setGeometry(10, 165, 277, 18);
  XButtonGly4 = new QPushButton("OK", this);
  XButtonGly4->setGeometry(260, 200, 80, 26);
  connect(XButtonGly4, &QPushButton::clicked, this, &QWidget::hide);
  ImageSlider->onValueChanged = [this](int v) { a_.SetGainPosition(v); };
  ImageSlider->SetSliderValue(a.GainPosition());
  Mirror(PaintBoxdraw->Picture(), BeatLampColours(a));
}

void TAudioCltDialogfrm::showEvent(QShowEvent* e) {
  // The knob is set again on each show because the gain may have moved while the dialog was
  // hidden.
  ImageSlider->SetSliderValue(a_.GainPosition());
  QDialog::showEvent(e);
}

void TAudioCltDialogfrm::Mirror(const QImage& picture, const std::array<QColor, 3>& lamps) {
  // A null picture keeps the last one shown, but the lamps are repainted every time.
  if (!picture.isNull()) PaintBoxdraw->SetPicture(picture);
  for (int k = 0; k < 3; ++k) SH[k]->setStyleSheet(QString("background:%1;").arg(lamps[k].name()));
}

}  // namespace vdj
