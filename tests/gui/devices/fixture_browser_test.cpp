// Fixture library and new-device windows: search, preview, load into the slot; a device of one's own.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "console/channel_overview.h"
#include "console/startup.h"
#include "gui/editor/controller_form.h"
#include "gui/devices/fixture_browser.h"
#include "gui/devices/new_device_dialog.h"
#include "storage/device_file.h"
#include "devices/fixture_import.h"

using namespace vdj;
namespace fs = std::filesystem;

// Tests of TFixtureBrowser and TNewDeviceDialog on a program folder and small fixture library that
// init builds afresh before each test and cleanup removes after it.
class FixtureBrowserTest : public QObject {
  Q_OBJECT

  std::string dir_;  // the program folder of the test
  // The library lies inside the program folder, so cleanup removes it as well.
  std::string lib_;  // its own small fixture library

  template <class T>
  static T* Child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(QString::fromLatin1(name));
    // A missing widget stops the run with its name instead of leaving a null pointer.
    if (!c) qFatal("missing %s", name);
    return c;
  }
  static std::unique_ptr<Show> NewShow() {
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    return show;
  }
  // Parent folders are created first; the temporary stream closes at the end of the statement, so
  // the file is complete before it is read.
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(lib_ + name).parent_path());
    std::ofstream(lib_ + name) << text;
  }
  // Saves a picture of the widget only when VDJ_SCREENSHOT_DIR is set, creating the folder first.
  static void Shot(QWidget& w, const char* name) {
    if (const QByteArray d = qgetenv("VDJ_SCREENSHOT_DIR"); !d.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(d));
      QVERIFY(w.grab().save(QString::fromLocal8Bit(d) + QLatin1Char('/') + QLatin1String(name)));
    }
  }

 private slots:
  void init() {
    const QByteArray base = qgetenv("VDJ_TEST_TMP");
    // VDJ_TEST_TMP, when set, replaces the system temporary folder as the base.
    dir_ = (base.isEmpty() ? fs::temp_directory_path().string() : base.toStdString()) + "/vdj_fixture_browser/";
    // Removing first makes each test start without files or a cache left from an earlier run.
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "Device");
    lib_ = dir_ + "lib/";
    // The spot has two modes, with 1 and 5 channels, so one file gives two library entries.
    Write("Test_Maker/spot.qxf",
          "<FixtureDefinition><Manufacturer>Test Maker</Manufacturer><Model>Spot 250</Model><Type>Moving Head</Type>"
          "<Channel Name='Pan' Preset='PositionPan'/><Channel Name='Tilt' Preset='PositionTilt'/>"
          "<Channel Name='Dimmer' Preset='IntensityMasterDimmer'/><Channel Name='Zoom' Preset='BeamZoomSmallBig'/>"
          "<Channel Name='Shutter'><Group Byte='0'>Shutter</Group>"
          "<Capability Min='0' Max='7' Preset='ShutterClose'>Closed</Capability>"
          "<Capability Min='8' Max='255' Preset='ShutterOpen'>Open</Capability></Channel>"
          "<Mode Name='Dimmer only'><Channel>Dimmer</Channel></Mode>"
          "<Mode Name='Standard'><Channel>Pan</Channel><Channel>Tilt</Channel><Channel>Dimmer</Channel>"
          "<Channel>Shutter</Channel><Channel>Zoom</Channel></Mode></FixtureDefinition>");
    Write("Other/par.qxf",
          "<FixtureDefinition><Manufacturer>Other</Manufacturer><Model>Par 64 RGB</Model><Type>Color Changer</Type>"
          "<Channel Name='R' Preset='IntensityRed'/><Channel Name='G' Preset='IntensityGreen'/>"
          "<Channel Name='B' Preset='IntensityBlue'/><Mode Name='3ch'><Channel>R</Channel><Channel>G</Channel>"
          "<Channel>B</Channel></Mode></FixtureDefinition>");
    std::string big = "<FixtureDefinition><Manufacturer>Other</Manufacturer><Model>Pixel Bar</Model><Type>LED Bar (Pixels)</Type>"
                      "<Channel Name='R' Preset='IntensityRed'/><Mode Name='37ch'>";
    // The 37-channel mode is over the 32-channel limit checked in the load test.
    for (int i = 0; i < 37; ++i) big += "<Channel Number='" + std::to_string(i) + "'>R</Channel>";
    Write("Other/bar.qxf", big + "</Mode></FixtureDefinition>");
    // The XML is cut off, so this file cannot be read and must not be listed.
    Write("Other/broken.qxf", "<FixtureDefinition><Model>cut");
  }
  void cleanup() { fs::remove_all(dir_); }

  void searchPreviewAndLoadIntoTheSlot() {
    auto show = NewShow();
    TControllerForm c(*show, nullptr, dir_);
    c.ShowDevice();
    // The second library folder does not exist; loading still goes on with the first one, and the
    // index is written to the given cache file.
    TFixtureBrowser b(c, {lib_, dir_ + "missing"}, dir_ + "cache/index.txt");
    b.LoadLibrary();
    // Three readable files give four entries because entries are counted per mode.
    QCOMPARE(int(b.library().entries().size()), 4);
    QCOMPARE(b.shownRows(), 4);  // spot x 2 modes, par, bar; the broken file is not listed
    QVERIFY(fs::exists(dir_ + "cache/index.txt"));

    // Typing filters at once; every word must match.
    QTest::keyClicks(Child<QLineEdit>(b, "SearchEdit"), QStringLiteral("maker standard"));
    // "maker" matches the manufacturer and "standard" the mode name, so only the spot's Standard
    // mode is left.
    QCOMPARE(b.shownRows(), 1);
    auto* list = Child<QTableView>(b, "FixtureList");
    QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Spot 250"));
    QCOMPARE(list->model()->index(0, 2).data().toString(), QStringLiteral("Standard"));
    QCOMPARE(list->model()->index(0, 3).data().toInt(), 5);

    // The preview shows what the import will make.
    auto* preview = Child<QTableWidget>(b, "Preview");
    // The rows follow the mode's channel order Pan, Tilt, Dimmer, Shutter, Zoom; row 2 is the
    // dimmer and row 4 the zoom.
    QCOMPARE(preview->rowCount(), 5);
    QCOMPARE(preview->item(0, 1)->text(), QStringLiteral("Pan"));
    QCOMPARE(preview->item(0, 2)->text(), QStringLiteral("Tilt (horizontal, X)"));
    QCOMPARE(preview->item(2, 3)->text(), QStringLiteral("yes"));  // the dimmer glides
    QCOMPARE(preview->item(2, 4)->text(), QStringLiteral("0"));    // and rests dark
    QCOMPARE(preview->item(4, 1)->text(), QStringLiteral("Zoom"));
    QCOMPARE(preview->item(4, 2)->text(), QStringLiteral("plain channel"));
    Shot(b, "fixture_browser.png");

    Child<QSpinBox>(b, "AddressBox")->setValue(100);
    QVERIFY(Child<QPushButton>(b, "LoadButton")->isEnabled());
    QVERIFY(b.LoadIntoSlot());
    // The file name joins manufacturer, model and mode with spaces turned into underscores: "Test
    // Maker", "Spot 250" and "Standard" give Test_Maker_Spot_250_Standard.VTDJ.
    QCOMPARE(b.loadedFile(), QString::fromStdString(dir_ + "Device/Test_Maker_Spot_250_Standard.VTDJ"));
    QVERIFY(QFile::exists(b.loadedFile()));
    const DeviceSlot& slot = show->Project().DeviceSlots[1];
    // The slot keeps the path relative, with a backslash, and takes the address set in the box.
    QCOMPARE(slot.DeviceFileName.str(), std::string("Device\\Test_Maker_Spot_250_Standard.VTDJ"));
    QCOMPARE(slot.DmxStart, 100);
    QCOMPARE(show->Device(1).ChannelCount, 5);
    QCOMPARE(show->Device(1).Channel(1).Function, 1);
    QCOMPARE(int(show->Devices.ChannelDefault[1][3]), 0);
    QVERIFY(Child<QWidget>(c, "ProgButton")->isEnabled());
    // The device box shows the model with the mode in brackets.
    QCOMPARE(Child<QComboBox>(c, "ComboBoxDevice")->currentText(), QStringLiteral("Spot 250 (Standard)"));

    // A mode over 32 channels is previewed with the reason and cannot be loaded.
    Child<QLineEdit>(b, "SearchEdit")->setText(QStringLiteral("pixel"));
    QCOMPARE(b.shownRows(), 1);
    QVERIFY(Child<QLabel>(b, "NotesLabel")->text().contains(QStringLiteral("This mode has 37 channels")));
    QVERIFY(Child<QLabel>(b, "NotesLabel")->text().contains(QStringLiteral("No mode of this fixture fits")));
    QVERIFY(!Child<QPushButton>(b, "LoadButton")->isEnabled());

    // Loading the same fixture again asks before the device file is replaced.
    Child<QLineEdit>(b, "SearchEdit")->setText(QStringLiteral("spot standard"));
    int asked = 0;
    // The comma expression counts the question and then declines, so the existing file stays and
    // the load reports false.
    b.replaceHook = [&](const QString&) { return ++asked, false; };
    QVERIFY(!b.LoadIntoSlot());
    QCOMPARE(asked, 1);

    // A second browser reads the index from the cache.
    TFixtureBrowser again(c, {lib_}, dir_ + "cache/index.txt");
    again.LoadLibrary();
    QCOMPARE(again.shownRows(), 4);
    // Every entry comes from the cache and no file is parsed again.
    QCOMPARE(again.library().lastStats().cached, 4);
    QCOMPARE(again.library().lastStats().parsed, 0);
    // A changed file is read again, the others still come from the cache.
    Write("Other/par.qxf", "<FixtureDefinition><Manufacturer>Other</Manufacturer><Model>Par 64 RGBW</Model>"
                           "<Channel Name='R' Preset='IntensityRed'/><Mode Name='1ch'><Channel>R</Channel></Mode>"
                           "</FixtureDefinition>");
    again.LoadLibrary();
    QCOMPARE(again.library().lastStats().parsed, 1);
    QCOMPARE(again.library().lastStats().cached, 3);
    Child<QLineEdit>(again, "SearchEdit")->setText(QStringLiteral("rgbw"));
    QCOMPARE(again.shownRows(), 1);
  }

  void withoutTheLibraryItSaysWhereToGetIt() {
    auto show = NewShow();
    TControllerForm c(*show, nullptr, dir_);
    // An empty cache path; the library folder does not exist either.
    TFixtureBrowser b(c, {dir_ + "nothing-here"}, {});
    b.LoadLibrary();
    // The browser must be shown for isVisible on the empty label to be true.
    b.show();
    QCOMPARE(b.shownRows(), 0);
    auto* empty = Child<QLabel>(b, "EmptyLabel");
    QVERIFY(empty->isVisible());
    QVERIFY(empty->text().contains(QStringLiteral("qlcplus-data")));
    QVERIFY(empty->text().contains(QStringLiteral("/usr/share/qlcplus/fixtures")));
    QVERIFY(!Child<QPushButton>(b, "LoadButton")->isEnabled());
  }

  void newDeviceIsWrittenAndLoaded() {
    auto show = NewShow();
    // The dialog loads into the current slot, which is 2 here.
    show->Devices.CurrentDevice = 2;
    TControllerForm c(*show, nullptr, dir_);
    c.ShowDevice();
    TNewDeviceDialog d(c);
    d.show();
    QTest::keyClicks(Child<QLineEdit>(d, "DeviceNameEdit"), QStringLiteral("My Wash"));
    Child<QSpinBox>(d, "ChannelCountBox")->setValue(3);
    auto* table = Child<QTableWidget>(d, "ChannelTable");
    QCOMPARE(table->rowCount(), 3);
    // Choosing a function brings its usual glide flag; the user may still change it.
    auto setFunction = [&](int row, int code) {
      // Each row's function box is named Function<row> and is set by its item data, not by its
      // position.
      auto* box = Child<QComboBox>(d, QStringLiteral("Function%1").arg(row).toLatin1().constData());
      box->setCurrentIndex(box->findData(code));
    };
    setFunction(1, 1);
    setFunction(2, 11);
    setFunction(3, 7);
    // Function 1 brings default 128 and glide; 11 brings glide; 7 brings neither. The user then
    // clears glide 2 and sets default 3 to 12.
    QCOMPARE(Child<QSpinBox>(d, "Default1")->value(), 128);
    QVERIFY(Child<QCheckBox>(d, "Glide1")->isChecked());
    QVERIFY(Child<QCheckBox>(d, "Glide2")->isChecked());
    QVERIFY(!Child<QCheckBox>(d, "Glide3")->isChecked());
    Child<QCheckBox>(d, "Glide2")->setChecked(false);
    Child<QSpinBox>(d, "Default3")->setValue(12);
    // Row 2, column 0 holds the name of channel 3.
    table->item(2, 0)->setText(QStringLiteral("Shutter"));
    Shot(d, "new_device_dialog.png");
    QVERIFY(d.CreateAndLoad());
    // "My Wash" becomes My_Wash.VTDJ in the Device folder.
    QCOMPARE(d.createdFile(), QString::fromStdString(dir_ + "Device/My_Wash.VTDJ"));

    auto def = std::make_unique<DeviceDefinition>();
    QVERIFY(ReadDeviceFile(d.createdFile().toStdString(), *def).loaded());
    QCOMPARE(def->DeviceType.str(), std::string("My Wash"));
    QCOMPARE(def->ChannelCount, 3);
    // Active follows the final glide boxes, {1, 0, 0}, and the defaults include the user's 12.
    const int functions[] = {1, 11, 7}, active[] = {1, 0, 0}, defaults[] = {128, 0, 12};
    for (int ch = 1; ch <= 3; ++ch) {
      QCOMPARE(def->Channel(ch).Function, functions[ch - 1]);
      QCOMPARE(int(def->Channel(ch).Active), active[ch - 1]);
      QCOMPARE(ChannelDefaultValue(def->Channel(ch)), defaults[ch - 1]);
    }
    QCOMPARE(ChannelEntryName(def->Channel(3), 0), std::string("Shutter"));
    QVERIFY(!def->ChannelPictures.empty());
    // Loaded into the current slot.
    QCOMPARE(show->Project().DeviceSlots[2].DeviceFileName.str(), std::string("Device\\My_Wash.VTDJ"));
    QCOMPARE(show->Device(2).ChannelCount, 3);

    // Without a name nothing is written.
    TNewDeviceDialog empty(c);
    QVERIFY(!empty.CreateAndLoad());
    QVERIFY(!Child<QLabel>(empty, "MessageLabel")->text().isEmpty());
  }

  // The new device goes where nothing else is patched, so it never clashes at once.
  void newDeviceProposesAFreeAddress() {
    auto show = NewShow();
    // Every other patch is cleared, so only slot 1 (1..8) and slot 2 (13..18) occupy addresses.
    for (auto& s : show->Project().Sliders) s.DmxChannel = 0;
    for (auto& w : show->Project().SwitchChannels) w.DmxChannel = 0;
    show->Project().Fog.FogFirstChannel = 0;
    for (int d = 1; d <= kDeviceSlots; ++d) show->Project().DeviceSlots[d].DmxStart = 0;
    show->Project().DeviceSlots[1].DmxStart = 1;
    show->Device(1).ChannelCount = 8;
    show->Project().DeviceSlots[2].DmxStart = 13;
    show->Device(2).ChannelCount = 6;
    // The new device goes into slot 3.
    show->Devices.CurrentDevice = 3;
    TControllerForm c(*show, nullptr, dir_);
    c.ShowDevice();
    TNewDeviceDialog d(c);
    d.show();
    auto* address = Child<QSpinBox>(d, "AddressBox");
    QCOMPARE(address->value(), 9);  // 4 channels fit into 9..12
    Child<QSpinBox>(d, "ChannelCountBox")->setValue(5);
    // Five channels no longer fit the four free addresses 9..12, so the next free run after slot
    // 2's 13..18 starts at 19.
    QCOMPARE(address->value(), 19);  // 9..12 is too small now
    QTest::keyClicks(Child<QLineEdit>(d, "DeviceNameEdit"), QStringLiteral("Five"));
    Shot(d, "new_device_address.png");
    QVERIFY(d.CreateAndLoad());
    QCOMPARE(show->Project().DeviceSlots[3].DmxStart, 19);
    QCOMPARE(show->Device(3).ChannelCount, 5);
    // The channel overview finds no clash after the new device is patched at 19.
    QVERIFY(!BuildChannelOverview(*show).Conflict);
  }
};

QTEST_MAIN(FixtureBrowserTest)
#include "fixture_browser_test.moc"
