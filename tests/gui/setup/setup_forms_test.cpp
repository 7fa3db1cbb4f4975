// Device, PAR, fog and switch set-up windows: opened from their windows, controls reach the core and tables.
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

#include "console/startup.h"
#include "gui/editor/controller_form.h"
#include "gui/setup/device_setup_form.h"
#include "gui/console/fader_form.h"
#include "gui/setup/fog_setup_form.h"
#include "gui/console/konsole1_form.h"
#include "gui/setup/pars_setup_form.h"
#include "gui/setup/switch_setup_form.h"
#include "gui/widgets/dip_address.h"
#include "gui/widgets/led_button.h"
#include "setup/fog_time_thread.h"
#include "storage/device_file.h"

using namespace vdj;

namespace {

// Each test calls this for its own Show, so no project, library or console state carries over from
// one test to the next; the project and group program library are reset before the start-up runs
// on them.
std::unique_ptr<Show> NewShow() {
  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  NewGroupProgramLibrary(show->Library());
  ShowStartup(*show);
  return show;
}

// Searches the whole widget tree below w, not only direct children. A missing name stops the whole
// run through qFatal and names the widget, instead of failing later on a null pointer.
template <class T>
T* Child(QWidget& w, const QString& name) {
  auto* c = w.findChild<T*>(name);
  if (!c) qFatal("missing %s", qPrintable(name));
  return c;
}

// Sends a press and then a release at the widget's centre, so handlers tied to either event fire.
// Tests pass the right button where a control must react to any button, or must ignore that one.
void MouseOn(QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
  QTest::mousePress(w, b, {}, w->rect().center());
  QTest::mouseRelease(w, b, {}, w->rect().center());
}

// A background picture like the textures of the program folder.
QPixmap Texture() {
  // A 48 by 48 dark tile with diagonal lines every 6 pixels, drawn from the top-left and the
  // bottom-right edges. The colour changes across the tile, so the tiling check in the switch test
  // compares pixels that differ.
  QPixmap p(48, 48);
  p.fill(QColor(0x26, 0x2a, 0x31));
  QPainter g(&p);
  g.setPen(QColor(0x3a, 0x40, 0x4a));
  for (int i = 0; i < 48; i += 6) g.drawLine(i, 0, 0, i);
  for (int i = 0; i < 48; i += 6) g.drawLine(47, i, i, 47);
  return p;
}

// Picture 0 is black and each later one has its own hue, (n * 37) % 360; for example, n = 4 gives
// hue 148. A change of picture index on a strip is then visible in screenshots.
QList<QPixmap> ParPictures(int count) {
  QList<QPixmap> list;
  for (int n = 0; n < count; ++n) {
    QPixmap p(40, 40);
    p.fill(n == 0 ? Qt::black : QColor::fromHsv((n * 37) % 360, 220, 230));
    list << p;
  }
  return list;
}

// Saves nothing unless VDJ_SCREENSHOT_DIR is set, so ordinary runs write no files.
void Shot(QWidget& w, const char* name) {
  const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR");
  if (!dir.isEmpty()) w.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
}

}  // namespace

class SetupFormsTest : public QObject {
  Q_OBJECT

 private slots:
  // Set once, before any form is built; the switch test reads it back to check the tiled margin.
  void initTestCase() { SetupDialog::SetBackgroundPicture(Texture()); }

