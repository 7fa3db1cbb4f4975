// Strict parsing of whole numbers and flags for vdj-tool arguments.
#include "tool_args.h"

#include <limits>

#include "storage/text_1252.h"
#include "subcommand.h"

namespace vdjtool {

namespace {
// Every failure ends in the same UsageError: stoll's own exceptions on non-numeric or overflowing
// text, and the thrown 0 for trailing characters or values outside lo..hi. stoll skips leading
// spaces and accepts a sign, so " -5" passes while "5 " fails.
long long ParseRange(const std::string& opt, const std::string& v, long long lo, long long hi) {
  try {
    std::size_t used = 0;
    const long long n = std::stoll(v, &used);
    if (used != v.size() || n < lo || n > hi) throw 0;
    return n;
  } catch (...) {
    throw UsageError{opt + " expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", not '" + v + "'"};
  }
}
}  // namespace

std::int32_t ParseInt32(const std::string& opt, const std::string& v) {
  // The int32 limits as the range mean the cast cannot change the value.
  return static_cast<std::int32_t>(
      ParseRange(opt, v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

int ParseIndex(const std::string& what, const std::string& v, int lo, int hi) {
  return static_cast<int>(ParseRange(what, v, lo, hi));
}

bool ParseFlag(const std::string& opt, const std::string& v) {
  // Only these two exact strings are accepted; "true", "01" and "" are errors.
  if (v == "0") return false;
  if (v == "1") return true;
  throw UsageError{opt + " expects 0 or 1, not '" + v + "'"};
}

std::string StoredText(const std::string& what, const std::string& utf8) {
  // Same conversion and message as OptText, for text given as an argument instead of a JSON field.
  if (auto t = vdj::Utf8ToCp1252Exact(utf8)) return *t;
  throw UsageError{what + " '" + utf8 + "' has characters the show files cannot hold (only Windows-1252 is possible)"};
}

}  // namespace vdjtool
