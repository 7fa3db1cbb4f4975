// Wire formats of the network plug-ins (byte-exact) and their settings files.
#include <gtest/gtest.h>

#include <vector>

#include "artnet_packet.h"
#include "e131_packet.h"
#include "ini_file.h"

using namespace vdjplug;

namespace {
using Bytes = std::vector<std::uint8_t>;
}

TEST(ArtDmx, OddLengthIsPaddedAndHeaderIsExact) {
  const Bytes data = {1, 2, 3};
  Bytes out(64, 0xEE);
  // The buffer is prefilled with 0xEE so that a write past the packet shows up. ASSERT stops the
  // test if the size is wrong, before the byte comparison below runs on the wrong range.
  ASSERT_EQ(BuildArtDmx(out, 7, 0x0A05, data), 22u);
  // Three data slots are padded to an even count, so the packet is 18 header bytes plus 4 data
  // bytes, giving 22. The port 0x0A05 is written with its low byte 0x05 before its high byte 0x0A,
  // while the length field is big-endian.
  const Bytes expected = {'A', 'r', 't', '-', 'N', 'e', 't', 0,  // id
                          0x00, 0x50,                           // OpDmx, low byte first
                          0x00, 0x0e,                           // protocol 14
                          7,    0,                              // sequence, physical
                          0x05, 0x0A,                           // SubUni, Net
                          0x00, 0x04,                           // length 4, high byte first
                          1,    2, 3, 0};
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 22), expected);
  EXPECT_EQ(out[22], 0xEE) << "nothing past the packet is touched";
}

// With 512 slots the packet is 18 + 512 = 530 bytes. Comparing up to out.end() therefore shows
// that kArtDmxMaxSize is exactly 530. Port 0x7FFF gives 0xFF then 0x7F, and the length 512 =
// 0x0200 puts 0x02 first.
TEST(ArtDmx, FullUniverse) {
  Bytes data(512);
  // i * 7 cut to a byte changes from slot to slot, so a shifted or reordered copy fails the
  // comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  Bytes out(kArtDmxMaxSize);
  ASSERT_EQ(BuildArtDmx(out, 255, 0x7FFF, data), 530u);
  EXPECT_EQ(out[14], 0xFF);
  EXPECT_EQ(out[15], 0x7F);
  EXPECT_EQ(out[16], 0x02);
  EXPECT_EQ(out[17], 0x00);
  EXPECT_EQ(Bytes(out.begin() + 18, out.end()), data);
}

// Each case must return 0 and write nothing. 529 is one byte short of the 530 a full universe
// needs, and 21 is one short of the 22 that three padded slots need. The other cases are a
// zero-size buffer, port 0x8000 with its top bit set, and slot counts 0 and 513.
TEST(ArtDmx, RefusesUndersizedBufferAndBadArguments) {
  const Bytes full(512, 9);
  struct Case {
    std::size_t bufferSize;
    std::uint16_t port;
    std::size_t slots;
  };
  for (const Case c : {Case{529, 0, 512}, Case{21, 0, 3}, Case{0, 0, 1}, Case{600, 0x8000, 512},
                       Case{600, 0, 0}, Case{600, 0, 513}}) {
    Bytes out(c.bufferSize, 0xEE);
    const Bytes data(c.slots, 9);
    EXPECT_EQ(BuildArtDmx(out, 1, c.port, data), 0u) << c.bufferSize << " " << c.port << " " << c.slots;
    EXPECT_EQ(out, Bytes(c.bufferSize, 0xEE)) << "nothing written";
  }
}

// Stepping wraps from 255 to 1, so a packet stream never gets sequence 0 from this function.
TEST(ArtDmx, SequenceSkipsZero) {
  EXPECT_EQ(NextArtNetSequence(1), 2);
  EXPECT_EQ(NextArtNetSequence(254), 255);
  EXPECT_EQ(NextArtNetSequence(255), 1);
}

