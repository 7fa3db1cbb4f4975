// The Option page: every control lands in its setting or show option; knob and display colour per scheme.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include "console/startup.h"
#include "console/remote_control.h"
#include "gui/setup/option_page.h"
#include "gui/remote/osc_input.h"
#include "gui/remote/remote_server.h"
#include "gui/console/konsole1_form.h"
#include "gui/setup/setup_dialog.h"
#include "gui/console/veltrano_dj_window.h"
#include "gui/widgets/led_button.h"

using namespace vdj;

class OptionPageTest : public QObject {
  Q_OBJECT

 private slots:
  // A page on fresh settings structs shows the default language, hints on, delays of 0.2 s and 2.0
  // s, and the dark Gray scheme.
  void defaultsOfAFreshFolder() {
    SetupSettings setup;
    StartSettings start;
    ShowOptions options;
    TOptionPage page(setup, start, options);
    QCOMPARE(page.ComboBoxLanguage->currentText(), QStringLiteral("English"));
    QVERIFY(page.CheckHint->isChecked());
    QCOMPARE(page.HintLabel1->text(), QStringLiteral("0.2 S"));
    QCOMPARE(page.HintLabel2->text(), QStringLiteral("2.0 S"));
    QCOMPARE(page.ComboBox1->currentText(), QStringLiteral("dark Gray"));
  }

  void controlsWriteTheirSettings() {
    SetupSettings setup;
    StartSettings start;
    ShowOptions options;
    TOptionPage page(setup, start, options);
    QSignalSpy language(&page, &TOptionPage::languageChanged);
    // The language is stored as combo index + 1: index 1 gives Language 2, and the signal carries
    // the same value.
    page.ComboBoxLanguage->setCurrentIndex(1);
    QCOMPARE(start.Language, 2);
    QCOMPARE(language.count(), 1);
    QCOMPARE(language.at(0).at(0).toInt(), 2);

    // The slider works in tenths of a second: 15 shows as "1.5 S" and reaches the process-wide
    // ToolTipTiming as 1500 ms.
    page.TrackBarHint1->setValue(15);
    page.CheckHint->setChecked(false);
    QCOMPARE(setup.ShowHintDelay, 15);
    QCOMPARE(page.HintLabel1->text(), QStringLiteral("1.5 S"));
    QVERIFY(!setup.ShowHint);
    QVERIFY(!ToolTipTiming::Instance().On());
    QCOMPARE(ToolTipTiming::Instance().DelayMs(), 1500);
    // Hints are turned back on because ToolTipTiming is a single instance that outlives this page.
    page.CheckHint->setChecked(true);

    // Some boxes store the inverse of their check: unchecking ChecDefault gives DeviceDefaultsOn
    // 0, and checking CheckBlack gives ShowStartsOff 1.
    page.ChecDefault->setChecked(false);
    page.CheckBox2->setChecked(false);
    page.CheckBlack->setChecked(true);
    page.BlackOutCheck->setChecked(false);
    page.CheckSwitchStandBy->setChecked(false);
    page.CheckWindowsPos->setChecked(true);
    QCOMPARE(options.DeviceDefaultsOn, 0);
    QCOMPARE(options.DevicesSyncStart, 0);
    QCOMPARE(options.ShowStartsOff, 1);
    QCOMPARE(options.BlackoutRestore, 0);
    QCOMPARE(options.SwitchStandby, 0);
    QVERIFY(setup.WindowsSize);

    page.programDir = QStringLiteral("/opt/vdj/");
    // The picker is offered programDir + "Bin/Texture/"; a picture inside the program folder is
    // stored relative to it with backslashes.
    page.pickBackground = [](const QString& folder) {
      return folder == QStringLiteral("/opt/vdj/Bin/Texture/") ? QStringLiteral("/opt/vdj/Bin/Texture/wood.bmp")
                                                               : QString();
    };
    page.Button3->click();
    // Slot 2 belongs to the dark Gray scheme, which is still selected.
    QCOMPARE(setup.BackgroundImage[2], std::string("Bin\\Texture\\wood.bmp"));
    page.pickBackground = [](const QString&) { return QStringLiteral("/home/dj/pictures/stage.png"); };
    page.Button3->click();
    // A picture outside the program folder is not stored, so the earlier value stays.
    QCOMPARE(setup.BackgroundImage[2], std::string("Bin\\Texture\\wood.bmp"));  // outside: not stored
  }

