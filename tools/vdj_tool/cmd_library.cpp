// vdj-tool library: create and inspect the run-light library file.
#include <iostream>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "model/show.h"
#include "storage/project_file.h"
#include "storage/text_1252.h"
#include "subcommand.h"
#include "tool_args.h"

namespace vdjtool {
namespace {

using nlohmann::json;
using namespace vdj;

constexpr const char* kHelp =
    R"(usage: vdj-tool library init FILE [--force]
       vdj-tool library dump FILE [--members N] [--program P]

init  writes a new library (programs "Pars<n>-Prog<p>", one empty step each) as FILE;
      an existing FILE is replaced only with --force.
dump  prints the programs as JSON, all of them or those of member count N (1..16)
      and/or program P (1..99):
        [{"members": n, "program": p, "name": "Pars3-Prog12", "steps": S,
          "levels": [[level of member 1..n] for steps 1..S]}, ...]
      A step count outside 1..99 is shown as stored and its levels are cut to 99 steps.
A library that does not inflate to exactly 2,572,416 bytes is an error (status 1).
)";

int RunLibrary(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kHelp;
    // A bare `library` call prints the help but returns 2, so scripts see a usage failure; an
    // explicit --help or -h returns 0.
    return args.empty() ? 2 : 0;
  }
  const std::string& verb = args[0];
  if (args.size() < 2) throw UsageError{verb + " expects FILE (see --help)"};
  const std::string& path = args[1];
  std::string error;
  if (verb == "init") {
    bool force = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
      if (args[i] != "--force") throw UsageError{"unknown option '" + args[i] + "'"};
      force = true;
    }
    struct stat st {};
    // stat succeeding means something already exists at FILE, so without --force init stops before
    // building anything. With --force the check is skipped and the save goes ahead over it.
    if (!force && ::stat(path.c_str(), &st) == 0) throw UsageError{path + " exists (use --force to replace it)"};
    ZeroBox<GroupProgramLibrary> lib;
    NewGroupProgramLibrary(*lib);
    if (!SaveLibrary(path, *lib, &error)) throw std::runtime_error(error);
    return 0;
  }
  if (verb != "dump") throw UsageError{"unknown action '" + verb + "' (see --help)"};
  int members = 0, program = 0;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
    // Each option takes the next argument through ++i, so a repeated option keeps its last value.
    // A value of 0 means "no filter", which the loops below can rely on because ParseIndex only
    // lets through values from 1 upward.
    if (a == "--members") members = ParseIndex(a, args[++i], 1, kRunLightMembers);
    else if (a == "--program") program = ParseIndex(a, args[++i], 1, kRunLightPrograms);
    else throw UsageError{"unknown option '" + a + "' (see --help)"};
  }
  struct stat st {};
  // A missing file is caught here, so it gets a fixed "no such file" message before LoadLibrary is
  // tried.
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot open " + path + ": no such file");
  ZeroBox<GroupProgramLibrary> lib;
  if (!LoadLibrary(path, *lib, nullptr, &error)) throw std::runtime_error(error);
  json out = json::array();
  for (int n = 1; n <= kRunLightMembers; ++n) {
    if (members && n != members) continue;
    for (int p = 1; p <= kRunLightPrograms; ++p) {
      if (program && p != program) continue;
      const RunLightProgram& r = lib->Program(n, p);
      json levels = json::array();
      // StepCount is printed exactly as stored, but only up to kRunLightSteps rows of levels are
      // read. For example, a stored count of 120 prints "steps": 120 with 99 rows, and a count of
      // 0 prints an empty levels array.
      const int steps = std::min<int>(r.StepCount, kRunLightSteps);
      for (int s = 1; s <= steps; ++s) {
        json row = json::array();
        // Programs of the n-member table have n members, so every row has exactly n levels.
        for (int m = 1; m <= n; ++m) row.push_back(r.Level(s, m));
        levels.push_back(row);
      }
      // Names are stored in Windows-1252 and converted, so the JSON output stays UTF-8.
      out.push_back({{"members", n},
                     {"program", p},
                     {"name", Cp1252ToUtf8(r.Name.str())},
                     {"steps", r.StepCount},
                     {"levels", levels}});
    }
  }
  std::cout << out.dump() << "\n";
  return 0;
}

// The file-scope Register object ties the name "library" and its summary to RunLibrary.
const Register reg("library", "create or dump the run-light library file", RunLibrary);

}  // namespace
}  // namespace vdjtool
