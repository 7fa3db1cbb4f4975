// TDataFile: finding, reading, writing and deleting scrambled entries.
#include "storage/data_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/safe_file.h"

namespace vdj {
namespace {

// Fixed for the format: every settings file is scrambled with this text.
constexpr char kScrambleKey[] = "Vq7LmT2xRb9KcN4wZe8HsJ3pFa6Yd";
// Scramble indexes the key modulo 29, so the key text must keep exactly 29 characters for existing
// files to stay readable.
static_assert(sizeof(kScrambleKey) - 1 == 29);

// A key equal to this text makes FindEntry and DeleteEntry match the first entry of the section,
// whatever its key.
constexpr std::string_view kAnyKey = "$test";

std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Folds one byte to upper case. ASCII a..z move down by 32. So do the Windows-1252 letters in
// 0xE0..0xFE except 0xF7. The four letters outside that range map to their upper-case codes, and
// every other byte stays as it is.
unsigned char FoldCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // Windows-1252 lower-case letters: à..þ except ÷, and š œ ž ÿ.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

std::string NameField(const std::uint8_t* p) {
  std::size_t n = 0;
  while (n < TDataFile::kNameField && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Names go into 36-byte fields followed by a zero, so 35 is the longest name that still ends in
// one. An embedded zero would cut the name short on reading.
void CheckName(std::string_view what, std::string_view name) {
  if (name.size() > TDataFile::kMaxName)
    throw std::invalid_argument(std::string(what) + " name \"" + std::string(name) + "\" is longer than 35 characters");
  if (name.find('\0') != std::string_view::npos)
    throw std::invalid_argument(std::string(what) + " name contains a zero byte");
}

}  // namespace

void TDataFile::Scramble(std::uint8_t* data, std::size_t size) {
  // Byte 0 stays as it is; byte i (from 1) is XORed with key byte (i - 1) mod 29. The result
  // depends on the position within the buffer, so header and data must each be scrambled from
  // their own start, never as one run.
  for (std::size_t i = 1; i < size; ++i) data[i] ^= static_cast<std::uint8_t>(kScrambleKey[(i - 1) % 29]);
}

// Names match only when their lengths are equal and every byte folds to the same value: "abc"
// matches "ABC", but not "abc ".
bool TDataFile::NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string TDataFile::FoldedName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  return out;
}

TDataFile::TDataFile(std::string fileName) : fileName_(std::move(fileName)) {
  struct stat st {};
  // Only a missing file (ENOENT) leaves the image empty. Any other stat failure still goes on to
  // ReadWholeFile, which reports the error.
  if (::stat(fileName_.c_str(), &st) != 0 && errno == ENOENT) return;  // empty until the first commit
  std::string error;
  if (!ReadWholeFile(fileName_, image_, kMaxFileSize, &error)) throw DataFileError(error);
}

TDataFile::TDataFile(std::string fileName, std::vector<std::uint8_t> image)
    : fileName_(std::move(fileName)), image_(std::move(image)) {}

TDataFile::~TDataFile() {
  if (!dirty_) return;
  // A failed commit is swallowed, because an exception leaving a destructor would terminate the
  // program.
  try {
    Commit();
  } catch (...) {
  }
}

// Unscrambles a copy of the 80-byte header at `at`: marker at 0, section at 4, key at 40, length
// at 76. The caller must make sure kHeaderSize bytes exist from `at`.
TDataFile::Header TDataFile::DecodeHeader(std::size_t at) const {
  std::uint8_t h[kHeaderSize];
  std::memcpy(h, image_.data() + at, kHeaderSize);
  Scramble(h, kHeaderSize);
  Header out;
  out.marker = LoadU32(h);
  if (out.marker != kMarker) throw DataFileError(kInvalidFileFormat);
  out.section = NameField(h + 4);
  out.key = NameField(h + 40);
  out.length = LoadU32(h + 76);
  return out;
}

std::optional<TDataFile::Found> TDataFile::FindEntry(std::string_view section, std::string_view key) const {
  std::size_t pos = 0;
  // The walk stops when fewer than 80 bytes remain, so a tail shorter than a header is ignored.
  // pos never passes the image size, because each step advances only by available bytes.
  while (image_.size() - pos >= kHeaderSize) {
    const Header h = DecodeHeader(pos);
    const std::size_t data = pos + kHeaderSize;
    // A last entry that declares more than the image holds is clipped, so the walk ends at the
    // image end instead of jumping past it.
    const std::size_t avail = std::min<std::size_t>(h.length, image_.size() - data);
    if (NamesEqual(h.section, section) && (key == kAnyKey || NamesEqual(h.key, key)))
      return Found{pos, data, avail, h.length};
    pos = data + avail;
  }
  return std::nullopt;
}

long long TDataFile::ReadBuffer(std::string_view section, std::string_view key, void* buffer,
                                std::size_t capacity) const {
  const auto f = FindEntry(section, key);
  if (!f) return -1;
  // f->length is already clipped to the available bytes. For example, capacity 10 with 4 bytes
  // available returns 4, and capacity 0 copies nothing but still returns 0 rather than -1.
  const std::size_t n = std::min(capacity, f->length);
  std::vector<std::uint8_t> tmp(image_.begin() + static_cast<std::ptrdiff_t>(f->data),
                                image_.begin() + static_cast<std::ptrdiff_t>(f->data + f->length));
  Scramble(tmp.data(), tmp.size());  // the key runs from the first data byte, so unscramble whole
  if (n) std::memcpy(buffer, tmp.data(), n);
  return static_cast<long long>(n);
}

long long TDataFile::ReadStream(std::string_view section, std::string_view key,
                                std::vector<std::uint8_t>& stream) const {
  stream.clear();
  const auto f = FindEntry(section, key);
  if (!f) return -1;
  stream.assign(image_.begin() + static_cast<std::ptrdiff_t>(f->data),
                image_.begin() + static_cast<std::ptrdiff_t>(f->data + f->length));
  Scramble(stream.data(), stream.size());
  return static_cast<long long>(stream.size());
}

std::string TDataFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  std::vector<std::uint8_t> v;
  if (ReadStream(section, key, v) < 0) return std::string(def);
  const auto zero = std::find(v.begin(), v.end(), 0);
  // The value ends at the first zero byte. A value without a zero is taken whole, and a missing
  // entry gives `def`.
  return std::string(v.begin(), zero);
}

std::int32_t TDataFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const {
  std::vector<std::uint8_t> v;
  // A missing entry (-1) or one shorter than 4 bytes gives `def`. Otherwise the first 4 bytes are
  // read little-endian and any further bytes are ignored.
  if (ReadStream(section, key, v) < 4) return def;
  return static_cast<std::int32_t>(LoadU32(v.data()));
}

bool TDataFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  std::vector<std::uint8_t> v;
  if (ReadStream(section, key, v) < 1) return def;
  return v[0] != 0;
}