  void deviceSetupOpensFromAChannelPictureInBeatModeOne() {
    auto show = NewShow();
    // Device 1 gets 6 channels. Channel 3 gets two named ranges: 0-127 with value 64 and 128-255
    // with value 200. The slot starts at DMX 1, program 1 and step 1 are current, and channel 3's
    // target is 10.
    DeviceDefinition& def = show->Device(1);
    def.ChannelCount = 6;
    ChannelDefinition& ch = def.Channel(3);
    ch.RangeCount = 2;
    ch.Ranges[1].From = 0, ch.Ranges[1].To = 127, ch.Ranges[1].Value = 64;
    ch.Ranges[2].From = 128, ch.Ranges[2].To = 255, ch.Ranges[2].Value = 200;
    SetChannelEntryName(ch, 1, "Shutter closed");
    SetChannelEntryName(ch, 2, "Strobe slow > fast");
    show->Project().DeviceSlots[1].DmxStart = 1;
    show->Devices.CurrentProgram[1] = 1;
    show->Devices.CurrentStep[1] = 1;
    show->Devices.ChannelTarget[1][3] = 10;
    QWidget main;
    main.resize(1000, 700);
    TControllerForm controller(*show, &main);
    controller.ShowDevice();
    TDeviceSetupForm form(*show, &main);
    form.AttachToController(controller);

    // In beat mode 2 a click on the channel picture must not open the form; only beat mode 1 does.
    show->Devices.BeatMode[1] = 2;
    MouseOn(Child<QLabel>(controller, QStringLiteral("Image3")));
    QVERIFY(!form.isVisible());
    show->Devices.BeatMode[1] = 1;
    MouseOn(Child<QLabel>(controller, QStringLiteral("Image3")));
    // QTRY because the form may be opened through the event loop rather than inside the click.
    QTRY_VERIFY(form.isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("+ + + + +"));
    QVERIFY(form.isModal());
    QCOMPARE(Child<QLabel>(form, QStringLiteral("LabelKanal"))->text(), QStringLiteral("Channel 3"));
    // The range value is zero-padded to three digits: 64 shows as "064".
    QCOMPARE(Child<QLabel>(form, QStringLiteral("DefChValueLabel"))->text(), QStringLiteral("064"));
    // The current target 10 lies in range 1 (0-127), so that range's name is shown.
    QCOMPARE(Child<QLabel>(form, QStringLiteral("Label6"))->text(), QStringLiteral("Shutter closed"));

    QSignalSpy values(&form, &TDeviceSetupForm::channelValueChanged);
    // A single move must emit exactly one change and write program 1, step 1, channel 3. Since 150
    // lies in range 2 (128-255), the name label switches to that range.
    Child<QScrollBar>(form, QStringLiteral("ScrollBar1"))->setValue(150);
    QCOMPARE(values.count(), 1);
    QCOMPARE(show->Device(1).program(1).StepValue(1, 3), 150);
    QCOMPARE(Child<QLabel>(form, QStringLiteral("ChValueLabel"))->text(), QStringLiteral("150"));
    QCOMPARE(Child<QLabel>(form, QStringLiteral("Label6"))->text(), QStringLiteral("Strobe slow > fast"));
    // This copies the current range's value (range 2, 200) into the channel target.
    Child<QPushButton>(form, QStringLiteral("Image2"))->click();
    QCOMPARE(show->Devices.ChannelTarget[1][3], 200);

    // Upper random bound first at 150, then the lower bar is raised to 200. The upper bar is
    // pushed to 201, one above the lower, and that value reaches both the label and RandomMax.
    Child<QScrollBar>(form, QStringLiteral("ScrollBar3"))->setValue(150);
    Child<QScrollBar>(form, QStringLiteral("ScrollBar2"))->setValue(200);
    QCOMPARE(Child<QScrollBar>(form, QStringLiteral("ScrollBar3"))->value(), 201);
    QCOMPARE(Child<QLabel>(form, QStringLiteral("VrLabel2"))->text(), QStringLiteral("201"));
    QCOMPARE(show->Project().DeviceSlots[1].ChannelPatch[3].RandomMax, 201);

    // The DIP switches write the patch's LinkSource directly and update the address label with it.
    MouseOn(Child<QWidget>(form, QStringLiteral("DIP1")));
    MouseOn(Child<QWidget>(form, QStringLiteral("DIP10")));
    QCOMPARE(show->Project().DeviceSlots[1].ChannelPatch[3].LinkSource, 512);
    QCOMPARE(Child<QLabel>(form, QStringLiteral("DMXAdrLabel"))->text(), QStringLiteral("512"));
    // "Down" moves to channel 4. It has no link source, so the label shows "000"; "Up" then
    // returns to channel 3.
    MouseOn(Child<QWidget>(form, QStringLiteral("ChButtonDown")));
    QCOMPARE(Child<QLabel>(form, QStringLiteral("LabelKanal"))->text(), QStringLiteral("Channel 4"));
    QCOMPARE(Child<QLabel>(form, QStringLiteral("DMXAdrLabel"))->text(), QStringLiteral("000"));
    MouseOn(Child<QWidget>(form, QStringLiteral("ChButtonUp")));
    Shot(form, "device_setup.png");
    // XButtonLED3 acts as OK: it emits okPressed once and hides the form.
    QSignalSpy ok(&form, &TDeviceSetupForm::okPressed);
    Child<QPushButton>(form, QStringLiteral("XButtonLED3"))->click();
    QCOMPARE(ok.count(), 1);
    QVERIFY(!form.isVisible());
  }

