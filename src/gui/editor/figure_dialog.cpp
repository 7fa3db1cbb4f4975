// The figure generator window: pad, step list, point tools, figure controls and twelve channel strips.
#include "gui/editor/figure_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include "gui/editor/controller_form.h"
#include "gui/editor/editor_message_box.h"
#include "gui/style/colour_schemes.h"
#include "gui/setup/setup_dialog.h"
#include "gui/start/language.h"
#include "gui/widgets/editor_style.h"
#include "gui/widgets/led_button.h"

namespace vdj {

namespace {
// Side of the square pad in pixels; the pad widget and both images use it, so the mouse positions
// the pad reports are pixel positions in the point picture.
constexpr int kPad = 255;
}  // namespace

// The drawing pad: shows the point picture and hands the mouse to the window.
class TFigurenDialogfrm::Pad : public QWidget {
 public:
  // The pad is a child of the dialog and keeps only a reference to it; mouse tracking is on so
  // move events arrive even with no button held, and PadMove filters them by the buttons it is
  // given.
  explicit Pad(TFigurenDialogfrm& w) : QWidget(&w), w_(w) {
    setObjectName(QStringLiteral("Gfadenkreuz"));
    setFixedSize(kPad, kPad);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
  }

 protected:
  // The pad never draws points itself; it copies the image RedrawAll last built, so a change shows
  // only after RedrawAll has run.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, w_.pointBitmap());
  }
  // A press passes the one button that changed, a move passes the whole set of buttons held, and a
  // release passes nothing.
  void mousePressEvent(QMouseEvent* e) override { w_.PadDown(e->button(), e->modifiers(), e->position().toPoint()); }
  void mouseMoveEvent(QMouseEvent* e) override { w_.PadMove(e->buttons(), e->modifiers(), e->position().toPoint()); }
  void mouseReleaseEvent(QMouseEvent*) override { w_.PadUp(); }

 private:
  TFigurenDialogfrm& w_;
};

// Routes the figure editor's questions and messages to askHook and tellHook when these are set,
// and to message boxes otherwise.
class TFigurenDialogfrm::Prompt : public EditorPrompt {
 public:
  explicit Prompt(TFigurenDialogfrm& w) : w_(w) {}
  bool Ask(EditorTextId id) override {
    if (w_.askHook) return w_.askHook(id);
    // Any answer other than No counts as yes.
    return QMessageBox::question(&w_, QStringLiteral("+ + + + +"), Text(id)) != QMessageBox::No;
  }
  // The string argument is not used; the text comes from the id alone.
  void Tell(EditorTextId id, const std::string&) override {
    if (w_.tellHook) return w_.tellHook(id);
    ShowEditorMessage(&w_, id, Text(id));
  }
  static QString Text(EditorTextId id) {
    // German is used only when the interface language is German; every other language gets the
    // English text.
    const Language lang = UiLanguage::Instance().Current() == kGerman ? Language::German : Language::English;
    return QString::fromUtf8(EditorMessageText(id, lang));
  }

 private:
  TFigurenDialogfrm& w_;
};

// The members are initialised in their declaration order; core_ is built from the controller's
// ProgramEditor, and the Prompt only stores a reference to the dialog, so it can be made before
// the widgets exist.
TFigurenDialogfrm::TFigurenDialogfrm(TControllerForm& controller, QWidget* parent, std::string programDir)
    : QDialog(parent),
      controller_(controller),
      core_(controller.core()),
      programDir_(std::move(programDir)),
      prompt_(std::make_unique<Prompt>(*this)),
      pointBitmap_(kPad, kPad, QImage::Format_RGB32),
      background_(kPad, kPad, QImage::Format_RGB32) {
  setObjectName(QStringLiteral("TFigurenDialogfrm"));
  setWindowTitle(QStringLiteral("+ + + + +"));
  setModal(true);
  setStyleSheet(QString::fromLatin1(EditorDialogStyleSheet()) + DarkControlRules() + StandardDialogColours());
  // The pad's background: black with a faint centre cross.
  background_.fill(Qt::black);
  {
    QPainter p(&background_);
    p.setPen(QColor(40, 44, 52));
    // A grid line every 32 pixels, from 0 to 224 in each direction, each running to pixel 254, the
    // last row and column of the 255-pixel pad.
    for (int k = 0; k <= 255; k += 32) {
      p.drawLine(k, 0, k, 254);
      p.drawLine(0, k, 254, k);
    }
    // The centre lines at 127 are drawn last and brighter, so they lie over the grid.
    p.setPen(QColor(70, 76, 88));
    p.drawLine(127, 0, 127, 254);
    p.drawLine(0, 127, 254, 127);
  }
  // Build must come first: ShowEditMode reads modeButtons_, and ShowFigureControls reads combo_,
  // the bars and the spin box.
  Build();
  setFixedSize(820, 560);
  ShowEditMode();
  ShowFigureControls();
}

