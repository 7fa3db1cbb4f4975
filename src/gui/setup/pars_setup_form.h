// TParsSetupForm: patches one slider channel (name, PAR picture, address, group) with a live strip preview.
#pragma once

#include <QList>
#include <QPixmap>

#include <array>

#include "gui/setup/setup_dialog.h"
#include "model/show.h"
#include "setup/par_setup.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vdj {

class DipAddress;
class LedButton;
class TFaderForm;

class TParsSetupForm : public SetupDialog {
  Q_OBJECT

 public:
  TParsSetupForm(Show& show, QWidget* parent = nullptr);

  ParSetup& core() { return core_; }
  // The strip that previews the working values and is refreshed on "save" and "exit".
  void SetFaderForm(TFaderForm* fader);
  // SetFaderForm, and a left click on a strip's PAR picture opens this window for that channel.
  void AttachToFader(TFaderForm& fader);
  // The PAR picture list (index = ParType).
  void SetParPictures(const QList<QPixmap>& pictures);
  // Loads channel n; the caller then opens the window (OpenModal).
  void Open(int n);

 signals:
  // "save" changed the patch: the main window rebuilds its channel overview.
  void channelOverviewChanged();

 public slots:
  // Only "save" and "exit" leave the window.
  void reject() override {}

 private:
  void ShowPicture();
  void ShowAddress();
  void ShowGroup();
  void ShowName();

  Show& show_;
  ParSetup core_;
  TFaderForm* fader_ = nullptr;
  QList<QPixmap> pictures_;
  QLabel* channelGroupLabel_;
  QLineEdit* edit1_;
  QLabel* image1_;
  LedButton* xButtonLed1_;
  LedButton* xButtonLed2_;
  DipAddress* dip_;
  std::array<QRadioButton*, 4> groups_{};
  QPushButton* save_;
  QPushButton* exit_;
  QPushButton* clear_;
};

}  // namespace vdj
