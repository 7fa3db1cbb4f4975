// EngineTick: sliders, switches, fog, devices, in that order, each value emitted at once.
#include "engine/engine.h"

#include <algorithm>

#include "engine/curves.h"

namespace vdj {
namespace {

// Used on every emitted value so that anything out of range still lands in one DMX byte.
int ClampByte(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, 255)); }

// Moves pos toward target by step, never past it (both directions checked in turn).
template <class T>
T MoveToward(T pos, double target, double step) {
  // The two checks run in turn. Once the first one reaches the target, the second cannot fire.
  // With pos 10, target 12 and step 5, the result is 12.
  double p = pos;
  if (target > p) {
    p += step;
    if (p > target) p = target;
  }
  if (target < p) {
    p -= step;
    if (p < target) p = target;
  }
  // For an integer T, the cast back truncates any fraction left by a fractional step.
  return static_cast<T>(p);
}

// Group values the slider path needs; group 0 (and anything out of range) is off, no fade, master 0.
struct GroupView {
  bool on = false;
  bool fade = false;
  int master = 0;
  int effect = 0;
  double factor = 0;
};

// Tilt/Pan 16-bit range scaling: returns the scaled position as a 16-bit word.
std::uint16_t ScaleRange(float position, int range) {
  const double k = (130.0 - range) / 100.0;  // in double: a damaged range must not overflow
  const double scaled = static_cast<double>(position) * k + 32767 - 32767 * k;
  return static_cast<std::uint16_t>(TruncSat(scaled));
}

// Channels with these function numbers go through the device's dimmer curve when they move
// smoothly.
bool IsDimmerLike(int f) { return (f >= 5 && f <= 7) || (f >= 11 && f <= 33); }

}  // namespace

// Erase-remove drops every occurrence of the sink, not just the first.
void Engine::RemoveOutput(OutputSink* sink) {
  outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), sink), outputs_.end());
}

// With no sinks nothing is stored either, so the universe keeps the zeros Tick wrote, and link
// sources read 0.
void Engine::Emit(int channel, int value) {
  // The universe holds 1..512; a device running past 512 loses its upper channels.
  if (channel < 1 || channel > kUniverseSize || outputs_.empty()) return;
  const auto v = static_cast<std::uint8_t>(ClampByte(value));
  OutputState& out = show_.Output;
  out.Universe[channel] = v;
  if (out.VisualiserOn) out.VisualiserUniverse[channel] = v;
  for (OutputSink* sink : outputs_) sink->SendData(channel, v);
}

// The factor is 25500 / GroupSpeed, so speed 255 gives 100. Speed 0 gives an infinite factor: a
// positive fade rate then saturates in RoundHalfEven and jumps straight to the target, while a
// rate of 0 yields NaN and moves nothing.
void Engine::Tick() {
  ConsoleState& con = show_.Console;
  for (int g = 1; g <= kFreeGroup; ++g)
    groupFadeFactor_[g] = 1.0 / (con.GroupSpeed[g] / 25500.0);

  // The universe is cleared before the stages run in order. A device link source therefore reads
  // values from sliders, switches, fog and earlier device channels of this same tick only.
  std::fill(std::begin(show_.Output.Universe), std::end(show_.Output.Universe), 0);
  TickSliders();
  TickSwitches();
  TickFog();
  TickDevices();
  // A pending step is consumed once, and FrameNow reaches every sink before that frame's
  // FrameDone.
  if (show_.Output.StepPending) {
    show_.Output.StepPending = 0;
    for (OutputSink* sink : outputs_) sink->FrameNow();
  }
  for (OutputSink* sink : outputs_) sink->FrameDone();

  // Index 0 of the universe is unused, so the visualiser receives channels 1..512 starting at
  // index 1.
  if (show_.Output.VisualiserOn && visualiser_)
    visualiser_->WriteDmx(0, show_.Output.VisualiserUniverse + 1);
  ++ticks_;
}