TFigurenDialogfrm::~TFigurenDialogfrm() = default;

void TFigurenDialogfrm::Build() {
  auto* head = new QLabel(QStringLiteral("Device-Editor"), this);
  head->setObjectName(QStringLiteral("VrLabel5"));
  head->setGeometry(10, 6, 300, 24);
  head->setStyleSheet(QStringLiteral("color: #f0b400; font: bold 14pt;"));

  pad_ = new Pad(*this);
  pad_->move(10, 36);
  labelX_ = new QLabel(this);
  labelX_->setObjectName(QStringLiteral("Label_x"));
  labelX_->setGeometry(10, 296, 80, 18);
  labelY_ = new QLabel(this);
  labelY_->setObjectName(QStringLiteral("Label_Y"));
  labelY_->setGeometry(90, 296, 80, 18);
  textShow_ = new QCheckBox(QStringLiteral("Show Text  "), this);
  textShow_->setObjectName(QStringLiteral("TextShow"));
  textShow_->setGeometry(170, 296, 100, 18);
  // Toggling only repaints; RedrawAll reads the box to decide whether step numbers are drawn.
  connect(textShow_, &QCheckBox::toggled, this, [this] { RedrawAll(); });

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox1"));
  list_->setGeometry(275, 36, 130, 255);
  list_->setUniformItemSizes(true);
  list_->setMouseTracking(true);
  // Passes the list row to the core, then has the controller window show the step and the pad
  // redraw.
  auto listSelect = [this] {
    core_.ListSelect(list_->currentRow());
    AfterRefresh();
    RedrawAll();
  };
  // With mouse tracking on, itemEntered fires when the pointer hovers over a row, so hovering
  // selects that step without a click.
  connect(list_, &QListWidget::itemEntered, this, listSelect);
  // Row changes made from code while updating_ is set are ignored, so rebuilding the list or
  // SelectItem does not select a step in the core.
  connect(list_, &QListWidget::currentRowChanged, this, [this, listSelect](int) {
    if (!updating_) listSelect();
  });

  // Mode buttons.
  const char* modes[4] = {"Paint", "Move", "Del", "Sel"};
  // EditMode gets 1 for Paint, 2 for Move, 3 for Del and 4 for Sel; PadDown, PadMove and PadUp
  // switch on these numbers.
  for (int k = 0; k < 4; ++k) {
    auto* b = new LedButton(QString::fromLatin1(modes[k]), this);
    b->setObjectName(QStringLiteral("StatButton%1").arg(k + 1));
    b->setGeometry(415 + k * 66, 36, 62, 26);
    modeButtons_[k] = b;
    connect(b, &LedButton::clicked, this, [this, k] {
      core_.EditMode = k + 1;
      ShowEditMode();
    });
  }

  // Helper for plain buttons; NoFocus keeps them from taking keyboard focus.
  auto button = [this](const char* name, const QString& text, QRect r) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  // Program number.
  auto* progCaption = new QLabel(QStringLiteral("Prog."), this);
  progCaption->setObjectName(QStringLiteral("Label1"));
  progCaption->setGeometry(415, 72, 40, 24);
  auto* progDown = button("PGR_Up", QStringLiteral("-"), {455, 72, 24, 24});
  labelPrg_ = new QLabel(this);
  labelPrg_->setObjectName(QStringLiteral("LabelPRG"));
  labelPrg_->setGeometry(481, 72, 40, 24);
  labelPrg_->setAlignment(Qt::AlignCenter);
  labelPrg_->setStyleSheet(QStringLiteral("color: #f0b400; font: bold 10pt monospace;"));
  auto* progUp = button("PRG_Down", QStringLiteral("+"), {523, 72, 24, 24});
  // Tag 1 goes to the "-" button and 2 to the "+" button; the core is also told whether the right
  // mouse button is held at the press.
  for (auto [b, tag] : {std::pair{progDown, 1}, std::pair{progUp, 2}}) {
    connect(b, &QPushButton::pressed, this, [this, tag] {
      core_.ProgramNumber(tag, QGuiApplication::mouseButtons() & Qt::RightButton);
      AfterRefresh();
      ListboxAktualisieren();
      RedrawAll();
    });
  }

  // Point tools.
  auto* earlier = button("XButtonGly1", QStringLiteral("\u25B2"), {560, 72, 30, 24});
  auto* later = button("XButtonGly2", QStringLiteral("\u25BC"), {592, 72, 30, 24});
  earlier->setToolTip(tr("selected point one place earlier"));
  later->setToolTip(tr("selected point one place later"));
  // MoveEarlier and MoveLater return the point's new row, or a negative number when nothing moved,
  // in which case nothing is refreshed.
  connect(earlier, &QPushButton::pressed, this, [this] {
    const int to = core_.MoveEarlier(list_->currentRow());
    if (to < 0) return;
    ListboxAktualisieren();
    SelectItem(to);
    RedrawAll();
  });
  connect(later, &QPushButton::pressed, this, [this] {
    const int to = core_.MoveLater(list_->currentRow());
    if (to < 0) return;
    ListboxAktualisieren();
    SelectItem(to);
    RedrawAll();
  });
  auto* del = button("XButtonDel", tr("clear"), {632, 72, 60, 24});
  connect(del, &QPushButton::clicked, this, [this] {
    // ClearProgram asks through the prompt; false means nothing was cleared, so the refresh is
    // skipped.
    if (!core_.ClearProgram(*prompt_)) return;
    AfterRefresh();
    ListboxAktualisieren();
    RedrawAll();
  });
  auto* mirrorX = button("XButtonGly3", tr("mirror X"), {415, 104, 80, 24});
  auto* mirrorY = button("XButtonGly4", tr("mirror Y"), {499, 104, 80, 24});
  // Tag 1 mirrors along X, tag 2 along Y.
  for (auto [b, tag] : {std::pair{mirrorX, 1}, std::pair{mirrorY, 2}}) {
    connect(b, &QPushButton::clicked, this, [this, tag] {
      core_.Mirror(tag);
      AfterRefresh();
      ListboxAktualisieren();
      RedrawAll();
    });
  }
  auto* rotate = button("XButtonGly6", tr("rotate 90\u00B0"), {583, 104, 80, 24});
  connect(rotate, &QPushButton::pressed, this, [this] {
    // Rotates only on a plain left press: any other button held, or any modifier key, stops it.
    if (QGuiApplication::mouseButtons() & ~Qt::LeftButton) return;
    if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) return;
    core_.Rotate();
    AfterRefresh();
    ListboxAktualisieren();
    RedrawAll();
  });
  auto* reload = button("XButtonGly7", tr("reload"), {667, 104, 70, 24});
  reload->setToolTip(tr("discard the edits: load the device file again"));
  connect(reload, &QPushButton::pressed, this, [this] {
    // pictures_ is emptied here and refilled only by Prepare, so until then Picture returns empty
    // pixmaps.
    core_.Reload(programDir_);
    pictures_.clear();
    controller_.ShowDevice();
    AfterRefresh();
    ListboxAktualisieren();
    RedrawAll();
  });
  auto* apply = button("XButtonGly8", tr("strips to following steps"), {415, 136, 180, 24});
  // Only the core changes here; no widget is refreshed afterwards.
  connect(apply, &QPushButton::clicked, this, [this] { core_.ApplyStripsToFollowing(); });
  auto* close = button("XButtonGly5", tr("close"), {737, 6, 70, 24});
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  // Figure controls.
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("ComboBox1"));
  combo_->setGeometry(415, 172, 150, 24);
  // Items follow the figure type numbers, so a combo index is a type number; index -1 shows no
  // type until ShowFigureControls sets one.
  for (int t = 0; t < kFigureTypes; ++t) combo_->addItem(QString::fromLatin1(FigureType(t)->name));
  combo_->setCurrentIndex(-1);
  // Index -1 is ignored, as are changes made while ShowFigureControls sets the combo.
  connect(combo_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (updating_ || i < 0) return;
    core_.ChooseType(i);
    ShowFigureControls();
    ListboxAktualisieren();
    RedrawAll();
  });
  stepsValue_ = new QLineEdit(this);
  stepsValue_->setObjectName(QStringLiteral("StepsValue"));
  stepsValue_->setReadOnly(true);
  stepsValue_->setGeometry(571, 172, 50, 24);
  upDown_ = new QSpinBox(this);
  upDown_->setObjectName(QStringLiteral("UpDown1"));
  upDown_->setGeometry(625, 172, 66, 24);
  // Only a first range; ShowFigureControls sets the core's range.
  upDown_->setRange(1, 999);
  connect(upDown_, &QSpinBox::valueChanged, this, [this](int u) {
    if (updating_) return;
    core_.SetU(u);
    ShowFigureControls();
    ListboxAktualisieren();
    RedrawAll();
  });
  memory_ = button("MemoryButton", QStringLiteral("M"), {695, 172, 30, 24});
  connect(memory_, &QPushButton::pressed, this, [this] {
    core_.Memory();
    ShowFigureControls();
    ListboxAktualisieren();
    RedrawAll();
  });
  for (int k = 0; k < 4; ++k) {
    barLabels_[k] = new QLabel(this);
    barLabels_[k]->setObjectName(QStringLiteral("L%1").arg(k + 1));
    barLabels_[k]->setGeometry(415, 204 + k * 24, 60, 20);
    bars_[k] = new QScrollBar(Qt::Horizontal, this);
    bars_[k]->setObjectName(QStringLiteral("SB%1").arg(k + 1));
    bars_[k]->setGeometry(477, 206 + k * 24, 250, 16);
    // The core numbers the bars 1 to 4, hence k + 1.
    connect(bars_[k], &QScrollBar::valueChanged, this, [this, k](int v) {
      if (updating_) return;
      core_.SetBar(k + 1, v);
      ShowFigureControls();
      ListboxAktualisieren();
      RedrawAll();
    });
  }
  BuildStrips();
}

