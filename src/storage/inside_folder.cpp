// Confined name resolution: by what the kernel opens, step by step, never by the text alone.
#include "storage/inside_folder.h"
#include "storage/safe_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>

namespace vdj {
namespace {

std::atomic<bool> g_walkOnly{false};

constexpr int kMaxLinks = 40;  // as the kernel allows

std::deque<std::string> Split(const std::string& s) {
  std::deque<std::string> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    if (end > start) out.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Open folders of a walk, closed on the way out.
class FolderStack {
 public:
  explicit FolderStack(int root) : root_(root) {}
  ~FolderStack() {
    for (int fd : fds_) ::close(fd);
  }
  FolderStack(const FolderStack&) = delete;
  FolderStack& operator=(const FolderStack&) = delete;
  int top() const { return fds_.empty() ? root_ : fds_.back(); }
  bool empty() const { return fds_.empty(); }
  void push(int fd, std::string name) {
    fds_.push_back(fd);
    names_.push_back(std::move(name));
  }
  void pop() {
    ::close(fds_.back());
    fds_.pop_back();
    names_.pop_back();
  }
  const std::vector<std::string>& names() const { return names_; }

 private:
  int root_;
  std::vector<int> fds_;
  std::vector<std::string> names_;
};

// The walk itself. Ends with `stack` at the folder that holds the last name and `leaf` set to it
// ("" when the walk ends on a folder already on the stack, as after ".."). `followLast`: a link as
// the last name is followed too.
int Walk(FolderStack& stack, const std::string& relative, bool followLast, std::string& leaf, bool& missing,
         std::vector<std::string>* missingTail) {
  std::deque<std::string> todo = Split(relative);
  leaf.clear();
  missing = false;
  int links = 0;
  while (!todo.empty()) {
    const std::string name = std::move(todo.front());
    todo.pop_front();
    const bool last = todo.empty();
    if (name == ".") {
      if (last) leaf.clear();
      continue;
    }
    if (name == "..") {
      if (stack.empty()) return EXDEV;
      stack.pop();
      if (last) leaf.clear();
      continue;
    }
    struct stat st {};
    if (::fstatat(stack.top(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return errno;
      if (last) {
        leaf = name;
        missing = true;
        return 0;
      }
      // The rest cannot be looked at; it is kept only when nothing in it climbs.
      if (!missingTail) return ENOENT;
      missingTail->assign(1, name);
      for (std::string& rest : todo) {
        if (rest == "..") return ENOENT;
        if (rest != ".") missingTail->push_back(std::move(rest));
      }
      leaf.clear();
      missing = true;
      return 0;
    }
    if (S_ISLNK(st.st_mode) && (!last || followLast)) {
      if (++links > kMaxLinks) return ELOOP;
      std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      const ssize_t n = ::readlinkat(stack.top(), name.c_str(), target.data(), target.size());
      if (n < 0) return errno;
      if (static_cast<std::size_t>(n) >= target.size()) return ENAMETOOLONG;  // changed while read
      target.resize(static_cast<std::size_t>(n));
      if (target.empty()) return ENOENT;
      if (target[0] == '/') return EXDEV;
      std::deque<std::string> more = Split(target);
      if (more.empty()) more.push_back(".");
      todo.insert(todo.begin(), more.begin(), more.end());
      continue;
    }
    if (last) {
      leaf = name;
      return 0;
    }
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    // O_NOFOLLOW: a folder swapped for a link since the look is refused, not followed.
    const int fd = ::openat(stack.top(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    stack.push(fd, name);
  }
  return 0;
}

int WalkThenOpen(int folderFd, const std::string& relative, int flags, unsigned mode) {
  FolderStack stack(folderFd);
  std::string leaf;
  bool missing = false;
  const int err = Walk(stack, relative, (flags & O_NOFOLLOW) == 0, leaf, missing, nullptr);
  if (err != 0) {
    errno = err;
    return -1;
  }
  // The last step without following: a link put there since the walk is refused.
  return ::openat(stack.top(), leaf.empty() ? "." : leaf.c_str(), flags | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(mode));
}

}  // namespace

void UseWalkInsteadOfOpenat2ForTesting(bool on) { g_walkOnly = on; }

int WalkInside(int folderFd, const std::string& relative, InsideName& out) {
  out = {};
  FolderStack stack(folderFd);
  std::string leaf;
  std::vector<std::string> tail;
  const int err = Walk(stack, relative, true, leaf, out.missing, &tail);
  if (err != 0) return err;
  out.parts = stack.names();
  if (!leaf.empty()) out.parts.push_back(leaf);
  out.parts.insert(out.parts.end(), tail.begin(), tail.end());
  return 0;
}

int OpenInside(int folderFd, const std::string& relative, int flags, unsigned mode) {
  if (relative.empty() || relative[0] == '/') {
    errno = EXDEV;
    return -1;
  }
#ifdef SYS_openat2
  if (!g_walkOnly.load()) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 8; ++attempt) {
      const long fd = ::syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      // A rename anywhere in the system while ".." was looked at: asked again, then walked.
      if (errno != EAGAIN) break;
    }
    // Kernels before 5.6, and sandboxes that forbid the call, get the walk.
    if (errno != ENOSYS && errno != EPERM && errno != E2BIG && errno != EAGAIN) return -1;
  }
#endif
  return WalkThenOpen(folderFd, relative, flags, mode);
}

bool ReadFileInside(const std::string& folder, const std::string& relative, std::vector<std::uint8_t>& out,
                    std::size_t limit, std::string* error) {
  const std::string shown = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + relative;
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail("cannot open the folder " + folder + ": " + std::strerror(errno));
  const int fd = OpenInside(dir, relative, O_RDONLY);
  const int openErr = errno;
  ::close(dir);
  if (fd < 0) {
    if (openErr == EXDEV) return fail(shown + " leads outside " + folder);
    return fail("cannot open " + shown + ": " + std::strerror(openErr));
  }
  return ReadOpenedFile(fd, shown, out, limit, error);
}

}  // namespace vdj
