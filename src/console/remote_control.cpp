/*
 * Turns text lines from a phone page and OSC datagrams into range-checked RemoteCommand values,
 * applies them to the console through RemoteConsole, reports the console back as JSON, and guards
 * sign-in with PinGate. Both parsers end in Checked, which uses the same InRange table that Apply
 * checks again, so a command built by hand is held to the same limits. RemoteConsole keeps one
 * piece of state of its own, the network fog hold in fog_: ApplyFog sets it, and CheckHeld must be
 * called regularly to release it. PinGate keeps a backoff entry per address and a one-minute
 * window of wrong PINs shared by all addresses.
 */
#include "console/remote_control.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>

#include "storage/text_1252.h"

namespace vdj {

namespace {

// Splits on runs of `sep` and drops empty pieces: "/vdj//tap/" gives "vdj" and "tap", and an empty
// or all-separator input gives none. The views point into `s`, so the caller's string must outlive
// them.
std::vector<std::string_view> Words(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == sep) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != sep) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Takes at most six characters, and from_chars must consume all of them: "12" gives 12, while
// "12a" and "" give nothing. A leading '-' is accepted, so "-3" gives -3 and InRange decides. Six
// characters keep the value well inside int.
std::optional<int> Number(std::string_view s) {
  int v = 0;
  if (s.empty() || s.size() > 6) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// A page's number: plain digits only, no sign, so "-1" can never mean "toggle".
std::optional<int> PageNumber(std::string_view s) {
  // At most three characters, all digits, checked before Number so its sign handling never
  // applies; "007" gives 7.
  if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return Number(s);
}

// The one table of valid commands. Function and Bank need an index in 1..kFunctionButtons or
// 1..kFunctionBanks, group commands a group 1..3, and switches -1 (toggle), 0 or 1. FogGo takes
// only 0 or 1, so it cannot toggle, and Tap accepts any index and value.
bool InRange(const RemoteCommand& c) {
  switch (c.action) {
    case RemoteAction::Function: return c.index >= 1 && c.index <= kFunctionButtons;
    case RemoteAction::Bank: return c.index >= 1 && c.index <= kFunctionBanks;
    case RemoteAction::GroupMaster: return c.index >= 1 && c.index <= 3 && c.value >= 0 && c.value <= 255;
    case RemoteAction::GroupOn: return c.index >= 1 && c.index <= 3 && c.value >= -1 && c.value <= 1;
    case RemoteAction::Standby:
    case RemoteAction::Blackout: return c.value >= -1 && c.value <= 1;
    case RemoteAction::FogGo: return c.value == 0 || c.value == 1;
    case RemoteAction::Tap: return true;
  }
  // Reached only for an action value outside the enumerators.
  return false;
}

std::optional<RemoteCommand> Checked(RemoteCommand c) {
  if (!InRange(c)) return std::nullopt;
  return c;
}

// Reads four bytes as a big-endian value, the byte order OSC uses: 00 00 01 02 gives 258. The
// caller must make sure four bytes are there.
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// An OSC string: NUL-terminated, padded to four bytes.
bool ReadPadded(const std::uint8_t* data, std::size_t size, std::size_t& pos, std::string& out) {
  // Looks for the first NUL in the remaining bytes; without one the string has no end and is
  // refused. The position then moves past the string, its NUL and its padding: a 5-character
  // string takes (5/4+1)*4 = 8 bytes, and a 4-character one also takes 8, because the NUL needs a
  // byte of its own.
  if (pos >= size) return false;
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(data + pos, 0, size - pos));
  if (!end) return false;
  out.assign(reinterpret_cast<const char*>(data + pos), static_cast<std::size_t>(end - (data + pos)));
  pos += (out.size() / 4 + 1) * 4;
  // False when the padding would run past the end, even though `out` was already filled.
  return pos <= size;
}

// OSC packets are whole multiples of four bytes; any other size, or nesting deeper than four
// bundles, is dropped without a word. A message is appended only after all its arguments were
// decoded, while a bundle keeps the elements it decoded before a bad one.
void DecodeInto(const std::uint8_t* data, std::size_t size, int depth, std::vector<OscMessage>& out) {
  if (size < 4 || size % 4 != 0 || depth > 4) return;
  std::size_t pos = 0;
  std::string head;
  if (!ReadPadded(data, size, pos, head)) return;
  // A bundle is "#bundle", then an 8-byte time tag, then elements that each start with a 32-bit
  // size.
  if (head == "#bundle") {
    pos += 8;  // time tag: everything runs at once
    while (pos + 4 <= size) {
      const std::uint32_t n = Be32(data + pos);
      pos += 4;
      // The loop guarantees four bytes, so pos is at most size here; comparing n with size - pos
      // instead of pos + n with size cannot overflow.
      if (n > size - pos) return;
      // Each element is decoded as a packet of its own, checked against its size prefix alone.
      DecodeInto(data + pos, n, depth + 1, out);
      pos += n;
    }
    return;
  }
  // Anything that is not a bundle must be a message whose address starts with '/'.
  if (head.empty() || head[0] != '/') return;
  OscMessage m;
  m.address = head;
  std::string types;
  // The type tag is optional: a packet that ends right after the address gives a message with no
  // arguments.
  if (pos < size && !ReadPadded(data, size, pos, types)) return;
  // A type tag must start with ','; each later character stands for one argument.
  if (!types.empty() && types[0] != ',') return;
  for (std::size_t t = 1; t < types.size(); ++t) {
    OscArg a;
    a.type = types[t];
    switch (a.type) {
      case 'i':
      case 'f':
        // Ints and floats take four big-endian bytes. The float's bits are copied, not converted,
        // so the IEEE value comes through unchanged.
        if (pos + 4 > size) return;
        if (a.type == 'i') {
          a.i = static_cast<std::int32_t>(Be32(data + pos));
        } else {
          const std::uint32_t bits = Be32(data + pos);
          std::memcpy(&a.f, &bits, 4);
        }
        pos += 4;
        break;
      case 's':
      case 'S':
        if (!ReadPadded(data, size, pos, a.s)) return;
        break;
      case 'T': a.i = 1; break;
      case 'F':
      case 'N':
      case 'I': break;
      default: return;  // types we cannot skip safely
    }
    m.args.push_back(std::move(a));
  }
  out.push_back(std::move(m));
}

// Always adds 1 to 4 NUL bytes: a 3-character string gets one and a 4-character string gets four,
// matching the reader's (size/4+1)*4.
void PutPadded(std::vector<std::uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  const std::size_t pad = 4 - s.size() % 4;
  out.insert(out.end(), pad, 0);
}

// Writes the most significant byte first, the reverse of Be32.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The first argument of an on/off control or a key: none -> -1 (toggle, or a press), 1 or 0 as an int,
// a float 1.0 or 0.0, T or F. Anything else is not a proper value for these addresses.
std::optional<int> SwitchArg(const OscMessage& m) {
  // No argument counts as a press or a toggle request, so a bare "/vdj/tap" works.
  if (m.args.empty()) return -1;
  const OscArg& a = m.args.front();
  switch (a.type) {
    case 'i':
      if (a.i == 0 || a.i == 1) return a.i;
      return std::nullopt;
    case 'f':
      // Only exactly 0.0 and 1.0 are taken; 0.5 or NaN fail both comparisons and are refused.
      if (a.f == 0.0f || a.f == 1.0f) return static_cast<int>(a.f);
      return std::nullopt;
    case 'T': return 1;
    case 'F': return 0;
    default: return std::nullopt;
  }
}

// A master: an int 0..255 or a float 0.0..1.0; anything else (out of range, NaN, T, a string) is refused.
std::optional<int> MasterArg(const OscMessage& m) {
  if (m.args.empty()) return std::nullopt;
  const OscArg& a = m.args.front();
  if (a.type == 'i' && a.i >= 0 && a.i <= 255) return a.i;
  // Scales 0.0..1.0 onto 0..255 with rounding: 0.5 gives 127.5 + 0.5, truncated to 128. NaN fails
  // both comparisons and is refused.
  if (a.type == 'f' && a.f >= 0.0f && a.f <= 1.0f) return static_cast<int>(a.f * 255.0f + 0.5f);
  return std::nullopt;
}

void JsonString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20) {
          static const char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace

// Allows a verb and at most two numbers, with words separated by any run of spaces. Each number
// must be a plain page number or the whole line is refused, so "bank 2 x" gives nothing rather
// than bank 2.
std::optional<RemoteCommand> ParseRemoteLine(std::string_view line) {
  const auto w = Words(line, ' ');
  if (w.empty() || w.size() > 3) return std::nullopt;
  std::vector<int> n;
  for (std::size_t i = 1; i < w.size(); ++i) {
    const auto v = PageNumber(w[i]);
    if (!v) return std::nullopt;
    n.push_back(*v);
  }
  const std::string_view verb = w[0];
  // Builds a command from exactly `count` numbers, the first as the index and the second as the
  // value. Numbers that are absent leave index 0 and value -1, and InRange has the last word.
  auto with = [&](RemoteAction a, std::size_t count) -> std::optional<RemoteCommand> {
    if (n.size() != count) return std::nullopt;
    RemoteCommand c{a, count > 0 ? n[0] : 0, count > 1 ? n[1] : -1};
    return Checked(c);
  };
  if (verb == "function") return with(RemoteAction::Function, 1);
  if (verb == "bank") return with(RemoteAction::Bank, 1);
  if (verb == "master") return with(RemoteAction::GroupMaster, 2);
  if (verb == "tap") return with(RemoteAction::Tap, 0);
  // "group 2" toggles group 2 and "group 2 1" turns it on; a bare "group" fails inside `with`,
  // which then needs two numbers.
  if (verb == "group") return n.size() == 1 ? with(RemoteAction::GroupOn, 1) : with(RemoteAction::GroupOn, 2);
  if (verb == "standby" || verb == "blackout" || verb == "fog") {
    const RemoteAction a = verb == "standby" ? RemoteAction::Standby
                           : verb == "blackout" ? RemoteAction::Blackout
                                                : RemoteAction::FogGo;
    // These verbs take no index, only an optional value: "standby" toggles and "standby 0" turns
    // it off. A bare "fog" gives value -1, which InRange refuses for FogGo.
    if (n.size() > 1) return std::nullopt;
    return Checked({a, 0, n.empty() ? -1 : n[0]});
  }
  return std::nullopt;
}

std::vector<OscMessage> DecodeOsc(const std::uint8_t* data, std::size_t size) {
  std::vector<OscMessage> out;
  // A null buffer, or one over 64 KiB, gives no messages.
  if (data && size <= 65536) DecodeInto(data, size, 0, out);
  return out;
}

// Always writes a type tag, even "," alone when there are no arguments. Only i, f and s write data
// bytes; any other type letter appears in the tag alone.
std::vector<std::uint8_t> EncodeOsc(const OscMessage& m) {
  std::vector<std::uint8_t> out;
  PutPadded(out, m.address);
  std::string types = ",";
  for (const OscArg& a : m.args) types += a.type;
  PutPadded(out, types);
  for (const OscArg& a : m.args) {
    if (a.type == 'i') Put32(out, static_cast<std::uint32_t>(a.i));
    if (a.type == 'f') {
      std::uint32_t bits;
      std::memcpy(&bits, &a.f, 4);
      Put32(out, bits);
    }
    if (a.type == 's') PutPadded(out, a.s);
  }
  return out;
}

// The address words must start with "vdj". Masters are handled first because their argument is a
// level, not a switch value; every other address needs a valid SwitchArg before it is looked at.
std::optional<RemoteCommand> CommandFromOsc(const OscMessage& m) {
  const auto w = Words(m.address, '/');
  if (w.size() < 2 || w[0] != "vdj") return std::nullopt;
  const std::string_view what = w[1];
  if (what == "group" && w.size() == 4 && w[3] == "master") {
    const auto g = Number(w[2]);
    const auto v = MasterArg(m);
    if (!g || !v) return std::nullopt;
    return Checked({RemoteAction::GroupMaster, *g, *v});
  }
  const auto arg = SwitchArg(m);
  if (!arg) return std::nullopt;
  // An explicit 0 is a key release. It is ignored for function, bank and tap, sets standby,
  // blackout and group on to off as value 0, and turns into a fog stop.
  const bool release = *arg == 0;
  if (what == "function" && w.size() == 3) {
    const auto n = Number(w[2]);
    if (!n || release) return std::nullopt;
    return Checked({RemoteAction::Function, *n, -1});
  }
  if (what == "bank" && w.size() == 3) {
    const auto n = Number(w[2]);
    if (!n || release) return std::nullopt;
    return Checked({RemoteAction::Bank, *n, -1});
  }
  if ((what == "standby" || what == "blackout") && w.size() == 2)
    return Checked({what == "standby" ? RemoteAction::Standby : RemoteAction::Blackout, 0, *arg});
  if (what == "tap" && w.size() == 2) {
    if (release) return std::nullopt;
    // Tap skips Checked because InRange accepts every Tap.
    return RemoteCommand{RemoteAction::Tap, 0, -1};
  }
  if (what == "fog" && w.size() == 3 && w[2] == "go") return Checked({RemoteAction::FogGo, 0, release ? 0 : 1});
  if (what == "group" && w.size() == 4 && w[3] == "on") {
    const auto g = Number(w[2]);
    if (!g) return std::nullopt;
    return Checked({RemoteAction::GroupOn, *g, *arg});
  }
  return std::nullopt;
}

// Writes fixed keys in a fixed order: bank, one key per function button with its name and look,
// standby, blackout, three groups, bpm10 and the two fog flags. Any look other than Active or
// Stored is written as "empty".
std::string RemoteStateJson(const RemoteState& s) {
  std::string out = "{\"bank\":" + std::to_string(s.bank) + ",\"keys\":[";
  for (int i = 0; i < kFunctionButtons; ++i) {
    if (i) out += ',';
    out += "{\"name\":";
    JsonString(out, s.names[static_cast<std::size_t>(i)]);
    const FunctionLook l = s.looks[static_cast<std::size_t>(i)];
    out += ",\"look\":\"";
    out += l == FunctionLook::Active ? "live" : l == FunctionLook::Stored ? "stored" : "empty";
    out += "\"}";
  }
  out += "],\"standby\":";
  out += s.standby ? "true" : "false";
  out += ",\"blackout\":";
  out += s.blackout ? "true" : "false";
  out += ",\"groups\":[";
  for (int g = 0; g < 3; ++g) {
    if (g) out += ',';
    out += "{\"master\":" + std::to_string(s.master[static_cast<std::size_t>(g)]) + ",\"on\":" +
           (s.groupOn[static_cast<std::size_t>(g)] ? "true" : "false") + "}";
  }
  out += "],\"bpm10\":" + std::to_string(s.bpm10);
  out += ",\"fogActive\":";
  out += s.fogActive ? "true" : "false";
  out += ",\"fogRunning\":";
  out += s.fogRunning ? "true" : "false";
  out += '}';
  return out;
}

// Checks the range again because callers may build commands themselves. For Standby, Blackout and
// GroupOn, `wanted` makes -1 always toggle, while 0 or 1 toggles only when the state differs:
// "standby 1" while standby is already on returns false and changes nothing.
bool RemoteConsole::Apply(const RemoteCommand& c) {
  if (!InRange(c)) return false;
  auto& con = show_.Console;
  // A set value only acts when it differs, so a repeated "on" stays on.
  auto wanted = [&](bool now) { return c.value < 0 || (c.value == 1) != now; };
  bool acted = true;
  switch (c.action) {
    case RemoteAction::Function: memories_.RecallFunction(c.index); break;
    case RemoteAction::Bank: memories_.SelectBank(c.index); break;
    case RemoteAction::Standby:
      if ((acted = wanted(con.StandbyOn != 0))) controls_.ToggleStandby();
      break;
    case RemoteAction::Blackout:
      if ((acted = wanted(con.BlackoutOn != 0))) controls_.ToggleBlackout();
      break;
    // InRange has already limited the value to 0..255, so the cast keeps the level.
    case RemoteAction::GroupMaster: con.GroupMaster[c.index] = static_cast<u8>(c.value); break;
    case RemoteAction::GroupOn:
      if ((acted = wanted(con.GroupOn[c.index] != 0))) {
        // The window's group hook, when it is set, takes the place of the clocks' toggle.
        if (groupOn)
          groupOn(c.index);
        else
          clocks_.ToggleGroupOn(c.index);
      }
      break;
    case RemoteAction::Tap:
      if (tap) tap();
      break;
    case RemoteAction::FogGo: acted = ApplyFog(c.value); break;
  }
  // A recall and a bank switch redraw the console through their own hooks.
  const bool redrawn = c.action == RemoteAction::Function || c.action == RemoteAction::Bank;
  // `changed` fires only for a command that acted. Tap counts as acting even without a tap hook.
  if (acted && changed && !redrawn) changed();
  return acted;
}

// Takes `changed` away while the commands run, so each single Apply skips its redraw. It is then
// put back, and the console is redrawn once if any command that acted was neither Function nor
// Bank.
int RemoteConsole::Apply(const std::vector<RemoteCommand>& commands) {
  std::function<void()> redraw = std::exchange(changed, nullptr);
  int acted = 0;
  bool redrawWanted = false;
  for (const RemoteCommand& c : commands) {
    if (!Apply(c)) continue;
    ++acted;
    redrawWanted = redrawWanted || (c.action != RemoteAction::Function && c.action != RemoteAction::Bank);
  }
  changed = std::move(redraw);
  if (redrawWanted && changed) changed();
  return acted;
}

// The `now` hook lets tests drive the fog timing; without it the time comes from steady_clock,
// which never goes backwards.
std::int64_t RemoteConsole::Now() const {
  if (now) return now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Clamps the console's fog program to 1..kFogPrograms and reads entry [2] of its FogTimesA,
// multiplied by 100 into milliseconds: 35 gives 3500 ms, and 0 or less is raised to 1, giving 100
// ms.
std::int64_t RemoteConsole::FogHoldLimitMs() const {
  const int p = std::clamp<int>(show_.Console.FogProgram, 1, kFogPrograms);
  const std::int64_t work = show_.Project().Fog.FogTimesA[p][2];
  return std::max<std::int64_t>(work, 1) * 100;
}

// True only when it pressed the console's fog Go. A release (0) clears the hold and stops a
// running fog, whoever started it.
bool RemoteConsole::ApplyFog(int value) {
  auto& con = show_.Console;
  const std::int64_t t = Now();
  const bool running = con.FogRunning.load() != 0;
  if (value == 0) {
    fog_ = {};
    if (!running) return false;
    controls_.FogGo(Press::Left);
    return true;
  }
  if (fog_.held && running) {  // the sender's repeat: still held
    fog_.last = t;
    return false;
  }
  if (fog_.held) fog_ = {false, true, fog_.since, t};  // a run-once program ended: no second run by repeats
  // While the hold is spent, presses only count as repeats; CheckHeld clears spent once they have
  // stayed away for kFogHoldMs.
  if (fog_.spent) {
    fog_.last = t;
    return false;
  }
  fog_.held = false;
  // Started at the console: the console's own Go ends it, not the network's silence.
  if (running) return false;
  // Presses Go once, then holds only if the fog really runs.
  controls_.FogGo(Press::Left);
  if (con.FogRunning.load() == 0) return false;  // fog off, not patched, or Standby
  fog_.held = true;
  fog_.since = fog_.last = t;
  return true;
}

// First lets a spent hold expire once the sender has been silent for kFogHoldMs, so a later press
// may start the fog again.
bool RemoteConsole::CheckHeld() {
  auto& con = show_.Console;
  const std::int64_t t = Now();
  if (fog_.spent && t - fog_.last > kFogHoldMs) fog_.spent = false;
  if (!fog_.held) return false;
  if (con.FogRunning.load() == 0) {  // ended by itself, by Standby or at the console: repeats do not restart it
    fog_.held = false;
    fog_.spent = true;
    return false;
  }
  // Two ways to release: silence longer than kFogHoldMs (a press at 0 ms that is never repeated
  // goes at the first check after 1000 ms), or running for the work-time limit. Only the limit
  // leaves the hold spent, so a sender that keeps repeating cannot start the fog again at once.
  const bool silent = t - fog_.last > kFogHoldMs;
  const bool tooLong = t - fog_.since >= FogHoldLimitMs();
  if (!silent && !tooLong) return false;
  fog_.held = false;
  fog_.spent = !silent;
  // The same Go press ApplyFog uses to stop a running fog.
  controls_.FogGo(Press::Left);
  if (changed) changed();
  return true;
}

// Button views run 1..kFunctionButtons and groups 1..3, while the state's arrays start at 0, hence
// b - 1 and g - 1. Captions become UTF-8 here, as JsonString needs. Without a tempo hook, bpm10 is
// 0.
RemoteState RemoteConsole::State() const {
  RemoteState s;
  const auto& con = show_.Console;
  s.bank = memories_.CurrentBank;
  for (int b = 1; b <= kFunctionButtons; ++b) {
    const FunctionButtonView& v = memories_.Buttons[b];
    s.names[static_cast<std::size_t>(b - 1)] = Cp1252ToUtf8(v.caption);
    s.looks[static_cast<std::size_t>(b - 1)] = v.look;
  }
  s.standby = con.StandbyOn != 0;
  s.blackout = con.BlackoutOn != 0;
  for (int g = 1; g <= 3; ++g) {
    s.master[static_cast<std::size_t>(g - 1)] = con.GroupMaster[g];
    s.groupOn[static_cast<std::size_t>(g - 1)] = con.GroupOn[g] != 0;
  }
  s.bpm10 = tempo ? tempo() : 0;
  s.fogActive = con.FogActive != 0;
  s.fogRunning = con.FogRunning.load() != 0;
  return s;
}

// Draws each digit from std::random_device. The length is clamped to 6..12, so NewRemotePin(3)
// gives six digits and NewRemotePin(20) twelve.
std::string NewRemotePin(int digits) {
  std::random_device rd;
  std::uniform_int_distribution<int> digit(0, 9);
  std::string pin;
  for (int i = 0; i < std::clamp(digits, 6, 12); ++i) pin += static_cast<char>('0' + digit(rd));
  return pin;
}

// Accepts exactly the lengths NewRemotePin can produce.
bool ValidRemotePin(const std::string& pin) {
  return pin.size() >= 6 && pin.size() <= 12 && std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsLocalNetworkAddress(std::uint32_t a) {
  const auto in = [a](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  return in(0x7F000000, 8) || in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) ||
         in(0xA9FE0000, 16);
}

bool IsLocalNetworkAddress(const std::array<std::uint8_t, 16>& b) {
  static constexpr std::array<std::uint8_t, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if (b == loopback) return true;
  // An IPv4-mapped address (ten zero bytes, then FF FF) is judged by its last four bytes as IPv4.
  if (std::all_of(b.begin(), b.begin() + 10, [](std::uint8_t x) { return x == 0; }) && b[10] == 0xFF &&
      b[11] == 0xFF)
    return IsLocalNetworkAddress(Be32(b.data() + 12));
  if ((b[0] & 0xFE) == 0xFC) return true;                  // fc00::/7
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return true;  // fe80::/10
  return false;
}

// A stored PIN that is not valid never matches, so such a gate never opens. Lengths that differ
// return at once; only the digits are compared in fixed time.
bool PinGate::Right(const std::string& pin) const {
  // Compare every digit, so the time taken tells nothing.
  if (!ValidRemotePin(pin_) || pin.size() != pin_.size()) return false;
  // ORs together the XOR of each pair of digits, so a single differing digit leaves diff non-zero,
  // and there is no early exit.
  unsigned diff = 0;
  for (std::size_t i = 0; i < pin.size(); ++i) diff |= static_cast<unsigned>(pin[i] ^ pin_[i]);
  return diff == 0;
}

// The order matters. A locked gate answers first; then old entries are dropped, a new address is
// refused once kAddresses are tracked, an address still in backoff waits, and only then is the PIN
// compared. waitMs is set only for Wait and for a counted wrong PIN.
PinGate::Result PinGate::Try(const std::string& from, const std::string& pin, std::int64_t nowMs,
                             std::int64_t* waitMs, bool signedIn) {
  constexpr std::int64_t kMinute = 60000;
  if (waitMs) *waitMs = 0;
  if (locked_) {
    // Guesses no longer count nor cost anything: the gate stays shut whatever they send.
    if (!signedIn || !Right(pin)) return Result::Locked;
    // Unlocking clears the minute window and this address's backoff, but not wrongTotal_ or the
    // entries of other addresses.
    locked_ = false;
    recentWrong_.clear();
    tries_.erase(from);
    return Result::Ok;
  }
  // An address is forgotten only a quarter of an hour after its last wrong PIN, never to make room.
  std::erase_if(tries_, [nowMs](const auto& e) { return nowMs - e.second.lastMs > 15 * kMinute && e.second.nextMs <= nowMs; });
  auto it = tries_.find(from);
  // When the table is full, a new address is told to wait a second rather than pushing anyone out.
  if (it == tries_.end() && tries_.size() >= kAddresses) {
    if (waitMs) *waitMs = 1000;
    return Result::Wait;
  }
  if (it != tries_.end() && nowMs < it->second.nextMs) {
    if (waitMs) *waitMs = it->second.nextMs - nowMs;
    return Result::Wait;
  }
  if (Right(pin)) {
    if (it != tries_.end()) tries_.erase(it);
    return Result::Ok;
  }
  ++wrongTotal_;
  // Keeps only the wrong PINs of the last 60 s and adds this one; the lock looks at this sliding
  // window.
  std::erase_if(recentWrong_, [nowMs](std::int64_t t) { return nowMs - t >= kMinute; });
  recentWrong_.push_back(nowMs);
  Tries& t = tries_[from];
  // The count stops at 7, so the delay runs 1, 2, 4, 8, 16, 32 s and then stays at 60 s, since the
  // seventh wrong PIN's 64 s is capped at 60.
  t.wrong = std::min(t.wrong + 1, 7);
  t.lastMs = nowMs;
  const std::int64_t delay = std::min<std::int64_t>(60000, 1000LL << (t.wrong - 1));
  t.nextMs = nowMs + delay;
  if (waitMs) *waitMs = delay;
  // The tenth wrong PIN within a minute, from any mix of addresses, locks the gate and returns
  // Locked instead of Wrong. The address's backoff has already been recorded by then.
  if (static_cast<int>(recentWrong_.size()) >= kWrongPerMinute) {
    locked_ = true;
    return Result::Locked;
  }
  return Result::Wrong;
}

}  // namespace vdj
