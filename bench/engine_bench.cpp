// Cost of one engine tick on a full show.
#include <benchmark/benchmark.h>

#include <memory>

#include "console/startup.h"
#include "engine/engine.h"

using namespace vdj;

namespace {

class ByteStore : public OutputSink {
 public:
  // Masking with 511 keeps any channel inside the array, so channel 513 lands on index 1.
  void SendData(int channel, int value) override { bytes[channel & 511] = static_cast<std::uint8_t>(value); }
  std::uint8_t bytes[512] = {};
};

// 24 sliders in 3 groups fading with curves, 4 switches, 5 fog channels,
// 32 smoothed devices of 32 channels each, all inside the universe.
std::unique_ptr<Show> FullShow() {
  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  NewGroupProgramLibrary(show->Library());
  ProjectRecord& p = show->Project();
  for (int i = 1; i <= kSliders; ++i) {
    p.Sliders[i].DmxChannel = i;
    // (i - 1) / 8 + 1 puts sliders 1 to 8 in group 1, 9 to 16 in group 2 and 17 to 24 in group 3.
    p.Sliders[i].Group = static_cast<u8>((i - 1) / 8 + 1);
  }
  for (int k = 1; k <= kSwitches; ++k) {
    // Switches follow the sliders on channels 25 and up, and fog starts at 29 for five channels.
    p.SwitchChannels[k].DmxChannel = 24 + k;
    p.SwitchChannels[k].OnValue = 200;
  }
  p.Fog.FogFirstChannel = 29;
  p.Fog.FogChannelCount = 5;
  const int functions[] = {1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (int d = 1; d <= kDeviceSlots; ++d) {
    DeviceDefinition& def = show->Device(d);
    def.ChannelCount = 32;
    for (int c = 1; c <= 32; ++c) {
      def.Channel(c).Function = functions[(c - 1) % 16];
      def.Channel(c).Active = 1;
    }
    DeviceSlot& slot = p.DeviceSlots[d];
    // A 14-channel stride with 32 channels per device overlaps neighbours: device 1 spans 34 to
    // 65, device 2 starts at 48, and device 32 spans 468 to 499.
    slot.DmxStart = 34 + (d - 1) * 14;  // overlapping patches keep every channel below 512
    slot.TiltRange = slot.PanRange = 60;
  }
  ShowStartup(*show);
  ConsoleState& con = show->Console;
  con.StandbyOn = 0;
  con.SwitchState[2] = 1;
  con.FogActive = 1;
  for (int g = 1; g <= kGroups; ++g) {
    con.GroupOn[g] = 1;
    con.GroupFade[g] = 1;
    con.GroupSpeed[g] = 27000;
    con.GroupEffect[g] = static_cast<u8>(g * 4);
  }
  for (int i = 1; i <= kSliders; ++i) {
    // Odd sliders aim at 25500 and even ones at 0, both starting from 12000, so every slider is
    // mid-fade on each tick.
    show->Sliders.SliderLevel100[i] = (i % 2) ? 25500 : 0;
    show->Sliders.SliderCurrent100[i] = 12000;
    show->Sliders.SliderFadeRate[i] = 0.001;
  }
  for (int d = 1; d <= kDeviceSlots; ++d) {
    p.DeviceSlots[d].Running = 1;
    p.DeviceSlots[d].Smooth = 1;
    p.DeviceSlots[d].Speed = 30000;  // slow blends: channels stay on the move
    show->Devices.DimmerCurve[d] = static_cast<u16>(d % 15 + 1);
    for (int c = 1; c <= 32; ++c) {
      // c * 37 masked to 8 bits spreads the targets: channel 1 gets 37 and channel 7 gets 3.
      show->Devices.ChannelTarget[d][c] = static_cast<u16>((c * 37) & 255);
      show->Devices.ChannelTarget16[d][c] = 60000.0f;
    }
  }
  return show;
}

void BM_EngineTickFullShow(benchmark::State& state) {
  auto show = FullShow();
  Engine engine(*show);
  ByteStore out;
  engine.AddOutput(&out);
  for (auto _ : state) {
    engine.Tick();
    benchmark::DoNotOptimize(out.bytes);
  }
  // One item per tick, so the rate reported is engine ticks per second.
  state.SetItemsProcessed(state.iterations());
}
// Five repetitions are summarised as mean, median and deviation only.
BENCHMARK(BM_EngineTickFullShow)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
