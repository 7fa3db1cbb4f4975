// Reading and writing device files, item by item, with bounds on every length.
#include "storage/device_file.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "storage/safe_file.h"
#include "storage/stream_items.h"

namespace vdj {
namespace {

constexpr std::size_t kBmpFileHeader = 14;
constexpr std::size_t kBmpSmallestFile = kBmpFileHeader + 12;  // file header + core info header

std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A `Block` item: its length, then a view of its bytes inside the stream.
std::span<const std::uint8_t> ReadBlock(MemoryStream& s, const char* what) {
  const std::int32_t n = ReadInteger32(s);
  if (n < 0) throw StreamError(std::string(what) + " has a negative length");
  if (static_cast<std::size_t>(n) > s.remaining())
    throw StreamError(std::string(what) + " needs " + std::to_string(n) + " bytes, " +
                      std::to_string(s.remaining()) + " left");
  std::span<const std::uint8_t> out(s.data.data() + s.position, static_cast<std::size_t>(n));
  s.position += static_cast<std::size_t>(n);
  return out;
}

// One .BMP file, measured by the size field of its file header.
std::vector<std::uint8_t> ReadBitmap(MemoryStream& s) {
  if (s.remaining() < kBmpFileHeader) throw StreamError("a channel picture is cut off in its header");
  const std::uint8_t* p = s.data.data() + s.position;
  if (p[0] != 'B' || p[1] != 'M') throw StreamError("a channel picture is not a bitmap file");
  const std::uint32_t size = LoadU32(p + 2);
  if (size < kBmpSmallestFile) throw StreamError("a channel picture gives an impossible size");
  if (size > s.remaining()) throw StreamError("a channel picture is cut off");
  std::vector<std::uint8_t> out(p, p + size);
  s.position += size;
  return out;
}

bool AllZero(const std::uint8_t* p, std::size_t n) {
  // Word-wise first: most records are all zero and this runs 1000 times per load.
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w) return false;
  }
  for (; i < n; ++i)
    if (p[i]) return false;
  return true;
}

std::string NowText() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

DeviceLoadResult Damaged(int item, const char* name, const std::string& why) {
  return {DeviceLoadStatus::Damaged,
          "damaged device file: item " + std::to_string(item) + " (" + name + "): " + why};
}

}  // namespace

