// TGroupSetupForm: tempo and dimmer profile of one console group, with a live profile preview.
#pragma once

#include <QDialog>

#include <memory>

#include "console/group_clocks.h"
#include "model/show.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;

namespace vdj {

class TGroupSetupForm : public QDialog {
  Q_OBJECT

 public:
  TGroupSetupForm(Show& show, QWidget* parent = nullptr);
  ~TGroupSetupForm() override;

  // The console's clocks, so the tempo bar re-times the running clock; without them the form keeps its own.
  void SetClocks(GroupClocks* clocks) { clocks_ = clocks ? clocks : ownClocks_.get(); }
  void PrepareGroupSetup(int g);
  int group() const { return group_; }
  // One Timer1 tick: applies the combo's profile and redraws the preview.
  void Timer1Timer();
  QPixmap preview() const;

 signals:
  void clockModeChanged(int g);

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  void ScrollBar1Change(int position);
  void ButtonOnOffClick();
  void UpdateOnOffCaption();

  Show& show_;
  std::unique_ptr<GroupClocks> ownClocks_;
  GroupClocks* clocks_;
  int group_ = 1;
  QLabel* glLabel2_;
  QComboBox* comboBox1_;
  QLabel* paintBox1_;
  QScrollBar* scrollBar1_;
  QLabel* label1_;
  QLabel* label2_;
  QPushButton* buttonOnOff_;
  QTimer* timer1_;
};

}  // namespace vdj
