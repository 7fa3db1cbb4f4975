// vdj-tool device import-qxf: a fixture definition into a device file, with what was left out on stderr.
#include "cmd_device_qxf.h"

#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "devices/fixture_import.h"
#include "storage/device_file.h"
#include "storage/text_1252.h"

namespace vdjtool {
namespace {

using nlohmann::json;
using namespace vdj;

// Each failed import status becomes an exception: an unknown mode is a usage error, while too many
// channels and an unreadable file are runtime errors, the former pointing to --mode. When the
// summary is serialised, invalid UTF-8 is replaced rather than making dump throw.
int RunImportQxfImpl(const std::string& in, const std::string& modeName, const std::string& out) {
  auto d = std::make_unique<DeviceDefinition>();
  const FixtureImportResult r = ImportFixtureFile(in, modeName, *d);
  switch (r.status) {
    case FixtureImportStatus::Imported: break;
    case FixtureImportStatus::UnknownMode: throw UsageError{r.error + " in " + in};
    case FixtureImportStatus::TooManyChannels: throw std::runtime_error(in + ": " + r.error + " (choose it with --mode)");
    case FixtureImportStatus::Unreadable: throw std::runtime_error(in + ": " + r.error);
  }
  // Notes, unmapped channels and dropped items all go to stderr before anything is written; the
  // unmapped channels are also collected for the summary.
  for (const std::string& n : r.notes) std::cerr << "note: " << n << "\n";
  json unmapped = json::array();
  for (const auto& u : r.unmapped) {
    unmapped.push_back({{"Channel", u.channel}, {"Name", u.name}, {"Reason", u.reason}});
    std::cerr << "not mapped: channel " << u.channel << " \"" << u.name << "\" (" << u.reason << "), kept as a plain channel\n";
  }
  for (const std::string& what : r.dropped) std::cerr << "dropped: " << what << "\n";
  // The summary is made before the file is written: once the file exists, the import has succeeded.
  const std::string summary = json{{"DeviceName", Cp1252ToUtf8(d->DeviceName.str())},
                                   {"DeviceType", Cp1252ToUtf8(d->DeviceType.str())},
                                   {"Mode", r.mode},
                                   {"ChannelCount", d->ChannelCount},
                                   {"Unmapped", unmapped},
                                   {"Dropped", r.dropped},
                                   {"Notes", r.notes}}
                                  .dump(-1, ' ', false, json::error_handler_t::replace);
  // Writing comes last, and the summary is printed only after a successful write, so stdout stays
  // empty when saving fails.
  const DeviceSaveResult saved = WriteDeviceFile(out, *d);
  if (!saved.ok) throw std::runtime_error(saved.error);
  std::cout << summary << "\n";
  return 0;
}

}  // namespace

// -o and --mode each take the next argument, and a repeated one overwrites the earlier value. The
// first argument not starting with '-' is the input. Without --mode an empty name is passed to the
// importer.
int RunImportQxf(const Args& args) {
  std::string in, mode, out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "-o" || args[i] == "--mode") && i + 1 < args.size()) {
      (args[i] == "-o" ? out : mode) = args[i + 1];
      ++i;
    } else if (in.empty() && !args[i].empty() && args[i][0] != '-') {
      in = args[i];
    } else {
      throw UsageError{"import-qxf expects FIXTURE.qxf [--mode NAME] -o OUT.VTDJ (see --help)"};
    }
  }
  if (in.empty() || out.empty()) throw UsageError{"import-qxf expects FIXTURE.qxf [--mode NAME] -o OUT.VTDJ (see --help)"};
  return RunImportQxfImpl(in, mode, out);
}

}  // namespace vdjtool
