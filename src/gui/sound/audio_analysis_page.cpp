// The "Audio Analysis" set-up page; every control writes straight into the analyser the buffers run through.
#include "gui/sound/audio_analysis_page.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include "gui/sound/audio_analyser_view.h"

namespace vdj {
namespace {

// All children of the page are placed by fixed geometry, not by layouts.
QLabel* Caption(QWidget* parent, const QString& text, int x, int y, int w) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, 18);
  return l;
}

// A radius of 7 on the 15×15 lamp labels makes them round.
QString LampStyle(const QColor& c) {
  return QStringLiteral("background:%1; border:1px solid #111; border-radius:7px;").arg(c.name());
}

}  // namespace

TAudioAnalysisPage::TAudioAnalysisPage(AudioAnalyser& a, QWidget* parent) : QWidget(parent), a_(a) {
  setObjectName(QStringLiteral("TabBeat"));
  setMinimumSize(1060, 265);

  // Input and capture status.
  Caption(this, tr("audio input"), 8, 2, 200);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setGeometry(8, 20, 322, 24);
  // activated fires only on a user choice, not on the setCurrentIndex in FillInputList, so
  // refilling the list does not emit inputChanged.
  connect(ComboBox2, &QComboBox::activated, this, [this](int index) { emit inputChanged(index); });
  StatusLabel = new QLabel(QStringLiteral("Stopped"), this);
  StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
  StatusLabel->setGeometry(8, 50, 180, 22);
  ImgButtonAudioLive = new QPushButton(tr("Audio"), this);
  ImgButtonAudioLive->setObjectName(QStringLiteral("ImgButtonAudioLive"));
  ImgButtonAudioLive->setToolTip(tr("pressing button for audio analysis"));
  ImgButtonAudioLive->setGeometry(210, 48, 120, 24);
  connect(ImgButtonAudioLive, &QPushButton::clicked, this, &TAudioAnalysisPage::audioButtonClicked);

  // The five bars: time window, min level, multiplier, peak delay, gain.
  struct Bar {
    const char* caption;
    int min, max;
  };
  // The min-level bar runs 1..101 and its label shows the value minus 1, so it reads 0..100 %.
  const Bar bars[5] = {{"time window", 100, 200},
                       {"min level", 1, 101},
                       {"level recorder multiplier", 0, 100},
                       {"peak delay", 1, 10},
                       {"input gain", kGainMin, kGainMax}};
  std::array<QLabel*, 5> values{};
  for (int i = 0; i < 5; ++i) {
    const int y = 80 + i * 25;
    Caption(this, tr(bars[i].caption), 8, y, 160);
    auto* bar = new QScrollBar(Qt::Horizontal, this);
    bar->setObjectName(QStringLiteral("ScrollBar%1").arg(i + 1));
    bar->setRange(bars[i].min, bars[i].max);
    bar->setGeometry(170, y, 110, 18);
    ScrollBar[static_cast<std::size_t>(i)] = bar;
    values[static_cast<std::size_t>(i)] = Caption(this, QString(), 286, y, 60);
  }
  timewindowlabel = values[0];
  minlevellabel = values[1];
  multlevellabel = values[2];
  bpmlevellabel = values[3];
  gainlabel = values[4];
  // The lambda reads a_.Controls() again at each change instead of keeping a reference.
  auto controls = [this]() -> AnalysisControls& { return a_.Controls(); };
  connect(ScrollBar[0], &QScrollBar::valueChanged, this, [this, controls](int v) {
    // While ShowControls loads the bars from the analyser, updating_ stops the handlers from
    // writing those values back; the labels are still refreshed.
    if (!updating_) controls().TimeWindow = v;
    ShowScrollLabels();
  });
  connect(ScrollBar[1], &QScrollBar::valueChanged, this, [this, controls](int v) {
    if (!updating_) controls().MinLevel = v;
    ShowScrollLabels();
  });
  connect(ScrollBar[2], &QScrollBar::valueChanged, this, [this, controls](int v) {
    if (!updating_) controls().Multiplier = v;
    ShowScrollLabels();
  });
  connect(ScrollBar[3], &QScrollBar::valueChanged, this, [this, controls](int v) {
    if (!updating_) controls().PeakDelay = v;
    ShowScrollLabels();
  });
  connect(ScrollBar[4], &QScrollBar::valueChanged, this, [this](int v) {
    // The gain goes through SetGainPosition. gainMoved is emitted only when that call reports
    // success, and it carries the position the analyser then holds.
    if (!updating_ && a_.SetGainPosition(v)) emit gainMoved(a_.GainPosition());
    ShowScrollLabels();
  });

  // The pointer to member chooses which bool of AnalysisControls each box writes, so one helper
  // builds all five boxes.
  auto box = [this](const char* name, const QString& text, int x, int y, int w, bool AnalysisControls::*field) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, w, 20);
    connect(c, &QCheckBox::toggled, this, [this, field](bool on) {
      if (!updating_) a_.Controls().*field = on;
    });
    return c;
  };
  CheckBoxSlow = box("CheckBoxSlow", tr("level indicator slow"), 8, 208, 200, &AnalysisControls::Slow);
  CheckBoost = box("CheckBoost", tr("peak booster"), 8, 230, 200, &AnalysisControls::Boost);
  CBAutoGain = box("CBAutoGain", tr("auto level adjustment"), 170, 208, 160, &AnalysisControls::AutoGain);
  // This box has no text of its own; its meaning is given by the tooltip.
  CheckBox1 = box("CheckBox1", QString(), 330, 208, 20, &AnalysisControls::Gate);
  CheckBox1->setToolTip(tr("auto level only while the band is above its lower line"));

  // The analyser display with its lamps and the beat band editor.
  Caption(this, tr("Audio-Analyser"), 360, 2, 160);
  for (int k = 0; k < 3; ++k) {
    SH[static_cast<std::size_t>(k)] = new QLabel(this);
    SH[static_cast<std::size_t>(k)]->setObjectName(QStringLiteral("SH%1").arg(k + 1));
    SH[static_cast<std::size_t>(k)]->setGeometry(600 + k * 22, 2, 15, 15);
  }
  PaintBoxdraw = new AudioAnalyserView(a_, this);
  PaintBoxdraw->setObjectName(QStringLiteral("PaintBoxdraw"));
  PaintBoxdraw->setGeometry(360, 20, 277, 125);  // the size the audio control dialog and the kaleidoscope use
  // Clear gives the view its background colour before any analysis runs.
  PaintBoxdraw->Clear();
  for (int k = 0; k < 3; ++k) {
    auto* l = new QLabel(this);
    l->setObjectName(QStringLiteral("LabelFilter%1").arg(k + 1));
    l->setGeometry(360 + k * 92, 150, 92, 18);
    l->setAlignment(Qt::AlignCenter);
    l->setCursor(Qt::PointingHandCursor);
    l->setToolTip(tr("click to change the band"));
    // Presses on the three band labels are caught in eventFilter, which opens the band editor.
    l->installEventFilter(this);
    LabelFilter[static_cast<std::size_t>(k)] = l;
  }
  FQPanel = new QFrame(this);
  FQPanel->setObjectName(QStringLiteral("FQPanel"));
  FQPanel->setGeometry(360, 172, 277, 32);
  FQPanel->setStyleSheet(QStringLiteral("QFrame#FQPanel { background:#3a3f48; border:1px solid #111; }"));
  Caption(FQPanel, tr("from"), 6, 7, 34);
  FQEdit1 = new QLineEdit(FQPanel);
  FQEdit1->setObjectName(QStringLiteral("FQEdit1"));
  // The mask asks for four digits, which the 4-digit cursor test below relies on.
  FQEdit1->setInputMask(QStringLiteral("9999"));
  FQEdit1->setGeometry(40, 4, 52, 24);
  Caption(FQPanel, tr("to"), 98, 7, 22);
  FQEdit2 = new QLineEdit(FQPanel);
  FQEdit2->setObjectName(QStringLiteral("FQEdit2"));
  FQEdit2->setInputMask(QStringLiteral("9999"));
  FQEdit2->setGeometry(120, 4, 52, 24);
  Caption(FQPanel, QStringLiteral("Hz"), 176, 7, 20);
  SpeedButton1 = new QPushButton(QStringLiteral("OK"), FQPanel);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setGeometry(198, 4, 40, 24);
  SpeedButton2 = new QPushButton(QStringLiteral("X"), FQPanel);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setGeometry(242, 4, 30, 24);
  FQPanel->hide();
  // The rules apply once the fourth digit is typed or the box is left, not to a half-typed number.
  auto rules = [this](QLineEdit* edit) {
    // setText moves the cursor to the end, so its position is restored after both texts are
    // rewritten.
    const int cursor = edit->cursorPosition();
    // Only the box being edited is trimmed. The core applies the rules and returns both texts, so
    // a change to one box can also change the other.
    const BandEditTexts t = edit == FQEdit1
                                ? BandEditorLowerTyped(FQEdit1->text().trimmed().toStdString(), FQEdit2->text().toStdString())
                                : BandEditorUpperTyped(FQEdit1->text().toStdString(), FQEdit2->text().trimmed().toStdString());
    FQEdit1->setText(QString::fromStdString(t.lower));
    FQEdit2->setText(QString::fromStdString(t.upper));
    edit->setCursorPosition(cursor);
  };
  for (QLineEdit* edit : {FQEdit1, FQEdit2}) {
    connect(edit, &QLineEdit::textEdited, this, [edit, rules] {
      // A cursor position of 4 or more means the fourth digit was typed.
      if (edit->cursorPosition() >= 4) rules(edit);
    });
    connect(edit, &QLineEdit::editingFinished, this, [edit, rules] { rules(edit); });
  }
  connect(SpeedButton1, &QPushButton::clicked, this, &TAudioAnalysisPage::ApplyBandEditor);
  // "X" closes the editor without applying anything.
  connect(SpeedButton2, &QPushButton::clicked, FQPanel, &QWidget::hide);

  // The analogue bands 4..7: meter and edge lists of each.
  for (int a = 0; a < kAnalogBands; ++a) {
    const int x = 700 + a * 86;
    Caption(this, tr("band %1").arg(a + 4), x, 2, 80);
    auto* meter = new QProgressBar(this);
    meter->setObjectName(QStringLiteral("VuMeter%1").arg(a + 1));
    meter->setOrientation(Qt::Vertical);
    meter->setRange(0, 255);
    meter->setTextVisible(false);
    meter->setGeometry(x + 28, 20, 18, 110);
    VuMeter[static_cast<std::size_t>(a)] = meter;
    for (int e = 0; e < 2; ++e) {
      // The lists run 0..7, two per band. For example, a = 1 (band 5) gives lists 2 and 3, named
      // CB_F3 and CB_F4. The analyser is given the list number plus 1.
      const int list = a * 2 + e;  // CB_F1/CB_F2 band 4, ...
      auto* cb = new QComboBox(this);
      cb->setObjectName(QStringLiteral("CB_F%1").arg(list + 1));
      for (int i = 0; i < static_cast<int>(BandFrequencyChoices.size()); ++i)
        cb->addItem(QString::fromStdString(BandFrequencyItemText(i)));
      cb->setGeometry(x, 136 + e * 26, 80, 24);
      connect(cb, &QComboBox::currentIndexChanged, this, [this, list](int index) {
        // An index of −1 comes from a box with no current item, and it is ignored.
        if (!updating_ && index >= 0) a_.SetAnalogEdgeIndex(list + 1, index);
      });
      CB_F[static_cast<std::size_t>(list)] = cb;
    }
  }
  Button5 = new QPushButton(QStringLiteral("R"), this);
  Button5->setObjectName(QStringLiteral("Button5"));
  Button5->setToolTip(tr("band edges back to their defaults"));
  Button5->setGeometry(1044, 136, 28, 50);
  connect(Button5, &QPushButton::clicked, this, [this] {
    a_.ResetAnalogEdges();
    // The controls are reloaded so that the edge lists show the reset values.
    ShowControls();
  });
  CheckLedAnalog = box("CheckLedAnalog", tr("LED / analog Par's"), 700, 196, 180, &AnalysisControls::LedAnalog);
  Caption(this, tr("delay time"), 700, 222, 80);
  TrackBar1 = new QSlider(Qt::Horizontal, this);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setRange(0, 7);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setGeometry(786, 220, 170, 24);
  connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) {
    if (!updating_) a_.Controls().AnalogDelay = v;
  });

  ShowControls();
  // The lamps start black until the first beats arrive.
  ShowLamps({QColor(Qt::black), QColor(Qt::black), QColor(Qt::black)});
}

