// Windows-1252 <-> UTF-8; 0x80..0x9F map to the typographic characters, five of them unassigned.
#include "storage/text_1252.h"

#include <cstdint>

namespace vdj {
namespace {

// Code points of 0x80..0x9F; 0 = unassigned (kept as the C1 control of the same value).
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes only one- to three-byte forms; callers here pass a byte value or a kHigh entry, e.g. 0xE9
// becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

int ToCp1252(char32_t c) {
  // Code points below 0x80 and from 0xA0 to 0xFF equal their Windows-1252 byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c && c != 0) return 0x80 + i;
  // A C1 control whose slot is unassigned maps to its own byte, the same way Cp1252ToUtf8 reads
  // that byte, so it round-trips.
  if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] == 0) return static_cast<int>(c);
  return -1;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  // A lower bound only: bytes from 0x80 up need two or three UTF-8 bytes.
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t c = b;
    // Unassigned slots and all other bytes are taken as the code point of the same value.
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) c = kHigh[b - 0x80];
    AppendUtf8(out, c);
  }
  return out;
}

namespace {

// Decodes `text`; false at the first malformed sequence or character without a Windows-1252 form
// when `strict`, else those become '?'.
bool Encode1252(std::string_view text, bool strict, std::string& out) {
  out.clear();
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c = 0;
    std::size_t n = 0;
    // The lead byte fixes the sequence length and its payload bits; any other lead, such as a
    // stray continuation byte, leaves n at 0 and fails.
    if (b < 0x80) {
      c = b, n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, n = 4;
    }
    // A sequence cut off by the end of the text fails.
    bool ok = n > 0 && i + n <= text.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      const auto cb = static_cast<unsigned char>(text[i + k]);
      // Every following byte must have the form 10xxxxxx.
      if ((cb & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms and surrogates are malformed too.
    if (ok && ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
               (c >= 0xD800 && c <= 0xDFFF)))
      ok = false;
    if (!ok) {
      if (strict) return false;
      out.push_back('?');
      // A non-strict failure skips only the lead byte, so decoding resumes at the next one; e.g. a
      // lone trailing C3 becomes one '?'.
      ++i;
      continue;
    }
    const int m = ToCp1252(c);
    if (m < 0 && strict) return false;
    // A well-formed character without a Windows-1252 form, such as any four-byte one, becomes a
    // single '?' for all its bytes.
    out.push_back(m < 0 ? '?' : static_cast<char>(m));
    i += n;
  }
  return true;
}

}  // namespace

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  // The result is ignored because non-strict decoding never returns false.
  Encode1252(text, false, out);
  return out;
}

std::optional<std::string> Utf8ToCp1252Exact(std::string_view text) {
  std::string out;
  if (!Encode1252(text, true, out)) return std::nullopt;
  return out;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Same length and validity rules as Encode1252, without conversion.
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto cb = static_cast<unsigned char>(text[i + k]);
      if ((cb & 0xC0) != 0x80) return false;
      c = (c << 6) | (cb & 0x3F);
    }
    // E.g. C0 80 encodes 0 in two bytes and is refused as overlong; ED A0 80 is a surrogate and
    // refused.
    if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

std::string EncodeSystemName(std::string_view utf8) {
  // A name with no exact Windows-1252 form is kept as its UTF-8 bytes unchanged.
  return Utf8ToCp1252Exact(utf8).value_or(std::string(utf8));
}

std::string DecodeSystemName(std::string_view stored) {
  // Bytes that form valid UTF-8 are taken as UTF-8, anything else as Windows-1252; ASCII names
  // read the same either way.
  return IsValidUtf8(stored) ? std::string(stored) : Cp1252ToUtf8(stored);
}

}  // namespace vdj