void TFigurenDialogfrm::BuildStrips() {
  // Strip k sits at x = 10 + 66k; for example the twelfth strip, k = 11, starts at 736.
  for (int k = 0; k < kFigureStrips; ++k) {
    const int x = 10 + k * 66;
    fadeImages_[k] = new QLabel(this);
    fadeImages_[k]->setObjectName(QStringLiteral("ImageFade%1").arg(k + 1));
    fadeImages_[k]->setGeometry(x + 16, 326, 32, 32);
    fadeImages_[k]->setAlignment(Qt::AlignCenter);
    sliders_[k] = new Fader(this);
    sliders_[k]->setObjectName(QStringLiteral("XSlider%1").arg(k + 1));
    sliders_[k]->setRange(0, 255);
    sliders_[k]->setGeometry(x + 18, 362, 28, 128);
    // Changes on a disabled strip are not passed to the core; SetStrip returns a picture number,
    // or a negative one when the range picture stays as it is.
    connect(sliders_[k], &Fader::valueChanged, this, [this, k](int v) {
      if (!sliders_[k]->isEnabled()) return;
      const int pic = core_.SetStrip(k + 1, v);
      sliderLabels_[k]->setText(QString::number(v));
      if (pic >= 0) rangeImages_[k]->setPixmap(Picture(pic));
      AfterRefresh();
    });
    sliderLabels_[k] = new QLabel(QStringLiteral("0"), this);
    sliderLabels_[k]->setObjectName(QStringLiteral("SLabel%1").arg(k + 1));
    sliderLabels_[k]->setGeometry(x + 8, 492, 48, 18);
    sliderLabels_[k]->setAlignment(Qt::AlignCenter);
    sliderLabels_[k]->setStyleSheet(QStringLiteral("color: #f0b400; font: bold 9pt monospace;"));
    rangeImages_[k] = new QLabel(this);
    rangeImages_[k]->setObjectName(QStringLiteral("Image%1").arg(k + 1));
    rangeImages_[k]->setGeometry(x + 16, 514, 32, 32);
  }
}

