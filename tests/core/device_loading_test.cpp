// A built device written below the program folder and loaded into the current slot; the slot's patch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include "editor/device_loading.h"
#include "editor_fixture.h"
#include "storage/device_file.h"

using namespace vdjtest;
namespace fs = std::filesystem;

namespace {
// Builds a bare definition with only the type and channel count set; the tests tell which
// definition ended up in a slot by its channel count alone.
std::unique_ptr<DeviceDefinition> Device(const char* type, int channels) {
  auto def = std::make_unique<DeviceDefinition>();
  def->DeviceType.set(type);
  def->ChannelCount = channels;
  return def;
}
// Reads the whole file as raw bytes, so a refused overwrite can be shown to leave the file
// byte-for-byte as it was.
std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// The folder is emptied before use in case an earlier run of the same test left files behind, and
// removed again when the test ends; dir is set before the constructor body runs.
struct ProgramFolder {
  // One folder per test process: ctest runs the cases side by side.
  std::string dir = fs::temp_directory_path().string() + "/vdj_device_loading_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
  ProgramFolder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ProgramFolder() { fs::remove_all(dir); }
};
}  // namespace

// Slot 3 is made current, so the test shows the load goes to the current slot and not to slot 1.
TEST(DeviceLoading, WritesIntoANewDeviceFolderAndLoadsTheCurrentSlot) {
  Fixture f;
  ProgramFolder p;
  f.run().CurrentDevice = 3;
  const std::string file = DeviceFilePath(p.dir, "My Wash");
  // The space in the device name becomes an underscore, and the file sits in the Device folder
  // below the program folder.
  EXPECT_EQ(file, p.dir + "Device/My_Wash.VTDJ");
  int asked = 0;
  const DeviceWriteResult r =
      WriteAndLoadDevice(*f.ed, p.dir, *Device("My Wash", 3), file, [&](const std::string&) { return ++asked, true; }, f.prompt);
  EXPECT_EQ(r.outcome, DeviceWrite::Loaded);
  EXPECT_EQ(asked, 0);  // nothing to replace
  EXPECT_TRUE(fs::is_regular_file(file));
  // The slot keeps the path relative to the program folder, with a backslash separator, not the
  // absolute path that was written.
  EXPECT_EQ(f.show->Project().DeviceSlots[3].DeviceFileName.str(), "Device\\My_Wash.VTDJ");
  EXPECT_EQ(f.show->Device(3).ChannelCount, 3);
  EXPECT_TRUE(f.prompt.told.empty());
}

// The first write passes an empty callback, which is enough because no file exists yet to ask
// about.
TEST(DeviceLoading, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  Fixture f;
  ProgramFolder p;
  const std::string file = DeviceFilePath(p.dir, "Spot");
  ASSERT_EQ(WriteAndLoadDevice(*f.ed, p.dir, *Device("Spot", 4), file, {}, f.prompt).outcome, DeviceWrite::Loaded);
  const std::string before = Bytes(file);

  std::string askedFor;
  // Answering no gives Kept with no error text, the callback is handed the full path, and slot 1
  // still holds the 4-channel device from the first write.
  const DeviceWriteResult kept = WriteAndLoadDevice(*f.ed, p.dir, *Device("Spot", 9), file,
                                                    [&](const std::string& asked) { return askedFor = asked, false; }, f.prompt);
  EXPECT_EQ(kept.outcome, DeviceWrite::Kept);
  EXPECT_TRUE(kept.error.empty());
  EXPECT_EQ(askedFor, file);
  EXPECT_EQ(Bytes(file), before);
  EXPECT_EQ(f.show->Device(1).ChannelCount, 4);

  // Answering yes rewrites the file and reloads slot 1, now with 9 channels.
  EXPECT_EQ(WriteAndLoadDevice(*f.ed, p.dir, *Device("Spot", 9), file, [](const std::string&) { return true; }, f.prompt)
                .outcome,
            DeviceWrite::Loaded);
  EXPECT_NE(Bytes(file), before);
  EXPECT_EQ(f.show->Device(1).ChannelCount, 9);
}

// A plain file named Device sits where the Device folder would be created, so the write must fail.
TEST(DeviceLoading, AFileThatCannotBeWrittenLeavesTheSlotAsItWas) {
  Fixture f;
  ProgramFolder p;
  const int channelsBefore = f.show->Device(1).ChannelCount;
  // The temporary stream writes and closes at the end of this statement, before the write is
  // attempted.
  std::ofstream(p.dir + "Device") << "a file where the folder should be";
  const DeviceWriteResult r =
      WriteAndLoadDevice(*f.ed, p.dir, *Device("Spot", 4), DeviceFilePath(p.dir, "Spot"), {}, f.prompt);
  EXPECT_EQ(r.outcome, DeviceWrite::Failed);
  EXPECT_FALSE(r.error.empty());
  // On failure the slot's file name stays empty and its channel count is unchanged.
  EXPECT_TRUE(f.show->Project().DeviceSlots[1].DeviceFileName.str().empty());
  EXPECT_EQ(f.show->Device(1).ChannelCount, channelsBefore);
}