// 126 header bytes plus 3 slots give 129. Each layer's length counts from its own start: root 129
// - 16 = 113, framing 129 - 38 = 91, DMP 129 - 115 = 14. Each length shares its first byte with
// the 0x7 flags nibble.
TEST(E131Data, ThreeSlotsExact) {
  E131Header h;
  for (int i = 0; i < 16; ++i) h.cid[i] = static_cast<std::uint8_t>(0xA0 + i);
  h.sourceName = "VDJ test";
  h.priority = 150;
  h.sequence = 42;
  // This option flag appears as the byte 0x40 just after the sequence number in the expected data.
  h.options = kE131OptionTerminated;
  h.universe = 0x1234;
  const Bytes data = {10, 20, 30};
  Bytes out(200, 0xEE);
  ASSERT_EQ(BuildE131Data(out, h, data), 129u);

  Bytes expected = {0x00, 0x10, 0x00, 0x00,                                            // preamble, postamble
                    0x41, 0x53, 0x43, 0x2d, 0x45, 0x31, 0x2e, 0x31, 0x37, 0x00, 0x00, 0x00,  // ACN id
                    0x70, 0x71,                                                        // flags, 113
                    0x00, 0x00, 0x00, 0x04};                                           // root vector
  for (int i = 0; i < 16; ++i) expected.push_back(static_cast<std::uint8_t>(0xA0 + i));
  for (std::uint8_t b : {0x70, 0x5b, 0x00, 0x00, 0x00, 0x02}) expected.push_back(b);  // framing, 91
  // The source name field is a fixed 64 bytes, zero-filled after the 8 name characters.
  Bytes name(64, 0);
  std::copy_n("VDJ test", 8, name.begin());
  expected.insert(expected.end(), name.begin(), name.end());
  // Priority 150 and two zero bytes come first. Then sequence 42, the options byte 0x40, and
  // universe 0x1234, high byte first.
  for (std::uint8_t b : {150, 0x00, 0x00, 42, 0x40, 0x12, 0x34}) expected.push_back(b);
  // After 0x02 and 0xa1, the bytes give first address 0, increment 1 and count 4, and then the
  // zero start code.
  for (std::uint8_t b : {0x70, 0x0e, 0x02, 0xa1, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00})
    expected.push_back(b);  // DMP layer, 14; four properties with the start code
  expected.insert(expected.end(), data.begin(), data.end());
  ASSERT_EQ(expected.size(), 129u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 129), expected);
  EXPECT_EQ(out[129], 0xEE);
}

// 512 slots give 126 + 512 = 638 bytes. The layer lengths are 622 = 0x26e, 600 = 0x258 and 523 =
// 0x20b, each with 0x7 in the top nibble. The property count is 513 = 0x201 at bytes 123 and 124.
// Unset header fields show the defaults universe 1 and priority 100.
TEST(E131Data, FullUniverseLengths) {
  E131Header h;
  h.sourceName = "x";
  Bytes data(512, 0x55);
  Bytes out(kE131MaxSize);
  ASSERT_EQ(BuildE131Data(out, h, data), 638u);
  EXPECT_EQ(out[16], 0x72);
  EXPECT_EQ(out[17], 0x6e);
  EXPECT_EQ(out[38], 0x72);
  EXPECT_EQ(out[39], 0x58);
  EXPECT_EQ(out[115], 0x72);
  EXPECT_EQ(out[116], 0x0b);
  EXPECT_EQ(out[123], 0x02);
  EXPECT_EQ(out[124], 0x01);
  EXPECT_EQ(out[113], 0x00);
  EXPECT_EQ(out[114], 0x01) << "default universe 1";
  EXPECT_EQ(out[108], 100) << "default priority";
  EXPECT_EQ(Bytes(out.begin() + 126, out.end()), data);
}

