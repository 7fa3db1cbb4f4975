// The Memory Bank of the console: every control forwards to FunctionMemories and redraws from it.
#include "gui/console/function_bank_panel.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/editor/input_dlg_form.h"
#include "gui/widgets/console_style.h"
#include "gui/widgets/led_button.h"
#include "storage/text_1252.h"

#include <cmath>
#include <vector>

namespace vdj {

// This MIME type marks a drag that started on the console display. FunctionButton accepts drops of
// this type only.
const char* const DotMatrixDisplay::kMimeType = "application/x-veltranodj-console-display";

// ---- the display ----

DotMatrixDisplay::DotMatrixDisplay(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("VrMatrixGroup1"));
  setToolTip(tr("drag & drop to memory-key"));
  setCursor(Qt::OpenHandCursor);
  setMinimumSize(190, 40);
  // The bit image is built once at construction, so the first paint already has a blank one to
  // read.
  RenderBits();
}

void DotMatrixDisplay::setLines(const QString& line1, const QString& line2) {
  // The 80 ms display timer calls this on every tick. Unchanged text returns early, so the text is
  // neither rendered again nor repainted.
  if (line1 == line1_ && line2 == line2_) return;
  line1_ = line1;
  line2_ = line2;
  RenderBits();
  update();
}

void DotMatrixDisplay::setColours(const QColor& lit, const QColor& dark) {
  lit_ = lit;
  dark_ = dark;
  // The grids are not rebuilt here. paintEvent sees that the colours differ from gridLit_ and
  // gridDark_ and rebuilds them then.
  update();
}

QMimeData* DotMatrixDisplay::createMimeData() const {
  auto* m = new QMimeData;
  // The payload is a fixed name; a drop target checks only the format.
  m->setData(QString::fromLatin1(kMimeType), QByteArray("VrMatrixGroup1"));
  return m;
}

namespace {
// Each line has 16 character cells, each 6 dots wide and 8 dots high. Together they form a field
// of 96 x 16 dots.
constexpr int kCells = 16, kCellW = 6, kRows = 8;
constexpr int kDotsX = kCells * kCellW, kDotsY = 2 * kRows;
}  // namespace

// The dots spread over the widget less a 3 px margin on each side, and each dot's diameter is 80%
// of the smaller pitch. For the panel's 214 x 46 display: dx = 208 / 96 ≈ 2.17, dy = 40 / 16 =
// 2.5, and d ≈ 1.73.
QRectF DotMatrixDisplay::DotRect(int x, int y) const {
  const qreal dx = (width() - 6.0) / kDotsX;
  const qreal dy = (height() - 6.0) / kDotsY;
  const qreal d = std::min(dx, dy) * 0.8;
  return QRectF(3 + x * dx, 3 + y * dy, d, d);
}

void DotMatrixDisplay::RenderGrids() {
  // Every dot dark, and every dot lit: a paint then only copies pixels, where drawing some 1,500
  // antialiased dots at every step of a running show was most of the console's painting.
  const qreal dpr = devicePixelRatioF();
  for (QPixmap* grid : {&darkGrid_, &litGrid_}) {
    *grid = QPixmap(size() * dpr);
    grid->setDevicePixelRatio(dpr);
    grid->fill(QColor(0x10, 0x0c, 0x06));
    QPainter p(grid);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(grid == &litGrid_ ? lit_ : dark_);
    for (int y = 0; y < kDotsY; ++y)
      for (int x = 0; x < kDotsX; ++x) p.drawEllipse(DotRect(x, y));
  }
  // The size and colours used are kept so that paintEvent can tell when the grids no longer match.
  gridSize_ = size();
  gridLit_ = lit_;
  gridDark_ = dark_;
}

