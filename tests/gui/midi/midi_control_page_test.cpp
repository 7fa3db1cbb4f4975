// "Midi Control" page: list texts, device list, editing, save; learning, testing and control from a real JACK sender.
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <RtMidi.h>

#include <functional>
#include <memory>

#include "console/console_controls.h"
#include "console/group_clocks.h"
#include "console/startup.h"
#include "gui/midi/midi_control_page.h"
#include "../jack_server.h"
#include "midi/console_midi_actions.h"
#include "model/show.h"
#include "platform/midi_input.h"
#include "sound/beat_manager.h"

using namespace vdj;

namespace {

// Looks a widget up by its object name; qFatal ends the run at once when the name is not found, so
// a renamed widget fails here instead of as a null pointer later.
template <class W>
W* Find(QWidget* page, const char* name) {
  W* w = page->findChild<W*>(QString::fromLatin1(name));
  if (!w) qFatal("missing %s", name);
  return w;
}

// Empty when the variable is unset, and then the screenshot steps are skipped.
QString ShotDir() { return QString::fromLocal8Bit(qgetenv("VDJ_SCREENSHOT_DIR")); }

}  // namespace

// Every test builds its own page over one shared temporary folder, and a single JACK server
// started in initTestCase serves the sender test.
class MidiControlPageTest : public QObject {
  Q_OBJECT

 private:
  // Holds the map files and the settings file; Dir() adds the trailing slash the page expects in
  // front of file names.
  QTemporaryDir tmp_;
  JackServer jack_;
  // Set only by initTestCase; the sender test skips when it is false instead of failing.
  bool jackUp_ = false;

  std::string Dir() const { return tmp_.path().toStdString() + "/"; }
  // The device list is a fixed fake, so these tests need no MIDI hardware; the settings are
  // applied before InitMidi, so the saved device can be picked when the combo is filled.
  std::unique_ptr<MidiControlPage> Page(std::vector<std::string> devices, const std::string& device = "Pad B") {
    auto page = std::make_unique<MidiControlPage>(Dir(), Dir() + "VeltranoDJ.dat");
    // Warnings are collected instead of shown, and init() empties the list before each test.
    page->warnHook = [this](const QString& t) { warnings << t; };
    page->listDevices = [devices] { return devices; };
    StartSettings s;
    s.MidiActive = true;
    s.MidiDev = device;
    page->ApplySettings(s);
    page->InitMidi();
    return page;
  }

