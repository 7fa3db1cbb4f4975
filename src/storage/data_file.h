// TDataFile: the keyed, scrambled container of the settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vdj {

// "Invalid file format." for a damaged header; other texts for I/O failures.
class DataFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr char kInvalidFileFormat[] = "Invalid file format.";

// File layout: entries back to back, each an 80-byte header (marker 274,
// section and key names of 36 bytes, data length) followed by the data; header
// and data are scrambled separately.
//
// The object reads the file once when it is created and works on that image;
// writes change the image and reach the disk on Commit() (or, best effort, on
// destruction), through a temporary file renamed over the old one. A missing
// file reads as empty and is created by the first commit.
class TDataFile {
 public:
  static constexpr std::uint32_t kMarker = 274;
  static constexpr std::size_t kHeaderSize = 80;
  static constexpr std::size_t kNameField = 36;
  static constexpr std::size_t kMaxName = 35;
  // Settings files are small; a larger file is refused rather than loaded.
  static constexpr std::size_t kMaxFileSize = 64u << 20;

  // Throws DataFileError when the file exists but cannot be read.
  explicit TDataFile(std::string fileName);
  // Works on `image` as if it had been read from `fileName` (for checks and fuzzing).
  TDataFile(std::string fileName, std::vector<std::uint8_t> image);
  // Commits pending writes; a failure here is lost, so callers that care call Commit().
  ~TDataFile();
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;

  // Offset of the entry's data in the image and its available length, or nothing.
  // Throws DataFileError(kInvalidFileFormat) when a header before the match is damaged.
  struct Found {
    std::size_t header;
    std::size_t data;
    std::size_t length;      // bytes available (a truncated last entry has fewer than declared)
    std::uint32_t declared;  // DataLength as stored
  };
  std::optional<Found> FindEntry(std::string_view section, std::string_view key) const;

  // Copies at most `capacity` bytes of the entry; returns the bytes copied, or -1 if missing.
  long long ReadBuffer(std::string_view section, std::string_view key, void* buffer, std::size_t capacity) const;
  // The whole unscrambled value; its length, or -1 if missing (the stream is then empty).
  long long ReadStream(std::string_view section, std::string_view key, std::vector<std::uint8_t>& stream) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  // Removes the entry (if present) and appends the new value at the end.
  // Throws std::invalid_argument for names longer than 35 characters.
  std::size_t WriteBuffer(std::string_view section, std::string_view key, std::size_t length, const void* bytes);
  void WriteString(std::string_view section, std::string_view key, std::string_view text);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // Removes the entry if present; true if one was removed.
  bool DeleteEntry(std::string_view section, std::string_view key);

  // Writes pending changes to disk. Throws DataFileError when the save fails;
  // the file on disk is then the one before the changes.
  void Commit();
  bool dirty() const { return dirty_; }
  // Forgets pending changes: the file on disk stays as it is.
  void Discard();

  // Every entry in file order, for inspection. Stops with DataFileError at a damaged header.
  struct Entry {
    std::string section;
    std::string key;
    std::uint32_t declared;
    std::vector<std::uint8_t> data;  // the available bytes, unscrambled
  };
  std::vector<Entry> Entries() const;

  const std::string& fileName() const { return fileName_; }
  // The raw (scrambled) image as it will be written.
  const std::vector<std::uint8_t>& image() const { return image_; }

  // Scrambles or unscrambles one buffer in place (the operation is its own inverse).
  static void Scramble(std::uint8_t* data, std::size_t size);
  // Case-insensitive name comparison (ASCII and the Windows-1252 letters).
  static bool NamesEqual(std::string_view a, std::string_view b);
  // A name in the form in which names that match are equal (for look-up tables).
  static std::string FoldedName(std::string_view name);

 private:
  struct Header {
    std::uint32_t marker;
    std::string section;
    std::string key;
    std::uint32_t length;
  };
  Header DecodeHeader(std::size_t at) const;
  void RepairTruncatedTail();

  std::string fileName_;
  std::vector<std::uint8_t> image_;
  bool dirty_ = false;
};

}  // namespace vdj