void TAudioAnalysisPage::FillInputList(const std::vector<std::string>& items, int storedSource) {
  ComboBox2->clear();
  for (const std::string& item : items) ComboBox2->addItem(QString::fromStdString(item));
  // InputListSelection picks the row from the stored source and the number of items.
  ComboBox2->setCurrentIndex(InputListSelection(storedSource, static_cast<int>(items.size())));
}

void TAudioAnalysisPage::FillInputList(const std::vector<std::string>& items, const std::vector<std::string>& ids,
                                       const std::string& storedName, int storedSource) {
  FillInputList(items, storedSource);
  // The row from the stored name among ids then replaces the first choice.
  ComboBox2->setCurrentIndex(InputListSelection(storedName, storedSource, ids));
}

int TAudioAnalysisPage::SelectedInput() const { return ComboBox2->currentIndex(); }

void TAudioAnalysisPage::SetStatus(const QString& text) { StatusLabel->setText(text); }

void TAudioAnalysisPage::ShowControls() {
  // valueChanged fires only when a value differs, so ShowScrollLabels is called at the end to
  // cover bars whose value did not change.
  updating_ = true;
  const AnalysisControls& c = a_.Controls();
  ScrollBar[0]->setValue(c.TimeWindow);
  ScrollBar[1]->setValue(c.MinLevel);
  ScrollBar[2]->setValue(c.Multiplier);
  ScrollBar[3]->setValue(c.PeakDelay);
  ScrollBar[4]->setValue(a_.GainPosition());
  CheckBoxSlow->setChecked(c.Slow);
  CheckBoost->setChecked(c.Boost);
  CBAutoGain->setChecked(c.AutoGain);
  CheckBox1->setChecked(c.Gate);
  CheckLedAnalog->setChecked(c.LedAnalog);
  TrackBar1->setValue(c.AnalogDelay);
  // The eight edge lists are numbered 1..8 in the analyser and 0..7 in CB_F.
  for (int list = 1; list <= 8; ++list) CB_F[static_cast<std::size_t>(list - 1)]->setCurrentIndex(a_.AnalogEdgeIndex(list));
  updating_ = false;
  ShowScrollLabels();
  ShowBandLabels();
}

