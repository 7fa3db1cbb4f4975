// Console, fader and group set-up windows: wiring of a few controls, and screenshots on request.
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

#include "console/startup.h"
#include "engine/engine.h"
#include "engine/output_refresh.h"
#include "gui/console/fader_form.h"
#include "gui/setup/group_setup_form.h"
#include "gui/console/konsole1_form.h"
#include "gui/style/par_pictures.h"
#include "gui/widgets/led_button.h"
#include "platform/high_res_timer.h"

using namespace vdj;

namespace {

// What the main window does with the 20 ms refresh: forward to the fader window.
class FaderRefresh : public RefreshView {
 public:
  // Keeps a reference to the fader window, so that window must outlive this view.
  explicit FaderRefresh(TFaderForm& f) : f_(f) {}
  // Reports the controller window as hidden and the fader window as shown, which is why
  // ShowLiveValue can do nothing here.
  bool ControllerVisible() const override { return false; }
  void ShowLiveValue(int, int) override {}
  bool FaderVisible() const override { return true; }
  // Slider positions go to SetSliderFromEngine. The automatic-mode test reads them back from the
  // VrTrackBar faders.
  void SetFaderSlider(int s, int v) override { f_.SetSliderFromEngine(s, v); }
  void SetFaderMeter(int s, int v, int t) override { f_.SetMeter(s, v, t); }

 private:
  TFaderForm& f_;
};

// A show like the demo: 24 sliders in three groups of 8, colours, devices, a run-light program.
std::unique_ptr<Show> DemoShow() {
  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  NewGroupProgramLibrary(show->Library());
  ProjectRecord& p = show->Project();
  // Colour codes for the eight positions of a group. They repeat in each group of eight.
  const int colours[] = {3, 6, 2, 9, 3, 6, 2, 9};
  for (int i = 1; i <= kSliders; ++i) {
    // Slider i is patched to DMX channel 100 + i, e.g. slider 1 on 101 and slider 24 on 124 before
    // the override below.
    p.Sliders[i].DmxChannel = 100 + i;
    // Integer division puts sliders 1-8 in group 1, 9-16 in group 2 and 17-24 in group 3; e.g.
    // slider 9 gives (9-1)/8+1 = 2.
    p.Sliders[i].Group = static_cast<u8>((i - 1) / 8 + 1);
    // Sliders above 16 take the colour code plus 14: slider 17 gets 3+14 = 17 and slider 20 gets
    // 9+14 = 23.
    p.Sliders[i].ParType = static_cast<u8>(colours[(i - 1) % 8] + (i > 16 ? 14 : 0));
  }
  // Slider 23 leaves group 3 for the free group; faderWindowButtons expects its strip to start
  // under manual control.
  p.Sliders[23].Group = kFreeGroup;
  // Slider 24 is left unpatched, with channel 0.
  p.Sliders[24].DmxChannel = 0;
  RunLightProgram& r = show->Library().Program(8, 1);
  r.StepCount = 8;
  for (int s = 1; s <= 8; ++s)
    for (int m = 1; m <= 8; ++m) r.Level(s, m) = static_cast<u8>(m == s ? 255 : 40 * ((m + s) % 3));
  const char* names[] = {"Moving Head Left", "Moving Head Right", "LED Bar 1", "LED Bar 2",
                         "Scanner Professional X25", "Strobe"};
  for (int d = 1; d <= 6; ++d) {
    p.DeviceSlots[d].DeviceName.set(names[d - 1]);
    // Device d starts at 200 + 16*d, so slot 1 starts at 216 and slot 6 at 296, sixteen channels
    // apart.
    p.DeviceSlots[d].DmxStart = 200 + 16 * d;
  }
  p.SwitchChannels[1].DmxChannel = 400;
  p.Fog.FogFirstChannel = 450;
  // Startup runs only after all patching, so it works on the finished show.
  ShowStartup(*show);
  return show;
}

// Empty when the variable is unset; callers then skip saving pictures.
QString ShotDir() { return QString::fromLocal8Bit(qgetenv("VDJ_SCREENSHOT_DIR")); }

// Sends only a press at the widget centre, with no release; Click below sends both.
void PressOn(QWidget* w, Qt::MouseButton b) { QTest::mousePress(w, b, {}, w->rect().center()); }
void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

}  // namespace

class Konsole1FormTest : public QObject {
  Q_OBJECT