void DotMatrixDisplay::RenderBits() {
  // Each line is drawn as 16 cells of 5 x 7 dots from a one-bit rendering of the text.
  bits_ = QImage(kDotsX, kDotsY, QImage::Format_Grayscale8);
  bits_.fill(0);
  {
    QPainter bp(&bits_);
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(8);
    f.setStyleStrategy(QFont::NoAntialias);
    bp.setFont(f);
    bp.setPen(Qt::white);
    // On a baseline that leaves the descenders their rows: centred, a "g" lost its tail and read "q".
    const QFontMetrics fm(f);
    const QString lines[2] = {line1_, line2_};
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < kCells && c < lines[l].size(); ++c) {
        const QString ch = lines[l].mid(c, 1);
        bp.drawText(QPoint(c * kCellW + (kCellW - fm.horizontalAdvance(ch)) / 2, l * kRows + kRows - fm.descent()), ch);
      }
  }
}

void DotMatrixDisplay::paintEvent(QPaintEvent*) {
  // The grids are rebuilt when the size, either colour or the screen's pixel ratio has changed
  // since they were last drawn.
  if (gridSize_ != size() || gridLit_ != lit_ || gridDark_ != dark_ || darkGrid_.devicePixelRatio() != devicePixelRatioF())
    RenderGrids();
  // The lit dots come from the lit grid: each dot owns the pixels up to half the gap to its neighbours.
  const qreal dx = (width() - 6.0) / kDotsX;
  const qreal dy = (height() - 6.0) / kDotsY;
  const qreal d = std::min(dx, dy) * 0.8;
  // A dot begins at 3 + x * dx and is followed by a gap of dx - d. Its pixel edge is therefore
  // half a gap before it, and a run ends one pixel before the next dot's edge.
  auto edgeX = [&](int x) { return static_cast<int>(std::lround(3 + x * dx - (dx - d) / 2)); };
  auto edgeY = [&](int y) { return static_cast<int>(std::lround(3 + y * dy - (dy - d) / 2)); };
  // One rectangle per run of lit dots; rows are bands of equal height, as a region is built from.
  std::vector<QRect> runs;
  for (int y = 0; y < kDotsY; ++y) {
    const uchar* row = bits_.constScanLine(y);
    for (int x = 0; x < kDotsX;) {
      // Bits of 100 or less count as dark, so only the white glyph pixels start a run.
      if (row[x] <= 100) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < kDotsX && row[x] > 100) ++x;
      runs.emplace_back(QPoint(edgeX(first), edgeY(y)), QPoint(edgeX(x) - 1, edgeY(y + 1) - 1));
    }
  }
  QRegion lit;
  lit.setRects(runs.data(), static_cast<int>(runs.size()));
  QPainter p(this);
  // The whole dark grid is drawn first. The lit grid is then copied only inside the run
  // rectangles.
  p.drawPixmap(0, 0, darkGrid_);
  p.setClipRegion(lit);
  p.drawPixmap(0, 0, litGrid_);
}

void DotMatrixDisplay::mousePressEvent(QMouseEvent* e) {
  // A drag can start only from a left press. The press position is kept so the drag distance can
  // be measured.
  pressed_ = e->button() == Qt::LeftButton;
  pressPos_ = e->position().toPoint();
}

