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
    std::vector<steady_clock::time_point> due;  // the deadline each tick ran for
    connect(&t, &HighResTimer::timeout, this, [&] {
      due.push_back(t.nextDeadline() - milliseconds(t.interval()));
      if (due.size() == 3) t.setInterval(7);  // inside a tick: the next step is 7 ms after this one
    });
    t.setEnabled(true);
    QTRY_VERIFY(due.size() >= 6);
    t.setEnabled(false);
    QCOMPARE(duration_cast<milliseconds>(due[1] - due[0]).count(), 5);
    QCOMPARE(duration_cast<milliseconds>(due[2] - due[1]).count(), 5);
    QCOMPARE(duration_cast<milliseconds>(due[3] - due[2]).count(), 7);
    QCOMPARE(duration_cast<milliseconds>(due[5] - due[4]).count(), 7);
  }

  // A new interval counts from the last tick, not from the deadline already scheduled; a deadline
  // that already passed gives one tick at once, not a burst.
  void intervalChangeAppliesFromTheLastTick() {
    HighResTimer t;
    t.setInterval(300);
    std::vector<steady_clock::time_point> due;
    connect(&t, &HighResTimer::timeout, this, [&] { due.push_back(t.nextDeadline() - milliseconds(t.interval())); });
    t.setEnabled(true);
    QTRY_VERIFY(due.size() == 1);
    t.setInterval(200);  // shorter, still ahead: 200 ms after the tick, not 300 + 200
    QCOMPARE(duration_cast<milliseconds>(t.nextDeadline() - due[0]).count(), 200);
    QTRY_VERIFY(due.size() == 2);
    QCOMPARE(duration_cast<milliseconds>(due[1] - due[0]).count(), 200);

    t.setInterval(30000);  // a very slow beat ...
    QTest::qWait(30);
    const auto changed = steady_clock::now();
    t.setInterval(10);  // ... and then a fast one: its deadline passed already
    QVERIFY(t.nextDeadline() - changed < milliseconds(2));
    QTRY_VERIFY(due.size() >= 5);
    QVERIFY(due[2] > changed - milliseconds(1));  // the first tick is now, not a replay of missed ones
    QCOMPARE(duration_cast<milliseconds>(due[4] - due[3]).count(), 10);
    t.setEnabled(false);
  }

  // A tolerance batches ticks into fewer wake-ups but keeps every tick and its deadline.
  void toleranceKeepsEveryTick() {
    HighResTimer t;
    t.setInterval(1);
    t.setTolerance(3);
    std::vector<steady_clock::time_point> due, ran;
    connect(&t, &HighResTimer::timeout, this, [&] {
      due.push_back(t.nextDeadline() - milliseconds(1));
      ran.push_back(steady_clock::now());
    });
    t.setEnabled(true);
    QTRY_VERIFY(due.size() >= 100);
    t.setEnabled(false);
    for (std::size_t i = 1; i < due.size(); ++i) {
      QCOMPARE(duration_cast<microseconds>(due[i] - due[i - 1]).count(), 1000);
      QVERIFY(ran[i] >= due[i]);  // never early
    }
  }

  // Timers of one thread share the millisecond grid, so a 1 ms and a 2 ms timer wake together.
  void timersShareOneGrid() {
    HighResTimer a, b;
    a.setInterval(1);
    b.setInterval(2);
    a.setEnabled(true);
    QTest::qWait(3);
    b.setEnabled(true);
    const auto offset = (b.nextDeadline() - a.nextDeadline()) % milliseconds(1);
    QCOMPARE(offset.count(), 0);
    a.setEnabled(false);
    b.setEnabled(false);
  }
};

QTEST_MAIN(HighResTimerTest)
#include "high_res_timer_test.moc"
