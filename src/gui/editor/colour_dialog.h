// TColorDialogfrm: the colour picker of the controller window's colour groups.
#pragma once

#include <QDialog>
#include <QImage>

#include "editor/colour_picker.h"

class QFrame;
class QLabel;
class QPushButton;

namespace vdj {

class LedButton;
class TControllerForm;

class TColorDialogfrm : public QDialog {
  Q_OBJECT

 public:
  explicit TColorDialogfrm(TControllerForm& controller, QWidget* parent = nullptr);
  ~TColorDialogfrm() override;

  ColourPicker& core() { return core_; }
  // The controller's swatch click: false (nothing shown) when the device lacks group g.
  bool Prepare(int g);
  // Prepare and show modally.
  void Open(int g);
  const QImage& palette() const { return palette_; }
  QPoint cursorCentre() const;

  // Palette mouse events (picture coordinates), forwarded from the palette widget.
  void PaletteDown(QPoint p);
  void PaletteMove(QPoint p);
  void PaletteUp() { core_.DragActive = false; }

 protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  class PaletteView;
  void ShowPalette(int n);
  void ShowColour();
  void ShowColourMarker();
  void ShowGroupLeds();
  void PickAt(QPoint p);
  void ForwardToController(const char* button);
  void Applied();  // the controller's swatches follow

  TControllerForm& controller_;
  ColourPicker core_;
  QImage palette_;
  PaletteView* view_ = nullptr;
  QFrame* cursor_ = nullptr;
  QLabel* colourPanel_ = nullptr;
  LedButton* groupButtons_[kColourGroups] = {};
  LedButton* paletteButtons_[5] = {};
  QLabel* stackPanels_[4] = {};
};

}  // namespace vdj