void DotMatrixDisplay::mouseMoveEvent(QMouseEvent* e) {
  if (!pressed_ || !(e->buttons() & Qt::LeftButton)) return;
  if ((e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
  // pressed_ is cleared before the drag starts, so one press starts at most one drag. The drag
  // image is the display grabbed at half its size.
  pressed_ = false;
  auto* drag = new QDrag(this);
  drag->setMimeData(createMimeData());
  drag->setPixmap(grab().scaled(width() / 2, height() / 2));
  drag->exec(Qt::CopyAction);
}

// ---- function buttons ----

class FunctionButton : public LedButton {
 public:
  // number is the key's 1-based position, and it is handed back through dropped.
  FunctionButton(int number, QWidget* parent) : LedButton(QString(), parent), number_(number) {
    setAcceptDrops(true);
  }
  // Set by the panel to FBDragDrop. If it is left empty, a drop is still accepted but has no
  // effect.
  std::function<void(int)> dropped;

 protected:
  // FBDragOver: only the console display is accepted.
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (e->mimeData()->hasFormat(QString::fromLatin1(DotMatrixDisplay::kMimeType))) e->acceptProposedAction();
    else e->ignore();
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (e->mimeData()->hasFormat(QString::fromLatin1(DotMatrixDisplay::kMimeType))) e->acceptProposedAction();
    else e->ignore();
  }
  void dropEvent(QDropEvent* e) override {
    if (!e->mimeData()->hasFormat(QString::fromLatin1(DotMatrixDisplay::kMimeType))) {
      e->ignore();
      return;
    }
    e->acceptProposedAction();
    if (dropped) dropped(number_);
  }

 private:
  int number_;
};

// ---- the panel ----

FunctionBankPanel::FunctionBankPanel(Show& show, GroupClocks& clocks, QWidget* parent)
    : QWidget(parent), show_(show), core_(show, clocks), rotation_(show.Console.StatusFlags) {
  setObjectName(QStringLiteral("FunctionBankPanel"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new QGroupBox(QStringLiteral("Memory Bank"), this);
  outer->addWidget(box);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(5, 6, 5, 4);
  v->setSpacing(4);

  auto* top = new QHBoxLayout;
  top->setSpacing(5);
  display_ = new DotMatrixDisplay(box);
  // The display has a fixed size, so the dot pitch worked out in DotRect stays the same.
  display_->setFixedSize(214, 46);
  top->addWidget(display_);
  auto* side = new QVBoxLayout;
  side->setSpacing(3);
  midiButton_ = new LedButton(QStringLiteral("Midi Control"), box);
  midiButton_->setObjectName(QStringLiteral("xButtonMidiControl"));
  midiButton_->setFixedHeight(21);
  midiButton_->setLedColours(QColor(0x20, 0xe0, 0x40), QColor(0x10, 0x40, 0x18));
  connect(midiButton_, &LedButton::clicked, this, &FunctionBankPanel::xButtonMidiControlClick);
  side->addWidget(midiButton_);
  auto* hint = new QLabel(tr("\u25C0 drag the display onto a key to store"), box);
  hint->setObjectName(QStringLiteral("storeHint"));
  hint->setStyleSheet(QStringLiteral("font-size: 8pt;"));
  hint->setWordWrap(true);
  side->addWidget(hint);
  top->addLayout(side, 1);
  v->addLayout(top);

  auto* banks = new QHBoxLayout;
  banks->setSpacing(3);
  for (int k = 1; k <= kFunctionBanks; ++k) {
    auto* b = new LedButton(QStringLiteral("Bank %1").arg(k), box);
    b->setObjectName(QStringLiteral("MemoryButton%1").arg(k));
    b->setFixedHeight(21);
    b->setMinimumWidth(40);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(b, &LedButton::clicked, this, [this, k] { MemoryButtononClick(k); });
    memoryButtons_[static_cast<std::size_t>(k - 1)] = b;
    banks->addWidget(b);
  }
  v->addLayout(banks);

  auto* grid = new QGridLayout;
  grid->setSpacing(3);
  // The function keys fill a grid six columns wide. Key b goes to row (b - 1) / 6 and column (b -
  // 1) % 6, so key 7 starts the second row.
  for (int b = 1; b <= kFunctionButtons; ++b) {
    auto* fb = new FunctionButton(b, box);
    fb->setObjectName(QStringLiteral("FButtonLED%1").arg(b));
    fb->setMinimumSize(40, 22);
    QFont small = fb->font();
    small.setPointSizeF(8);
    fb->setFont(small);
    // Long names must not widen the console; the grid shares the width evenly.
    fb->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    fb->dropped = [this](int n) { FBDragDrop(n); };
    connect(fb, &LedButton::clicked, this, [this, b] { FButtonSelect(b); });
    // A click recalls the function. Every press also reaches FButtonClea, which opens the menu
    // only for the right button.
    connect(fb, &LedButton::pressedWith, this, [this, b](Qt::MouseButton m) { FButtonClea(b, m); });
    buttons_[static_cast<std::size_t>(b - 1)] = fb;
    grid->addWidget(fb, (b - 1) / 6, (b - 1) % 6);
  }
  v->addLayout(grid, 1);

  popupMenu2_ = new QMenu(this);
  popupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
  // Each menu action gets its object name and its slot in one call.
  auto action = [this](const char* name, const char* text, void (FunctionBankPanel::*slot)()) {
    QAction* a = popupMenu2_->addAction(QString::fromLatin1(text));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  // The action named ClearBank opens the rename dialog, and the one named SaveBankData deletes the
  // stored values.
  clearBank_ = action("ClearBank", "change Name", &FunctionBankPanel::RenameBankClick);
  saveBankData_ = action("SaveBankData", "delete stored values", &FunctionBankPanel::DeleteBankDataClick);
  popupMenu2_->addSeparator();
  shiftto1_ = action("shiftto1", "select to shift", &FunctionBankPanel::shiftto1Click);
  paste1_ = action("paste1", "shift to", &FunctionBankPanel::paste1Click);

  // The core calls back through these hooks. A delete is confirmed by confirmHook when that is
  // set, otherwise by a Yes/No box, and only Yes confirms it.
  core_.hooks.buttonsChanged = [this] { Redraw(); };
  core_.hooks.confirmDelete = [this](const std::string& q) {
    const QString text = QString::fromStdString(q);
    if (confirmHook) return confirmHook(text);
    return QMessageBox::question(this, QStringLiteral("VeltranoDJ"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
  core_.hooks.midiInputs = [this](bool open) { emit midiInputsRequested(open); };
  core_.hooks.midiSettingsEnabled = [this](bool on) { emit midiSettingsEnabled(on); };

  displayTimer_ = new QTimer(this);
  displayTimer_->setObjectName(QStringLiteral("DisplayTimer"));
  displayTimer_->setInterval(80);
  connect(displayTimer_, &QTimer::timeout, this, &FunctionBankPanel::DispTimerPrint);
  // The core is created before the first display print, so the display shows the created state at
  // once. The timer starts last.
  core_.Create();
  DispTimerPrint();
  displayTimer_->start();
}

// The display timer is stopped before the panel's members go away.
FunctionBankPanel::~FunctionBankPanel() { StopTimers(); }

void FunctionBankPanel::StopTimers() { displayTimer_->stop(); }

// b is 1-based and is not range-checked.
LedButton* FunctionBankPanel::functionButton(int b) const { return buttons_[static_cast<std::size_t>(b - 1)]; }

void FunctionBankPanel::AttachInfoLabel(QLabel* label) { infoLabel_ = label; }

void FunctionBankPanel::Redraw() {
  for (int b = 1; b <= kFunctionButtons; ++b) {
    const FunctionButtonView& view = core_.Buttons[b];
    LedButton* fb = functionButton(b);
    const QString caption = QString::fromStdString(Cp1252ToUtf8(view.caption));
    fb->setText(caption);
    // The tooltip is set only when the caption has changed, which avoids resetting it on every
    // redraw.
    if (fb->toolTip() != caption) fb->setToolTip(caption);  // the whole name, also when the key is narrow
    fb->setLedOn(view.look == FunctionLook::Active);
    // "stored" glows dark red, "empty" stays nearly black.
    fb->setLedColours(QColor(0xff, 0x30, 0x20),
                      view.look == FunctionLook::Empty ? QColor(0x30, 0x08, 0x08) : QColor(0x90, 0x10, 0x10));
    // A face value of 0 keeps the console's default key face.
    fb->setFaceColour(view.face == 0 ? ConsoleFace() : WinColour(view.face));
  }
  // Only the current bank's lamp is lit.
  for (int k = 1; k <= kFunctionBanks; ++k) bankButton(k)->setLedOn(k == core_.CurrentBank);
  midiButton_->setLedOn(core_.MidiControlOn);
}

void FunctionBankPanel::RecallFunction(int button) { core_.RecallFunction(button); }
void FunctionBankPanel::RefreshFunctionCaptions() { core_.RefreshFunctionCaptions(); }
void FunctionBankPanel::SelectBank(int bank) { core_.SelectBank(bank); }
void FunctionBankPanel::MoveMidiCursor(int op) { core_.MoveMidiCursor(op); }
void FunctionBankPanel::RecallMappedFunction(int n) { core_.RecallMappedFunction(n); }

void FunctionBankPanel::FButtonSelect(int button) { core_.RecallFunction(button); }

void FunctionBankPanel::FButtonClea(int button, Qt::MouseButton mouse) {
  // Any press on a function key disables "shift to" while no source key is selected. It is
  // re-enabled by shiftto1Click.
  if (core_.ShiftSourceButton == 0) paste1_->setEnabled(false);
  if (mouse != Qt::RightButton) return;
  const FunctionMenuState m = core_.Menu(button);
  clearBank_->setEnabled(m.rename);
  saveBankData_->setEnabled(m.remove);
  shiftto1_->setEnabled(m.selectToShift);
  paste1_->setEnabled(m.shiftTo);
  // menuTag_ remembers which key the menu belongs to, for the menu actions that follow.
  menuTag_ = button;
  LedButton* fb = functionButton(button);
  popupMenu2_->popup(fb->mapToGlobal(QPoint(10, 20)));
}

void FunctionBankPanel::FBDragDrop(int button) { core_.Store(button); }

void FunctionBankPanel::MemoryButtononClick(int bank) { core_.SelectBank(bank); }

void FunctionBankPanel::RenameBankClick() {
  const int b = menuTag_;
  if (b < 1 || b > kFunctionButtons) return;
  // A dialog supplied from outside is used when one is set. Otherwise the panel creates its own
  // once, owned by the window, and reuses it.
  TInputDlgForm* dlg = inputDlg_;
  if (!dlg) {
    if (!ownInputDlg_) ownInputDlg_ = new TInputDlgForm(window());
    dlg = ownInputDlg_;
  }
  const QString before = QString::fromStdString(Cp1252ToUtf8(core_.NameOf(b)));
  dlg->InputText = before;
  dlg->FormActivate();
  // execHook, when set, runs the dialog in place of the modal exec.
  if (execHook) execHook(*dlg);
  else dlg->exec();
  // An unchanged name is not renamed. A new name is converted back to Windows-1252 before it is
  // stored.
  if (dlg->InputText == before) return;
  core_.Rename(b, Utf8ToCp1252(dlg->InputText.toStdString()));
}

void FunctionBankPanel::DeleteBankDataClick() { core_.DeleteFunction(menuTag_); }

void FunctionBankPanel::shiftto1Click() {
  core_.SelectToShift(menuTag_);
  // "shift to" stays enabled until a later press finds that no source key is selected.
  paste1_->setEnabled(true);
}

void FunctionBankPanel::paste1Click() { core_.ShiftTo(menuTag_); }

void FunctionBankPanel::xButtonMidiControlClick() { core_.ToggleMidiControl(); }

void FunctionBankPanel::DispTimerPrint() {
  // The display follows the selected group on every tick; setLines skips the work when the text is
  // unchanged.
  const DisplayLines d = DisplayFor(show_, show_.Console.SelectedGroup);
  display_->setLines(QString::fromStdString(d.line1), QString::fromStdString(d.line2));
  // On a tick where the rotation does not advance, nothing below runs and no statusText is
  // emitted.
  if (!rotation_.Tick()) return;
  if (rotation_.ShowingStatus()) {
    const QString text = QString::fromStdString(StatusText(rotation_.Index(), core_.language));
    if (infoLabel_) {
      // The normal info text is saved only when a status first replaces it, so a run of status
      // texts never saves a status in its place.
      if (statusShown_.isEmpty()) normalInfoText_ = infoLabel_->text();
      infoLabel_->setText(text);
      infoLabel_->setAlignment(Qt::AlignCenter);
      infoLabel_->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    }
    statusShown_ = text;
  } else {
    if (infoLabel_) {
      infoLabel_->setText(normalInfoText_);
      infoLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      infoLabel_->setStyleSheet(QString());
    }
    statusShown_.clear();
  }
  // Emitted on every tick that advances the rotation; the text is empty while no status is shown.
  emit statusText(statusShown_);
}

}  // namespace vdj
