// Remote control of the live console from a phone page or OSC: commands, their decoding, the
// state a page shows, and the PIN gate. The network side lives in the window layer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_controls.h"
#include "console/function_memories.h"
#include "console/group_clocks.h"
#include "model/show.h"

namespace vdj {

inline constexpr int kDefaultRemotePort = 8080;
inline constexpr int kDefaultOscPort = 9000;

enum class RemoteAction { Function, Bank, Standby, Blackout, GroupMaster, GroupOn, Tap, FogGo };

// `value` < 0 toggles (Standby, Blackout, GroupOn); FogGo: 1 pressed, 0 released.
struct RemoteCommand {
  RemoteAction action = RemoteAction::Tap;
  int index = 0;  // function button 1..24, bank 1..5, group 1..3
  int value = -1;
  bool operator==(const RemoteCommand&) const = default;
};

// One line from the page: "function N", "bank N", "standby [0|1]", "blackout [0|1]",
// "master G V" (V 0..255), "group G [0|1]", "tap", "fog 1|0". Anything else: nothing.
std::optional<RemoteCommand> ParseRemoteLine(std::string_view line);

// One OSC argument: ints, floats, strings and the T/F/N/I types.
struct OscArg {
  char type = 'i';
  std::int32_t i = 0;
  float f = 0;
  std::string s;
};
struct OscMessage {
  std::string address;
  std::vector<OscArg> args;
};
// Decodes one datagram (a message or a bundle, bundles nested); a damaged packet gives no messages.
std::vector<OscMessage> DecodeOsc(const std::uint8_t* data, std::size_t size);
// Builds a datagram (tests and the benchmark's sender).
std::vector<std::uint8_t> EncodeOsc(const OscMessage& m);
// /vdj/function/N, /vdj/bank/N, /vdj/standby, /vdj/blackout, /vdj/group/N/master, /vdj/group/N/on,
// /vdj/tap, /vdj/fog/go. A release (argument 0) of a key does nothing, except for fog Go.
std::optional<RemoteCommand> CommandFromOsc(const OscMessage& m);

// What every page shows.
struct RemoteState {
  int bank = 1;
  std::array<std::string, kFunctionButtons> names;  // UTF-8
  std::array<FunctionLook, kFunctionButtons> looks{};
  bool standby = true, blackout = false;
  std::array<int, 3> master{255, 255, 255};
  std::array<bool, 3> groupOn{};
  int bpm10 = 1200;
  bool fogActive = false, fogRunning = false;
};
std::string RemoteStateJson(const RemoteState& s);

// Applies commands through the console's own operations.
//
// A fog Go from the network is held only while its sender keeps repeating it: a phone that drops off
// the network or an OSC sender that never sends the release must not leave the fog machine running.
class RemoteConsole {
 public:
  RemoteConsole(Show& show, ConsoleControls& controls, FunctionMemories& memories, GroupClocks& clocks)
      : show_(show), controls_(controls), memories_(memories), clocks_(clocks) {}

  std::function<void()> tap;             // the beat manager's tap
  std::function<int()> tempo;            // the beat manager's tempo, BPM x 10
  std::function<void(int g)> groupOn;    // the console window's group on/off
  std::function<void()> changed;         // redraw the console's controls
  std::function<std::int64_t()> now;     // milliseconds of a steady clock; the system's when unset

  // A network fog Go not repeated within this is released.
  static constexpr std::int64_t kFogHoldMs = 1000;

  // False when the command was out of range or ignored.
  bool Apply(const RemoteCommand& c);
  // Several at once, redrawing the console once at the end; the number that acted.
  int Apply(const std::vector<RemoteCommand>& commands);
  RemoteState State() const;

  // Run often (every 100 ms) while the page or OSC is on: releases a network fog Go that was not
  // repeated in time, or that ran for the fog program's work time. True when it released one.
  bool CheckHeld();
  // The longest a network fog Go may run with the current fog program: its work time.
  std::int64_t FogHoldLimitMs() const;

 private:
  std::int64_t Now() const;
  bool ApplyFog(int value);

  // The network's own fog Go: when it began, when it was last repeated; after the work-time limit
  // a still-repeating sender must release (or pause) before it may start the fog again.
  struct FogHold {
    bool held = false;
    bool spent = false;
    std::int64_t since = 0, last = 0;
  } fog_;
  Show& show_;
  ConsoleControls& controls_;
  FunctionMemories& memories_;
  GroupClocks& clocks_;
};

// Digits from the system's random source (six unless more are asked for).
std::string NewRemotePin(int digits = 6);
// Six to twelve digits: a longer PIN may be written into the settings.
bool ValidRemotePin(const std::string& pin);
// Loopback, private (10/8, 172.16/12, 192.168/16), link-local, IPv6 unique local; IPv4-mapped too.
bool IsLocalNetworkAddress(const std::array<std::uint8_t, 16>& ipv6);
bool IsLocalNetworkAddress(std::uint32_t ipv4);

// Wrong PINs from one address wait 1, 2, 4 ... 60 s before the next try; a right PIN clears it.
// Over all addresses together at most kWrongPerMinute wrong PINs a minute: then the gate locks, and
// only the right PIN from a page that is signed in already, or a new gate (a new PIN), opens it.
class PinGate {
 public:
  enum class Result { Ok, Wrong, Wait, Locked };
  static constexpr int kWrongPerMinute = 10;
  static constexpr std::size_t kAddresses = 4096;

  explicit PinGate(std::string pin) : pin_(std::move(pin)) {}
  Result Try(const std::string& from, const std::string& pin, std::int64_t nowMs, std::int64_t* waitMs = nullptr,
             bool signedIn = false);
  bool Locked() const { return locked_; }
  int WrongTotal() const { return wrongTotal_; }

 private:
  struct Tries {
    int wrong = 0;
    std::int64_t nextMs = 0, lastMs = 0;
  };
  bool Right(const std::string& pin) const;

  std::string pin_;
  std::map<std::string, Tries> tries_;
  std::vector<std::int64_t> recentWrong_;  // times of the wrong PINs of the last minute
  bool locked_ = false;
  int wrongTotal_ = 0;
};

}  // namespace vdj
