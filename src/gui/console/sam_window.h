// TSAMfrm: the borderless, always-on-top picture that fades the main window out and in; TBlendThread does the fade.
#pragma once

#include <QPointer>
#include <QThread>
#include <QWidget>

#include <functional>
#include <string>

#include "storage/settings.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace vdj {

// One fade of the main window. The worker only counts and sleeps; each step is applied by a queued
// call on the UI thread, in order, before the thread's end notification.
class TBlendThread : public QThread {
  Q_OBJECT

 public:
  using Apply = std::function<void(int blendValue, int stepDirection)>;
  TBlendThread(QWidget* targetForm, QObject* applyOn, Apply apply, bool fadeIn, int blendValue);

  QWidget* TargetForm;
  bool FadeIn;
  int BlendValue;
  int StepDirection = 0;

 protected:
  void run() override;

 private:
  QObject* applyOn_;
  Apply apply_;
};

class TSAMfrm : public QWidget {
  Q_OBJECT

 public:
  // A top-level window without owner; mainWindow is the window it fades.
  explicit TSAMfrm(QWidget* mainWindow);
  ~TSAMfrm() override;  // stops a running fade

  QLabel* Image1;
  int Tag = 0;                // direction of the last completed fade: 1 in, 0 out
  int LastFadeDirection = 0;  // direction seen by the last applied step
  bool MainWasActive = false;
  int SamLeft = 10;
  int SamTop = 10;

  // The SAM picture; white pixels are see-through and take no clicks; the window takes its size.
  void SetPicture(const QPixmap& picture);
  void SetSamOpacity(int opacity);  // 0..255
  int SamOpacityValue() const { return samOpacity_; }
  // The main window's opacity 0..255 as last applied (it starts at 255).
  int MainOpacity() const { return mainOpacity_; }
  void StartFade(bool fadeIn);
  bool FadeRunning() const;
  // MIDI function 33.
  void ToggleMainFade();
  void ForceMainForeground();
  // "R": to (10, 10); the stored position keeps its values until the next press on the picture.
  void MoveHome();

 public slots:
  void ThreadEnd();

 signals:
  void stepApplied(int opacity, int direction);
  void fadeFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  void Image1MouseDown(QMouseEvent* e);
  void ApplyStep(int value, int direction);
  int SettleFade();

  QPointer<QWidget> main_;
  int mainOpacity_ = 255;
  int samOpacity_ = 255;
  bool trackMoves_ = false;
  bool manualDrag_ = false;
  QPoint dragOffset_;
  QPointer<TBlendThread> fade_;  // the newest fade; it deletes itself when it ends
};

// The SAM controls of the options page and the SAM window's life with the settings.
class TSamControl : public QObject {
  Q_OBJECT

 public:
  // Start-up steps: picture, SAM window, opacity, position (the settings are read, not yet written).
  TSamControl(QWidget* mainWindow, StartSettings& start, SetupSettings& setup, std::string programDir,
              QObject* parent = nullptr);
  ~TSamControl() override;

  // The options-page box: "SAM run", the transparency bar, "load image", "R" and the preview.
  QWidget* OptionsBox() const { return box_; }
  TSAMfrm* Sam() const { return sam_; }
  QCheckBox* SAM_CheckBox;
  QScrollBar* SamScrollbarValue;
  QPushButton* Button2;
  QPushButton* Button6;
  QLabel* Image1;  // preview

  // After the welcome window has finished: the check box takes SamVisible and its handler runs.
  void ApplySamVisible();
  // The SAM window on the screen and, at its first place, clear of the main window.
  void KeepClear();
  void ToggleMainFade() { sam_->ToggleMainFade(); }
  // Before the settings are written at exit.
  void StoreSettings();

  // The picture dialog; tests replace it. Returns the chosen file or an empty text.
  std::function<QString(const QString& folder)> pickImage;

  // The built-in picture shown when no SAM picture file exists.
  static QPixmap BuiltInPicture();

 signals:
  // The application's taskbar entry is hidden while the SAM window is on.
  void taskbarEntryChanged(bool shown);

 public slots:
  void SAM_CheckBoxClick();
  void SamScrollbarValueChange(int position);
  void Button2Click();
  void Button6Click();

 private:
  void LoadPicture(const QPixmap& picture);

  QPointer<QWidget> main_;
  StartSettings& start_;
  SetupSettings& setup_;
  std::string programDir_;
  std::string imagePath_;  // file system path of the SAM picture
  TSAMfrm* sam_;
  QPointer<QWidget> box_;  // placed on the options page, which may go first
};

// Shows or hides a top-level window's taskbar entry (a utility window has none).
void SetTaskbarEntryShown(QWidget* window, bool shown);

}  // namespace vdj