// Any number outside the loaded pictures, negative ones included, yields an empty pixmap, so
// callers need not check.
QPixmap TFigurenDialogfrm::Picture(int index) const {
  if (index < 0 || index >= static_cast<int>(pictures_.size())) return {};
  return pictures_[static_cast<std::size_t>(index)];
}

bool TFigurenDialogfrm::Prepare() {
  ProgramEditor& ed = controller_.core();
  // The controller editor's insert, overwrite and add step flags are cleared before the scan.
  ed.Menus.insertStep = ed.Menus.overwriteStep = ed.Menus.addStep = false;
  // When the scan fails, the function returns before any picture or widget is touched.
  if (!core_.ScanDevice()) return false;
  pictures_.clear();
  for (const auto& bmp : ed.Def().ChannelPictures) {
    QPixmap p;
    // A picture that fails to load stays as an empty pixmap, so the list's positions still match
    // the device's picture numbers.
    p.loadFromData(bmp.data(), static_cast<uint>(bmp.size()));
    pictures_.push_back(p);
  }
  // SliderSlot is indexed from 1, the widget arrays from 0.
  for (int k = 1; k <= kFigureStrips; ++k) {
    const auto& slot = core_.SliderSlot[k];
    Fader* s = sliders_[k - 1];
    s->setEnabled(slot.channel > 0);
    // Our fader paints the same either way: unused strips fade back.
    auto* fade = new QGraphicsOpacityEffect(s);
    fade->setOpacity(slot.channel > 0 ? 1.0 : 0.3);
    s->setGraphicsEffect(fade);
    s->setValue(0);
    sliderLabels_[k - 1]->setText(QStringLiteral("0"));
    rangeImages_[k - 1]->clear();
    fadeImages_[k - 1]->clear();
    if (slot.channel > 0) {
      // Without a picture for the channel, the strip shows the channel number as text.
      const QPixmap p = Picture(ed.Def().Channel(slot.channel).Picture);
      if (p.isNull())
        fadeImages_[k - 1]->setText(QString::number(slot.channel));
      else
        fadeImages_[k - 1]->setPixmap(p);
    }
  }
  ListboxAktualisieren();
  RedrawAll();
  return true;
}

