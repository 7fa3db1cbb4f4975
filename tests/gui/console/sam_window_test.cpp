// SAM window: opacity from the bar, fades by right click and MIDI toggle, position, picture loading.
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>

#include "gui/console/sam_window.h"

using namespace vdj;

namespace {

QString ShotDir() { return QString::fromLocal8Bit(qgetenv("VDJ_SCREENSHOT_DIR")); }

std::vector<int> Values(const QSignalSpy& spy) {
  std::vector<int> v;
  for (const QList<QVariant>& args : spy) v.push_back(args.at(0).toInt());
  return v;
}

std::vector<int> Range(int from, int to, int step) {
  std::vector<int> v;
  for (int x = from; step > 0 ? x <= to : x >= to; x += step) v.push_back(x);
  return v;
}

}  // namespace

class SamWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startUpTakesSettingsAndTheBarSetsOpacity() {
    QWidget main;
    StartSettings start;
    start.SamPosx = 300;  // top
    start.SamPosy = 40;   // left
    SetupSettings setup;
    setup.SamParent = 192;
    TSamControl c(&main, start, setup, "/nonexistent/");
    QCOMPARE(c.Sam()->pos(), QPoint(40, 300));
    QCOMPARE(c.Sam()->SamOpacityValue(), 63);
    QCOMPARE(c.SamScrollbarValue->value(), 192);
    c.SamScrollbarValue->setValue(0);
    QCOMPARE(c.Sam()->SamOpacityValue(), 255);
    QCOMPARE(setup.SamParent, 0);
    QVERIFY(!c.Sam()->isVisible());
    QVERIFY(c.Sam()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(c.Sam()->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The built-in picture: white corners are see-through, the window takes the picture's size.
    QCOMPARE(c.Sam()->size(), TSamControl::BuiltInPicture().size());
    QCOMPARE(qAlpha(c.Sam()->Image1->pixmap().toImage().pixel(0, 0)), 0);
    QCOMPARE(qAlpha(c.Sam()->Image1->pixmap().toImage().pixel(90, 48)), 255);
  }

  void rightClickFadesOutAndBackIn() {
    QWidget main;
    main.resize(300, 200);
    main.show();
    StartSettings start;
    SetupSettings setup;
    TSamControl c(&main, start, setup, "/nonexistent/");
    QSignalSpy taskbar(&c, &TSamControl::taskbarEntryChanged);
    c.SAM_CheckBox->click();
    QVERIFY(c.Sam()->isVisible());
    QCOMPARE(taskbar.takeFirst().at(0).toBool(), false);
    TSAMfrm& sam = *c.Sam();
    if (!ShotDir().isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
      // On a real X server: the white around the badge shows what lies behind the SAM window.
      main.setStyleSheet("background: #3d805a;");
      main.move(0, 0);
      sam.move(20, 20);
      QVERIFY(QTest::qWaitForWindowExposed(&sam));
      QTest::qWait(100);
      sam.screen()->grabWindow(0, 0, 0, 220, 140).save(ShotDir() + "/sam_on_screen.png");
    }
    QSignalSpy steps(&sam, &TSAMfrm::stepApplied);
    QSignalSpy done(&sam, &TSAMfrm::fadeFinished);

    // Tag 0 at start: the first right click fades out even when the main window was not active.
    QTest::mousePress(sam.Image1, Qt::RightButton, {}, QPoint(90, 48));
    QVERIFY(!sam.isEnabled());
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(Values(steps), Range(240, 0, -15));
    QCOMPARE(sam.Tag, 0);
    QCOMPARE(sam.MainOpacity(), 0);
    QVERIFY(main.windowOpacity() < 0.01);
    QVERIFY(sam.isEnabled());
    if (!ShotDir().isEmpty()) sam.grab().save(ShotDir() + "/sam_window.png");

    steps.clear();
    QTest::mousePress(sam.Image1, Qt::RightButton, {}, QPoint(90, 48));
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(Values(steps), Range(15, 255, 15));
    QCOMPARE(steps.first().at(1).toInt(), 0);
    QCOMPARE(steps.last().at(1).toInt(), 1);
    QCOMPARE(sam.Tag, 1);
    QCOMPARE(main.windowOpacity(), 1.0);

    // Visible main window, but another program was active at the last move: only to the front.
    steps.clear();
    sam.MainWasActive = false;
    QTest::mousePress(sam.Image1, Qt::RightButton, {}, QPoint(90, 48));
    QTest::qWait(30);
    QCOMPARE(steps.count(), 0);
    QVERIFY(sam.isEnabled());

    c.SAM_CheckBox->click();
    QVERIFY(!c.Sam()->isVisible());
    QCOMPARE(taskbar.takeFirst().at(0).toBool(), true);
    QCOMPARE(setup.SamVisible, false);
  }

  void midiToggleFadesBothWays() {
    QWidget main;
    StartSettings start;
    SetupSettings setup;
    TSamControl c(&main, start, setup, "/nonexistent/");
    QSignalSpy done(c.Sam(), &TSAMfrm::fadeFinished);
    c.ToggleMainFade();
    QVERIFY(c.Sam()->FadeRunning() || done.count() == 1);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(c.Sam()->MainOpacity(), 0);
    c.ToggleMainFade();
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(c.Sam()->MainOpacity(), 255);
    QCOMPARE(c.Sam()->Tag, 1);
    // A second toggle during a fade: the first stops, the second goes on from its last value; no
    // two workers take turns, and only the second one's end enables the SAM window again.
    QSignalSpy steps(c.Sam(), &TSAMfrm::stepApplied);
    c.ToggleMainFade();
    c.ToggleMainFade();
    QTRY_COMPARE(done.count(), 3);
    QTest::qWait(30);
    QCOMPARE(done.count(), 3);
    QCOMPARE(c.Sam()->MainOpacity(), 0);
    QCOMPARE(c.Sam()->Tag, 0);
    QVERIFY(c.Sam()->isEnabled());
    const std::vector<int> v = Values(steps);
    for (std::size_t i = 1; i < v.size(); ++i) QVERIFY(v[i] == v[i - 1] - 15);
    // Closing in the middle of a fade stops its thread cleanly.
    c.ToggleMainFade();
  }

  void firstPlaceClearsTheMainWindowAndEveryPlaceStaysOnTheScreen() {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.setGeometry(room.left(), room.top(), room.width() / 2, room.height() / 2);
    struct Case {
      int top, left;
      bool kept;
    } cases[] = {
        {StartSettings{}.SamPosx, StartSettings{}.SamPosy, false},  // the default: on the main window's corner
        {room.top() + 20, room.left() + 30, true},                   // chosen by the user, kept
        {room.bottom() + 500, room.right() + 500, false},            // off the screen
    };
    for (const Case& k : cases) {
      StartSettings start;
      start.SamPosx = k.top;
      start.SamPosy = k.left;
      SetupSettings setup;
      TSamControl c(&main, start, setup, "/nonexistent/");
      const QRect at(c.Sam()->pos(), c.Sam()->size());
      QVERIFY(room.contains(at));
      QCOMPARE(c.Sam()->pos() == QPoint(k.left, k.top), k.kept);
      if (!k.kept) QVERIFY(!at.intersects(main.geometry()));
      QCOMPARE(QPoint(c.Sam()->SamLeft, c.Sam()->SamTop), c.Sam()->pos());
    }
  }

  void positionIsStoredOnPressOnly() {
    QWidget main;
    StartSettings start;
    start.SamPosx = 120;
    start.SamPosy = 200;
    SetupSettings setup;
    TSamControl c(&main, start, setup, "/nonexistent/");
    c.Sam()->show();
    c.Sam()->move(333, 222);
    QTest::mousePress(c.Sam()->Image1, Qt::LeftButton, {}, QPoint(90, 48));
    QTest::mouseRelease(c.Sam()->Image1, Qt::LeftButton, {}, QPoint(90, 48));
    QCOMPARE(c.Sam()->SamLeft, 333);
    QCOMPARE(c.Sam()->SamTop, 222);
    c.Button6->click();
    QCOMPARE(c.Sam()->pos(), QPoint(10, 10));
    QCOMPARE(c.Sam()->SamLeft, 333);
    c.StoreSettings();
    QCOMPARE(start.SamPosy, 333);
    QCOMPARE(start.SamPosx, 222);
  }

  void loadImageResizesAndIsStoredRelative() {
    const std::string dir = QDir::tempPath().toStdString() + "/vdj_sam_test_" + std::to_string(QCoreApplication::applicationPid()) + "/";
    std::filesystem::create_directories(dir + "Bin/Sam");
    QPixmap pm(50, 40);
    pm.fill(Qt::white);
    QPainter(&pm).fillRect(10, 10, 30, 20, Qt::red);
    const QString file = QString::fromStdString(dir + "Bin/Sam/Red.bmp");
    QVERIFY(pm.save(file, "BMP"));
    QWidget main;
    StartSettings start;
    SetupSettings setup;
    TSamControl c(&main, start, setup, dir);
    QString askedFolder;
    c.pickImage = [&](const QString& folder) {
      askedFolder = folder;
      return file;
    };
    c.Button2->click();
    QCOMPARE(askedFolder, QString::fromStdString(dir) + "Bin/Sam");
    QCOMPARE(c.Sam()->size(), QSize(50, 40));
    QCOMPARE(c.Image1->pixmap().size(), QSize(50, 40));
    QCOMPARE(qAlpha(c.Sam()->Image1->pixmap().toImage().pixel(2, 2)), 0);
    c.StoreSettings();
    QCOMPARE(start.SamImage, std::string("Bin\\Sam\\Red.bmp"));
    // The next start takes that picture and its size.
    TSamControl again(&main, start, setup, dir);
    QCOMPARE(again.Sam()->size(), QSize(50, 40));
    // A file that is not a picture keeps the current one.
    c.pickImage = [](const QString&) { return QStringLiteral("/nonexistent/x.bmp"); };
    c.Button2->click();
    QCOMPARE(c.Sam()->size(), QSize(50, 40));
    if (!ShotDir().isEmpty()) {
      QWidget page;
      auto* box = c.OptionsBox();
      box->setParent(&page);
      page.resize(260, 130);
      box->move(8, 8);
      page.setStyleSheet("QWidget { background: #2b2e34; color: #d8dbe0; }");
      page.show();
      page.grab().save(ShotDir() + "/sam_options_box.png");
      box->setParent(nullptr);
    }
    std::filesystem::remove_all(dir);
  }
};

QTEST_MAIN(SamWindowTest)
#include "sam_window_test.moc"
