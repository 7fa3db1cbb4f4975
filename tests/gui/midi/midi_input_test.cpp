// MIDI input through a real JACK server: listing, open by name, order, SysEx dropped, a sender that goes away.
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <RtMidi.h>

#include <memory>
#include <vector>

#include "../jack_server.h"
#include "platform/midi_input.h"

using namespace vdj;

// Every test needs a JACK server; a sender is a real RtMidi virtual port on it.
class MidiInputTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Skipping in initTestCase skips the whole class when no server can run.
    if (!jack_.Start()) QSKIP(qPrintable(QStringLiteral("no JACK server can run here: ") + jack_.why()));
  }

  void unknownDeviceIsRefused() {
    MidiInput in;
    // Opening an unlisted name fails, leaves a reason in LastError and leaves the input closed.
    QVERIFY(!in.Open("no such device"));
    QVERIFY(!in.LastError.empty());
    QVERIFY(!in.IsOpen());
  }

  void messagesArriveInOrderOnTheUiThread() {
    auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "vdjsender");
    out->openVirtualPort("out");
    // Inputs are listed as "client:port", the same form Open accepts.
    const std::vector<std::string> names = MidiInput::ListInputs();
    const std::string device = "vdjsender:out";
    QVERIFY2(std::find(names.begin(), names.end(), device) != names.end(), "sender not listed");

    MidiInput in;
    std::vector<MidiEvent> got;
    int probes = 0;
    bool onUiThread = true;
    // Probe notes (0x90 0x01) are counted apart, so got holds only the messages under test.
    in.onMessage = [&](const MidiEvent& e) {
      onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
      if (e.status == 0x90 && e.data1 == 0x01) ++probes;
      else got.push_back(e);
    };
    QVERIFY2(in.Open(device), in.LastError.c_str());
    QCOMPARE(in.DeviceName(), device);
    QTRY_VERIFY(JackServer::Connected(QStringLiteral("vdjsender:out"), QStringLiteral("VeltranoDJ:MIDI in")));
    // Until the server has switched its graph a message can miss the input: probe until one lands.
    const std::vector<unsigned char> probe{0x90, 0x01, 0x01};
    // Up to 100 probes, 50 ms apart, until one lands; only then is the connection known to carry
    // data.
    for (int i = 0; i < 100 && probes == 0; ++i) {
      out->sendMessage(&probe);
      QTest::qWait(50);
    }
    QVERIFY(probes > 0);

    // Of these six messages the SysEx (0xF0 to 0xF7) and the clock byte 0xF8 are dropped, so four
    // arrive.
    const std::vector<std::vector<unsigned char>> sent = {
        {0x90, 0x24, 0x7F}, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, {0xF8}, {0xB3, 0x07, 0x40},
        {0xC0, 0x05},       {0x80, 0x24, 0x00}};
    for (const auto& m : sent) out->sendMessage(&m);
    QTRY_COMPARE(got.size(), size_t{4});
    QVERIFY(onUiThread);
    // The program change has one data byte, so its data2 arrives as 0.
    const std::vector<std::array<int, 3>> want = {{0x90, 0x24, 0x7F}, {0xB3, 0x07, 0x40}, {0xC0, 0x05, 0}, {0x80, 0x24, 0}};
    for (size_t i = 0; i < want.size(); ++i) {
      QCOMPARE(int(got[i].status), want[i][0]);
      QCOMPARE(int(got[i].data1), want[i][1]);
      QCOMPARE(int(got[i].data2), want[i][2]);
    }

    // After Close nothing more is delivered, even what was already on its way.
    std::vector<unsigned char> late{0x90, 0x30, 0x40};
    // Sent just before Close; it must not be delivered after Close returns.
    out->sendMessage(&late);
    in.Close();
    QTest::qWait(50);
    QCOMPARE(got.size(), size_t{4});
  }

  void vanishedDeviceClosesWithAStatusText() {
    auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "vdjgone");
    out->openVirtualPort("out");
    MidiInput in;
    // Checks for the device every 20 ms, so its loss shows quickly.
    in.setWatchInterval(20);
    std::string status;
    in.onDeviceLost = [&](const std::string& s) { status = s; };
    QVERIFY2(in.Open("vdjgone:out"), in.LastError.c_str());
    // Destroying the sender removes its port.
    out.reset();
    QTRY_VERIFY(!status.empty());
    QVERIFY(!in.IsOpen());
    QCOMPARE(QString::fromStdString(status), QStringLiteral("MIDI input \"vdjgone:out\" is gone"));
    // It can be opened again once it is back.
    out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "vdjgone");
    out->openVirtualPort("out");
    QVERIFY(in.Open("vdjgone:out"));
  }

 private:
  // Lives as long as the test object, so the server runs for the whole class.
  JackServer jack_;
};

QTEST_MAIN(MidiInputTest)
#include "midi_input_test.moc"