 private slots:
  void rightClickOnGroupButtonOpensItsSetup_data() {
    QTest::addColumn<int>("group");
    QTest::newRow("group 1") << 1;
    QTest::newRow("group 3") << 3;
  }
  void rightClickOnGroupButtonOpensItsSetup() {
    QFETCH(int, group);
    auto show = DemoShow();
    TKonsole1Form console(*show);
    // Tempos are in tenths of BPM: 1280 shows as "128 BPM" on Label1.
    console.clocks().SetGroupTempo(group, 1280);
    console.show();
    auto* b = console.findChild<LedButton*>(QStringLiteral("XButtonGroup%1").arg(group));
    QVERIFY(b);
    // A right press, not a left click, opens the group's set-up window.
    PressOn(b, Qt::RightButton);
    TGroupSetupForm* setup = console.groupSetupForm();
    QVERIFY(setup);
    QTRY_VERIFY(setup->isVisible());
    QCOMPARE(setup->group(), group);
    QCOMPARE(setup->windowTitle(), QStringLiteral("+ + + + +"));
    QCOMPARE(setup->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("128 BPM"));
    // SelectedGroup stays 1 even in the group 3 row.
    QCOMPARE(show->Console.SelectedGroup, 1);  // a right click does not select
    // The tempo bar re-times the group's clock.
    setup->findChild<QScrollBar*>(QStringLiteral("ScrollBar1"))->setValue(6000);
    // 6000 tenths is 600 BPM. One beat is 60000 / 600 = 100 ms, shown on Label2 and used as the
    // group's timer interval.
    QCOMPARE(setup->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("100 ms"));
    QCOMPARE(console.GroupManTimer(group).interval(), 100);
    setup->close();
  }

  void runLightEditorHearsOfProgramsAndSteps() {
    auto show = DemoShow();
    TKonsole1Form console(*show);
    QSignalSpy program(&console, &TKonsole1Form::runLightProgramChanged);
    QSignalSpy marked(&console, &TKonsole1Form::runLightStepMarked);
    // Clicking program button LED2 must emit runLightProgramChanged exactly once.
    Click(console.findChild<QPushButton*>(QStringLiteral("XButtonLED2")));
    QCOMPARE(program.count(), 1);
    console.clocks().ManualStep(2, true, false);  // fader window hidden
    // ManualStep on group 2 emits runLightStepMarked once, with the group number 2 as its first
    // argument.
    QCOMPARE(marked.count(), 1);
    QCOMPARE(marked.first().at(0).toInt(), 2);
  }

  void clockButtonCyclesModesAndRunsTheTimer() {
    auto show = DemoShow();
    TKonsole1Form console(*show);
    console.show();
    auto* clock = console.findChild<LedButton*>(QStringLiteral("XGroupSpeed2"));
    QVERIFY(clock);
    // Each of the first three presses moves group 2's clock to the next mode (2, 3, then 4) and
    // keeps the LED lit.
    for (int mode : {2, 3, 4}) {
      PressOn(clock, Qt::LeftButton);
      QCOMPARE(show->Console.GroupClockMode[2], mode);
      QVERIFY(clock->ledOn());
    }
    // In mode 4 the group's manual timer runs.
    QVERIFY(console.GroupManTimer(2).isEnabled());
    // A fourth press wraps back to mode 1, which stops the timer and turns the LED off.
    PressOn(clock, Qt::LeftButton);
    QCOMPARE(show->Console.GroupClockMode[2], 1);
    QVERIFY(!console.GroupManTimer(2).isEnabled());
    QVERIFY(!clock->ledOn());
  }