// Walks the entries by their declared lengths. The first entry that reaches past the image end
// gets its stored length rewritten: the header is unscrambled in place, the length stored, and the
// header scrambled again.
void TDataFile::RepairTruncatedTail() {
  // Appending behind a short last entry would hide the new entry inside it;
  // the short entry keeps what it has and its length is made to match.
  std::size_t pos = 0;
  while (image_.size() - pos >= kHeaderSize) {
    const Header h = DecodeHeader(pos);
    const std::size_t data = pos + kHeaderSize;
    // Example: an image of 200 bytes with an entry at 0 declaring 150. Its data starts at 80 and
    // 120 bytes are there, so the stored length becomes 120.
    if (h.length > image_.size() - data) {
      std::uint8_t* hp = image_.data() + pos;
      Scramble(hp, kHeaderSize);
      StoreU32(hp + 76, static_cast<std::uint32_t>(image_.size() - data));
      Scramble(hp, kHeaderSize);
      dirty_ = true;
      return;
    }
    pos = data + h.length;
  }
  if (pos < image_.size()) {  // a partial header: nothing readable, and it would misalign the next entry
    image_.resize(pos);
    dirty_ = true;
  }
}

std::size_t TDataFile::WriteBuffer(std::string_view section, std::string_view key, std::size_t length,
                                   const void* bytes) {
  CheckName("section", section);
  CheckName("key", key);
  // The header stores the length in 32 bits.
  if (length > 0xFFFFFFFFu) throw std::invalid_argument("value too long for a data file entry");
  // The old entry goes first, so a rewrite never leaves two entries for one name; FindEntry would
  // only ever see the first of them. The tail is repaired before appending.
  DeleteEntry(section, key);
  RepairTruncatedTail();

  // The zero-filled header gives each name field its terminating zero and leaves unused bytes at
  // zero.
  std::uint8_t h[kHeaderSize] = {};
  StoreU32(h, kMarker);
  std::memcpy(h + 4, section.data(), section.size());
  std::memcpy(h + 40, key.data(), key.size());
  StoreU32(h + 76, static_cast<std::uint32_t>(length));
  Scramble(h, kHeaderSize);
  const std::size_t at = image_.size();
  image_.insert(image_.end(), h, h + kHeaderSize);
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  if (length) image_.insert(image_.end(), p, p + length);
  // The data is scrambled from its own first byte, just as ReadStream unscrambles it.
  Scramble(image_.data() + at + kHeaderSize, length);
  dirty_ = true;
  return length;
}

