// Live state that is never saved: device play state, slider levels, console switches, universe.
#pragma once

#include <atomic>
#include <cstdint>

#include "model/project_record.h"

namespace vdj {

inline constexpr int kDeviceSlots = 32;
inline constexpr int kDeviceChannels = 32;
inline constexpr int kSliders = 24;
inline constexpr int kSwitches = 4;
inline constexpr int kGroups = 3;
inline constexpr int kFreeGroup = 4;
inline constexpr int kFogChannelsMax = 5;
inline constexpr int kFogPrograms = 5;
inline constexpr int kUniverseSize = 512;
inline constexpr int kStatusFlags = 10;
inline constexpr int kAudioBands = 4;

template <class T>
using PerDevice = Arr1<T, kDeviceSlots>;
template <class T>
using PerChannel = Arr1<Arr1<T, kDeviceChannels>, kDeviceSlots>;  // [slot][channel]
template <class T>
using PerSlider = Arr1<T, kSliders>;
template <class T>
using PerGroup = Arr1<T, kFreeGroup>;  // groups 1..3 plus the free group 4

// Device play state, written by the controller window and program stepping.
struct DeviceRunState {
  int CurrentDevice = 1;
  PerDevice<u16> CurrentProgram{};
  PerDevice<u16> CurrentStep{};
  PerDevice<u16> EndStep{};
  PerDevice<u16> StepOffset{};
  PerDevice<u8> BeatMode{};
  PerDevice<i32> BeatCounter{};
  PerDevice<u8> AutoTimeFlag{};
  PerDevice<u8> XAxisFlag{};
  PerDevice<u8> YAxisFlag{};
  PerDevice<u16> DimmerCurve{};
  u8 ProgramMode = 0;      // the controller window edits programs; other windows test it
  i32 DeviceBpm10 = 1200;  // device tempo x 10 (20..3500), shared with the console
  u8 AutoBeat = 0;         // the device tempo follows the detected tempo

  PerChannel<u16> ChannelTarget{};
  PerChannel<float> ChannelTarget16{};
  PerChannel<float> ChannelPosition16{};
  PerChannel<float> ChannelCurrent{};
  PerChannel<u8> ChannelSpeed{};
  PerChannel<u8> ChannelOutput{};
  PerChannel<u8> ChannelDefault{};
  PerChannel<i32> ChannelMode{};
  PerChannel<i32> ChannelManual{};
};

// PAR slider levels (x 100 where named so).
struct SliderRunState {
  PerSlider<i32> SliderLevel100{};
  PerSlider<i32> SliderCurrent100{};
  PerSlider<double> SliderFadeRate{};
  PerSlider<u8> SliderOutRaw{};
  PerSlider<u8> SliderOutShaped{};
  PerSlider<u8> SliderManualLevel{};
  PerSlider<u8> SliderManualOn{};
  PerSlider<u8> SliderFlash{};
  PerSlider<i32> SliderAudioBand{};  // 0 = none, 1..4
};

// Console controls, written by the console window, read by the engine every tick.
struct ConsoleState {
  u8 StandbyOn = 1;
  u8 BlackoutOn = 0;
  u8 SyncOn = 1;
  u8 SelectedGroup = 1;
  Arr1<u8, kSwitches> SwitchState{};

  PerGroup<u8> GroupOn{};
  PerGroup<u8> GroupFade{};
  PerGroup<i32> GroupSpeed{{50, 50, 50, 50}};
  PerGroup<u8> GroupMaster{{255, 255, 255, 255}};
  PerGroup<u8> GroupEffect{};
  Arr1<i32, kGroups> GroupSpeedFader{{50, 50, 50}};
  Arr1<u8, kGroups> GroupSlowMode{};
  Arr1<u8, kGroups> GroupStepUp{{1, 1, 1}};
  Arr1<u8, kGroups> GroupMirror{};
  Arr1<i32, kGroups> GroupProgram{{1, 1, 1}};
  Arr1<u8, kGroups> GroupStep{{1, 1, 1}};
  Arr1<i32, kGroups> GroupStepCount{{1, 1, 1}};

  // Group clocks: mode 1 Timer OFF, 2 Beat Audio, 3 Beat BPM, 4 Timer ON.
  Arr1<u8, kGroups> GroupClockMode{{1, 1, 1}};
  Arr1<u8, kGroups> GroupDivider{{1, 1, 1}};  // clock ticks per step
  // The show follows the music: the groups and running devices step on the beat, audio stays on.
  u8 FollowMusic = 0;
  Arr1<i32, kGroups> GroupBpm10{{1200, 1200, 1200}};
  Arr1<i32, kGroups> GroupBeatMs{{500, 500, 500}};
  Arr1<i32, kGroups> GroupBeatTenths{};  // tenths of a ms spread over ten steps
  Arr1<i32, kGroups> GroupBeatBpm{{1200, 1200, 1200}};
  Arr1<i32, kGroups> GroupSubCounter{{1, 1, 1}};  // divider sub-counter
  Arr1<i32, kGroups> GroupTenthsCounter{};        // cycles 1..10
  Arr1<u8, kGroups> GroupSize{};                  // patched members, counted by RefreshStrips

  u8 FogProgram = 1;  // 1..4
  u8 FogActive = 0;
  u8 FogBurst = 0;
  // The fog interval thread writes these two; the engine reads them once a tick.
  std::atomic<u8> FogRunning{0};
  std::atomic<u8> FogPhaseOn{0};

  Arr1<i32, kAudioBands> AudioAnalogLevel{};
  Arr1<u8, kStatusFlags> StatusFlags{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
};

// Options of the main window that the engine and start-up act on.
struct ShowOptions {
  u8 DeviceDefaultsOn = 1;  // "set device default or to zero"
  u8 SwitchStandby = 1;     // "switch remain active in standby"
  u8 ShowStartsOff = 0;     // "show starts in OFF mode"
  u8 BlackoutRestore = 1;   // "last black out restore"
  u8 DevicesSyncStart = 1;  // "devices synchronically starting"
};

// The universe image and its visualiser copy; index = DMX channel.
struct OutputState {
  u8 Universe[kUniverseSize + 1]{};            // index 0 is never sent
  u8 VisualiserUniverse[kUniverseSize + 1]{};  // 1..512 used
  u8 VisualiserOn = 0;
  // A group or device stepped since the last tick: the engine's next frame goes out at once.
  u8 StepPending = 0;
};

}  // namespace vdj
