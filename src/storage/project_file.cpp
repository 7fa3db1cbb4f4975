// Reading and writing project records by index, and the run-light library file.
#include "storage/project_file.h"

#include "model/zero_box.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "model/show.h"
#include "storage/safe_file.h"
#include "storage/stream_items.h"

namespace vdj {
namespace {

// Deleter for the File handle, so a file opened with fopen is closed on every return path.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Seeks to the end, takes the position as the size, then seeks back to the start so that the next
// fread begins at byte 0. Returns -1 when the seek fails.
long long FileSize(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long long n = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  return n;
}

// The record size as a long long, so that offsets like index * kRecord are computed in 64 bits.
constexpr long long kRecord = static_cast<long long>(kProjectRecordSize);

// An open descriptor that closes itself.
struct Fd {
  // Negative means there is nothing to close. Copying is deleted so that only one object ever
  // closes a descriptor.
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Any stat failure counts as absent, including a permission error.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Copies bytes [from, to) of `src` into the writer.
bool CopyRange(int src, long long from, long long to, SafeFileWriter& w, std::string& error) {
  // Reads in 1 MiB chunks with pread. The explicit offset leaves the file position alone, so both
  // ranges can be read from one descriptor.
  std::vector<char> buf(1 << 20);
  while (from < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(to - from, static_cast<long long>(buf.size())));
    const ssize_t n = ::pread(src, buf.data(), want, from);
    if (n < 0 && errno == EINTR) continue;
    // A zero-length read before `to` means the file got shorter than fstat reported, and the save
    // is abandoned.
    if (n <= 0) {
      error = std::string("cannot read the old file: ") + (n < 0 ? std::strerror(errno) : "it became shorter");
      return false;
    }
    if (!w.Write(buf.data(), static_cast<std::size_t>(n))) {
      // An empty reason tells the caller to report w.error() instead.
      error.clear();  // the writer's own error already names the file
      return false;
    }
    from += n;
  }
  return true;
}

// Writes `path` anew: the old bytes with record `index` replaced (index == count: appended,
// dropping a short tail).
bool RewriteWithRecord(const std::string& path, int index, const ProjectRecord& record, std::string* error) {
  // A missing file (ENOENT) is treated as empty, with size 0 and count 0, so index 0 creates the
  // file holding one record.
  Fd src(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  long long size = 0;
  if (src.fd < 0) {
    if (errno != ENOENT) {
      SetError(error, "cannot open " + path + ": " + std::strerror(errno));
      return false;
    }
  } else {
    struct stat st {};
    if (::fstat(src.fd, &st) != 0) {
      SetError(error, "cannot read " + path + ": " + std::strerror(errno));
      return false;
    }
    size = st.st_size;
  }
  // Only whole records count. For example, a size of 2.5 records gives a count of 2 and a
  // half-record tail. Writing index 0 copies that tail with the suffix, while appending at index 2
  // stops at the new record and drops it.
  const long long count = size / kRecord;
  if (index < 0 || index > count) {
    SetError(error, "project index " + std::to_string(index) + " is past the end of " + path + " (" +
                        std::to_string(count) + " projects)");
    return false;
  }
  SafeFileWriter w(path);
  std::string why;
  const long long at = index * kRecord;
  // Short-circuit order: open the temporary file, copy the records before `at` (skipped with no
  // old file, where `at` is 0), write the new record, copy everything after it unless appending,
  // then commit. The first failure stops the chain, and the writer's destructor removes the
  // temporary file.
  bool ok = w.Open() && (src.fd < 0 || CopyRange(src.fd, 0, at, w, why)) && w.Write(&record, kProjectRecordSize) &&
            (index == count || CopyRange(src.fd, at + kRecord, size, w, why)) && w.Commit();
  // An empty `why` means the writer itself failed, and its error already names the file.
  if (!ok) SetError(error, why.empty() ? w.error() : "cannot save " + path + ": " + why);
  return ok;
}

}  // namespace

// Truncating division, so a partial trailing record is not counted.
int CountProjects(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return -1;
  const long long size = FileSize(f.get());
  if (size < 0) return -1;
  return static_cast<int>(size / static_cast<long long>(kProjectRecordSize));
}

namespace {

bool AllZero(const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

// Most of a project record is zero (unused memories and slots); pages that are zero on
// both sides are left untouched, so they never become resident memory.
void CopyKeepingZeroPages(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  // Walks `dst` in chunks that end on page boundaries. With 4096-byte pages and `dst` starting 256
  // bytes into a page, the first chunk is 3840 bytes and the rest are whole pages. A chunk is
  // skipped only when source and destination are both zero, so the result matches a full memcpy.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t i = 0;
  while (i < n) {
    const auto addr = reinterpret_cast<std::uintptr_t>(dst + i);
    const std::size_t len = std::min(n - i, page - addr % page);
    if (!(AllZero(src + i, len) && AllZero(dst + i, len))) std::memcpy(dst + i, src + i, len);
    i += len;
  }
}

}  // namespace

bool ReadProject(const std::string& path, int index, ProjectRecord& out, std::string* error) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    SetError(error, "cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  const long long size = FileSize(f.get());
  // When the size cannot be found, the count is 0 and every index is refused.
  const long long count = size < 0 ? 0 : size / static_cast<long long>(kProjectRecordSize);
  if (index < 0 || index >= count) {
    SetError(error, "project index " + std::to_string(index) + " is not in " + path + " (" +
                        std::to_string(count) + " projects)");
    return false;
  }
  // Read into a scratch record so a failed read leaves the open project as it was.
  ZeroBox<ProjectRecord> scratch;
  // Reads exactly one whole record at index * record size. A short read fails before `out` is
  // touched.
  if (std::fseek(f.get(), static_cast<long>(index * static_cast<long long>(kProjectRecordSize)), SEEK_SET) != 0 ||
      std::fread(scratch.get(), kProjectRecordSize, 1, f.get()) != 1) {
    SetError(error, "cannot read project " + std::to_string(index) + " of " + path);
    return false;
  }
  // Copies into `out` only after a complete read.
  CopyKeepingZeroPages(reinterpret_cast<std::uint8_t*>(&out), reinterpret_cast<const std::uint8_t*>(scratch.get()),
                       kProjectRecordSize);
  return true;
}

// The file is read with pread on a descriptor and never loaded whole.
bool ListProjects(const std::string& path, std::vector<std::string>& names, bool* created, std::string* error) {
  names.clear();
  if (created) *created = false;
  Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) {
    if (errno != ENOENT) {
      SetError(error, "cannot open " + path + ": " + std::strerror(errno));
      return false;
    }
    // A clean record: nothing of a project held before leaks into the new file.
    ZeroBox<ProjectRecord> fresh;
    NewProject(*fresh);
    if (!AppendProject(path, *fresh, nullptr, error)) return false;
    names.push_back(fresh->Name.str());
    if (created) *created = true;
    return true;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) {
    SetError(error, "cannot read " + path + ": " + std::strerror(errno));
    return false;
  }
  // A short tail is ignored, as in CountProjects.
  const long long count = st.st_size / kRecord;
  for (long long i = 0; i < count; ++i) {
    PStr<128> name{};
    // Reads only the leading PStr<128> of each record, at its record offset, as that project's
    // name.
    const ssize_t n = ::pread(f.fd, &name, sizeof name, i * kRecord);
    if (n != static_cast<ssize_t>(sizeof name)) {
      SetError(error, "cannot read project " + std::to_string(i) + " of " + path);
      return false;
    }
    names.push_back(name.str());
  }
  return true;
}

bool WriteProject(const std::string& path, int index, const ProjectRecord& record, std::string* error) {
  return RewriteWithRecord(path, index, record, error);
}

// The new index is the current whole-record count, which is 0 for a missing file. Writing at index
// == count drops any short tail, so later records stay aligned.
bool AppendProject(const std::string& path, const ProjectRecord& record, int* index, std::string* error) {
  int count = 0;
  if (Exists(path)) {
    count = CountProjects(path);
    // CountProjects returned -1, and errno still holds the reason from the failed fopen or seek.
    if (count < 0) {
      SetError(error, "cannot open " + path + ": " + std::strerror(errno));
      return false;
    }
  }
  if (!RewriteWithRecord(path, count, record, error)) return false;
  if (index) *index = count;
  return true;
}

bool DeleteProject(const std::string& path, int index, std::string* error) {
  Fd src(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (src.fd < 0) {
    SetError(error, "cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(src.fd, &st) != 0) {
    SetError(error, "cannot read " + path + ": " + std::strerror(errno));
    return false;
  }
  // The copy below stops at count * kRecord, so deleting also drops any short tail.
  const long long count = st.st_size / kRecord;
  if (index < 0 || index >= count) {
    SetError(error, "project index " + std::to_string(index) + " is not in " + path + " (" + std::to_string(count) +
                        " projects)");
    return false;
  }
  const std::string backup = path + "-Copy";
  // The temporary file is path + "#" rather than the writer's default name.
  SafeFileWriter w(path, path + "#");
  std::string why;
  const long long at = index * kRecord;
  // The backup is made as a second name of the old file, so `path` exists at every moment;
  // where links are not possible the old file is renamed, as before.
  auto makeBackup = [&](std::string& reason) {
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
      reason = "cannot remove the old backup " + backup + ": " + std::strerror(errno);
      return false;
    }
    if (::link(path.c_str(), backup.c_str()) == 0) return true;
    if (::rename(path.c_str(), backup.c_str()) == 0) return true;
    reason = "cannot keep the backup " + backup + ": " + std::strerror(errno);
    return false;
  };
  // The old file keeps its open descriptor through the backup step, so the reads are finished
  // before makeBackup can rename it.
  const bool ok = w.Open() && CopyRange(src.fd, 0, at, w, why) &&
                  CopyRange(src.fd, at + kRecord, count * kRecord, w, why) && w.Commit(makeBackup);
  if (!ok) SetError(error, why.empty() ? w.error() : "cannot save " + path + ": " + why);
  return ok;
}

bool SaveLibrary(const std::string& path, const GroupProgramLibrary& lib, std::string* error) {
  // The library is saved as its raw in-memory bytes, kGroupProgramLibrarySize of them, compressed
  // into one stream.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&lib);
  std::vector<std::uint8_t> packed;
  try {
    packed = CompressStream(std::span<const std::uint8_t>(bytes, kGroupProgramLibrarySize));
  } catch (const StreamError& e) {
    SetError(error, "cannot save " + path + ": " + e.what());
    return false;
  }
  return WriteFileSafely(path, packed, error);
}

// A missing file is built, saved, and then read back by the same path as an existing file. A new
// library is therefore checked the same way as a loaded one.
bool LoadLibrary(const std::string& path, GroupProgramLibrary& lib, bool* created, std::string* error) {
  if (created) *created = false;
  if (!Exists(path)) {
    NewGroupProgramLibrary(lib);
    if (!SaveLibrary(path, lib, error)) return false;
    if (created) *created = true;
  }
  std::vector<std::uint8_t> packed;
  if (!ReadWholeFile(path, packed, kMaxLibraryFileSize, error)) return false;
  std::vector<std::uint8_t> image;
  try {
    image = DecompressStream(packed, kGroupProgramLibrarySize);
  } catch (const StreamError& e) {
    SetError(error, "the run-light library " + path + " cannot be read: " + e.what());
    return false;
  }
  // Checked before copying, so `lib` stays as it was unless the inflated image has exactly the
  // library's size.
  if (image.size() != kGroupProgramLibrarySize) {
    SetError(error, "the run-light library " + path + " cannot be read: it holds " + std::to_string(image.size()) +
                        " bytes instead of " + std::to_string(kGroupProgramLibrarySize));
    return false;
  }
  std::memcpy(static_cast<void*>(&lib), image.data(), kGroupProgramLibrarySize);
  return true;
}

}  // namespace vdj
