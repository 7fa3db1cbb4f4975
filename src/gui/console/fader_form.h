// TFaderForm: 24 PAR slider strips and 16 device buttons with two pages, below the console.
#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <array>

#include "console/fader_strips.h"
#include "model/show.h"

class QLabel;
class QMenu;
class QPushButton;

namespace vdj {

class Fader;
class Lamp;
class LedButton;

class TFaderForm : public QWidget {
  Q_OBJECT

 public:
  TFaderForm(Show& show, QWidget* parent = nullptr);

  FaderStrips& strips() { return strips_; }
  // The PAR picture list (index = ParType); the strips redraw.
  void SetParPictures(const QList<QPixmap>& pictures);
  // Label modes from the settings ("LabelDataTyp", "LabelDataCol").
  void SetLabelModes(bool byteMode, bool colourMode);

  void RefreshStrips();
  // Texts built by the core, after a language switch.
  void RefreshTexts() {
    DrawDeviceButtons();
    RefreshStrips();
  }
  void RefreshBandCaptions();
  void RefreshManualLamps();
  void ShowStripLevel(int i, int faderValue, int labelValue);
  void ShowLevelLabel(int i, int parType, int v);
  void PreviewStrip(int i, int address, int group, int parType);
  void SaveScene(int blackout);
  void LoadScene(int blackout);
  void ShowDeviceLamp(int slot);

  // The 20 ms output refresh.
  void SetSliderFromEngine(int slider, int value);
  void SetMeter(int slider, int value, int parType);

 signals:
  void parSetupRequested(int slider);    // left click on a PAR picture
  void controllerRequested(int slot);    // right click on a device button
  void deviceRunningChanged(int slot);   // the controller's on/off button follows
  void labelModesChanged(bool byteMode, bool colourMode);  // saved with the settings

 private:
  struct Strip {
    QLabel* image = nullptr;
    QLabel* address = nullptr;
    Lamp* lamp = nullptr;
    Fader* fader = nullptr;
    QLabel* level = nullptr;
    LedButton* manual = nullptr;
    QPushButton* flash = nullptr;
    // What the level label shows, so that an unchanged level costs nothing.
    std::string levelText;
    unsigned levelBack = ~0u, levelFore = ~0u;
    int background = -1;  // the group whose colour the strip has; a new style sheet re-polishes all of it
  };
  bool eventFilter(QObject* watched, QEvent* e) override;
  void DrawStrip(int i);
  void DrawLevel(int i);
  void DrawDeviceButtons();
  QPixmap PictureFor(int parType) const;

  Show& show_;
  FaderStrips strips_;
  QList<QPixmap> pictures_;
  std::array<Strip, kSliders> strip_{};
  std::array<LedButton*, 16> devButtons_{};
  QLabel* label1_ = nullptr;
  QMenu* popupMenu1_ = nullptr;
  QAction* color1_ = nullptr;
  QAction* n02551_ = nullptr;
};

}  // namespace vdj