// Every case must return 0 with the buffer untouched. 637 is one byte short of 638, and zero slots
// are refused even with a 125-byte buffer. Universe 0, universe 64000, priority 201 and 513 slots
// are refused.
TEST(E131Data, RefusesUndersizedBufferAndOutOfRangeHeader) {
  const Bytes data(512, 1);
  struct Case {
    std::size_t bufferSize;
    std::uint16_t universe;
    std::uint8_t priority;
    std::size_t slots;
  };
  for (const Case c : {Case{637, 1, 100, 512}, Case{125, 1, 100, 0}, Case{700, 0, 100, 512},
                       Case{700, 64000, 100, 512}, Case{700, 1, 201, 512}, Case{700, 1, 100, 513}}) {
    Bytes out(c.bufferSize, 0xEE);
    E131Header h;
    h.universe = c.universe;
    h.priority = c.priority;
    EXPECT_EQ(BuildE131Data(out, h, Bytes(c.slots, 1)), 0u) << c.bufferSize << " " << c.universe;
    EXPECT_EQ(out, Bytes(c.bufferSize, 0xEE));
  }
}

// The name is 66 bytes long, and its two-byte character would occupy name bytes 62 and 63. The
// test expects that character dropped whole rather than split. The name field starts at byte 44,
// so bytes 44 to 105 hold the 62 'a' characters.
TEST(E131Data, SourceNameIsCutOnACharacterAndTerminated) {
  const std::string name = std::string(62, 'a') + "\xc3\xa9" + "zz";  // 62 + 2-byte character + 2
  E131Header h;
  h.sourceName = name;
  Bytes out(kE131MaxSize, 0xEE);
  ASSERT_NE(BuildE131Data(out, h, Bytes(1, 0)), 0u);
  EXPECT_EQ(std::string(out.begin() + 44, out.begin() + 106), std::string(62, 'a'));
  EXPECT_EQ(out[106], 0) << "the split character is dropped";
  EXPECT_EQ(out[107], 0) << "always terminated";
}

// The group is 0xEFFF0000 with the universe in the low 16 bits: 256 becomes 0x0100 and 63999
// becomes 0xF9FF.
TEST(E131Addressing, MulticastGroupOfUniverse) {
  EXPECT_EQ(E131MulticastAddress(1), 0xEFFF0001u);
  EXPECT_EQ(E131MulticastAddress(256), 0xEFFF0100u);
  EXPECT_EQ(E131MulticastAddress(63999), 0xEFFFF9FFu);
}

TEST(E131Cid, FormatParseAndNew) {
  Cid cid{};
  // i * 17 yields 0x00, 0x11, ... 0xff, so each byte prints as a doubled hex digit, which makes
  // the expected text easy to check.
  for (int i = 0; i < 16; ++i) cid[i] = static_cast<std::uint8_t>(i * 17);
  const std::string text = FormatCid(cid);
  EXPECT_EQ(text, "00112233-4455-6677-8899-aabbccddeeff");
  EXPECT_EQ(ParseCid(text), cid);
  EXPECT_EQ(ParseCid("00112233-4455-6677-8899-AABBCCDDEEFF"), cid);
  // The refused inputs are, in order: empty, one digit short, one digit extra, a dash replaced by
  // a digit, and a non-hex 'g'.
  for (const char* bad : {"", "00112233-4455-6677-8899-aabbccddeef", "00112233-4455-6677-8899-aabbccddeeffa",
                          "0011223304455-6677-8899-aabbccddeeff", "00112233-4455-6677-8899-aabbccddeefg"})
    EXPECT_FALSE(ParseCid(bad).has_value()) << bad;
  // Two fresh CIDs must differ. The high nibble of byte 6 must be 4 and the top two bits of byte 8
  // must be binary 10.
  const Cid a = NewCid(), b = NewCid();
  EXPECT_NE(a, b);
  EXPECT_EQ(a[6] >> 4, 4) << "version 4";
  EXPECT_EQ(a[8] >> 6, 2) << "RFC 4122 variant";
}

