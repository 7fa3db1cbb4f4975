// The group set-up window: profile list, tempo bar with its labels, on/off, preview.
#include "gui/setup/group_setup_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/curves.h"
#include "gui/widgets/console_style.h"

namespace vdj {

namespace {
// The preview label is fixed at 160 by 160 pixels, and the axes and curve offsets in Timer1Timer
// (15, 16 and 143) are drawn to fit this size.
constexpr int kPreviewSize = 160;
}

// The form builds its own GroupClocks from the show and points clocks_ at it until SetClocks swaps
// in the console's clocks. ownClocks_ is declared before clocks_, so ownClocks_.get() is already
// valid here.
TGroupSetupForm::TGroupSetupForm(Show& show, QWidget* parent)
    : QDialog(parent), show_(show), ownClocks_(std::make_unique<GroupClocks>(show)), clocks_(ownClocks_.get()) {
  setObjectName(QStringLiteral("TGroupSetupForm"));
  setWindowTitle(QStringLiteral("+ + + + +"));
  setStyleSheet(QString::fromLatin1(ConsoleStyleSheet()));
  setModal(true);

  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  auto* g = new QLabel(tr("Group"), this);
  g->setProperty("class", "caption");
  glLabel2_ = new QLabel(QStringLiteral("1"), this);
  glLabel2_->setObjectName(QStringLiteral("glLabel2"));
  glLabel2_->setProperty("class", "value");
  head->addWidget(g);
  head->addWidget(glLabel2_);
  head->addStretch();
  top->addLayout(head);

  auto* row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* profiles = new QLabel(tr("Dimmer Profiles"), this);
  profiles->setProperty("class", "caption");
  left->addWidget(profiles);
  comboBox1_ = new QComboBox(this);
  comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
  for (const char* name : kDimmerProfileNames) comboBox1_->addItem(QString::fromLatin1(name));
  left->addWidget(comboBox1_);
  left->addSpacing(8);
  auto* tempo = new QLabel(tr("Tempo"), this);
  tempo->setProperty("class", "caption");
  left->addWidget(tempo);
  scrollBar1_ = new QScrollBar(Qt::Horizontal, this);
  scrollBar1_->setObjectName(QStringLiteral("ScrollBar1"));
  // Same bounds that PrepareGroupSetup clamps the stored GroupBpm10 to, so a stored value outside
  // them shows as 20 or 6000.
  scrollBar1_->setRange(20, 6000);
  scrollBar1_->setPageStep(100);
  left->addWidget(scrollBar1_);
  auto* labels = new QHBoxLayout;
  label1_ = new QLabel(this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setProperty("class", "value");
  label2_ = new QLabel(this);
  label2_->setObjectName(QStringLiteral("Label2"));
  label2_->setProperty("class", "value");
  labels->addWidget(label1_);
  labels->addStretch();
  labels->addWidget(label2_);
  left->addLayout(labels);
  left->addStretch();
  buttonOnOff_ = new QPushButton(this);
  buttonOnOff_->setObjectName(QStringLiteral("ButtonOnOff"));
  left->addWidget(buttonOnOff_);
  row->addLayout(left, 1);
  paintBox1_ = new QLabel(this);
  paintBox1_->setObjectName(QStringLiteral("PaintBox1"));
  paintBox1_->setFixedSize(kPreviewSize, kPreviewSize);
  row->addWidget(paintBox1_);
  top->addLayout(row);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("XButtonLED1"));
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok);
  top->addLayout(bottom);

  // Each 250 ms tick writes the combo's profile into the show and redraws the preview, so a
  // profile choice takes effect on the next tick rather than on a combo signal.
  timer1_ = new QTimer(this);
  timer1_->setInterval(250);
  connect(timer1_, &QTimer::timeout, this, &TGroupSetupForm::Timer1Timer);
  connect(scrollBar1_, &QScrollBar::valueChanged, this, &TGroupSetupForm::ScrollBar1Change);
  connect(buttonOnOff_, &QPushButton::clicked, this, &TGroupSetupForm::ButtonOnOffClick);
  // The timer is stopped before accept so no tick runs after OK; hideEvent stops it too for any
  // other way of closing.
  connect(ok, &QPushButton::clicked, this, [this] {
    timer1_->stop();
    accept();
  });
  setFixedSize(420, 250);
}