void TAudioAnalysisPage::ShowGain(int gain) {
  updating_ = true;
  // updating_ keeps this display update from calling SetGainPosition and emitting gainMoved; the
  // label is still refreshed by the handler.
  ScrollBar[4]->setValue(gain);
  updating_ = false;
}

void TAudioAnalysisPage::ShowScrollLabels() {
  timewindowlabel->setText(QString::number(ScrollBar[0]->value()));
  minlevellabel->setText(QString::number(ScrollBar[1]->value() - 1) + QStringLiteral(" %"));
  multlevellabel->setText(QString::number(ScrollBar[2]->value()) + QStringLiteral(" %"));
  // The clamp keeps the table index in 0..9.
  const int delay = std::clamp(ScrollBar[3]->value(), 1, 10);
  bpmlevellabel->setText(QString::number(PeakDelayBpmLabel[static_cast<std::size_t>(delay - 1)]) + QStringLiteral(" BPM"));
  // The gain position is shown in thousandths with two decimals; for example, 1500 shows as
  // "1.50".
  gainlabel->setText(QString::number(ScrollBar[4]->value() / 1000.0, 'f', 2));
}

void TAudioAnalysisPage::ShowBandLabels() {
  for (int k = 1; k <= kBeatBands; ++k)
    LabelFilter[static_cast<std::size_t>(k - 1)]->setText(
        QString::fromStdString(BandLabelText(a_.BandLowHz(k), a_.BandHighHz(k))));
}