void Engine::TickSliders() {
  const ConsoleState& con = show_.Console;
  SliderRunState& s = show_.Sliders;
  ProjectRecord& prj = show_.Project();
  const bool standby = con.StandbyOn != 0;
  const bool blackout = con.BlackoutOn != 0;

  for (int i = 1; i <= kSliders; ++i) {
    const SliderRecord& rec = prj.Sliders[i];
    const int g = rec.Group;
    GroupView grp;
    // Sliders outside 1..kFreeGroup keep GroupView's defaults: off, so their target is 0, and
    // master 0, so they emit 0.
    if (g >= 1 && g <= kFreeGroup) {
      grp = {con.GroupOn[g] != 0, con.GroupFade[g] != 0, con.GroupMaster[g], con.GroupEffect[g],
             groupFadeFactor_[g]};
    }

    // Levels are in hundredths: 12750 stands for level 127.
    std::int64_t target = s.SliderLevel100[i];
    std::int64_t current = s.SliderCurrent100[i];
    // Standby, blackout (unless the slider is exempt) and an off group each force the target to 0.
    // A fading group still fades down to it.
    if (standby) target = 0;
    if (blackout && !prj.SliderNoBlackout(i)) target = 0;
    if (!grp.on) target = 0;

    const bool manual = s.SliderManualOn[i] != 0;
    // Flash overrides fade, manual level and audio. It is still scaled by the group master when
    // emitted.
    if (s.SliderFlash[i]) {
      s.SliderOutRaw[i] = 255;
      s.SliderOutShaped[i] = 255;
    } else if (manual) {
      s.SliderOutShaped[i] = s.SliderManualLevel[i];
      s.SliderOutRaw[i] = standby ? 0 : s.SliderManualLevel[i];
    } else {
      // Without fade the level jumps to the target in one tick, and no effect curve is applied.
      if (!grp.fade) {
        s.SliderCurrent100[i] = static_cast<i32>(target);
        s.SliderOutRaw[i] = s.SliderOutShaped[i] = static_cast<u8>(ClampByte(target / 100));
      } else {
        // For example, factor 100 with fade rate 3 moves 300 hundredths, or 3 levels, per tick.
        const std::int64_t step = RoundHalfEven(grp.factor * s.SliderFadeRate[i]);
        if (target > current) {
          current += step;
          if (current > target) current = target;
        }
        if (target < current) {
          current -= step;
          if (current < target) current = target;
        }
        s.SliderCurrent100[i] = static_cast<i32>(current);
        const int level = ClampByte(current / 100);
        s.SliderOutRaw[i] = static_cast<u8>(level);
        s.SliderOutShaped[i] = static_cast<u8>(GroupCurve(grp.effect, level, 255));
      }
      // An audio band replaces the shaped value with the low byte of its analog level, except
      // under blackout. The raw value is zeroed either way. Standby skips this whole step.
      const int band = s.SliderAudioBand[i];
      if (band >= 1 && band <= kAudioBands && !standby) {
        if (!blackout) s.SliderOutShaped[i] = static_cast<u8>(con.AudioAnalogLevel[band] & 0xFF);
        s.SliderOutRaw[i] = 0;
      }
    }

    if (rec.DmxChannel > 0) {
      // A manual slider emits its raw value unscaled. Any other slider emits shaped * master / 255
      // in integers, so shaped 200 with master 128 sends 100.
      const int value = manual ? s.SliderOutRaw[i] : s.SliderOutShaped[i] * grp.master / 255;
      Emit(rec.DmxChannel, value);
    }
  }
}

void Engine::TickSwitches() {
  const ConsoleState& con = show_.Console;
  for (int k = 1; k <= kSwitches; ++k) {
    const SwitchChannel& sw = show_.Project().SwitchChannels[k];
    if (sw.DmxChannel <= 0) continue;
    int value = con.SwitchState[k] ? sw.OnValue : sw.OffValue;
    // Standby zeroes a switch unless the SwitchStandby option keeps it live.
    if (con.StandbyOn && !show_.Options.SwitchStandby) value = 0;
    Emit(sw.DmxChannel, value);
  }
}

void Engine::TickFog() {
  const ConsoleState& con = show_.Console;
  const FogRecord& fog = show_.Project().Fog;
  // An out-of-range program sends 0 on every fog channel.
  const int count = std::min(fog.FogChannelCount, kFogChannelsMax);
  const int p = con.FogProgram;
  const bool programOk = p >= 1 && p <= kFogPrograms;
  const bool phaseOn = con.FogPhaseOn.load(std::memory_order_relaxed) != 0;
  OutputState& out = show_.Output;
  // A damaged first channel must not overflow below; out of the universe it sends nothing.
  const int first = std::clamp(fog.FogFirstChannel, -kFogChannelsMax, kUniverseSize + 1);

  for (int j = 0; j < count; ++j) {
    int value = 0;
    if (programOk) {
      const auto& row = fog.FogValues[static_cast<std::size_t>(p)];
      // Column 1 + j is used while fog is inactive, 6 + j or 11 + j while active depending on the
      // phase, and 16 + j overrides both during a burst.
      if (!con.FogActive)
        value = row[1 + j];
      else
        value = phaseOn ? row[11 + j] : row[6 + j];
      if (con.FogBurst) value = row[16 + j];
    }
    // Standby zeroes fog even during a burst.
    if (con.StandbyOn) value = 0;
    const int channel = first + j;
    // Written here as well because Emit stores nothing when no sink is loaded; this keeps the
    // visualiser showing fog in that case.
    if (out.VisualiserOn && channel >= 1 && channel <= kUniverseSize)
      out.VisualiserUniverse[channel] = static_cast<u8>(ClampByte(value));
    Emit(channel, value);
  }
}

