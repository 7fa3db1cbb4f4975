// Conversion between the Windows-1252 bytes of stored texts and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vdj {

std::string Cp1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold (and malformed UTF-8) become '?'.
std::string Utf8ToCp1252(std::string_view text);

}  // namespace vdj
