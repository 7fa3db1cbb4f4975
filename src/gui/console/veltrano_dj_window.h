// TVeltrano_DJ: the main window that hosts the console, fader, program editor and setup pages.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "engine/engine.h"
#include "engine/output_refresh.h"
#include "model/show.h"
#include "output/plugin_host.h"
#include "platform/high_res_timer.h"
#include "sound/show_beat_outputs.h"
#include "sound/sound_to_light.h"
#include "storage/settings.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QFrame;
class QTableWidget;
class QTimer;

namespace vdj {

class ConsoleMidiActions;
class RemoteConsole;
class RemoteServer;
class OscInput;
class MidiControlPage;
class SoundInput;
class TChannelOverviewPage;
class TColorDialogfrm;
class TFigurenDialogfrm;
class TKaleidoscopefrm;
class TRunLightEditor;
class TSamControl;
class TVisualiserControl;
class TDeviceSetupForm;
class TFogSetupForm;
class TFogTimeThread;
class TParsSetupForm;
class TSwitchSetupForm;
class TAudioAnalysisPage;
class TAudioCltDialogfrm;
class TBeatManForm;
class TControllerForm;
class TFaderForm;
class TGroupSetupForm;
class TInputDlgForm;
class TKonsole1Form;
class TOptionPage;

// Texts of the main window (English; the language issue adds German).
inline constexpr const char* IDS_1 = "save and exit project?";
inline constexpr const char* IDS_16 = "!!! no audio inputs available !!!";

QString WindowCaption();

class TVeltrano_DJ : public QWidget, private RefreshView {
  Q_OBJECT

 public:
  // What other parts of the program plug into the window's life cycle.
  struct Hooks {
    std::function<bool()> confirmClose;        // default: an OK/Cancel box with IDS_1
    std::function<void()> saveSettings;        // exit button: main and audio settings
    std::function<void()> saveProject;         // close: project record and library
    std::function<void(int)> advanceProgress;  // welcome window progress during creation
    std::function<void()> closeWelcome;        // ends the program
    std::function<void(const QString&)> warn;  // default: a warning box with an OK button
  };

  struct Options {
    bool frameless = true;               // settings "SplashScreen"
    bool rememberPosition = false;       // "window position notice"
    int framePosX = 10, framePosY = 10;  // "FramePosx", "FramePosY"
    std::string programDir;              // plug-ins come from its Plugin/; empty: none
    AudioSettings* audio = nullptr;      // section "AudioSetup"; the exit button writes it back; null: defaults
    SetupSettings* setup = nullptr;      // section "SetupSection"; the Option page changes it; null: defaults
    StartSettings* start = nullptr;      // the language lives here; null: defaults
    std::string libraryFile;             // the run light editor's "save" writes here; empty: no saving
    std::string settingsFile;            // MIDI "save" stores "MidiActive" here; empty: not stored
    std::string visualiserDir;           // where the visualiser library is looked for; empty: the shipped one
    std::string visualiserCode = "VTDJMV";
    std::string pluginGuardFile;         // notes the plug-in being loaded (see PluginHost); empty: none
  };

  TVeltrano_DJ(Show& show, Options options, QWidget* parent = nullptr);
  ~TVeltrano_DJ() override;

  void FormCreate();
  Hooks& hooks() { return hooks_; }
  Engine& engine() { return engine_; }
  PluginHost& plugins() { return plugins_; }
  HighResTimer& engineTimer() { return *engineTimer_; }
  HighResTimer& refreshTimer() { return *refreshTimer_; }
  int SetupPanelTop() const { return setupPanelTop_; }
  QString infoText() const;
  QPoint rememberedPosition() const { return rememberedPos_; }

  TKonsole1Form* console() const { return console_; }
  TFaderForm* faderWindow() const { return faderWindow_; }
  TControllerForm* programEditor() const { return programEditor_; }
  TBeatManForm* beatManager() const { return beatMan_; }
  TAudioAnalysisPage* audioPage() const { return audioPage_; }
  TOptionPage* optionPage() const { return optionPage_; }
  RemoteServer* remote() const { return remote_; }
  OscInput* oscInput() const { return osc_; }
  TDeviceSetupForm* deviceSetup() const { return deviceSetup_; }
  TParsSetupForm* parsSetup() const { return parsSetup_; }
  TFogSetupForm* fogSetup() const { return fogSetup_; }
  TSwitchSetupForm* switchSetup() const { return switchSetup_; }
  TRunLightEditor* runLightEditor() const { return runLight_; }
  TChannelOverviewPage* channelOverview() const { return overview_; }
  MidiControlPage* midiPage() const { return midiPage_; }
  TSamControl* sam() const { return sam_; }
  TKaleidoscopefrm* kaleidoscope() const { return kaleidoscope_; }
  TFigurenDialogfrm* figureDialog() const { return figureDialog_; }
  TColorDialogfrm* colourDialog() const { return colourDialog_; }
  TVisualiserControl* visualiser() const { return visualiser_.get(); }
  // Whether a set-up page is offered in the page list (0 Option .. 4 Midi Control).
  bool pageListed(int page) const;
  // After the welcome window is gone: the SAM window as the settings say.
  void ShowStartWindows();
  // Colours, knob style, display colour and background picture of a colour scheme, in all windows.
  void ApplyColourScheme(int scheme);
  void ApplyDisplayColour(int colour);
  TAudioCltDialogfrm* audioDialog() const { return audioDialog_; }
  SoundToLight& soundToLight() { return stl_; }
  SoundInput& soundInput() { return *sound_; }
  HighResTimer& analogLevelTimer() { return *analogTimer_; }
  QTimer& audioStreamTimer() { return *audioStreamTimer_; }
  // Whether the "Audio Analysis" page is offered in the page list.
  bool audioPageListed() const { return pageListed(1); }
  // Controls of the audio page, beat manager presets and the chosen input into the audio settings.
  void StoreAudioSettings();