void Engine::TickDevices() {
  const ConsoleState& con = show_.Console;
  DeviceRunState& run = show_.Devices;
  const bool standby = con.StandbyOn != 0;

  for (int d = 1; d <= kDeviceSlots; ++d) {
    const DeviceSlot& slot = show_.Project().DeviceSlots[d];
    const DeviceDefinition& def = show_.Device(d);
    // Slots without a start address or without channels emit nothing at all.
    if (slot.DmxStart <= 0 || def.ChannelCount <= 0) continue;
    const int count = std::min(def.ChannelCount, kDeviceChannels);
    // A damaged start address must not overflow below; past 512 nothing is sent.
    const int start = std::min(slot.DmxStart, kUniverseSize + 1);
    // Standby or a slot not running sends each channel's default (only when DeviceDefaultsOn is
    // set, otherwise 0) and snaps current to it.
    const bool running = slot.Running == 1 && !standby;
    const bool xAxis = run.XAxisFlag[d] != 0;
    const bool yAxis = run.YAxisFlag[d] != 0;
    // A speed below 1 would divide by zero; treat it as the fastest blend.
    const double speed = std::max(slot.Speed, 1);
    // A fine channel with no coarse channel before it in this device sends fine byte 0.
    int tiltFine = 0;
    int panFine = 0;

    for (int c = 1; c <= count; ++c) {
      const int channel = start + c - 1;
      auto& current = run.ChannelCurrent[d][c];
      if (!running) {
        const int value = show_.Options.DeviceDefaultsOn ? run.ChannelDefault[d][c] : 0;
        current = static_cast<float>(value);
        Emit(channel, value);
        continue;
      }

      const ChannelDefinition& ch = def.Channel(c);
      const int f = ch.Function;
      const bool smooth = slot.Smooth == 1 && ch.Active == 1;
      auto& target = run.ChannelTarget[d][c];
      auto& position = run.ChannelPosition16[d][c];
      int value = 0;

      // Functions 1 and 2 move a 16-bit position toward ChannelTarget16. With speed 1 and channel
      // speed 255, the step is 65536 / 10 ≈ 6553.6 per tick.
      if (f == 1 || f == 2) {
        const bool tilt = f == 1;
        if (smooth) {
          const double step = (1.0 / (speed / 65536.0)) / 10.0 * run.ChannelSpeed[d][c] / 255;
          position = MoveToward(position, run.ChannelTarget16[d][c], step);
        } else {
          position = run.ChannelTarget16[d][c];
        }
        // current, and target when not smooth, keep only the high byte of the position.
        const int w = std::clamp(TruncSat(position), 0, 0xFFFF);
        current = static_cast<float>(w >> 8);
        if (!smooth) target = static_cast<u16>(w >> 8);
        // The low byte of the scaled word is kept for a later fine channel of the same kind in
        // this device.
        const std::uint16_t w2 = ScaleRange(position, tilt ? slot.TiltRange : slot.PanRange);
        const int hi = w2 >> 8;
        (tilt ? tiltFine : panFine) = w2 & 0xFF;
        // A clear axis flag mirrors the byte, so 200 is sent as 55.
        value = (tilt ? xAxis : yAxis) ? hi : 255 - hi;
      } else if (f == 3 || f == 4) {
        const bool tilt = f == 3;
        current = 0;
        // This uses the byte left by the most recent matching coarse channel earlier in this
        // device.
        const int fine = tilt ? tiltFine : panFine;
        value = (tilt ? xAxis : yAxis) ? fine : 255 - fine;
      } else if (smooth) {
        const double step = (1.0 / (speed / 255.0)) / 10.0 * run.ChannelSpeed[d][c] / 255;
        current = MoveToward(current, target & 0xFF, step);
        value = ClampByte(TruncSat(current));
        if (IsDimmerLike(f)) value = DimmerResponse(run.DimmerCurve[d] & 255, value, 255, target);
      } else {
        value = target & 0xFF;
        current = static_cast<float>(value);
      }

      run.ChannelOutput[d][c] = static_cast<u8>(value);
      const int link = slot.ChannelPatch[c].LinkSource;
      // In mode 2 a linked channel copies the universe value of its source channel from earlier in
      // this tick, or 0 past 512. That value replaces both the stored output and current, and
      // target is reset to 0.
      if (link > 0 && run.ChannelMode[d][c] == 2) {
        value = link <= kUniverseSize ? show_.Output.Universe[link] : 0;
        current = static_cast<float>(value);
        target = 0;
        run.ChannelOutput[d][c] = static_cast<u8>(value);
      }
      Emit(channel, value);
    }
  }
}

}  // namespace vdj
