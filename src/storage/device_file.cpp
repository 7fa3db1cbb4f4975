// Reading and writing device files, item by item, with bounds on every length.
#include "storage/device_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include <zlib.h>

#include "storage/safe_file.h"
#include "storage/stream_items.h"

namespace vdj {
namespace {

// The BMP file header: "BM", a 32-bit file size, two reserved words and the pixel offset.
constexpr std::size_t kBmpFileHeader = 14;
constexpr std::size_t kBmpSmallestFile = kBmpFileHeader + 12;  // file header + core info header

std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A `Block` item: its length, then a view of its bytes inside the stream.
std::span<const std::uint8_t> ReadBlock(MemoryStream& s, const char* what) {
  // The returned view points into s.data and stays valid only while that vector is not changed.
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
  // The size counts from the "BM" itself, so 26 is the smallest accepted size.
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
    // memcpy loads the eight bytes without depending on the alignment of `p`.
    std::memcpy(&w, p + i, 8);
    if (w) return false;
  }
  for (; i < n; ++i)
    if (p[i]) return false;
  return true;
}

// Local time as day.month.year hours:minutes:seconds; it is written as item 4.
std::string NowText() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

// The message names the item number and field where reading stopped.
DeviceLoadResult Damaged(int item, const char* name, const std::string& why) {
  return {DeviceLoadStatus::Damaged,
          "damaged device file: item " + std::to_string(item) + " (" + name + "): " + why};
}

}  // namespace

namespace {

// The program block as the streaming reader saw it: its length field, how many bytes
// followed, and the non-zero records among its first 1000.
struct StagedPrograms {
  // The value of item 20's length field.
  std::int32_t length = 0;
  // Bytes inflated after that length field, counted even past the kMaxPrograms records.
  std::size_t available = 0;
  // Program indices of the kept records, in ascending order.
  std::vector<int> used;
  std::vector<std::uint8_t> records;  // sizeof(Program) bytes per entry of `used`
};

// Items 1..20 of `s`; item 20 comes from `staged` when the stream reader kept it apart.
DeviceLoadResult ReadItems(MemoryStream& s, DeviceDefinition& def, std::optional<std::string>* deviceType,
                           const StagedPrograms* staged) {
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

  // `item` and `name` are updated before each read, so a StreamError reports the field that
  // failed. Fields read into `def` before the failure stay changed.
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
      // Only indices 1..4 of InfoInts are read.
      def.InfoInts[static_cast<std::size_t>(i)] = ReadInteger32(s);
    }

    item = 16, name = "device picture";
    std::vector<std::uint8_t> picture = ReadEncodedBytes(s);
    // An empty picture is accepted; any other picture must begin with the JPEG start-of-image
    // bytes FF D8.
    if (!picture.empty() && (picture.size() < 2 || picture[0] != 0xFF || picture[1] != 0xD8))
      throw StreamError("the picture is not a JPEG file");
    def.Picture = std::move(picture);

    item = 17, name = "channel picture count";
    // The file stores the count minus one, so -1 means no pictures. The value is widened to 64
    // bits so that INT32_MAX + 1 does not overflow, and anything below -1 is refused.
    const std::int64_t pictures = static_cast<std::int64_t>(ReadInteger32(s)) + 1;
    if (pictures < 0) throw StreamError("negative count " + std::to_string(pictures - 1));
    def.ChannelPictures.clear();
    item = 18, name = "channel pictures";
    // Each bitmap consumes at least kBmpSmallestFile bytes, so a huge count ends at the stream's end.
    for (std::int64_t k = 0; k < pictures; ++k) def.ChannelPictures.push_back(ReadBitmap(s));

    item = 19, name = "channel block";
    const auto channels = ReadBlock(s, "the channel block");
    // Longer blocks are accepted; only the first kChannelBlockSize bytes are used.
    if (channels.size() < kChannelBlockSize) throw StreamError("the channel block is shorter than 780,252 bytes");
    std::memcpy(def.channelBlock(), channels.data(), kChannelBlockSize);