  // One visible control instead of three menus: every group on the beat, running devices on the beats,
  // audio asked for; the line under it names the groups that follow the music (on, with audio live).
  void followTheMusicButtonSetsEveryGroupAndSaysWhichFollow() {
    auto show = DemoShow();
    // Device slot 1 is patched at DMX 1 and is running with beat mode 2, so following the music
    // has a running device to switch.
    show->Project().DeviceSlots[1].DmxStart = 1;
    show->Project().DeviceSlots[1].Running = 1;
    show->Devices.BeatMode[1] = 2;
    TKonsole1Form console(*show);
    bool live = false;
    int asked = 0;
    // The audio hooks are replaced: audioLive reports the local flag, and listenToMusic counts the
    // request and turns the flag on.
    console.audioLive = [&] { return live; };
    console.listenToMusic = [&] { ++asked, live = true; };
    console.show();
    // Only groups 1 and 3 are on, so only they can appear in the label once the button is pressed.
    show->Console.GroupOn[1] = show->Console.GroupOn[3] = 1;
    auto* button = console.findChild<LedButton*>(QStringLiteral("FollowMusicButton"));
    auto* label = console.findChild<QLabel*>(QStringLiteral("FollowMusicLabel"));
    QVERIFY(button && label);
    QVERIFY(!button->ledOn());
    QCOMPARE(label->text(), QStringLiteral("no group"));
    Click(button);
    // One click asks for audio once, lights the button, sets every group to kBeatBpm and moves the
    // running device from beat mode 2 to 3.
    QCOMPARE(asked, 1);
    QVERIFY(button->ledOn());
    for (int g = 1; g <= kGroups; ++g) QCOMPARE(int(show->Console.GroupClockMode[g]), int(kBeatBpm));
    QCOMPARE(int(show->Devices.BeatMode[1]), 3);
    QCOMPARE(label->text(), QStringLiteral("groups 1, 3"));
    if (const QString dir = ShotDir(); !dir.isEmpty()) {
      QDir().mkpath(dir);
      console.grab().save(dir + QStringLiteral("/console_follow_music.png"));
    }
    // A group set to its own timer by its menu no longer follows; the line says so.
    console.clocks().SetClockMode(3, kTimerOn);
    // The label is read again only after RefreshControls, because the mode change came from
    // outside the button.
    console.RefreshControls();
    QCOMPARE(label->text(), QStringLiteral("groups 1"));
    // Switching off puts group 1 on kTimerOn with its timer running, and puts the device back to
    // beat mode 2.
    Click(button);
    QVERIFY(!button->ledOn());
    QCOMPARE(int(show->Console.GroupClockMode[1]), int(kTimerOn));
    QVERIFY(console.GroupManTimer(1).isEnabled());
    QCOMPARE(int(show->Devices.BeatMode[1]), 2);
    QCOMPARE(label->text(), QStringLiteral("no group"));
  }

  void groupClockStepsOnItsTimer() {
    auto show = DemoShow();
    TKonsole1Form console(*show);
    QSignalSpy steps(&console, &TKonsole1Form::groupStepped);
    // Standby is cleared first; the group then turns on with one click.
    show->Console.StandbyOn = 0;
    Click(console.findChild<LedButton*>(QStringLiteral("ButtonGroupOnOff1")));
    QCOMPARE(show->Console.GroupOn[1], 1);
    // 6000 tenths is 600 BPM, a 100 ms step, so three steps arrive well within the default wait of
    // QTRY_VERIFY.
    console.clocks().SetGroupTempo(1, 6000);
    console.clocks().SetClockMode(1, kTimerOn);
    QTRY_VERIFY(steps.count() >= 3);
    QCOMPARE(steps.first().at(0).toInt(), 1);
  }

  // A new tempo applies from the last step: from a 30 s beat (2 BPM) to 600 BPM the group steps
  // within one new beat, not when the 30 s beat would have ended.
  void tempoBarChangeTakesEffectNow() {
    auto show = DemoShow();
    TKonsole1Form console(*show);
    QSignalSpy steps(&console, &TKonsole1Form::groupStepped);
    show->Console.StandbyOn = 0;
    show->Console.GroupOn[1] = 1;
    // 20 tenths is 2 BPM, a 30000 ms beat, so no step comes in the first 150 ms.
    console.clocks().SetGroupTempo(1, 20);
    console.clocks().SetClockMode(1, kTimerOn);
    QTest::qWait(150);
    QCOMPARE(steps.count(), 0);
    PressOn(console.findChild<LedButton*>(QStringLiteral("XButtonGroup1")), Qt::RightButton);
    TGroupSetupForm* setup = console.groupSetupForm();
    QTRY_VERIFY(setup->isVisible());
    QElapsedTimer since;
    since.start();
    // 600 BPM gives 100 ms per step. Three steps must follow within 1500 ms of this change, far
    // sooner than the old 30 s beat would end.
    setup->findChild<QScrollBar*>(QStringLiteral("ScrollBar1"))->setValue(6000);
    QTRY_VERIFY_WITH_TIMEOUT(steps.count() >= 3, 2000);
    QVERIFY2(since.elapsed() < 1500, qPrintable(QString::number(since.elapsed())));
    setup->close();
  }

