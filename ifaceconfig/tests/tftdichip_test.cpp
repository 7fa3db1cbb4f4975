// The chip layer on a real pty (serial backend) and on libftdi1 without a USB device.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "core/iface_protocol.h"
#include "ftdi/tftdichip.h"

namespace ifc {
namespace {

// A pty: the chip opens the slave path, the test plays the interface on the master.
struct Pty {
  // Both descriptors stay -1 and path stays empty when openpty fails, which the first test checks
  // through path.empty().
  int master = -1, slave = -1;
  std::string path;
  Pty() {
    char name[256];
    termios raw{};
    // Raw mode keeps the pty from echoing or translating bytes, so protocol bytes pass through
    // unchanged.
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) == 0) path = name;
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // Closing both ends hangs up the pty under the chip's own open slave path; setting -1 keeps the
  // destructor from closing them again.
  void hangUp() {
    close(master);
    close(slave);
    master = slave = -1;
  }
  // read can return fewer bytes than asked, so it loops; the 5 s deadline is checked only between
  // reads.
  Bytes readExactly(std::size_t n) {
    Bytes out;
    const QDeadlineTimer deadline(5000);
    while (out.size() < n && !deadline.hasExpired()) {
      std::uint8_t buf[1024];
      const ssize_t got = ::read(master, buf, std::min(sizeof buf, n - out.size()));
      if (got > 0) out.insert(out.end(), buf, buf + got);
    }
    return out;
  }
};

// Chip callbacks run on this thread through its event loop, so this keeps processing events until
// done holds or 5 s pass, and returns done's final value.
template <class Pred>
bool processUntil(Pred done) {
  const QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

TEST(Tftdichip, OpensOnPtyAndSetsTheLine) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  FtdiEventLayer layer;
  tftdichip chip(layer, makeSerialBackend(pty.path));
  // With the serial backend the description is not matched, so any text opens the pty, as "x" does
  // in later tests.
  EXPECT_TRUE(chip.isPresent("Veltrano-DJ V2 USB2DMX"));
  EXPECT_FALSE(chip.opened());
  ASSERT_TRUE(chip.openDeviceByDescription("Veltrano-DJ V2 USB2DMX"));
  EXPECT_TRUE(chip.resetDevice());
  // Index 10 is 115200 baud, and the zero arguments ask for 8 data bits, 1 stop bit, no parity and
  // no flow control, which the slave's termios then shows.
  EXPECT_TRUE(chip.setBaudRate(10));
  EXPECT_TRUE(chip.setDataCharacteristics(0, 0, 0));
  EXPECT_TRUE(chip.setFlowControl(0, 0, 0));
  termios tio{};
  ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), B115200);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (CSTOPB | PARENB | CRTSCTS), 0u);
  EXPECT_TRUE(chip.setBaudRate(6));  // 14,400 has no termios constant
  EXPECT_TRUE(chip.setBaudRate(10));

  const std::uint8_t query[] = {0xFE, 0x02, 0xEF};
  ASSERT_TRUE(chip.writeBytes(query, 3));
  EXPECT_EQ(pty.readExactly(3), Bytes(query, query + 3));
}

TEST(Tftdichip, MisuseThrowsAndChangesNothing) {
  Pty pty;
  FtdiEventLayer layer;
  tftdichip chip(layer, makeSerialBackend(pty.path));
  try {
    chip.closeDevice();
    ADD_FAILURE();
  } catch (const ChipProgrammingError& e) {
    EXPECT_STREQ(e.what(), "tftdichip.closeDevice: Not open");
  }
  ASSERT_TRUE(chip.openDeviceByDescription("x"));
  try {
    chip.openDeviceByDescription("x");
    ADD_FAILURE();
  } catch (const ChipProgrammingError& e) {
    EXPECT_STREQ(e.what(), "tftdichip.openDeviceByDescription: Already open");
  }
  EXPECT_TRUE(chip.opened());
  // Index 14 is past the table; the throw comes before the line is touched.
  EXPECT_THROW(chip.setBaudRate(14), ChipProgrammingError);
  termios tio{};
  ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
  EXPECT_NE(cfgetospeed(&tio), B300);  // the throw left the rate alone
  EXPECT_THROW(chip.setDataCharacteristics(0, 0, 9), ChipProgrammingError);
  EXPECT_THROW(chip.setFlowControl(7, 0, 0), ChipProgrammingError);
  EXPECT_TRUE(chip.closeDevice());
  EXPECT_FALSE(chip.opened());
  // Argument misuse throws, but I/O on a closed chip just returns false.
  EXPECT_FALSE(chip.writeBytes("x", 1));  // closed: failures are false results
}

TEST(Tftdichip, UsbBackendWithoutDeviceIsNotPresent) {
  FtdiEventLayer layer;
  tftdichip chip(layer, makeFtdiUsbBackend());
  EXPECT_FALSE(chip.isPresent("Veltrano-DJ V2 USB2DMX"));
  EXPECT_FALSE(chip.openDeviceByDescription("Veltrano-DJ V2 USB2DMX"));
  EXPECT_FALSE(chip.opened());
  std::uint32_t n = 0;
  // Without an open device, getQueueStatus fails rather than reporting 0 bytes.
  EXPECT_FALSE(chip.getQueueStatus(n));
}