  // The three views of the lower panel.
  bool faderWindowVisible() const;
  bool programEditorVisible() const;

 public slots:
  void FadeButtonClick();
  void XButtonGly2Click();
  void SetupButtonClick();
  void ExitButtonClick();
  void XButtonGly4Click();
  void XButtonGly1Click();
  void XButtonGly3Click();
  void ClearAnalyser();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void EngineTimerTimer();
  void RefreshTimerTimer();
  void FormClose();
  void Progress();
  void WaitProcessing(int ms);
  void BuildTopBar();
  void BuildPanels();
  void ApplySnap();
  void UpdateStatus();
  void LoadOutputPlugins();
  void FillPluginGrid();
  void BuildSound();
  void BuildSetupWindows();
  void BuildPages();
  void BuildMidi();
  void UpdateOscTip();
  void BuildRemote();
  void ReplacePage(int index, QWidget* page);
  void ListAudioInputs();
  void AudioStreamTimerTimer();
  void CHHighResTimer2Timer();
  void StartAudio();
  void StopAudio();

  // RefreshView: later issues route these to the program editor and fader window.
  bool ControllerVisible() const override { return programEditorVisible(); }
  void ShowLiveValue(int channel, int position) override;
  bool FaderVisible() const override { return faderWindowVisible(); }
  void SetFaderSlider(int slider, int value) override;
  void SetFaderMeter(int slider, int value, int parType) override;

  Show& show_;
  Options options_;
  Hooks hooks_;
  AudioSettings ownAudio_;
  AudioSettings& audio_;
  SetupSettings ownSetup_;
  SetupSettings& setup_;
  StartSettings ownStart_;
  StartSettings& start_;
  Engine engine_;
  PluginHost plugins_;
  HighResTimer* engineTimer_;
  HighResTimer* refreshTimer_;
  QTimer* snapTimer_;
  int setupPanelTop_ = 300;
  int topBarTop_ = 0;
  bool closing_ = false;
  bool closed_ = false;
  QPoint rememberedPos_;

  QLabel* infoLabel_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QFrame* topBar_ = nullptr;
  TKonsole1Form* console_ = nullptr;
  TFaderForm* faderWindow_ = nullptr;
  TControllerForm* programEditor_ = nullptr;
  TGroupSetupForm* groupSetup_ = nullptr;
  QFrame* setupPanel_ = nullptr;
  QListWidget* pageList_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QLabel* pageCaption_ = nullptr;
  QTableWidget* pluginGrid_ = nullptr;

  ShowBeatOutputs beatOut_;
  SoundToLight stl_;
  std::unique_ptr<SoundInput> sound_;
  TBeatManForm* beatMan_ = nullptr;
  TAudioAnalysisPage* audioPage_ = nullptr;
  TOptionPage* optionPage_ = nullptr;
  TDeviceSetupForm* deviceSetup_ = nullptr;
  TParsSetupForm* parsSetup_ = nullptr;
  TFogSetupForm* fogSetup_ = nullptr;
  TSwitchSetupForm* switchSetup_ = nullptr;
  std::unique_ptr<TFogTimeThread> fogThread_;
  TInputDlgForm* inputDialog_ = nullptr;
  TRunLightEditor* runLight_ = nullptr;
  TChannelOverviewPage* overview_ = nullptr;
  MidiControlPage* midiPage_ = nullptr;
  std::unique_ptr<ConsoleMidiActions> midiActions_;
  std::unique_ptr<RemoteConsole> remoteConsole_;
  RemoteServer* remote_ = nullptr;
  OscInput* osc_ = nullptr;
  QTimer* remoteHeldCheck_ = nullptr;  // releases a fog Go the network stopped holding
  QLabel* oscLabel_ = nullptr;         // OSC activity and its last sender
  QTimer* oscQuiet_ = nullptr;
  TSamControl* sam_ = nullptr;
  TKaleidoscopefrm* kaleidoscope_ = nullptr;
  TFigurenDialogfrm* figureDialog_ = nullptr;
  TColorDialogfrm* colourDialog_ = nullptr;
  // Unregisters itself from the engine: declared after it, so it goes first.
  std::unique_ptr<TVisualiserControl> visualiser_;
  TAudioCltDialogfrm* audioDialog_ = nullptr;
  HighResTimer* analogTimer_;
  QTimer* audioStreamTimer_;
  int streamTick_ = 0;
  QString statusMessage_;  // the console's rotating status message, shown in the top bar with a frame
  QString remoteMessage_;  // wrong PINs at the remote page, shown before any other message
};

}  // namespace vdj
