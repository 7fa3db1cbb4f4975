// libFuzzer target for the fixture definition import: summary and conversion of any XML text.
//   Built with clang (tests/fuzz/CMakeLists.txt); run: ./fixture_import_fuzz -max_total_time=60
#include <cstdint>
#include <memory>
#include <string_view>

#include "devices/fixture_import.h"
#include "model/show.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  vdj::FixtureSummary summary;
  std::string error;
  (void)vdj::ReadFixtureSummary(xml, summary, error);
  static auto def = std::make_unique<vdj::DeviceDefinition>();
  const vdj::FixtureImportResult r = vdj::ImportFixture(xml, {}, *def, false);
  if (r.ok() && (def->ChannelCount < 0 || def->ChannelCount > 32)) __builtin_trap();
  return 0;
}
