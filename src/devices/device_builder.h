// Device definitions built from a plain description: what `vdj-tool device new` and the new-device window share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/device_table.h"

namespace vdj {

// The function codes the console acts on, with the names its windows show.
struct FunctionCodeInfo {
  int code;
  const char* name;
};
const std::vector<FunctionCodeInfo>& FunctionCodes();  // 0..34
std::string FunctionCodeName(int code);

// Whether a channel of this function glides under "Blend Time" unless told otherwise:
// movement, the dimmer and colour mixing do; wheels, shutters, strobes and fine bytes jump.
bool GlidesByDefault(int function);

// Texts are Windows-1252 and already cut to their capacities by the caller.
struct RangeDescription {
  std::string name;
  int from = 0, to = 255, value = 0, picture = 0;
  bool isDefault = false;
};

struct ChannelDescription {
  std::string name;
  int function = 0;
  bool active = false;  // glides under "Blend Time"; a code-5 channel with it is the device's dimmer
  int picture = 0;
  std::vector<RangeDescription> ranges;
};

struct ProgramDescription {
  int number = 1;
  std::vector<std::vector<std::uint8_t>> steps;  // at most 32 values each
};

struct DeviceDescription {
  std::string deviceName, deviceType;
  int infoValue = 0;
  std::string infoText1, infoText2;
  int infoInts[4] = {0, 0, 0, 0};
  std::vector<std::uint8_t> picture;                       // JPEG
  std::vector<std::vector<std::uint8_t>> channelPictures;  // 32 x 32 .BMP files
  bool generatePictures = false;  // instead of the two above
  std::vector<ChannelDescription> channels;
  std::vector<ProgramDescription> programs;
};

// A channel with one range over 0..255 resting at `defaultValue`.
ChannelDescription SimpleChannel(const std::string& name, int function, int defaultValue, bool glide);

// Fills `def` from `d`; returns what is wrong ("channel 3 range 1: To is below From"), empty when built.
std::string BuildDevice(const DeviceDescription& d, DeviceDefinition& def);

// A file name for a device (letters, digits, '-', '_' kept; the rest '_'), ".VTDJ" appended.
std::string DeviceFileNameFor(const std::string& utf8Name);

}  // namespace vdj
