// Show construction, device program storage and the new-project defaults.
#include "model/show.h"

#include <cstring>

namespace vdj {

Show::Show() = default;

// Reading a program never allocates: an index with no stored program gets one shared, all-zero
// Program.
const Program& DeviceDefinition::program(int p) const {
  static const Program kEmpty{};
  const auto& rec = programs_[static_cast<std::size_t>(p)];
  return rec ? *rec : kEmpty;
}

// Storage is made on first write, so a device only holds the programs that were actually edited.
Program& DeviceDefinition::mutableProgram(int p) {
  auto& rec = programs_[static_cast<std::size_t>(p)];
  if (!rec) rec = std::make_unique<Program>();  // value-initialised: all zero
  return *rec;
}

void DeviceDefinition::clearPrograms() {
  for (auto& rec : programs_) rec.reset();
}

// Self-copy returns early, which also keeps memcpy off overlapping memory. Programs are copied
// deeply: each held program gets its own new allocation, and empty indexes stay empty in the
// target.
void DeviceDefinition::CopyFrom(const DeviceDefinition& other) {
  if (&other == this) return;
  DeviceName = other.DeviceName;
  DeviceType = other.DeviceType;
  ChannelCount = other.ChannelCount;
  InfoValue = other.InfoValue;
  InfoText1 = other.InfoText1;
  InfoText2 = other.InfoText2;
  InfoInts = other.InfoInts;
  Picture = other.Picture;
  ChannelPictures = other.ChannelPictures;
  // The channel block is copied as raw bytes, kChannelBlockSize of them.
  std::memcpy(channelBlock(), other.channelBlock(), kChannelBlockSize);
  for (std::size_t p = 0; p < programs_.size(); ++p)
    programs_[p] = other.programs_[p] ? std::make_unique<Program>(*other.programs_[p]) : nullptr;
}

std::size_t DeviceDefinition::programsHeld() const {
  std::size_t n = 0;
  for (const auto& rec : programs_) n += rec != nullptr;
  return n;
}

// Fields not set here keep whatever the record held before; callers start from a zeroed record.
void NewProject(ProjectRecord& p) {
  p.Name.set("new project");
  // The loop runs from 0 through 512 inclusive, so index 0 also gets a label, "Kanal 0".
  for (int i = 0; i <= kUniverseSize; ++i) {
    ChannelLabel& l = p.ChannelLabels[i];
    l.Text.set("Kanal " + std::to_string(i));
    l.Flag = 0;
    l.Value = 0;
  }
  for (int i = 1; i <= kSliders; ++i) {
    SliderRecord& s = p.Sliders[i];
    s.Name.set("Slider " + std::to_string(i));
    s.ParType = 0;
    s.DmxChannel = 0;
    s.Byte24[0] = s.Byte24[1] = 0;
    s.Byte36[0] = s.Byte36[1] = 0;
    s.Byte36[2] = 255;
    s.Byte36[3] = 0;
    s.Group = 1;
    s.Byte41[0] = s.Byte41[1] = 1;
    std::memset(s.Byte41 + 2, 0, 6);  // bytes 43..48
  }
  for (int d = 1; d <= kDeviceSlots; ++d) {
    DeviceSlot& s = p.DeviceSlots[d];
    s.DeviceName.set(". . . . .");
    s.Int68 = 0;
    s.DmxStart = 0;
    s.Byte76[0] = s.Byte76[1] = s.Byte76[2] = 0;
    s.DeviceFileName.set("");
  }
  // Zeroes bytes 37 up to 292 of each function record, 255 bytes, after the name and Used are set.
  for (auto& f : p.Functions) {
    f.Name.set(". . . . .");
    f.Used = 0;
    std::memset(reinterpret_cast<std::uint8_t*>(&f) + 37, 0, 292 - 37);
  }
  for (int k = 1; k <= kSwitches; ++k) {
    SwitchChannel& s = p.SwitchChannels[k];
    // The whole record is zeroed first, then the name is written, so the name survives.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.Name.set("Switch Channel " + std::to_string(k));
  }
  FogRecord& fog = p.Fog;
  fog.FogName.set("Fog");
  fog.FogReserved = 0;
  fog.FogFirstChannel = 0;
  fog.FogChannelCount = 0;
  std::memset(&fog.FogValues, 0, sizeof fog.FogValues);
  std::memset(&fog.FogTimesA, 0, sizeof fog.FogTimesA);
  std::memset(&fog.FogTimesB, 0, sizeof fog.FogTimesB);
  std::memset(&fog.FogFlags, 0, sizeof fog.FogFlags);
}

void NewGroupProgramLibrary(GroupProgramLibrary& lib) {
  for (int n = 1; n <= kRunLightMembers; ++n) {
    for (int p = 1; p <= kRunLightPrograms; ++p) {
      RunLightProgram& r = lib.Program(n, p);
      // For example, n = 2 and p = 3 gives "Pars2-Prog3".
      r.Name.set("Pars" + std::to_string(n) + "-Prog" + std::to_string(p));
      std::memset(r.Levels, 0, sizeof r.Levels);
      r.StepCount = 1;
    }
  }
}

}  // namespace vdj
