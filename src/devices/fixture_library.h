// The installed open fixture definitions as one searchable list, indexed once and cached on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/fixture_import.h"

namespace vdj {

// Where the Debian package of the open fixture definitions puts them.
inline constexpr char kSystemFixtureFolder[] = "/usr/share/qlcplus/fixtures";

struct FixtureEntry {
  std::string path;  // file system path of the .qxf
  std::uintmax_t size = 0;
  std::int64_t mtime = 0;
  FixtureSummary summary;  // maker, model, type, modes (UTF-8)
  std::string error;       // not readable as a fixture definition
};

// One line of the browser: a fixture in one of its modes.
struct FixtureRow {
  int entry;
  int mode;
};

struct FixtureIndexStats {
  int files = 0, parsed = 0, cached = 0, unreadable = 0;
};

class FixtureLibrary {
 public:
  // Indexes every *.qxf below `folders` (missing folders are skipped). Files whose size and
  // time match the cache in `cacheFile` are not read again; the cache is rewritten when it
  // changed (an empty name keeps no cache).
  FixtureIndexStats Load(const std::vector<std::string>& folders, const std::string& cacheFile);

  const std::vector<FixtureEntry>& entries() const { return entries_; }
  const FixtureIndexStats& lastStats() const { return stats_; }
  const std::vector<FixtureRow>& rows() const { return rows_; }
  // Rows whose maker, model, type or mode contain every word of `text` (any case), in list order.
  std::vector<int> Filter(const std::string& text) const;

 private:
  void BuildRows();

  std::vector<FixtureEntry> entries_;
  FixtureIndexStats stats_;
  std::vector<FixtureRow> rows_;
  std::vector<std::string> haystack_;  // lower-case search text per row
};

// The cache as text and back; a damaged cache reads as empty.
std::string SerialiseFixtureIndex(const std::vector<FixtureEntry>& entries);
std::vector<FixtureEntry> ParseFixtureIndex(const std::string& text);

}  // namespace vdj
