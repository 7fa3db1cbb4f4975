// Stream items, six-bit text encoding and bounded zlib packing.
#include <gtest/gtest.h>

#include "storage/stream_items.h"
#include "storage/text_1252.h"

using namespace vdj;

namespace {

// Builds a byte vector from ints, keeping the low 8 bits of each.
std::vector<std::uint8_t> B(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
  return out;
}

// Bytes and the text they encode to.
struct EncodeCase {
  std::vector<std::uint8_t> bytes;
  const char* text;
};

class EncodeTextTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTextTest, EncodesAndDecodesBack) {
  EXPECT_EQ(EncodeText(GetParam().bytes), GetParam().text);
  EXPECT_EQ(DecodeText(GetParam().text), GetParam().bytes);
}

// Each character carries 6 bits, with no padding. Three bytes give 4 characters, two give 3 ((16 +
// 5) / 6), one gives 2, and no bytes give an empty text.
INSTANTIATE_TEST_SUITE_P(Cases, EncodeTextTest,
                         ::testing::Values(EncodeCase{B({'a', 'b', 'c'}), "YWJj"}, EncodeCase{B({'a', 'b'}), "YWI"},
                                           EncodeCase{B({0xFF, 0xFF, 0xFF}), "...."}, EncodeCase{B({}), ""},
                                           EncodeCase{B({0}), "AA"}, EncodeCase{B({0xF7, 0xFE}), "+.5"},
                                           EncodeCase{B({0xD3, 0x5D, 0xBF}), "123."}));

TEST(EncodeText, RoundTripsEveryByteValue) {
  std::vector<std::uint8_t> all(256 * 3 + 1);
  // i * 7 modulo 256 passes through every byte value, because 7 is odd; 769 bytes cover each value
  // three times plus one.
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i * 7);
  const std::string t = EncodeText(all);
  // Characters are the number of bits divided by 6, rounded up: 769 * 8 = 6152, and (6152 + 5) / 6
  // = 1026.
  EXPECT_EQ(t.size(), (all.size() * 8 + 5) / 6);
  EXPECT_EQ(t.find('0'), std::string::npos) << "0 is not in the alphabet";
  EXPECT_EQ(DecodeText(t), all);
}

TEST(DecodeText, StopsAtTheFirstCharacterOutsideTheAlphabet) {
  // Decoding ends at the first character outside the alphabet. "=" stops after "YWJj", and "0"
  // leaves "YW", whose 12 bits make one byte. A lone "Y" holds 6 bits, less than a byte, so
  // nothing comes out.
  EXPECT_EQ(DecodeText("YWJj=YWJj"), B({'a', 'b', 'c'}));
  EXPECT_EQ(DecodeText("YW0Jj"), B({'a'})) << "'0' is not in the alphabet";
  EXPECT_EQ(DecodeText("Y"), B({})) << "leftover bits are dropped";
}

TEST(StreamItems, WriteAndReadBackInOrder) {
  MemoryStream s;
  WriteShortText(s, "Moving Head");
  WriteLongText(s, std::string(300, 'x'));
  WriteInteger32(s, -5);
  WriteEncodedBytes(s, B({'a', 'b', 'c'}));
  WriteShortText(s, std::string(300, 'y'));
  // A short text has a one-byte length, 11 for "Moving Head".
  EXPECT_EQ(s.data[0], 11);
  // The long text's 32-bit length starts at byte 12 (1 + 11). 300 is 0x012C, so the first bytes
  // are 44 and 1.
  EXPECT_EQ(s.data[12], 44) << "long text length, little-endian";
  EXPECT_EQ(s.data[13], 1);
  EXPECT_EQ(ReadShortText(s), "Moving Head");
  EXPECT_EQ(ReadLongText(s), std::string(300, 'x'));
  EXPECT_EQ(ReadInteger32(s), -5);
  EXPECT_EQ(ReadEncodedBytes(s), B({'a', 'b', 'c'}));
  // The short text's length byte cannot exceed 255, so a 300-byte text is cut to 255.
  EXPECT_EQ(ReadShortText(s), std::string(255, 'y')) << "a short text keeps 255 bytes";
  EXPECT_EQ(s.remaining(), 0u);
}

// One read attempted on too few bytes.
struct TruncCase {
  const char* what;
  std::vector<std::uint8_t> data;
  int item;  // 0 short text, 1 long text, 2 integer
};

class TruncatedStreamTest : public ::testing::TestWithParam<TruncCase> {};

