// HighResTimer: ticks on the owner's thread, catches up after a busy moment, interval changes, stop.
#include <QtTest>

#include <chrono>
#include <thread>

#include "platform/high_res_timer.h"

using namespace vdj;
using namespace std::chrono;

class HighResTimerTest : public QObject {
  Q_OBJECT

 private slots:
  void ticksOnTheOwnersThread() {
    HighResTimer t;
    t.setInterval(1);
    int ticks = 0;
    bool otherThread = false;
    connect(&t, &HighResTimer::timeout, this, [&] {
      ++ticks;
      otherThread |= QThread::currentThread() != thread();
    });
    QVERIFY(!t.isEnabled());
    QTest::qWait(20);
    QCOMPARE(ticks, 0);  // created disabled
    t.setEnabled(true);
    QTRY_VERIFY(ticks >= 20);
    QVERIFY(!otherThread);
    t.setEnabled(false);
    QTest::qWait(5);
    const int stopped = ticks;
    QTest::qWait(30);
    QCOMPARE(ticks, stopped);
  }

  void busyMomentLosesNoTick() {
    HighResTimer t;
    t.setInterval(1);
    int ticks = 0;
    connect(&t, &HighResTimer::timeout, this, [&] { ++ticks; });
    t.setEnabled(true);
    const auto start = steady_clock::now();
    std::this_thread::sleep_for(milliseconds(200));  // the UI thread is busy
    QTRY_VERIFY(ticks >= 200);
    // Catching up never runs ahead of the clock.
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - start).count();
    QVERIFY2(ticks <= elapsed + 1,
             qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(elapsed)));
  }

  void deadlinesFollowThePreviousDeadline() {
    HighResTimer t;
    t.setInterval(5);
    std::vector<steady_clock::time_point> deadlines;
    connect(&t, &HighResTimer::timeout, this, [&] {
      deadlines.push_back(t.nextDeadline());
      if (deadlines.size() == 3) t.setInterval(7);  // applies from the next deadline on
    });
    t.setEnabled(true);
    QTRY_VERIFY(deadlines.size() >= 6);
    t.setEnabled(false);
    // nextDeadline() inside a tick is the deadline after it: steps of 5, then 7 ms.
    QCOMPARE(duration_cast<milliseconds>(deadlines[1] - deadlines[0]).count(), 5);
    QCOMPARE(duration_cast<milliseconds>(deadlines[3] - deadlines[2]).count(), 7);
    QCOMPARE(duration_cast<milliseconds>(deadlines[5] - deadlines[4]).count(), 7);
  }
};

QTEST_MAIN(HighResTimerTest)
#include "high_res_timer_test.moc"
