// XDG folders, program folder discovery and seeding, stored-path conversion.
#include "storage/program_paths.h"

#include "storage/inside_folder.h"
#include "storage/text_1252.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vdj {
namespace fs = std::filesystem;
namespace {

// An unset or empty HOME falls back to "/tmp", so the XDG fallbacks built on it are still
// absolute.
std::string Home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/tmp";
}

// A variable counts only when it starts with '/'; trailing slashes are trimmed but a lone "/" is
// kept. For example, XDG_DATA_HOME="/data//" gives "/data", while "data" gives Home() +
// "/.local/share".
std::string XdgOr(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  std::string out = (v && v[0] == '/') ? std::string(v) : Home() + fallback;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

}  // namespace

std::string XdgDataHome() { return XdgOr("XDG_DATA_HOME", "/.local/share"); }
std::string XdgConfigHome() { return XdgOr("XDG_CONFIG_HOME", "/.config"); }

// An empty string when the link cannot be read, which sends FindProgramDir to the XDG folder.
std::string CurrentExecutablePath() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// The executable's folder is used only when it holds a "Bin" folder, otherwise the per-user data
// folder; either result ends with '/'.
std::string FindProgramDir(const std::string& executablePath) {
  if (!executablePath.empty()) {
    const fs::path dir = fs::path(executablePath).parent_path();
    std::error_code ec;
    if (fs::is_directory(dir / "Bin", ec)) return WithSlash(dir.string());
  }
  return XdgDataHome() + "/VeltranoDJ/";
}

