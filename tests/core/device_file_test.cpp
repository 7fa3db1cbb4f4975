// Device files: text form, round trip, refusals, damaged and hostile content, slot effects.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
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

// A 32 x 32, 24-bit bitmap file whose pixels are `shade`.
Bytes MakeBmp(std::uint8_t shade) {
  // bits = 32 * 32 * 3 = 3072 and size = 3126. The fields follow the standard bitmap header: file
  // size at 2, pixel offset 54 at 10, info header size 40 at 14, width and height at 18 and 22,
  // one plane at 26, 24 bits per pixel at 28 and image size at 34.
  const std::uint32_t bits = 32 * 32 * 3, size = 54 + bits;
  Bytes b(size, shade);
  std::memset(b.data(), 0, 54);
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  b[0] = 'B', b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, 32);
  put32(22, 32);
  b[26] = 1, b[28] = 24;
  put32(34, bits);
  return b;
}

// The smallest JPEG-shaped bytes with a frame header of `w` x `h`.
Bytes MakeJpeg(int w, int h) {
  // Height and width go high byte first into the frame header, for example 640 becomes 0x02, 0x80.
  // They occupy indexes 13 to 16, which JpegSize reads.
  return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46, 0xFF, 0xC0, 0x00, 0x0B, 0x08,
          static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(w >> 8),
          static_cast<std::uint8_t>(w), 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
}

// A device with names, three channels, carried bytes, pictures and a few programs.
void Fill(DeviceDefinition& def, const std::string& name, std::uint8_t seed) {
  // `seed` enters almost every value, so two fills with different seeds differ in names, info,
  // pictures, channel tail bytes and program bytes. InfoValue is -7 + seed, for example -4 for
  // seed 3.
  def.DeviceName.set(name);
  def.DeviceType.set(name + " type");
  def.ChannelCount = 3;
  def.InfoValue = -7 + seed;
  def.InfoText1.set("info one");
  def.InfoText2.set("info \xE4");
  // Only indexes 1 to 4 are filled and compared; index 0 is left as it was.
  for (int i = 1; i <= 4; ++i) def.InfoInts[static_cast<std::size_t>(i)] = i * 1000 + seed;
  def.Picture = MakeJpeg(120 + seed, 80);
  def.ChannelPictures = {MakeBmp(seed), MakeBmp(static_cast<std::uint8_t>(seed + 1))};
  for (int c = 1; c <= 3; ++c) {
    ChannelDefinition& ch = def.Channel(c);
    ch.Function = c;
    ch.Active = c == 1;
    ch.Picture = c - 1;
    ch.RangeCount = 2;
    ch.Ranges[1].From = 0, ch.Ranges[1].To = 127, ch.Ranges[1].Value = 0, ch.Ranges[1].IsDefault = 1;
    ch.Ranges[2].From = 128, ch.Ranges[2].To = 255, ch.Ranges[2].Value = 200;
    SetChannelEntryName(ch, 0, "channel " + std::to_string(c));
    ch.Tail[55] = seed;  // a carried byte at the very end of the record
  }
  def.Channel(0).Head[3] = 0x5A;  // record 0 is carried too
  // Programs 0 and 999 are the first and last slots. Step values wrap in a byte: p = 999, s = 3, c
  // = 32 and seed 3 give 120 + 32 + 999 + 3 = 1154, stored as 1154 - 1024 = 130.
  for (int p : {0, 1, 17, 999}) {
    Program& pr = def.mutableProgram(p);
    pr.Header[0] = static_cast<std::uint8_t>(p + seed);
    pr.StepCount = 3;
    for (int s = 0; s <= 3; ++s)
      for (int c = 0; c <= 32; ++c) pr.StepValue(s, c) = static_cast<std::uint8_t>(s * 40 + c + p + seed);
    // A byte in the program's reserved area, which must be carried through a write and read
    // unchanged.
    pr.Res33072[3] = 0xEE;
  }
}