DeviceLoadResult ReadDeviceContent(std::vector<std::uint8_t> content, DeviceDefinition& def,
                                   std::optional<std::string>* deviceType) {
  MemoryStream s;
  s.data = std::move(content);
  def.Picture.clear();  // the old picture goes even when the file is refused

  // Items 1..5: a cut-off header is as wrong as a foreign one.
  try {
    (void)ReadShortText(s);
    if (ReadShortText(s) != kDeviceFileMaker)
      return {DeviceLoadStatus::NotRightFile, std::string(kNotRightFileMessage)};
  } catch (const StreamError&) {
    return {DeviceLoadStatus::NotRightFile, std::string(kNotRightFileMessage)};
  }
  try {
    if (ReadShortText(s) != kDeviceFileVersion)
      return {DeviceLoadStatus::WrongVersion, std::string(kVersionMessage)};
  } catch (const StreamError&) {
    return {DeviceLoadStatus::WrongVersion, std::string(kVersionMessage)};
  }

  int item = 4;
  const char* name = "date";
  try {
    (void)ReadShortText(s);
    item = 5, name = "title";
    (void)ReadShortText(s);
    item = 6, name = "DeviceName";
    def.DeviceName.set(ReadShortText(s));
    item = 7, name = "DeviceType";
    const std::string type = ReadShortText(s);
    def.DeviceType.set(type);
    if (deviceType) *deviceType = type;
    item = 8, name = "ChannelCount";
    const std::int32_t count = ReadInteger32(s);
    // Code indexes channel records by it: anything outside 0..32 is damage, not a count.
    if (count < 0 || count > kDeviceChannels) throw StreamError("ChannelCount " + std::to_string(count) + " is not 0..32");
    def.ChannelCount = count;
    item = 9, name = "InfoValue";
    def.InfoValue = ReadInteger32(s);
    item = 10, name = "InfoText1";
    def.InfoText1.set(ReadShortText(s));
    item = 11, name = "InfoText2";
    def.InfoText2.set(ReadShortText(s));
    for (int i = 1; i <= 4; ++i) {
      item = 11 + i, name = "InfoInts";
      def.InfoInts[static_cast<std::size_t>(i)] = ReadInteger32(s);
    }

    item = 16, name = "device picture";
    std::vector<std::uint8_t> picture = ReadEncodedBytes(s);
    if (!picture.empty() && (picture.size() < 2 || picture[0] != 0xFF || picture[1] != 0xD8))
      throw StreamError("the picture is not a JPEG file");
    def.Picture = std::move(picture);

    item = 17, name = "channel picture count";
    const std::int64_t pictures = static_cast<std::int64_t>(ReadInteger32(s)) + 1;
    if (pictures < 0) throw StreamError("negative count " + std::to_string(pictures - 1));
    def.ChannelPictures.clear();
    item = 18, name = "channel pictures";
    // Each bitmap consumes at least kBmpSmallestFile bytes, so a huge count ends at the stream's end.
    for (std::int64_t k = 0; k < pictures; ++k) def.ChannelPictures.push_back(ReadBitmap(s));

    item = 19, name = "channel block";
    const auto channels = ReadBlock(s, "the channel block");
    if (channels.size() < kChannelBlockSize) throw StreamError("the channel block is shorter than 780,252 bytes");
    std::memcpy(def.channelBlock(), channels.data(), kChannelBlockSize);

    item = 20, name = "program block";
    const auto programs = ReadBlock(s, "the program block");
    if (programs.size() < kProgramBlockSize) throw StreamError("the program block is shorter than 33,076,000 bytes");
    def.clearPrograms();
    for (int p = 0; p < kMaxPrograms; ++p) {
      const std::uint8_t* rec = programs.data() + static_cast<std::size_t>(p) * sizeof(Program);
      if (AllZero(rec, sizeof(Program))) continue;
      std::memcpy(static_cast<void*>(&def.mutableProgram(p)), rec, sizeof(Program));
    }
  } catch (const StreamError& e) {
    return Damaged(item, name, e.what());
  }
  return {};
}

std::vector<std::uint8_t> BuildDeviceContent(const DeviceDefinition& def, std::string_view written) {
  MemoryStream s;
  s.data.reserve(kChannelBlockSize + kProgramBlockSize + 64 * 1024 + def.Picture.size() * 2);
  WriteShortText(s, kDeviceFileTitle);
  WriteShortText(s, kDeviceFileMaker);
  WriteShortText(s, kDeviceFileVersion);
  WriteShortText(s, written);
  WriteShortText(s, def.DeviceName.str() + " - " + def.DeviceType.str());
  WriteShortText(s, def.DeviceName.str());
  WriteShortText(s, def.DeviceType.str());
  WriteInteger32(s, def.ChannelCount);
  WriteInteger32(s, def.InfoValue);
  WriteShortText(s, def.InfoText1.str());
  WriteShortText(s, def.InfoText2.str());
  for (int i = 1; i <= 4; ++i) WriteInteger32(s, def.InfoInts[static_cast<std::size_t>(i)]);
  WriteEncodedBytes(s, def.Picture);
  WriteInteger32(s, static_cast<std::int32_t>(def.ChannelPictures.size()) - 1);
  for (const auto& bmp : def.ChannelPictures) s.data.insert(s.data.end(), bmp.begin(), bmp.end());
  WriteInteger32(s, static_cast<std::int32_t>(kChannelBlockSize));
  s.data.insert(s.data.end(), def.channelBlock(), def.channelBlock() + kChannelBlockSize);
  WriteInteger32(s, static_cast<std::int32_t>(kProgramBlockSize));
  const std::size_t at = s.data.size();
  s.data.resize(at + kProgramBlockSize);  // zero: absent programs are written as zero records
  for (int p = 0; p < kMaxPrograms; ++p)
    if (def.hasProgram(p))
      std::memcpy(s.data.data() + at + static_cast<std::size_t>(p) * sizeof(Program), &def.program(p), sizeof(Program));
  return std::move(s.data);
}

