// The project record and its sub-records: byte images stored in the project file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/pstr.h"

namespace vdj {

using i32 = std::int32_t;
using u8 = std::uint8_t;
using u16 = std::uint16_t;

// Every integer field sits at a multiple of 4, so natural alignment plus
// explicit reserved bytes reproduces the stored layout without packing.

struct ChannelLabel {
  // PStr<N> takes N + 1 bytes in these records (PStr<32> puts Used at 33 below), so this text
  // fills 0..15 and Flag follows at 16.
  PStr<15> Text;  // 0
  u8 Flag;        // 16
  u8 Res17[3];
  i32 Value;  // 20
};
// 16 bytes of text and flag, 3 reserved, then the 4-byte Value: 24 bytes in all.
static_assert(sizeof(ChannelLabel) == 24);
static_assert(offsetof(ChannelLabel, Value) == 20);

// One console function memory: a snapshot of the live show.
struct FunctionRecord {
  PStr<32> Name;                    // 0
  u8 Used;                          // 33
  Arr1<u8, 3> GroupProgram;         // 34
  u8 Res37[64];                     // 37..100
  Arr1<u8, 3> GroupFade;            // 101
  // The i32 arrays start on multiples of 4: GroupFade ends at 103, so this one starts at 104 and
  // ends at 115.
  Arr1<i32, 3> GroupSpeedFader;     // 104
  Arr1<u8, 3> GroupMaster;          // 116
  Arr1<u8, 3> GroupStepUp;          // 119
  Arr1<u8, 3> GroupMirror;          // 122
  Arr1<u8, 3> GroupSlowMode;        // 125
  Arr1<u8, 3> GroupOn;              // 128
  u8 Res131[9];                     // 131..139
  Arr1<u8, 24> SliderManualLevel;   // 140
  u8 Res164[8];                     // 164..171
  Arr1<u8, 24> SliderManualOn;      // 172
  u8 Res196[8];                     // 196..203
  Arr1<u8, 3> GroupEffect;          // 204
  Arr1<u8, 3> GroupDivider;         // 207
  Arr1<u8, 3> GroupClockMode;       // 210
  u8 FollowMusic;                   // 213: 1 = recalling it switches audio on (a reserved byte before)
  u8 Res214[26];                    // 214..239
  u8 AutoBeat;                      // 240
  u8 Res241[7];                     // 241..247
  Arr1<i32, 3> GroupBpm10;          // 248
  i32 DeviceBpm10;                  // 260
  u8 Res264[4];                     // 264..267
  Arr1<u8, 32> Running;             // 268
  u8 Res300[32];                    // 300..331
  Arr1<u8, 32> Smooth;              // 332
  u8 Res364[32];                    // 364..395
  Arr1<u8, 32> AutoTimeFlag;        // 396
  Arr1<u8, 32> XAxisFlag;           // 428
  Arr1<u8, 32> YAxisFlag;           // 460
  // 492 + 800 = 1,292, where CurrentProgram's 32 i32 values begin.
  u8 Res492[800];                   // 492..1291
  Arr1<i32, 32> CurrentProgram;     // 1292
  Arr1<i32, 32> BeatDivider;        // 1420
  Arr1<i32, 32> Speed;              // 1548
  Arr1<i32, 32> DeviceAuxRate;      // 1676
  Arr1<i32, 32> BeatMode;           // 1804
  Arr1<i32, 32> StepOffset;         // 1932
  u8 Res2060[384];                  // 2060..2443
  Arr1<i32, 32> DimmerCurve;        // 2444
  // 2,572 + 2,912 = 5,484, where DeviceAuxFlag begins.
  u8 Res2572[2912];                 // 2572..5483
  Arr1<u8, 32> DeviceAuxFlag;       // 5484
  u8 Res5516[896];                  // 5516..6411
  // 32 x 32 x 4 = 4,096 bytes, so ChannelMode starts at 6,412 + 4,096 = 10,508.
  Arr1<Arr1<i32, 32>, 32> ChannelValues;  // 6412, slot-major
  Arr1<Arr1<i32, 32>, 32> ChannelMode;    // 10508
  // 24 x 4 = 96 bytes after 14,604 put the reserved tail at 14,700.
  Arr1<i32, 24> SliderAudioBand;          // 14604
  u8 Res14700[15264];                     // 14700..29963
};
// Each asserted offset pins a field, so a size change anywhere above fails the build instead of
// shifting every later field of the stored image.
static_assert(sizeof(FunctionRecord) == 29964);
static_assert(offsetof(FunctionRecord, Used) == 33);
static_assert(offsetof(FunctionRecord, GroupFade) == 101);
static_assert(offsetof(FunctionRecord, GroupSpeedFader) == 104);
static_assert(offsetof(FunctionRecord, GroupMaster) == 116);
static_assert(offsetof(FunctionRecord, GroupOn) == 128);
static_assert(offsetof(FunctionRecord, SliderManualLevel) == 140);
static_assert(offsetof(FunctionRecord, SliderManualOn) == 172);
static_assert(offsetof(FunctionRecord, GroupEffect) == 204);
static_assert(offsetof(FunctionRecord, GroupClockMode) == 210);
static_assert(offsetof(FunctionRecord, FollowMusic) == 213);
static_assert(offsetof(FunctionRecord, AutoBeat) == 240);
static_assert(offsetof(FunctionRecord, GroupBpm10) == 248);
static_assert(offsetof(FunctionRecord, DeviceBpm10) == 260);
static_assert(offsetof(FunctionRecord, Running) == 268);
static_assert(offsetof(FunctionRecord, Smooth) == 332);
static_assert(offsetof(FunctionRecord, AutoTimeFlag) == 396);
static_assert(offsetof(FunctionRecord, XAxisFlag) == 428);
static_assert(offsetof(FunctionRecord, YAxisFlag) == 460);
static_assert(offsetof(FunctionRecord, CurrentProgram) == 1292);
static_assert(offsetof(FunctionRecord, BeatDivider) == 1420);
static_assert(offsetof(FunctionRecord, Speed) == 1548);
static_assert(offsetof(FunctionRecord, DeviceAuxRate) == 1676);
static_assert(offsetof(FunctionRecord, BeatMode) == 1804);
static_assert(offsetof(FunctionRecord, StepOffset) == 1932);
static_assert(offsetof(FunctionRecord, DimmerCurve) == 2444);
static_assert(offsetof(FunctionRecord, DeviceAuxFlag) == 5484);
static_assert(offsetof(FunctionRecord, ChannelValues) == 6412);
static_assert(offsetof(FunctionRecord, ChannelMode) == 10508);
static_assert(offsetof(FunctionRecord, SliderAudioBand) == 14604);

// One PAR (dimmer) channel of the console faders.
struct SliderRecord {
  PStr<15> Name;  // 0
  u8 ParType;     // 16
  u8 Res17[3];
  // After 16 bytes of name, ParType and 3 reserved bytes, the i32 lands on 20.
  i32 DmxChannel;   // 20; 0 = not patched
  u8 Byte24[2];     // 24, 25
  u8 Res26[10];     // 26..35
  u8 Byte36[4];     // 36..39
  u8 Group;         // 40: 1..3, 4 = free, 0 = unpatched
  u8 Byte41[8];     // 41..48
  u8 Res49[3];
};
static_assert(sizeof(SliderRecord) == 52);
static_assert(offsetof(SliderRecord, DmxChannel) == 20);
static_assert(offsetof(SliderRecord, Byte36) == 36);
static_assert(offsetof(SliderRecord, Group) == 40);

struct ChannelPatchRecord {
  i32 LinkSource;  // 0: DMX channel repeated in channel mode 2
  i32 RandomMin;   // 4
  i32 RandomMax;   // 8; 0 counts as 255
  u8 Res12[28];
};
// Thirty-two of these at DeviceSlot offset 920 take 1,280 bytes, ending at 2,199.
static_assert(sizeof(ChannelPatchRecord) == 40);

// The patch of one device slot.
struct DeviceSlot {
  // 65 bytes of name and 3 reserved bring Int68 to 68.
  PStr<64> DeviceName;  // 0
  u8 Res65[3];
  i32 Int68;        // 68
  i32 DmxStart;     // 72; 0 = not patched
  u8 Byte76[3];     // 76..78
  u8 Running;       // 79
  u8 Res80;
  u8 Smooth;        // 81 ("Blend Time")
  u8 Res82[2];
  i32 Speed;          // 84, hundredths of a second
  u8 Res88[4];
  i32 ProgramNumber;  // 92
  i32 BeatDivider;    // 96
  u8 Res100[100];     // 100..199
  i32 TiltRange;      // 200
  i32 PanRange;       // 204
  u8 Res208[712];     // 208..919
  Arr1<ChannelPatchRecord, 32> ChannelPatch;  // 920
  u8 Res2200[1280];                           // 2200..3479
  // PStr<255> takes 256 bytes: 3,480 + 256 = 3,736, the whole slot.
  PStr<255> DeviceFileName;                   // 3480
};
static_assert(sizeof(DeviceSlot) == 3736);
static_assert(offsetof(DeviceSlot, DmxStart) == 72);
static_assert(offsetof(DeviceSlot, Byte76) == 76);
static_assert(offsetof(DeviceSlot, Running) == 79);
static_assert(offsetof(DeviceSlot, Smooth) == 81);
static_assert(offsetof(DeviceSlot, Speed) == 84);
static_assert(offsetof(DeviceSlot, ProgramNumber) == 92);
static_assert(offsetof(DeviceSlot, BeatDivider) == 96);
static_assert(offsetof(DeviceSlot, TiltRange) == 200);
static_assert(offsetof(DeviceSlot, PanRange) == 204);
static_assert(offsetof(DeviceSlot, ChannelPatch) == 920);
static_assert(offsetof(DeviceSlot, DeviceFileName) == 3480);

struct SwitchChannel {
  PStr<64> Name;  // 0
  u8 Res65[3];
  i32 Int68;       // 68
  i32 DmxChannel;  // 72
  i32 OnValue;     // 76
  i32 OffValue;    // 80
  u8 Byte84;       // 84
  u8 Res85[3];
  i32 Int88;  // 88
};
// 68 bytes of name and padding, five i32 fields, one byte and 3 reserved make 92; four of these
// take 368 bytes.
static_assert(sizeof(SwitchChannel) == 92);
static_assert(offsetof(SwitchChannel, DmxChannel) == 72);
static_assert(offsetof(SwitchChannel, OffValue) == 80);

// One blackout scene set of the fader window.
struct SceneSet {
  Arr1<u8, 24> Position;  // 0
  u8 Res24[40];           // 24..63
  Arr1<u8, 24> Manual;    // 64
  Arr1<u8, 24> DeviceOn;  // 88
  u8 Res112[16];
};
// 24 + 40 + 24 + 24 + 16 = 128 bytes per set.
static_assert(sizeof(SceneSet) == 128);
static_assert(offsetof(SceneSet, Manual) == 64);
static_assert(offsetof(SceneSet, DeviceOn) == 88);

struct FaderStateBlock {
  SceneSet BlackoutSet;  // block bytes 0..127; its Manual is SliderNoBlackout
  SceneSet NormalSet;    // 128..255
};
static_assert(sizeof(FaderStateBlock) == 256);

struct FogRecord {
  PStr<64> FogName;  // +0
  u8 Res65[3];
  i32 FogReserved;                       // +68
  i32 FogFirstChannel;                   // +72; 0 = not patched
  i32 FogChannelCount;                   // +76; 0..5
  // Each table is 5 x 20 x 4 = 400 bytes; phase 2, channel 3 is column 5 x 1 + 3 = 8.
  Arr1<Arr1<i32, 20>, 5> FogValues;      // +80: [program][5 (phase - 1) + channel]
  Arr1<Arr1<i32, 20>, 5> FogTimesA;      // +480: column 1 interval, 2 work, tenths
  // Five flags and 3 reserved bytes bring FogTimesB to 888, and its 400 bytes end the record at
  // 1,288.
  Arr1<u8, 5> FogFlags;                  // +880: 1 = interval timer, 0 = flash timer
  u8 Res885[3];
  Arr1<Arr1<i32, 20>, 5> FogTimesB;  // +888
};
static_assert(sizeof(FogRecord) == 1288);
static_assert(offsetof(FogRecord, FogFirstChannel) == 72);
static_assert(offsetof(FogRecord, FogValues) == 80);
static_assert(offsetof(FogRecord, FogTimesA) == 480);
static_assert(offsetof(FogRecord, FogFlags) == 880);
static_assert(offsetof(FogRecord, FogTimesB) == 888);

// Every field's count times size adds up to this; the static_assert after ProjectRecord checks it.
inline constexpr std::size_t kProjectRecordSize = 8'661'096;

// The open project: stored byte for byte as one record of the project file.
struct ProjectRecord {
  PStr<128> Name;  // 0
  // Name's 129 bytes plus these 3 put the labels at 132.
  u8 Res129[3];
  // 513 x 24 = 12,312 bytes, so the labels end at 12,443.
  ChannelLabel ChannelLabels[513];        // 132, indexed 0..512
  u8 Res12444[24];                        // 12,444..12,467
  // 256 x 29,964 = 7,670,784 bytes; 12,468 plus that gives the Sliders offset 7,683,252.
  Arr1<FunctionRecord, 256> Functions;    // 12,468
  // 256 x 52 = 13,312 bytes: 7,683,252 + 13,312 = 7,696,564.
  Arr1<SliderRecord, 256> Sliders;        // 7,683,252; 1..24 in use
  // 256 x 3,736 = 956,416 bytes, ending at 8,652,979 just before FaderState.
  Arr1<DeviceSlot, 256> DeviceSlots;      // 7,696,564; 1..32 in use
  // FaderState's 256 bytes run from 8,652,980 to 8,653,235, where Fog begins.
  FaderStateBlock FaderState;             // 8,652,980
  FogRecord Fog;                          // 8,653,236
  // Fog ends at 8,653,236 + 1,288 = 8,654,524, where this reserved run starts.
  u8 Res8654524[5652];                    // 8,654,524..8,660,175
  Arr1<SwitchChannel, 4> SwitchChannels;  // 8,660,176
  // 4 x 92 = 368 bytes of switch channels end at 8,660,543; these 552 bytes finish the record at
  // 8,661,096.
  u8 Res8660544[552];                     // 8,660,544..8,661,095