  void parsSetupPreviewsOnTheStripAndSaves() {
    auto show = NewShow();
    // Slider 4 is named "Front", with par type 3, DMX channel 20, group 1 and audio band 2. The
    // reset step later checks that the band is restored.
    SliderRecord& r = show->Project().Sliders[4];
    r.Name.set("Front");
    r.ParType = 3;
    r.DmxChannel = 20;
    r.Group = 1;
    show->Sliders.SliderAudioBand[4] = 2;
    QWidget main;
    main.resize(1200, 500);
    TFaderForm fader(*show, &main);
    // The fader and the form each get six pictures, so picture indices 0-5 are valid in both.
    fader.SetParPictures(ParPictures(6));
    fader.RefreshStrips();
    TParsSetupForm form(*show, &main);
    form.SetParPictures(ParPictures(6));
    form.AttachToFader(fader);
    // Only "save" may emit this, so the count must stay 0 through preview and exit.
    QSignalSpy overview(&form, &TParsSetupForm::channelOverviewChanged);

    // Clicking strip picture 4 opens the form on channel 4, loaded from Sliders[4].
    MouseOn(Child<QLabel>(fader, QStringLiteral("Image4")));
    QTRY_VERIFY(form.isVisible());
    QCOMPARE(Child<QLabel>(form, QStringLiteral("Channel_Group_Label"))->text(), QStringLiteral("Channel 4"));
    QCOMPARE(Child<QLineEdit>(form, QStringLiteral("Edit1"))->text(), QStringLiteral("Front"));
    MouseOn(Child<QWidget>(form, QStringLiteral("XButtonLED2")), Qt::RightButton);  // any button cycles
    // Raising the address from 20 to 30 and choosing group 3 change only the strip's preview,
    // while the record keeps DMX 20 until it is saved. The earlier right click moved the picture
    // from 3 to 4.
    MouseOn(Child<QWidget>(form, QStringLiteral("ButtonUp2")));
    Child<QRadioButton>(form, QStringLiteral("GoupCheckBox3"))->click();
    QCOMPARE(fader.strips().Strips[4].address, std::string("030"));
    QCOMPARE(fader.strips().Strips[4].picture, 4);
    QCOMPARE(fader.strips().Strips[4].group, 3);
    QCOMPARE(show->Project().Sliders[4].DmxChannel, 20);
    Shot(form, "pars_setup.png");

    // "X" then "exit" puts everything back, including the audio band.
    Child<QPushButton>(form, QStringLiteral("XButtonLED4"))->click();
    // The reset fills in defaults: the name becomes "Slider 4", group 1 is selected and the audio
    // band is 0. "Exit" then restores band 2 and the strip address "020" without emitting the
    // overview signal.
    QCOMPARE(Child<QLineEdit>(form, QStringLiteral("Edit1"))->text(), QStringLiteral("Slider 4"));
    QVERIFY(Child<QRadioButton>(form, QStringLiteral("GoupCheckBox1"))->isChecked());
    QCOMPARE(show->Sliders.SliderAudioBand[4], 0);
    Child<QPushButton>(form, QStringLiteral("XButtonLED3"))->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(show->Sliders.SliderAudioBand[4], 2);
    QCOMPARE(fader.strips().Strips[4].address, std::string("020"));
    QCOMPARE(overview.count(), 0);

    // A new name of 20 characters is stored as 15 by "save".
    MouseOn(Child<QLabel>(fader, QStringLiteral("Image4")));
    QTRY_VERIFY(form.isVisible());
    QTest::keyClick(form.windowHandle(), Qt::Key_Escape);  // only "save" and "exit" leave
    QVERIFY(form.isVisible());
    auto* edit = Child<QLineEdit>(form, QStringLiteral("Edit1"));
    edit->clear();
    // The 20 typed characters are cut to the first 15 on save. ButtonStepUpDown acts as "save": it
    // writes the name, emits the overview signal once and hides the form.
    QTest::keyClicks(edit, QStringLiteral("Twenty characters!!!"));
    Child<QPushButton>(form, QStringLiteral("ButtonStepUpDown"))->click();
    QCOMPARE(show->Project().Sliders[4].Name.str(), std::string("Twenty characte"));
    QCOMPARE(overview.count(), 1);
    QVERIFY(!form.isVisible());
  }

