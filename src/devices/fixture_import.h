// Open fixture definitions (.qxf XML) into device definitions: mode choice, function codes, glide, safe defaults.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/device_table.h"

namespace vdj {

inline constexpr std::size_t kMaxFixtureFile = 4u << 20;

struct FixtureMode {
  std::string name;  // UTF-8
  int channels = 0;
  bool hasPanTilt = false;
};

// What the fixture browser lists; texts are UTF-8.
struct FixtureSummary {
  std::string maker, model, type;
  std::vector<FixtureMode> modes;
};

enum class FixtureImportStatus {
  Imported,
  Unreadable,   // not a fixture definition, damaged or beyond the reader's limits
  UnknownMode,  // the asked mode does not exist: `error` lists the modes
  TooManyChannels,  // the mode needs more than 32 channels: `error` names the largest mode that fits
};

struct FixtureImportResult {
  FixtureImportStatus status = FixtureImportStatus::Imported;
  std::string error;  // UTF-8, for a refused import
  std::string mode;   // the mode taken (UTF-8)
  // TooManyChannels: the channels the mode needs, and the largest mode that fits (none: channels 0).
  int needed = 0;
  std::string fitMode;
  int fitChannels = 0;
  struct Unmapped {
    int channel;
    std::string name, reason;
  };
  std::vector<Unmapped> unmapped;  // channels kept without a function code
  std::vector<std::string> dropped;  // things left out (capabilities without bounds, beyond 255, ...)
  std::vector<std::string> notes;    // choices the import made on its own, e.g. another mode
  bool ok() const { return status == FixtureImportStatus::Imported; }
};

// Reads the fixture's names and modes; false with `error` for a file that is not one.
bool ReadFixtureSummary(std::string_view xml, FixtureSummary& out, std::string& error);

// Converts the fixture in `xml` (the mode named `mode`, or the default choice when empty) into
// `def`. With `pictures` the channel and device pictures are generated as for `device new`.
FixtureImportResult ImportFixture(std::string_view xml, const std::string& mode, DeviceDefinition& def,
                                  bool pictures = true);
// The same from a file (at most kMaxFixtureFile bytes).
FixtureImportResult ImportFixtureFile(const std::string& path, const std::string& mode, DeviceDefinition& def,
                                      bool pictures = true);

// Whether the device, stopped with "set device default or to zero" on, sends no light:
// a dimmer resting at 0, or every intensity at 0, or a shutter (strobe, gobo) resting closed.
bool DefaultsAreDark(const DeviceDefinition& def);
// The value of the range marked as default (0 without one), as the console takes it.
int ChannelDefaultValue(const ChannelDefinition& ch);

}  // namespace vdj