  void controlsWriteTheConsoleState() {
    auto show = DemoShow();
    TKonsole1Form console(*show);
    TFaderForm fader(*show);
    fader.RefreshStrips();
    // Linking the fader window lets the blackout below reach its strips.
    console.SetFaderForm(&fader);
    console.show();
    // A left click selects group 2; the speed and program buttons below then act on that group.
    Click(console.findChild<LedButton*>(QStringLiteral("XButtonGroup2")));
    QCOMPARE(show->Console.SelectedGroup, 2);
    auto* slow = console.findChild<QPushButton*>(QStringLiteral("ButtonSpeedSlowFast"));
    Click(slow);
    QCOMPARE(slow->text(), QStringLiteral("Slow Mode"));
    // Slow mode sets the selected group's speed to 900.
    QCOMPARE(show->Console.GroupSpeed[2], 900);
    PressOn(console.findChild<QPushButton*>(QStringLiteral("XButtonLED14")), Qt::LeftButton);
    // The program chosen with this press is stored for the selected group 2.
    QCOMPARE(show->Console.GroupProgram[2], 91);
    auto* s1 = console.findChild<LedButton*>(QStringLiteral("SwitchButton1"));
    PressOn(s1, Qt::LeftButton);
    QCOMPARE(show->Console.SwitchState[1], 1);
    QVERIFY(s1->ledOn());
    // Blackout through the fader window's scene sets: a manual fader comes back.
    PressOn(fader.findChild<LedButton*>(QStringLiteral("ManuelFader3")), Qt::LeftButton);
    fader.ShowStripLevel(3, 140, 140);
    auto* blackout = console.findChild<LedButton*>(QStringLiteral("ButtonBlackOut"));
    PressOn(blackout, Qt::LeftButton);
    QCOMPARE(show->Console.BlackoutOn, 1);
    // Blackout disables the manual fader; the second press enables it again, and it still reads
    // 140.
    QVERIFY(!fader.findChild<Fader*>(QStringLiteral("VrTrackBar3"))->isEnabled());
    PressOn(blackout, Qt::LeftButton);
    QCOMPARE(show->Console.BlackoutOn, 0);
    QVERIFY(fader.findChild<Fader*>(QStringLiteral("VrTrackBar3"))->isEnabled());
    QCOMPARE(fader.findChild<Fader*>(QStringLiteral("VrTrackBar3"))->value(), 140);
  }

  void faderFollowsTheEngineInAutomaticMode() {
    auto show = DemoShow();
    TFaderForm fader(*show);
    fader.RefreshStrips();
    show->Console.StandbyOn = 0;
    show->Console.GroupOn[1] = 1;
    show->Console.GroupMaster[1] = 255;
    // One engine tick, followed by OutputRefresh through FaderRefresh, moves the faders; neither
    // is driven by a timer here.
    Engine engine(*show);
    engine.Tick();
    FaderRefresh view(fader);
    OutputRefresh(*show, view);
    auto* f1 = fader.findChild<Fader*>(QStringLiteral("VrTrackBar1"));
    auto* l1 = fader.findChild<QLabel*>(QStringLiteral("ParsValueLabel1"));
    QCOMPARE(f1->value(), 255);  // step 1: member 1 at full
    QCOMPARE(l1->text(), QStringLiteral("100%"));
    QCOMPARE(show->Sliders.SliderManualLevel[1], 255);
    // Member 3 on step 1 gets 40 * ((3 + 1) % 3) = 40 from the run-light program in DemoShow.
    QCOMPARE(fader.findChild<Fader*>(QStringLiteral("VrTrackBar3"))->value(), 40);
    // Under manual control the fader stays where the user put it.
    PressOn(fader.findChild<LedButton*>(QStringLiteral("ManuelFader1")), Qt::LeftButton);
    // The engine level is cleared, yet the manual fader keeps 255 after the next tick and refresh.
    show->Sliders.SliderLevel100[1] = 0;
    engine.Tick();
    OutputRefresh(*show, view);
    QCOMPARE(f1->value(), 255);
  }

  void faderWindowButtons() {
    auto show = DemoShow();
    TFaderForm fader(*show);
    fader.RefreshStrips();
    QSignalSpy controller(&fader, &TFaderForm::controllerRequested);
    QSignalSpy par(&fader, &TFaderForm::parSetupRequested);
    auto* manual = fader.findChild<LedButton*>(QStringLiteral("ManuelFader23"));
    QVERIFY(manual->ledOn());  // the free channel starts under manual control
    // Two right presses change the strip's caption to the text compared below.
    PressOn(manual, Qt::RightButton);
    PressOn(manual, Qt::RightButton);
    QCOMPARE(manual->text(), QStringLiteral("23  (A2)"));
    auto* dev = fader.findChild<LedButton*>(QStringLiteral("DevButton5"));
    // The 24-character device name is cut short and ends in three dots.
    QCOMPARE(dev->text(), QStringLiteral("Scanner Professional..."));
    // A left press starts device 5 and lights its button; a right press then asks for its
    // controller with slot 5.
    PressOn(dev, Qt::LeftButton);
    QVERIFY(dev->ledOn());
    QCOMPARE(show->Project().DeviceSlots[5].Running, 1);
    PressOn(dev, Qt::RightButton);
    QCOMPARE(controller.count(), 1);
    QCOMPARE(controller.first().at(0).toInt(), 5);
    // Pressing the picture label Image4 requests the par set-up for strip 4.
    PressOn(fader.findChild<QLabel*>(QStringLiteral("Image4")), Qt::LeftButton);
    QCOMPARE(par.count(), 1);
    QCOMPARE(par.first().at(0).toInt(), 4);
    auto* flash = fader.findChild<QPushButton*>(QStringLiteral("FlashButton2"));
    // Flash holds only while pressed: it is 1 on press and 0 on release.
    QTest::mousePress(flash, Qt::LeftButton);
    QCOMPARE(show->Sliders.SliderFlash[2], 1);
    QTest::mouseRelease(flash, Qt::LeftButton);
    QCOMPARE(show->Sliders.SliderFlash[2], 0);
    Click(fader.findChild<QPushButton*>(QStringLiteral("DevGroup1")));
    QCOMPARE(fader.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("equipment range 17-32"));
  }