  void fogSetupFromTheConsoleAndItsThread() {
    auto show = NewShow();
    FogRecord& f = show->Project().Fog;
    // Times are stored in tenths of a second, as the display shows. Set 1's time A[1][1] = 3000 is
    // 300 s, shown as "00:05:00.0"; its work time A[1][2] = 100 is 10.0 s. Flag 1 selects the
    // interval timer.
    f.FogFirstChannel = 300;
    f.FogChannelCount = 3;
    f.FogTimesA[1][1] = 3000;
    f.FogTimesA[1][2] = 100;
    f.FogFlags[1] = 1;
    QWidget main;
    main.resize(1100, 600);
    TKonsole1Form console(*show, &main);
    // The form is given the console's controls as well as the show.
    TFogSetupForm form(*show, &console.controls(), &main);
    form.AttachToConsole(console);

    // A right click on the console's fog button opens the set-up; a left click on the same button
    // is "Go" further down.
    MouseOn(Child<QWidget>(console, QStringLiteral("XButtonLED13")), Qt::RightButton);
    QTRY_VERIFY(form.isVisible());
    QCOMPARE(Child<QLineEdit>(form, QStringLiteral("MaskEditTime"))->text(), QStringLiteral("00:05:00.0"));
    // In interval timer mode ScrollBar3 is enabled and ScrollBar4 is disabled.
    QCOMPARE(Child<QPushButton>(form, QStringLiteral("ButtonIntervalMode"))->text(), QStringLiteral("Interval Timer"));
    QVERIFY(Child<QScrollBar>(form, QStringLiteral("ScrollBar3"))->isEnabled());
    QVERIFY(!Child<QScrollBar>(form, QStringLiteral("ScrollBar4"))->isEnabled());
    MouseOn(Child<QWidget>(form, QStringLiteral("SatusButton3")));
    Child<QScrollBar>(form, QStringLiteral("ScrollBar2"))->setValue(180);
    QCOMPARE(Child<QLabel>(form, QStringLiteral("ValueLabel2"))->text(), QStringLiteral("180"));

    // Keys: "7" refused in the tens of minutes, Delete swallowed; the work time raises the interval.
    auto* work = Child<QLineEdit>(form, QStringLiteral("MaskEditWork"));
    work->setFocus();
    // Position 3 is the tens-of-minutes digit, so "7" cannot be typed there.
    work->setCursorPosition(3);
    QTest::keyClick(work, Qt::Key_7);
    QCOMPARE(work->text(), QStringLiteral("00:00:10.0"));
    QTest::keyClick(work, Qt::Key_Delete);
    QCOMPARE(work->text(), QStringLiteral("00:00:10.0"));
    work->setCursorPosition(0);
    // Typing "01" at the start gives a work time of 1 h 10 s. The interval display follows with
    // the same value, because the interval is raised to at least the work time.
    QTest::keyClicks(work, QStringLiteral("01"));
    QCOMPARE(work->text(), QStringLiteral("01:00:10.0"));
    QCOMPARE(Child<QLineEdit>(form, QStringLiteral("MaskEditTime"))->text(), QStringLiteral("01:00:10.0"));
    Shot(form, "fog_setup.png");

    // Shape5 enables ScrollBar5, but the channel count in the project stays 3 until OK.
    MouseOn(Child<QWidget>(form, QStringLiteral("Shape5")));
    QVERIFY(Child<QScrollBar>(form, QStringLiteral("ScrollBar5"))->isEnabled());
    QCOMPARE(show->Project().Fog.FogChannelCount, 3);
    QSignalSpy overview(&form, &TFogSetupForm::channelOverviewChanged);
    // OK emits the overview signal once and writes everything held by the form. The count becomes
    // 5, the value 180 is stored, and the work time is 36100 tenths (1 h 10 s = 3610 s).
    Child<QPushButton>(form, QStringLiteral("ButtonOk"))->click();
    QCOMPARE(overview.count(), 1);
    QCOMPARE(show->Project().Fog.FogChannelCount, 5);
    QCOMPARE(show->Project().Fog.FogValues[1][12], 180);
    QCOMPARE(show->Project().Fog.FogTimesA[1][2], 36100);

    // "Go" runs the thread; the lamp blinks on the console through queued calls.
    TFogTimeThread thread(*show, std::chrono::milliseconds(5));
    QStringList messages;
    AttachFogThread(thread, console, [&](const QString& m) { messages << m; });
    // Fog can only be switched active while standby is off.
    show->Console.StandbyOn = 0;
    MouseOn(Child<QWidget>(console, QStringLiteral("FogONOFF")));
    QCOMPARE(show->Console.FogActive, 1);
    // A left click on the fog button starts the thread. The lamp is driven through queued calls
    // from the thread, which is why QTRY waits for it.
    MouseOn(Child<QWidget>(console, QStringLiteral("XButtonLED13")));
    QVERIFY(thread.Running());
    auto* lamp = Child<LedButton>(console, QStringLiteral("XButtonLED15"));
    QTRY_VERIFY(lamp->ledOn());
    MouseOn(Child<QWidget>(console, QStringLiteral("XButtonLED13")));  // a second "Go" ends it
    QVERIFY(!thread.Running());
    QTRY_VERIFY(!lamp->ledOn());
    // After stopping, the phase flag shared with the thread must be back at 0.
    QCOMPARE(show->Console.FogPhaseOn.load(), 0);
    QVERIFY(messages.isEmpty());
  }

