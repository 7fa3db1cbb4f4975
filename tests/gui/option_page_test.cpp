// The Option page: every control lands in its setting or show option; knob and display colour per scheme.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include "console/startup.h"
#include "gui/option_page.h"
#include "gui/veltrano_dj_window.h"
#include "gui/widgets/led_button.h"

using namespace vdj;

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
    QCOMPARE(start.Language, 2);
    QCOMPARE(language.count(), 1);
    QCOMPARE(language.at(0).at(0).toInt(), 2);

    page.TrackBarHint1->setValue(15);
    page.CheckHint->setChecked(false);
    QCOMPARE(setup.ShowHintDelay, 15);
    QCOMPARE(page.HintLabel1->text(), QStringLiteral("1.5 S"));
    QVERIFY(!setup.ShowHint);
    QVERIFY(!ToolTipTiming::Instance().On());
    QCOMPARE(ToolTipTiming::Instance().DelayMs(), 1500);
    page.CheckHint->setChecked(true);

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
    page.pickBackground = [](const QString& folder) {
      return folder == QStringLiteral("/opt/vdj/Bin/Texture/") ? QStringLiteral("/opt/vdj/Bin/Texture/wood.bmp")
                                                               : QString();
    };
    page.Button3->click();
    QCOMPARE(setup.BackgroundImage[2], std::string("Bin\\Texture\\wood.bmp"));
    page.pickBackground = [](const QString&) { return QStringLiteral("/home/dj/pictures/stage.png"); };
    page.Button3->click();
    QCOMPARE(setup.BackgroundImage[2], std::string("Bin\\Texture\\wood.bmp"));  // outside: not stored
  }

  void knobStyleAndDisplayColourStayWithTheirScheme() {
    SetupSettings setup;
    StartSettings start;
    ShowOptions options;
    TOptionPage page(setup, start, options);
    page.ComboBox1->setCurrentIndex(4);  // Blue
    QCOMPARE(setup.ColorButton, 4);
    QCOMPARE(page.CBFader->currentIndex(), 6);  // the Blue scheme's stored knob
    page.CBFader->setCurrentIndex(2);
    page.digiColor->setCurrentIndex(5);
    QCOMPARE(setup.FaderButton[5], 2);
    QCOMPARE(setup.DigiColors[5], 5);
    QCOMPARE(setup.FaderButton[2], 6);  // dark Gray keeps its own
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
    w.hooks().warn = [](const QString&) {};
    w.FormCreate();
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
    w.hooks().confirmClose = [] { return true; };
  }
};

QTEST_MAIN(OptionPageTest)
#include "option_page_test.moc"