void TFigurenDialogfrm::Open() {
  if (Prepare()) exec();
}

void TFigurenDialogfrm::AfterRefresh() {
  controller_.ShowChannelValues();
  controller_.ShowPositionLabels();
}

// updating_ keeps the row changes caused by clear and addItem from reaching ListSelect; afterwards
// no row is current.
void TFigurenDialogfrm::ListboxAktualisieren() {
  updating_ = true;
  list_->clear();
  for (const std::string& line : core_.StepList()) list_->addItem(QString::fromStdString(line));
  updating_ = false;
}

void TFigurenDialogfrm::SelectItem(int item) {
  updating_ = true;
  list_->setCurrentRow(item);
  updating_ = false;
}

// Rebuilds the point picture from a fresh copy of the background, so points from earlier drawings
// never stay behind.
void TFigurenDialogfrm::RedrawAll() {
  core_.SyncForRedraw();
  labelPrg_->setText(QString::fromStdString(core_.LabelPrg()));
  pointBitmap_ = background_.copy();
  const int n = core_.Steps();
  {
    QPainter p(&pointBitmap_);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPointSize(7);
    f.setBold(true);
    p.setFont(f);
    // Step s sits at x = Tilt and y = 255 minus Pan, so a higher Pan is higher up; for example
    // Tilt 100 and Pan 200 give (100, 55).
    auto at = [this](int s) { return QPoint(core_.Tilt(s), 255 - core_.Pan(s)); };
    // Steps count from 1; each step is joined to the next in yellow, and the last back to the
    // first in red, closing the loop; with one step that line goes from the point to itself.
    for (int s = 1; s <= n; ++s) {
      p.setPen(s < n ? QColor(179, 179, 0) : QColor(Qt::red));
      p.drawLine(at(s), at(s < n ? s + 1 : 1));
      const bool sel = s == core_.SelectedPoint;
      // The selected point is bright green with radius 6; other points have radius 4, the first
      // dark green, the last red and the rest yellow.
      const QColor fill = sel ? QColor(0, 255, 0) : s == 1 ? QColor(0, 204, 0) : s == n ? QColor(Qt::red) : QColor(255, 255, 0);
      const int r = sel ? 6 : 4;
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawEllipse(at(s), r, r);
      if (textShow_->isChecked()) {
        const bool plain = !sel && s != 1 && s != n;
        // Our pad is black: plain points get light numbers where a light pad would have black ones.
        p.setPen(plain ? QColor(220, 220, 220) : fill);
        const QPoint q = at(s);
        // The number goes to the right of its point, or to its left once x reaches 240, so it
        // stays on the pad.
        p.drawText(q.x() < 240 ? q.x() + 5 : q.x() - 15, q.y() - 5, QString::number(s));
      }
    }
  }
  const int sel = core_.SelectedPoint;
  // Only a selected point from 1 to 999 shows coordinates; otherwise both labels show dashes.
  if (sel >= 1 && sel <= 999) {
    labelX_->setText(QStringLiteral(" x: %1").arg(core_.Tilt(sel)));
    labelY_->setText(QStringLiteral(" y: %1").arg(core_.Pan(sel)));
  } else {
    labelX_->setText(QStringLiteral(" x: ---"));
    labelY_->setText(QStringLiteral(" y: ---"));
  }
  pad_->update();
  ShowStrips();
}

