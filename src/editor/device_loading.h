// A built device (fixture library, new-device window) written below the program folder and loaded into the current slot.
#pragma once

#include <functional>
#include <string>

#include "editor/program_editor.h"

namespace vdj {

// Where a device named `utf8Name` is written: the program folder's Device/ ("My Wash" -> Device/My_Wash.VTDJ).
std::string DeviceFilePath(const std::string& programDir, const std::string& utf8Name);
// The name a fixture's device takes: maker, model and, when the fixture has one, the mode.
std::string FixtureDeviceName(const std::string& maker, const std::string& model, const std::string& mode);

enum class DeviceWrite { Loaded, Kept, Failed };
struct DeviceWriteResult {
  DeviceWrite outcome = DeviceWrite::Failed;
  std::string error;  // the writer's reason when Failed
};

// Writes `def` as `file` (when it exists, only after `replace` agreed; missing folders are made) and imports it
// into the current slot. A refused import is told through `prompt`, as with an import by hand.
DeviceWriteResult WriteAndLoadDevice(ProgramEditor& ed, const std::string& programDir, const DeviceDefinition& def,
                                     const std::string& file, const std::function<bool(const std::string&)>& replace,
                                     EditorPrompt& prompt);

// The current slot's DMX start address, clamped to 0..512 (0: unpatched).
void PatchSlot(ProgramEditor& ed, int address);

// What the fixture library and the new-device window load into; the controller window offers it and redraws.
class DeviceSlotTarget {
 public:
  virtual ~DeviceSlotTarget() = default;
  virtual const std::string& programDir() const = 0;
  virtual ProgramEditor& core() = 0;
  // False with `error` empty when the user kept the old file.
  virtual bool WriteAndLoadDevice(const DeviceDefinition& def, const std::string& file,
                                  const std::function<bool(const std::string&)>& replace, std::string& error) = 0;
  virtual void PatchAt(int address) = 0;
};

}  // namespace vdj
