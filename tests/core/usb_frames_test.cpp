// Wire formats of the USB-DMX plug-ins, byte for byte, and refused buffers.
#include <gtest/gtest.h>

#include <vector>

#include "usb_frames.h"

using namespace vdjplug;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Builder = std::size_t (*)(std::span<std::uint8_t>, std::span<const std::uint8_t>);

// Values i*7+1 wrap modulo 256, so the first three are 1, 8 and 15, as the 3-channel case expects,
// and i=40 gives 281-256=25.
Bytes Ramp(std::size_t n) {
  Bytes v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return v;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// channels says how many leading values of the ramp a case passes to its builder.
struct Case {
  const char* name;
  Builder build;
  std::size_t channels;
  Bytes expected;
};

}  // namespace

TEST(UsbFrames, ExactBytesAndNothingPastTheFrame) {
  const Bytes u = Ramp(512);
  // The USB Pro length field is channels plus one: 3 channels give 0x04 0x00 and 1 channel gives
  // 0x02 0x00.
  const Case cases[] = {
      {"interface frame", BuildInterfaceFrame, 512, Cat({0xB0, 0x00}, u)},
      {"open dmx", BuildOpenDmxFrame, 512, Cat({0x00}, u)},
      // length 513 = 0x0201 counts the start code, low byte first
      {"usb pro, full universe", BuildUsbProDmx, 512, Cat(Cat({0x7E, 0x06, 0x01, 0x02, 0x00}, u), {0xE7})},
      {"usb pro, 3 channels", BuildUsbProDmx, 3, {0x7E, 0x06, 0x04, 0x00, 0x00, 1, 8, 15, 0xE7}},
      {"usb pro, 1 channel", BuildUsbProDmx, 1, {0x7E, 0x06, 0x02, 0x00, 0x00, 1, 0xE7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes values(u.begin(), u.begin() + static_cast<long>(c.channels));
    // Four spare 0xEE bytes past the expected frame reveal any write beyond the length the builder
    // returns.
    Bytes out(c.expected.size() + 4, 0xEE);
    ASSERT_EQ(c.build(out, values), c.expected.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.expected.size())), c.expected);
    EXPECT_EQ(out[c.expected.size()], 0xEE);

    Bytes exact(c.expected.size(), 0xEE);
    EXPECT_EQ(c.build(exact, values), c.expected.size()) << "an exactly sized buffer is enough";
    // A buffer one byte short must yield 0 and stay all 0xEE, so the builders check for room
    // before writing anything.
    Bytes small(c.expected.size() - 1, 0xEE);
    EXPECT_EQ(c.build(small, values), 0u) << "one byte short is refused";
    EXPECT_EQ(small, Bytes(c.expected.size() - 1, 0xEE)) << "and nothing is written";
  }
}

// The interface frame takes exactly 512 values, Open DMX refuses 0 and 511, and USB Pro refuses 0
// and 513. One shared buffer that stays all 0xEE shows that no refused call wrote anything.
TEST(UsbFrames, WrongChannelCountsAreRefused) {
  Bytes out(1024, 0xEE);
  const struct {
    const char* name;
    Builder build;
    std::size_t channels;
  } refused[] = {
      {"interface frame, 511", BuildInterfaceFrame, 511}, {"interface frame, 513", BuildInterfaceFrame, 513},
      {"open dmx, 0", BuildOpenDmxFrame, 0},              {"open dmx, 511", BuildOpenDmxFrame, 511},
      {"usb pro, 0", BuildUsbProDmx, 0},                  {"usb pro, 513", BuildUsbProDmx, 513},
  };
  for (const auto& r : refused) {
    const Bytes values(r.channels, 9);
    EXPECT_EQ(r.build(out, values), 0u) << r.name;
  }
  EXPECT_EQ(out, Bytes(1024, 0xEE));
}

TEST(UsbFrames, WatchdogIsFe04) {
  EXPECT_EQ(Bytes(std::begin(kInterfaceWatchdog), std::end(kInterfaceWatchdog)), (Bytes{0xFE, 0x04}));
}
