// Writing a built device and loading it: the file is only replaced when the user agreed.
#include "editor/device_loading.h"

#include <algorithm>
#include <filesystem>

#include "devices/device_builder.h"
#include "storage/device_file.h"

namespace vdj {

std::string DeviceFilePath(const std::string& programDir, const std::string& utf8Name) {
  return programDir + "Device/" + DeviceFileNameFor(utf8Name);
}

std::string FixtureDeviceName(const std::string& maker, const std::string& model, const std::string& mode) {
  return maker + " " + model + (mode.empty() ? "" : " " + mode);
}

DeviceWriteResult WriteAndLoadDevice(ProgramEditor& ed, const std::string& programDir, const DeviceDefinition& def,
                                     const std::string& file, const std::function<bool(const std::string&)>& replace,
                                     EditorPrompt& prompt) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The existing file holds the programs stored in it: they go only when the user says so.
  if (fs::exists(file, ec) && !replace(file)) return {DeviceWrite::Kept, {}};
  fs::create_directories(fs::path(file).parent_path(), ec);  // a failure shows in the write
  const DeviceSaveResult saved = WriteDeviceFile(file, def);
  if (!saved.ok) return {DeviceWrite::Failed, saved.error};
  ed.ImportDevice(programDir, file, prompt);
  return {DeviceWrite::Loaded, {}};
}

void PatchSlot(ProgramEditor& ed, int address) { ed.Slot().DmxStart = std::clamp(address, 0, 512); }

}  // namespace vdj
