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

#include <filesystem>
#include <fstream>
#include <memory>

#include "console/startup.h"
#include "gui/editor/colour_dialog.h"
#include "gui/editor/controller_form.h"
#include "gui/widgets/cross_hair_panel.h"
#include "gui/widgets/dip_address.h"
#include "gui/widgets/led_button.h"
#include "platform/high_res_timer.h"
#include "storage/device_file.h"

using namespace vdj;

class ControllerFormTest : public QObject {
  Q_OBJECT

  static std::unique_ptr<Show> NewShow(int channels = 32) {
    // Uses the same startup path as the application. Slots 1 and 2 then get addresses 1 and 41 and
    // the given channel count, so slot 2's DIP switches should read 41.
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    for (int d = 1; d <= 2; ++d) {
      show->Project().DeviceSlots[d].DmxStart = 1 + 40 * (d - 1);
      show->Device(d).ChannelCount = channels;
    }
    return show;
  }
  // The program folder is the folder of the test binary, where the demo devices are looked for
  // under Device/.
  static std::string ProgramDir() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }
  // A fresh program folder with an empty Device/ below the test's temporary folder.
  static std::string TempDir(const char* name) {
    // VDJ_TEST_TMP overrides the system temporary folder. The named folder is wiped first so that
    // files left by an earlier run cannot satisfy a check.
    const QByteArray base = qgetenv("VDJ_TEST_TMP");
    const std::string dir = (base.isEmpty() ? std::filesystem::temp_directory_path().string() : base.toStdString()) + "/" + name + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "Device");
    return dir;
  }

  template <class T>
  static T* Child(QWidget& w, const char* name) {
    // A missing name aborts the whole run through qFatal, so renaming a widget stops every test
    // that uses it.
    auto* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("missing %s", name);
    return c;
  }
  static void Press(QWidget& w, const char* name) {
    // Press and release at (5,5), a point inside each button that is used.
    QTest::mousePress(Child<QWidget>(w, name), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(Child<QWidget>(w, name), Qt::LeftButton, {}, QPoint(5, 5));
  }

 private slots:
  void selectingAnotherDeviceResetsThePage() {
    auto show = NewShow();
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    // Each press of XButtonGly2 moves the channel page by one strip, so two presses give offset 2.
    Press(f, "XButtonGly2");
    Press(f, "XButtonGly2");
    QCOMPARE(f.core().ChannelPageOffset, 2);
    Child<QPushButton>(f, "DevButton1")->click();  // the same device keeps its page
    QCOMPARE(f.core().ChannelPageOffset, 2);
    // Choosing another device resets the offset to 0. The combo counts devices from index 0, so
    // device 2 is index 1, and the DIP switches show slot 2's address 41.
    Child<QPushButton>(f, "DevButton2")->click();
    QCOMPARE(show->Devices.CurrentDevice, 2);
    QCOMPARE(f.core().ChannelPageOffset, 0);
    QCOMPARE(Child<QComboBox>(f, "ComboBoxDevice")->currentIndex(), 1);
    QCOMPARE(Child<DipAddress>(f, "DipAddress")->address(), 41);
  }

  void strip1AtOffset12MovesChannel13() {
    auto show = NewShow();
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    // Twenty presses overshoot on purpose, and with 32 channels the offset stops at 12.
    for (int i = 0; i < 20; ++i) Press(f, "XButtonGly2");
    QCOMPARE(f.core().ChannelPageOffset, 12);
    // Pressing near the top of strip 1 (y=10) sets 255 on channel 1+12 = 13, both as target and as
    // manual value, and leaves channel 1 at 0.
    QTest::mousePress(Child<QWidget>(f, "DevSlider1"), Qt::LeftButton, {}, QPoint(16, 10));
    QCOMPARE(show->Devices.ChannelTarget[1][13], 255);
    QCOMPARE(show->Devices.ChannelManual[1][13], 255);
    QCOMPARE(show->Devices.ChannelTarget[1][1], 0);
    QCOMPARE(Child<QLabel>(f, "SLabel1")->text(), QStringLiteral("255"));
  }

  void eightChannelsDisableTheOtherStrips() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    // With 8 channels, strips 1 to 8 stay enabled and strip 9 onward is disabled. Nothing is left
    // to page to, so the offset stays 0.
    QVERIFY(Child<QWidget>(f, "DevSlider8")->isEnabled());
    QVERIFY(!Child<QWidget>(f, "DevSlider9")->isEnabled());
    Press(f, "XButtonGly2");
    QCOMPARE(f.core().ChannelPageOffset, 0);
  }

  void labelClickCyclesModeAndColour() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    // One press on the label sets channel 3 to mode 1. The new colour is checked through the
    // label's style sheet text.
    QTest::mousePress(Child<QLabel>(f, "SLabel3"), Qt::LeftButton);
    QCOMPARE(show->Devices.ChannelMode[1][3], 1);
    QVERIFY(Child<QLabel>(f, "SLabel3")->styleSheet().contains(QStringLiteral("#660000")));
  }

  void crossHairOnlyInBeatMode1_data() {
    // Each row gives a beat mode and whether a press on the cross-hair should write the two
    // channels.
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
    // Function codes 1 and 2 are the channels the edge checks below call Tilt and Pan.
    show->Device(1).Channel(1).Function = 1;
    show->Device(1).Channel(2).Function = 2;
    show->Devices.BeatMode[1] = static_cast<u8>(mode);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    auto* cross = Child<QWidget>(f, "fadenkreuz");
    // The press near the top-left corner writes targets only in beat mode 1. In the clock and
    // audio modes both channels stay 0.
    QTest::mousePress(cross, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(show->Devices.ChannelTarget[1][1] != 0, moves);
    QCOMPARE(show->Devices.ChannelTarget[1][2] != 0, moves);
    if (moves) {
      QVERIFY(show->Devices.ChannelTarget[1][1] < 20);   // left edge: low Tilt
      QVERIFY(show->Devices.ChannelTarget[1][2] > 235);  // top edge: high Pan
    }
  }

  void programModeStoresSlidersIntoTheStep() {
    auto show = NewShow(8);
    // The device is running in beat mode 2 beforehand. Entering program mode forces beat mode 1
    // and enables "step new".
    show->Project().DeviceSlots[1].Running = 1;
    show->Devices.BeatMode[1] = 2;
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    QTest::mousePress(Child<QWidget>(f, "ProgButton"), Qt::LeftButton);
    QVERIFY(show->Devices.ProgramMode);
    QCOMPARE(show->Devices.BeatMode[1], 1);
    QVERIFY(Child<QWidget>(f, "XButtonCopy")->isEnabled());
    // In program mode a slider press writes straight into step 1 of program 1, not only into the
    // target.
    QTest::mousePress(Child<QWidget>(f, "DevSlider4"), Qt::LeftButton, {}, QPoint(16, 10));
    QCOMPARE(show->Device(1).program(1).StepValue(1, 4), 255);
    Press(f, "XButtonCopy");  // "step new"
    // "step new" appends step 2 and moves to it, and the step label shows the number padded to
    // three digits.
    QCOMPARE(show->Devices.CurrentStep[1], 2);
    QCOMPARE(show->Device(1).program(1).StepCount, 2);
    QCOMPARE(Child<QLabel>(f, "LabelStep")->text(), QStringLiteral("002"));
    // "delete step" from the step menu, no question asked.
    Child<QMenu>(f, "PopupStepMenu")->findChild<QAction*>(QStringLiteral("delStep"))->trigger();
    QCOMPARE(show->Device(1).program(1).StepCount, 1);
    // After program mode ends, a press near the bottom of the slider (y=180) leaves the stored 255
    // in step 1.
    f.EndProgramMode(1);
    QVERIFY(!show->Devices.ProgramMode);
    QTest::mousePress(Child<QWidget>(f, "DevSlider4"), Qt::LeftButton, {}, QPoint(16, 180));
    QCOMPARE(show->Device(1).program(1).StepValue(1, 4), 255);
  }

  // Tilt, Pan and one colour group: every change made in program mode stays in its step.
  void programModeKeepsMarkerAndColourChanges() {
    auto show = NewShow(5);
    const int codes[] = {1, 2, 11, 12, 13};
    for (int c = 1; c <= 5; ++c) show->Device(1).Channel(c).Function = codes[c - 1];
    // Two steps exist beforehand, so STEP_Down goes from step 1 to step 2, and later from step 2
    // wraps back to step 1.
    show->Device(1).mutableProgram(1).StepCount = 2;
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    QTest::mousePress(Child<QWidget>(f, "ProgButton"), Qt::LeftButton);
    Press(f, "STEP_Down");  // step 2
    QCOMPARE(show->Devices.CurrentStep[1], 2);
    // Drag the marker to the lower right with the left button held.
    auto* cross = Child<QWidget>(f, "fadenkreuz");
    // The drag runs from (65,65) to (110,115) and ends with tilt above 180 and pan below 60, which
    // are the values step 2 must keep.
    QTest::mousePress(cross, Qt::LeftButton, {}, QPoint(65, 65));
    QTest::mouseMove(cross, QPoint(110, 115));
    QTest::mouseRelease(cross, Qt::LeftButton, {}, QPoint(110, 115));
    const int tilt = show->Devices.ChannelTarget[1][1], pan = show->Devices.ChannelTarget[1][2];
    QVERIFY(tilt > 180);
    QVERIFY(pan < 60);
    // Pick pure red for colour group 1, then close the picker.
    TColorDialogfrm picker(f);
    QVERIFY(picker.Prepare(1));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTest::mouseClick(Child<QWidget>(picker, "ImageButton2"), Qt::LeftButton, {}, QPoint(5, 5));
    QPoint red(-1, -1);
    // Finds the top-most, then left-most, pure red pixel and stops scanning once it is found.
    for (int y = 0; y < picker.palette().height() && red.x() < 0; ++y)
      for (int x = 0; x < picker.palette().width(); ++x)
        if (picker.palette().pixelColor(x, y) == QColor(255, 0, 0)) {
          red = {x, y};
          break;
        }
    QVERIFY(red.x() >= 0);
    QTest::mousePress(Child<QWidget>(picker, "ImgSatPalette"), Qt::LeftButton, {}, red);
    QTest::mouseRelease(Child<QWidget>(picker, "ImgSatPalette"), Qt::LeftButton, {}, red);
    QTest::mousePress(Child<QWidget>(picker, "XButtonGly5"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(Child<QWidget>(picker, "XButtonGly5"), Qt::LeftButton, {}, QPoint(5, 5));
    // Step away and back: the step brings the new values, not the old ones.
    Press(f, "STEP_Down");
    QCOMPARE(show->Devices.CurrentStep[1], 1);
    Press(f, "STEP_Up");
    QCOMPARE(show->Devices.CurrentStep[1], 2);
    const Program& p = show->Device(1).program(1);
    QCOMPARE(int(p.StepValue(2, 1)), tilt);
    QCOMPARE(int(p.StepValue(2, 2)), pan);
    QCOMPARE(int(p.StepValue(2, 3)), 255);
    QCOMPARE(int(p.StepValue(2, 4)), 0);
    QCOMPARE(int(show->Devices.ChannelTarget[1][1]), tilt);
    QCOMPARE(int(show->Devices.ChannelTarget[1][3]), 255);
    // The strip label shows tilt padded with zeros to three digits, so 7 would read "007".
    QCOMPARE(Child<QLabel>(f, "SLabel1")->text(), QStringLiteral("%1").arg(tilt, 3, 10, QLatin1Char('0')));
    QCOMPARE(int(p.StepValue(1, 1)), 0);  // step 1 untouched
  }

  // A stopped device never plays its step, so the marker has only the step's values to show.
  void markerShowsTheStoredStep() {
    auto show = NewShow(3);
    const int codes[] = {1, 2, 11};
    for (int c = 1; c <= 3; ++c) show->Device(1).Channel(c).Function = codes[c - 1];
    Program& p = show->Device(1).mutableProgram(1);
    p.StepCount = 2;
    // Step 2 holds Tilt 200, Pan 40 and red 180. Slot 1 is stopped, so only loading the step can
    // move the marker.
    p.StepValue(2, 1) = 200;  // Tilt
    p.StepValue(2, 2) = 40;   // Pan
    p.StepValue(2, 3) = 180;  // red of colour group 1
    show->Project().DeviceSlots[1].Running = 0;
    TControllerForm f(*show, nullptr, ProgramDir());
    // FormStartup builds the form the way it is at program start, instead of ShowDevice.
    f.FormStartup();
    auto* cross = static_cast<CrossHairPanel*>(Child<QWidget>(f, "fadenkreuz"));
    const CrossHairGeometry g{cross->width(), cross->height()};
    // The marker position comes from inverted values: 255-200 = 55 for the left edge and 255-40 =
    // 215 for the top, using the panel's current size.
    const QPoint stored(MarkerLeftFromValue(g, 255 - 200), MarkerTopFromValue(g, 255 - 40));
    QTest::mousePress(Child<QWidget>(f, "ProgButton"), Qt::LeftButton);
    Press(f, "STEP_Down");  // step 2
    QCOMPARE(show->Devices.CurrentStep[1], 2);
    QCOMPARE(cross->marker, stored);
    // The colour component at index 1 carries red 180 from step 2.
    QCOMPARE(int(f.core().ColourComponent[1]), 180);
    // Showing the device again keeps what is stored.
    Child<QPushButton>(f, "DevButton2")->click();
    Child<QPushButton>(f, "DevButton1")->click();
    QCOMPARE(cross->marker, stored);
    QCOMPARE(int(f.core().ColourComponent[1]), 180);
  }

  // Import, store and clear end program mode in the window as well as in the core.
  void importStoreAndClearEndProgramMode_data() {
    // Each row names the button that must end program mode and says whether ProgButton stays
    // enabled afterwards.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("progEnabled");
    QTest::newRow("import") << "XButtonOpen" << true;
    QTest::newRow("store") << "XButtonSave" << true;
    QTest::newRow("clear") << "XButtonGly3" << false;  // the slot is unpatched afterwards
  }
  void importStoreAndClearEndProgramMode() {
    QFETCH(QString, button);
    QFETCH(bool, progEnabled);
    const std::string dir = TempDir("vdj_ctl_import");
    auto show = NewShow(4);
    // A 4-channel definition is written to disk, and slot 1 points at it by a relative path with a
    // backslash, so import, store and clear all have a real file.
    auto def = std::make_unique<DeviceDefinition>();
    def->ChannelCount = 4;
    def->DeviceType.set("Test PAR");
    QVERIFY(WriteDeviceFile(dir + "Device/par.VTDJ", *def).ok);
    show->Project().DeviceSlots[1].DeviceFileName.set("Device\\par.VTDJ");
    TControllerForm f(*show, nullptr, dir);
    // The hooks stand in for message boxes and the file dialog. Every question is answered yes,
    // messages are dropped, and import always picks par.VTDJ.
    f.askHook = [](EditorTextId) { return true; };
    f.tellHook = [](EditorTextId, const QString&) {};
    f.importDialogHook = [&] { return QString::fromStdString(dir + "Device/par.VTDJ"); };
    f.ShowDevice();
    QTest::mousePress(Child<QWidget>(f, "ProgButton"), Qt::LeftButton);
    QVERIFY(show->Devices.ProgramMode);
    QVERIFY(Child<QWidget>(f, "XButtonCopy")->isEnabled());
    QTest::mouseClick(Child<QWidget>(f, button.toLatin1().constData()), Qt::LeftButton);
    // Program mode must end both in the core and in the window: the LED goes off and the step
    // buttons and the gradient control are disabled.
    QVERIFY(!show->Devices.ProgramMode);
    QVERIFY(!Child<LedButton>(f, "ProgButton")->ledOn());
    QVERIFY(!Child<QWidget>(f, "XButtonCopy")->isEnabled());
    QVERIFY(!Child<QWidget>(f, "XButtonEditor")->isEnabled());
    QVERIFY(!Child<QWidget>(f, "GradientCol1")->isEnabled());
    QCOMPARE(Child<QWidget>(f, "ProgButton")->isEnabled(), progEnabled);
    // A slider move afterwards no longer writes the step.
    if (progEnabled) {
      // A press at the top of strip 1 would write 255 into step 1 if program mode were still on,
      // so the step must stay 0.
      QTest::mousePress(Child<QWidget>(f, "DevSlider1"), Qt::LeftButton, {}, QPoint(16, 10));
      QCOMPARE(int(show->Device(1).program(1).StepValue(1, 1)), 0);
    }
    // A failed check returns before this cleanup, and the folder is then wiped by TempDir on the
    // next run.
    std::filesystem::remove_all(dir);
  }

  void importIntoAnUnpatchedSlotEnablesProg() {
    const std::string dir = TempDir("vdj_ctl_unpatched");
    auto show = NewShow(4);
    auto def = std::make_unique<DeviceDefinition>();
    def->ChannelCount = 3;
    QVERIFY(WriteDeviceFile(dir + "Device/dim.VTDJ", *def).ok);
    TControllerForm f(*show, nullptr, dir);
    // Slot 3 never had an address, so ProgButton starts disabled. Importing patches the slot at
    // address 1 and enables the button.
    f.SelectDevice(3);  // never patched
    QVERIFY(!Child<QWidget>(f, "ProgButton")->isEnabled());
    f.ImportDevice(QString::fromStdString(dir + "Device/dim.VTDJ"));
    QCOMPARE(show->Project().DeviceSlots[3].DmxStart, 1);
    QVERIFY(Child<QWidget>(f, "ProgButton")->isEnabled());
    std::filesystem::remove_all(dir);
  }

  void refusedDeviceFileShowsTheMessageAlone() {
    const std::string dir = TempDir("vdj_ctl_refused");
    auto show = NewShow(4);
    TControllerForm f(*show, nullptr, dir);
    QStringList told;
    f.tellHook = [&](EditorTextId, const QString& text) { told << text; };
    // A zlib stream whose maker text is wrong.
    {
      auto def = std::make_unique<DeviceDefinition>();
      std::vector<std::uint8_t> content = BuildDeviceContent(*def, "now");
      // Byte 15 is changed after the content is built. qCompress puts a four-byte length in front
      // of the zlib stream, and the write skips those four bytes so the file holds the bare
      // stream.
      content[15] = 'X';
      const QByteArray packed = qCompress(QByteArray(reinterpret_cast<const char*>(content.data()), qsizetype(content.size())), 9);
      std::ofstream(dir + "Device/other.VTDJ", std::ios::binary).write(packed.constData() + 4, packed.size() - 4);
    }
    f.ImportDevice(QString::fromStdString(dir + "Device/other.VTDJ"));
    // The refused file must produce exactly one message, with this text and no follow-up notice.
    QCOMPARE(told, QStringList{QStringLiteral("Error!!! (not right file)")});
    std::filesystem::remove_all(dir);
  }

  void programQuestionsGoThroughTheHook() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    QList<EditorTextId> told;
    f.tellHook = [&](EditorTextId id, const QString&) { told << id; };
    f.ShowDevice();
    // CopyPrg from the program menu reports through tellHook with IDS_5 rather than a message box,
    // and the id must arrive exactly once.
    Child<QMenu>(f, "PopupProgMenu")->findChild<QAction*>(QStringLiteral("CopyPrg"))->trigger();
    QCOMPARE(told, QList<EditorTextId>{EditorTextId::IDS_5});
  }

  void tempoAndStepTimeBoxes() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    auto* tempo = Child<QLineEdit>(f, "MaskEditTimer");
    // 500.0 is above the range and is clamped to 350.0. DeviceBpm10 holds tenths, so the stored
    // value is 3500.
    tempo->setText(QStringLiteral("500.0"));
    emit tempo->editingFinished();
    QCOMPARE(tempo->text(), QStringLiteral("350.0"));
    QCOMPARE(show->Devices.DeviceBpm10, 3500);
    // Every typed digit sets the clock at once, without Enter; a clamped value shows at once.
    tempo->setFocus();
    tempo->setCursorPosition(0);
    // Typing "09" at the start overwrites the first two digits, giving 090.0, which is 900 tenths.
    // It is applied to both the device and the clock without editingFinished.
    QTest::keyClicks(tempo, QStringLiteral("09"));
    QCOMPARE(tempo->text(), QStringLiteral("090.0"));
    QCOMPARE(show->Devices.DeviceBpm10, 900);
    QCOMPARE(f.core().Clock.Bpm10, 900);
    tempo->setCursorPosition(0);
    // "00" over "090.0" asks for 000.0, which is raised to the slowest tempo 002.0, that is 20
    // tenths.
    QTest::keyClicks(tempo, QStringLiteral("00"));
    QCOMPARE(tempo->text(), QStringLiteral("002.0"));  // 0020, the slowest tempo
    QCOMPARE(show->Devices.DeviceBpm10, 20);
    auto* speed = Child<QLineEdit>(f, "MaskEditSpeed");
    speed->setFocus();
    speed->selectAll();
    // Six zeros in the speed box ask for 0, which is raised to 25 and shown as 00:00.25.
    QTest::keyClicks(speed, QStringLiteral("000000"));
    QCOMPARE(show->Project().DeviceSlots[1].Speed, 25);
    QCOMPARE(speed->text(), QStringLiteral("00:00.25"));
  }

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
    // ButtonDown3 lowers the address from 1 to 0, which leaves the slot unpatched.
    QTest::mousePress(Child<QWidget>(f, "ButtonDown3"), Qt::LeftButton);
    QCOMPARE(show->Project().DeviceSlots[1].DmxStart, 0);
    // Each of the three changes, two switches and one press of the down button, emits patchChanged
    // once.
    QCOMPARE(patched.count(), 3);
    QTest::mousePress(Child<QWidget>(f, "ButtonDevMan"), Qt::LeftButton);
    QCOMPARE(show->Project().DeviceSlots[1].Running, 0);  // no address, no running
  }

  void beatInCyclesOutsideProgramModeOnly() {
    auto show = NewShow(8);
    TControllerForm f(*show, nullptr, ProgramDir());
    f.ShowDevice();
    // Outside program mode one press moves beat mode to 2 and lights the LED. Entering program
    // mode sets mode 1, and from then on the beat button leaves it at 1.
    auto* beat = Child<LedButton>(f, "XButtonBeatStatus");
    QTest::mousePress(beat, Qt::LeftButton);
    QCOMPARE(show->Devices.BeatMode[1], 2);
    QVERIFY(beat->ledOn());
    QTest::mousePress(Child<QWidget>(f, "ProgButton"), Qt::LeftButton);
    QCOMPARE(show->Devices.BeatMode[1], 1);
    QTest::mousePress(beat, Qt::LeftButton);
    QCOMPARE(show->Devices.BeatMode[1], 1);
  }

  void dockedLookWithTheMovingHead() {
    // Slot 1 starts with no channels, and the imported demo file supplies them.
    auto show = NewShow(0);
    show->Project().DeviceSlots[1].Running = 1;
    TControllerForm f(*show, nullptr, ProgramDir());
    f.resize(1280, 280);
    const std::string file = ProgramDir() + "Device/moving_head.VTDJ";
    // The demo device file is built separately, so without it the test is skipped rather than
    // failed.
    if (!QFile::exists(QString::fromStdString(file))) QSKIP("demo devices not built");
    f.ImportDevice(QString::fromStdString(file));
    QVERIFY(show->Device(1).ChannelCount > 0);
    // Import stores the path relative to the program folder, with a backslash separator.
    QCOMPARE(show->Project().DeviceSlots[1].DeviceFileName.str(), std::string("Device\\moving_head.VTDJ"));
    ControllerStartup(*show);
    f.FormStartup();
    // Live values for channels 1 to 12 follow 255 - (c*19) mod 256. For example, channel 1 shows
    // 236 and channel 12 shows 255-228 = 27.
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

// QTEST_MAIN supplies main and the application object. The .moc include is needed for the Q_OBJECT
// class in this .cpp.
QTEST_MAIN(ControllerFormTest)
#include "controller_form_test.moc"
