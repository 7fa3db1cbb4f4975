// Device files (.VTDJ): one zlib stream holding a device definition, its pictures and programs.
#pragma once

#include <cstdint>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/device_table.h"
#include "model/show.h"

namespace vdj {

inline constexpr std::string_view kDeviceFileTitle = "Device Files ";
inline constexpr std::string_view kDeviceFileMaker = "Veltrano DJ ";
inline constexpr std::string_view kDeviceFileVersion = "2.0";
inline constexpr std::string_view kNotRightFileMessage = "Error!!! (not right file)";
inline constexpr std::string_view kVersionMessage = "Error!!! (Version)";

// Bounds of what a reader accepts before it stops.
inline constexpr std::size_t kDeviceFileMaxBytes = 256u << 20;     // compressed file
inline constexpr std::size_t kDeviceContentMaxBytes = 160u << 20;  // inflated content

enum class DeviceLoadStatus {
  Loaded,
  Unreadable,    // cannot be opened or decompressed: `message` is the system's reason
  NotRightFile,  // item 2 differs: `message` is kNotRightFileMessage
  WrongVersion,  // item 3 differs: `message` is kVersionMessage
  Damaged,       // cut off or damaged after item 5: the window stays silent, `message` says where
  Missing,       // ReloadDeviceFile only: the file does not exist, nothing changed
};

struct DeviceLoadResult {
  DeviceLoadStatus status = DeviceLoadStatus::Loaded;
  std::string message;
  bool loaded() const { return status == DeviceLoadStatus::Loaded; }
  // Whether the program shows `message` in a box (the damaged case ends silently).
  bool showsMessage() const {
    return status == DeviceLoadStatus::Unreadable || status == DeviceLoadStatus::NotRightFile ||
           status == DeviceLoadStatus::WrongVersion;
  }
};

struct DeviceSaveResult {
  bool ok = false;
  std::string error;
};

// Reads the inflated content into `def`. Items are applied one at a time, each only
// once it is read whole and valid, so a cut-off file leaves what was read before it.
// `deviceType`, when given, receives item 7 as soon as it is read.
DeviceLoadResult ReadDeviceContent(std::vector<std::uint8_t> content, DeviceDefinition& def,
                                   std::optional<std::string>* deviceType = nullptr);
// The inflated content of a device file for `def`; `written` is item 4.
std::vector<std::uint8_t> BuildDeviceContent(const DeviceDefinition& def, std::string_view written);

// A file into a bare definition (no slot).
DeviceLoadResult ReadDeviceFile(const std::string& file, DeviceDefinition& def, std::optional<std::string>* deviceType = nullptr);
// A bare definition into a file, through a temporary file and a rename.
DeviceSaveResult WriteDeviceFile(const std::string& file, const DeviceDefinition& def);

// Slot d (1..32): raises an unpatched slot's DmxStart to 1, reads `file` into
// Device(d) and copies DeviceType into the slot's DeviceName.
DeviceLoadResult LoadDeviceFile(const std::string& file, Show& show, int d);

// LoadDeviceFile for every slot whose entry of `files` (index 1..32) is not empty, with the same
// result per slot; a file named by several slots is read once, and files are read in parallel.
std::array<DeviceLoadResult, 33> LoadDeviceFiles(const std::array<std::string, 33>& files, Show& show);
DeviceSaveResult SaveDeviceFile(const std::string& file, const Show& show, int d);
// After storing: when `file` exists, loads it into slot d and sets the slot's channel
// targets and EndStep from step 1 of program 1.
DeviceLoadResult ReloadDeviceFile(const std::string& file, Show& show, int d);

// Names live in the carried bytes: a 35-character counted text at the start of each
// 92-byte entry (entry 0 = the channel, entry m = value range m).
std::string ChannelEntryName(const ChannelDefinition& ch, int entry);
void SetChannelEntryName(ChannelDefinition& ch, int entry, std::string_view name);
// RangeCount as a safe loop bound (0..255), whatever the file held.
int RangesInUse(const ChannelDefinition& ch);
// StepCount as a safe loop bound (0..999).
int StepsInUse(const Program& p);

// Width and height from a JPEG's frame header; false when none is found.
bool JpegSize(std::span<const std::uint8_t> jpeg, int& width, int& height);

}  // namespace vdj
