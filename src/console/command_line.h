// The console's command line: start straight into the show for a booth computer or a script.
#pragma once

#include <string>
#include <vector>

namespace vdj {

struct CommandLine {
  bool help = false;   // --help / -h: print the options and end
  bool run = false;    // --run: press RUN in the welcome window at once
  std::string folder;  // --folder DIR: the project folder to open (as given; made absolute by the caller)
  int project = 0;     // --project N: the N-th project of the folder's list, 1 first; 0 = the remembered one
  std::string error;   // set when the arguments cannot be understood; nothing else is meaningful then
};

// `args` without the program name. Qt's own options (-platform, -style ...) are not seen here:
// QApplication removes them before.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The --help text, lines ending with '\n'.
std::string CommandLineHelp(const std::string& programName);

}  // namespace vdj
