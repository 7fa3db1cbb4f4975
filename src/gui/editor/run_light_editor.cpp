// The run light editor page: owner-drawn step grid, level bar, keys and "save".
#include "gui/editor/run_light_editor.h"

#include "gui/style/colour_schemes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "console/fader_strips.h"
#include "storage/project_file.h"

namespace vdj {

namespace {
// Every non-label column is 40 px wide and every row 30 px tall. The width and the fixed grid size
// below both rely on these values.
constexpr int kColumnWidth = 40, kRowHeight = 30;
// Qt draws the grid line inside the section: a row takes its height plus that line.
constexpr int kRowPitch = kRowHeight + 1;
// Unpacks a colour whose low byte is red, the next byte green and the third blue. For example,
// 0x0000FF gives QColor(255, 0, 0).
QColor Win(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

// Draws every cell from the editor's tables; the grid's own drawing is off.
class TRunLightEditor::CellPainter : public QStyledItemDelegate {
 public:
  // The delegate is parented to the editor widget, so Qt deletes it with the editor. The reference
  // gives paint() access to the editor's core_ tables.
  CellPainter(TRunLightEditor& w) : QStyledItemDelegate(&w), w_(w) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    RunLightEditor& ed = w_.core_;
    const int r = index.row(), col = index.column();
    const QRect rc = opt.rect;
    // The painter state is saved because each branch changes font, pen and fill. Both exit paths
    // restore it, so the next cell starts from the grid's own state.
    p->save();
    // Column 0 is the step label column: a fixed dark fill with centred yellow text that may wrap
    // inside the 40-px cell.
    if (col == 0) {
      p->fillRect(rc, Win(2697513));
      QFont f = opt.font;
      f.setBold(true);
      f.setItalic(false);
      f.setPointSize(10);
      p->setFont(f);
      p->setPen(Qt::yellow);
      p->drawText(rc, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(ed.StepText(r)));
      p->restore();
      return;
    }
    // Background precedence: the edit row wins over a marked row, and inside the edit row the edit
    // column is inverted to a yellow fill with black text.
    QColor back = Win(3618615), text = Qt::yellow;
    if (r == ed.EditRow) {
      back = Win(11568650);
      if (col == ed.EditColumn) back = Qt::yellow, text = Qt::black;
    } else if (ed.RowMarked(r)) {
      back = QColor(128, 0, 0);
    }
    p->fillRect(rc, back);
    // The step the program is currently on gets a 2-px red strip along the bottom of its cell,
    // drawn over whichever background was chosen.
    if (r == ed.CurrentStepRow()) p->fillRect(QRect(rc.left(), rc.bottom() - 1, rc.width(), 2), Qt::red);
    // Only columns 1..VisibleMembers draw a level bar and text. Columns past that keep just their
    // background.
    if (col <= ed.VisibleMembers) {
      const int level = ed.MemberLevel(col, r);
      // The bar above, the percentage below it in the smallest readable size, no longer on top of it.
      p->fillRect(QRect(rc.left() + 5, rc.top() + 3, rc.width() - 10, 12),
                  Win(ParLevelColour(ed.MemberColourType[col], level)));
      QFont f = opt.font;
      f.setPointSizeF(SmallestTextPoints());
      f.setBold(true);
      f.setItalic(true);
      p->setFont(f);
      p->setPen(text);
      p->drawText(rc.adjusted(0, 0, -2, -1), Qt::AlignRight | Qt::AlignBottom, QString::fromStdString(ed.CellText(col, r)));
    }
    p->restore();
  }

 private:
  TRunLightEditor& w_;
};

// Builds a save bar above a row that holds the grid and the level slider. The grid starts hidden
// until ShowRunLightProgram reports a program.
TRunLightEditor::TRunLightEditor(Show& show, QWidget* parent, std::string libraryPath)
    : QWidget(parent), show_(show), core_(show), libraryPath_(std::move(libraryPath)) {
  setObjectName(QStringLiteral("TabEditor"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("QWidget#TabEditor { background: #1c1e22; }"
                               "QPushButton { color: #e8e8e8; background: #3b4049; border: 1px solid #101215;"
                               " border-radius: 3px; padding: 2px 10px; }") + DarkControlRules(QStringLiteral("#TabEditor ")));
  // Messages from core_ go through Info, so infoHook can capture them as well.
  core_.info = [this](const std::string& t) { Info(QString::fromStdString(t)); };
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  top_ = new QWidget(this);
  top_->setObjectName(QStringLiteral("PanelTopEdit"));
  top_->setStyleSheet(QStringLiteral("QWidget#PanelTopEdit { background: #25282d; }"));
  auto* th = new QHBoxLayout(top_);
  th->setContentsMargins(4, 2, 4, 2);
  save_ = new QPushButton(QStringLiteral("save"), top_);
  save_->setObjectName(QStringLiteral("SpeedButton5"));
  // A NoFocus button does not take keyboard focus from the grid when clicked, so the grid's key
  // filter keeps receiving keys.
  save_->setFocusPolicy(Qt::NoFocus);
  th->addWidget(save_);
  th->addStretch();
  v->addWidget(top_);
  connect(save_, &QPushButton::clicked, this, [this] { SaveLibrary(); });

  auto* row = new QHBoxLayout;
  // One row to start, and 17 columns: the step label column plus 16 drawn columns. Rebuild sets
  // the real row count.
  grid_ = new QTableWidget(1, 17, this);
  grid_->setObjectName(QStringLiteral("StringGrid1"));
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  grid_->verticalHeader()->setDefaultSectionSize(kRowPitch);
  grid_->horizontalHeader()->setMinimumSectionSize(kColumnWidth);
  // Fixed section sizes and hidden scroll bars keep every cell at the size the delegate and
  // kRowPitch assume.
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Cells are never edited in place. Every key goes through KeyPressed via the event filter.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setShowGrid(true);
  grid_->setItemDelegate(new CellPainter(*this));
  grid_->setStyleSheet(QStringLiteral("QTableWidget { background: #4E4E4E; gridline-color: #202020; border: none; }"));
  // Exactly 17 columns of 40 px plus 2 px, which is 682 px, since there is no scroll bar to leave
  // room for.
  grid_->setFixedWidth(17 * kColumnWidth + 2);
  // Key presses arrive at the table itself, but mouse presses arrive at its viewport, so both are
  // filtered.
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  row->addWidget(grid_, 0, Qt::AlignTop);

  levelBar_ = new QSlider(Qt::Vertical, this);
  levelBar_->setObjectName(QStringLiteral("TrackBarLevel"));
  levelBar_->setRange(0, 255);
  levelBar_->setInvertedAppearance(true);  // position 0 (level 255) at the top
  levelBar_->setTickPosition(QSlider::TicksBothSides);
  levelBar_->setTickInterval(32);
  // Six rows of 30 px plus 7, which is 187 px.
  levelBar_->setFixedHeight(6 * kRowHeight + 7);
  levelBar_->setAttribute(Qt::WA_MacShowFocusRect, false);
  connect(levelBar_, &QSlider::valueChanged, this, [this](int pos) {
    // Only a value the user drags writes to core_. The programmatic setValue calls in KeyPressed
    // and eventFilter happen while the grid has focus, so they do not write back.
    if (!levelBar_->hasFocus()) return;
    core_.LevelBar(pos);
    RefreshTexts();
  });
  row->addWidget(levelBar_, 0, Qt::AlignTop);
  row->addStretch();
  v->addLayout(row);
  v->addStretch();
  grid_->hide();
}

TRunLightEditor::~TRunLightEditor() = default;

// When infoHook is set it receives the text and no box is shown.
void TRunLightEditor::Info(const QString& text) {
  if (infoHook) return infoHook(text);
  QMessageBox::information(this, QStringLiteral("+ + + + +"), text);
}

// If core_ has no program to show, the grid stays hidden. Otherwise rows are rebuilt before the
// edit row is selected, so that row exists.
void TRunLightEditor::ShowRunLightProgram() {
  if (!core_.ShowRunLightProgram()) {
    grid_->hide();
    return;
  }
  grid_->show();
  Rebuild();
  SelectRow(core_.EditRow);
}

// The row count and fixed height follow core_.Rows after every structural change.
void TRunLightEditor::Rebuild() {
  core_.Rebuild();
  grid_->setRowCount(core_.Rows);
  grid_->setFixedHeight(RunLightGridHeight(core_.Rows, kRowHeight));
  // rowAt(0) is the row at the viewport's top edge. With fewer than 6 rows a scrolled-down grid
  // could hide its first rows, so it is scrolled back.
  if (core_.Rows < 6 && grid_->rowAt(0) > 0) grid_->scrollToTop();
  grid_->viewport()->update();
}

void TRunLightEditor::RefreshTexts() { grid_->viewport()->update(); }

// Updates core_ first, so the repaint and any later key use the new edit row.
void TRunLightEditor::SelectRow(int r) {
  core_.EditRow = r;
  // A negative EditColumn selects column 0.
  grid_->setCurrentCell(r, std::max(core_.EditColumn, 0));
  grid_->scrollTo(grid_->model()->index(r, 0));
  grid_->viewport()->update();
}

void TRunLightEditor::MarkRunLightStep(int g) {
  // Only the console's selected group is shown, and a hidden grid is not repainted.
  if (g != show_.Console.SelectedGroup || grid_->isHidden()) return;
  grid_->viewport()->update();
}

bool TRunLightEditor::SaveLibrary() {
  std::string error;
  // An empty path is reported as "no project folder" without attempting a write. librarySaved is
  // emitted only after a successful write.
  if (libraryPath_.empty() || !vdj::SaveLibrary(libraryPath_, show_.Library(), &error)) {
    Info(QStringLiteral("The run light library could not be saved: %1")
             .arg(QString::fromStdString(libraryPath_.empty() ? std::string("no project folder") : error)));
    return false;
  }
  emit librarySaved();
  return true;
}

// Returns false for keys it does not handle, so the table's own key handling still runs for them.
bool TRunLightEditor::KeyPressed(int key, Qt::KeyboardModifiers mods) {
  const bool ctrl = mods & Qt::ControlModifier;
  if (ctrl && key == Qt::Key_C) {
    core_.Copy();
  } else if (ctrl && key == Qt::Key_V) {
    if (core_.Paste()) {
      Rebuild();
      SelectRow(core_.EditRow);
    }
  } else if (ctrl && key == Qt::Key_X) {
    core_.Cut();
    RefreshTexts();
  } else if (ctrl && key == Qt::Key_Space) {
    core_.ToggleAbsolute();
    RefreshTexts();
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // The grid is rebuilt whether or not Append succeeded. The row is selected only when a step
    // was added.
    if (core_.Append()) SelectRow(core_.EditRow);
    Rebuild();
  } else if (key == Qt::Key_Insert) {
    if (core_.Insert()) {
      Rebuild();
      SelectRow(core_.EditRow);
    }
  } else if (key == Qt::Key_Delete) {
    core_.Delete();
    Rebuild();
    SelectRow(core_.EditRow);
  } else if (key == Qt::Key_Escape) {
    core_.Escape();
    SelectRow(core_.EditRow);
  } else if (key == Qt::Key_F1) {
    Info(QString::fromStdString(RunLightHelpText(lang_)));
  } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
    // The row is clamped to the existing rows. For example, Up on row 0 computes -1 and stays at
    // 0.
    const int r = std::clamp(core_.EditRow + (key == Qt::Key_Up ? -1 : 1), 0, core_.Rows - 1);
    SelectRow(r);
    // The slider is inverted: a level of 200 puts it at 55. Column 0 holds no level, so it reads
    // column 1 instead.
    levelBar_->setValue(255 - core_.MemberLevel(std::max(core_.EditColumn, 1), r));
  } else {
    return false;
  }
  return true;
}

bool TRunLightEditor::eventFilter(QObject* o, QEvent* e) {
  if (o == grid_ && e->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(e);
    if (KeyPressed(ke->key(), ke->modifiers())) return true;
  }
  if (o == grid_->viewport() && e->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(e);
    // Non-left presses, and presses outside any cell, are consumed so the table does not move its
    // selection on its own.
    if (me->button() != Qt::LeftButton) return true;
    const QModelIndex idx = grid_->indexAt(me->position().toPoint());
    if (!idx.isValid()) return true;
    const int pos = core_.MouseDown(idx.column(), idx.row());
    // Focus goes to the grid before the slider is set, so the slider's handler ignores this value.
    grid_->setFocus();
    SelectRow(core_.EditRow);
    levelBar_->setValue(pos);
    return true;
  }
  if (o == grid_->viewport() && e->type() == QEvent::MouseButtonDblClick) {
    core_.DoubleClick();
    RefreshTexts();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

}  // namespace vdj
