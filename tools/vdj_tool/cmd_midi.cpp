// vdj-tool midi: a MIDI mapping file's entries, and what a message does under MIDI control.
#include <iostream>

#include <nlohmann/json.hpp>

#include "midi/midi_control.h"
#include "midi/midi_map.h"
#include "subcommand.h"
#include "tool_args.h"

namespace vdjtool {
namespace {

constexpr const char* kHelp =
    R"(usage: vdj-tool midi show FILE.middata
       vdj-tool midi press FILE.middata STATUS DATA1 DATA2

show   prints {"device": name, "entries": [...]} with every mapped entry:
       {"index", "function", "ValueHex", "Value1", "Value2", "Value3", "Value4"}
       ("function" is the item of the function list, empty for entries 34..64).
press  prints what the message (three numbers 0..255, decimal or 0x hex) does
       under MIDI control: {"kind": "press" | "release" | "none", "entry": n,
       "function": item}.
)";

// Any index outside 0..kMidiFunctions-1 gives an empty string, so entries past the function list
// print "function": "".
std::string Item(int i) { return i >= 0 && i < vdj::kMidiFunctions ? vdj::kMidiFunctionNames[i] : ""; }

// A 0x or 0X prefix selects hexadecimal; anything else goes to ParseIndex as decimal 0..255. For
// example, "0x90" gives 144, while a bare "0x" has size 2, skips the hex branch and is rejected by
// ParseIndex.
int Byte(const std::string& what, const std::string& v) {
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    try {
      std::size_t used = 0;
      const int n = std::stoi(v.substr(2), &used, 16);
      // used must cover every character after the prefix, so trailing junk such as "0x9G" is
      // rejected instead of being read as 9.
      if (used == v.size() - 2 && n >= 0 && n <= 255) return n;
    } catch (const std::exception&) {
    }
    // stoi's invalid-argument and out-of-range exceptions are swallowed, so every bad hex value
    // ends in this one usage error.
    throw UsageError{what + " must be a number 0..255, not '" + v + "'"};
  }
  return ParseIndex(what, v, 0, 255);
}

int RunMidi(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kHelp;
    return args.empty() ? 2 : 0;
  }
  const std::string& cmd = args[0];
  // Only `show FILE` (2 args) or `press FILE STATUS DATA1 DATA2` (5 args) pass; any other verb or
  // count fails before the file is read.
  if ((cmd != "show" || args.size() != 2) && (cmd != "press" || args.size() != 5))
    throw UsageError{"midi needs 'show FILE' or 'press FILE STATUS DATA1 DATA2' (see --help)"};
  vdj::MidiControl mc;
  std::string device, error;
  // The mapping is read straight into the MidiControl's own map, so press evaluates the message
  // against this file.
  if (!vdj::ReadMidiMapFile(args[1], device, mc.map, &error)) throw std::runtime_error(error);
  // ordered_json keeps keys in insertion order, so "device" comes before "entries" and each
  // entry's fields print in the order they are pushed.
  nlohmann::ordered_json out;
  if (cmd == "show") {
    out["device"] = device;
    out["entries"] = nlohmann::ordered_json::array();
    for (int i = 0; i < vdj::kMidiMapEntries; ++i) {
      const vdj::MidiMapEntry& e = mc.map[static_cast<std::size_t>(i)];
      // An entry equal to a default-constructed MidiMapEntry is left out, so the printed indexes
      // can have gaps.
      if (e == vdj::MidiMapEntry{}) continue;
      out["entries"].push_back({{"index", i}, {"function", Item(i)}, {"ValueHex", e.ValueHex}, {"Value1", e.Value1},
                                {"Value2", e.Value2}, {"Value3", e.Value3}, {"Value4", e.Value4}});
    }
  } else {
    const vdj::MidiEvent ev{static_cast<std::uint8_t>(Byte("STATUS", args[2])),
                            static_cast<std::uint8_t>(Byte("DATA1", args[3])),
                            static_cast<std::uint8_t>(Byte("DATA2", args[4]))};
    // Only the outcome's kind and entry are used; any kind other than Pressed or Released is
    // reported as "none".
    const vdj::MidiOutcome o = mc.LogMessage(ev, vdj::MidiMode::Control, 0, 0, nullptr);
    const bool press = o.kind == vdj::MidiOutcome::Kind::Pressed;
    const bool release = o.kind == vdj::MidiOutcome::Kind::Released;
    out["kind"] = press ? "press" : release ? "release" : "none";
    out["entry"] = o.entry;
    out["function"] = Item(o.entry);
  }
  std::cout << out.dump() << "\n";
  return 0;
}

// Ties the name "midi" and its summary to RunMidi.
const Register reg("midi", "list a MIDI mapping file and show what a message does under MIDI control", RunMidi);

}  // namespace
}  // namespace vdjtool
