// Byte protocol, records, lists, frame rate, slot editor and chip argument checks of IfaceConfig.
#include <gtest/gtest.h>

#include "core/chip_params.h"
#include "core/chip_registry.h"
#include "core/iface_protocol.h"
#include "core/iface_state.h"

namespace ifc {
namespace {

// Builds an 18-byte setup reply: 0xFA, revision bytes 1, 2, 30, six zero bytes, flags at byte 10,
// watchdog at 11, the five timing indices at 12 to 16, then 0xAF.
Bytes setupRecord(std::uint8_t flags, std::uint8_t watchdog, Timing t) {
  Bytes r(18, 0);
  r[0] = 0xFA;
  r[1] = 1, r[2] = 2, r[3] = 30;
  r[10] = flags;
  r[11] = watchdog;
  r[12] = static_cast<std::uint8_t>(t.channelSet);
  r[13] = static_cast<std::uint8_t>(t.reset);
  r[14] = static_cast<std::uint8_t>(t.make);
  r[15] = static_cast<std::uint8_t>(t.makeFrame);
  r[16] = static_cast<std::uint8_t>(t.frameWait);
  r[17] = 0xAF;
  return r;
}

// Builds the black-out reply: 0xFC, then one triple per slot of address high byte, address low
// byte and value, then 0xCF; with 16 slots that is 50 bytes.
Bytes blackoutRecord(const std::array<int, kSlots>& addresses, const std::array<std::uint8_t, kSlots>& values) {
  Bytes r{0xFC};
  for (int k = 0; k < kSlots; ++k) {
    r.push_back(static_cast<std::uint8_t>(addresses[k] >> 8));
    r.push_back(static_cast<std::uint8_t>(addresses[k] & 0xFF));
    r.push_back(values[k]);
  }
  r.push_back(0xCF);
  return r;
}

// Multi-byte numbers go high byte first: 300 becomes 0x01 0x2C and 512 becomes 0x02 0x00, and the
// two combined black-out flags give 0x05.
TEST(IfaceMessages, FixedMessagesAreByteExact) {
  struct Case {
    Bytes got, want;
  } cases[] = {
      {startupQuery1(), {0xFE, 0x02, 0xEF}},
      {startupQuery2(), {0xFE, 0x01, 0xEF}},
      {readBlackoutQuery(), {0xFE, 0x03, 0xEF}},
      {watchdogMessage(), {0xFE, 0x04}},
      {storeParametersMessage(), {0xFE, 0x10, 0x01}},
      {leaveSetupMessage(), {0xFE, 0x0A}},
      {faderValueMessage(23, 200), {0xFE, 0x0B, 0x00, 0x17, 200, 0xEF}},  // fader 3 at bank offset 20
      {faderValueMessage(512, 7), {0xFE, 0x0B, 0x02, 0x00, 7, 0xEF}},
      {channelValueMessage(300, 128), {0xFE, 0x05, 0x01, 0x2C, 0x80, 0xEF}},
      {blackoutSettingsMessage(kFlagBlackOut | kFlagBlackOutValue, 10), {0xFE, 0x0E, 0x05, 10}},
      {timingMessage({4, 1, 2, 3, 5}), {0xFE, 0x0F, 4, 1, 2, 3, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(IfaceMessages, WriteValueCarriesSlotAddressesAndValues) {
  IfaceState s;
  // Slot 1 starts at address 1, so choosing the free address 300 succeeds; slot 2 keeps its
  // default address 2.
  ASSERT_TRUE(s.chooseAddress(300));
  s.setValue(300, 128);
  s.setValue(2, 9);
  const Bytes m = s.writeBlackoutMessage();
  // 2 header bytes + 16 slots × 3 bytes + the end byte 0xEF = 51.
  ASSERT_EQ(m.size(), 51u);
  EXPECT_EQ(m[0], 0xFE);
  EXPECT_EQ(m[1], 0x02);
  EXPECT_EQ(Bytes(m.begin() + 2, m.begin() + 5), (Bytes{0x01, 0x2C, 0x80}));
  EXPECT_EQ(Bytes(m.begin() + 5, m.begin() + 8), (Bytes{0x00, 0x02, 9}));
  // The last slot still has its default address 16 (0x00 0x10) and value 0, followed by the end
  // byte 0xEF.
  EXPECT_EQ(Bytes(m.end() - 4, m.end()), (Bytes{0x00, 0x10, 0x00, 0xEF}));
}

// The frame is 0xB0 0x00 followed by channels 1 to 512, so channel c sits at index c + 1.
TEST(IfaceMessages, FrameIsB000AndTheValues) {
  IfaceState s;
  s.setValue(1, 11);
  s.setValue(512, 99);
  s.setValue(513, 5);  // outside the universe: ignored
  // Channel 0 is outside the universe too and also stores nothing.
  s.setValue(0, 5);
  const Bytes f = s.frame();
  ASSERT_EQ(f.size(), static_cast<std::size_t>(kFrameSize));
  EXPECT_EQ(f[0], 0xB0);
  EXPECT_EQ(f[1], 0x00);
  EXPECT_EQ(f[2], 11);
  EXPECT_EQ(f[513], 99);
  // Of the 512 channel bytes only channels 1 and 512 are set, leaving 510 zeros.
  EXPECT_EQ(std::count(f.begin() + 2, f.end(), 0), 510);
}

TEST(IfaceRecords, SetupRecordFields) {
  // Timing fields run channelSet, reset, make, makeFrame, frameWait, so {4, 1, 2, 3, 9} lands in
  // bytes 12 to 16 in that order.
  const auto r = parseSetupRecord(setupRecord(0x06, 10, {4, 1, 2, 3, 9}));
  ASSERT_TRUE(r);
  EXPECT_EQ(revisionText(*r), "Rev. 1.2.30");
  EXPECT_EQ(r->flags, 0x06);
  // The record holds seconds; subtracting kFirstWatchdogSeconds gives the list index, and 10
  // seconds maps to item 7 because the list starts at 3sec.
  EXPECT_EQ(r->watchdogSeconds - kFirstWatchdogSeconds, 7);  // the 10 sec item
  EXPECT_EQ(watchdogItems()[7], "10sec");
  EXPECT_EQ(r->timing.channelSet, 4);
  EXPECT_EQ(r->timing.frameWait, 9);  // byte 16, not the channel set's default
  EXPECT_EQ(r->timing.reset, 1);
  EXPECT_EQ(r->timing.make, 2);
  EXPECT_EQ(r->timing.makeFrame, 3);
}

// Each case is tried on both parsers and both must refuse it; a length or an end marker that is
// off by one is enough.
TEST(IfaceRecords, DamagedReadsAreIgnored) {
  const Bytes good = setupRecord(1, 3, {});
  const Bytes goodBlackout = blackoutRecord({}, {});
  struct Case {
    const char* what;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0xFA}},
      {"17 bytes", Bytes(good.begin(), good.end() - 1)},
      {"wrong start", [&] { Bytes b = good; b[0] = 0xFB; return b; }()},
      {"wrong end", [&] { Bytes b = good; b[17] = 0x00; return b; }()},
      {"49 blackout bytes", Bytes(goodBlackout.begin(), goodBlackout.end() - 1)},
      {"blackout end marker", [&] { Bytes b = goodBlackout; b[49] = 0xAF; return b; }()},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parseSetupRecord(c.data)) << c.what;
    EXPECT_FALSE(parseBlackoutRecord(c.data)) << c.what;
  }
  EXPECT_TRUE(parseSetupRecord(good));
  EXPECT_TRUE(parseBlackoutRecord(goodBlackout));
  Bytes longer = good;
  longer.push_back(0x55);  // "at least 18 bytes"
  // Bytes past the 18th are ignored by the setup parser.
  EXPECT_TRUE(parseSetupRecord(longer));
}

TEST(IfaceRecords, BlackoutRecordAddressZeroKeepsAddressStoresNoValue) {
  std::array<int, kSlots> addresses{};
  std::array<std::uint8_t, kSlots> values{};
  // Slot k + 1 gets address 100 + k and value k + 1; then slots 3, 4 and 5 are given the addresses
  // 0, 513 and 0xFFFF.
  for (int k = 0; k < kSlots; ++k) addresses[k] = 100 + k, values[k] = static_cast<std::uint8_t>(k + 1);
  addresses[2] = 0;
  addresses[3] = 513;
  addresses[4] = 0xFFFF;
  const auto r = parseBlackoutRecord(blackoutRecord(addresses, values));
  ASSERT_TRUE(r);
  IfaceState s;
  s.applyBlackoutRecord(*r);
  EXPECT_EQ(s.slotAddress(1), 100);
  EXPECT_EQ(s.value(100), 1);
  EXPECT_EQ(s.slotAddress(3), 0);
  EXPECT_EQ(s.slotAddress(4), 513);
  EXPECT_EQ(s.slotAddress(5), 0xFFFF);
  // Slot 3 keeps its address 0 but stores no value, so channel 0 still reads 0 despite the
  // record's value 3.
  EXPECT_EQ(s.value(0), 0);
  const Bytes frame = s.frame();
  // 13 of the 16 slots carry addresses 1 to 512 with nonzero values; the three odd addresses set
  // no channel.
  EXPECT_EQ(std::count(frame.begin() + 2, frame.end(), 0), kChannels - 13);
  // Writing back keeps the odd addresses and sends value 0 for them.
  const Bytes m = s.writeBlackoutMessage();
  // Slot k starts at byte 2 + 3(k - 1): slot 3 at byte 8 with address 0, slot 4 at byte 11 with
  // 513 written as 0x02 0x01.
  EXPECT_EQ(Bytes(m.begin() + 8, m.begin() + 11), (Bytes{0x00, 0x00, 0x00}));
  EXPECT_EQ(Bytes(m.begin() + 11, m.begin() + 14), (Bytes{0x02, 0x01, 0x00}));
}

TEST(IfaceSlots, DuplicateAddressIsRefused) {
  IfaceState s;
  // Every slot starts with its own number as its address, so slot 5 already holds address 5.
  s.slotUp();  // slot 2, address 2
  EXPECT_FALSE(s.chooseAddress(5));
  EXPECT_EQ(s.currentAddress(), 2);
  EXPECT_TRUE(s.chooseAddress(2));  // its own address is free for it
  EXPECT_TRUE(s.chooseAddress(40));
  EXPECT_EQ(s.currentAddress(), 40);
}

TEST(IfaceSlots, SlotStaysWithinOneToSixteen) {
  IfaceState s;
  // slotDown at slot 1 stays at 1, and 20 slotUp calls stop at 16.
  s.slotDown();
  EXPECT_EQ(s.currentSlot(), 1);
  for (int i = 0; i < 20; ++i) s.slotUp();
  EXPECT_EQ(s.currentSlot(), 16);
  EXPECT_EQ(s.currentAddress(), 16);
}

TEST(IfaceLists, ContentsAndCounts) {
  struct Case {
    std::vector<std::string> items;
    std::size_t count;
    std::string first, last;
  } cases[] = {
      {resetItems(), 29, "88uS", "200uS"},  {makeItems(), 25, "8uS", "200uS"},
      {makeFrameItems(), 22, "4uS", "88uS"}, {frameWaitItems(), 39, "2mS", "40mS"},
      {addressItems(), 512, "1", "512"},    {valueItems(), 256, "0", "255"},
      {watchdogItems(), 58, "3sec", "60sec"}, {channelSetItems(), 5, "32 DMX-Ch", "512 DMX-Ch"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.items.size(), c.count);
    EXPECT_EQ(c.items.front(), c.first);
    EXPECT_EQ(c.items.back(), c.last);
  }
}

// Each channel-set item has a default frame-wait index: the first set, 32 channels, gives 18, and
// the last, 512 channels, gives 0.
TEST(IfaceTiming, ChannelSetFrameWaits) {
  const int want[] = {18, 17, 14, 8, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(frameWaitForChannelSet(i), want[i]);
}

// The rate is 1e6 divided by the frame period in microseconds, shown with one decimal; the slowest
// timing corner gives 9.6Hz.
TEST(IfaceTiming, FrameRateText) {
  struct Case {
    Timing t;
    const char* want;
  } cases[] = {
      {{4, 0, 0, 0, 0}, "frame rate 43.2Hz"},
      {{0, 0, 0, 0, 0}, "frame rate 272.0Hz"},   // 1e6 / 3680 = 271.7, three digits
      {{0, 0, 0, 0, 18}, "frame rate 46.1Hz"},   // 1e6 / 21672
      {{3, 0, 0, 0, 8}, "frame rate 49.0Hz"},    // 1e6 / (8088 + 12336)
      {{4, 28, 24, 21, 38}, "frame rate 9.6Hz"},  // slowest corner: 1e6 / 104556
  };
  for (const auto& c : cases) EXPECT_EQ(frameRateText(c.t), c.want);
  // Rounds to one decimal, so 99.96 carries over to 100.0.
  EXPECT_EQ(fixedRateText(9.87), "9.9");
  EXPECT_EQ(fixedRateText(99.96), "100.0");
}

TEST(ChipParams, BaudRates) {
  EXPECT_EQ(baudRateForIndex(10), 115200);
  EXPECT_EQ(baudRateForIndex(0), 300);
  EXPECT_EQ(baudRateForIndex(13), 921600);
  EXPECT_EQ(baudRateForIndex(6), 14400);
  // An index of 128 + 10 reads as 10, and 255 fails like 127, so bit 7 plays no part in choosing
  // the rate.
  EXPECT_EQ(baudRateForIndex(128 + 10), 115200);
  for (int bad : {14, 127, 255}) {
    try {
      baudRateForIndex(bad);
      ADD_FAILURE() << bad;
    } catch (const ChipProgrammingError& e) {
      EXPECT_STREQ(e.what(), "tftdichip.setBaudRate: Invalid baud rate");
    }
  }
}

TEST(ChipParams, DataCharacteristics) {
  const LineSettings l = lineSettings(0, 0, 0);
  EXPECT_EQ(l.dataBits, 8);
  EXPECT_EQ(l.stopBits, 1);
  EXPECT_EQ(l.parity, 0);
  // Word length 1 means 7 data bits and stop bits 1 means 2; parity values 0 to 4 pass through
  // unchanged.
  const LineSettings m = lineSettings(1, 1, 4);
  EXPECT_EQ(m.dataBits, 7);
  EXPECT_EQ(m.stopBits, 2);
  EXPECT_EQ(m.parity, 4);
  struct Case {
    int w, s, p;
    const char* text;
  } cases[] = {
      {2, 0, 0, "tftdichip.setDataCharacteristics: Invalid wordLength"},
      {0, 2, 0, "tftdichip.setDataCharacteristics: Invalid stopBits"},
      {0, 0, 5, "tftdichip.setDataCharacteristics: Invalid parity"},
      {0, 0, -1, "tftdichip.setDataCharacteristics: Invalid parity"},
  };
  for (const auto& c : cases) {
    try {
      lineSettings(c.w, c.s, c.p);
      ADD_FAILURE() << c.text;
    } catch (const ChipProgrammingError& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
}

TEST(ChipParams, FlowControlAndEvents) {
  EXPECT_EQ(flowControlMask(0), 0);
  // Each flow-control choice from 1 to 3 is a single bit, and choice 4 throws.
  EXPECT_EQ(flowControlMask(1), 0x100);
  EXPECT_EQ(flowControlMask(2), 0x200);
  EXPECT_EQ(flowControlMask(3), 0x400);
  EXPECT_THROW(flowControlMask(4), ChipProgrammingError);
  EXPECT_EQ(eventMaskForKind(0), 1u);
  EXPECT_EQ(eventMaskForKind(1), 2u);
  EXPECT_EQ(eventMaskForKind(2), 3u);
  // A failed status call wins over any counts; otherwise a second argument of 2 gives kWaitModem,
  // 1 gives kWaitBytes and 0 gives kWaitNothing.
  EXPECT_EQ(waitResult(false, 3, 10), kWaitStatusFailed);
  EXPECT_EQ(waitResult(true, 2, 10), kWaitModem);
  EXPECT_EQ(waitResult(true, 1, 10), kWaitBytes);
  EXPECT_EQ(waitResult(true, 0, 0), kWaitNothing);
}

TEST(ChipRegistryTest, StoppedChipIsNotFound) {
  int a = 0, b = 0;
  ChipRegistry<int> r;
  r.add(1, &a);
  r.add(2, &b);
  // After remove, find returns nullptr for that id while the other id is still found.
  r.remove(1);
  EXPECT_EQ(r.find(1), nullptr);
  EXPECT_EQ(r.find(2), &b);
}

}  // namespace
}  // namespace ifc