bool SeedProgramDir(const std::string& programDir, const std::string& shareDir, std::string* error) {
  std::error_code ec;
  // The target must exist before the copy; already existing folders are not an error here.
  fs::create_directories(programDir, ec);
  if (ec) {
    if (error) *error = "cannot create " + programDir + ": " + ec.message();
    return false;
  }
  if (!fs::is_directory(shareDir, ec)) {
    if (error) *error = shareDir + " is not a folder";
    return false;
  }
  // skip_existing keeps every file already in programDir, so seeding again only adds what is
  // missing.
  fs::copy(shareDir, programDir, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
  if (ec) {
    if (error) *error = "cannot copy " + shareDir + " to " + programDir + ": " + ec.message();
    return false;
  }
  return true;
}

namespace {

// The stored text as a file-system name: UTF-8, '/' for '\\'.
std::string FsName(const std::string& stored) {
  // Only the text is converted; this neither checks nor confines the name.
  std::string p = Cp1252ToUtf8(stored);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

}  // namespace

// An absolute name is returned unchanged and a relative one is joined to programDir. For example,
// "Devices\\a.vtdj" with "/opt/v" gives "/opt/v/Devices/a.vtdj".
std::string StoredPathToFs(const std::string& programDir, const std::string& stored) {
  const std::string p = FsName(stored);
  if (!p.empty() && p[0] == '/') return p;
  return (programDir.empty() ? std::string() : WithSlash(programDir)) + p;
}

namespace {

// The folder as given, absolute and without "." or "..", no trailing '/'.
fs::path GivenBase(const std::string& folder) {
  std::error_code ec;
  // lexically_normal removes "." and ".." as text only, without looking at links.
  fs::path base = fs::absolute(folder.empty() ? "." : folder, ec).lexically_normal();
  std::string text = base.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// `name` below `base` when it starts with it (as written, or as the real folder).
std::optional<std::string> BelowBase(const fs::path& base, int baseFd, const std::string& name) {
  // The real path of the opened folder is tried too, so an absolute name written through the
  // folder's real location, not its linked one, still counts as inside.
  std::vector<fs::path> forms{base};
  char real[4096];
  const std::string self = "/proc/self/fd/" + std::to_string(baseFd);
  // readlink does not terminate the text, so only its n bytes are used, and a failed or empty read
  // just leaves the written form.
  const ssize_t n = ::readlink(self.c_str(), real, sizeof real - 1);
  if (n > 0) forms.emplace_back(std::string(real, static_cast<std::size_t>(n)));
  const fs::path p = fs::path(name).lexically_normal();
  for (const fs::path& form : forms) {
    const fs::path rel = p.lexically_relative(form);
    const std::string text = rel.generic_string();
    // A relative result that is empty, absolute or starts by climbing means the name is not below
    // that form.
    if (!rel.empty() && !rel.is_absolute() && text != ".." && !text.starts_with("../")) return text;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ResolveInside(const std::string& folder, const std::string& stored, std::string* why) {
  auto refuse = [&](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // These refusals need no file-system access; a drive letter is only an ASCII letter followed by
  // ':'.
  if (stored.empty()) return refuse("the name is empty");
  if (stored.find('\0') != std::string::npos) return refuse("the name holds a zero byte");
  const auto letter = static_cast<unsigned char>(stored[0]);
  if (stored.size() >= 2 && stored[1] == ':' && std::isalpha(letter)) return refuse("it names a drive");
  const fs::path base = GivenBase(folder);
  // Every walk below runs from this descriptor, so all of them check the same opened folder even
  // if its path is renamed meanwhile.
  const int baseFd = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (baseFd < 0) return refuse("the folder " + folder + " cannot be opened: " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{baseFd};
  const std::string outside = "it leads outside " + base.string();
  // A name from the folder down; an absolute one only when it names something below the folder.
  auto relativeOf = [&](const std::string& fsName) -> std::optional<std::string> {
    if (fsName.empty() || fsName[0] != '/') return fsName;
    return BelowBase(base, baseFd, fsName);
  };
  std::string fsName = FsName(stored);
  // Older versions stored UTF-8; such a name is read as it was while only that form exists.
  std::string raw = stored;
  for (char& c : raw)
    if (c == '\\') c = '/';
  // The unconverted form is taken only when it exists and the converted form is missing or cannot
  // be walked.
  if (raw != fsName && IsValidUtf8(raw)) {
    const auto rawRel = relativeOf(raw), newRel = relativeOf(fsName);
    InsideName rawName, newName;
    if (rawRel && newRel && WalkInside(baseFd, *rawRel, rawName) == 0 && !rawName.missing &&
        (WalkInside(baseFd, *newRel, newName) != 0 || newName.missing))
      fsName = raw;
  }
  const std::optional<std::string> rel = relativeOf(fsName);
  if (!rel) return refuse(outside);
  // Resolved as the kernel opens it: a link followed by "..", climbs from the link's target.
  InsideName name;
  const int err = WalkInside(baseFd, *rel, name);
  // EXDEV covers ".." above the folder and absolute link targets met during the walk.
  if (err == EXDEV) return refuse(outside);
  if (err != 0) return refuse(std::string("it cannot be resolved: ") + std::strerror(err));
  // An empty result means the name ends on the folder itself, as "a/.." does.
  if (name.parts.empty()) return refuse("it names the folder itself");
  fs::path full = base;
  // The result is built from the walk's real names, so it holds no link, "." or "..".
  for (const std::string& part : name.parts) full /= part;
  return full.string();
}

bool ReadStoredFileInside(const std::string& folder, const std::string& stored, std::vector<std::uint8_t>& out,
                          std::size_t limit, std::string* why) {
  const std::optional<std::string> path = ResolveInside(folder, stored, why);
  if (!path) return false;
  const fs::path base = GivenBase(folder);
  // The path is turned back into a relative name so that the read goes through OpenInside and is
  // confined again when the file is opened.
  const std::string rel = fs::path(*path).lexically_relative(base).generic_string();
  return ReadFileInside(base.string(), rel, out, limit, why);
}

bool IsSafeStoredPath(const std::string& stored) {
  // An empty stored name is accepted here.
  if (stored.empty()) return true;
  if (stored[0] == '\\' || stored[0] == '/') return false;
  if (stored.size() >= 2 && stored[1] == ':') return false;  // drive letter
  std::size_t start = 0;
  while (start <= stored.size()) {
    std::size_t end = stored.find_first_of("\\/", start);
    if (end == std::string::npos) end = stored.size();
    // The comparison is 0 only for a component that is exactly "..", so "..." and "a..b" pass.
    if (stored.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> FsPathToStored(const std::string& programDir, const std::string& fsPath, std::string* why) {
  std::string dir = programDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const fs::path base = fs::path(dir).lexically_normal();
  const fs::path rel = fs::path(fsPath).lexically_normal().lexically_relative(base);
  std::string s = rel.generic_string();
  // The program folder itself (".") and anything that climbs out of it are refused.
  if (rel.empty() || rel.is_absolute() || s == "." || s.starts_with("../") || s == "..") {
    if (why) *why = fsPath + " is not inside the program folder " + programDir;
    return std::nullopt;
  }
  for (char& c : s)
    if (c == '/') c = '\\';
  if (!IsSafeStoredPath(s)) {
    if (why) *why = fsPath + " is not inside the program folder " + programDir;
    return std::nullopt;
  }
  // Empty when a character has no Windows-1252 form; the reason is set only then.
  std::optional<std::string> stored = Utf8ToCp1252Exact(s);
  if (!stored && why) *why = "the name " + s + " has characters that the show files cannot hold (Windows-1252)";
  return stored;
}

}  // namespace vdj
