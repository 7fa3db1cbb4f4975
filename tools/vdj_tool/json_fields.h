// Checked reads of fields from the JSON descriptions vdj-tool builds files from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vdjtool {

// Throws UsageError "where: what".
[[noreturn]] void Bad(const std::string& where, const std::string& what);

// A whole number in lo..hi (a boolean counts as 0/1); `def` when the key is missing.
long long Int(const nlohmann::json& j, const char* key, const std::string& where, long long lo, long long hi,
              long long def = 0);
// A text converted to Windows-1252, at most `max` bytes; nothing when the key is missing.
std::optional<std::string> OptText(const nlohmann::json& j, const char* key, const std::string& where,
                                   std::size_t max);
inline std::string TextField(const nlohmann::json& j, const char* key, const std::string& where, std::size_t max) {
  return OptText(j, key, where, max).value_or(std::string());
}
// A list; an empty one when the key is missing.
const nlohmann::json& List(const nlohmann::json& j, const char* key, const std::string& where);

}  // namespace vdjtool