// Each case must throw StreamError with "stream" in its message; any other std::exception counts
// as a failure.
TEST_P(TruncatedStreamTest, GivesAClearErrorAndNeverReadsPastTheEnd) {
  MemoryStream s{GetParam().data, 0};
  try {
    if (GetParam().item == 0) ReadShortText(s);
    if (GetParam().item == 1) ReadLongText(s);
    if (GetParam().item == 2) ReadInteger32(s);
    FAIL() << "no error for " << GetParam().what;
  } catch (const StreamError& e) {
    EXPECT_NE(std::string(e.what()).find("stream"), std::string::npos) << e.what();
  } catch (const std::exception&) {
    FAIL() << "wrong error type";
  }
}

// The "negative" length is 0xFFFFFFFF read as signed. The "huge" one is 0x7FFFFFFF with a single
// body byte present.
INSTANTIATE_TEST_SUITE_P(Cases, TruncatedStreamTest,
                         ::testing::Values(TruncCase{"empty short text", {}, 0},
                                           TruncCase{"short text body", B({5, 'a', 'b'}), 0},
                                           TruncCase{"long text length", B({1, 0}), 1},
                                           TruncCase{"long text body", B({9, 0, 0, 0, 'a'}), 1},
                                           TruncCase{"negative long text", B({0xFF, 0xFF, 0xFF, 0xFF}), 1},
                                           TruncCase{"huge long text", B({0xFF, 0xFF, 0xFF, 0x7F, 1}), 1},
                                           TruncCase{"integer", B({1, 2, 3}), 2}));

TEST(CompressStream, RoundTripsAtLevel9) {
  MemoryStream s;
  // The values i % 17 repeat, so the 40,000 bytes compress well.
  for (int i = 0; i < 10000; ++i) WriteInteger32(s, i % 17);
  const auto raw = s.data;
  // Compresses the stream's data in place. DecompressStream restores the raw bytes and resets
  // position to 0.
  CompressStream(s);
  ASSERT_GE(s.data.size(), 2u);
  EXPECT_EQ(s.data[0], 0x78);
  EXPECT_EQ(s.data[1], 0xDA);
  EXPECT_LT(s.data.size(), raw.size());
  DecompressStream(s, raw.size());
  EXPECT_EQ(s.data, raw);
  EXPECT_EQ(s.position, 0u);
}

TEST(DecompressStream, RefusesToInflatePastTheLimit) {
  const std::vector<std::uint8_t> raw(1'000'000, 0);
  const auto z = CompressStream(raw);
  // The second argument caps the inflated size. Exactly the raw size passes, while one byte less
  // or a cap of 0 throws.
  EXPECT_EQ(DecompressStream(z, raw.size()).size(), raw.size()) << "exactly the limit is fine";
  EXPECT_THROW(DecompressStream(z, raw.size() - 1), StreamError);
  EXPECT_THROW(DecompressStream(z, 0), StreamError);
}

TEST(DecompressStream, DamagedOrTruncatedDataIsAnError) {
  std::vector<std::uint8_t> raw(5000);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 31);
  auto z = CompressStream(raw);
  auto cut = z;
  // The last 5 bytes are cut, which removes part of the stream.
  cut.resize(z.size() - 5);
  EXPECT_THROW(DecompressStream(cut, 1 << 20), StreamError);
  auto bad = z;
  bad[bad.size() - 1] ^= 1;  // checksum
  EXPECT_THROW(DecompressStream(bad, 1 << 20), StreamError);
  // Empty input and 4 arbitrary bytes are not zlib streams and also throw.
  EXPECT_THROW(DecompressStream(std::vector<std::uint8_t>{}, 1 << 20), StreamError);
  EXPECT_THROW(DecompressStream(B({1, 2, 3, 4}), 1 << 20), StreamError);
}

TEST(Text1252, ConvertsBothWays) {
  // Converts between Windows-1252 and UTF-8 in both directions.
  EXPECT_EQ(Cp1252ToUtf8("K\xe4se \x80 \x9c"), "Käse € œ");
  EXPECT_EQ(Utf8ToCp1252("Käse € œ"), "K\xe4se \x80 \x9c");
  // Characters with no Windows-1252 form, and bytes that are not valid UTF-8, each become one '?'.
  EXPECT_EQ(Utf8ToCp1252("日本"), "??");
  EXPECT_EQ(Utf8ToCp1252("a\xff" "b"), "a?b");
  std::string all;
  // Every byte value from 1 to 255 must survive the round trip through UTF-8.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

}  // namespace
