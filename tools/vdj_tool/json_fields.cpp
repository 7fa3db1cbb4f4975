// Field readers shared by the device and project-folder descriptions.
#include "json_fields.h"

#include "storage/text_1252.h"
#include "subcommand.h"

namespace vdjtool {

using nlohmann::json;

// Always throws; the header declares it [[noreturn]] so callers need no return after it.
void Bad(const std::string& where, const std::string& what) { throw UsageError{where + ": " + what}; }

// A missing key returns def without any range check, and a boolean returns 0 or 1, also unchecked.
// A float such as 1.5 is rejected; with lo 1 and hi 32, the value 40 fails with "must be 1..32".
long long Int(const json& j, const char* key, const std::string& where, long long lo, long long hi, long long def) {
  if (!j.contains(key)) return def;
  const json& v = j[key];
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (!v.is_number_integer()) Bad(where, std::string(key) + " must be a whole number");
  const long long n = v.get<long long>();
  if (n < lo || n > hi) Bad(where, std::string(key) + " must be " + std::to_string(lo) + ".." + std::to_string(hi));
  return n;
}

// The length check comes after the Windows-1252 conversion, so max counts converted bytes: "é" is
// two UTF-8 bytes but one stored byte.
std::optional<std::string> OptText(const json& j, const char* key, const std::string& where, std::size_t max) {
  if (!j.contains(key)) return std::nullopt;
  if (!j[key].is_string()) Bad(where, std::string(key) + " must be a text");
  const std::string utf8 = j[key].get<std::string>();
  const auto stored = vdj::Utf8ToCp1252Exact(utf8);
  if (!stored) Bad(where, std::string(key) + " '" + utf8 + "' has characters the show files cannot hold (only Windows-1252 is possible)");
  const std::string& t = *stored;
  if (t.size() > max) Bad(where, std::string(key) + " is longer than " + std::to_string(max) + " characters");
  return t;
}

const json& List(const json& j, const char* key, const std::string& where) {
  // A static empty array, so the reference returned for a missing key stays valid after the call.
  static const json kEmpty = json::array();
  if (!j.contains(key)) return kEmpty;
  if (!j[key].is_array()) Bad(where, std::string(key) + " must be a list");
  return j[key];
}

}  // namespace vdjtool
