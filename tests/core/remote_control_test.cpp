// The remote page's and OSC's commands, the OSC decoder, the state pages show, the PIN gate, address rule.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "console/console_controls.h"
#include "console/function_memories.h"
#include "console/group_clocks.h"
#include "console/remote_control.h"
#include "console/startup.h"
#include "editor/program_editor.h"
#include "storage/settings.h"

using namespace vdj;
using A = RemoteAction;

namespace {

// A RemoteCommand is {action, index, value}, and a value of -1 means none was given, so on/off
// actions toggle. Function numbers run from 1 to 24, banks reach 5, master groups reach 3 with
// values from 0 to 255, and on/off takes exactly 0 or 1. "4294967297" is 2^32+1, which would wrap
// to 1 in 32 bits, so refusing it shows that big numbers are not truncated. Signs, hex, trailing
// letters, extra words, "tap" with an argument and unknown words such as "save" are all refused.
TEST(RemoteLine, CommandsAndRefusals) {
  const struct {
    const char* line;
    std::optional<RemoteCommand> want;
  } cases[] = {
      {"function 1", RemoteCommand{A::Function, 1, -1}},
      {"function 24", RemoteCommand{A::Function, 24, -1}},
      {"function 25", std::nullopt},
      {"function 0", std::nullopt},
      {"function", std::nullopt},
      {"function 3 4", std::nullopt},
      {"bank 5", RemoteCommand{A::Bank, 5, -1}},
      {"bank 6", std::nullopt},
      {"standby", RemoteCommand{A::Standby, 0, -1}},
      {"standby 0", RemoteCommand{A::Standby, 0, 0}},
      {"blackout 1", RemoteCommand{A::Blackout, 0, 1}},
      {"blackout 2", std::nullopt},
      {"master 2 200", RemoteCommand{A::GroupMaster, 2, 200}},
      {"master 2 256", std::nullopt},
      {"master 4 10", std::nullopt},
      {"master 1 -1", std::nullopt},
      {"group 3", RemoteCommand{A::GroupOn, 3, -1}},
      {"group 3 1", RemoteCommand{A::GroupOn, 3, 1}},
      {"tap", RemoteCommand{A::Tap, 0, -1}},
      {"tap 1", std::nullopt},
      {"fog 1", RemoteCommand{A::FogGo, 0, 1}},
      {"fog 0", RemoteCommand{A::FogGo, 0, 0}},
      {"fog", std::nullopt},
      {"function 1x", std::nullopt},
      // On/off takes 0 or 1 only: a sign or a big number is refused, never read as "toggle".
      {"standby -1", std::nullopt},
      {"blackout -1", std::nullopt},
      {"group 2 -1", std::nullopt},
      {"fog -1", std::nullopt},
      {"blackout 4294967297", std::nullopt},
      {"master 1 +5", std::nullopt},
      {"master 1 T", std::nullopt},
      {"master 1 0x10", std::nullopt},
      {"save /tmp/x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRemoteLine(c.line), c.want) << '"' << c.line << '"';
}

// OscArg is built as {type tag, int, float, string}, and only the field that matches the tag is
// filled.
OscMessage Msg(std::string address, std::vector<OscArg> args = {}) { return {std::move(address), std::move(args)}; }
OscArg I(int v) { return {'i', v, 0, {}}; }
OscArg F(float v) { return {'f', 0, v, {}}; }

// The OSC addresses give the same commands as text lines, with these rules for arguments. A push
// button counts only on press: no argument, 1 or 1.0 triggers, while 0 (the release) triggers
// nothing. Master takes an int from 0 to 255 as it is, or a float from 0 to 1 scaled to 255, so
// 0.5 gives 128. Out-of-range floats, NaN, negatives, booleans and strings are refused rather than
// clamped. Unlike the text line, "/vdj/fog/go" with no argument counts as a press.
TEST(Osc, AddressesGiveTheSameCommands) {
  const struct {
    OscMessage m;
    std::optional<RemoteCommand> want;
  } cases[] = {
      {Msg("/vdj/function/7"), RemoteCommand{A::Function, 7, -1}},
      {Msg("/vdj/function/7", {I(1)}), RemoteCommand{A::Function, 7, -1}},
      {Msg("/vdj/function/7", {F(1.0f)}), RemoteCommand{A::Function, 7, -1}},
      {Msg("/vdj/function/7", {I(0)}), std::nullopt},  // the release of a push button
      {Msg("/vdj/function/25"), std::nullopt},
      {Msg("/vdj/bank/2"), RemoteCommand{A::Bank, 2, -1}},
      {Msg("/vdj/standby"), RemoteCommand{A::Standby, 0, -1}},
      {Msg("/vdj/standby", {I(0)}), RemoteCommand{A::Standby, 0, 0}},
      {Msg("/vdj/blackout", {{'T', 0, 0, {}}}), RemoteCommand{A::Blackout, 0, 1}},
      {Msg("/vdj/group/2/master", {I(128)}), RemoteCommand{A::GroupMaster, 2, 128}},
      {Msg("/vdj/group/2/master", {F(0.5f)}), RemoteCommand{A::GroupMaster, 2, 128}},
      {Msg("/vdj/group/2/master", {F(3.0f)}), std::nullopt},  // not a proper value: refused, not clamped
      {Msg("/vdj/group/2/master", {I(900)}), std::nullopt},
      {Msg("/vdj/group/2/master", {I(255)}), RemoteCommand{A::GroupMaster, 2, 255}},
      {Msg("/vdj/group/2/master", {F(0.0f)}), RemoteCommand{A::GroupMaster, 2, 0}},
      {Msg("/vdj/group/2/master", {I(-1)}), std::nullopt},
      {Msg("/vdj/group/2/master", {F(-0.5f)}), std::nullopt},
      {Msg("/vdj/group/2/master", {F(std::nanf(""))}), std::nullopt},
      {Msg("/vdj/group/2/master", {{'T', 0, 0, {}}}), std::nullopt},
      {Msg("/vdj/group/2/master", {{'s', 0, 0, "128"}}), std::nullopt},
      {Msg("/vdj/group/2/master"), std::nullopt},
      {Msg("/vdj/group/4/master", {I(1)}), std::nullopt},
      {Msg("/vdj/group/1/on", {I(1)}), RemoteCommand{A::GroupOn, 1, 1}},
      {Msg("/vdj/group/1/on"), RemoteCommand{A::GroupOn, 1, -1}},
      // On/off and keys take none, 0/1, 0.0/1.0, T/F; anything else is refused, never a toggle.
      {Msg("/vdj/group/1/on", {I(-1)}), std::nullopt},
      {Msg("/vdj/group/1/on", {I(2)}), std::nullopt},
      {Msg("/vdj/blackout", {I(-7)}), std::nullopt},
      {Msg("/vdj/blackout", {I(2147483647)}), std::nullopt},
      {Msg("/vdj/standby", {F(0.5f)}), std::nullopt},
      {Msg("/vdj/standby", {{'F', 0, 0, {}}}), RemoteCommand{A::Standby, 0, 0}},
      {Msg("/vdj/standby", {{'s', 0, 0, "1"}}), std::nullopt},
      {Msg("/vdj/function/7", {I(5)}), std::nullopt},
      {Msg("/vdj/bank/2", {I(-1)}), std::nullopt},
      {Msg("/vdj/fog/go", {I(3)}), std::nullopt},
      {Msg("/vdj/fog/go", {{'T', 0, 0, {}}}), RemoteCommand{A::FogGo, 0, 1}},
      {Msg("/vdj/tap"), RemoteCommand{A::Tap, 0, -1}},
      {Msg("/vdj/tap", {I(0)}), std::nullopt},
      {Msg("/vdj/fog/go", {I(1)}), RemoteCommand{A::FogGo, 0, 1}},
      {Msg("/vdj/fog/go", {I(0)}), RemoteCommand{A::FogGo, 0, 0}},
      {Msg("/vdj/fog/go"), RemoteCommand{A::FogGo, 0, 1}},
      {Msg("/other/function/1"), std::nullopt},
      {Msg("/vdj/function/1/extra"), std::nullopt},
  };
  for (const auto& c : cases) {
    // Through the wire form, so encoder and decoder are checked with every case.
    const auto bytes = EncodeOsc(c.m);
    const auto decoded = DecodeOsc(bytes.data(), bytes.size());
    ASSERT_EQ(decoded.size(), 1u) << c.m.address;
    EXPECT_EQ(CommandFromOsc(decoded[0]), c.want) << c.m.address;
  }
}

TEST(Osc, BundlesAndDamagedPackets) {
  // A bundle of two messages, one nested in a second bundle.
  auto one = EncodeOsc(Msg("/vdj/function/2", {I(1)}));
  auto two = EncodeOsc(Msg("/vdj/group/3/master", {F(1.0f)}));
  // Builds an OSC bundle by hand. The header is "#bundle" and its NUL, then an 8-byte time tag of
  // 1, then each element with its size in front as a big-endian 32-bit number. Nesting a bundle
  // inside a bundle checks that the decoder flattens elements in order.
  auto bundle = [](std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> b = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (auto& p : parts) {
      const auto n = static_cast<std::uint32_t>(p.size());
      b.insert(b.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
      b.insert(b.end(), p.begin(), p.end());
    }
    return b;
  };
  const auto nested = bundle({one, bundle({two})});
  const auto msgs = DecodeOsc(nested.data(), nested.size());
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].address, "/vdj/function/2");
  EXPECT_EQ(msgs[1].args.at(0).f, 1.0f);

  auto s = EncodeOsc(Msg("/vdj/x", {{'s', 0, 0, "abc"}, I(5)}));
  auto sm = DecodeOsc(s.data(), s.size());
  ASSERT_EQ(sm.size(), 1u);
  EXPECT_EQ(sm[0].args.at(0).s, "abc");
  EXPECT_EQ(sm[0].args.at(1).i, 5);

  // Cut short, wrong length in a bundle, no NUL, unknown type, not an address: nothing, and no crash.
  std::vector<std::vector<std::uint8_t>> bad = {
      {one.begin(), one.end() - 4},
      {'/', 'v', 'd', 'j'},
      {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7f, 0, 0, 0},
      EncodeOsc(Msg("/vdj/tap", {{'b', 0, 0, {}}})),
      EncodeOsc(Msg("vdj/tap")),
      {},
  };
  for (const auto& b : bad) EXPECT_TRUE(DecodeOsc(b.data(), b.size()).empty());
}

// Counts fog starts and stops, so a test can check that the interval program was driven once each
// way.
class FakeFog : public FogIntervalSeam {
 public:
  void Start(int, int, int) override { ++starts; }
  void Stop() override { ++stops; }
  int starts = 0, stops = 0;
};

// Takes the group clocks' timer calls and does nothing with them, so no clock runs during the
// tests.
class NoClock : public GroupClockDriver {
  void SetClockInterval(int, int) override {}
  void SetClockRunning(int, bool) override {}
};

class RemoteConsoleTest : public ::testing::Test {
 protected:
  // The order matters. The project and library exist before startup runs. The clock driver is set
  // before the clocks are created, and the memories get their editor before Create. The remote
  // console is built last, over the parts it drives. The callbacks count taps and redraws, and
  // give a fixed tempo that State() reports unchanged.
  void SetUp() override {
    show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    clocks = std::make_unique<GroupClocks>(*show);
    clocks->driver = &driver;
    clocks->Create();
    editor = std::make_unique<ProgramEditor>(*show, 1);
    mem = std::make_unique<FunctionMemories>(*show, *clocks);
    mem->editor = editor.get();
    mem->Create();
    controls = std::make_unique<ConsoleControls>(*show);
    controls->fog = &fog;
    remote = std::make_unique<RemoteConsole>(*show, *controls, *mem, *clocks);
    remote->tap = [this] { ++taps; };
    remote->tempo = [] { return 1285; };
    remote->changed = [this] { ++redraws; };
  }
  ConsoleState& Con() { return show->Console; }

  std::unique_ptr<Show> show;
  NoClock driver;
  FakeFog fog;
  std::unique_ptr<GroupClocks> clocks;
  std::unique_ptr<ProgramEditor> editor;
  std::unique_ptr<FunctionMemories> mem;
  std::unique_ptr<ConsoleControls> controls;
  std::unique_ptr<RemoteConsole> remote;
  int taps = 0, redraws = 0;
};

TEST_F(RemoteConsoleTest, ActionsGoThroughTheConsoleOperations) {
  // Store a function on bank 2 button 5 with master 100, then change the live value and recall it.
  ASSERT_TRUE(remote->Apply({A::Bank, 2, -1}));
  EXPECT_EQ(mem->CurrentBank, 2);
  Con().GroupMaster[1] = 100;
  mem->Store(5);
  // Byte E4 is a-umlaut in Windows-1252. The page state must carry it as the UTF-8 pair C3 A4.
  ASSERT_TRUE(mem->Rename(5, "Intro \xE4"));  // Windows-1252 a-umlaut
  ASSERT_TRUE(remote->Apply({A::GroupMaster, 1, 30}));
  EXPECT_EQ(Con().GroupMaster[1], 30);
  ASSERT_TRUE(remote->Apply({A::Function, 5, -1}));
  // Recalling button 5 overrides the master of 30 set through the remote with the stored 100, and
  // shows the button as active ("live" in the JSON).
  EXPECT_EQ(Con().GroupMaster[1], 100) << "the recall restored the stored master";
  EXPECT_EQ(mem->Buttons[5].look, FunctionLook::Active);

  RemoteState st = remote->State();
  EXPECT_EQ(st.bank, 2);
  EXPECT_EQ(st.names[4], "Intro \xC3\xA4") << "names reach the page as UTF-8";
  EXPECT_EQ(st.looks[4], FunctionLook::Active);
  EXPECT_EQ(st.bpm10, 1285);
  const std::string json = RemoteStateJson(st);
  EXPECT_NE(json.find("{\"name\":\"Intro \xC3\xA4\",\"look\":\"live\"}"), std::string::npos) << json;
  EXPECT_NE(json.find("\"bank\":2"), std::string::npos);

  // Standby and blackout: no value toggles, a value sets (and a repeated one changes nothing).
  ASSERT_EQ(Con().StandbyOn, 1);
  EXPECT_TRUE(remote->Apply({A::Standby, 0, 0}));
  EXPECT_EQ(Con().StandbyOn, 0);
  EXPECT_FALSE(remote->Apply({A::Standby, 0, 0}));
  EXPECT_EQ(Con().StandbyOn, 0);
  EXPECT_TRUE(remote->Apply({A::Standby, 0, -1}));
  EXPECT_EQ(Con().StandbyOn, 1);
  remote->Apply({A::Standby, 0, 0});
  EXPECT_TRUE(remote->Apply({A::Blackout, 0, 1}));
  EXPECT_EQ(Con().BlackoutOn, 1);
  EXPECT_TRUE(remote->Apply({A::Blackout, 0, -1}));
  EXPECT_EQ(Con().BlackoutOn, 0);

  const int before = Con().GroupOn[2];
  EXPECT_TRUE(remote->Apply({A::GroupOn, 2, -1}));
  EXPECT_NE(Con().GroupOn[2], before);
  // Setting group 2 to the state it already has changes nothing and returns false.
  EXPECT_FALSE(remote->Apply({A::GroupOn, 2, Con().GroupOn[2]}));

  remote->Apply({A::Tap, 0, -1});
  EXPECT_EQ(taps, 1);

  // Fog Go runs while held: press starts the interval program, release stops it.
  Con().FogActive = 1;
  EXPECT_TRUE(remote->Apply({A::FogGo, 0, 1}));
  EXPECT_EQ(Con().FogRunning.load(), 1);
  EXPECT_FALSE(remote->Apply({A::FogGo, 0, 1})) << "a second press does not stop it";
  EXPECT_TRUE(remote->Apply({A::FogGo, 0, 0}));
  EXPECT_EQ(Con().FogRunning.load(), 0);
  EXPECT_EQ(fog.starts, 1);
  EXPECT_EQ(fog.stops, 1);

  // Out-of-range commands are refused by Apply as well as by the parser: function 30, and group 0
  // for master.
  EXPECT_FALSE(remote->Apply({A::Function, 30, -1}));
  EXPECT_FALSE(remote->Apply({A::GroupMaster, 0, 3}));
  EXPECT_GT(redraws, 0);
}

// Time comes from the injected clock. FogTimesA of 100 gives a hold limit of 10000 ms, so a
// network press keeps the fog running only while repeats arrive and only up to that limit.
TEST_F(RemoteConsoleTest, NetworkFogGoIsHeldOnlyWhileRepeated) {
  std::int64_t t = 0;
  remote->now = [&t] { return t; };
  Con().FogActive = 1;
  Con().StandbyOn = 0;
  Con().FogProgram = 1;
  show->Project().Fog.FogTimesA[1][2] = 100;  // work time 10 s
  ASSERT_EQ(remote->FogHoldLimitMs(), 10000);

  // A sender that vanishes after its press: released a second later.
  ASSERT_TRUE(remote->Apply({A::FogGo, 0, 1}));
  t = 900;
  EXPECT_FALSE(remote->CheckHeld());
  EXPECT_EQ(Con().FogRunning.load(), 1);
  t = 1100;
  EXPECT_TRUE(remote->CheckHeld());
  EXPECT_EQ(Con().FogRunning.load(), 0);
  EXPECT_EQ(fog.stops, 1);

  // A sender that repeats every 300 ms keeps it running, up to the program's work time.
  t = 5000;
  ASSERT_TRUE(remote->Apply({A::FogGo, 0, 1}));
  for (t = 5300; t < 15000; t += 300) {
    remote->Apply({A::FogGo, 0, 1});
    remote->CheckHeld();
    ASSERT_EQ(Con().FogRunning.load(), 1) << "still held at " << t;
  }
  t = 15000;
  EXPECT_TRUE(remote->CheckHeld()) << "the work time is over";
  EXPECT_EQ(Con().FogRunning.load(), 0);
  // Repeats of the same hold do not start it again; a release and a new press do.
  for (t = 15300; t < 17000; t += 300) {
    EXPECT_FALSE(remote->Apply({A::FogGo, 0, 1}));
    remote->CheckHeld();
  }
  EXPECT_EQ(Con().FogRunning.load(), 0);
  EXPECT_FALSE(remote->Apply({A::FogGo, 0, 0}));
  EXPECT_TRUE(remote->Apply({A::FogGo, 0, 1}));
  EXPECT_EQ(Con().FogRunning.load(), 1);
  EXPECT_TRUE(remote->Apply({A::FogGo, 0, 0}));
  EXPECT_EQ(Con().FogRunning.load(), 0);

  // A pause longer than the hold ends the spent hold too.
  for (t = 20000; t < 30000; t += 300) remote->Apply({A::FogGo, 0, 1});
  t = 30000;
  EXPECT_TRUE(remote->CheckHeld());
  t = 30300;
  remote->Apply({A::FogGo, 0, 1});
  EXPECT_EQ(Con().FogRunning.load(), 0) << "spent";
  t = 31500;
  remote->CheckHeld();
  EXPECT_TRUE(remote->Apply({A::FogGo, 0, 1})) << "after a second of silence a press starts it again";
  remote->Apply({A::FogGo, 0, 0});

  // Started at the console: the network's silence does not stop it.
  controls->FogGo(Press::Left);
  ASSERT_EQ(Con().FogRunning.load(), 1);
  t = 60000;
  EXPECT_FALSE(remote->CheckHeld());
  EXPECT_EQ(Con().FogRunning.load(), 1);
  controls->FogGo(Press::Left);

  // A run that ends by itself (a run-once program, Standby) is not started again by the repeats.
  t = 70000;
  ASSERT_TRUE(remote->Apply({A::FogGo, 0, 1}));
  // Clearing FogRunning stands in for a run that ends by itself, such as a run-once program or
  // standby. The following repeats must not restart it.
  Con().FogRunning = 0;
  t = 70300;
  remote->CheckHeld();
  EXPECT_FALSE(remote->Apply({A::FogGo, 0, 1}));
  EXPECT_EQ(Con().FogRunning.load(), 0);
}

TEST(RemotePin, MadeOfSixDigits) {
  // A new PIN has six digits by default or the length asked for. A valid PIN has 6 to 12 digits
  // and nothing else, so 5 or 13 digits, letters and spaces are refused. By default the remote
  // page and OSC are off, on port 8080.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(ValidRemotePin(NewRemotePin()));
  EXPECT_EQ(NewRemotePin().size(), 6u);
  EXPECT_EQ(NewRemotePin(10).size(), 10u);
  EXPECT_TRUE(ValidRemotePin("123456789012")) << "a longer PIN written into the settings";
  for (const char* bad : {"", "12345", "1234567890123", "12a456", " 12345"}) EXPECT_FALSE(ValidRemotePin(bad)) << bad;
  const SetupSettings defaults;
  EXPECT_FALSE(defaults.RemoteOn);
  EXPECT_FALSE(defaults.OscOn);
  EXPECT_EQ(defaults.RemotePort, 8080);
}

// The waits are kept per address. A first wrong PIN sets a 1000 ms wait. During a wait even the
// right PIN gets Wait, with the time left, here 500 ms. Another address is not held back. The next
// wrong try doubles the wait to 2000 ms.
TEST(RemotePin, WrongTriesWaitLongerEachTime) {
  PinGate gate("123456");
  std::int64_t wait = 0;
  EXPECT_EQ(gate.Try("a", "000000", 0, &wait), PinGate::Result::Wrong);
  EXPECT_EQ(wait, 1000);
  EXPECT_EQ(gate.Try("a", "123456", 500, &wait), PinGate::Result::Wait) << "even the right PIN waits";
  EXPECT_EQ(wait, 500);
  EXPECT_EQ(gate.Try("b", "123456", 500), PinGate::Result::Ok) << "another address does not wait";
  EXPECT_EQ(gate.Try("a", "111111", 1000, &wait), PinGate::Result::Wrong);
  EXPECT_EQ(wait, 2000);
  std::int64_t now = 3000;
  // Each wrong try comes just as the previous wait ends. After ten more, the wait stops growing at
  // 60000 ms.
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(gate.Try("a", "1", now, &wait), PinGate::Result::Wrong);
    now += wait;
  }
  EXPECT_EQ(wait, 60000) << "at most a minute";
  EXPECT_EQ(gate.Try("a", "123456", now), PinGate::Result::Ok);
  EXPECT_EQ(gate.Try("a", "000000", now, &wait), PinGate::Result::Wrong);
  // A right PIN clears the address's history, so the next wrong try waits 1000 ms again. An empty
  // PIN matches nothing, not even an empty try.
  EXPECT_EQ(wait, 1000) << "a right PIN starts again from one second";
  EXPECT_EQ(PinGate("").Try("c", "", 0), PinGate::Result::Wrong) << "no PIN set: nobody gets in";

}

// Every guess comes from a new address, one a millisecond apart. The gate counts all wrong tries
// together and locks on the kWrongPerMinute-th one, and that locking try itself counts as a wrong
// one.
TEST(RemotePin, GuessesFromManyAddressesLockTheGate) {
  // One sender per guess, a new address each time: the per-address waits never apply.
  PinGate gate("123456");
  std::int64_t now = 0;
  int wrong = 0;
  PinGate::Result r = PinGate::Result::Wrong;
  for (int i = 0; i < 5000 && r != PinGate::Result::Locked; ++i, now += 1) {
    r = gate.Try("127.0." + std::to_string(i / 250) + "." + std::to_string(i % 250), "000000", now);
    if (r == PinGate::Result::Wrong || r == PinGate::Result::Locked) ++wrong;
  }
  EXPECT_EQ(r, PinGate::Result::Locked);
  EXPECT_EQ(wrong, PinGate::kWrongPerMinute);
  EXPECT_TRUE(gate.Locked());
  // Locked: hours later, from any address, even the right PIN from a page without a session stays out.
  for (std::int64_t later : {now + 1, now + 3600000, now + 86400000}) {
    EXPECT_EQ(gate.Try("192.168.1.9", "123456", later), PinGate::Result::Locked);
    EXPECT_EQ(gate.Try("192.168.1.10", "000000", later), PinGate::Result::Locked);
  }
  EXPECT_EQ(gate.WrongTotal(), PinGate::kWrongPerMinute) << "guesses at a locked gate are not even counted";
  // The last argument marks a request from a signed-in page. Only such a request with the right
  // PIN opens the locked gate, and after that any address with the right PIN gets in.
  EXPECT_EQ(gate.Try("192.168.1.9", "654321", now + 10, nullptr, true), PinGate::Result::Locked)
      << "a signed-in page with a wrong PIN does not open it";
  EXPECT_EQ(gate.Try("192.168.1.9", "123456", now + 20, nullptr, true), PinGate::Result::Ok);
  EXPECT_FALSE(gate.Locked());
  EXPECT_EQ(gate.Try("192.168.1.11", "123456", now + 30), PinGate::Result::Ok);

  // Slow guessing below the limit is allowed: nine a minute for an hour never locks.
  PinGate slow("123456");
  for (int i = 0; i < 9 * 60; ++i)
    ASSERT_EQ(slow.Try("10.0.0." + std::to_string(i % 200), "000000", 1000000 + i * 6700), PinGate::Result::Wrong) << i;
}

TEST(RemoteAddress, OnlyTheLocalNetwork) {
  const struct {
    std::uint32_t ip;
    bool local;
  } v4[] = {{0x7F000001, true},  {0x0A010203, true},  {0xAC100001, true},  {0xAC1FFFFF, true}, {0xAC200001, false},
            {0xC0A80105, true},  {0xA9FE0101, true},  {0x08080808, false}, {0xC0A90001, false}, {0x0B000001, false}};
  for (const auto& c : v4) EXPECT_EQ(IsLocalNetworkAddress(c.ip), c.local) << std::hex << c.ip;
  using B = std::array<std::uint8_t, 16>;
  EXPECT_TRUE(IsLocalNetworkAddress(B{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(IsLocalNetworkAddress(B{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 168, 1, 2}));
  EXPECT_FALSE(IsLocalNetworkAddress(B{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 8, 8, 8, 8}));
  EXPECT_TRUE(IsLocalNetworkAddress(B{0xFD, 0x12}));
  EXPECT_TRUE(IsLocalNetworkAddress(B{0xFE, 0x80}));
  EXPECT_FALSE(IsLocalNetworkAddress(B{0x20, 0x01, 0x0d, 0xb8}));
}

}  // namespace
