// Kaleidoscope window: frames while the analyser is off, one clear when it stops, clear when switched off.
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "gui/sound/kaleidoscope_form.h"

using namespace vdj;

class KaleidoscopeFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Ticks are driven by hand in three phases. With the analyser off, each tick emits one frame.
  // While analyserRunning returns true, no frame is drawn. The first tick after it turns false
  // emits only clearAnalyser, and drawing resumes on the tick after. SetKaleidoscopeActive(false)
  // emits a clear at once and stops frames.
  void drawsWaitsAndClears() {
    TKaleidoscopefrm k;
    k.Timer1->stop();  // ticks by hand
    QCOMPARE(k.KaleidoscopeBitmap.size(), QSize(277, 125));
    QVERIFY(!k.isVisible());
    bool analyser = false;
    k.analyserRunning = [&] { return analyser; };
    QSignalSpy frames(&k, &TKaleidoscopefrm::frameReady);
    QSignalSpy clears(&k, &TKaleidoscopefrm::clearAnalyser);
    for (int i = 0; i < 60; ++i) k.Timer1Timer();
    QCOMPARE(frames.count(), 60);
    const QImage last = frames.last().at(0).value<QImage>();
    int lit = 0;
    for (int y = 0; y < last.height(); ++y)
      for (int x = 0; x < last.width(); ++x) lit += (last.pixel(x, y) & 0xFFFFFF) != 0;
    QVERIFY(lit > 100);
    if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty())
      last.scaled(554, 250).save(QString::fromLocal8Bit(dir) + "/kaleidoscope.png");

    analyser = true;
    k.Timer1Timer();
    k.Timer1Timer();
    analyser = false;
    k.Timer1Timer();
    QCOMPARE(frames.count(), 60);
    QCOMPARE(clears.count(), 1);
    k.Timer1Timer();
    QCOMPARE(frames.count(), 61);

    k.SetKaleidoscopeActive(false);
    QCOMPARE(clears.count(), 2);
    k.Timer1Timer();
    QCOMPARE(frames.count(), 61);
  }

  // Left running, the form's own timer must deliver a frame within a second.
  void timerRunsFromCreation() {
    TKaleidoscopefrm k;
    QVERIFY(k.Timer1->isActive());
    QCOMPARE(k.Timer1->interval(), 50);
    QSignalSpy frames(&k, &TKaleidoscopefrm::frameReady);
    QVERIFY(frames.wait(1000));
  }
};

QTEST_MAIN(KaleidoscopeFormTest)
#include "kaleidoscope_form_test.moc"