TGroupSetupForm::~TGroupSetupForm() = default;

void TGroupSetupForm::PrepareGroupSetup(int g) {
  // group_ is 1-based and indexes the console arrays directly; PrepareGroupSetup(0) opens group 1
  // and a number above kGroups opens the last group.
  group_ = std::clamp(g, 1, kGroups);
  const ConsoleState& con = show_.Console;
  glLabel2_->setText(QString::number(group_));
  comboBox1_->setCurrentIndex(std::clamp<int>(con.GroupEffect[group_], 0, 16));
  {
    // The blocker keeps setValue from firing ScrollBar1Change, which would push the stored tempo
    // back into the clocks. The labels are filled from LabelsFor instead.
    const QSignalBlocker block(scrollBar1_);
    scrollBar1_->setValue(std::clamp(con.GroupBpm10[group_], 20, 6000));
  }
  const TempoLabels t = GroupClocks::LabelsFor(scrollBar1_->value());
  label1_->setText(QString::fromStdString(t.bpm));
  label2_->setText(QString::fromStdString(t.ms));
  UpdateOnOffCaption();
  // One tick is run at once so the preview and the applied profile appear without waiting 250 ms,
  // and only then is the timer started.
  Timer1Timer();
  timer1_->start();
}

void TGroupSetupForm::UpdateOnOffCaption() {
  buttonOnOff_->setText(QString::fromLatin1(GroupClocks::OnOffCaption(show_.Console.GroupClockMode[group_])));
}

void TGroupSetupForm::ScrollBar1Change(int position) {
  // SetTempoFromBar both re-times the group's clock and returns the two label texts.
  const TempoLabels t = clocks_->SetTempoFromBar(group_, position);
  label1_->setText(QString::fromStdString(t.bpm));
  label2_->setText(QString::fromStdString(t.ms));
}

void TGroupSetupForm::ButtonOnOffClick() {
  clocks_->NextClockMode(group_);
  UpdateOnOffCaption();
  emit clockModeChanged(group_);
}

void TGroupSetupForm::Timer1Timer() {
  // currentIndex is -1 for an empty combo, which is mapped to profile 0.
  const int effect = std::max(0, comboBox1_->currentIndex());
  show_.Console.GroupEffect[group_] = static_cast<u8>(effect);
  QPixmap bmp(paintBox1_->size());
  bmp.fill(QColor(0x10, 0x11, 0x14));
  QPainter p(&bmp);
  const int h = bmp.height();
  p.setPen(QPen(Qt::yellow, 1));
  p.drawLine(15, 15, 15, 143);
  p.drawLine(15, 143, 143, 143);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x00, 0xff, 0x00), 1.5));
  // The curve is sampled at 129 points, i = 0..128, with x shifted to i + 16 and y flipped as h -
  // value - 15, so a value of 0 lands at y 145 when h is 160. The start point at x 15 makes the
  // first segment run from the axis to the first sample.
  QPointF last(15, h - GroupCurve(effect, 0, 128) - 15);
  for (int i = 0; i <= 128; ++i) {
    const QPointF next(i + 16, h - GroupCurve(effect, i, 128) - 15);
    p.drawLine(last, next);
    last = next;
  }
  p.end();
  paintBox1_->setPixmap(bmp);
}

// Returns whatever the last tick drew, not a fresh drawing.
QPixmap TGroupSetupForm::preview() const { return paintBox1_->pixmap(); }

void TGroupSetupForm::hideEvent(QHideEvent* e) {
  timer1_->stop();
  QDialog::hideEvent(e);
}

}  // namespace vdj
