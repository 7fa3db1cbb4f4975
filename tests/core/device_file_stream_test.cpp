// Reading a device file while inflating gives exactly what reading its whole inflated content gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "model/show.h"
#include "storage/device_file.h"
#include "storage/safe_file.h"
#include "storage/stream_items.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a bitmap-shaped buffer: a zeroed 54-byte head plus 32 x 32 x 3 pixel bytes that all hold
// `shade`. Only the 'BM' mark and the total size are filled in. Here that size is 54 + 3072 =
// 3126, stored in host byte order at offset 2.
Bytes SmallBmp(std::uint8_t shade) {
  Bytes b(54 + 32 * 32 * 3, shade);
  std::memset(b.data(), 0, 54);
  const auto size = static_cast<std::uint32_t>(b.size());
  b[0] = 'B', b[1] = 'M';
  std::memcpy(b.data() + 2, &size, 4);
  return b;
}

// A definition with pictures, channels and a few programs spread over the block.
std::unique_ptr<DeviceDefinition> Sample() {
  auto d = std::make_unique<DeviceDefinition>();
  d->DeviceName.set("Stream");
  d->DeviceType.set("Stream 8");
  d->ChannelCount = 8;
  d->InfoValue = -3;
  d->Picture = {0xFF, 0xD8, 0xFF, 0xD9};
  d->ChannelPictures = {SmallBmp(1), SmallBmp(2)};
  for (int c = 1; c <= 8; ++c) d->Channel(c).Function = c;
  // Programs sit at the start, middle and end of the block so the streamed read must reach every
  // part of it. p % 251 + 1 is never zero: 999 gives 246 + 1 = 247 and 500 gives 249 + 1 = 250.
  // Each of the six programs therefore holds a non-zero byte and stays held after a read.
  for (int p : {0, 1, 2, 500, 998, 999}) {
    Program& pr = d->mutableProgram(p);
    pr.StepCount = 3;
    pr.StepValue(1, 1) = static_cast<u8>(p % 251 + 1);
    pr.Header[0] = 9;
  }
  return d;
}

// State a slot holds before the load, so partial loads can be compared.
void Before(DeviceDefinition& d) {
  // Both slots get these values before each case, so an item a load does not reach leaves the same
  // leftover in each. The comparison then also covers how far each path got.
  d.DeviceName.set("old");
  d.ChannelCount = 2;
  d.mutableProgram(7).StepCount = 5;
  d.Channel(1).Function = 77;
}

// Compares the named fields, the raw channel block and each program slot. Presence is checked with
// ASSERT, which returns from this helper at the first program whose presence differs, before its
// bytes would be compared.
void ExpectSame(const DeviceDefinition& a, const DeviceDefinition& b) {
  EXPECT_EQ(a.DeviceName.str(), b.DeviceName.str());
  EXPECT_EQ(a.DeviceType.str(), b.DeviceType.str());
  EXPECT_EQ(a.ChannelCount, b.ChannelCount);
  EXPECT_EQ(a.InfoValue, b.InfoValue);
  EXPECT_EQ(a.Picture, b.Picture);
  EXPECT_EQ(a.ChannelPictures, b.ChannelPictures);
  EXPECT_EQ(0, std::memcmp(a.channelBlock(), b.channelBlock(), kChannelBlockSize));
  for (int p = 0; p < kMaxPrograms; ++p) {
    ASSERT_EQ(a.hasProgram(p), b.hasProgram(p)) << "program " << p;
    if (a.hasProgram(p)) EXPECT_EQ(0, std::memcmp(&a.program(p), &b.program(p), sizeof(Program))) << "program " << p;
  }
}

// Offset of item 20's length field in content built by BuildDeviceContent.
std::size_t ProgramLengthAt(const Bytes& content) { return content.size() - kProgramBlockSize - 4; }

// Writes `v` as four bytes in host byte order at `at`. ProgramLengthAt counts back from the end,
// so it only finds the length field in content that ends with exactly one writer-sized program
// block.
void PutLength(Bytes& content, std::size_t at, std::int32_t v) { std::memcpy(content.data() + at, &v, 4); }

}  // namespace

