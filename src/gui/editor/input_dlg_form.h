// TInputDlgForm: a small modal dialog that edits one line of text shared with its caller.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace vdj {

class TInputDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TInputDlgForm(QWidget* parent = nullptr);

  // The caller puts the current text here, shows the dialog and reads it back.
  QString InputText;

  // Background picture tiled over the dialog (the main window's); none draws the plain colour.
  void setBackground(const QPixmap& tile);

  QLineEdit* edit() const { return edit1_; }
  QPushButton* acceptButton() const { return accept_; }
  QPushButton* cancelButton() const { return cancel_; }

  void FormActivate();
  void XButtonGly11Click();
  void XButtonGly10Click();

 protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QLineEdit* edit1_;
  QPushButton* accept_;
  QPushButton* cancel_;
  QPixmap background_;
};

}  // namespace vdj