// Checks every program slot through program(p), held or not, so absent programs must read back as
// equal too. ASSERT ends the loop at the first differing program instead of reporting the rest.
void ExpectSameDefinition(const DeviceDefinition& a, const DeviceDefinition& b) {
  EXPECT_EQ(a.DeviceName.str(), b.DeviceName.str());
  EXPECT_EQ(a.DeviceType.str(), b.DeviceType.str());
  EXPECT_EQ(a.ChannelCount, b.ChannelCount);
  EXPECT_EQ(a.InfoValue, b.InfoValue);
  EXPECT_EQ(a.InfoText1.str(), b.InfoText1.str());
  EXPECT_EQ(a.InfoText2.str(), b.InfoText2.str());
  for (std::size_t i = 1; i <= 4; ++i) EXPECT_EQ(a.InfoInts[i], b.InfoInts[i]);
  EXPECT_EQ(a.Picture, b.Picture);
  EXPECT_EQ(a.ChannelPictures, b.ChannelPictures);
  EXPECT_EQ(0, std::memcmp(a.channelBlock(), b.channelBlock(), kChannelBlockSize));
  for (int p = 0; p < kMaxPrograms; ++p)
    ASSERT_EQ(0, std::memcmp(&a.program(p), &b.program(p), sizeof(Program))) << "program " << p;
}

// Each test gets a folder named by process id. TearDown clears any injected save fault, so a test
// that fails midway does not pass its fault to later tests.
class DeviceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vdj_device_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    SetSaveFaultForTesting(SaveFault::None);
    fs::remove_all(dir);
  }
  std::string Path(const std::string& name) { return (dir / name).string(); }
  // Writes bytes exactly as given, without the safe writer or compression. It is used for
  // hand-made and damaged files.
  void WriteRaw(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  fs::path dir;
};

// Items 1..5 as a writer puts them, with a chosen maker and version.
MemoryStream Head(std::string_view maker = kDeviceFileMaker, std::string_view version = kDeviceFileVersion) {
  // Defaults are the writer's own maker and version, so a test can change just one of the two.
  MemoryStream s;
  WriteShortText(s, kDeviceFileTitle);
  WriteShortText(s, maker);
  WriteShortText(s, version);
  WriteShortText(s, "01.02.2026 10:11:12");
  WriteShortText(s, "N - T");
  return s;
}

// Items 6..16 with a given channel count.
void Header(MemoryStream& s, std::int32_t channelCount, const Bytes& picture = MakeJpeg(8, 8)) {
  // Item 8 is the channel count, which the hostile cases set out of range. The picture goes last
  // as encoded text, so a test can pass bytes that are not a JPEG, or none.
  WriteShortText(s, "New name");
  WriteShortText(s, "New type");
  WriteInteger32(s, channelCount);
  WriteInteger32(s, 1);
  WriteShortText(s, "a");
  WriteShortText(s, "b");
  for (int i = 0; i < 4; ++i) WriteInteger32(s, i);
  WriteEncodedBytes(s, picture);
}

}  // namespace

TEST(DeviceFileText, PictureTextForm) {
  struct Case {
    Bytes bytes;
    std::string text;
  };
  // Four bytes give six characters and one byte gives two, with no padding. Three bytes give four
  // characters, and empty input gives empty text both ways.
  const Case cases[] = {
      {{0x41, 0x42, 0x43, 0x44}, "QUJDRA"},
      {{0xD0}, "1A"},
      {{0xFF, 0xFF, 0xFF}, "...."},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeText(c.bytes), c.text);
    EXPECT_EQ(DecodeText(c.text), c.bytes) << c.text;
  }
  // A reader stops at the first character outside the alphabet.
  EXPECT_EQ(DecodeText("QUJDRA=QUJD"), (Bytes{0x41, 0x42, 0x43, 0x44}));
}

