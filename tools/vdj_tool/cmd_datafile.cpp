// vdj-tool datafile: read, write, delete and dump entries of a settings data file.
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "storage/data_file.h"
#include "storage/text_1252.h"
#include "subcommand.h"
#include "tool_args.h"

namespace vdjtool {
namespace {

// Help text for the datafile subcommand; RunDatafile prints it both on an explicit help request
// and when no arguments are given.
constexpr const char* kHelp =
    R"(usage: vdj-tool datafile read FILE SECTION KEY (--int | --string | --bool) [--default VALUE]
       vdj-tool datafile write FILE SECTION KEY (--int N | --string TEXT | --bool 0|1)
       vdj-tool datafile delete FILE SECTION KEY
       vdj-tool datafile dump FILE

read    prints the value: an integer, the text (UTF-8), or a flag as 0 or 1. A missing
        entry prints --default (without it: 0, an empty text, 0).
write   stores the value; the entry moves to the end of the file. Texts are given in
        UTF-8 and stored as Windows-1252; a SECTION, KEY or text with a character
        Windows-1252 cannot hold is refused with exit status 2 and the file is left as it
        was.
delete  removes the entry; exit status 0 whether it was there or not.
dump    prints every entry in file order:
          [{"section": S, "key": K, "length": N, "data": "hex of the bytes present"}, ...]
        "length" is the stored data length; a truncated last entry has fewer bytes in
        "data" and "truncated": true.
Names match regardless of case; KEY "$test" matches the first entry of SECTION.
A damaged file stops with "Invalid file format." and exit status 1.
)";

// Two lowercase hex digits per byte, high nibble first, with no separators: the bytes {0x0A, 0xF3}
// give "0af3", and an empty vector gives an empty string.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (const auto b : bytes) {
    s.push_back(d[b >> 4]);
    s.push_back(d[b & 15]);
  }
  return s;
}

int RunDatafile(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kHelp;
    // With no arguments at all the help is still printed, but the run returns 2 because no action
    // was given; an explicit --help or -h returns 0.
    return args.empty() ? 2 : 0;
  }
  const std::string& verb = args[0];
  if (verb == "dump") {
    if (args.size() != 2) throw UsageError{"dump expects FILE (see --help)"};
    const vdj::TDataFile file(args[1]);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : file.Entries()) {
      nlohmann::json j{{"section", vdj::Cp1252ToUtf8(e.section)},
                       {"key", vdj::Cp1252ToUtf8(e.key)},
                       {"length", e.declared},
                       {"data", Hex(e.data)}};
      // "truncated" is added only when fewer bytes are present than the stored length declares: a
      // declared length of 8 with 5 bytes present prints "length": 8 and ten hex digits.
      if (e.data.size() < e.declared) j["truncated"] = true;
      out.push_back(j);
    }
    // dump(1) indents each level by one space, so every entry's fields stand on their own lines.
    std::cout << out.dump(1) << "\n";
    return 0;
  }
  // The verb is checked before the argument count, so an unknown verb gets its own message instead
  // of the FILE SECTION KEY one.
  if (verb != "read" && verb != "write" && verb != "delete") throw UsageError{"unknown action '" + verb + "' (see --help)"};
  if (args.size() < 4) throw UsageError{verb + " expects FILE SECTION KEY (see --help)"};
  const std::string& path = args[1];
  // SECTION and KEY go through StoredText before any file is opened, so whatever it refuses ends
  // the run with the file unopened.
  const std::string section = StoredText("SECTION", args[2]);
  const std::string key = StoredText("KEY", args[3]);

  if (verb == "delete") {
    // delete takes exactly FILE SECTION KEY; Commit runs whether or not an entry was found.
    if (args.size() != 4) throw UsageError{"delete expects FILE SECTION KEY"};
    vdj::TDataFile file(path);
    file.DeleteEntry(section, key);
    file.Commit();
    return 0;
  }

  std::string type;
  std::optional<std::string> value;
  // Options start after FILE SECTION KEY. For write the type flag takes the next argument as its
  // value ("--int 5"); for read the type flag stands alone and only --default takes a value.
  // --default after write falls through to the unknown-option error.
  for (std::size_t i = 4; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--int" || a == "--string" || a == "--bool") {
      if (!type.empty()) throw UsageError{"give one of --int, --string, --bool"};
      // Dropping the leading "--" leaves "int", "string" or "bool", which the branches below
      // compare against.
      type = a.substr(2);
      if (verb == "write") {
        if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
        value = args[++i];
      }
    } else if (a == "--default" && verb == "read") {
      if (i + 1 >= args.size()) throw UsageError{"--default needs a value"};
      value = args[++i];
    } else {
      throw UsageError{"unknown option '" + a + "' (see --help)"};
    }
  }
  // For write, value is set in the same step as type, so once a type is present *value below
  // always holds the argument that followed it.
  if (type.empty()) throw UsageError{"give one of --int, --string, --bool"};

  if (verb == "read") {
    const vdj::TDataFile file(path);
    if (type == "int") {
      // Without --default the fallback is 0, false or an empty text, matching what the help
      // promises for a missing entry.
      const auto def = value ? ParseInt32("--default", *value) : 0;
      std::cout << file.ReadInteger(section, key, def) << "\n";
    } else if (type == "bool") {
      const bool def = value ? ParseFlag("--default", *value) : false;
      std::cout << (file.ReadBool(section, key, def) ? 1 : 0) << "\n";
    } else {
      // The UTF-8 default is converted to the stored encoding so that it comes back in the same
      // form as a stored text, and the result is converted back to UTF-8 for printing.
      const std::string def = value ? vdj::Utf8ToCp1252(*value) : std::string();
      std::cout << vdj::Cp1252ToUtf8(file.ReadString(section, key, def)) << "\n";
    }
    return 0;
  }

  vdj::TDataFile file(path);
  // Every value is parsed or converted before Commit, so a bad number, flag or text throws and the
  // file is never committed.
  if (type == "int") file.WriteInteger(section, key, ParseInt32("--int", *value));
  else if (type == "bool") file.WriteBool(section, key, ParseFlag("--bool", *value));
  else file.WriteString(section, key, StoredText("--string", *value));
  file.Commit();
  return 0;
}

// Registers RunDatafile under the name "datafile" with its one-line description.
const Register reg("datafile", "read, write, delete or dump entries of a settings data file", RunDatafile);

}  // namespace
}  // namespace vdjtool
