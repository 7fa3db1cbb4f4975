// TControllerForm: the device slot editor docked below the console (patch, channels, Tilt/Pan, tempo, programs).
#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/device_loading.h"
#include "editor/program_editor.h"
#include "model/show.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QSlider;
class QToolButton;

namespace vdj {

class DipAddress;
class Fader;
class HighResTimer;
class Lamp;
class LedButton;
class CrossHairPanel;
class Swatch;

class TControllerForm : public QWidget, public DeviceSlotTarget {
  Q_OBJECT

 public:
  // `programDir` ends with '/': device files are found and stored below it.
  TControllerForm(Show& show, QWidget* parent = nullptr, std::string programDir = {});
  ~TControllerForm() override;

  void setProgramDir(std::string dir) { programDir_ = std::move(dir); }
  const std::string& programDir() const override { return programDir_; }
  void setLanguage(Language lang) { lang_ = lang; }
  ProgramEditor& core() override { return core_; }
  HighResTimer& DeviceClockTimer() { return *clockTimer_; }

  // Questions and messages; tests replace the boxes.
  std::function<bool(EditorTextId)> askHook;
  std::function<void(EditorTextId, const QString&)> tellHook;
  std::function<QString()> importDialogHook;  // returns the chosen file or nothing

  // Creation's last step: ShowDevice, the cross-hair applied, the device clock enabled.
  void FormStartup();
  void ShowDevice();
  void ComboBoxDeviceSelect();
  void SelectDevice(int slot);  // a device button's click
  void ShowLiveValue(int channel, int position);
  void EndProgramMode(int enableProgButton);
  void SetDeviceTempo(int bpm10);
  // The "Auto Beat" box from the run state (a recalled function sets it).
  void ShowAutoBeat();
  void BeatTick(int bpm10);
  void StepOnClock(int source);  // the console's recall drives beat-mode-1 devices
  void ShowChannelValues();
  void SetChannelDisplay(int channel, int value);
  void ShowPositionLabels();
  void ResetColourPreviews();
  void RefreshColourPreviews();
  void ImportDevice(const QString& fsPath);
  // The current slot's DMX start address, as the address switches set it.
  void PatchAt(int address) override;
  // "Fixture library..." and "New device...": the windows that build a device file and load it.
  void OpenFixtureLibrary();
  void OpenNewDevice();
  // Writes `def` as `file` (after `replace` agreed when the file exists) and loads it into the
  // current slot; false with `error` empty when the user kept the old file.
  bool WriteAndLoadDevice(const DeviceDefinition& def, const std::string& file,
                          const std::function<bool(const std::string&)>& replace, std::string& error) override;

 signals:
  void faderWindowRequested();
  void deviceButtonsChanged();   // the fader window regroups its device buttons
  void patchChanged();           // the channel overview refreshes
  void colourPickerRequested(int group);
  void figureEditorRequested();
  void deviceSetupRequested(int slot, int channel);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void paintEvent(QPaintEvent*) override;

 private:
  class Prompt;
  EditorPrompt& prompt();
  void BuildLeft();
  void BuildStrips();
  void BuildRight();
  void BuildProgram();
  void AfterCore();  // redraw after a core operation
  void ShowStrips();
  void ShowLabelColours();
  void ShowBeatMode();
  void ShowBeatLamps();
  void ShowDimmer();
  void ShowSpeed();
  void ShowTempo(const std::string& digits);
  static QString TempoShown(const std::string& digits);
  void EndPatchedProgramMode();  // after import, store and clear
  void ShowImported();
  void ShowDeviceButtons();
  void ShowMenus();
  void UpdateSwatch(int g);
  void PlaceMarkerFromChannel(int channel);
  void PlaceMarker(int channel, int value);
  void ShowStoredLook();  // marker and swatches from the channels' set values
  void SliderChanged(int strip, int value);
  void ClockTimerTick();
  void ProgMode(bool enter);
  QPixmap ChannelPixmap(int channel) const;
  QString Text(EditorTextId id) const;

  Show& show_;
  ProgramEditor core_;
  std::string programDir_;
  Language lang_ = Language::English;
  std::unique_ptr<Prompt> prompt_;
  HighResTimer* clockTimer_ = nullptr;

  QPushButton* devButtons_[32] = {};
  QComboBox* combo_ = nullptr;
  DipAddress* dip_ = nullptr;
  LedButton* devMan_ = nullptr;
  QLabel* deviceImage_ = nullptr;
  QLabel* hint_ = nullptr;
  Fader* sliders_[20] = {};
  QLabel* slabels_[20] = {};
  QLabel* images_[20] = {};
  QLabel* numbers_[20] = {};
  QToolButton* pageLeft_ = nullptr;
  QToolButton* pageRight_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  CrossHairPanel* cross_ = nullptr;
  QSlider* zoomX_ = nullptr;
  QSlider* zoomY_ = nullptr;
  QLabel* zoomLabelX_ = nullptr;
  QLabel* zoomLabelY_ = nullptr;
  QCheckBox* xAxis_ = nullptr;
  QCheckBox* yAxis_ = nullptr;
  Swatch* swatches_[6] = {};
  QToolButton* dimmUp_ = nullptr;
  QToolButton* dimmDown_ = nullptr;
  QLabel* imageDimm_ = nullptr;
  LedButton* slowMode_ = nullptr;
  QLineEdit* speedEdit_ = nullptr;
  QLineEdit* tempoEdit_ = nullptr;
  QToolButton* setTime_ = nullptr;
  QCheckBox* autoTime_ = nullptr;
  QCheckBox* autoBeat_ = nullptr;
  LedButton* beatIn_ = nullptr;
  Lamp* beatLeds_[6] = {};
  QPushButton* sync_ = nullptr;
  QToolButton* toFader_ = nullptr;
  LedButton* progButton_ = nullptr;
  QLabel* labelPrg_ = nullptr;
  QLabel* labelStep_ = nullptr;
  QLabel* labelEnd_ = nullptr;
  QLabel* labelCount_ = nullptr;
  QPushButton* stepNew_ = nullptr;
  QPushButton* editor_ = nullptr;
  QToolButton* endDown_ = nullptr;
  QToolButton* endUp_ = nullptr;
  QMenu* progMenu_ = nullptr;
  QMenu* stepMenu_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* appendAction_ = nullptr;
  QAction* insStepAction_ = nullptr;
  QAction* subStepAction_ = nullptr;
  QAction* addStepAction_ = nullptr;
  std::vector<QPixmap> pictures_;  // channel pictures of the current device
  int picturesOf_ = 0;
  bool markerVisible_ = false;
};

}  // namespace vdj
