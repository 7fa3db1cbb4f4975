// The head of an HTTP/1.1 request, read with hard limits: the remote page's server parses what a
// peer on the network sends before it keeps anything of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vdj {

struct HttpHead {
  std::string method, target, version;
  std::vector<std::pair<std::string, std::string>> fields;  // names as sent
  // The value of a field (names compared without case); empty when missing.
  std::string Field(std::string_view name) const;
  int Count(std::string_view name) const;
  // HTTP/1.1 keeps the connection unless "Connection: close"; HTTP/1.0 only with "keep-alive".
  bool KeepAlive() const;
  // Whether a comma-separated field holds the token (case-insensitive), e.g. Connection: Upgrade.
  bool HasToken(std::string_view name, std::string_view token) const;
};

enum class HttpParse { NeedMore, Done, Bad, TooLarge };

// Parses the head at the start of `data` (up to and with the empty line). `used` is the head's length
// when Done. A head longer than `maxBytes` is TooLarge however much of it has arrived.
HttpParse ParseHttpHead(std::string_view data, std::size_t maxBytes, HttpHead& out, std::size_t& used);

// The body length: 0 without Content-Length; nothing for a malformed, repeated or chunked length.
std::optional<std::uint64_t> HttpBodyLength(const HttpHead& h);

// Whether a Host value names this machine: an address in `ours` (with or without a port, IPv6 in
// brackets), "localhost" or `hostName` (also with ".local"). Names that could be anyone's are refused,
// so a page of another site whose name was pointed at us is not served.
bool HostIsOurs(std::string_view host, const std::vector<std::string>& ours, std::string_view hostName);

}  // namespace vdj

namespace vdj {

// A WebSocket frame from a client (browser): the payload is unmasked already.
struct WsFrame {
  bool fin = true;
  int opcode = 0;
  std::string payload;
};
enum class WsParse { NeedMore, Done, Bad, TooLarge };
// Client frames must be masked (anything else is a protocol error) and carry at most `maxPayload` bytes.
WsParse ParseClientFrame(std::string_view data, std::size_t maxPayload, WsFrame& out, std::size_t& used);
// A server frame (never masked), one piece.
std::string ServerFrame(int opcode, std::string_view payload);

}  // namespace vdj
