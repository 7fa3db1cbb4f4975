// Registry of vdj-tool subcommands; each subcommand file registers itself.
#pragma once

#include <string>
#include <vector>

namespace vdjtool {

using Args = std::vector<std::string>;
using SubcommandFn = int (*)(const Args& args);

struct Subcommand {
  const char* name;
  const char* summary;
  SubcommandFn run;
};

std::vector<Subcommand>& Registry();

struct Register {
  Register(const char* name, const char* summary, SubcommandFn fn) {
    Registry().push_back({name, summary, fn});
  }
};

// Thrown for bad arguments or input; main prints "vdj-tool: <what>" and exits with 2.
struct UsageError {
  std::string what;
};

}  // namespace vdjtool
