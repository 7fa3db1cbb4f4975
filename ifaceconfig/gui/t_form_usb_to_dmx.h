// The set-up window of the USB-DMX interface: pages, lists, faders and the byte protocol wiring.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "core/iface_protocol.h"
#include "core/iface_state.h"
#include "ftdi/tftdichip.h"

// Forward declarations are enough because the header holds only pointers to these controls; the
// .cpp files that use them include the full Qt headers, as test_hook.cpp does.
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace ifc {

// Where message boxes go: real boxes, or the test hook's JSON lines.
struct Messages {
  // Called for a notice; main.cpp fills it with an information box, and the test hook fills it
  // with a {"message": text} line.
  std::function<void(const QString&)> show;
  std::function<bool(const QString&)> ask;  // true for Yes
};

class TFormUSBtoDMX : public QMainWindow {
  Q_OBJECT
 public:
  using BackendFactory = std::function<std::unique_ptr<DeviceBackend>()>;

  // layer is kept by reference in layer_, so it must outlive the form; main.cpp declares it before
  // the form, so it is destroyed after it. makeBackend is stored in makeBackend_.
  TFormUSBtoDMX(FtdiEventLayer& layer, BackendFactory makeBackend, Messages messages);
  ~TFormUSBtoDMX() override;

  // Start-up; false when no interface could be opened (the program then ends).
  bool FormCreate();
  // True only while InterfaceChip holds a chip; nullptr means none is open.
  bool interfaceOpen() const { return InterfaceChip != nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildPages();
  QWidget* buildTitlePage();
  QWidget* buildSetupPage();
  QWidget* buildBlackOutPage();
  QWidget* buildFaderPanel();
  void fillLists();

  bool OpenInterface();
  void send(const Bytes& bytes);
  static void pause100ms();

  void HandleReceive(std::uint32_t bytes);
  void HandleDeviceError();
  void applySetupRecord(const SetupRecord& record);
  void applyBlackoutRecord(const BlackoutRecord& record);

  void RefreshFaders();
  void faderMoved(int n, int value);
  void showSlot();
  void addressChosen(int index);
  void valueChosen(int index);
  void timingChanged();
  void channelSetClicked(int index);
  void SendTiming();
  void ShowFrameRate();
  Timing currentTiming() const;
  std::uint8_t blackoutFlags() const;
  void blackoutChanged();
  void autoWatchdogToggled(bool on);
  void watchdogTick();
  void setLamp(bool red);
  void faderButtonClicked();
  void updateFaderPanel();

  // Set at construction.
  FtdiEventLayer& layer_;
  // Chosen in main.cpp: a serial backend for --port DEVICE, otherwise the libftdi1 USB backend.
  BackendFactory makeBackend_;
  Messages messages_;

  // Protocol state.
  std::unique_ptr<tftdichip> InterfaceChip;
  IfaceState state_;
  bool ReceiveDone = false;
  bool faderToggle_ = false;
  // Read through lampIsRed; the test hook reports it as red or maroon.
  bool lampRed_ = false;
  QTimer watchdogTimer_;

 public:
  // Controls, named as the window definition names them.
  QTabWidget* pages = nullptr;
  // Every control pointer stays null until the page builders set it. The test hook dereferences
  // Label5, LabelProgPos, Panel2, TrackBar2, statusRevision, pages and channelSetButtons directly,
  // so main.cpp attaches it only after FormCreate returned true.
  QWidget* pageTitle = nullptr;
  QWidget* pageSetup = nullptr;
  QWidget* pageBlackOut = nullptr;
  QComboBox* ComboReset = nullptr;
  QComboBox* ComboMake = nullptr;
  QComboBox* ComboMakeFrame = nullptr;
  QComboBox* ComboFrameWait = nullptr;
  QGroupBox* DMXChannelGroup = nullptr;
  // The test hook clicks its buttons by id and reads checkedId, which is -1 while no button is
  // checked.
  QButtonGroup* channelSetButtons = nullptr;
  QLabel* Label5 = nullptr;
  QCheckBox* CheckBox_BlackOut = nullptr;
  QCheckBox* CheckBox_Soft = nullptr;
  QCheckBox* CheckBox_BlachOut_Val = nullptr;
  QComboBox* ComboBoxTime = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLabel* Shape1 = nullptr;
  QLabel* LabelProgPos = nullptr;
  QPushButton* ButtonUP = nullptr;
  QPushButton* ButtonDown = nullptr;
  QComboBox* ComboBoxADR = nullptr;
  QComboBox* ComboBoxDAT = nullptr;
  QPushButton* ButtonWriteLightVal = nullptr;
  QPushButton* ButtonReadLightVal = nullptr;
  QPushButton* Button3 = nullptr;
  QFrame* Panel2 = nullptr;
  // One entry per slot, indexed 0 to kSlots - 1; the {} initialiser starts every pointer as null.
  std::array<QSlider*, kSlots> XTrackBar{};
  std::array<QLabel*, kSlots> FB{};
  std::array<QLabel*, kSlots> LB{};
  QSlider* TrackBar2 = nullptr;
  QLabel* statusRevision = nullptr;
  bool lampIsRed() const { return lampRed_; }
};

}  // namespace ifc