    item = 20, name = "program block";
    if (staged) {
      // On the staged path the head ends right after this length field, so the field is read from
      // `s` but checked against the bytes that InflateStaged counted.
      const std::int32_t n = ReadInteger32(s);
      if (n < 0) throw StreamError("the program block has a negative length");
      if (static_cast<std::size_t>(n) > staged->available)
        throw StreamError("the program block needs " + std::to_string(n) + " bytes, " +
                          std::to_string(staged->available) + " left");
      if (static_cast<std::size_t>(n) < kProgramBlockSize) throw StreamError("the program block is shorter than 33,076,000 bytes");
      // Programs are cleared and only the kept non-zero records are copied back, the same result
      // the unstaged path below gives by skipping zero records.
      def.clearPrograms();
      for (std::size_t k = 0; k < staged->used.size(); ++k)
        std::memcpy(static_cast<void*>(&def.mutableProgram(staged->used[k])), staged->records.data() + k * sizeof(Program),
                    sizeof(Program));
      return {};
    }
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

// Where item 20's length field starts, found by walking items 1..19 without applying
// them; nothing when the head is cut off (so far) or damaged.
std::optional<std::size_t> ProgramBlockOffset(std::span<const std::uint8_t> c) {
  // Walks the item layout that ReadItems reads: short texts are a length byte followed by that
  // many bytes. Items 1..7 are texts, 8..9 integers, 10..11 texts and 12..15 integers.
  std::size_t at = 0;
  // `at` never passes c.size(), so this subtraction cannot wrap.
  auto need = [&](std::size_t n) { return n <= c.size() - at; };
  auto skipShort = [&] {
    if (!need(1) || !need(1 + static_cast<std::size_t>(c[at]))) return false;
    at += 1 + static_cast<std::size_t>(c[at]);
    return true;
  };
  auto readInt = [&](std::int32_t& v) {
    if (!need(4)) return false;
    v = static_cast<std::int32_t>(LoadU32(c.data() + at));
    at += 4;
    return true;
  };
  std::int32_t v = 0;
  for (int i = 1; i <= 7; ++i)
    if (!skipShort()) return std::nullopt;
  if (!readInt(v) || !readInt(v) || !skipShort() || !skipShort()) return std::nullopt;
  for (int i = 0; i < 4; ++i)
    if (!readInt(v)) return std::nullopt;
  // Item 16 is skipped as a 32-bit length followed by that many bytes.
  if (!readInt(v) || v < 0 || !need(static_cast<std::size_t>(v))) return std::nullopt;  // item 16
  at += static_cast<std::size_t>(v);
  // v is the picture count minus one, so -1 means none and the loop runs v + 1 times.
  if (!readInt(v) || v < -1) return std::nullopt;  // item 17
  for (std::int64_t k = 0; k <= v; ++k) {
    if (!need(kBmpFileHeader) || c[at] != 'B' || c[at + 1] != 'M') return std::nullopt;
    const std::uint32_t size = LoadU32(c.data() + at + 2);
    if (size < kBmpSmallestFile || !need(size)) return std::nullopt;
    at += size;
  }
  if (!readInt(v) || v < 0 || !need(static_cast<std::size_t>(v))) return std::nullopt;  // item 19
  at += static_cast<std::size_t>(v);
  return at;
}

// Inflates a zlib stream piece by piece, with the same checks and limit as DecompressStream. The
// zlib wrapper is read here: most of a device file is zeros, and their checksum is arithmetic
// (a zero leaves A alone and adds A to B), which halves the time a file takes to load.
class Inflater {
 public:
  // Raw inflate (negative window bits) leaves the 2-byte zlib header and the Adler-32 trailer to
  // this class. Output comes in 256 KiB pieces.
  Inflater(std::span<const std::uint8_t> in, std::size_t limit) : in_(in), limit_(limit), chunk_(256 * 1024) {
    if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) throw StreamError("cannot start decompression");
    if (in_.size() < 2) {
      inflateEnd(&z_);
      throw StreamError("compressed data is truncated");
    }
    const unsigned cmf = in_[0], flg = in_[1];
    const char* bad = nullptr;
    // The zlib header rules: the 16-bit value must be a multiple of 31, the method must be
    // deflate, the window must be at most 2^15, and no preset dictionary is allowed.
    if ((cmf * 256 + flg) % 31 != 0) bad = "incorrect header check";
    else if ((cmf & 0x0F) != Z_DEFLATED) bad = "unknown compression method";
    else if ((cmf >> 4) + 8 > MAX_WBITS) bad = "invalid window size";
    else if (flg & 0x20) bad = "need dictionary";
    if (bad) {
      inflateEnd(&z_);
      throw StreamError(std::string("compressed data is damaged: ") + bad);
    }
    // Inflation starts after the two header bytes.
    fed_ = 2;
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool done() const { return done_; }
  // The next piece of output (empty only at the end).
  std::span<const std::uint8_t> Next() {
    for (;;) {
      if (done_) return {};
      if (z_.avail_in == 0 && fed_ < in_.size()) {
        // avail_in is a 32-bit uInt, so the input is fed at most 1 GiB at a time.
        const std::size_t n = std::min<std::size_t>(in_.size() - fed_, 1u << 30);
        z_.next_in = const_cast<Bytef*>(in_.data() + fed_);
        z_.avail_in = static_cast<uInt>(n);
        fed_ += n;
      }
      z_.next_out = chunk_.data();
      z_.avail_out = static_cast<uInt>(chunk_.size());
      const int rc = inflate(&z_, Z_NO_FLUSH);
      const std::size_t produced = chunk_.size() - z_.avail_out;
      // total_ never exceeds limit_, so limit_ - total_ cannot wrap.
      if (produced > limit_ - total_)
        throw StreamError("compressed data inflates to more than " + std::to_string(limit_) + " bytes");
      total_ += produced;
      Check(chunk_.data(), produced);
      if (rc == Z_STREAM_END) {
        done_ = true;
        CheckTrailer();
      } else if (rc == Z_BUF_ERROR && z_.avail_in == 0 && fed_ >= in_.size()) {
        throw StreamError("compressed data is truncated");
      } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
        throw StreamError(std::string("compressed data is damaged: ") + (z_.msg ? z_.msg : zError(rc)));
      }
      // A round that produced nothing loops again, so an empty piece is returned only at the end.
      if (produced > 0 || done_) return {chunk_.data(), produced};
    }
  }

