// Base of the set-up windows: caption "+ + + + +", modal, centred on the main window, tiled background picture.
#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace vdj {

class DipAddress;

class SetupDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SetupDialog(QWidget* parent = nullptr);

  // The main window's background picture, shared by every set-up window.
  static void SetBackgroundPicture(const QPixmap& picture);
  static QPixmap BackgroundPicture();
  // A picture named as in the settings ("Bin\Image\IMG_Texture\1.bmp"), below the program folder.
  static QPixmap LoadBackgroundPicture(const QString& programDir, const QString& storedPath);
  // The same picture as a private copy for style sheets (which load by file name), so that what
  // they load is what was read inside the program folder. Empty when it cannot be read there.
  static QString BackgroundPictureCopy(const QString& programDir, const QString& storedPath);

  // Shows the window modally without blocking the caller (tests and the main loop alike).
  void OpenModal();
  // Takes the current colour scheme's style when it changed.
  void ApplyScheme();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  int scheme_ = -1;
};

// Tiles the main window's background picture over `w`; `veil` darkens it under windows whose
// texts stay light in every scheme. Nothing is drawn without a picture.
void PaintBackgroundPicture(QWidget* w, const QColor& veil = QColor());

// Small builders shared by the set-up windows.
QLabel* SetupCaption(const QString& text, QWidget* parent);
QLabel* SetupValueLabel(const char* name, QWidget* parent);
QPushButton* SetupButton(const char* name, const QString& text, QWidget* parent);
QString ThreeDigitText(int v);
// The DIP address picture with its caption as a row of `layout`; clicks go to the two handlers
// (the picture redraws itself by the same rule).
DipAddress* AddDipRow(QBoxLayout* layout, const QString& caption, QWidget* parent, std::function<void(int sw)> onSwitch,
                      std::function<void(int delta)> onArrow);
// Normal or highlight colours of a selection button.
void SetHighlighted(QPushButton* b, bool on);

}  // namespace vdj
