// The Option page: every control lands in its setting or show option; knob and display colour per scheme.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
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
#include "gui/option_page.h"
#include "gui/remote_server.h"
#include "gui/veltrano_dj_window.h"
#include "gui/widgets/led_button.h"

using namespace vdj;

// Each test builds its own settings structs or window; the page writes straight into the structs
// it is given.
class OptionPageTest : public QObject {
  Q_OBJECT

 private slots:
  void defaultsOfAFreshFolder() {
    SetupSettings setup;
    StartSettings start;
    ShowOptions options;
    TOptionPage page(setup, start, options);
    QCOMPARE(page.ComboBoxLanguage->currentText(), QStringLiteral("English"));
    QVERIFY(page.CheckHint->isChecked());
    // Hint delays are shown in tenths of a second: 2 gives "0.2 S", 20 gives "2.0 S".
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
    page.ComboBoxLanguage->setCurrentIndex(1);
    // The language number is the combo index plus 1, and the signal carries that number.
    QCOMPARE(start.Language, 2);
    QCOMPARE(language.count(), 1);
    QCOMPARE(language.at(0).at(0).toInt(), 2);

    page.TrackBarHint1->setValue(15);
    page.CheckHint->setChecked(false);
    QCOMPARE(setup.ShowHintDelay, 15);
    // 15 tenths shows as "1.5 S" and becomes 1500 ms in the application-wide tooltip timing.
    QCOMPARE(page.HintLabel1->text(), QStringLiteral("1.5 S"));
    QVERIFY(!setup.ShowHint);
    QVERIFY(!ToolTipTiming::Instance().On());
    QCOMPARE(ToolTipTiming::Instance().DelayMs(), 1500);
    // ToolTipTiming is one instance for the whole process, so tips are turned back on for later
    // tests.
    page.CheckHint->setChecked(true);

    page.ChecDefault->setChecked(false);
    page.CheckBox2->setChecked(false);
    page.CheckBlack->setChecked(true);
    page.BlackOutCheck->setChecked(false);
    page.CheckSwitchStandBy->setChecked(false);
    page.CheckWindowsPos->setChecked(true);
    // Each box writes its own option as 0 or 1; CheckBlack is the only one turned on, giving
    // ShowStartsOff 1.
    QCOMPARE(options.DeviceDefaultsOn, 0);
    QCOMPARE(options.DevicesSyncStart, 0);
    QCOMPARE(options.ShowStartsOff, 1);
    QCOMPARE(options.BlackoutRestore, 0);
    QCOMPARE(options.SwitchStandby, 0);
    QVERIFY(setup.WindowsSize);

    page.programDir = QStringLiteral("/opt/vdj/");
    // Only a picture under the program's Bin/Texture folder is offered by this fake dialog.
    page.pickBackground = [](const QString& folder) {
      return folder == QStringLiteral("/opt/vdj/Bin/Texture/") ? QStringLiteral("/opt/vdj/Bin/Texture/wood.bmp")
                                                               : QString();
    };
    page.Button3->click();
    // The stored path is relative to the program folder and uses backslashes; slot 2 belongs to
    // the current scheme, dark Gray.
    QCOMPARE(setup.BackgroundImage[2], std::string("Bin\\Texture\\wood.bmp"));
    // A picture outside the program folder is refused, and the earlier value stays.
    page.pickBackground = [](const QString&) { return QStringLiteral("/home/dj/pictures/stage.png"); };
    page.Button3->click();
    QCOMPARE(setup.BackgroundImage[2], std::string("Bin\\Texture\\wood.bmp"));  // outside: not stored
  }