// Disabled strips are skipped; when RangePicture is negative, the range image keeps its previous
// picture.
void TFigurenDialogfrm::ShowStrips() {
  for (int k = 1; k <= kFigureStrips; ++k) {
    if (!sliders_[k - 1]->isEnabled()) continue;
    const int v = core_.StripValue[k];
    sliders_[k - 1]->setValue(v);
    sliderLabels_[k - 1]->setText(QString::number(v));
    const int pic = core_.RangePicture(k, v);
    if (pic >= 0) rangeImages_[k - 1]->setPixmap(Picture(pic));
  }
}

void TFigurenDialogfrm::ShowEditMode() {
  for (int k = 0; k < 4; ++k) modeButtons_[k]->setLedOn(core_.EditMode == k + 1);
}

// updating_ keeps the combo, bar and spin box handlers from writing these values back into the
// core.
void TFigurenDialogfrm::ShowFigureControls() {
  updating_ = true;
  combo_->setCurrentIndex(core_.Type);
  for (int k = 1; k <= kFigureBars; ++k) {
    QScrollBar* b = bars_[k - 1];
    b->setEnabled(core_.BarEnabled[k]);
    // A disabled bar keeps its old range and value.
    if (core_.BarEnabled[k]) {
      b->setRange(core_.Bar[k].min, core_.Bar[k].max);
      b->setValue(core_.Bar[k].start);
    }
    barLabels_[k - 1]->setText(QString::fromStdString(core_.Label(k)));
  }
  upDown_->setEnabled(core_.UEnabled);
  // The range is set before the value so the value is not clamped to the old range; while U is
  // disabled the range is 1 to 999.
  upDown_->setRange(core_.UEnabled ? core_.UMin : 1, core_.UEnabled ? core_.UMax : 999);
  upDown_->setValue(core_.U);
  stepsValue_->setText(QString::fromStdString(core_.StepsValue));
  memory_->setEnabled(core_.MemoryEnabled);
  updating_ = false;
}

void TFigurenDialogfrm::PadDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint p) {
  // Acts only on a left press with no other button held and no Shift, Ctrl or Alt.
  if (button != Qt::LeftButton || QGuiApplication::mouseButtons() & ~Qt::LeftButton) return;
  if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return;
  const int n = core_.Steps();
  switch (core_.EditMode) {
    case 1: core_.Paint(p.x(), p.y(), *prompt_); break;
    // Delete and Select need at least one step; Move mode (2) returns without a refresh, since
    // PadMove does its work.
    case 3:
      if (n > 0) core_.Delete(p.x(), p.y());
      break;
    case 4:
      // After a successful select, the list row is SelectedPoint - 1, because rows count from 0.
      if (n > 0 && core_.Select(p.x(), p.y())) SelectItem(core_.SelectedPoint - 1);
      break;
    default: return;
  }
  AfterRefresh();
  RedrawAll();
}

void TFigurenDialogfrm::PadMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint p) {
  // Drags count only in Move mode with the left button held alone, and a redraw follows only while
  // a point is selected.
  if (core_.EditMode != 2 || buttons != Qt::LeftButton) return;
  if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return;
  core_.Move(p.x(), p.y());
  if (core_.SelectedPoint > 0) {
    AfterRefresh();
    RedrawAll();
  }
}

// Except in Sel mode, the release ends the edit in the core and the step list is rebuilt, so
// during a drag the list changes only on release.
void TFigurenDialogfrm::PadUp() {
  if (core_.EditMode == 4) return;
  core_.ButtonUp();
  ListboxAktualisieren();
  RedrawAll();
}

// Runs on every hide, the close button included: the core is closed first, then the figure
// controls show its state.
void TFigurenDialogfrm::hideEvent(QHideEvent* e) {
  core_.Close();
  ShowFigureControls();
  QDialog::hideEvent(e);
}

void TFigurenDialogfrm::paintEvent(QPaintEvent* e) {
  // The main window's picture, veiled: the dialog's texts are light in every scheme.
  PaintBackgroundPicture(this, QColor(16, 18, 22, 200));
  QDialog::paintEvent(e);
}

}  // namespace vdj
