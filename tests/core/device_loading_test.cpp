// A built device written below the program folder and loaded into the current slot; the slot's patch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/device_loading.h"
#include "editor_fixture.h"
#include "storage/device_file.h"

using namespace vdjtest;
namespace fs = std::filesystem;

namespace {
std::unique_ptr<DeviceDefinition> Device(const char* type, int channels) {
  auto def = std::make_unique<DeviceDefinition>();
  def->DeviceType.set(type);
  def->ChannelCount = channels;
  return def;
}
std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
struct ProgramFolder {
  std::string dir = fs::temp_directory_path().string() + "/vdj_device_loading/";
  ProgramFolder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ProgramFolder() { fs::remove_all(dir); }
};
}  // namespace

TEST(DeviceLoading, WritesIntoANewDeviceFolderAndLoadsTheCurrentSlot) {
  Fixture f;
  ProgramFolder p;
  f.run().CurrentDevice = 3;
  const std::string file = DeviceFilePath(p.dir, "My Wash");
  EXPECT_EQ(file, p.dir + "Device/My_Wash.VTDJ");
  int asked = 0;
  const DeviceWriteResult r =
      WriteAndLoadDevice(*f.ed, p.dir, *Device("My Wash", 3), file, [&](const std::string&) { return ++asked, true; }, f.prompt);
  EXPECT_EQ(r.outcome, DeviceWrite::Loaded);
  EXPECT_EQ(asked, 0);  // nothing to replace
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(f.show->Project().DeviceSlots[3].DeviceFileName.str(), "Device\\My_Wash.VTDJ");
  EXPECT_EQ(f.show->Device(3).ChannelCount, 3);
  EXPECT_TRUE(f.prompt.told.empty());
}

TEST(DeviceLoading, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  Fixture f;
  ProgramFolder p;
  const std::string file = DeviceFilePath(p.dir, "Spot");
  ASSERT_EQ(WriteAndLoadDevice(*f.ed, p.dir, *Device("Spot", 4), file, {}, f.prompt).outcome, DeviceWrite::Loaded);
  const std::string before = Bytes(file);

  std::string askedFor;
  const DeviceWriteResult kept = WriteAndLoadDevice(*f.ed, p.dir, *Device("Spot", 9), file,
                                                    [&](const std::string& asked) { return askedFor = asked, false; }, f.prompt);
  EXPECT_EQ(kept.outcome, DeviceWrite::Kept);
  EXPECT_TRUE(kept.error.empty());
  EXPECT_EQ(askedFor, file);
  EXPECT_EQ(Bytes(file), before);
  EXPECT_EQ(f.show->Device(1).ChannelCount, 4);

  EXPECT_EQ(WriteAndLoadDevice(*f.ed, p.dir, *Device("Spot", 9), file, [](const std::string&) { return true; }, f.prompt)
                .outcome,
            DeviceWrite::Loaded);
  EXPECT_NE(Bytes(file), before);
  EXPECT_EQ(f.show->Device(1).ChannelCount, 9);
}

TEST(DeviceLoading, AFileThatCannotBeWrittenLeavesTheSlotAsItWas) {
  Fixture f;
  ProgramFolder p;
  const int channelsBefore = f.show->Device(1).ChannelCount;
  std::ofstream(p.dir + "Device") << "a file where the folder should be";
  const DeviceWriteResult r =
      WriteAndLoadDevice(*f.ed, p.dir, *Device("Spot", 4), DeviceFilePath(p.dir, "Spot"), {}, f.prompt);
  EXPECT_EQ(r.outcome, DeviceWrite::Failed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(f.show->Project().DeviceSlots[1].DeviceFileName.str().empty());
  EXPECT_EQ(f.show->Device(1).ChannelCount, channelsBefore);
}

TEST(DeviceLoading, FixtureNamesAndPatchAddresses) {
  EXPECT_EQ(FixtureDeviceName("Test Maker", "Spot 250", "Standard"), "Test Maker Spot 250 Standard");
  EXPECT_EQ(FixtureDeviceName("Other", "Par", ""), "Other Par");
  struct Case { int asked, patched; } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {100, 100}, {512, 512}, {600, 512}};
  for (const Case& c : cases) {
    Fixture f;
    PatchSlot(*f.ed, c.asked);
    EXPECT_EQ(f.show->Project().DeviceSlots[1].DmxStart, c.patched) << c.asked;
  }
}
