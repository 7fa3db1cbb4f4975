// 3D button with our visualiser library (Visualiser/MEVP.so): connect, live window, disconnect, folder choice.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "console/startup.h"
#include "engine/engine.h"
#include "gui/output/visualiser_control.h"

using namespace vdj;

namespace {

// Scans the top-level widgets for the view's object name and returns nullptr when none is open,
// which lets the tests below confirm that a disconnect really closed the window.
QWidget* VisualiserWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("VdjVisualiserWindow")) return w;
  return nullptr;
}

// Builds a started show with a patch: one four-channel device at DMX start 100, a switch channel
// on 40 and a two-channel fog from 50, so the hand-set universe values below fall on patched
// addresses.
std::unique_ptr<Show> PatchedShow() {
  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  NewGroupProgramLibrary(show->Library());
  ShowStartup(*show);
  ProjectRecord& p = show->Project();
  p.DeviceSlots[1].DeviceName.set("RGB Wash");
  p.DeviceSlots[1].DmxStart = 100;
  show->Device(1).ChannelCount = 4;
  show->Device(1).Channel(1).Function = 5;
  show->Device(1).Channel(2).Function = 11;
  show->Device(1).Channel(3).Function = 12;
  show->Device(1).Channel(4).Function = 13;
  p.SwitchChannels[1].Name.set("Mirror ball");
  p.SwitchChannels[1].DmxChannel = 40;
  p.Fog.FogName.set("Fog");
  p.Fog.FogFirstChannel = 50;
  p.Fog.FogChannelCount = 2;
  return show;
}

}  // namespace

class VisualiserControlTest : public QObject {
  Q_OBJECT

  const QString ours = QCoreApplication::applicationDirPath() + "/Visualiser";

 private slots:
  void connectShowsTheUniverseAndDisconnectCloses() {
    // Precondition: the library must sit in the Visualiser folder next to the test binary, or the
    // whole connect path cannot run.
    QVERIFY2(QFile::exists(ours + "/MEVP.so"), "build the mevp_visualiser target");
    auto show = PatchedShow();
    Engine engine(*show);
    // Set to 1 on purpose: the control's constructor must reset it to 0, as the check after
    // construction shows.
    show->Output.VisualiserOn = 1;
    QPushButton button("3D");
    int oldHandler = 0;
    // Counts clicks that reach an existing clicked connection; it must stay 0, so the control
    // takes the click over from it.
    connect(&button, &QPushButton::clicked, [&] { ++oldHandler; });
    TVisualiserControl c(*show, engine, &button, ours.toStdString(), "VTDJMV");
    QStringList messages;
    // The hook collects messages instead of showing them, so a failed connect shows up as text in
    // the test report.
    c.showMessage = [&](const QString& m) { messages << m; };
    QCOMPARE(show->Output.VisualiserOn, 0);
    QVERIFY(button.isEnabled());
    QCOMPARE(button.property("picture").toString(), QString("available"));

    button.click();
    QCOMPARE(oldHandler, 0);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
    QCOMPARE(button.property("picture").toString(), QString("connected"));
    QCOMPARE(show->Output.VisualiserOn, 1);
    QWidget* view = VisualiserWindow();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QVERIFY(view->windowTitle().contains("VeltranoDJ"));

    // Whatever the engine computes reaches the view; here the universe copy is set by hand between ticks.
    for (int ch = 1; ch <= 512; ++ch) show->Output.VisualiserUniverse[ch] = static_cast<u8>((ch * 7) % 256);
    // Channels 100 to 103 are the four channels of the device patched at DMX start 100.
    show->Output.VisualiserUniverse[100] = 255;
    show->Output.VisualiserUniverse[101] = 255;
    show->Output.VisualiserUniverse[102] = 40;
    show->Output.VisualiserUniverse[103] = 200;
    // The switch channel patched on 40 is driven full.
    show->Output.VisualiserUniverse[40] = 255;
    // Passes a pointer to channel 1, so the link sees the 512 values starting there.
    c.Link().WriteDmx(0, show->Output.VisualiserUniverse + 1);
    engine.Tick();  // must not crash with the view open
    // The wait lets the event loop deliver the data to the open view.
    QTest::qWait(120);
    if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty()) {
      c.Link().WriteDmx(0, show->Output.VisualiserUniverse + 1);
      QTest::qWait(120);
      view->grab().save(QString::fromLocal8Bit(dir) + "/visualiser_window.png");
    }

    button.click();
    QCOMPARE(button.property("picture").toString(), QString("available"));
    QCOMPARE(show->Output.VisualiserOn, 0);
    // The window closes asynchronously, so the check is retried until it passes or times out.
    QTRY_VERIFY(VisualiserWindow() == nullptr);

    // Connect again and let the closing sequence disconnect.
    button.click();
    QVERIFY(VisualiserWindow());
    // Disconnecting without the button must also close the window and put the button picture back
    // to "available".
    c.DisconnectVisualiser();
    QTRY_VERIFY(VisualiserWindow() == nullptr);
    QCOMPARE(button.property("picture").toString(), QString("available"));
  }

  void folderChoiceAndRefusedLibraries() {
    auto show = PatchedShow();
    Engine engine(*show);
    QPushButton button("3D");
    // A folder that does not exist leaves the button disabled with the "missing" picture.
    TVisualiserControl c(*show, engine, &button, "/nonexistent", "VTDJMV");
    QStringList messages;
    c.showMessage = [&](const QString& m) { messages << m; };
    QVERIFY(!button.isEnabled());
    QCOMPARE(button.property("picture").toString(), QString("missing"));

    const QString noWrite = QCoreApplication::applicationDirPath() + "/test-visualisers/no_write";
    QString offered;
    // The hook replaces the folder dialog; it receives the current folder and returns the chosen
    // one.
    c.pickFolder = [&](const QString& current) {
      offered = current;
      return noWrite;
    };
    c.FolderButton->click();
    QCOMPARE(offered, QString("/nonexistent"));
    QCOMPARE(c.FolderLabel->text(), noWrite);
    QCOMPARE(c.VisualiserDir(), noWrite.toStdString());
    QVERIFY(button.isEnabled());
    button.click();
    QCOMPARE(messages.size(), 1);
    // The library in no_write is refused, and the single message names DasMevWriteDmx as missing.
    QVERIFY2(messages[0].contains("DasMevWriteDmx missing"), qPrintable(messages[0]));
    QCOMPARE(button.property("picture").toString(), QString("available"));
    QCOMPARE(show->Output.VisualiserOn, 0);

    // A cancelled dialog keeps the folder.
    c.pickFolder = [](const QString&) { return QString(); };
    c.FolderButton->click();
    QCOMPARE(c.FolderLabel->text(), noWrite);
  }
};

QTEST_MAIN(VisualiserControlTest)
#include "visualiser_control_test.moc"
