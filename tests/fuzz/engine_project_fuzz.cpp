// libFuzzer target for the frame engine over damaged project records: the input patches a new
// project, the show starts as the program starts it, and the engine ticks with every device running.
//   Built with clang (tests/fuzz/CMakeLists.txt); run: ./engine_project_fuzz -max_total_time=60
// Input: byte 0 console flags (1 fog active, 2 burst, 4 phase, 8 visualiser, 16 standby at the end),
// byte 1 the fog program, then patches: 4-byte little-endian offset into the record (modulo its
// size), 1-byte length, that many bytes.
#include <cstdint>
#include <cstring>
#include <memory>

#include "console/startup.h"
#include "engine/engine.h"
#include "model/show.h"

namespace {

struct CountingSink : vdj::OutputSink {
  void SendData(int channel, int value) override {
    if (channel < 1 || channel > 512 || value < 0 || value > 255) __builtin_trap();
    ++calls;
  }
  long calls = 0;
};

struct NullVisualiser : vdj::VisualiserSink {
  void WriteDmx(int, const std::uint8_t*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  auto show = std::make_unique<vdj::Show>();
  vdj::NewProject(show->Project());
  auto* record = reinterpret_cast<std::uint8_t*>(&show->Project());
  for (std::size_t at = 2; at + 5 <= size;) {
    std::uint32_t offset;
    std::memcpy(&offset, data + at, 4);
    std::size_t len = data[at + 4];
    at += 5;
    len = std::min(len, size - at);
    offset %= vdj::kProjectRecordSize;
    len = std::min<std::size_t>(len, vdj::kProjectRecordSize - offset);
    std::memcpy(record + offset, data + at, len);
    at += len;
  }
  // Every slot holds a full device whose channels cycle through the functions the engine knows.
  for (int d = 1; d <= vdj::kDeviceSlots; ++d) {
    vdj::DeviceDefinition& def = show->Device(d);
    def.ChannelCount = vdj::kDeviceChannels;
    for (int c = 1; c <= vdj::kDeviceChannels; ++c) {
      def.Channel(c).Function = c % 36;
      def.Channel(c).Active = static_cast<vdj::u8>(c % 3 != 0);
    }
  }
  vdj::ShowStartup(*show);

  CountingSink sink;
  NullVisualiser visualiser;
  vdj::Engine engine(*show);
  engine.AddOutput(&sink);
  engine.SetVisualiser(&visualiser);
  const std::uint8_t flags = data[0];
  show->Console.StandbyOn = 0;
  show->Console.FogActive = (flags & 1) != 0;
  show->Console.FogBurst = (flags & 2) != 0;
  show->Console.FogPhaseOn = (flags & 4) != 0;
  show->Console.FogProgram = data[1];
  show->Output.VisualiserOn = (flags & 8) != 0;
  for (int d = 1; d <= vdj::kDeviceSlots; ++d) show->Project().DeviceSlots[d].Running = 1;
  for (int t = 0; t < 4; ++t) engine.Tick();
  if (flags & 16) {
    show->Console.StandbyOn = 1;
    engine.Tick();
  }
  return 0;
}
