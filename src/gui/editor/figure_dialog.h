// TFigurenDialogfrm: the figure generator, a drawing pad of Tilt/Pan points over the current program.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/figure_generator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSpinBox;

namespace vdj {

class Fader;
class LedButton;
class TControllerForm;

class TFigurenDialogfrm : public QDialog {
  Q_OBJECT

 public:
  // `programDir` ends with '/': "reload" reads the device file below it.
  explicit TFigurenDialogfrm(TControllerForm& controller, QWidget* parent = nullptr, std::string programDir = {});
  ~TFigurenDialogfrm() override;

  void setProgramDir(std::string dir) { programDir_ = std::move(dir); }
  FigureEditor& core() { return core_; }

  // Questions and messages; tests replace the boxes.
  std::function<bool(EditorTextId)> askHook;
  std::function<void(EditorTextId)> tellHook;

  // The controller's "Editor" button: scans the device; false (and nothing shown) without Tilt and Pan.
  bool Prepare();
  // Prepare and, when it succeeds, show the window modally.
  void Open();

  void ListboxAktualisieren();
  void RedrawAll();
  const QImage& pointBitmap() const { return pointBitmap_; }

  // The pad's mouse events (pad coordinates), forwarded from the pad widget.
  void PadDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint p);
  void PadMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint p);
  void PadUp();

 protected:
  void hideEvent(QHideEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  class Pad;
  class Prompt;
  void Build();
  void BuildStrips();
  void AfterRefresh();  // the controller window shows the new step
  void ShowFigureControls();
  void ShowEditMode();
  void ShowStrips();
  void SelectItem(int item);
  QPixmap Picture(int index) const;

  TControllerForm& controller_;
  FigureEditor core_;
  std::string programDir_;
  std::unique_ptr<Prompt> prompt_;
  QImage pointBitmap_;
  QImage background_;
  std::vector<QPixmap> pictures_;
  bool updating_ = false;

  Pad* pad_ = nullptr;
  QListWidget* list_ = nullptr;
  LedButton* modeButtons_[4] = {};
  QCheckBox* textShow_ = nullptr;
  QLabel* labelPrg_ = nullptr;
  QLabel* labelX_ = nullptr;
  QLabel* labelY_ = nullptr;
  QComboBox* combo_ = nullptr;
  QLineEdit* stepsValue_ = nullptr;
  QSpinBox* upDown_ = nullptr;
  QScrollBar* bars_[4] = {};
  QLabel* barLabels_[4] = {};
  QPushButton* memory_ = nullptr;
  Fader* sliders_[kFigureStrips] = {};
  QLabel* fadeImages_[kFigureStrips] = {};
  QLabel* rangeImages_[kFigureStrips] = {};
  QLabel* sliderLabels_[kFigureStrips] = {};
};

}  // namespace vdj
