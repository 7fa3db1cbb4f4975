// vdj-tool figure: the Tilt/Pan points of a movement figure from the figure generator's formulas.
#include <iostream>
#include <random>

#include <nlohmann/json.hpp>

#include "editor/figure_generator.h"
#include "subcommand.h"
#include "tool_args.h"

namespace vdjtool {
namespace {

// Help text for the figure subcommand, printed on --help or -h.
constexpr const char* kHelp =
    R"(usage: vdj-tool figure TYPE U P1 P2 P3 P4 [--seed S]

Prints the points the figure generator writes into a program:
  {"N": n, "points": [[x, y], ...], "closing": [x, y] or null}
x is the Tilt value, y the Pan value of steps 1..N; "closing" is the point
types 3..9 write into step N + 1.
TYPE  0 sinus, 1 cosinus, 2 circle/ellypse, 3 swing cos, 4 swing xin, 5 loop,
      6 lissajous I, 7 lissajous II, 8 spirograph I, 9 Spirograph II, 10 random
U     point count, from the type's minimum (4, 3, 3, 1, 1, 2, 4, 4, 4, 4, 2) up to
      999; types 3 and 4 up to 249, type 5 up to 499, type 10 up to 998, so that
      no step beyond 999 is written.
P1..P4  the scroll bar positions; bars the type uses are limited to their ranges.
--seed  seed of the random points of type 10 (default: from the clock).
)";

// Any argument that is not an option is collected as a positional argument. An argument of '-'
// followed by a digit counts as positional, so negative bar positions such as -20 are not mistaken
// for options.
int RunFigure(const Args& args) {
  std::vector<std::string> pos;
  std::uint32_t seed = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (a == "--seed") {
      if (i + 1 >= args.size()) throw UsageError{"--seed needs a number"};
      // The seed is limited to 0..2147483647; 0 means no seed was given.
      seed = static_cast<std::uint32_t>(ParseIndex("--seed", args[++i], 0, 2147483647));
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
      throw UsageError{"unknown option '" + a + "' (see --help)"};
    } else {
      pos.push_back(a);
    }
  }
  if (pos.size() != 6) throw UsageError{"figure needs TYPE U P1 P2 P3 P4 (see --help)"};
  const int type = ParseIndex("TYPE", pos[0], 0, vdj::kFigureTypes - 1);
  const vdj::FigureTypeInfo* info = vdj::FigureType(type);
  // U's range depends on the type: its lower bound is the type's minU, its upper bound
  // FigureMaxU(type).
  const int u = ParseIndex("U for type " + pos[0], pos[1], info->minU, vdj::FigureMaxU(type));
  std::array<int, vdj::kFigureBars> p{};
  for (int k = 0; k < vdj::kFigureBars; ++k)
    p[k] = ParseIndex("P" + std::to_string(k + 1), pos[2 + k], -100000, 100000);

  // A seed of 0 falls back to std::random_device, so --seed 0 behaves like no seed at all.
  std::mt19937 rng(seed ? seed : std::random_device{}());
  const vdj::FigurePoints f = vdj::ComputeFigure(type, u, p, rng);
  // ordered_json keeps "N", "points" and "closing" in the order they are set, unlike plain json,
  // which sorts its keys.
  nlohmann::ordered_json points = nlohmann::ordered_json::array();
  for (const auto& pt : f.points) points.push_back({pt.x, pt.y});
  nlohmann::ordered_json out;
  out["N"] = f.N;
  out["points"] = std::move(points);
  // "closing" is null when ComputeFigure gives no closing point.
  out["closing"] = f.closing ? nlohmann::ordered_json{f.closing->x, f.closing->y} : nlohmann::ordered_json(nullptr);
  std::cout << out.dump() << "\n";
  return 0;
}

const Register reg("figure", "print the Tilt/Pan points of a figure of the figure generator", RunFigure);

}  // namespace
}  // namespace vdjtool