  // Blackout exemption of PAR slider i, shared with the blackout scene set.
  u8& SliderNoBlackout(std::size_t i) { return FaderState.BlackoutSet.Manual[i]; }
  // No field of its own: writing an exemption edits FaderState.BlackoutSet.Manual, which the
  // assert below places at 8,653,044.
  u8 SliderNoBlackout(std::size_t i) const { return FaderState.BlackoutSet.Manual[i]; }
};
static_assert(sizeof(ProjectRecord) == kProjectRecordSize);
static_assert(offsetof(ProjectRecord, ChannelLabels) == 132);
static_assert(offsetof(ProjectRecord, Functions) == 12'468);
static_assert(offsetof(ProjectRecord, Sliders) == 7'683'252);
static_assert(offsetof(ProjectRecord, DeviceSlots) == 7'696'564);
static_assert(offsetof(ProjectRecord, FaderState) == 8'652'980);
// The blackout set is first in the block, so its Manual bytes sit only 64 past the block's start.
static_assert(offsetof(ProjectRecord, FaderState) + offsetof(FaderStateBlock, BlackoutSet) +
                  offsetof(SceneSet, Manual) ==
              8'652'980 + 64);
static_assert(offsetof(ProjectRecord, Fog) == 8'653'236);
// 8,653,236 + 68 = 8,653,304; the next two lines check + 880 and + 888 the same way.
static_assert(offsetof(ProjectRecord, Fog) + offsetof(FogRecord, FogReserved) == 8'653'304);
static_assert(offsetof(ProjectRecord, Fog) + offsetof(FogRecord, FogFlags) == 8'654'116);
static_assert(offsetof(ProjectRecord, Fog) + offsetof(FogRecord, FogTimesB) == 8'654'124);
static_assert(offsetof(ProjectRecord, SwitchChannels) == 8'660'176);

}  // namespace vdj
