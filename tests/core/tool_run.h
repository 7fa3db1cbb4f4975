// Runs vdj-tool with arguments and collects its output and exit status.
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace vdjtest {

struct ToolRun {
  int status;
  std::string out;
};

inline ToolRun RunTool(const std::string& args) {
  const std::string cmd = std::string(VDJ_TOOL_PATH) + " " + args + " 2>&1";
  ToolRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  r.status = pclose(p);
  return r;
}

}  // namespace vdjtest
