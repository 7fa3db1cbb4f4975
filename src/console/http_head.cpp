/*
 * Reads an HTTP/1.0 or 1.1 request head from a growing byte buffer into an HttpHead, whose fields
 * are then queried case-insensitively for single values, counts, comma tokens, keep-alive and body
 * length. HostIsOurs checks a Host value against local names. The same buffered approach parses
 * masked client WebSocket frames and builds unmasked server frames. Both parsers return NeedMore
 * until the whole unit is present, and on Done report through `used` how many leading bytes were
 * consumed, so the caller can drop them and parse again.
 */
#include "console/http_head.h"

#include <algorithm>
#include <cctype>

namespace vdj {
namespace {

bool SameText(std::string_view a, std::string_view b) {
  // The comparison is case-insensitive for ASCII only, folding each byte through tolower as
  // unsigned char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Only spaces and tabs are stripped, as allowed around field values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool TokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

// The first matching field wins. An absent field and an empty value both give "".
std::string HttpHead::Field(std::string_view name) const {
  for (const auto& [k, v] : fields)
    if (SameText(k, name)) return v;
  return {};
}

int HttpHead::Count(std::string_view name) const {
  return static_cast<int>(std::count_if(fields.begin(), fields.end(), [&](const auto& f) { return SameText(f.first, name); }));
}

// Every field of that name is searched as a comma list. "Connection: Upgrade, keep-alive" matches
// "keep-alive".
bool HttpHead::HasToken(std::string_view name, std::string_view token) const {
  for (const auto& [k, v] : fields) {
    if (!SameText(k, name)) continue;
    std::string_view rest = v;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      if (SameText(Trim(rest.substr(0, comma)), token)) return true;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return false;
}

// "close" always wins. HTTP/1.1 is persistent by default, while 1.0 needs an explicit keep-alive.
bool HttpHead::KeepAlive() const {
  if (HasToken("Connection", "close")) return false;
  return version == "HTTP/1.1" || HasToken("Connection", "keep-alive");
}

HttpParse ParseHttpHead(std::string_view data, std::size_t maxBytes, HttpHead& out, std::size_t& used) {
  const std::size_t end = data.find("\r\n\r\n");
  // Without the blank line yet, a buffer that has reached maxBytes can never become a valid head.
  if (end == std::string_view::npos) return data.size() >= maxBytes ? HttpParse::TooLarge : HttpParse::NeedMore;
  if (end + 4 > maxBytes) return HttpParse::TooLarge;
  // Output is reset first. On Bad it may hold a partly filled head.
  out = HttpHead();
  std::string_view head = data.substr(0, end);
  std::size_t eol = head.find("\r\n");
  const std::string_view line = head.substr(0, eol);
  const std::size_t s1 = line.find(' ');
  const std::size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
  // The request line must have exactly two spaces, so a missing part or an extra space is
  // rejected.
  if (s2 == std::string_view::npos || line.find(' ', s2 + 1) != std::string_view::npos) return HttpParse::Bad;
  out.method = line.substr(0, s1);
  out.target = line.substr(s1 + 1, s2 - s1 - 1);
  out.version = line.substr(s2 + 1);
  if (out.method.empty() || !std::all_of(out.method.begin(), out.method.end(), TokenChar)) return HttpParse::Bad;
  if (out.target.empty() || out.target[0] != '/') return HttpParse::Bad;
  if (out.version != "HTTP/1.1" && out.version != "HTTP/1.0") return HttpParse::Bad;
  head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
  while (!head.empty()) {
    eol = head.find("\r\n");
    const std::string_view f = head.substr(0, eol);
    head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
    const std::size_t colon = f.find(':');
    // A colon at position 0 would give an empty field name.
    if (colon == 0 || colon == std::string_view::npos) return HttpParse::Bad;
    const std::string_view name = f.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), TokenChar)) return HttpParse::Bad;  // also no folded lines
    const std::string_view value = Trim(f.substr(colon + 1));
    if (std::any_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }))
      return HttpParse::Bad;
    out.fields.emplace_back(name, value);
  }
  // HTTP/1.1 requires exactly one Host field, so none and duplicates are both rejected.
  if (out.version == "HTTP/1.1" && out.Count("Host") != 1) return HttpParse::Bad;
  // The body, if any, starts right after the blank line.
  used = end + 4;
  return HttpParse::Done;
}

