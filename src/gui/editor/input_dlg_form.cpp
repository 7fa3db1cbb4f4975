// The text input dialog: accept writes the edit field back, cancel and the close box leave the text alone.
#include "gui/editor/input_dlg_form.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/function_memories.h"
#include "gui/setup/setup_dialog.h"

namespace vdj {

// The edit field and both buttons are created as children of the dialog; FormActivate at the end
// shows InputText as it is at construction.
TInputDlgForm::TInputDlgForm(QWidget* parent)
    : QDialog(parent), edit1_(new QLineEdit(this)), accept_(new QPushButton(this)), cancel_(new QPushButton(this)) {
  setObjectName(QStringLiteral("TInputDlgForm"));
  setWindowTitle(QStringLiteral("+ + + + +"));
  setModal(true);
  setFixedSize(287, 78);
  setStyleSheet(QStringLiteral("QDialog#TInputDlgForm { background: #1c1e22; }"
                               "QLineEdit { background: #2b2e34; color: #e8e8e8; border: 1px solid #101215; }"
                               "QPushButton { color: #e8e8e8; background: #3b4049; border: 1px solid #101215;"
                               " border-radius: 3px; padding: 2px 10px; }"));
  edit1_->setObjectName(QStringLiteral("Edit1"));
  edit1_->setFixedWidth(273);
  edit1_->setText(QStringLiteral("Input"));
  accept_->setObjectName(QStringLiteral("XButtonGly11"));
  accept_->setText(tr("OK"));
  accept_->setDefault(true);
  cancel_->setObjectName(QStringLiteral("XButtonGly10"));
  cancel_->setText(tr("Cancel"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(7, 7, 7, 7);
  v->addWidget(edit1_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(accept_);
  row->addWidget(cancel_);
  v->addLayout(row);
  connect(accept_, &QPushButton::clicked, this, &TInputDlgForm::XButtonGly11Click);
  connect(cancel_, &QPushButton::clicked, this, &TInputDlgForm::XButtonGly10Click);
  FormActivate();
}

void TInputDlgForm::setBackground(const QPixmap& tile) {
  background_ = tile;
  update();
}

void TInputDlgForm::FormActivate() {
  // kEmptyFunctionName shows as an empty field; the text is selected so typing replaces it.
  edit1_->setText(InputText == QLatin1String(kEmptyFunctionName) ? QString() : InputText);
  edit1_->selectAll();
  edit1_->setFocus();
}

void TInputDlgForm::XButtonGly11Click() {
  // Only accepting writes the field back into InputText; cancel and the close box reject and leave
  // it as it was.
  InputText = edit1_->text();
  accept();
}

void TInputDlgForm::XButtonGly10Click() { reject(); }

void TInputDlgForm::showEvent(QShowEvent* e) {
  // Centred on the window that owns it.
  if (QWidget* owner = parentWidget()) {
    const QPoint c = owner->mapToGlobal(owner->rect().center());
    move(c - rect().center());
  }
  // Runs again on each show, so an InputText set after construction appears in the field.
  FormActivate();
  QDialog::showEvent(e);
}

void TInputDlgForm::paintEvent(QPaintEvent* e) {
  // A tile set by setBackground is used when there is one; otherwise the main window's picture is
  // painted.
  if (!background_.isNull()) {
    QPainter p(this);
    p.drawTiledPixmap(rect(), background_);
  } else {
    PaintBackgroundPicture(this);  // the main window's
  }
  QDialog::paintEvent(e);
}

}  // namespace vdj