  void fogSetupUnpatchedResets() {
    auto show = NewShow();
    // A first channel of 0 means unpatched. Activate then resets the fog record: the name becomes
    // "Fog Device", the time is zero, and the time edit and ScrollBar1 are disabled. The form
    // needs no parent and no console controls.
    show->Project().Fog.FogFirstChannel = 0;
    show->Project().Fog.FogChannelCount = 4;
    TFogSetupForm form(*show);
    form.Activate();
    QCOMPARE(show->Project().Fog.FogName.str(), std::string("Fog Device"));
    QCOMPARE(Child<QLineEdit>(form, QStringLiteral("MaskEditTime"))->text(), QStringLiteral("00:00:00.0"));
    QVERIFY(!Child<QLineEdit>(form, QStringLiteral("MaskEditTime"))->isEnabled());
    QVERIFY(!Child<QScrollBar>(form, QStringLiteral("ScrollBar1"))->isEnabled());
  }

  void switchSetupFromTheConsole() {
    auto show = NewShow();
    // Channel 1 is patched at DMX 400 with an on value of 255.
    show->Project().SwitchChannels[1].DmxChannel = 400;
    show->Project().SwitchChannels[1].OnValue = 255;
    show->Project().SwitchChannels[2].Name.set("Mirror ball");
    QWidget main;
    main.resize(1100, 600);
    TKonsole1Form console(*show, &main);
    // The main window is shown at a fixed position so the check below can test that the form is
    // centred on it.
    main.move(100, 80);
    main.show();
    TSwitchSetupForm form(*show, &main);
    form.AttachToConsole(console);
    QSignalSpy overview(&form, &TSwitchSetupForm::channelOverviewChanged);

    // A right click opens the set-up for switch 2 without toggling it, so SwitchState[2] stays 0.
    MouseOn(Child<QWidget>(console, QStringLiteral("SwitchButton2")), Qt::RightButton);
    QTRY_VERIFY(form.isVisible());
    QCOMPARE(show->Console.SwitchState[2], 0);
    QCOMPARE(Child<QLineEdit>(form, QStringLiteral("Edit1"))->text(), QStringLiteral("Switch Channel 2"));
    // The form is centred on the main window to within 4 pixels in Manhattan length.
    QVERIFY((form.geometry().center() - main.geometry().center()).manhattanLength() <= 4);
    MouseOn(Child<QWidget>(form, QStringLiteral("ButtonUp1")));
    MouseOn(Child<QWidget>(form, QStringLiteral("ButtonUp1")));
    MouseOn(Child<QWidget>(form, QStringLiteral("ButtonUp1")));
    MouseOn(Child<QWidget>(form, QStringLiteral("ButtonUp1")));  // 400, the address of channel 1
    MouseOn(Child<QWidget>(form, QStringLiteral("DIP1")), Qt::RightButton);  // switches take the left button only
    Child<QScrollBar>(form, QStringLiteral("ScrollBar1"))->setValue(255);
    QCOMPARE(Child<QLabel>(form, QStringLiteral("ValueLabel1"))->text(), QStringLiteral("255"));
    auto* edit = Child<QLineEdit>(form, QStringLiteral("Edit1"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("UV tube"));
    Shot(form, "switch_setup.png");
    // The margin shows the tiled background picture.
    const QImage face = form.grab().toImage();
    const QImage tile = SetupDialog::BackgroundPicture().toImage();
    for (QPoint p : {QPoint(1, 1), QPoint(3, 2), QPoint(50, 2), QPoint(2, 50)})
      QCOMPARE(face.pixelColor(p), tile.pixelColor(p.x() % tile.width(), p.y() % tile.height()));
    Child<QPushButton>(form, QStringLiteral("SwitchButton1"))->click();
    QCOMPARE(Child<QLabel>(form, QStringLiteral("DMXAdrLabel"))->text(), QStringLiteral("400"));
    QCOMPARE(show->Project().SwitchChannels[2].DmxChannel, 0);  // nothing before "OK"
    Child<QPushButton>(form, QStringLiteral("ButtonOk"))->click();
    // OK writes the address 400, stores the scroll bar value 255 as OffValue, puts the new name on
    // the console button's tool tip and emits the overview signal once.
    QCOMPARE(show->Project().SwitchChannels[2].DmxChannel, 400);
    QCOMPARE(show->Project().SwitchChannels[2].OffValue, 255);
    QCOMPARE(Child<LedButton>(console, QStringLiteral("SwitchButton2"))->toolTip(), QStringLiteral("UV tube"));
    QCOMPARE(overview.count(), 1);
  }
};

QTEST_MAIN(SetupFormsTest)
#include "setup_forms_test.moc"
