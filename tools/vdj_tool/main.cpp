// vdj-tool: the show files and the engine from the command line, JSON out.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "subcommand.h"

namespace vdjtool {
// A function-local static, so Register objects in other files find the vector built whatever order
// their static initialisers run in.
std::vector<Subcommand>& Registry() {
  static std::vector<Subcommand> r;
  return r;
}
}  // namespace vdjtool

using namespace vdjtool;

static void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: vdj-tool SUBCOMMAND [options]\n\nsubcommands:\n");
  // Sorts a copy, so the registry keeps its order; names are listed alphabetically.
  auto cmds = Registry();
  std::sort(cmds.begin(), cmds.end(),
            [](const Subcommand& a, const Subcommand& b) { return std::strcmp(a.name, b.name) < 0; });
  for (const auto& c : cmds) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'vdj-tool SUBCOMMAND --help' describes one subcommand.\n");
}

int main(int argc, char** argv) {
  // Without a subcommand the usage goes to stderr with exit code 2; an explicit --help or -h goes
  // to stdout with 0.
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string name = argv[1];
  Args args(argv + 2, argv + argc);
  // The first entry whose name matches runs. UsageError exits with 2, other std::exception with 1;
  // any other thrown type is not caught here.
  for (const auto& c : Registry()) {
    if (name != c.name) continue;
    try {
      return c.run(args);
    } catch (const UsageError& e) {
      std::fprintf(stderr, "vdj-tool %s: %s\n", c.name, e.what.c_str());
      return 2;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vdj-tool %s: %s\n", c.name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "vdj-tool: unknown subcommand '%s'\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}
