// XDG folders, program folder discovery and seeding, stored-path conversion.
#include "storage/program_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vdj {
namespace fs = std::filesystem;
namespace {

std::string Home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/tmp";
}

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

std::string CurrentExecutablePath() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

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
  fs::create_directories(programDir, ec);
  if (ec) {
    if (error) *error = "cannot create " + programDir + ": " + ec.message();
    return false;
  }
  if (!fs::is_directory(shareDir, ec)) {
    if (error) *error = shareDir + " is not a folder";
    return false;
  }
  fs::copy(shareDir, programDir, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
  if (ec) {
    if (error) *error = "cannot copy " + shareDir + " to " + programDir + ": " + ec.message();
    return false;
  }
  return true;
}

std::string StoredPathToFs(const std::string& programDir, const std::string& stored) {
  std::string p = stored;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (!p.empty() && p[0] == '/') return p;
  return WithSlash(programDir) + p;
}

bool IsSafeStoredPath(const std::string& stored) {
  if (stored.empty()) return true;
  if (stored[0] == '\\' || stored[0] == '/') return false;
  if (stored.size() >= 2 && stored[1] == ':') return false;  // drive letter
  std::size_t start = 0;
  while (start <= stored.size()) {
    std::size_t end = stored.find_first_of("\\/", start);
    if (end == std::string::npos) end = stored.size();
    if (stored.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> FsPathToStored(const std::string& programDir, const std::string& fsPath) {
  std::string dir = programDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const fs::path base = fs::path(dir).lexically_normal();
  const fs::path rel = fs::path(fsPath).lexically_normal().lexically_relative(base);
  if (rel.empty() || rel.is_absolute()) return std::nullopt;
  std::string s = rel.generic_string();
  if (s == "." || s.starts_with("../") || s == "..") return std::nullopt;
  for (char& c : s)
    if (c == '/') c = '\\';
  if (!IsSafeStoredPath(s)) return std::nullopt;
  return s;
}

}  // namespace vdj