// Each case makes content, writes it compressed to a file, then loads it twice into slots with the
// same prior state. One load reads the whole content and the other streams the file. Status,
// message, reported type and the resulting slot must all agree, whether the load succeeds or stops
// early.
TEST(DeviceFileStream, ReadingWhileInflatingMatchesReadingTheWholeContent) {
  const Bytes good = BuildDeviceContent(*Sample(), "01.01.2026 10:00:00");
  // Offset of the four-byte program block length. The cases patch that field or cut the content
  // relative to it.
  const std::size_t len = ProgramLengthAt(good);
  struct Case {
    const char* name;
    std::function<Bytes()> make;
  };
  // For "cut inside a program record", len + 4 + 500 * sizeof(Program) + 17 ends 17 bytes into
  // program record 500. For "cut inside the length field", len + 2 keeps two of its four bytes.
  // "cut inside the channel block" ends 1000 bytes before that field.
  const Case cases[] = {
      {"whole file", [&] { return good; }},
      {"bytes after the program block", [&] { Bytes c = good; c.resize(c.size() + 100000, 5); return c; }},
      {"longer program block", [&] { Bytes c = good; c.resize(c.size() + 40000, 0); PutLength(c, len, static_cast<std::int32_t>(kProgramBlockSize + 40000)); return c; }},
      {"program block length beyond the end", [&] { Bytes c = good; PutLength(c, len, static_cast<std::int32_t>(kProgramBlockSize + 1)); return c; }},
      {"short program block length", [&] { Bytes c = good; PutLength(c, len, 1000); return c; }},
      {"negative program block length", [&] { Bytes c = good; PutLength(c, len, -1); return c; }},
      {"cut inside a program record", [&] { Bytes c = good; c.resize(len + 4 + 500 * sizeof(Program) + 17); return c; }},
      {"cut after the length field", [&] { Bytes c = good; c.resize(len + 4); return c; }},
      {"cut inside the length field", [&] { Bytes c = good; c.resize(len + 2); return c; }},
      {"cut inside the channel block", [&] { Bytes c = good; c.resize(len - 1000); return c; }},
      {"cut inside a channel picture", [&] { Bytes c = good; c.resize(200); return c; }},
      {"cut after the names", [&] { Bytes c = good; c.resize(60); return c; }},
      {"damaged channel picture", [&] { Bytes c = good; for (std::size_t i = 0; i + 1 < c.size(); ++i) if (c[i] == 'B' && c[i + 1] == 'M') { c[i] = 'X'; break; } return c; }},
      {"other maker", [&] { Bytes c = good; c[15] = 'X'; return c; }},
      {"empty", [] { return Bytes{}; }},
  };
  // The process id in the folder name keeps test processes running at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("vdj_device_stream_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes content = c.make();
    const std::string file = (dir / "d.VTDJ").string();
    // The file holds the compressed form of the content, so ReadDeviceFile has to inflate while it
    // reads, unlike ReadDeviceContent.
    ASSERT_TRUE(WriteFileSafely(file, CompressStream(content)));

    auto whole = std::make_unique<DeviceDefinition>();
    auto streamed = std::make_unique<DeviceDefinition>();
    Before(*whole);
    Before(*streamed);
    // Both start empty. Equal values afterwards show that both paths report the device type, or
    // fail to, at the same point.
    std::optional<std::string> typeWhole, typeStreamed;
    const DeviceLoadResult a = ReadDeviceContent(content, *whole, &typeWhole);
    const DeviceLoadResult b = ReadDeviceFile(file, *streamed, &typeStreamed);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.message, b.message);
    EXPECT_EQ(typeWhole, typeStreamed);
    ExpectSame(*whole, *streamed);
  }
  fs::remove_all(dir);
}

// The written definition has six non-zero programs. Reading it back must hold exactly those six,
// not every slot the block covers, with identical bytes.
TEST(DeviceFileStream, SparseProgramsSurviveTheStreamedRead) {
  const fs::path dir = fs::temp_directory_path() / ("vdj_device_stream2_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "d.VTDJ").string();
  auto src = Sample();
  ASSERT_TRUE(WriteDeviceFile(file, *src).ok);
  auto back = std::make_unique<DeviceDefinition>();
  ASSERT_TRUE(ReadDeviceFile(file, *back).loaded());
  EXPECT_EQ(back->programsHeld(), 6u);
  ExpectSame(*src, *back);
  fs::remove_all(dir);
}

TEST(DeviceFileStream, InflationPastTheLimitIsRefusedBeforeAnythingChanges) {
  // A valid head followed by more zeros than any device file holds.
  Bytes content = BuildDeviceContent(*Sample(), "x");
  // Zeros pad the content to one byte past the limit. Zeros compress to very little, so the file
  // stays small while its inflated size is over the limit.
  content.resize(kDeviceContentMaxBytes + 1, 0);
  const fs::path dir = fs::temp_directory_path() / ("vdj_device_stream3_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "d.VTDJ").string();
  ASSERT_TRUE(WriteFileSafely(file, CompressStream(content)));
  auto d = std::make_unique<DeviceDefinition>();
  Before(*d);
  const DeviceLoadResult r = ReadDeviceFile(file, *d);
  EXPECT_EQ(r.status, DeviceLoadStatus::Unreadable);
  EXPECT_NE(r.message.find("inflates to more than"), std::string::npos) << r.message;
  // The name, program 7 and channel 1's function still hold the values Before set. The refusal
  // therefore came before any item was applied.
  EXPECT_EQ(d->DeviceName.str(), "old");
  EXPECT_TRUE(d->hasProgram(7));
  EXPECT_EQ(d->Channel(1).Function, 77);
  fs::remove_all(dir);
}
