// Parsing of the console's few options.
#include "console/command_line.h"

#include <charconv>

namespace vdj {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  // The whole result is reset, so only error carries meaning after a failure.
  auto fail = [&c](std::string text) {
    c = CommandLine{};
    c.error = std::move(text);
    return c;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::string value;
    bool hasValue = false;
    // Only "--name=value" is split. A short option such as "-h=x" is kept whole and fails as
    // unknown.
    if (const size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) return false;
      // The next argument is used as the value, and i moves past it.
      value = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      c.help = true;
    } else if (a == "--run") {
      c.run = true;
    } else if (a == "--folder") {
      // An empty value, as in "--folder=", is rejected like a missing one.
      if (!takeValue() || value.empty()) return fail("--folder needs a folder");
      c.folder = value;
    } else if (a == "--project") {
      if (!takeValue()) return fail("--project needs a number");
      int n = 0;
      // The whole text must be a number of at least 1: "3x", "0" and "-2" all fail.
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc{} || end != value.data() + value.size() || n < 1)
        return fail("--project needs a number from 1: " + value);
      c.project = n;
    } else {
      return fail("unknown option: " + args[i]);
    }
    // Checked after the option has been taken, so "--run=1" and "--help=x" fail here.
    if (hasValue && a != "--folder" && a != "--project") return fail("--" + a.substr(2) + " takes no value");
  }
  return c;
}

std::string CommandLineHelp(const std::string& programName) {
  return "Usage: " + programName +
         " [--run] [--folder DIR] [--project N]\n"
         "DMX512 light console.\n"
         "\n"
         "  --folder DIR   open the project folder DIR instead of the last one used;\n"
         "                 it must hold a project\n"
         "  --project N    choose the N-th project of the folder's list (1 = the first)\n"
         "  --run          start the show at once, as RUN in the welcome window does\n"
         "  -h, --help     show these options and end\n";
}

}  // namespace vdj