TEST(Tftdichip, ReceivedBytesReachTheHandlerOnThisThread) {
  Pty pty;
  FtdiEventLayer layer;
  tftdichip chip(layer, makeSerialBackend(pty.path));
  ASSERT_TRUE(chip.openDeviceByDescription("x"));
  Bytes received;
  bool onOwnThread = true;
  chip.setEventHandlers(
      [&](tftdichip& c, std::uint32_t n) {
        onOwnThread = onOwnThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        Bytes buf(n);
        std::uint32_t got = 0;
        ASSERT_TRUE(c.readBytes(buf.data(), n, &got));
        received.insert(received.end(), buf.begin(), buf.begin() + got);
      },
      nullptr);
  ASSERT_TRUE(chip.startEvents());
  // A second start returns false, as does a second stop below.
  EXPECT_FALSE(chip.startEvents());
  const std::uint8_t answer[] = {0xFA, 1, 2, 3};
  ASSERT_EQ(::write(pty.master, answer, 4), 4);
  EXPECT_TRUE(processUntil([&] { return received.size() >= 4; }));
  EXPECT_EQ(received, Bytes(answer, answer + 4));
  EXPECT_TRUE(onOwnThread);
  EXPECT_TRUE(chip.stopEvents());
  EXPECT_FALSE(chip.stopEvents());
}

TEST(Tftdichip, EventsPostedBeforeStopAreDropped) {
  Pty pty;
  FtdiEventLayer layer;
  tftdichip chip(layer, makeSerialBackend(pty.path));
  ASSERT_TRUE(chip.openDeviceByDescription("x"));
  int calls = 0;
  chip.setEventHandlers([&](tftdichip&, std::uint32_t) { ++calls; }, [&](tftdichip&) { ++calls; });
  ASSERT_TRUE(chip.startEvents());
  const std::uint8_t byte = 0x42;
  ASSERT_EQ(::write(pty.master, &byte, 1), 1);
  std::uint32_t waiting = 0;
  // Waiting until the byte sits in the queue gives the event thread data to report before the
  // extra posts are made.
  const QDeadlineTimer deadline(5000);
  while (!(chip.getQueueStatus(waiting) && waiting > 0) && !deadline.hasExpired()) QThread::msleep(1);
  QThread::msleep(30);  // lets the event thread post while nothing is delivered
  layer.post(chip.id(), FtdiEventLayer::Event::Receive);
  layer.post(chip.id(), FtdiEventLayer::Event::DeviceError);
  // Stopping before any event is processed is the point: queued Receive and DeviceError posts for
  // a stopped chip must reach no handler.
  ASSERT_TRUE(chip.stopEvents());
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 0);
}

TEST(Tftdichip, HungUpDeviceRaisesDeviceError) {
  Pty pty;
  FtdiEventLayer layer;
  tftdichip chip(layer, makeSerialBackend(pty.path));
  ASSERT_TRUE(chip.openDeviceByDescription("x"));
  int errors = 0;
  chip.setEventHandlers(nullptr, [&](tftdichip& c) {
    ++errors;
    // The error handler stops events itself; the later sleep and processEvents check that no
    // second error reaches it.
    c.stopEvents();
  });
  ASSERT_TRUE(chip.startEvents());
  pty.hangUp();
  EXPECT_TRUE(processUntil([&] { return errors > 0; }));
  EXPECT_FALSE(chip.eventsRunning());
  QThread::msleep(30);
  QCoreApplication::processEvents();
  EXPECT_EQ(errors, 1);  // later posts of the stopped chip are dropped
}

TEST(Tftdichip, WaitForEventResults) {
  Pty pty;
  FtdiEventLayer layer;
  tftdichip chip(layer, makeSerialBackend(pty.path));
  ASSERT_TRUE(chip.openDeviceByDescription("x"));
  ASSERT_TRUE(chip.enableEvents(0));
  // With no data waiting, a short wait returns kWaitNothing; one byte written on the master turns
  // the next wait into kWaitBytes.
  EXPECT_EQ(chip.waitForEvent(1), kWaitNothing);
  const std::uint8_t byte = 1;
  ASSERT_EQ(::write(pty.master, &byte, 1), 1);
  EXPECT_EQ(chip.waitForEvent(2000), kWaitBytes);
  chip.disableEvents();
  pty.hangUp();
  // After the hang-up the status query fails, giving kWaitStatusFailed.
  EXPECT_EQ(chip.waitForEvent(1), kWaitStatusFailed);
}

}  // namespace
}  // namespace ifc

int main(int argc, char** argv) {
  // A QCoreApplication must exist because chip events are delivered through Qt's event loop, which
  // the tests run with processEvents.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
