// libFuzzer target for the device file reader: inflated content, then the same bytes as a packed file.
//   Built with clang (tests/fuzz/CMakeLists.txt); run: ./device_file_fuzz -max_total_time=60
#include <cstdint>
#include <memory>
#include <vector>

#include "model/show.h"
#include "storage/device_file.h"
#include "storage/stream_items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto def = std::make_unique<vdj::DeviceDefinition>();  // reused: a load over an old one
  (void)vdj::ReadDeviceContent(std::vector<std::uint8_t>(data, data + size), *def);
  try {
    (void)vdj::ReadDeviceContent(vdj::DecompressStream({data, size}, 1u << 26), *def);
  } catch (const vdj::StreamError&) {
  }
  if (def->ChannelCount < 0 || def->ChannelCount > 32) __builtin_trap();
  return 0;
}
