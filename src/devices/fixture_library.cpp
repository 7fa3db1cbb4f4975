// Fixture library index: a folder walk, the summaries of changed files, a tab-separated cache.
#include "devices/fixture_library.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>

#include "storage/safe_file.h"

namespace vdj {

namespace {

namespace fs = std::filesystem;

// 2: names are read in the encoding the file declares; a cache of 1 may hold them garbled.
constexpr char kCacheHeader[] = "VDJ fixture index 2";
// Cap on the cache file read; when the read fails, nothing is taken from the cache, so every
// fixture is parsed again and the cache is written anew.
constexpr std::size_t kMaxCache = 64u << 20;

// Byte-wise lower-casing; the cast to unsigned char keeps std::tolower defined for bytes above
// 127, such as those inside UTF-8 sequences.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Protects the line format: a tab, CR or newline inside a field would split the cache line. A name
// "A<tab>B" is written as the four characters A, backslash, t, B. Backslash itself is doubled so
// Unescape can tell it apart.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// Inverse of Escape. A lone backslash at the very end is kept as is, and an unknown pair such as
// backslash-x yields just "x".
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char n = s[++i];
    out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}

// Always returns at least one field: an empty line gives {""}, and "a<tab><tab>b" gives {"a", "",
// "b"}, so empty text fields keep their positions.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> f;
  std::size_t start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return f;
    start = tab + 1;
  }
}

// Accepts only a whole decimal number: "12x", "" and "+5" fail, and "-3" passes.
bool ToNumber(const std::string& s, long long& v) {
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, v);
  return r.ec == std::errc() && r.ptr == end && !s.empty();
}

}  // namespace

// Each line holds path, size, mtime, error, maker, model, type and mode count, then name, channels
// and pan/tilt flag for each mode. Two modes make 8 + 6 = 14 tab-separated fields.
std::string SerialiseFixtureIndex(const std::vector<FixtureEntry>& entries) {
  std::ostringstream out;
  out << kCacheHeader << "\n";
  for (const FixtureEntry& e : entries) {
    out << Escape(e.path) << '\t' << e.size << '\t' << e.mtime << '\t' << Escape(e.error) << '\t' << Escape(e.summary.maker)
        << '\t' << Escape(e.summary.model) << '\t' << Escape(e.summary.type) << '\t' << e.summary.modes.size();
    for (const FixtureMode& m : e.summary.modes) out << '\t' << Escape(m.name) << '\t' << m.channels << '\t' << (m.hasPanTilt ? 1 : 0);
    out << "\n";
  }
  return out.str();
}