std::optional<std::uint64_t> HttpBodyLength(const HttpHead& h) {
  // Transfer-Encoding, duplicate Content-Length and non-digit values all give nullopt. A missing
  // length means an empty body.
  if (h.Count("Transfer-Encoding") > 0) return std::nullopt;
  const int n = h.Count("Content-Length");
  if (n == 0) return 0;
  if (n > 1) return std::nullopt;
  const std::string v = h.Field("Content-Length");
  // At most 18 digits keeps stoull below 2^64, so it cannot throw.
  if (v.empty() || v.size() > 18 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoull(v);
}

bool HostIsOurs(std::string_view host, const std::vector<std::string>& ours, std::string_view hostName) {
  std::string_view name = host;
  // A bracketed IPv6 literal may be followed only by a port. "[::1]:8080" leaves "::1".
  if (!name.empty() && name.front() == '[') {
    const std::size_t close = name.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view rest = name.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    name = name.substr(1, close - 1);
  } else if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) {
    // The port is cut at the last colon, and a trailing dot then goes, so "box.:80" becomes "box".
    name = name.substr(0, colon);
  }
  if (name.empty()) return false;
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  if (SameText(name, "localhost")) return true;
  if (!hostName.empty() && (SameText(name, hostName) || SameText(name, std::string(hostName) + ".local"))) return true;
  return std::any_of(ours.begin(), ours.end(), [&](const std::string& a) { return SameText(a, name); });
}

}  // namespace vdj

namespace vdj {

WsParse ParseClientFrame(std::string_view data, std::size_t maxPayload, WsFrame& out, std::size_t& used) {
  if (data.size() < 2) return WsParse::NeedMore;
  const auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
  // Clients must mask every frame, and no extension is negotiated, so reserved bits must be zero.
  if ((b0 & 0x70) != 0 || (b1 & 0x80) == 0) return WsParse::Bad;  // extension bits, or not masked
  std::uint64_t length = b1 & 0x7F;
  std::size_t at = 2;
  if (length == 126 || length == 127) {
    const std::size_t bytes = length == 126 ? 2 : 8;
    if (data.size() < at + bytes) return WsParse::NeedMore;
    length = 0;
    // Extended lengths are big-endian in 2 or 8 bytes.
    for (std::size_t i = 0; i < bytes; ++i) length = (length << 8) | static_cast<unsigned char>(data[at + i]);
    at += bytes;
  }
  const int opcode = b0 & 0x0F;
  if (opcode >= 8 && (length > 125 || !(b0 & 0x80))) return WsParse::Bad;  // control frames are short and whole
  // The size limit is checked before waiting for the payload, so an oversized frame is never
  // buffered.
  if (length > maxPayload) return WsParse::TooLarge;
  if (data.size() < at + 4 + length) return WsParse::NeedMore;
  const std::string_view mask = data.substr(at, 4);
  at += 4;
  out.fin = (b0 & 0x80) != 0;
  out.opcode = opcode;
  out.payload.assign(data.substr(at, static_cast<std::size_t>(length)));
  // Each payload byte is XORed with mask byte i % 4.
  for (std::size_t i = 0; i < out.payload.size(); ++i) out.payload[i] = static_cast<char>(out.payload[i] ^ mask[i % 4]);
  used = at + static_cast<std::size_t>(length);
  return WsParse::Done;
}

std::string ServerFrame(int opcode, std::string_view payload) {
  std::string out;
  // FIN is always set and the frame is never masked, as the server sends it.
  out += static_cast<char>(0x80 | (opcode & 0x0F));
  const std::size_t n = payload.size();
  // The length takes 7 bits, or 126 plus 16 bits, or 127 plus 64 bits. A 300-byte payload gives
  // 126, 0x01, 0x2C.
  if (n < 126) {
    out += static_cast<char>(n);
  } else if (n < 65536) {
    out += static_cast<char>(126);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xFF);
  } else {
    out += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((static_cast<std::uint64_t>(n) >> shift) & 0xFF);
  }
  out += payload;
  return out;
}

}  // namespace vdj
