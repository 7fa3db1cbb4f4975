// Number and flag arguments of the storage subcommands.
#pragma once

#include <cstdint>
#include <string>

namespace vdjtool {

// Throw UsageError naming the option when the text is not a whole number in range.
std::int32_t ParseInt32(const std::string& opt, const std::string& v);
int ParseIndex(const std::string& what, const std::string& v, int lo, int hi);
// "0" or "1".
bool ParseFlag(const std::string& opt, const std::string& v);
// A text for the show files (Windows-1252); UsageError when a character has no such form.
std::string StoredText(const std::string& what, const std::string& utf8);

}  // namespace vdjtool
