// Run-light programs of the console groups, stored compressed in the library file.
#pragma once

#include <cstddef>

#include "model/project_record.h"

namespace vdj {

inline constexpr int kRunLightMembers = 16;
inline constexpr int kRunLightPrograms = 99;
inline constexpr int kRunLightSteps = 99;

struct RunLightProgram {
  PStr<24> Name;  // 0
  u8 Res25[7];
  u8 Levels[kRunLightSteps][kRunLightMembers];  // 32 + (s - 1) x 16 + (m - 1)
  u8 Res1616[6];
  u8 StepCount;  // 1622
  u8 Res1623;

  u8& Level(int step, int member) { return Levels[step - 1][member - 1]; }
  u8 Level(int step, int member) const { return Levels[step - 1][member - 1]; }
};
static_assert(sizeof(RunLightProgram) == 1624);
static_assert(offsetof(RunLightProgram, Levels) == 32);
static_assert(offsetof(RunLightProgram, StepCount) == 1622);

// Record (n, p) starts at ((n - 1) x 99 + (p - 1)) x 1,624: member-count major.
struct GroupProgramLibrary {
  Arr1<Arr1<RunLightProgram, kRunLightPrograms>, kRunLightMembers> Programs;

  RunLightProgram& Program(int members, int program) { return Programs[members][program]; }
  const RunLightProgram& Program(int members, int program) const {
    return Programs[members][program];
  }
};
inline constexpr std::size_t kGroupProgramLibrarySize = 2'572'416;
static_assert(sizeof(GroupProgramLibrary) == kGroupProgramLibrarySize);

}  // namespace vdj
