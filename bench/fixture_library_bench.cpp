// The installed open fixture library: how many fixtures import (and why not), and how fast the browser lists them.
// Usage: fixture_library_bench [FOLDER]   (default /usr/share/qlcplus/fixtures); run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "console/startup.h"
#include "devices/fixture_import.h"
#include "devices/fixture_library.h"
#include "gui/editor/controller_form.h"
#include "gui/devices/fixture_browser.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {
// Milliseconds elapsed since t0 on the steady clock.
double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string folder = argc > 1 ? argv[1] : kSystemFixtureFolder;
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "%s: no such folder (install qlcplus-data)\n", folder.c_str());
    return 1;
  }
  const std::string cache = (fs::temp_directory_path() / "vdj_fixture_bench_index.txt").string();
  // Deleting the cache makes the first Load read every file.
  fs::remove(cache);

  // Index: cold (every file read), then from the cache.
  FixtureLibrary lib;
  auto t0 = std::chrono::steady_clock::now();
  FixtureIndexStats cold = lib.Load({folder}, cache);
  const double coldMs = Ms(t0);
  t0 = std::chrono::steady_clock::now();
  // The second Load on the same cache path measures the warm case, and its stats count files taken
  // from the cache.
  FixtureIndexStats warm = lib.Load({folder}, cache);
  const double warmMs = Ms(t0);
  t0 = std::chrono::steady_clock::now();
  int found = 0;
  const int filters = 100;
  // Queries alternate, so found holds the row count of the last one, i = 99, which is "moving
  // head".
  for (int i = 0; i < filters; ++i) found = static_cast<int>(lib.Filter(i % 2 ? "moving head" : "par rgb").size());
  // Total time divided by the 100 searches.
  const double filterMs = Ms(t0) / filters;

  // Every fixture through the import, with the mode it takes by itself.
  int imported = 0, dark = 0, notes = 0, tooMany = 0, tooManyButFits = 0, unreadable = 0, unmapped = 0, channels = 0;
  std::map<std::string, int> reasons, lightTypes;
  const auto t1 = std::chrono::steady_clock::now();
  for (const FixtureEntry& e : lib.entries()) {
    auto def = std::make_unique<DeviceDefinition>();
    const FixtureImportResult r = ImportFixtureFile(e.path, {}, *def, false);
    switch (r.status) {
      case FixtureImportStatus::Imported:
        ++imported;
        // Dark imports are only counted; the others are tallied by their summary type for the
        // listing below.
        if (DefaultsAreDark(*def))
          ++dark;
        else
          ++lightTypes[e.summary.type];
        notes += !r.notes.empty();
        unmapped += static_cast<int>(r.unmapped.size());
        channels += def->ChannelCount;
        break;
      case FixtureImportStatus::TooManyChannels:
        ++tooMany;
        // Counted when the error text contains that phrase.
        tooManyButFits += r.error.find("largest mode that fits") != std::string::npos;
        break;
      default:
        ++unreadable;
        // Errors are grouped by their first 60 characters, so messages that differ only after that
        // merge into one line.
        ++reasons[r.error.substr(0, 60)];
        break;
    }
  }
  const double importMs = Ms(t1);

  // The browser window with the whole library, from the cache as the program opens it.
  Show show;
  NewProject(show.Project());
  ShowStartup(show);
  TControllerForm controller(show, nullptr, fs::temp_directory_path().string() + "/");
  QElapsedTimer t;
  // The timing covers construction, library load, show and one pass of pending events.
  t.start();
  TFixtureBrowser browser(controller, {folder}, cache);
  browser.LoadLibrary();
  browser.show();
  QApplication::processEvents();
  const double openMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
  t.restart();
  browser.Search(QStringLiteral("spot"));
  QApplication::processEvents();
  const double typeMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
  // Only when VDJ_SCREENSHOT_DIR is set: a narrower search, then the window is saved as a PNG in
  // that folder.
  if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty()) {
    browser.Search(QStringLiteral("robe spot"));
    browser.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/fixture_browser_library.png"));
  }

  std::printf("fixture files              %d (%d not fixture definitions)\n", cold.files, cold.unreadable);
  std::printf("list rows (fixture x mode) %zu\n", lib.rows().size());
  std::printf("index cold                 %.1f ms (%d files read)\n", coldMs, cold.parsed);
  std::printf("index from cache           %.1f ms (%d from cache)\n", warmMs, warm.cached);
  std::printf("filter                     %.2f ms per search (%d rows)\n", filterMs, found);
  std::printf("browser open, whole list   %.1f ms\n", openMs);
  std::printf("browser search \"spot\"      %.1f ms (%d rows)\n", typeMs, browser.shownRows());
  // notes counts imports that returned any note, printed as "took another mode".
  std::printf("imported                   %d (%d dark when stopped, %d took another mode, %d channels, %d without a code)\n",
              imported, dark, notes, channels, unmapped);
  for (const auto& [type, n] : lightTypes) std::printf("    not dark: %4d  %s\n", n, type.c_str());
  std::printf("refused: over 32 channels  %d (%d of them have a mode that fits)\n", tooMany, tooManyButFits);
  std::printf("refused: unreadable        %d\n", unreadable);
  for (const auto& [why, n] : reasons) std::printf("    %4d  %s\n", n, why.c_str());
  std::printf("import of all              %.0f ms\n", importMs);
  // The cache is removed again so the next run starts cold.
  fs::remove(cache);
  return 0;
}