// Any bad line or a different header (such as an older "index 1" cache) discards the whole cache.
// The caller then reparses every file rather than trusting part of it.
std::vector<FixtureEntry> ParseFixtureIndex(const std::string& text) {
  std::vector<FixtureEntry> out;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kCacheHeader) return {};
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Split(line);
    long long size, mtime, modes;
    // The field count must match the mode count exactly: modes = 2 needs exactly 14 fields.
    if (f.size() < 8 || !ToNumber(f[1], size) || !ToNumber(f[2], mtime) || !ToNumber(f[7], modes) || modes < 0 || modes > 1000 ||
        f.size() != 8 + 3 * static_cast<std::size_t>(modes) || size < 0)
      return {};
    FixtureEntry e;
    e.path = Unescape(f[0]);
    e.size = static_cast<std::uintmax_t>(size);
    e.mtime = mtime;
    e.error = Unescape(f[3]);
    e.summary.maker = Unescape(f[4]);
    e.summary.model = Unescape(f[5]);
    e.summary.type = Unescape(f[6]);
    for (long long m = 0; m < modes; ++m) {
      long long channels, pt;
      const std::size_t at = 8 + 3 * static_cast<std::size_t>(m);
      if (!ToNumber(f[at + 1], channels) || !ToNumber(f[at + 2], pt)) return {};
      e.summary.modes.push_back({Unescape(f[at]), static_cast<int>(channels), pt != 0});
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Cached entries are keyed by path. The folders are walked, each file whose size and mtime are
// unchanged reuses its cached entry, and the others are parsed. The result is sorted, the cache is
// rewritten if anything differed, and then the search rows are rebuilt.
FixtureIndexStats FixtureLibrary::Load(const std::vector<std::string>& folders, const std::string& cacheFile) {
  FixtureIndexStats stats;
  std::map<std::string, FixtureEntry> cached;
  std::size_t cachedCount = 0;
  if (!cacheFile.empty()) {
    std::vector<std::uint8_t> bytes;
    if (ReadWholeFile(cacheFile, bytes, kMaxCache))
      for (FixtureEntry& e : ParseFixtureIndex(std::string(bytes.begin(), bytes.end()))) {
        // Counts cache lines, including repeated paths; this count is compared with the number of
        // found files to detect deletions.
        ++cachedCount;
        cached.emplace(e.path, std::move(e));
      }
  }
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) continue;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
      // Stops descending into a directory found deeper than level 8; the entry itself is still
      // examined.
      if (it.depth() > 8) it.disable_recursion_pending();  // a looping or deep tree stays cheap
      std::error_code fe;
      if (!it->is_regular_file(fe)) continue;
      const std::string name = it->path().filename().string();
      // The suffix check ignores case, so "Par.QXF" is indexed; names shorter than four characters
      // are skipped.
      if (name.size() < 4 || Lower(name.substr(name.size() - 4)) != ".qxf") continue;
      files.push_back(it->path().string());
    }
  }
  // Removes identical path strings, which appear when the same folder is listed twice or when
  // folders nest.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());

  entries_.clear();
  // The per-file loop alone sees only new or changed files. A file deleted since the cache was
  // written shows up only as this count mismatch.
  bool changed = cachedCount != files.size();
  for (const std::string& path : files) {
    std::error_code ec;
    FixtureEntry e;
    e.path = path;
    e.size = fs::file_size(path, ec);
    const auto t = fs::last_write_time(path, ec);
    // The raw tick count of the file clock; it is only compared for equality, so its unit does not
    // matter.
    e.mtime = static_cast<std::int64_t>(t.time_since_epoch().count());
    ++stats.files;
    // Reuse needs both size and mtime to match. The cached error comes along too, so a file that
    // failed stays failed until it changes.
    if (auto it = cached.find(path); it != cached.end() && it->second.size == e.size && it->second.mtime == e.mtime) {
      e = std::move(it->second);
      ++stats.cached;
    } else {
      changed = true;
      ++stats.parsed;
      std::vector<std::uint8_t> bytes;
      std::string error;
      if (!ReadWholeFile(path, bytes, kMaxFixtureFile, &error))
        e.error = error.empty() ? "cannot read (or larger than 4 MB)" : error;
      else if (!ReadFixtureSummary(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), e.summary, error))
        e.error = error;
    }
    if (!e.error.empty()) ++stats.unreadable;
    entries_.push_back(std::move(e));
  }
  // Order is by maker, then model, both case-insensitive, with the path breaking ties so equal
  // names keep a fixed order.
  std::sort(entries_.begin(), entries_.end(), [](const FixtureEntry& a, const FixtureEntry& b) {
    const std::string ma = Lower(a.summary.maker), mb = Lower(b.summary.maker);
    if (ma != mb) return ma < mb;
    const std::string la = Lower(a.summary.model), lb = Lower(b.summary.model);
    return la != lb ? la < lb : a.path < b.path;
  });
  if (changed && !cacheFile.empty()) {
    std::error_code ec;
    fs::create_directories(fs::path(cacheFile).parent_path(), ec);
    const std::string text = SerialiseFixtureIndex(entries_);
    WriteFileSafely(cacheFile, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  // Must follow the sort, because each row stores an index into entries_.
  BuildRows();
  stats_ = stats;
  return stats;
}

// Makes one row per mode of each readable entry; entries with an error or without modes get no
// row. haystack_ runs parallel to rows_, index for index.
void FixtureLibrary::BuildRows() {
  rows_.clear();
  haystack_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const FixtureEntry& e = entries_[i];
    if (!e.error.empty()) continue;
    const std::string base = Lower(e.summary.maker + " " + e.summary.model + " " + e.summary.type);
    for (std::size_t m = 0; m < e.summary.modes.size(); ++m) {
      rows_.push_back({static_cast<int>(i), static_cast<int>(m)});
      haystack_.push_back(base + " " + Lower(e.summary.modes[m].name));
    }
  }
}

// Matches plain substrings, so "par rgb" also finds words that merely contain those letters. Empty
// or all-blank text matches every row. The result holds indices into rows_.
std::vector<int> FixtureLibrary::Filter(const std::string& text) const {
  std::vector<std::string> words;
  std::istringstream in(Lower(text));
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<int> out;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    bool all = true;
    for (const std::string& w : words)
      if (haystack_[r].find(w) == std::string::npos) {
        all = false;
        break;
      }
    if (all) out.push_back(static_cast<int>(r));
  }
  return out;
}

}  // namespace vdj
