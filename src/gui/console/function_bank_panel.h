// The console's "Memory Bank": 24 function buttons, 5 bank buttons, the dot-matrix display and the function menu.
#pragma once

#include <QString>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>

#include "console/function_memories.h"

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QMimeData;
class QTimer;

namespace vdj {

class LedButton;
class TControllerForm;
class TFaderForm;
class TInputDlgForm;

// VrMatrixGroup1: two lines of dot-matrix text; dragging it onto a function button stores the show.
class DotMatrixDisplay : public QWidget {
  Q_OBJECT

 public:
  static const char* const kMimeType;

  explicit DotMatrixDisplay(QWidget* parent = nullptr);
  void setLines(const QString& line1, const QString& line2);
  QString line(int n) const { return n == 1 ? line1_ : line2_; }
  void setColours(const QColor& lit, const QColor& dark);
  // What a drag of the display carries.
  QMimeData* createMimeData() const;
  QSize sizeHint() const override { return {210, 44}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  QRectF DotRect(int x, int y) const;
  void RenderGrids();
  void RenderBits();

  QString line1_, line2_;
  QColor lit_{0xff, 0x9a, 0x1a}, dark_{0x3a, 0x22, 0x08};
  QImage bits_;  // one byte per dot of the text, lit above 100
  QPixmap darkGrid_, litGrid_;
  QSize gridSize_;
  QColor gridLit_, gridDark_;
  QPoint pressPos_;
  bool pressed_ = false;
};

// A function button that takes a drop of the display.
class FunctionButton;

class FunctionBankPanel : public QWidget {
  Q_OBJECT

 public:
  FunctionBankPanel(Show& show, GroupClocks& clocks, QWidget* parent = nullptr);
  ~FunctionBankPanel() override;

  FunctionMemories& core() { return core_; }

  // Operations of the main window and the MIDI control.
  void RecallFunction(int button);
  void RefreshFunctionCaptions();
  void SelectBank(int bank);
  void MoveMidiCursor(int op);
  void RecallMappedFunction(int n);
  void RecallMappedFunction(int n, int function) { core_.RecallMappedFunction(n, function); }
  void SetLanguage(Language lang) { core_.language = lang; }

  // Where a recall reaches the other windows.
  void SetControllerForm(TControllerForm* controller);
  void SetFaderForm(TFaderForm* fader);
  void SetInputDialog(TInputDlgForm* dialog) { inputDlg_ = dialog; }
  // The info line of the main window: status messages in red, centred, bold; its own text comes back after.
  void AttachInfoLabel(QLabel* label);
  QString statusTextShown() const { return statusShown_; }

  // Modal boxes; tests answer them directly.
  std::function<bool(const QString& question)> confirmHook;  // IDS_2, Yes = true
  std::function<int(QDialog& dialog)> execHook;               // default: dialog.exec()

  // One 80 ms display tick (DispTimerPrint).
  void DispTimerPrint();
  void StopTimers();

  // Handlers by control and event.
  void FButtonSelect(int button);
  void FButtonClea(int button, Qt::MouseButton mouse);
  void FBDragDrop(int button);
  void MemoryButtononClick(int bank);
  void RenameBankClick();
  void DeleteBankDataClick();
  void shiftto1Click();
  void paste1Click();
  void xButtonMidiControlClick();

  LedButton* functionButton(int b) const;
  LedButton* bankButton(int k) const { return memoryButtons_[static_cast<std::size_t>(k - 1)]; }
  LedButton* midiButton() const { return midiButton_; }
  DotMatrixDisplay* display() const { return display_; }
  QMenu* functionMenu() const { return popupMenu2_; }
  int menuButton() const { return menuTag_; }

  // Redraw buttons, bank LEDs and the MIDI button from the core.
  void Redraw();

 signals:
  // A status message to show, or an empty text when the info line returns to its normal text.
  void statusText(const QString& text);
  void midiInputsRequested(bool open);
  void midiSettingsEnabled(bool enabled);

 private:
  Show& show_;
  FunctionMemories core_;
  std::array<FunctionButton*, kFunctionButtons> buttons_{};
  std::array<LedButton*, kFunctionBanks> memoryButtons_{};
  LedButton* midiButton_ = nullptr;
  DotMatrixDisplay* display_ = nullptr;
  QMenu* popupMenu2_ = nullptr;
  QAction* clearBank_ = nullptr;
  QAction* saveBankData_ = nullptr;
  QAction* shiftto1_ = nullptr;
  QAction* paste1_ = nullptr;
  QTimer* displayTimer_ = nullptr;
  TInputDlgForm* inputDlg_ = nullptr;
  TInputDlgForm* ownInputDlg_ = nullptr;
  QLabel* infoLabel_ = nullptr;
  QString normalInfoText_;
  QString statusShown_;
  StatusRotation rotation_;
  int menuTag_ = 0;
};

}  // namespace vdj
