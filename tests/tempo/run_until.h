// Runs the event loop of a test until a condition holds or a time is up.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

// Whether `done` became true within `ms`.
inline bool RunUntil(int ms, const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    if (done()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(300);
  }
  return done();
}