 public:
  QStringList warnings;

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    jackUp_ = jack_.Start();
    if (!jackUp_) qInfo("no JACK server can run here (%s): the sender tests will skip", qPrintable(jack_.why()));
  }
  void init() { warnings.clear(); }

  void listTextsAndStart() {
    auto page = Page({"Pad A", "Pad B"});
    auto* list = Find<QListWidget>(page.get(), "ListBox2");
    // One row per mappable action, rows 0 to 33.
    QCOMPARE(list->count(), 34);
    QCOMPARE(list->item(1)->text(), QStringLiteral("Down "));
    QCOMPARE(list->item(2)->text(), QStringLiteral("Left "));
    QCOMPARE(list->item(33)->text(), QStringLiteral("Program visible/invisible"));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(Find<QLabel>(page.get(), "LabelMidiID")->text(), QStringLiteral("- - - - -"));
    QCOMPARE(Find<QLineEdit>(page.get(), "MidiValue1")->text(), QStringLiteral("0000"));
    QCOMPARE(Find<QLabel>(page.get(), "Label6")->text(), QStringLiteral("Pad B"));
    // "Pad B" is the second fake device, so index 1 is the saved one.
    QCOMPARE(Find<QComboBox>(page.get(), "ComboMidiDevice")->currentIndex(), 1);
    QVERIFY(Find<QPushButton>(page.get(), "LoadMidiData")->isHidden());
    QVERIFY(page->isEnabled());
  }

  void noInputDisablesPageAndConsoleButton() {
    auto page = std::make_unique<MidiControlPage>(Dir(), Dir() + "VeltranoDJ.dat");
    // The spies exist before InitMidi, so they catch what it emits when no input is listed.
    QSignalSpy avail(page.get(), &MidiControlPage::midiAvailable);
    QSignalSpy button(page.get(), &MidiControlPage::consoleMidiButtonEnabled);
    page->listDevices = [] { return std::vector<std::string>{}; };
    page->InitMidi();
    QVERIFY(!page->isEnabled());
    QCOMPARE(avail.last().at(0).toBool(), false);
    QCOMPARE(button.last().at(0).toBool(), false);
    QCOMPARE(Find<QComboBox>(page.get(), "ComboMidiDevice")->count(), 0);
  }

  void editingClearingColourAndSave() {
    auto page = Page({"Pad A", "Pad B"});
    auto* list = Find<QListWidget>(page.get(), "ListBox2");
    auto* value = Find<QLineEdit>(page.get(), "MidiValue1");
    auto* function = Find<QLineEdit>(page.get(), "XMaskedit1");
    list->setCurrentRow(6);  // "Program 2"
    QVERIFY(!function->isHidden());
    value->clear();
    // Only hex digits pass, upper-cased: "b0zz1f" becomes "B01F", which the map splits into status
    // 0xB0 and data byte 0x1F.
    QTest::keyClicks(value, QStringLiteral("b0zz1f"));  // letters past F are dropped
    QCOMPARE(value->text(), QStringLiteral("B01F"));
    QCOMPARE(page->core().map[6], (MidiMapEntry{"B01F", 0xB0, 0x1F, 0, 0}));
    function->clear();
    // The x is dropped, so "1x7" gives function number 17.
    QTest::keyClicks(function, QStringLiteral("1x7"));
    QCOMPARE(page->core().map[6].Value4, 17);
    list->setCurrentRow(31);  // "Blackout" has no function number
    QVERIFY(function->isHidden());
    QCOMPARE(Find<QLabel>(page.get(), "LabelMidiID")->text(), QStringLiteral("Blackout"));

    list->setCurrentRow(6);
    // A double click on the image clears the selected entry back to an empty MidiMapEntry and the
    // value field to "0000".
    QTest::mouseDClick(Find<QLabel>(page.get(), "Image2"), Qt::LeftButton);
    QCOMPARE(page->core().map[6], MidiMapEntry{});
    QCOMPARE(value->text(), QStringLiteral("0000"));

    QSignalSpy colour(page.get(), &MidiControlPage::cursorColourChanged);
    page->colourDialogHook = [](const QColor&) { return std::optional<QColor>(QColor(10, 20, 30)); };
    QTest::mouseClick(Find<QPushButton>(page.get(), "SpeedButton8"), Qt::LeftButton);
    QCOMPARE(colour.count(), 1);
    StartSettings out;
    page->StoreSettings(out);
    // The colour is stored packed as red + 256 * green + 65536 * blue: 10 + 5120 + 1966080 =
    // 1971210.
    QCOMPARE(out.MidiCol, 10 + 256 * 20 + 65536 * 30);
    QCOMPARE(out.MidiDev, std::string("Pad B"));
    // A cancelled dialog changes nothing and emits no second signal, so the count stays 1.
    page->colourDialogHook = [](const QColor&) { return std::optional<QColor>(); };  // cancelled
    QTest::mouseClick(Find<QPushButton>(page.get(), "SpeedButton8"), Qt::LeftButton);
    QCOMPARE(colour.count(), 1);

    // Entry 40 has no row among the 34 shown, yet it is still saved and read back.
    page->core().map[40].Value4 = 99;
    QTest::mouseClick(Find<QPushButton>(page.get(), "SaveMidiData"), Qt::LeftButton);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    MidiMap back{};
    std::string name = "Pad B";
    QVERIFY(LoadMidiMap(Dir(), name, back));
    QCOMPARE(back[40].Value4, 99);
    StartSettings s;
    // Saving also writes the settings file, with MIDI still marked active.
    QVERIFY(ReadStartSettings(Dir() + "VeltranoDJ.dat", s));
    QVERIFY(s.MidiActive);
  }

  void deviceChangeLoadsThatDevicesFile() {
    MidiMap a{};
    a[3] = {"9040", 0x90, 0x40, 9, 0};
    QVERIFY(SaveMidiMap(Dir(), "Pad A", a));
    // The saved name "Pad C" is not in the list, so the combo starts with no entry selected, index
    // -1.
    auto page = Page({"Pad A", "Pad B"}, "Pad C");  // no entry carries the saved name
    auto* combo = Find<QComboBox>(page.get(), "ComboMidiDevice");
    QCOMPARE(combo->currentIndex(), -1);
    // This local edit must be thrown away when the other device's file is loaded.
    page->core().map[3].Value4 = 5;
    Find<QListWidget>(page.get(), "ListBox2")->setCurrentRow(3);
    combo->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the test emits it by hand as a user's choice
    // would.
    emit combo->activated(0);
    QCOMPARE(page->MidiDeviceName(), std::string("Pad A"));
    QCOMPARE(Find<QLabel>(page.get(), "Label6")->text(), QStringLiteral("Pad A"));
    // Entry 3 now equals what was saved for "Pad A", so the edit to Value4 is gone.
    QCOMPARE(page->core().map[3], a[3]);
    QCOMPARE(Find<QLineEdit>(page.get(), "MidiValue1")->text(), QStringLiteral("9040"));
  }

  // Learn two keys from a real sender, test one, then drive a real console with them.
  void learnTestAndControlFromASender() {
    // Without JACK no real port can exist, so the test is skipped rather than failed.
    if (!jackUp_) QSKIP("no JACK server can run here");
    // A JACK client named "vdjpad" with a virtual output port; the page sees it as "vdjpad:out".
    auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "vdjpad");
    out->openVirtualPort("out");
    auto page = std::make_unique<MidiControlPage>(Dir(), Dir() + "VeltranoDJ.dat");
    page->warnHook = [this](const QString& t) { warnings << t; };
    StartSettings st;
    st.MidiActive = true;
    st.MidiDev = "vdjpad:out";
    page->ApplySettings(st);
    page->InitMidi();
    auto* combo = Find<QComboBox>(page.get(), "ComboMidiDevice");
    QCOMPARE(combo->currentText(), QStringLiteral("vdjpad:out"));
    auto* list = Find<QListWidget>(page.get(), "ListBox2");
    auto* scan = Find<QPushButton>(page.get(), "SpeedButton4");
    auto* test = Find<QPushButton>(page.get(), "SpeedButton6");
    auto* panel = Find<QFrame>(page.get(), "Panel7");
    // Kept so the test can check that the panel gets its normal colour back when scanning ends.
    const QColor normal = panel->palette().color(QPalette::Window);
    QSignalSpy consoleButton(page.get(), &MidiControlPage::consoleMidiButtonEnabled);
    auto send = [&](std::vector<unsigned char> m) { out->sendMessage(&m); };
    // True once JACK lists a connection from the sender to the page's input port.
    auto connected = [] {
      return JackServer::Connected(QStringLiteral("vdjpad:out"), QStringLiteral("VeltranoDJ:MIDI in"));
    };
    // Until the server has switched its graph to the new connection a message can miss the input:
    // learning and testing may repeat a message until it lands, since only the first one counts.
    auto sendUntil = [&](std::vector<unsigned char> m, const std::function<bool()>& done) {
      // At most 100 tries, 50 ms apart, so about 5 seconds before giving up.
      for (int i = 0; i < 100 && !done(); ++i) {
        send(m);
        QTest::qWait(50);
      }
      return done();
    };
    // Learned entries that take a function number take this one.
    page->activeFunction = [] { return 17; };

    // "Blackout" from note 0x24.
    list->setCurrentRow(31);
    // While scanning the page locks test and device choice, turns the console button off and
    // paints the panel red.
    QTest::mouseClick(scan, Qt::LeftButton);
    QVERIFY(scan->isChecked());
    QVERIFY(!test->isEnabled());
    QVERIFY(!combo->isEnabled());
    QCOMPARE(consoleButton.last().at(0).toBool(), false);
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(0xd0, 0x20, 0x20));
    // Messages sent before the connection exists cannot arrive.
    QTRY_VERIFY(connected());
    const QString dir = ShotDir();
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      page->resize(620, 420);
      QVERIFY(page->grab().save(dir + QStringLiteral("/midi_control_page.png")));
    }
    // Note-on 0x24 with velocity 0x64 becomes the text "9024", status 0x90 and data 0x24 and 0x64;
    // learning then ends, closes the input and unlocks the page.
    QVERIFY(sendUntil({0x90, 0x24, 0x64}, [&] { return !scan->isChecked(); }));
    QCOMPARE(page->core().map[31], (MidiMapEntry{"9024", 0x90, 0x24, 0x64, 0}));
    QCOMPARE(Find<QLineEdit>(page.get(), "MidiValue1")->text(), QStringLiteral("9024"));
    QCOMPARE(panel->palette().color(QPalette::Window), normal);
    QVERIFY(!page->input().IsOpen());
    QVERIFY(combo->isEnabled());
    QCOMPARE(consoleButton.last().at(0).toBool(), true);

    // The same key for "Program 1" is refused.
    list->setCurrentRow(5);
    QTest::mouseClick(scan, Qt::LeftButton);
    QTRY_VERIFY(connected());
    // The same status and note is already on Blackout, so learning stops with one warning naming
    // that row, and row 5 stays empty.
    QVERIFY(sendUntil({0x90, 0x24, 0x64}, [&] { return !warnings.isEmpty(); }));
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0], QStringLiteral("MIDI value already used for\n\rBlackout-9024"));
    QVERIFY(!scan->isChecked());
    QCOMPARE(page->core().map[5], MidiMapEntry{});
    // "Program 1" from note 0x26 takes the active function 17.
    QTest::mouseClick(scan, Qt::LeftButton);
    QTRY_VERIFY(connected());
    // Note 0x26 is free, so it is learned and gets function 17, which the function field then
    // shows.
    QVERIFY(sendUntil({0x90, 0x26, 0x50}, [&] { return !scan->isChecked(); }));
    QCOMPARE(page->core().map[5].Value4, 17);
    QVERIFY(!Find<QLineEdit>(page.get(), "XMaskedit1")->isHidden());
    QCOMPARE(Find<QLineEdit>(page.get(), "XMaskedit1")->text(), QStringLiteral("17"));

    // A test finds the entry by its note and keeps the input open.
    list->setCurrentRow(0);
    QTest::mouseClick(test, Qt::LeftButton);
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(0x20, 0xa0, 0x30));
    QTRY_VERIFY(connected());
    // The note-off 0x80 0x24 has a different status but the same note, and it selects Blackout,
    // row 31.
    QVERIFY(sendUntil({0x80, 0x24, 0x00}, [&] { return list->currentRow() == 31; }));
    QCOMPARE(Find<QLabel>(page.get(), "LabelMidiID")->text(), QStringLiteral("Blackout"));
    // Note 0x70 matches no entry, so the label goes back to dashes.
    QVERIFY(sendUntil({0x90, 0x70, 0x40}, [&] { return Find<QLabel>(page.get(), "LabelMidiID")->text() == "- - - -"; }));
    QVERIFY(page->input().IsOpen());
    // A second click ends the test and closes the input.
    QTest::mouseClick(test, Qt::LeftButton);
    QVERIFY(!page->input().IsOpen());

    // Under MIDI control the keys act on a real console.
    Show show;
    NewProject(show.Project());
    NewGroupProgramLibrary(show.Library());
    ShowStartup(show);
    ConsoleControls controls(show);
    GroupClocks clocks(show);
    BeatManager beats;
    ConsoleMidiActions actions(controls, clocks, beats);
    std::vector<std::pair<int, int>> recalls;
    // Records each recall as a (number, function) pair instead of running it.
    actions.recallMappedFunction = [&](int n, int f) { recalls.push_back({n, f}); };
    page->console = &actions;
    // Control mode opens the input itself and disables the page while it lasts.
    page->SetMidiControlOn(true);
    QVERIFY(page->input().IsOpen());
    QVERIFY(!page->isEnabled());
    QTRY_VERIFY(connected());
    // Control presses count each time: a harmless key ("Up", unmapped cursor hook) shows the way is open.
    page->core().map[0] = {"907E", 0x90, 0x7E, 0x7F, 0};
    QVERIFY(sendUntil({0x90, 0x7E, 0x7F}, [&] { return page->core().MidiKeyDown; }));
    // A press toggles blackout: on here, and the same press again below turns it off.
    send({0x90, 0x24, 0x7F});
    QTRY_COMPARE(int(show.Console.BlackoutOn), 1);
    // Velocity 0 counts as a release, which leaves blackout alone.
    send({0x90, 0x24, 0x00});  // its release does nothing
    send({0x90, 0x26, 0x7F});
    QTRY_COMPARE(recalls.size(), size_t{1});
    // The Program 1 key recalls with the active function 17 it was learned with.
    QCOMPARE(recalls[0], std::make_pair(6, 17));
    QCOMPARE(int(show.Console.BlackoutOn), 1);
    send({0x90, 0x24, 0x7F});
    QTRY_COMPARE(int(show.Console.BlackoutOn), 0);

    // The sender goes away under MIDI control.
    QSignalSpy lost(page.get(), &MidiControlPage::midiControlLost);
    QSignalSpy status(page.get(), &MidiControlPage::statusText);
    // A 20 ms watch interval lets the loss be noticed quickly.
    page->input().setWatchInterval(20);
    // Destroying the sender removes its port, which the watch must notice.
    out.reset();
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(status.last().at(0).toString().contains(QStringLiteral("is gone")));
    // Losing the device switches control off and unlocks the device choice.
    QVERIFY(!page->MidiControlOn());
    QVERIFY(combo->isEnabled());
    page->SetMidiControlOn(false);
  }
};

QTEST_MAIN(MidiControlPageTest)
#include "midi_control_page_test.moc"