void TAudioAnalysisPage::ShowLamps(const std::array<QColor, 3>& lamps) {
  for (std::size_t k = 0; k < 3; ++k) SH[k]->setStyleSheet(LampStyle(lamps[k]));
}

void TAudioAnalysisPage::ShowLevels(const std::int32_t* levels) {
  // Four meters are filled, so levels must point to at least four values. Each value is clamped to
  // the meter's range of 0..255.
  for (std::size_t a = 0; a < 4; ++a) VuMeter[a]->setValue(std::clamp(static_cast<int>(levels[a]), 0, 255));
}

bool TAudioAnalysisPage::eventFilter(QObject* watched, QEvent* e) {
  // A press on a band label opens its editor and is consumed; every other event goes on to
  // QWidget.
  if (e->type() == QEvent::MouseButtonPress) {
    for (int k = 0; k < 3; ++k) {
      if (watched == LabelFilter[static_cast<std::size_t>(k)]) {
        OpenBandEditor(k + 1);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TAudioAnalysisPage::OpenBandEditor(int band) {
  editedBand_ = band;
  // The editor opens on the band's current edges as four-digit texts.
  FQEdit1->setText(QString::fromStdString(FourDigits(a_.BandLowHz(band))));
  FQEdit2->setText(QString::fromStdString(FourDigits(a_.BandHighHz(band))));
  FQPanel->show();
  FQPanel->raise();
}

void TAudioAnalysisPage::ApplyBandEditor() {
  // When editedBand_ is out of range, nothing is applied, but the labels are refreshed and the
  // panel is still hidden.
  if (editedBand_ >= 1 && editedBand_ <= kBeatBands)
    a_.SetBeatBandEdges(editedBand_, FQEdit1->text().toInt(), FQEdit2->text().toInt());
  ShowBandLabels();
  FQPanel->hide();
}

}  // namespace vdj
