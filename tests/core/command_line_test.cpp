// The console's command line options.
#include <gtest/gtest.h>

#include "console/command_line.h"

using namespace vdj;

// Each case lists the expected help, run, folder and project fields. error holds only a substring
// of the message, so the wording around it may change.
TEST(CommandLineTest, OptionsAndMistakes) {
  struct Case {
    std::vector<std::string> args;
    bool help, run;
    std::string folder;
    int project;
    std::string error;  // part of the error text; empty = understood
  } cases[] = {
      {{}, false, false, "", 0, ""},
      {{"--run"}, false, true, "", 0, ""},
      {{"--run", "--folder", "/srv/show", "--project", "3"}, false, true, "/srv/show", 3, ""},
      {{"--folder=My Shows/club", "--project=1", "--run"}, false, true, "My Shows/club", 1, ""},
      {{"--help"}, true, false, "", 0, ""},
      {{"-h", "--run"}, true, true, "", 0, ""},
      {{"--folder"}, false, false, "", 0, "--folder needs a folder"},
      {{"--folder="}, false, false, "", 0, "--folder needs a folder"},
      {{"--project", "0"}, false, false, "", 0, "--project needs a number from 1"},
      {{"--project", "-2"}, false, false, "", 0, "--project needs a number from 1"},
      {{"--project", "2x"}, false, false, "", 0, "--project needs a number from 1"},
      {{"--project", "99999999999"}, false, false, "", 0, "--project needs a number from 1"},
      {{"--project"}, false, false, "", 0, "--project needs a number"},
      {{"--run=yes"}, false, false, "", 0, "--run takes no value"},
      {{"--start"}, false, false, "", 0, "unknown option: --start"},
      {{"show.dat"}, false, false, "", 0, "unknown option: show.dat"},
  };
  for (const Case& c : cases) {
    // An option's value may follow as the next argument or after "=". A missing or empty value, a
    // number below 1, trailing text and a value too big for int are all rejected. -h sets help
    // without stopping the later --run. A bare word such as "show.dat" counts as an unknown
    // option.
    const CommandLine got = ParseCommandLine(c.args);
    std::string joined;
    // Joins the arguments, each followed by a space, so a failing case shows which arguments
    // produced it.
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    if (c.error.empty()) {
      EXPECT_EQ(got.error, "");
    } else {
      EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
    }
    // Fields are compared on failed parses too: every error case expects help and run false,
    // folder empty and project 0.
    EXPECT_EQ(got.help, c.help);
    EXPECT_EQ(got.run, c.run);
    EXPECT_EQ(got.folder, c.folder);
    EXPECT_EQ(got.project, c.project);
  }
}

TEST(CommandLineTest, HelpNamesEveryOption) {
  // The program name is passed in. The option strings must appear with their placeholders, "DIR"
  // and "N".
  const std::string help = CommandLineHelp("VeltranoDJ");
  for (const char* option : {"--run", "--folder DIR", "--project N", "--help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}