// Only keys of the named section count, and the header is matched after trimming the spaces in "[
// output ]". Keys and values are trimmed too. Lines starting with ';' or '#' and lines without '='
// are skipped. The repeated universe keeps its later value 6, and the section ends at the next
// header.
TEST(IniFile, ParsesOneSection) {
  const std::string text =
      "; comment\nuniverse=9\n[other]\nuniverse=8\n[ output ]\n  universe = 5 \n# note\naddress=10.0.0.7\n"
      "broken line\nuniverse=6\n[more]\nrate=1\n";
  const IniValues v = ParseIniSection(text, "output");
  EXPECT_EQ(v, (IniValues{{"universe", "6"}, {"address", "10.0.0.7"}}));
  EXPECT_TRUE(ParseIniSection("", "output").empty());
}

// An existing key is rewritten in its own line, and comments and other keys keep their places. A
// missing key such as cid goes at the end of the section, before the next header.
TEST(IniFile, UpdateKeepsOtherLinesAndAddsWhatIsMissing) {
  const std::string text = "[other]\nx=1\n[output]\n; keep me\nuniverse=5\nrate=10\n[tail]\ny=2\n";
  EXPECT_EQ(UpdateIniSection(text, "output", {{"universe", "7"}, {"cid", "abc"}}),
            "[other]\nx=1\n[output]\n; keep me\nuniverse=7\nrate=10\ncid=abc\n[tail]\ny=2\n");
  // Empty text gets a new section. Duplicate keys collapse into one line carrying the new value.
  EXPECT_EQ(UpdateIniSection("", "output", {{"universe", "7"}}), "[output]\nuniverse=7\n");
  EXPECT_EQ(UpdateIniSection("[output]\nuniverse=1\nuniverse=2\n", "output", {{"universe", "3"}}),
            "[output]\nuniverse=3\n");
}

// The expected update output has no byte order mark, so UpdateIniSection drops it while rewriting
// the section it prefixes.
TEST(IniFile, ByteOrderMarkIsNoPartOfTheFirstSection) {
  const std::string text = "\xEF\xBB\xBF[output]\nuniverse=5\n";
  EXPECT_EQ(ParseIniSection(text, "output"), (IniValues{{"universe", "5"}}));
  // Updated in place, not a second [output] section.
  EXPECT_EQ(UpdateIniSection(text, "output", {{"universe", "7"}}), "[output]\nuniverse=7\n");
}

// Each entry lists key, label, kind, two bounds and a default. For Text the bounds act on length,
// so "toolong" at 7 characters exceeds 4 and falls back to "abc".
TEST(IniFile, InvalidValuesFallBackToDefaultsWithAReason) {
  const std::vector<SettingSpec> entries = {
      {"universe", "Universe", SettingKind::Integer, 1, 63999, "1"},
      {"address", "Address", SettingKind::Ipv4OrEmpty, 0, 0, ""},
      {"name", "Name", SettingKind::Text, 0, 4, "abc"},
      {"rate", "Rate", SettingKind::Integer, 1, 44, "44"},
  };
  // Rate 12 lies within 1..44 and is kept. The three rejected values produce three problems in
  // entry order, each naming the label, the value, the range and the fallback used.
  const Settings s =
      ResolveSettings(entries, {{"universe", "64000"}, {"address", "example.org"}, {"name", "toolong"}, {"rate", "12"}});
  EXPECT_EQ(s.Int("universe"), 1);
  EXPECT_EQ(s.Text("address"), "");
  EXPECT_EQ(s.Text("name"), "abc");
  EXPECT_EQ(s.Int("rate"), 12);
  ASSERT_EQ(s.problems.size(), 3u);
  EXPECT_EQ(s.problems[0], "Universe: 64000 is outside 1..63999; using 1");
  EXPECT_NE(s.problems[1].find("not an IPv4 address"), std::string::npos);
  // An integer setting refuses empty text, trailing garbage, a non-number and a value too large to
  // parse. CheckSetting returns an empty reason only for an accepted value.
  for (const char* bad : {"", "12x", "x", "99999999999999999999"})
    EXPECT_FALSE(CheckSetting(entries[0], bad).empty()) << bad;
  EXPECT_TRUE(CheckSetting(entries[1], "127.0.0.1").empty());
  // Ipv4OrEmpty accepts the empty string as well as a dotted address.
  EXPECT_TRUE(CheckSetting(entries[1], "").empty());
}