  void knobStyleAndDisplayColourStayWithTheirScheme() {
    SetupSettings setup;
    StartSettings start;
    ShowOptions options;
    TOptionPage page(setup, start, options);
    // ColorButton takes the combo index itself, while the per-scheme arrays use index + 1: Blue at
    // index 4 writes slot 5, and dark Gray at index 1 owns slot 2.
    page.ComboBox1->setCurrentIndex(4);  // Blue
    QCOMPARE(setup.ColorButton, 4);
    // Selecting a scheme loads that scheme's stored knob into the knob combo.
    QCOMPARE(page.CBFader->currentIndex(), 6);  // the Blue scheme's stored knob
    page.CBFader->setCurrentIndex(2);
    page.digiColor->setCurrentIndex(5);
    QCOMPARE(setup.FaderButton[5], 2);
    QCOMPARE(setup.DigiColors[5], 5);
    QCOMPARE(setup.FaderButton[2], 6);  // dark Gray keeps its own
    // Switching to dark Gray loads its own knob 6 and display colour 1; switching back to Blue
    // restores 2 and 5.
    page.ComboBox1->setCurrentIndex(1);
    QCOMPARE(page.CBFader->currentIndex(), 6);
    QCOMPARE(page.digiColor->currentIndex(), 1);
    page.ComboBox1->setCurrentIndex(4);
    QCOMPARE(page.CBFader->currentIndex(), 2);
    QCOMPARE(page.digiColor->currentIndex(), 5);
  }

  void mainWindowAppliesTheScheme() {
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    SetupSettings setup;
    // Scheme 2 is Silver; FormCreate applies it, setting the global knob style to 8.
    setup.ColorButton = 2;
    TVeltrano_DJ::Options o;
    o.setup = &setup;
    TVeltrano_DJ w(*show, o);
    // Warnings are silenced so the test never blocks on a message.
    w.hooks().warn = [](const QString&) {};
    w.FormCreate();
    QCOMPARE(Fader::KnobStyle(), 8);  // Silver's knob
    // Choosing scheme 5 changes the global knob style at once and restyles the window.
    w.optionPage()->ComboBox1->setCurrentIndex(5);
    QCOMPARE(Fader::KnobStyle(), 3);
    QVERIFY(w.styleSheet().contains(QStringLiteral("#240e0e")));
    if (const QByteArray shots = qgetenv("VDJ_SCREENSHOT_DIR"); !shots.isEmpty()) {
      w.show();
      w.findChild<QPushButton*>(QStringLiteral("SetupButton"))->click();
      QTest::qWait(50);
      w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/option_page_red.png"));
      w.optionPage()->ComboBox1->setCurrentIndex(2);
      QTest::qWait(50);
      w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/option_page_silver.png"));
    }
    // Answers the close question so the window can be destroyed at the end of the test without
    // waiting.
    w.hooks().confirmClose = [] { return true; };
  }

  // Background pictures come only from inside the program folder, as the kernel opens them: a link
  // followed by ".." climbs from the link's target, and such a picture is not shown.
  void backgroundPicturesStayInsideTheProgramFolder() {
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/program/");
    QVERIFY(QDir().mkpath(program + QStringLiteral("Bin")));
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/outside/deep")));
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::red);
    QVERIFY(tile.save(dir.path() + QStringLiteral("/outside/bg.bmp")));
    QVERIFY(tile.save(program + QStringLiteral("Bin/bg.bmp")));
    // lnkb points to outside/deep, so "lnkb\..\bg.bmp" resolves through the link's target to
    // outside/bg.bmp, which lies outside the program folder.
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/outside/deep"), program + QStringLiteral("lnkb")));
    // A relative link inside the program folder to Bin stays inside it, so its picture is allowed.
    QVERIFY(QFile::link(QStringLiteral("Bin"), program + QStringLiteral("inside")));

