// Conversion between the Windows-1252 bytes of stored texts and UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vdj {

std::string Cp1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold (and malformed UTF-8) become '?'.
std::string Utf8ToCp1252(std::string_view text);
// The same, but nothing when a character has no Windows-1252 form or the UTF-8 is malformed,
// so a name is refused rather than stored broken.
std::optional<std::string> Utf8ToCp1252Exact(std::string_view text);
// Whether `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Names the system gives (MIDI devices) can hold any character. Stored in Windows-1252 when they
// have that form, else kept as UTF-8 rather than stored broken; read back by the same rule.
std::string EncodeSystemName(std::string_view utf8);
std::string DecodeSystemName(std::string_view stored);

}  // namespace vdj