 private:
  static constexpr std::uint64_t kAdlerBase = 65521;

  // Keeps Adler-32 over the output. For n zero bytes A stays the same and B grows by n * A mod
  // 65521: with A = 5, B = 7 and n = 3, B becomes 22.
  void Check(const std::uint8_t* p, std::size_t n) {
    if (n == 0) return;
    if (AllZero(p, n)) {
      adlerB_ = (adlerB_ + (n % kAdlerBase) * adlerA_) % kAdlerBase;
      return;
    }
    // Other bytes go through zlib's adler32_z, resumed from the combined value B << 16 | A.
    const uLong both = adler32_z((adlerB_ << 16) | adlerA_, p, n);
    adlerA_ = both & 0xFFFF;
    adlerB_ = (both >> 16) & 0xFFFF;
  }

  void CheckTrailer() {
    const std::size_t at = fed_ - z_.avail_in;  // first byte after the deflate data
    if (in_.size() - at < 4) throw StreamError("compressed data is truncated");
    // The trailer holds the checksum big-endian, B in the high half.
    const std::uint32_t stored = (std::uint32_t{in_[at]} << 24) | (std::uint32_t{in_[at + 1]} << 16) |
                                 (std::uint32_t{in_[at + 2]} << 8) | std::uint32_t{in_[at + 3]};
    if (stored != ((adlerB_ << 16) | adlerA_)) throw StreamError("compressed data is damaged: incorrect data check");
  }

  z_stream z_{};
  std::span<const std::uint8_t> in_;
  std::size_t limit_;
  std::size_t fed_ = 0, total_ = 0;
  bool done_ = false;
  std::uint64_t adlerA_ = 1, adlerB_ = 0;
  std::vector<std::uint8_t> chunk_;
};