    struct Case {
      const char* stored;
      bool shown;
    } cases[] = {{"Bin\\bg.bmp", true}, {"inside\\bg.bmp", true}, {"lnkb\\..\\bg.bmp", false}};
    for (const Case& c : cases) {
      const QString stored = QString::fromLatin1(c.stored);
      // The loader and the copy must give the same answer for each stored path.
      QCOMPARE(!SetupDialog::LoadBackgroundPicture(program, stored).isNull(), c.shown);
      QCOMPARE(!SetupDialog::BackgroundPictureCopy(program, stored).isEmpty(), c.shown);

      auto show = std::make_unique<Show>();
      NewProject(show->Project());
      NewGroupProgramLibrary(show->Library());
      ShowStartup(*show);
      SetupSettings setup;
      // Scheme 1 uses slot 2, which is where the stored picture is placed.
      setup.ColorButton = 1;
      setup.BackgroundImage[2] = stored.toStdString();
      TVeltrano_DJ::Options o;
      o.setup = &setup;
      o.programDir = program.toStdString();
      TVeltrano_DJ w(*show, o);
      w.hooks().warn = [](const QString&) {};
      w.FormCreate();
      const QString style = w.console()->styleSheet();
      // The console's style sheet refers to a picture only when the picture is allowed, and never
      // names the link or the outside folder.
      QVERIFY2(style.contains(QStringLiteral("url(")) == c.shown, c.stored);
      QVERIFY2(!style.contains(QStringLiteral("lnkb")) && !style.contains(QStringLiteral("outside")), qPrintable(style));
      w.hooks().confirmClose = [] { return true; };
    }
  }

  // The remote box starts and stops the page and OSC at once; OSC reaches the console.
  void remoteSwitchesOnAndOff() {
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    SetupSettings setup;
    setup.RemotePin = "314159";
    TVeltrano_DJ::Options o;
    o.setup = &setup;
    TVeltrano_DJ w(*show, o);
    w.hooks().warn = [](const QString&) {};
    w.FormCreate();
    TOptionPage* page = w.optionPage();
    QVERIFY(!page->CheckRemote->isChecked());
    // While remote is off, both the page server and the OSC input report port 0.
    QCOMPARE(w.remote()->HttpPort(), quint16(0));
    QCOMPARE(w.oscInput()->Port(), quint16(0));
    QVERIFY(page->RemotePinLabel->text().contains(QStringLiteral("314159")));

    // Asks the system for a free port and releases it when the probe server is destroyed at
    // return.
    auto freePort = [] {
      QTcpServer probe;
      probe.listen(QHostAddress::LocalHost, 0);
      return probe.serverPort();
    };
    const quint16 http = freePort();
    page->RemotePort->setValue(http);
    // Checking the box starts serving on the chosen port at once, and the status text shows that
    // port.
    page->CheckRemote->setChecked(true);
    QVERIFY(setup.RemoteOn);
    QCOMPARE(setup.RemotePort, int(http));
    QCOMPARE(w.remote()->HttpPort(), http);
    QVERIFY2(page->RemoteStatus->text().contains(QStringLiteral(":%1/").arg(http)), qPrintable(page->RemoteStatus->text()));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, http);
    QVERIFY(probe.waitForConnected(2000));
    probe.close();

    // The port is taken by someone else: the page says so and nothing is served.
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::Any, 0));
    page->RemotePort->setValue(squatter.serverPort());
    // setValue alone does not apply the port; the page acts on editingFinished, so the signal is
    // emitted here.
    emit page->RemotePort->editingFinished();
    // The bind fails because the port is taken, so the server reports port 0 and the status says
    // "in use".
    QCOMPARE(w.remote()->HttpPort(), quint16(0));
    QVERIFY2(page->RemoteStatus->text().contains(QStringLiteral("in use")), qPrintable(page->RemoteStatus->text()));
    page->CheckRemote->setChecked(false);
    QVERIFY(!setup.RemoteOn);

    const quint16 oscPort = freePort();
    page->OscPort->setValue(oscPort);
    // Checking OSC opens the chosen UDP port immediately; standby starts on, so the message below
    // has a visible effect.
    page->CheckOsc->setChecked(true);
    QCOMPARE(w.oscInput()->Port(), oscPort);
    QCOMPARE(show->Console.StandbyOn, 1);
    const auto datagram = EncodeOsc({"/vdj/standby", {{'i', 0, 0, {}}}});
    QUdpSocket sender;
    sender.writeDatagram(reinterpret_cast<const char*>(datagram.data()), qint64(datagram.size()), QHostAddress::LocalHost,
                         oscPort);
    QTRY_COMPARE(show->Console.StandbyOn, 0);
    auto* oscLabel = w.findChild<QLabel*>(QStringLiteral("oscLabel"));
    QVERIFY(oscLabel);
    // The OSC label shows the address of the last sender.
    QTRY_VERIFY2(oscLabel->text().contains(QStringLiteral("127.0.0.1")), qPrintable(oscLabel->text()));

    // A fog Go whose sender then goes silent: released after about a second, long before the program's
    // own work time (a minute, repeating).
    FogRecord& fogRec = show->Project().Fog;
    fogRec.FogFlags[1] = 1;
    fogRec.FogTimesA[1][1] = 3000;
    fogRec.FogTimesA[1][2] = 600;
    show->Console.FogProgram = 1;
    show->Console.FogActive = 1;
    const auto fogGo = EncodeOsc({"/vdj/fog/go", {{'i', 1, 0, {}}}});
    sender.writeDatagram(reinterpret_cast<const char*>(fogGo.data()), qint64(fogGo.size()), QHostAddress::LocalHost, oscPort);
    QTRY_COMPARE(int(show->Console.FogRunning.load()), 1);
    // The generous timeout still lies well below the program's own work time, so the release comes
    // from the silent sender.
    QTRY_COMPARE_WITH_TIMEOUT(int(show->Console.FogRunning.load()), 0, 15000);

    // Allowed senders from the page: a list without this machine refuses it.
    page->OscAllowed->setText(QStringLiteral("10.9.9.9"));
    emit page->OscAllowed->editingFinished();
    QCOMPARE(setup.OscAllowed, std::string("10.9.9.9"));
    const auto standbyOn = EncodeOsc({"/vdj/standby", {{'i', 1, 0, {}}}});
    sender.writeDatagram(reinterpret_cast<const char*>(standbyOn.data()), qint64(standbyOn.size()),
                         QHostAddress::LocalHost, oscPort);
    QTRY_COMPARE(w.oscInput()->Seen().refused, std::uint64_t(1));
    QCOMPARE(show->Console.StandbyOn, 0);
    QTRY_VERIFY2(oscLabel->toolTip().contains(QStringLiteral("refused messages: 1, the last from 127.0.0.1")),
                 qPrintable(oscLabel->toolTip()));
    // An empty list accepts senders again.
    page->OscAllowed->setText(QString());
    emit page->OscAllowed->editingFinished();
    if (const QByteArray shots = qgetenv("VDJ_SCREENSHOT_DIR"); !shots.isEmpty()) {
      page->CheckRemote->setChecked(true);
      w.show();
      w.findChild<QPushButton*>(QStringLiteral("SetupButton"))->click();
      QTest::qWait(50);
      w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/option_page_remote.png"));
    }
    page->CheckOsc->setChecked(false);
    // Unchecking OSC closes the port, which reads as 0.
    QCOMPARE(w.oscInput()->Port(), quint16(0));
    w.hooks().confirmClose = [] { return true; };
  }

  // A wrong PIN shows on the console's status line; "new PIN" makes one and ends every session.
  void remoteWrongPinsAndNewPin() {
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    SetupSettings setup;
    setup.RemotePin = "314159";
    // Remote is on at creation, with a system-chosen port.
    setup.RemoteOn = true;
    setup.RemotePort = 0;
    TVeltrano_DJ::Options o;
    o.setup = &setup;
    TVeltrano_DJ w(*show, o);
    w.hooks().warn = [](const QString&) {};
    w.FormCreate();
    const quint16 port = w.remote()->HttpPort();
    QVERIFY(port != 0);
    auto* status = w.findChild<QLabel*>(QStringLiteral("statusLabel"));
    QVERIFY(status);
    QTcpSocket guess;
    // A distinct source address lets the test find that address in the status line.
    QVERIFY(guess.bind(QHostAddress(QStringLiteral("127.0.0.9"))));
    guess.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(guess.waitForConnected(10000));
    // Content-Length 10 matches the ten bytes of "pin=000000".
    guess.write("POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\npin=000000");
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().contains(QStringLiteral("wrong PIN")), qPrintable(status->text()), 10000);
    QVERIFY2(status->text().contains(QStringLiteral("127.0.0.9")), qPrintable(status->text()));

    TOptionPage* page = w.optionPage();
    // A new PIN replaces the old one, passes ValidRemotePin, appears on the page and clears the
    // wrong-PIN status.
    page->RemoteNewPin->click();
    QVERIFY(setup.RemotePin != "314159");
    QVERIFY(ValidRemotePin(setup.RemotePin));
    QVERIFY(page->RemotePinLabel->text().contains(QString::fromStdString(setup.RemotePin)));
    QVERIFY2(!status->text().contains(QStringLiteral("wrong PIN")), qPrintable(status->text()));
    w.hooks().confirmClose = [] { return true; };
  }
};

// Creates the application the windows and sockets need, then runs each private slot as a test.
QTEST_MAIN(OptionPageTest)
#include "option_page_test.moc"
