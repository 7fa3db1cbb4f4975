// The remote page server's request head parser: limits, malformed heads, body lengths, Host names.
#include <gtest/gtest.h>

#include <string>

#include "console/http_head.h"

using namespace vdj;

namespace {

TEST(HttpHead, ParsesAndRefuses) {
  const struct {
    std::string data;
    HttpParse want;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", HttpParse::Done},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", HttpParse::NeedMore},
      {"GET / HTTP/1.1\r\n\r\n", HttpParse::Bad},                                   // no Host
      {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", HttpParse::Bad},             // two Hosts
      {"GET / HTTP/1.0\r\n\r\n", HttpParse::Done},
      {"GET / HTTP/2.0\r\nHost: a\r\n\r\n", HttpParse::Bad},
      {"GET http://evil/ HTTP/1.1\r\nHost: a\r\n\r\n", HttpParse::Bad},
      {"GET  / HTTP/1.1\r\nHost: a\r\n\r\n", HttpParse::Bad},
      {"GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", HttpParse::Bad},
      {"GET / HTTP/1.1\r\nHost: a\r\nBad Name: x\r\n\r\n", HttpParse::Bad},
      {"GET / HTTP/1.1\r\nHost: a\r\nNoColon\r\n\r\n", HttpParse::Bad},
      {"GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(20000, 'x') + "\r\n\r\n", HttpParse::TooLarge},
      {"GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(20000, 'x'), HttpParse::TooLarge},  // not even complete
  };
  for (const auto& c : cases) {
    HttpHead h;
    std::size_t used = 0;
    // Some inputs are 20000 bytes long, so only the first 60 characters go into a failure message.
    EXPECT_EQ(ParseHttpHead(c.data, 16384, h, used), c.want) << c.data.substr(0, 60);
  }
  HttpHead h;
  std::size_t used = 0;
  // The buffer holds a whole head followed by the first body bytes, so parsing must stop at the
  // blank line. The field name "host" is lower case here and is looked up below as "HOST", and
  // "upgrade" is found inside a comma list, so both lookups ignore case.
  const std::string two = "POST /login HTTP/1.1\r\nhost: x\r\nConnection: keep-alive, Upgrade\r\n\r\npin=1GET";
  ASSERT_EQ(ParseHttpHead(two, 16384, h, used), HttpParse::Done);
  // The consumed count ends just after the closing CRLF CRLF, which leaves "pin=1GET" for the
  // caller as body.
  EXPECT_EQ(used, two.find("pin="));
  EXPECT_EQ(h.method, "POST");
  EXPECT_EQ(h.target, "/login");
  EXPECT_EQ(h.Field("HOST"), "x");
  EXPECT_TRUE(h.HasToken("connection", "upgrade"));
  EXPECT_TRUE(h.KeepAlive());
}

TEST(HttpHead, KeepAliveAndBodyLength) {
  // Every field string ends in its own CRLF, and the extra "\r\n" closes the head.
  auto head = [](const std::string& version, const std::string& fields) {
    HttpHead h;
    std::size_t used = 0;
    EXPECT_EQ(ParseHttpHead("POST /login " + version + "\r\nHost: a\r\n" + fields + "\r\n", 16384, h, used),
              HttpParse::Done);
    return h;
  };
  // HTTP/1.1 keeps the connection by default, and a "close" token turns it off in any case and at
  // any place in the list. HTTP/1.0 closes by default unless "keep-alive" is sent.
  EXPECT_TRUE(head("HTTP/1.1", "").KeepAlive());
  EXPECT_FALSE(head("HTTP/1.1", "Connection: close\r\n").KeepAlive());
  EXPECT_FALSE(head("HTTP/1.1", "Connection: Upgrade, Close\r\n").KeepAlive());
  EXPECT_FALSE(head("HTTP/1.0", "").KeepAlive());
  EXPECT_TRUE(head("HTTP/1.0", "Connection: keep-alive\r\n").KeepAlive());

  // With no Content-Length the length is 0, and 2^30 is still accepted. A sign, an exponent, a
  // comma list, a repeated field (even with equal values), 23 digits (more than fits in 64 bits),
  // an empty value and chunked transfer coding all give nullopt.
  const struct {
    const char* fields;
    std::optional<std::uint64_t> want;
  } lengths[] = {
      {"", 0},
      {"Content-Length: 10\r\n", 10},
      {"Content-Length: 1073741824\r\n", 1073741824},
      {"Content-Length: -1\r\n", std::nullopt},
      {"Content-Length: 1e3\r\n", std::nullopt},
      {"Content-Length: 10, 10\r\n", std::nullopt},
      {"Content-Length: 10\r\nContent-Length: 10\r\n", std::nullopt},
      {"Content-Length: 99999999999999999999999\r\n", std::nullopt},
      {"Content-Length:\r\n", std::nullopt},
      {"Transfer-Encoding: chunked\r\n", std::nullopt},
  };
  for (const auto& c : lengths) EXPECT_EQ(HttpBodyLength(head("HTTP/1.1", c.fields)), c.want) << c.fields;
}

// The address list is tried with and without a port. "localhost" matches in any case, and the name
// passed as the third argument matches bare or with ".local". IPv6 must be bracketed. A
// neighbouring address, a known name followed by more labels, an unclosed bracket and an empty
// Host are all refused.
TEST(HttpHead, OnlyOurOwnHostNames) {
  const std::vector<std::string> ours{"192.168.1.20", "127.0.0.1", "fe80::1"};
  const struct {
    const char* host;
    bool ours;
  } cases[] = {
      {"192.168.1.20:8080", true}, {"192.168.1.20", true},   {"127.0.0.1:80", true},    {"localhost:8080", true},
      {"LocalHost", true},         {"booth:8080", true},     {"booth.local", true},     {"[fe80::1]:8080", true},
      {"evil.example:8080", false}, {"192.168.1.21", false}, {"127.0.0.1.evil", false}, {"", false},
      {"[fe80::1", false},         {"booth.example", false}, {"localhost.evil.example", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HostIsOurs(c.host, ours, "booth"), c.ours) << c.host;
}

}  // namespace

namespace {

// Builds one client frame: the first byte as given, then a length byte with the mask bit 0x80.
// Payloads of 126 bytes or more use the 126 code plus a 16-bit big-endian length. Then come the
// four key bytes and the payload XORed with key[i % 4]. With mask false, only the header and the
// plain payload are returned.
std::string Masked(unsigned char first, const std::string& payload, bool mask = true) {
  std::string f;
  f += static_cast<char>(first);
  const unsigned char key[4] = {0x12, 0x34, 0x56, 0x78};
  if (payload.size() < 126) {
    f += static_cast<char>((mask ? 0x80 : 0) | payload.size());
  } else {
    f += static_cast<char>((mask ? 0x80 : 0) | 126);
    f += static_cast<char>(payload.size() >> 8);
    f += static_cast<char>(payload.size() & 0xFF);
  }
  if (!mask) return f + payload;
  for (unsigned char k : key) f += static_cast<char>(k);
  for (std::size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ key[i % 4]);
  return f;
}

TEST(WebSocketFrame, ClientFramesMustBeMaskedAndSmall) {
  WsFrame f;
  std::size_t used = 0;
  const std::string text = Masked(0x81, "standby 0");
  // Bytes after the frame must be left alone: used counts only the frame, so "next" stays for the
  // following parse.
  ASSERT_EQ(ParseClientFrame(text + "next", 1024, f, used), WsParse::Done);
  EXPECT_EQ(f.opcode, 1);
  EXPECT_EQ(f.payload, "standby 0");
  EXPECT_EQ(used, text.size());
  // A frame one byte short must ask for more data, not fail.
  EXPECT_EQ(ParseClientFrame(text.substr(0, text.size() - 1), 1024, f, used), WsParse::NeedMore);
  EXPECT_EQ(ParseClientFrame(Masked(0x81, "standby 0", false), 1024, f, used), WsParse::Bad) << "unmasked";
  // 0xC1 sets a reserved bit beside FIN and the text opcode.
  EXPECT_EQ(ParseClientFrame(Masked(0xC1, "x"), 1024, f, used), WsParse::Bad) << "an extension bit";
  // 2000 bytes takes the 16-bit length form and exceeds the 1024 limit.
  EXPECT_EQ(ParseClientFrame(Masked(0x81, std::string(2000, 'x')), 1024, f, used), WsParse::TooLarge);
  // The length byte 0xFF is the mask bit plus code 127, so eight length bytes follow. The frame is
  // judged from its header alone.
  EXPECT_EQ(ParseClientFrame(std::string("\x81\xFF\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10), 1024, f, used),
            WsParse::TooLarge) << "a length of 2^63 is refused before any of it arrives";
  // 0x09 is a ping without FIN. Control frames may not be fragmented.
  EXPECT_EQ(ParseClientFrame(Masked(0x09, "ping"), 1024, f, used), WsParse::Bad) << "a fragmented ping";
  ASSERT_EQ(ParseClientFrame(Masked(0x89, "hi"), 1024, f, used), WsParse::Done);
  EXPECT_EQ(f.opcode, 9);
  EXPECT_EQ(f.payload, "hi");

  EXPECT_EQ(ServerFrame(1, "ab"), std::string("\x81\x02" "ab"));
  const std::string big = ServerFrame(1, std::string(300, 'x'));
  // 300 bytes do not fit the 7-bit length, so the header is 0x81, code 126 (0x7E) and 300 as 0x01
  // 0x2C. That makes 4 + 300 = 304 bytes, with no mask on server frames.
  EXPECT_EQ(big.substr(0, 4), std::string("\x81\x7E\x01\x2C", 4));
  EXPECT_EQ(big.size(), 304u);
}

}  // namespace