  void missingParPicturesGiveAnEmptyList() {
    // A folder that does not exist gives an empty list.
    QCOMPARE(LoadParPictures(QDir::tempPath() + QStringLiteral("/no-such-program-dir")).size(), 0);
    // VDJ_TEST_TMP names the scratch folder. It is removed first so that leftovers from an earlier
    // run cannot change the count.
    const QString dir = QString::fromLocal8Bit(qgetenv("VDJ_TEST_TMP")) + QStringLiteral("/par_pictures");
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/Bin/Image/IMG_Pars")));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    // Pictures 0, 1 and 3 are written, and 2 is left out.
    for (int n : {0, 1, 3}) QVERIFY(img.save(dir + QStringLiteral("/Bin/Image/IMG_Pars/Par_%1.bmp").arg(n)));
    QCOMPARE(LoadParPictures(dir).size(), 2);  // stops at the first missing number
  }

  void screenshots() {
    const QString dir = ShotDir();
    // Without the variable the test is skipped, not failed.
    if (dir.isEmpty()) QSKIP("VDJ_SCREENSHOT_DIR not set");
    QDir().mkpath(dir);
    auto show = DemoShow();
    QWidget host;
    host.resize(1280, 600);
    host.setStyleSheet(QStringLiteral("background: #202226;"));
    // Console and fader are children of host, which deletes them when it goes out of scope.
    auto* console = new TKonsole1Form(*show, &host);
    // Placement inside the 1280 x 600 host: the console at the top right, the fader below from y
    // 302.
    console->setGeometry(185, 56, 1095, 245);
    auto* fader = new TFaderForm(*show, &host);
    fader->setGeometry(0, 302, 1280, 280);
    fader->SetParPictures(LoadParPictures(QCoreApplication::applicationDirPath()));
    fader->RefreshStrips();
    console->SetFaderForm(fader);
    host.show();
    // Grabs happen only after the host is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    show->Console.StandbyOn = 0;
    show->Console.GroupOn[1] = show->Console.GroupOn[2] = 1;
    console->clocks().SetClockMode(1, kTimerOn);
    console->clocks().SetClockMode(2, kBeatAudio);
    console->clocks().SetDivider(2, 2);
    PressOn(console->findChild<LedButton*>(QStringLiteral("SwitchButton1")), Qt::LeftButton);
    PressOn(fader->findChild<LedButton*>(QStringLiteral("ManuelFader5")), Qt::LeftButton);
    fader->ShowStripLevel(5, 170, 170);
    PressOn(fader->findChild<LedButton*>(QStringLiteral("DevButton1")), Qt::LeftButton);
    console->RefreshControls();
    Engine engine(*show);
    engine.Tick();
    FaderRefresh view(*fader);
    OutputRefresh(*show, view);
    // A 300 ms wait lets timers and painting catch up before the grabs.
    QTest::qWait(300);
    QVERIFY(console->grab().save(dir + QStringLiteral("/konsole1_form.png")));
    QVERIFY(fader->grab().save(dir + QStringLiteral("/fader_form.png")));
    QVERIFY(host.grab().save(dir + QStringLiteral("/console_and_fader.png")));
    PressOn(console->findChild<LedButton*>(QStringLiteral("XButtonGroup1")), Qt::RightButton);
    TGroupSetupForm* setup = console->groupSetupForm();
    QTRY_VERIFY(setup->isVisible());
    QTest::qWait(300);
    QVERIFY(setup->grab().save(dir + QStringLiteral("/group_setup_form.png")));
    setup->close();
  }
};

QTEST_MAIN(Konsole1FormTest)
#include "konsole1_form_test.moc"
