// Main window wiring: standby start, ticking engine, geometry, panel switching, close order.
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>

#include "console/startup.h"
#include "gui/editor/controller_form.h"
#include "gui/console/function_bank_panel.h"
#include "gui/console/konsole1_form.h"
#include "gui/console/veltrano_dj_window.h"
#include "gui/widgets/dip_address.h"
#include "gui/widgets/window_snap.h"

using namespace vdj;

// Each test builds its own show and main window; the ALSA configuration from initTestCase reaches
// all of them through XDG_CONFIG_HOME.
class MainWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir config_;

  // Fresh project and program library, with startup run after both are set.
  std::unique_ptr<Show> NewShow() {
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    return show;
  }

  // Looks the button up by object name. QVERIFY2 returns from Click only, so a missing button is
  // recorded as a failure but the calling test goes on.
  static void Click(QWidget& w, const char* name) {
    auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    b->click();
  }

 private slots:
  void initTestCase() {
    // No sound card here: a capture PCM of the user's ALSA configuration stands in for the line input of
    // a console, so start-up takes its ordinary path rather than the no-input message.
    QVERIFY(config_.isValid());
    QDir().mkpath(config_.path() + QStringLiteral("/alsa"));
    // Written as alsa/asoundrc under the folder that XDG_CONFIG_HOME is pointed to below.
    std::ofstream(config_.path().toStdString() + "/alsa/asoundrc")
        << "pcm.linein { type file slave.pcm \"null\" file \"/dev/null\" infile \"/dev/null\" format \"raw\"\n"
           "  hint { show on description \"Line input\" } }\n";
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());  // before the first ALSA call of the process
  }

  void opensInStandbyWithEngineTicking() {
    auto show = NewShow();
    // Standby is forced off first; FormCreate and show must turn it back on.
    show->Console.StandbyOn = 0;  // whatever state it was left in
    TVeltrano_DJ w(*show, {});
    w.FormCreate();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(show->Console.StandbyOn, 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Veltrano DJ-24 - ") + QStringLiteral(VDJ_VERSION_TEXT));
    QCOMPARE(w.size(), QSize(1280, 600));
    // Waits until the engine has ticked more than 100 times, so its timer runs while the window is
    // open.
    QTRY_VERIFY(w.engine().TickCount() > 100);
    QVERIFY(w.faderWindowVisible());
    QVERIFY(!w.programEditorVisible());

    if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty())
    {
      w.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/main_window.png"));
      // The screenshot path also opens the program editor, then returns to the faders with
      // FadeButton.
      Click(w, "XButtonGly2");
      QTest::qWait(50);
      w.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/program_editor.png"));
      Click(w, "FadeButton");
    }
    w.hooks().confirmClose = [] { return true; };
  }

  // A patch change in the controller window reaches the channel overview and its status flag at once.
  void overviewFollowsTheControllersDipAddress() {
    auto show = NewShow();
    // Slider 1 sits on DMX 10, and device 1 starts at 1 with 4 channels, covering 1-4. No channel
    // is claimed twice, so flag 2 reads 1.
    show->Project().Sliders[1].DmxChannel = 10;
    show->Project().Sliders[1].Group = 1;
    show->Project().DeviceSlots[1].DmxStart = 1;
    show->Device(1).ChannelCount = 4;
    TVeltrano_DJ w(*show, {});
    w.FormCreate();
    QCOMPARE(show->Console.StatusFlags[2], 1);
    auto* dip = w.findChild<DipAddress*>();
    QVERIFY(dip);
    // stepAddress adds to the start address: 1 + 7 = 8.
    dip->stepAddress(7);  // device on 8..11: channel 10 is claimed twice
    QCOMPARE(show->Project().DeviceSlots[1].DmxStart, 8);
    QCOMPARE(show->Console.StatusFlags[2], 0);
    // 8 + 10 = 18.
    dip->stepAddress(10);  // 18..21: the conflict is gone
    QCOMPARE(show->Console.StatusFlags[2], 1);
    w.hooks().confirmClose = [] { return true; };
  }

  // A recalled function with "Auto Beat" ticks the program window's box and takes the tempo the beat
  // manager measured, not the one stored with the function.
  void recallSetsAutoBeatAndTakesTheMeasuredTempo() {
    auto show = NewShow();
    TVeltrano_DJ w(*show, {});
    w.FormCreate();
    FunctionMemories& functions = w.console()->memoryBank()->core();
    auto* box = w.programEditor()->findChild<QCheckBox*>(QStringLiteral("CheckBoxAutoBeat"));
    QVERIFY(box);
    // Ticking the box writes AutoBeat; storing function 1 records it together with DeviceBpm10
    // 900.
    box->setChecked(true);
    QCOMPARE(show->Devices.AutoBeat, 1);
    show->Devices.DeviceBpm10 = 900;
    functions.Store(1);
    box->setChecked(false);
    QCOMPARE(show->Devices.AutoBeat, 0);
    functions.RecallFunction(1);
    QVERIFY(box->isChecked());
    QCOMPARE(show->Devices.AutoBeat, 1);
    QCOMPARE(show->Devices.DeviceBpm10, 1200);  // measured (the start value), not the stored 90.0
    w.hooks().confirmClose = [] { return true; };
  }

  // Only for looking at it: the setup panel with the plug-ins of the build folder loaded.
  void setupPanelScreenshot() {
    const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR");
    if (dir.isEmpty()) QSKIP("set VDJ_SCREENSHOT_DIR to save the setup panel");
    auto show = NewShow();
    TVeltrano_DJ::Options o;
    o.programDir = QCoreApplication::applicationDirPath().toStdString() + "/";
    TVeltrano_DJ w(*show, o);
    w.FormCreate();
    w.show();
    Click(w, "SetupButton");
    auto* pages = w.findChild<QListWidget*>(QStringLiteral("pageList"));
    // Each page of the list is selected in turn and grabbed after a 50 ms wait, saved as
    // setup_page_0.png, setup_page_1.png and so on.
    for (int p = 0; p < pages->count(); ++p) {
      pages->setCurrentRow(p);
      QTest::qWait(50);
      w.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/setup_page_%1.png").arg(p));
    }
    w.hooks().confirmClose = [] { return true; };
  }

  void framelessShowsCaptionInInfoLabel_data() {
    QTest::addColumn<bool>("frameless");
    QTest::newRow("frameless") << true;
    QTest::newRow("framed") << false;
  }
  void framelessShowsCaptionInInfoLabel() {
    QFETCH(bool, frameless);
    auto show = NewShow();
    TVeltrano_DJ::Options o;
    o.frameless = frameless;
    TVeltrano_DJ w(*show, o);
    w.FormCreate();
    QCOMPARE(w.height(), 600);
    QCOMPARE(w.infoText(), frameless ? WindowCaption() : QString());
    // The setup panel top is the title-bar height plus 280 when frameless and 300 when framed;
    // e.g. a 20-pixel title bar gives 300 either way.
    QCOMPARE(w.SetupPanelTop(), frameless ? w.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 280 : 300);
    QCOMPARE(bool(w.windowFlags() & Qt::FramelessWindowHint), frameless);
    w.hooks().confirmClose = [] { return true; };
  }

  void buttonsSwitchTheLowerPanel() {
    auto show = NewShow();
    TVeltrano_DJ w(*show, {});
    w.FormCreate();
    w.show();
    // XButtonGly2 swaps the faders for the program editor, SetupButton hides both, and XButtonGly5
    // brings the faders back.
    Click(w, "XButtonGly2");
    QVERIFY(!w.faderWindowVisible());
    QVERIFY(w.programEditorVisible());
    Click(w, "SetupButton");
    QVERIFY(!w.faderWindowVisible());
    QVERIFY(!w.programEditorVisible());
    Click(w, "XButtonGly5");
    QVERIFY(w.faderWindowVisible());
    w.hooks().confirmClose = [] { return true; };
  }

  void cancelKeepsShowRunningUnsaved() {
    auto show = NewShow();
    TVeltrano_DJ w(*show, {});
    int saves = 0;
    w.hooks().confirmClose = [] { return false; };
    w.hooks().saveProject = [&] { ++saves; };
    w.FormCreate();
    w.show();
    show->Console.StandbyOn = 0;
    // A refused confirmation makes close() return false: the window stays shown, saveProject is
    // not called and standby stays off.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(saves, 0);
    QCOMPARE(show->Console.StandbyOn, 0);
    w.hooks().confirmClose = [] { return true; };
  }

  void closeSetsStandbyTicksThenSaves() {
    auto show = NewShow();
    TVeltrano_DJ w(*show, {});
    std::uint64_t ticksAtSave = 0;
    std::uint8_t standbyAtSave = 0;
    int settingsSaves = 0;
    w.hooks().confirmClose = [] { return true; };
    w.hooks().saveSettings = [&] { ++settingsSaves; };
    // The hook records the tick count and the standby flag at the moment the project is saved.
    w.hooks().saveProject = [&] {
      ticksAtSave = w.engine().TickCount();
      standbyAtSave = show->Console.StandbyOn;
    };
    w.FormCreate();
    w.show();
    show->Console.StandbyOn = 0;
    const std::uint64_t before = w.engine().TickCount();
    // Exit saves the settings once and saves the project with standby already on.
    Click(w, "ExitButton");
    QCOMPARE(settingsSaves, 1);
    QCOMPARE(standbyAtSave, 1);
    // The engine went on ticking through the waits before the save.
    QVERIFY2(ticksAtSave > before + 100, qPrintable(QString::number(ticksAtSave - before)));
    QVERIFY(!w.isVisible());
  }

  void windowSnap_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("expectedTop");
    // A top edge 20 pixels from the work area's top snaps to it, from either side; 40 pixels does
    // not.
    QTest::newRow("20 below the top snaps") << 20 << 0;
    QTest::newRow("40 below the top stays") << 40 << 40;
    QTest::newRow("20 above the top snaps") << -20 << 0;
  }
  void windowSnap() {
    QFETCH(int, top);
    QFETCH(int, expectedTop);
    const SnapRect area{0, 0, 1920, 1040};
    const SnapRect r = SnapToWorkArea({300, top, 1280, 600}, area);
    QCOMPARE(r.top, expectedTop);
    // Only the top edge moves; left stays at 300.
    QCOMPARE(r.left, 300);
  }
  void windowSnapBottomEdge() {
    const SnapRect area{0, 0, 1920, 1040};
    QCOMPARE(SnapToWorkArea({300, 420, 1280, 600}, area).top, 440);  // bottom 1020 -> 1040
    // A window at the top that is 1020 high ends 20 short of the bottom.
    const SnapRect atTop = SnapToWorkArea({300, 0, 1280, 1020}, area);
    QCOMPARE(atTop.top, 0);
    QCOMPARE(atTop.height, 1040);  // resized, not moved
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