TEST(DeviceFileText, JpegSizeFromFrameHeader) {
  // A cut to 12 bytes ends before the height and width at indexes 13 to 16, so the size is
  // refused. Input that does not start with the JPEG start marker, or is empty, is refused too.
  int w = -1, h = -1;
  EXPECT_TRUE(JpegSize(MakeJpeg(640, 480), w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  Bytes cut = MakeJpeg(640, 480);
  cut.resize(12);
  EXPECT_FALSE(JpegSize(cut, w, h));
  EXPECT_FALSE(JpegSize(Bytes{0x89, 'P', 'N', 'G'}, w, h));
  EXPECT_FALSE(JpegSize(Bytes{}, w, h));
}

TEST_F(DeviceFile, RoundTripKeepsEveryByteAndPicture) {
  auto a = std::make_unique<DeviceDefinition>();
  Fill(*a, "Mover", 3);
  const std::string file = Path("mover.VTDJ");
  ASSERT_TRUE(WriteDeviceFile(file, *a).ok);

  auto b = std::make_unique<DeviceDefinition>();
  // `b` starts with other names, pictures, channels and programs, plus a program 5 that the file
  // lacks. After the read, program 5 must be gone rather than kept.
  Fill(*b, "Previous", 9);  // everything must be replaced, including programs the file has as zero
  b->mutableProgram(5).StepCount = 2;
  const DeviceLoadResult r = ReadDeviceFile(file, *b);
  ASSERT_TRUE(r.loaded()) << r.message;
  ExpectSameDefinition(*a, *b);
  // Sparse in memory: only the four non-zero programs exist.
  EXPECT_EQ(b->programsHeld(), 4u);
  EXPECT_FALSE(b->hasProgram(5));

  // Writing the read definition again gives the same content.
  EXPECT_EQ(BuildDeviceContent(*a, "x"), BuildDeviceContent(*b, "x"));
}

TEST_F(DeviceFile, ContentLayoutOfTheWriter) {
  auto a = std::make_unique<DeviceDefinition>();
  Fill(*a, "Bar", 1);
  a->ChannelPictures.clear();
  MemoryStream s;
  // Reads the items in the order the writer emits them. The two block lengths are checked as
  // literal numbers, so a change to either block size fails here.
  s.data = BuildDeviceContent(*a, "01.01.2026 00:00:00");
  EXPECT_EQ(ReadShortText(s), "Device Files ");
  // The trailing blank is part of the maker; the refusal cases show that a maker without it is not
  // accepted.
  EXPECT_EQ(ReadShortText(s), "Veltrano DJ ");
  EXPECT_EQ(ReadShortText(s), "2.0");
  EXPECT_EQ(ReadShortText(s), "01.01.2026 00:00:00");
  EXPECT_EQ(ReadShortText(s), "Bar - Bar type");
  EXPECT_EQ(ReadShortText(s), "Bar");
  EXPECT_EQ(ReadShortText(s), "Bar type");
  EXPECT_EQ(ReadInteger32(s), 3);
  EXPECT_EQ(ReadInteger32(s), a->InfoValue);
  EXPECT_EQ(ReadShortText(s), "info one");
  EXPECT_EQ(ReadShortText(s), "info \xE4");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ReadInteger32(s), a->InfoInts[static_cast<std::size_t>(i)]);
  EXPECT_EQ(ReadLongText(s), EncodeText(a->Picture));
  EXPECT_EQ(ReadInteger32(s), -1);  // no channel pictures, and no bitmaps follow
  EXPECT_EQ(ReadInteger32(s), 780'252);
  s.position += kChannelBlockSize;
  // After skipping the channel block, the program block length must equal exactly what remains in
  // the content.
  EXPECT_EQ(ReadInteger32(s), 33'076'000);
  EXPECT_EQ(s.remaining(), kProgramBlockSize);
}

TEST_F(DeviceFile, MinusOneChannelPicturesLoadsNone) {
  auto a = std::make_unique<DeviceDefinition>();
  Fill(*a, "Par", 2);
  a->ChannelPictures.clear();
  const std::string file = Path("par.VTDJ");
  ASSERT_TRUE(WriteDeviceFile(file, *a).ok);
  auto b = std::make_unique<DeviceDefinition>();
  // The slot already has a bitmap. A count of -1 must clear it rather than keep it.
  b->ChannelPictures = {MakeBmp(1)};
  ASSERT_TRUE(ReadDeviceFile(file, *b).loaded());
  EXPECT_TRUE(b->ChannelPictures.empty());
}

TEST_F(DeviceFile, ImportIntoSlotRaisesDmxStartAndNamesTheSlot) {
  auto src = std::make_unique<DeviceDefinition>();
  Fill(*src, "Scan", 4);
  src->DeviceType.set(std::string(64, 'T'));
  const std::string file = Path("scan.VTDJ");
  ASSERT_TRUE(WriteDeviceFile(file, *src).ok);

  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  // Slot 2 already has a start of 17 and keeps it, while slot 1 ends at 1. A start that is already
  // set therefore survives the load.
  show->Project().DeviceSlots[2].DmxStart = 17;
  ASSERT_TRUE(LoadDeviceFile(file, *show, 1).loaded());
  ASSERT_TRUE(LoadDeviceFile(file, *show, 2).loaded());
  EXPECT_EQ(show->Project().DeviceSlots[1].DmxStart, 1);
  EXPECT_EQ(show->Project().DeviceSlots[2].DmxStart, 17);
  // The slot takes the device type, all 64 characters of it, as its name.
  EXPECT_EQ(show->Project().DeviceSlots[1].DeviceName.str(), std::string(64, 'T'));
  ExpectSameDefinition(*src, show->Device(1));
}

TEST_F(DeviceFile, SaveFromSlotAndReloadSetsTargets) {
  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  // Slot 3 is filled directly, saved from the show, then reloaded into slot 4.
  Fill(show->Device(3), "Head", 5);
  const std::string file = Path("head.VTDJ");
  ASSERT_TRUE(SaveDeviceFile(file, *show, 3).ok);

  const DeviceLoadResult r = ReloadDeviceFile(file, *show, 4);
  ASSERT_TRUE(r.loaded()) << r.message;
  const Program& p1 = show->Device(4).program(1);
  for (std::size_t c = 1; c <= 32; ++c) {
    // Targets come from step 1 of program 1, and the 16-bit target is that value times 255. For
    // channel 1 with seed 5, 40 + 1 + 1 + 5 = 47 gives 11985.
    EXPECT_EQ(show->Devices.ChannelTarget[4][c], p1.StepValue(1, static_cast<int>(c)));
    EXPECT_FLOAT_EQ(show->Devices.ChannelTarget16[4][c], p1.StepValue(1, static_cast<int>(c)) * 255.0f);
  }
  // The end step takes program 1's StepCount of 3.
  EXPECT_EQ(show->Devices.EndStep[4], 3);

  // A missing file changes nothing, not even DmxStart.
  EXPECT_EQ(ReloadDeviceFile(Path("gone.VTDJ"), *show, 5).status, DeviceLoadStatus::Missing);
  EXPECT_EQ(show->Project().DeviceSlots[5].DmxStart, 0);
  EXPECT_EQ(show->Devices.EndStep[5], 0);
}

TEST_F(DeviceFile, FailedSaveKeepsTheOldFile) {
  auto a = std::make_unique<DeviceDefinition>();
  Fill(*a, "Old", 1);
  const std::string file = Path("keep.VTDJ");
  ASSERT_TRUE(WriteDeviceFile(file, *a).ok);
  const auto before = fs::file_size(file);
  Fill(*a, "New and longer", 2);
  // The fault is injected once during writing and once just before the rename. Each time the save
  // must fail with an error text, and the old file must still read as "Old" with its old size.
  for (SaveFault f : {SaveFault::Write, SaveFault::BeforeRename}) {
    SetSaveFaultForTesting(f);
    const DeviceSaveResult r = WriteDeviceFile(file, *a);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    SetSaveFaultForTesting(SaveFault::None);
    auto b = std::make_unique<DeviceDefinition>();
    ASSERT_TRUE(ReadDeviceFile(file, *b).loaded());
    EXPECT_EQ(b->DeviceName.str(), "Old");
    EXPECT_EQ(fs::file_size(file), before);
  }
}

// Each case changes only the maker or version. The load is refused with a status and message meant
// to be shown to the user.
TEST_F(DeviceFile, RefusedFilesKeepChannelsAndProgramsButLoseThePicture) {
  struct Case {
    const char* name;
    std::string maker, version;
    DeviceLoadStatus status;
    std::string_view message;
  };
  const Case cases[] = {
      {"other maker", "Other DJ ", "2.0", DeviceLoadStatus::NotRightFile, kNotRightFileMessage},
      {"maker without blank", "Veltrano DJ", "2.0", DeviceLoadStatus::NotRightFile, kNotRightFileMessage},
      {"old version", "Veltrano DJ ", "1.0", DeviceLoadStatus::WrongVersion, kVersionMessage},
      {"version with blank", "Veltrano DJ ", "2.0 ", DeviceLoadStatus::WrongVersion, kVersionMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream s = Head(c.maker, c.version);
    Header(s, 1);
    const std::string file = Path("refused.VTDJ");
    WriteRaw(file, CompressStream(s.data));

    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    Fill(show->Device(1), "Kept", 6);
    const DeviceLoadResult r = LoadDeviceFile(file, *show, 1);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(r.showsMessage());
    const DeviceDefinition& d = show->Device(1);
    // A refused load still clears the picture and resets the slot's DmxStart and name. The
    // definition's name, channels and programs stay as they were.
    EXPECT_TRUE(d.Picture.empty());
    EXPECT_EQ(d.DeviceName.str(), "Kept");
    EXPECT_EQ(d.Channel(1).Function, 1);
    EXPECT_EQ(d.program(17).StepCount, 3);
    EXPECT_EQ(show->Project().DeviceSlots[1].DmxStart, 1);
    EXPECT_EQ(show->Project().DeviceSlots[1].DeviceName.str(), ". . . . .");
  }
}

TEST_F(DeviceFile, UnreadableFilesGiveTheReason) {
  // A missing file, plain text, a compressed stream cut in half and an empty file. Each must be
  // Unreadable with a reason, and the picture set beforehand must be cleared.
  WriteRaw(Path("text.VTDJ"), Bytes{'h', 'e', 'l', 'l', 'o'});
  Bytes packed = CompressStream(Head().data);
  packed.resize(packed.size() / 2);
  WriteRaw(Path("cut.VTDJ"), packed);
  WriteRaw(Path("empty.VTDJ"), Bytes{});
  for (const char* name : {"missing.VTDJ", "text.VTDJ", "cut.VTDJ", "empty.VTDJ"}) {
    SCOPED_TRACE(name);
    auto def = std::make_unique<DeviceDefinition>();
    def->Picture = MakeJpeg(1, 1);
    const DeviceLoadResult r = ReadDeviceFile(Path(name), *def);
    EXPECT_EQ(r.status, DeviceLoadStatus::Unreadable);
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(def->Picture.empty());
  }
}

// The zlib wrapper is checked as zlib would: header, and the checksum over every byte (zero runs too).
TEST_F(DeviceFile, DamagedWrapperIsRefusedWithTheReason) {
  // A small definition whose only program is 5, so the good file can be checked again after the
  // damaged ones.
  auto a = std::make_unique<DeviceDefinition>();
  a->ChannelCount = 4;
  a->mutableProgram(5).StepCount = 2;
  a->mutableProgram(5).StepValue(1, 1) = 77;
  ASSERT_TRUE(WriteDeviceFile(Path("good.VTDJ"), *a).ok);
  Bytes good;
  {
    std::ifstream in(Path("good.VTDJ"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* name;
    void (*damage)(Bytes&);
    const char* reason;
  } cases[] = {
      {"header", [](Bytes& b) { b[1] ^= 0x01; }, "incorrect header check"},
      {"checksum", [](Bytes& b) { b.back() ^= 0x40; }, "incorrect data check"},
      {"checksum cut", [](Bytes& b) { b.resize(b.size() - 2); }, "truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    c.damage(bad);
    WriteRaw(Path("bad.VTDJ"), bad);
    auto def = std::make_unique<DeviceDefinition>();
    const DeviceLoadResult r = ReadDeviceFile(Path("bad.VTDJ"), *def);
    EXPECT_EQ(r.status, DeviceLoadStatus::Unreadable);
    EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
  }
  // Loading the undamaged file again still gives program 5's value of 77.
  auto def = std::make_unique<DeviceDefinition>();
  ASSERT_TRUE(ReadDeviceFile(Path("good.VTDJ"), *def).loaded());
  EXPECT_EQ(def->program(5).StepValue(1, 1), 77);
}

TEST_F(DeviceFile, DecompressionIsBounded) {
  // A small file that would inflate past the content limit.
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, 9), Z_OK);
  Bytes zeros(1 << 20), out(1 << 20), packed;
  // Feeds 1 MiB of zeros per pass until more than kDeviceContentMaxBytes has gone in, finishing
  // the stream on the last pass. The inner loop keeps draining output for as long as deflate fills
  // the whole buffer.
  for (std::size_t fed = 0; fed <= kDeviceContentMaxBytes; fed += zeros.size()) {
    const bool last = fed + zeros.size() > kDeviceContentMaxBytes;
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(zeros.size());
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      packed.insert(packed.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  // The packed file stays under 1 MiB although it inflates past the limit, so only the inflate
  // bound can stop it.
  ASSERT_LT(packed.size(), 1u << 20);
  WriteRaw(Path("bomb.VTDJ"), packed);
  auto def = std::make_unique<DeviceDefinition>();
  const DeviceLoadResult r = ReadDeviceFile(Path("bomb.VTDJ"), *def);
  EXPECT_EQ(r.status, DeviceLoadStatus::Unreadable);
  EXPECT_NE(r.message.find("inflates"), std::string::npos) << r.message;
}

TEST_F(DeviceFile, CutOffContentKeepsWhatWasReadBeforeIt) {
  auto src = std::make_unique<DeviceDefinition>();
  Fill(*src, "Fresh", 7);
  const Bytes full = BuildDeviceContent(*src, "01.01.2026 00:00:00");
  // Offsets of the items, found by reading the content as the reader does.
  MemoryStream s;
  s.data = full;
  // Items 1 to 7 are short texts, so this lands on item 8, the channel count. Then come two
  // integers, two texts and four integers, which reach the picture at item 16.
  for (int i = 0; i < 7; ++i) (void)ReadShortText(s);
  const std::size_t atCount = s.position;
  (void)ReadInteger32(s);
  (void)ReadInteger32(s);
  (void)ReadShortText(s);
  (void)ReadShortText(s);
  for (int i = 0; i < 4; ++i) (void)ReadInteger32(s);
  const std::size_t atPicture = s.position;
  (void)ReadLongText(s);
  // Skips the four-byte picture count (item 17) to reach the first bitmap.
  const std::size_t atBitmaps = s.position + 4;
  // Fill adds two bitmaps of equal size, 3126 bytes each.
  const std::size_t atChannels = atBitmaps + 2 * MakeBmp(0).size();
  const std::size_t atPrograms = atChannels + 4 + kChannelBlockSize;

  struct Case {
    const char* name;
    std::size_t cut;
    const char* item;
    bool newNames, newPicture, newBitmaps, newChannels;
  };
  // The flags show which groups were applied before the cut. Names are in place even when the cut
  // falls inside item 8, and the picture is applied once item 18 is reached. A cut anywhere in or
  // before the program block still leaves the old programs.
  const Case cases[] = {
      {"in item 8", atCount + 2, "item 8", true, false, false, false},
      {"in the picture text", atPicture + 10, "item 16", true, false, false, false},
      {"in the second bitmap", atBitmaps + MakeBmp(0).size() + 100, "item 18", true, true, false, false},
      {"in the channel block", atChannels + 1000, "item 19", true, true, true, false},
      {"before the program block", atPrograms, "item 20", true, true, true, true},
      {"in the program block", atPrograms + 4 + 5000, "item 20", true, true, true, true},
      {"one byte short", full.size() - 1, "item 20", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto def = std::make_unique<DeviceDefinition>();
    Fill(*def, "Old", 1);
    const Bytes oldPicture = def->Picture;
    std::optional<std::string> type;
    // The reader gets only the first c.cut bytes.
    const DeviceLoadResult r = ReadDeviceContent(Bytes(full.begin(), full.begin() + static_cast<long>(c.cut)), *def, &type);
    EXPECT_EQ(r.status, DeviceLoadStatus::Damaged);
    EXPECT_FALSE(r.showsMessage());
    EXPECT_NE(r.message.find(c.item), std::string::npos) << r.message;
    EXPECT_EQ(def->DeviceName.str(), c.newNames ? "Fresh" : "Old");
    // The type is reported in every case, since it comes before the earliest cut.
    ASSERT_TRUE(type.has_value());
    EXPECT_EQ(*type, "Fresh type");
    EXPECT_EQ(def->Picture, c.newPicture ? src->Picture : Bytes{});
    if (c.newBitmaps) {
      EXPECT_EQ(def->ChannelPictures, src->ChannelPictures);
    }
    EXPECT_EQ(0 == std::memcmp(def->channelBlock(), src->channelBlock(), kChannelBlockSize), c.newChannels);
    // Programs are only replaced by a whole program block.
    EXPECT_EQ(def->program(17).Header[0], 17 + 1);
  }
}

TEST_F(DeviceFile, HostileContentStopsWithinBounds) {
  // Writes a declared block length, then appends `actual` zero bytes, so the declared and real
  // sizes can differ.
  auto block = [](MemoryStream& s, std::int32_t declared, std::size_t actual) {
    WriteInteger32(s, declared);
    s.data.resize(s.data.size() + actual);
  };
  struct Case {
    const char* name;
    std::function<void(MemoryStream&)> tail;
    const char* item;
  };
  const Bytes bmp = MakeBmp(9);
  // Each case ends as Damaged, naming the item where reading stopped. A count of -2 is refused at
  // item 17, while -1 is read as "no bitmaps". A huge count with only one bitmap present runs out
  // at item 18. Bytes 2 to 5 of a bitmap hold its size, here set to all ones or to zero.
  const Case cases[] = {
      {"channel count 33", [](MemoryStream& s) { Header(s, 33); }, "item 8"},
      {"channel count -1", [](MemoryStream& s) { Header(s, -1); }, "item 8"},
      {"picture not a JPEG", [](MemoryStream& s) { Header(s, 2, Bytes{1, 2, 3}); }, "item 16"},
      {"picture count huge",
       [&](MemoryStream& s) {
         Header(s, 2);
         WriteInteger32(s, 0x7FFFFFFF);
         s.data.insert(s.data.end(), bmp.begin(), bmp.end());
       },
       "item 18"},
      {"picture count -2", [](MemoryStream& s) { Header(s, 2); WriteInteger32(s, -2); }, "item 17"},
      {"bitmap size past the end",
       [&](MemoryStream& s) {
         Header(s, 2);
         WriteInteger32(s, 0);
         Bytes b = bmp;
         b[2] = b[3] = b[4] = b[5] = 0xFF;
         s.data.insert(s.data.end(), b.begin(), b.end());
       },
       "item 18"},
      {"bitmap size zero",
       [&](MemoryStream& s) {
         Header(s, 2);
         WriteInteger32(s, 0);
         Bytes b = bmp;
         b[2] = b[3] = b[4] = b[5] = 0;
         s.data.insert(s.data.end(), b.begin(), b.end());
       },
       "item 18"},
      {"not a bitmap",
       [&](MemoryStream& s) {
         Header(s, 2);
         WriteInteger32(s, 0);
         Bytes b = bmp;
         b[0] = 'X';
         s.data.insert(s.data.end(), b.begin(), b.end());
       },
       "item 18"},
      {"channel block negative length",
       [&](MemoryStream& s) {
         Header(s, 2);
         WriteInteger32(s, -1);
         block(s, -5, 100);
       },
       "item 19"},
      {"channel block longer than the file",
       [&](MemoryStream& s) {
         Header(s, 2);
         WriteInteger32(s, -1);
         block(s, 0x7FFFFFFF, 100);
       },
       "item 19"},
      {"channel block too short",
       [&](MemoryStream& s) {
         Header(s, 2);
         WriteInteger32(s, -1);
         block(s, 1000, 1000);
       },
       "item 19"},
      {"program block too short",
       [&](MemoryStream& s) {
         Header(s, 2);
         WriteInteger32(s, -1);
         block(s, static_cast<std::int32_t>(kChannelBlockSize), kChannelBlockSize);
         block(s, 33'076, 33'076);
       },
       "item 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream s = Head();
    c.tail(s);
    auto def = std::make_unique<DeviceDefinition>();
    Fill(*def, "Old", 1);
    const DeviceLoadResult r = ReadDeviceContent(std::move(s.data), *def);
    EXPECT_EQ(r.status, DeviceLoadStatus::Damaged);
    EXPECT_NE(r.message.find(c.item), std::string::npos) << r.message;
    // Whatever the content, the channel count left in the definition stays between 0 and 32.
    EXPECT_GE(def->ChannelCount, 0);
    EXPECT_LE(def->ChannelCount, 32);
  }
}

TEST_F(DeviceFile, LongerBlocksAreCutAndAnEmptyPictureIsAllowed) {
  MemoryStream s = Head();
  Header(s, 2, Bytes{});
  WriteInteger32(s, -1);
  // Both blocks are declared longer than their fixed sizes, by 10 and 3 bytes. The extra bytes
  // must be dropped, and the load still succeeds.
  WriteInteger32(s, static_cast<std::int32_t>(kChannelBlockSize + 10));
  s.data.resize(s.data.size() + kChannelBlockSize + 10, 0);
  s.data[s.data.size() - 11] = 0x42;  // last byte of record 32
  WriteInteger32(s, static_cast<std::int32_t>(kProgramBlockSize + 3));
  const std::size_t at = s.data.size();
  s.data.resize(at + kProgramBlockSize + 3, 0);
  s.data[at + 2 * sizeof(Program) + 65 + 33] = 9;  // program 2, step 1, byte 0
  auto def = std::make_unique<DeviceDefinition>();
  Fill(*def, "Old", 1);
  const DeviceLoadResult r = ReadDeviceContent(std::move(s.data), *def);
  ASSERT_TRUE(r.loaded()) << r.message;
  // An empty picture text is accepted and leaves no picture.
  EXPECT_TRUE(def->Picture.empty());
  EXPECT_EQ(def->channelBlock()[kChannelBlockSize - 1], 0x42);
  // Program 2 is the only one with a non-zero byte, so it is the only one held.
  EXPECT_EQ(def->programsHeld(), 1u);
  EXPECT_EQ(def->program(2).StepValue(1, 0), 9);
}

TEST(DeviceFileNames, EntryNamesAndSafeBounds) {
  auto def = std::make_unique<DeviceDefinition>();
  ChannelDefinition& ch = def->Channel(1);
  SetChannelEntryName(ch, 0, "Pan");
  // A 40-character name is kept as its first 35 characters.
  SetChannelEntryName(ch, 1, std::string(40, 'r'));
  ch.Ranges[1].From = 5;
  EXPECT_EQ(ChannelEntryName(ch, 0), "Pan");
  EXPECT_EQ(ChannelEntryName(ch, 1), std::string(35, 'r'));
  // Names do not touch the named fields of the entry.
  EXPECT_EQ(ch.Picture, 0);
  EXPECT_EQ(ch.Ranges[1].From, 5);
  ch.RangeCount = 1000;
  // Range counts are clamped to 0 to 255 and step counts to at most 999, so bad counts cannot
  // index past the records.
  EXPECT_EQ(RangesInUse(ch), 255);
  ch.RangeCount = -4;
  EXPECT_EQ(RangesInUse(ch), 0);
  Program& p = def->mutableProgram(1);
  p.StepCount = 5000;
  EXPECT_EQ(StepsInUse(p), 999);
}