void TDataFile::WriteString(std::string_view section, std::string_view key, std::string_view text) {
  std::string withZero(text);
  withZero.push_back('\0');
  // The trailing zero is stored, so the entry is one byte longer than the text.
  WriteBuffer(section, key, withZero.size(), withZero.data());
}

void TDataFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  std::uint8_t b[4];
  StoreU32(b, static_cast<std::uint32_t>(value));
  WriteBuffer(section, key, 4, b);
}

void TDataFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  const std::uint8_t b = value ? 1 : 0;
  WriteBuffer(section, key, 1, &b);
}

// Removes only the first matching entry, its header and its available bytes together.
bool TDataFile::DeleteEntry(std::string_view section, std::string_view key) {
  const auto f = FindEntry(section, key);
  if (!f) return false;
  image_.erase(image_.begin() + static_cast<std::ptrdiff_t>(f->header),
               image_.begin() + static_cast<std::ptrdiff_t>(f->data + f->length));
  dirty_ = true;
  return true;
}

void TDataFile::Commit() {
  if (!dirty_) return;
  std::string error;
  // dirty_ is cleared only after a successful write, so a failed commit leaves the changes pending
  // for another try.
  if (!WriteFileSafely(fileName_, image_, &error)) throw DataFileError(error);
  dirty_ = false;
}

void TDataFile::Discard() {
  dirty_ = false;
  image_.clear();
  struct stat st {};
  // The image is reloaded from disk and read errors are ignored, so after a failed read the image
  // is empty.
  if (::stat(fileName_.c_str(), &st) == 0) {
    std::string error;
    (void)ReadWholeFile(fileName_, image_, kMaxFileSize, &error);
  }
}

// Walks the entries like FindEntry. `declared` keeps the stored length, while `data` holds only
// the bytes actually present.
std::vector<TDataFile::Entry> TDataFile::Entries() const {
  std::vector<Entry> out;
  std::size_t pos = 0;
  while (image_.size() - pos >= kHeaderSize) {
    const Header h = DecodeHeader(pos);
    const std::size_t data = pos + kHeaderSize;
    const std::size_t avail = std::min<std::size_t>(h.length, image_.size() - data);
    Entry e{h.section, h.key, h.length,
            std::vector<std::uint8_t>(image_.begin() + static_cast<std::ptrdiff_t>(data),
                                      image_.begin() + static_cast<std::ptrdiff_t>(data + avail))};
    Scramble(e.data.data(), e.data.size());
    out.push_back(std::move(e));
    pos = data + avail;
  }
  return out;
}

}  // namespace vdj
