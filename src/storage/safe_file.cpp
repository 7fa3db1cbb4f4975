// Temporary-file-and-rename saving and bounded whole-file reading.
#include "storage/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace vdj {
namespace {

// Process-wide test hook. It is atomic because it may be set from a different thread than the one
// saving, and each check point reads it anew.
std::atomic<SaveFault> g_fault{SaveFault::None};

constexpr std::size_t kBufferSize = 1 << 20;

// "dir/file" gives "dir", "/file" gives "/", and a bare "file" gives ".".
std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void SetSaveFaultForTesting(SaveFault fault) { g_fault = fault; }

SafeFileWriter::SafeFileWriter(std::string path, std::string tempPath)
    : path_(std::move(path)), temp_(std::move(tempPath)) {}

// Closes a descriptor left open by a failure before Commit's close. The temporary file is removed
// only if this writer created it and no rename happened.
SafeFileWriter::~SafeFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  // A simulated crash keeps its temporary file, as a real one would.
  if (created_ && !committed_ && g_fault.load() != SaveFault::BeforeRename) ::unlink(temp_.c_str());
}

// Marks the writer as failed, so later Write and Commit calls return false without touching the
// disk. An `err` of 0 adds no system message.
bool SafeFileWriter::Fail(const std::string& what, int err) {
  failed_ = true;
  error_ = "cannot save " + path_ + ": " + what + (err ? std::string(": ") + std::strerror(err) : std::string());
  return false;
}

bool SafeFileWriter::Open() {
  // A fixed name beside the target: same file system for the rename, and a
  // leftover from a crash is simply overwritten by the next save.
  if (temp_.empty()) temp_ = path_ + ".vdjtmp";
  // New files start at 0666, limited by the umask. An existing target's permission bits are
  // carried over.
  mode_t mode = 0666;
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) mode = st.st_mode & 07777;
  // Made anew, never opened through a name that is already there: a link left in its place
  // (by a crash or by someone else's folder) would carry the write to wherever it points.
  if (::unlink(temp_.c_str()) != 0 && errno != ENOENT) return Fail("cannot replace the old temporary file", errno);
  // O_EXCL with O_NOFOLLOW fails if any name, including a link, appears at the temporary path
  // between the unlink and this open.
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int err = errno;
    return Fail("cannot create the temporary file", err);
  }
  created_ = true;
  // The result is ignored, so the new file may end up with the default permissions.
  if (mode != 0666) (void)::fchmod(fd_, mode);  // keep the old file's permissions
  buffer_.reserve(kBufferSize);
  return true;
}

bool SafeFileWriter::FlushBuffer() {
  // The simulated disk-full error fires only when there are bytes to write.
  if (g_fault.load() == SaveFault::Write && !buffer_.empty()) return Fail("write failed", ENOSPC);
  const std::uint8_t* p = buffer_.data();
  std::size_t left = buffer_.size();
  // Loops because write may store fewer bytes than asked, and retries after EINTR.
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("write failed", errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool SafeFileWriter::Write(const void* data, std::size_t size) {
  if (failed_) return false;
  if (fd_ < 0) return Fail("not open", 0);
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const std::size_t room = kBufferSize - buffer_.size();
    // When the buffer is empty and at least 1 MiB remains, one full 1 MiB block is taken and
    // flushed at once. For example, 2.5 MiB written into an empty buffer causes two flushes and
    // leaves 0.5 MiB buffered until the next Write or Commit.
    if (buffer_.empty() && size >= kBufferSize) {
      buffer_.assign(p, p + kBufferSize);
      p += kBufferSize;
      size -= kBufferSize;
      if (!FlushBuffer()) return false;
      continue;
    }
    const std::size_t n = std::min(room, size);
    buffer_.insert(buffer_.end(), p, p + n);
    p += n;
    size -= n;
    // A full buffer is flushed before more bytes are taken in.
    if (buffer_.size() == kBufferSize && !FlushBuffer()) return false;
  }
  return true;
}

bool SafeFileWriter::Commit(const std::function<bool(std::string&)>& beforeRename) {
  if (failed_) return false;
  if (fd_ < 0) return Fail("not open", 0);
  if (!FlushBuffer()) return false;
  if (::fsync(fd_) != 0) return Fail("sync failed", errno);
  // fd_ is cleared before close, so the destructor never closes it a second time, even when close
  // fails.
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail("close failed", errno);
  if (g_fault.load() == SaveFault::BeforeRename) return Fail("interrupted before the rename", EINTR);
  // The hook runs after the data is synced and closed, but before the rename. A false result
  // abandons the save, and the destructor removes the temporary file.
  if (beforeRename) {
    std::string why;
    if (!beforeRename(why)) return Fail(why, 0);
  }
  if (::rename(temp_.c_str(), path_.c_str()) != 0) return Fail("rename failed", errno);
  committed_ = true;
  // Runs only after a successful rename, and its result is not checked.
  SyncParentFolder(path_);
  return true;
}

bool WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
  SafeFileWriter w(path);
  const bool ok = w.Open() && w.Write(bytes.data(), bytes.size()) && w.Commit();
  if (!ok && error) *error = w.error();
  return ok;
}

// Closes `fd` on every path, success included.
bool ReadOpenedFile(int fd, const std::string& shown, std::vector<std::uint8_t>& out, std::size_t limit,
                    std::string* error) {
  auto fail = [&](const std::string& what) {
    ::close(fd);
    if (error) *error = what;
    return false;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(shown + " is not a readable file");
  // The limit is checked against fstat's size before any allocation. A file that grows afterwards
  // is read only up to that size.
  if (static_cast<unsigned long long>(st.st_size) > limit)
    return fail(shown + " is too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(limit) +
                " expected)");
  std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot read " + shown + ": " + std::strerror(errno));
    if (n == 0) break;  // shrank while we read: take what is there
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  out = std::move(data);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  return ReadOpenedFile(fd, path, out, limit, error);
}

// Silently does nothing when the folder cannot be opened, and the fsync result is ignored.
void SyncParentFolder(const std::string& path) {
  const int dfd = ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  (void)::fsync(dfd);
  ::close(dfd);
}

}  // namespace vdj
