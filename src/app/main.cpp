// Process entry: single-instance guard, then the console.
#include <QApplication>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/console_app.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  // A fixed threshold keeps large buffers (show tables, file images) in their own
  // mappings, so freeing them returns the memory instead of growing the heap for good.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  // The options are listed without a display and while another instance runs.
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(vdj::CommandLineHelp("VeltranoDJ").c_str(), stdout);
      return 0;
    }
  // Decide before connecting to the display, so a second start ends at once.
  vdj::SingleInstance guard;
  if (!guard.acquire()) return 0;

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VeltranoDJ"));
  QApplication::setApplicationDisplayName(QStringLiteral("VeltranoDJ"));
  guard.listen();

  // QApplication has taken its own options out of the arguments.
  std::vector<std::string> args;
  for (const QString& a : QCoreApplication::arguments().mid(1)) args.push_back(a.toStdString());
  const vdj::CommandLine commandLine = vdj::ParseCommandLine(args);
  if (!commandLine.error.empty()) {
    std::fprintf(stderr, "VeltranoDJ: %s\n%s", commandLine.error.c_str(), vdj::CommandLineHelp("VeltranoDJ").c_str());
    return 2;
  }

  vdj::ConsoleApp console;
  QObject::connect(&guard, &vdj::SingleInstance::anotherStartRequested, &console, &vdj::ConsoleApp::BringToFront);
  if (!console.Start(commandLine)) {
    std::fprintf(stderr, "VeltranoDJ: %s\n", console.startError().c_str());
    return 1;
  }
  return app.exec();
}
