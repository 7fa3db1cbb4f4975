// Controller window wiring: device selection and paging, channel sliders, cross-hair, program mode, the docked look.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QToolButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "console/startup.h"
#include "gui/controller_form.h"
#include "gui/widgets/dip_address.h"
#include "gui/widgets/led_button.h"
#include "platform/high_res_timer.h"

using namespace vdj;

// Tests of TControllerForm that act on its child widgets by object name, each on a fresh Show and
// checking the resulting values in show->Devices and the project.
class ControllerFormTest : public QObject {
  Q_OBJECT

  static std::unique_ptr<Show> NewShow(int channels = 32) {
    // The show gets a default project, a group and program library, and the startup state before
    // its slots are patched.
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    // Slots 1 and 2 start at DMX 1 + 40 × (d − 1), that is 1 and 41, and both get the given
    // channel count.
    for (int d = 1; d <= 2; ++d) {
      show->Project().DeviceSlots[d].DmxStart = 1 + 40 * (d - 1);
      show->Device(d).ChannelCount = channels;
    }
    return show;
  }
  // The form is given the test binary's folder, with a trailing slash, as its program folder.
  static std::string ProgramDir() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }

  template <class T>
  static T* Child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(QString::fromLatin1(name));
    // A missing widget stops the whole run with its name, rather than letting a null pointer crash
    // a later step.
    if (!c) qFatal("missing %s", name);
    return c;
  }
  // Sends a full left press and release at (5, 5) to the named widget.
  static void Press(QWidget& w, const char* name) {
    QTest::mousePress(Child<QWidget>(w, name), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(Child<QWidget>(w, name), Qt::LeftButton, {}, QPoint(5, 5));
  }

 private slots:
  // Each press of XButtonGly2 moves the channel page by one; choosing the shown device again keeps
  // the page, while another device resets it to 0.
  void selectingAnotherDeviceResetsThePage() {
    auto show = NewShow();
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    Press(f, "XButtonGly2");
    Press(f, "XButtonGly2");
    QCOMPARE(f.core().ChannelPageOffset, 2);
    Child<QPushButton>(f, "DevButton1")->click();  // the same device keeps its page
    QCOMPARE(f.core().ChannelPageOffset, 2);
    Child<QPushButton>(f, "DevButton2")->click();
    QCOMPARE(show->Devices.CurrentDevice, 2);
    QCOMPARE(f.core().ChannelPageOffset, 0);
    QCOMPARE(Child<QComboBox>(f, "ComboBoxDevice")->currentIndex(), 1);
    // The address of slot 2 is 41, as set in NewShow.
    QCOMPARE(Child<DipAddress>(f, "DipAddress")->address(), 41);
  }

  // Twenty presses with 32 channels stop at offset 12, so strip 1 then drives channel 1 + 12 = 13.
  void strip1AtOffset12MovesChannel13() {
    auto show = NewShow();
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    for (int i = 0; i < 20; ++i) Press(f, "XButtonGly2");
    QCOMPARE(f.core().ChannelPageOffset, 12);
    // A press near the top of the slider gives the full value 255, written both to the target and
    // to the manual value.
    QTest::mousePress(Child<QWidget>(f, "DevSlider1"), Qt::LeftButton, {}, QPoint(16, 10));
    QCOMPARE(show->Devices.ChannelTarget[1][13], 255);
    QCOMPARE(show->Devices.ChannelManual[1][13], 255);
    // The channel that strip 1 shows at offset 0 stays untouched.
    QCOMPARE(show->Devices.ChannelTarget[1][1], 0);
    QCOMPARE(Child<QLabel>(f, "SLabel1")->text(), QStringLiteral("255"));
  }

  // With 8 channels only strips 1 to 8 are enabled, and paging stays at 0 because every channel is
  // already shown.
  void eightChannelsDisableTheOtherStrips() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    QVERIFY(Child<QWidget>(f, "DevSlider8")->isEnabled());
    QVERIFY(!Child<QWidget>(f, "DevSlider9")->isEnabled());
    Press(f, "XButtonGly2");
    QCOMPARE(f.core().ChannelPageOffset, 0);
  }

  void labelClickCyclesModeAndColour() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    // Clicking a channel's label moves its mode to 1 and colours the label with #660000.
    QTest::mousePress(Child<QLabel>(f, "SLabel3"), Qt::LeftButton);
    QCOMPARE(show->Devices.ChannelMode[1][3], 1);
    QVERIFY(Child<QLabel>(f, "SLabel3")->styleSheet().contains(QStringLiteral("#660000")));
  }

  // Only beat mode 1, by hand, lets the cross-hair move channels; modes 2 and 3 leave them at 0.
  void crossHairOnlyInBeatMode1_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("moves");
    QTest::newRow("by hand") << 1 << true;
    QTest::newRow("clock") << 2 << false;
    QTest::newRow("audio") << 3 << false;
  }
  void crossHairOnlyInBeatMode1() {
    QFETCH(int, mode);
    QFETCH(bool, moves);
    auto show = NewShow(4);
    // Channel 1 and channel 2 get functions 1 and 2, so the cross-hair has two axes to drive.
    show->Device(1).Channel(1).Function = 1;
    show->Device(1).Channel(2).Function = 2;
    show->Devices.BeatMode[1] = static_cast<u8>(mode);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    auto* cross = Child<QWidget>(f, "fadenkreuz");
    // A press at (3, 3), close to the top-left corner, pushes both axes to their extremes, which
    // the range checks below rely on.
    QTest::mousePress(cross, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(show->Devices.ChannelTarget[1][1] != 0, moves);
    QCOMPARE(show->Devices.ChannelTarget[1][2] != 0, moves);
    if (moves) {
      QVERIFY(show->Devices.ChannelTarget[1][1] < 20);   // left edge: low Tilt
      QVERIFY(show->Devices.ChannelTarget[1][2] > 235);  // top edge: high Pan
    }
  }

  // The slot is running in beat mode 2 before program mode; entering program mode forces beat mode
  // 1 and enables step editing.
  void programModeStoresSlidersIntoTheStep() {
    auto show = NewShow(8);
    show->Project().DeviceSlots[1].Running = 1;
    show->Devices.BeatMode[1] = 2;
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    QTest::mousePress(Child<QWidget>(f, "ProgButton"), Qt::LeftButton);
    QVERIFY(show->Devices.ProgramMode);
    QCOMPARE(show->Devices.BeatMode[1], 1);
    QVERIFY(Child<QWidget>(f, "XButtonCopy")->isEnabled());
    QTest::mousePress(Child<QWidget>(f, "DevSlider4"), Qt::LeftButton, {}, QPoint(16, 10));
    // In program mode the slider's value goes into step 1, channel 4 of program 1.
    QCOMPARE(show->Device(1).program(1).StepValue(1, 4), 255);
    Press(f, "XButtonCopy");  // "step new"
    QCOMPARE(show->Devices.CurrentStep[1], 2);
    QCOMPARE(show->Device(1).program(1).StepCount, 2);
    // The step label is padded to three digits.
    QCOMPARE(Child<QLabel>(f, "LabelStep")->text(), QStringLiteral("002"));
    // "delete step" from the step menu, no question asked.
    Child<QMenu>(f, "PopupStepMenu")->findChild<QAction*>(QStringLiteral("delStep"))->trigger();
    QCOMPARE(show->Device(1).program(1).StepCount, 1);
    // After program mode ends, a press lower on the same slider leaves the stored step value at
    // 255, so outside program mode sliders do not write into the step.
    f.EndProgramMode(1);
    QVERIFY(!show->Devices.ProgramMode);
    QTest::mousePress(Child<QWidget>(f, "DevSlider4"), Qt::LeftButton, {}, QPoint(16, 180));
    QCOMPARE(show->Device(1).program(1).StepValue(1, 4), 255);
  }

  // tellHook catches the message a dialog would show, so copying a program reports exactly one
  // IDS_5 message and no window opens.
  void programQuestionsGoThroughTheHook() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    QList<EditorTextId> told;
    f.tellHook = [&](EditorTextId id, const QString&) { told << id; };
    f.ShowDevice();
    Child<QMenu>(f, "PopupProgMenu")->findChild<QAction*>(QStringLiteral("CopyPrg"))->trigger();
    QCOMPARE(told, QList<EditorTextId>{EditorTextId::IDS_5});
  }

  // A tempo of 500.0 is set back to 350.0 and stored in tenths, 3500; typing all zeros into the
  // step time ends at 25, not 0, shown as 00:00.25.
  void tempoAndStepTimeBoxes() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    auto* tempo = Child<QLineEdit>(f, "MaskEditTimer");
    tempo->setText(QStringLiteral("500.0"));
    emit tempo->editingFinished();
    QCOMPARE(tempo->text(), QStringLiteral("350.0"));
    QCOMPARE(show->Devices.DeviceBpm10, 3500);
    auto* speed = Child<QLineEdit>(f, "MaskEditSpeed");
    speed->setFocus();
    speed->selectAll();
    QTest::keyClicks(speed, QStringLiteral("000000"));
    QCOMPARE(show->Project().DeviceSlots[1].Speed, 25);
    QCOMPARE(speed->text(), QStringLiteral("00:00.25"));
  }

  // Slot 1 starts at address 1; DIP10 gives 512, DIP1 brings it back to 1, and ButtonDown3 lowers
  // it to 0, each change emitting patchChanged once.
  void dipSwitchesPatchTheSlot() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    QSignalSpy patched(&f, &TControllerForm::patchChanged);
    QTest::mouseClick(Child<QWidget>(f, "DIP10"), Qt::LeftButton);  // 1 + 512 -> 1
    QCOMPARE(show->Project().DeviceSlots[1].DmxStart, 512);
    QCOMPARE(Child<QLabel>(f, "DMXAdrLabel")->text(), QStringLiteral("512"));
    QTest::mouseClick(Child<QWidget>(f, "DIP1"), Qt::LeftButton);
    QCOMPARE(show->Project().DeviceSlots[1].DmxStart, 1);
    QTest::mousePress(Child<QWidget>(f, "ButtonDown3"), Qt::LeftButton);
    QCOMPARE(show->Project().DeviceSlots[1].DmxStart, 0);
    QCOMPARE(patched.count(), 3);
    // With address 0 the device button leaves the slot not running.
    QTest::mousePress(Child<QWidget>(f, "ButtonDevMan"), Qt::LeftButton);
    QCOMPARE(show->Project().DeviceSlots[1].Running, 0);  // no address, no running
  }

  // Outside program mode the beat button moves the mode from 1 to 2 and lights its LED; in program
  // mode the mode stays at 1 when pressed.
  void beatInCyclesOutsideProgramModeOnly() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    auto* beat = Child<LedButton>(f, "XButtonBeatStatus");
    QTest::mousePress(beat, Qt::LeftButton);
    QCOMPARE(show->Devices.BeatMode[1], 2);
    QVERIFY(beat->ledOn());
    QTest::mousePress(Child<QWidget>(f, "ProgButton"), Qt::LeftButton);
    QCOMPARE(show->Devices.BeatMode[1], 1);
    QTest::mousePress(beat, Qt::LeftButton);
    QCOMPARE(show->Devices.BeatMode[1], 1);
  }

  // The slot starts with no channels, so every channel shown comes from the imported device file;
  // the test skips when that file was not built.
  void dockedLookWithTheMovingHead() {
    auto show = NewShow(0);
    show->Project().DeviceSlots[1].Running = 1;
    TControllerForm f(*show, nullptr, ProgramDir());
    f.resize(1280, 280);
    const std::string file = ProgramDir() + "Device/moving_head.VTDJ";
    if (!QFile::exists(QString::fromStdString(file))) QSKIP("demo devices not built");
    f.ImportDevice(QString::fromStdString(file));
    QVERIFY(show->Device(1).ChannelCount > 0);
    // The device file name is stored relative to the program folder, with a backslash.
    QCOMPARE(show->Project().DeviceSlots[1].DeviceFileName.str(), std::string("Device\\moving_head.VTDJ"));
    ControllerStartup(*show);
    f.FormStartup();
    // Sample live values 255 − (c × 19) mod 256: channel 1 gets 236, channel 12 gets 255 − 228 =
    // 27.
    for (int c = 1; c <= 12; ++c) f.ShowLiveValue(c, 255 - (c * 19) % 256);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(f.DeviceClockTimer().isEnabled());
    if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(dir));
      QVERIFY(f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/controller_form.png")));
    }
  }
};

QTEST_MAIN(ControllerFormTest)
#include "controller_form_test.moc"
