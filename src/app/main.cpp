// Process entry: single-instance guard, then the console.
#include <QApplication>

#include <malloc.h>

#include "app/console_app.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  // A fixed threshold keeps large buffers (show tables, file images) in their own
  // mappings, so freeing them returns the memory instead of growing the heap for good.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  // Decide before connecting to the display, so a second start ends at once.
  vdj::SingleInstance guard;
  if (!guard.acquire()) return 0;

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VeltranoDJ"));
  QApplication::setApplicationDisplayName(QStringLiteral("VeltranoDJ"));
  guard.listen();

  vdj::ConsoleApp console;
  QObject::connect(&guard, &vdj::SingleInstance::anotherStartRequested, &console, &vdj::ConsoleApp::BringToFront);
  if (!console.Start()) return 1;
  return app.exec();
}