  void knobStyleAndDisplayColourStayWithTheirScheme() {
    SetupSettings setup;
    StartSettings start;
    ShowOptions options;
    TOptionPage page(setup, start, options);
    // The scheme combo index is stored as ColorButton, and the knob combo loads what Blue has
    // stored.
    page.ComboBox1->setCurrentIndex(4);  // Blue
    QCOMPARE(setup.ColorButton, 4);
    QCOMPARE(page.CBFader->currentIndex(), 6);  // the Blue scheme's stored knob
    page.CBFader->setCurrentIndex(2);
    page.digiColor->setCurrentIndex(5);
    // The knob and display colour chosen under Blue land in entry 5 of their arrays, while entry 2
    // keeps its 6.
    QCOMPARE(setup.FaderButton[5], 2);
    QCOMPARE(setup.DigiColors[5], 5);
    QCOMPARE(setup.FaderButton[2], 6);  // dark Gray keeps its own
    // Switching schemes and back reloads each scheme's stored knob and display colour.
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
    setup.ColorButton = 2;
    TVeltrano_DJ::Options o;
    o.setup = &setup;
    TVeltrano_DJ w(*show, o);
    // Warnings are silenced so no dialog blocks the test.
    w.hooks().warn = [](const QString&) {};
    w.FormCreate();
    // The window applies the scheme from setup at FormCreate, and a new scheme changes the knob
    // style and the style sheet at once.
    QCOMPARE(Fader::KnobStyle(), 8);  // Silver's knob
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
    // Closing the window at the end of the test then needs no answer.
    w.hooks().confirmClose = [] { return true; };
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
    QCOMPARE(w.remote()->HttpPort(), quint16(0));
    QCOMPARE(w.remote()->OscPort(), quint16(0));
    QVERIFY(page->RemotePinLabel->text().contains(QStringLiteral("314159")));

    // Listening on port 0 lets the system pick a free port; the probe server closes when it leaves
    // the lambda.
    auto freePort = [] {
      QTcpServer probe;
      probe.listen(QHostAddress::LocalHost, 0);
      return probe.serverPort();
    };
    const quint16 http = freePort();
    page->RemotePort->setValue(http);
    // Ticking the box stores the choice and starts the server on the chosen port, and the status
    // shows a URL with that port.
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
    // setValue does not emit editingFinished, so the test emits it as a finished edit would.
    emit page->RemotePort->editingFinished();
    QCOMPARE(w.remote()->HttpPort(), quint16(0));
    QVERIFY2(page->RemoteStatus->text().contains(QStringLiteral("in use")), qPrintable(page->RemoteStatus->text()));
    page->CheckRemote->setChecked(false);
    QVERIFY(!setup.RemoteOn);

    const quint16 oscPort = freePort();
    page->OscPort->setValue(oscPort);
    page->CheckOsc->setChecked(true);
    QCOMPARE(w.remote()->OscPort(), oscPort);
    // ShowStartup leaves the console in standby, and the OSC message below turns it off.
    QCOMPARE(show->Console.StandbyOn, 1);
    // An OSC message "/vdj/standby" with one integer argument 0.
    const auto datagram = EncodeOsc({"/vdj/standby", {{'i', 0, 0, {}}}});
    QUdpSocket sender;
    sender.writeDatagram(reinterpret_cast<const char*>(datagram.data()), qint64(datagram.size()), QHostAddress::LocalHost,
                         oscPort);
    QTRY_COMPARE(show->Console.StandbyOn, 0);
    if (const QByteArray shots = qgetenv("VDJ_SCREENSHOT_DIR"); !shots.isEmpty()) {
      page->CheckRemote->setChecked(true);
      w.show();
      w.findChild<QPushButton*>(QStringLiteral("SetupButton"))->click();
      QTest::qWait(50);
      w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/option_page_remote.png"));
    }
    page->CheckOsc->setChecked(false);
    QCOMPARE(w.remote()->OscPort(), quint16(0));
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
    setup.RemoteOn = true;
    // With the remote on and port 0 the system picks a port, which HttpPort reports.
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
    // Binding the client to another loopback address lets the test find that source address in the
    // status text.
    QVERIFY(guess.bind(QHostAddress(QStringLiteral("127.0.0.9"))));
    guess.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(guess.waitForConnected(10000));
    // A login with a wrong PIN; Content-Length 10 is the length of "pin=000000".
    guess.write("POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\npin=000000");
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().contains(QStringLiteral("wrong PIN")), qPrintable(status->text()), 10000);
    QVERIFY2(status->text().contains(QStringLiteral("127.0.0.9")), qPrintable(status->text()));

    TOptionPage* page = w.optionPage();
    // A new PIN replaces the old one, is shown on the page and clears the wrong-PIN text from the
    // status line.
    page->RemoteNewPin->click();
    QVERIFY(setup.RemotePin != "314159");
    QVERIFY(ValidRemotePin(setup.RemotePin));
    QVERIFY(page->RemotePinLabel->text().contains(QString::fromStdString(setup.RemotePin)));
    QVERIFY2(!status->text().contains(QStringLiteral("wrong PIN")), qPrintable(status->text()));
    w.hooks().confirmClose = [] { return true; };
  }
};

QTEST_MAIN(OptionPageTest)
#include "option_page_test.moc"