// Inflates a device file without holding its 33 MB program block: the head goes into
// `content`, program records are checked one by one and only non-zero ones are kept.
// Returns false when the head could not be told apart (then `content` holds everything).
bool InflateStaged(std::span<const std::uint8_t> packed, std::vector<std::uint8_t>& content, StagedPrograms& staged) {
  // Phase one inflates into `content` until item 20's length field is complete; phase two streams
  // the program block through `feed`.
  Inflater z(packed, kDeviceContentMaxBytes);
  std::optional<std::size_t> head;
  std::span<const std::uint8_t> piece;
  while (!z.done()) {
    piece = z.Next();
    content.insert(content.end(), piece.begin(), piece.end());
    if (!head) head = ProgramBlockOffset(content);
    if (head && content.size() >= *head + 4) break;
  }
  // Falls back to a whole read when the head cannot be located, the stream ended before the length
  // field, or the declared length is below kProgramBlockSize (including negative lengths).
  if (!head || content.size() < *head + 4 ||
      static_cast<std::int32_t>(LoadU32(content.data() + *head)) < static_cast<std::int32_t>(kProgramBlockSize)) {
    while (!z.done()) {  // unusual file: read it whole, the usual way
      piece = z.Next();
      content.insert(content.end(), piece.begin(), piece.end());
    }
    return false;
  }
  staged.length = static_cast<std::int32_t>(LoadU32(content.data() + *head));
  std::vector<std::uint8_t> record(sizeof(Program));
  std::size_t filled = 0;
  int program = 0;
  auto keep = [&](const std::uint8_t* rec) {
    if (AllZero(rec, record.size())) return;
    staged.used.push_back(program);
    staged.records.insert(staged.records.end(), rec, rec + record.size());
  };
  auto feed = [&](std::span<const std::uint8_t> bytes) {
    staged.available += bytes.size();
    // Bytes past the kMaxPrograms records are counted in `available` but not examined.
    while (!bytes.empty() && program < kMaxPrograms) {
      // Whole records are checked where they lie; only a record split across pieces is copied.
      if (filled == 0 && bytes.size() >= record.size()) {
        keep(bytes.data());
        bytes = bytes.subspan(record.size());
        ++program;
        continue;
      }
      const std::size_t n = std::min(bytes.size(), record.size() - filled);
      std::memcpy(record.data() + filled, bytes.data(), n);
      filled += n;
      bytes = bytes.subspan(n);
      if (filled == record.size()) {
        keep(record.data());
        filled = 0;
        ++program;
      }
    }
  };
  // The bytes already inflated past the length field are the start of the program block. Once they
  // are fed, `content` is cut back to end right after the field, so ReadItems sees only the head.
  feed(std::span<const std::uint8_t>(content).subspan(*head + 4));
  content.resize(*head + 4);
  while (!z.done()) feed(z.Next());
  return true;
}

}  // namespace

// Reads already-inflated content the plain way, without staging.
DeviceLoadResult ReadDeviceContent(std::vector<std::uint8_t> content, DeviceDefinition& def,
                                   std::optional<std::string>* deviceType) {
  MemoryStream s;
  s.data = std::move(content);
  return ReadItems(s, def, deviceType, nullptr);
}

// Writes the items in the order ReadItems reads them. Item 5 is "name - type", and items 6 and 7
// repeat the name and the type.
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
  // The count minus one, matching item 17 on reading.
  WriteInteger32(s, static_cast<std::int32_t>(def.ChannelPictures.size()) - 1);
  for (const auto& bmp : def.ChannelPictures) s.data.insert(s.data.end(), bmp.begin(), bmp.end());
  // Both blocks are written with exactly their fixed sizes as lengths.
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
  MemoryStream s;
  StagedPrograms staged;
  bool split = false;
  try {
    split = InflateStaged(packed, s.data, staged);
  } catch (const StreamError& e) {
    def.Picture.clear();
    return {DeviceLoadStatus::Unreadable, file + ": " + e.what()};
  }
  // Frees the compressed copy before parsing.
  packed = {};
  return ReadItems(s, def, deviceType, split ? &staged : nullptr);
}

DeviceSaveResult WriteDeviceFile(const std::string& file, const DeviceDefinition& def) {
  DeviceSaveResult r;
  // The count minus one must fit in a 32-bit signed integer.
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
  // A DMX start of 0 becomes 1, whether or not the load succeeds.
  if (slot.DmxStart == 0) slot.DmxStart = 1;
  std::optional<std::string> type;
  DeviceLoadResult r = ReadDeviceFile(file, show.Device(d), &type);
  // Item 7 reaches the slot whenever it was read, even if a later item failed.
  if (type) slot.DeviceName.set(*type);
  return r;
}

