// The device-file association files and their quoting rules.
#include "storage/device_association.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <span>

#include "storage/safe_file.h"

// The current environment, passed unchanged to the spawned tools.
extern char** environ;

namespace vdj {
namespace {

// One argument of an Exec line: double-quoted with `"`, `` ` ``, `$` and `\` escaped,
// then '%' doubled, then backslashes escaped again for the desktop file's string rules.
std::string ExecArgument(const std::string& arg) {
  // Example: the argument a"b%c becomes "a\"b%%c" after the first pass. The second pass doubles
  // each backslash, giving "a\\"b%%c".
  std::string quoted = "\"";
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    if (c == '%') quoted.push_back('%');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  std::string out;
  for (const char c : quoted) {
    if (c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Drops line breaks, which would end the key's line in the desktop file, and doubles backslashes
// for the file's string rules.
std::string OneLine(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '\n' || c == '\r') continue;
    if (c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string WithSlash(std::string s) {
  // "/opt/x" and "/opt/x/" both become "/opt/x/"; an empty folder becomes "/".
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

bool WriteText(const std::filesystem::path& path, const std::string& text, std::string* error) {
  std::error_code ec;
  // Creates the missing parent folders first; the file itself is written through WriteFileSafely.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    if (error) *error = "cannot create " + path.parent_path().string() + ": " + ec.message();
    return false;
  }
  return WriteFileSafely(path.string(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                         error);
}

// Runs `tool`, found on PATH, with one argument, sends its standard output and error to /dev/null,
// and waits for it. waitpid is retried on EINTR. A tool that cannot be started is ignored.
void RunQuietly(const char* tool, const std::string& arg) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string toolName = tool;
  std::string argument = arg;
  // argv needs non-const char pointers, so the strings are copied into writable buffers.
  char* argv[] = {toolName.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

std::string DeviceMimePackageXml() {
  // Globs match regardless of case, so "*.vtdj" also covers "*.VTDJ".
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"") +
         kDeviceMimeType + "\">\n    <comment>" + kDeviceMimeComment +
         "</comment>\n"
         "    <glob pattern=\"*.vtdj\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string DeviceEditorDesktopEntry(const std::string& programDir) {
  const std::string dir = WithSlash(programDir);
  return std::string("[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=") +
         kDeviceEditorName + "\nExec=" + ExecArgument(dir + "Editor") + " %f\nIcon=" + OneLine(dir + "Editor.png") +
         "\nMimeType=" + kDeviceMimeType + ";\nNoDisplay=true\nTerminal=false\n";
}

bool WriteDeviceFileAssociation(const std::string& dataHome, const std::string& programDir, std::string* error) {
  const std::filesystem::path home(dataHome);
  // If the mime package cannot be written, the desktop entry is not written either. The refresh
  // tools' results are not checked, so true means only that both files were written.
  if (!WriteText(home / kDeviceMimePackage, DeviceMimePackageXml(), error)) return false;
  if (!WriteText(home / kDeviceEditorDesktop, DeviceEditorDesktopEntry(programDir), error)) return false;
  RunQuietly("update-mime-database", (home / "mime").string());
  RunQuietly("update-desktop-database", (home / "applications").string());
  return true;
}

}  // namespace vdj
