// Runs vdj-tool (or any shell command) and collects its output and exit status.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace vdjtest {

struct ToolRun {
  int status;
  std::string out;
};

// stdout and stderr kept apart, status as pclose returns it.
struct ToolResult {
  int status;
  std::string out, err;
};

// Runs `cmd` through the shell, appends its stdout to `out` and returns the raw pclose status
// (-1 when the command could not be started).
inline int RunPipe(const std::string& cmd, std::string& out) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  return pclose(p);
}

// vdj-tool with stderr merged into stdout.
inline ToolRun RunTool(const std::string& args) {
  ToolRun r{-1, {}};
  r.status = RunPipe(std::string(VDJ_TOOL_PATH) + " " + args + " 2>&1", r.out);
  return r;
}

// `cmd` with stderr sent to `errFile` and read back (pass "/dev/null" to drop it).
inline ToolResult RunCommand(const std::string& cmd, const std::string& errFile) {
  ToolResult r{-1, {}, {}};
  r.status = RunPipe(cmd + " 2>" + errFile, r.out);
  if (r.status == -1) return r;
  std::ifstream e(errFile);
  std::stringstream ss;
  ss << e.rdbuf();
  r.err = ss.str();
  return r;
}

// vdj-tool with stdout and stderr kept apart.
inline ToolResult RunToolSplit(const std::string& args, const std::string& errFile) {
  return RunCommand(std::string(VDJ_TOOL_PATH) + " " + args, errFile);
}

// The exit code of a raw pclose status, -1 when the program did not exit normally.
inline int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace vdjtest
