// vdj-tool tempo: join the Link session on the local network and print its beats.
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "link/link_session.h"
#include "subcommand.h"

namespace vdjtool {
namespace {

// Printed by RunTempo when the first argument is --help or -h, or when no arguments are given.
constexpr const char* kHelp =
    R"(usage: vdj-tool tempo --link [--seconds N] [--bpm B]

Joins the Link session on the local network without a window and prints one
JSON line per beat: {"t": seconds since joining, "bpm": B, "beat": b, "peers": P}.
--seconds N  stop after N seconds (default: run until stopped)
--bpm B      publish tempo B (20..999) to the session instead of only following
)";

// The whole text must be one finite number in lo..hi: std::stod throws on empty or non-numeric
// text, and `used` catches trailing characters, so "120x" parses 120 with used 3 of 4 and is
// rejected. Every failure ends in the same UsageError, with the bounds printed as whole numbers,
// for example "--bpm must be a number 20..999, not '120x'".
double Number(const std::string& opt, const std::string& v, double lo, double hi) {
  try {
    std::size_t used = 0;
    const double d = std::stod(v, &used);
    if (used == v.size() && std::isfinite(d) && d >= lo && d <= hi) return d;
  } catch (const std::exception&) {
  }
  throw UsageError{opt + " must be a number " + std::to_string(static_cast<int>(lo)) + ".." +
                   std::to_string(static_cast<int>(hi)) + ", not '" + v + "'"};
}

// With no arguments it prints the help and returns 2; an explicit --help or -h returns 0.
int RunTempo(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kHelp;
    return args.empty() ? 2 : 0;
  }
  bool link = false;
  double seconds = 0, bpm = 0;
  // A value option takes the next argument with it, so "--bpm" as the last argument has no value
  // and lands in the error branch.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--link") {
      link = true;
    } else if ((a == "--seconds" || a == "--bpm") && i + 1 < args.size()) {
      if (a == "--seconds")
        seconds = Number(a, args[++i], 0, 1e6);
      else
        bpm = Number(a, args[++i], 20, 999);
    } else {
      throw UsageError{"unknown or incomplete option '" + a + "' (see --help)"};
    }
  }
  if (!link) throw UsageError{"tempo needs --link (see --help)"};

  vdj::LinkSession session;
  // With no --bpm the session is joined at 120.
  session.Join(bpm > 0 ? bpm : 120.0);
  const std::int64_t start = session.NowMicros();
  // Times are in microseconds, so --seconds 2.5 gives end = start + 2,500,000; with no limit, end
  // is INT64_MAX and the loop below never reaches it.
  const std::int64_t end = seconds > 0 ? start + static_cast<std::int64_t>(seconds * 1e6) : INT64_MAX;
  // A target that has already passed returns at once.
  auto sleepUntil = [&](std::int64_t t) {
    const std::int64_t d = t - session.NowMicros();
    if (d > 0) std::this_thread::sleep_for(std::chrono::microseconds(d));
  };
  // Polls every 5 ms until the session is ready; if the deadline comes first the command ends with
  // 0 and prints nothing.
  while (!session.Ready()) {
    if (session.NowMicros() >= end) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (bpm > 0) session.PublishTempo(bpm);
  bool metPeer = false;
  for (;;) {
    double beat = 0, tempo = 0;
    std::int64_t at = 0;
    // The next whole beat follows from the current beat position: 7.3 gives 8.
    if (!session.BeatAt(session.NowMicros(), beat, tempo)) return 1;
    const double next = std::floor(beat) + 1;
    if (!session.TimeAtBeat(next, at)) return 1;
    // A beat after the deadline is not printed; the command sleeps until the deadline and ends
    // with 0, so it lasts the requested time.
    if (at > end) {
      sleepUntil(end);
      return 0;
    }
    sleepUntil(at);
    // A session we meet keeps its tempo unless ours is committed after meeting it.
    const int peers = session.Peers();
    if (bpm > 0 && peers > 0 && !metPeer) session.PublishTempo(bpm);
    // metPeer stays true once set, so the republish above happens only at the first beat where
    // peers are seen.
    metPeer = metPeer || peers > 0;
    // Reads the tempo again at the beat time, so the printed bpm includes any tempo just
    // published; the return value is not checked here.
    session.BeatAt(at, beat, tempo);
    nlohmann::ordered_json line;
    // Microseconds are divided by 1e3 and rounded to whole milliseconds, then divided again:
    // 1,234,567 µs becomes 1235 ms and prints as 1.235.
    line["t"] = std::round((at - start) / 1e3) / 1e3;
    line["bpm"] = std::round(tempo * 1000) / 1000;
    line["beat"] = static_cast<std::int64_t>(std::llround(next));
    line["peers"] = peers;
    // std::endl flushes, so a reader sees each beat as it happens.
    std::cout << line.dump() << std::endl;
  }
}

// Adds the subcommand to the registry during static initialisation, before main runs.
const Register reg("tempo", "join the Link session and print its tempo and beats", RunTempo);

}  // namespace
}  // namespace vdjtool