// An empty third part is dropped without leaving a trailing space; PatchSlot clamps the start
// address to 0..512, so -5 gives 0 and 600 gives 512.
TEST(DeviceLoading, FixtureNamesAndPatchAddresses) {
  EXPECT_EQ(FixtureDeviceName("Test Maker", "Spot 250", "Standard"), "Test Maker Spot 250 Standard");
  EXPECT_EQ(FixtureDeviceName("Other", "Par", ""), "Other Par");
  struct Case { int asked, patched; } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {100, 100}, {512, 512}, {600, 512}};
  for (const Case& c : cases) {
    // A fresh fixture per case keeps one case's patch from carrying into the next.
    Fixture f;
    PatchSlot(*f.ed, c.asked);
    EXPECT_EQ(f.show->Project().DeviceSlots[1].DmxStart, c.patched) << c.asked;
  }
}

namespace {
// Packs the content with zlib at level 9, so the damaged files below still unpack and the fault
// lies in their content; compress2 shrinks size to the real packed length before it is written.
void WritePacked(const std::string& file, const std::vector<std::uint8_t>& content) {
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  std::vector<std::uint8_t> packed(size);
  ASSERT_EQ(compress2(packed.data(), &size, content.data(), static_cast<uLong>(content.size()), 9), Z_OK);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(size));
}
}  // namespace

// A good device is loaded into slot 2 and customised, then each bad file must be refused with
// exactly one message while the slot, definition, picture and end step stay as they were.
TEST(DeviceLoading, ARefusedImportLeavesTheSlotAsItWas) {
  ProgramFolder p;
  fs::create_directories(p.dir + "Device");
  auto good = Device("Good Spot", 4);
  good->mutableProgram(1).StepCount = 1;
  good->mutableProgram(1).StepValue(1, 1) = 77;
  ASSERT_TRUE(WriteDeviceFile(p.dir + "Device/good.VTDJ", *good).ok);

  auto other = Device("Broken Wash", 9);
  other->mutableProgram(1).StepCount = 3;
  other->mutableProgram(1).StepValue(1, 1) = 5;
  std::vector<std::uint8_t> content = BuildDeviceContent(*other, "now");
  std::vector<std::uint8_t> foreign = content;
  foreign[1 + 13 + 1] = 'X';  // "Veltrano DJ " -> "Xeltrano DJ "
  std::vector<std::uint8_t> oldVersion = content;
  oldVersion[1 + 13 + 1 + 12 + 1] = '1';  // "2.0" -> "1.0"
  // Keeps only the first half of the content.
  std::vector<std::uint8_t> cut(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(content.size() / 2));
  WritePacked(p.dir + "Device/foreign.VTDJ", foreign);
  WritePacked(p.dir + "Device/old.VTDJ", oldVersion);
  WritePacked(p.dir + "Device/cut.VTDJ", cut);
  // This file is plain text, not packed at all.
  std::ofstream(p.dir + "Device/noise.VTDJ", std::ios::binary) << "not a device file at all";

  for (const char* bad : {"foreign", "old", "cut", "noise"}) {
    SCOPED_TRACE(bad);
    Fixture f;
    f.run().CurrentDevice = 2;
    ASSERT_TRUE(f.ed->ImportDevice(p.dir, p.dir + "Device/good.VTDJ", f.prompt));
    DeviceSlot& slot = f.show->Project().DeviceSlots[2];
    slot.DmxStart = 40;
    slot.DeviceName.set("Stage left");
    const std::string picture(f.show->Device(2).Picture.begin(), f.show->Device(2).Picture.end());
    // Clears earlier messages so only those from the refused import are counted.
    f.prompt.told.clear();

    EXPECT_FALSE(f.ed->ImportDevice(p.dir, p.dir + "Device/" + bad + ".VTDJ", f.prompt));
    ASSERT_EQ(f.prompt.told.size(), 1u);  // refused out loud, damaged ones included
    EXPECT_EQ(f.prompt.told[0], EditorTextId::DeviceFileRefused);
    EXPECT_EQ(slot.DeviceFileName.str(), "Device\\good.VTDJ");
    EXPECT_EQ(slot.DeviceName.str(), "Stage left");
    EXPECT_EQ(slot.DmxStart, 40);
    EXPECT_EQ(f.show->Device(2).ChannelCount, 4);
    EXPECT_EQ(f.show->Device(2).DeviceType.str(), "Good Spot");
    EXPECT_EQ(f.show->Device(2).program(1).StepValue(1, 1), 77);
    EXPECT_EQ(std::string(f.show->Device(2).Picture.begin(), f.show->Device(2).Picture.end()), picture);
    // The end step stays 1, the good program's step count, not the 3 steps of the refused device.
    EXPECT_EQ(f.run().EndStep[2], 1);
  }
}