// Slots run from 1 to kDeviceSlots, and index 0 is unused. A file named by several slots is read
// once, by the lowest of them, and then copied.
std::array<DeviceLoadResult, 33> LoadDeviceFiles(const std::array<std::string, 33>& files, Show& show) {
  std::array<DeviceLoadResult, 33> result{};
  std::array<std::optional<std::string>, 33> type{};
  std::array<int, 33> first{};  // the slot that reads the file of slot d
  std::vector<int> readers;
  for (int d = 1; d <= kDeviceSlots; ++d) {
    const auto i = static_cast<std::size_t>(d);
    if (files[i].empty()) continue;
    first[i] = d;
    // Example: if slots 2 and 5 name the same file, first[5] = 2 and only slot 2 reads it.
    for (int e = 1; e < d; ++e)
      if (files[static_cast<std::size_t>(e)] == files[i]) {
        first[i] = e;
        break;
      }
    if (first[i] == d) readers.push_back(d);
  }
  // Inflating the fixed-size program block is what a start waits for; each file goes to its own
  // slot's definition, so the reads share nothing.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // fetch_add hands each reader index to exactly one thread.
    for (std::size_t k; (k = next.fetch_add(1)) < readers.size();) {
      const auto d = static_cast<std::size_t>(readers[k]);
      result[d] = ReadDeviceFile(files[d], show.Device(readers[k]), &type[d]);
    }
  };
  // hardware_concurrency may return 0, so the thread count is clamped to 1..4.
  const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<std::thread> pool;
  // The calling thread works too, so at most threads - 1 extra threads start, and never more than
  // there are readers.
  for (unsigned t = 1; t < threads && t < readers.size(); ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();

  for (int d = 1; d <= kDeviceSlots; ++d) {
    const auto i = static_cast<std::size_t>(d);
    if (files[i].empty()) continue;
    const auto from = static_cast<std::size_t>(first[i]);
    if (from != i) {
      // The copies happen after all threads have joined, so each source definition is complete.
      show.Device(d).CopyFrom(show.Device(first[i]));
      result[i] = result[from];
      type[i] = type[from];
    }
    DeviceSlot& slot = show.Project().DeviceSlots[i];
    if (slot.DmxStart == 0) slot.DmxStart = 1;
    if (type[i]) slot.DeviceName.set(*type[i]);
  }
  return result;
}

DeviceSaveResult SaveDeviceFile(const std::string& file, const Show& show, int d) {
  return WriteDeviceFile(file, show.Device(d));
}

DeviceLoadResult ReloadDeviceFile(const std::string& file, Show& show, int d) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {DeviceLoadStatus::Missing, file + " does not exist"};
  DeviceLoadResult r = LoadDeviceFile(file, show, d);
  // Even when the load failed, each channel's run target takes program 1's step-1 value, and the
  // 16-bit target is that value times 255.
  const Program& first = show.Device(d).program(1);
  auto& run = show.Devices;
  const auto slot = static_cast<std::size_t>(d);
  for (int c = 1; c <= kDeviceChannels; ++c) {
    const auto ch = static_cast<std::size_t>(c);
    run.ChannelTarget[slot][ch] = first.StepValue(1, c);
    run.ChannelTarget16[slot][ch] = static_cast<float>(first.StepValue(1, c)) * 255.0f;
  }
  // The end step comes from the step count clamped to 0..kMaxSteps - 1.
  run.EndStep[slot] = static_cast<u16>(StepsInUse(first));
  return r;
}

std::string ChannelEntryName(const ChannelDefinition& ch, int entry) {
  // Entry records lie 92 bytes apart from the start of the definition, each a length byte followed
  // by up to 35 characters. A stored length above 35 reads as 35.
  const auto* p = reinterpret_cast<const std::uint8_t*>(&ch) + static_cast<std::size_t>(entry) * 92;
  const std::size_t n = std::min<std::size_t>(p[0], 35);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

void SetChannelEntryName(ChannelDefinition& ch, int entry, std::string_view name) {
  auto* p = reinterpret_cast<std::uint8_t*>(&ch) + static_cast<std::size_t>(entry) * 92;
  const std::size_t n = std::min<std::size_t>(name.size(), 35);
  // Clears the whole 36-byte field so unused bytes are zero; a longer name is cut to 35 bytes.
  std::memset(p, 0, 36);
  p[0] = static_cast<std::uint8_t>(n);
  std::memcpy(p + 1, name.data(), n);
}

int RangesInUse(const ChannelDefinition& ch) { return std::clamp(ch.RangeCount, 0, 255); }

int StepsInUse(const Program& p) { return std::clamp(p.StepCount, 0, kMaxSteps - 1); }

// Walks the marker segments after the start-of-image marker until a start-of-frame segment gives
// the size.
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
    // An end-of-image marker before any frame, or no room for a length, means there is no size.
    if (m == 0xD9 || i + 2 > j.size()) return false;
    const std::size_t len = static_cast<std::size_t>(j[i]) << 8 | j[i + 1];
    // The length counts its own two bytes, so it is at least 2.
    if (len < 2 || i + len > j.size()) return false;
    // Start-of-frame markers are C0..CF except C4, C8 and CC.
    const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      if (len < 7) return false;
      // After the precision byte come the height and the width, each 16-bit big-endian.
      height = j[i + 3] << 8 | j[i + 4];
      width = j[i + 5] << 8 | j[i + 6];
      return true;
    }
    i += len;
  }
  return false;
}

}  // namespace vdj