DeviceLoadResult ReadDeviceFile(const std::string& file, DeviceDefinition& def, std::optional<std::string>* deviceType) {
  std::vector<std::uint8_t> packed;
  std::string error;
  if (!ReadWholeFile(file, packed, kDeviceFileMaxBytes, &error)) {
    def.Picture.clear();
    return {DeviceLoadStatus::Unreadable, error.empty() ? "cannot read " + file : error};
  }
  std::vector<std::uint8_t> content;
  try {
    content = DecompressStream(packed, kDeviceContentMaxBytes);
  } catch (const StreamError& e) {
    def.Picture.clear();
    return {DeviceLoadStatus::Unreadable, file + ": " + e.what()};
  }
  packed = {};
  return ReadDeviceContent(std::move(content), def, deviceType);
}

DeviceSaveResult WriteDeviceFile(const std::string& file, const DeviceDefinition& def) {
  DeviceSaveResult r;
  if (def.ChannelPictures.size() > 0x7FFFFFFFu) {
    r.error = "too many channel pictures";
    return r;
  }
  try {
    const auto packed = CompressStream(BuildDeviceContent(def, NowText()));
    r.ok = WriteFileSafely(file, packed, &r.error);
  } catch (const StreamError& e) {
    r.error = e.what();
  }
  return r;
}

DeviceLoadResult LoadDeviceFile(const std::string& file, Show& show, int d) {
  DeviceSlot& slot = show.Project().DeviceSlots[static_cast<std::size_t>(d)];
  if (slot.DmxStart == 0) slot.DmxStart = 1;
  std::optional<std::string> type;
  DeviceLoadResult r = ReadDeviceFile(file, show.Device(d), &type);
  // Item 7 reaches the slot whenever it was read, even if a later item failed.
  if (type) slot.DeviceName.set(*type);
  return r;
}

DeviceSaveResult SaveDeviceFile(const std::string& file, const Show& show, int d) {
  return WriteDeviceFile(file, show.Device(d));
}

DeviceLoadResult ReloadDeviceFile(const std::string& file, Show& show, int d) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {DeviceLoadStatus::Missing, file + " does not exist"};
  DeviceLoadResult r = LoadDeviceFile(file, show, d);
  const Program& first = show.Device(d).program(1);
  auto& run = show.Devices;
  const auto slot = static_cast<std::size_t>(d);
  for (int c = 1; c <= kDeviceChannels; ++c) {
    const auto ch = static_cast<std::size_t>(c);
    run.ChannelTarget[slot][ch] = first.StepValue(1, c);
    run.ChannelTarget16[slot][ch] = static_cast<float>(first.StepValue(1, c)) * 255.0f;
  }
  run.EndStep[slot] = static_cast<u16>(StepsInUse(first));
  return r;
}

std::string ChannelEntryName(const ChannelDefinition& ch, int entry) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&ch) + static_cast<std::size_t>(entry) * 92;
  const std::size_t n = std::min<std::size_t>(p[0], 35);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

void SetChannelEntryName(ChannelDefinition& ch, int entry, std::string_view name) {
  auto* p = reinterpret_cast<std::uint8_t*>(&ch) + static_cast<std::size_t>(entry) * 92;
  const std::size_t n = std::min<std::size_t>(name.size(), 35);
  std::memset(p, 0, 36);
  p[0] = static_cast<std::uint8_t>(n);
  std::memcpy(p + 1, name.data(), n);
}

int RangesInUse(const ChannelDefinition& ch) { return std::clamp(ch.RangeCount, 0, 255); }

int StepsInUse(const Program& p) { return std::clamp(p.StepCount, 0, kMaxSteps - 1); }

bool JpegSize(std::span<const std::uint8_t> j, int& width, int& height) {
  width = height = 0;
  if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8) return false;
  std::size_t i = 2;
  while (i + 1 < j.size()) {
    if (j[i] != 0xFF) return false;
    std::uint8_t m = j[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    i += 2;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // markers without a length
    if (m == 0xD9 || i + 2 > j.size()) return false;
    const std::size_t len = static_cast<std::size_t>(j[i]) << 8 | j[i + 1];
    if (len < 2 || i + len > j.size()) return false;
    const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      if (len < 7) return false;
      height = j[i + 3] << 8 | j[i + 4];
      width = j[i + 5] << 8 | j[i + 6];
      return true;
    }
    i += len;
  }
  return false;
}

}  // namespace vdj
