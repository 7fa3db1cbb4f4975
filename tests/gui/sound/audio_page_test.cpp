// The "Audio Analysis" page and the main window's audio start-up: controls into the analyser,
// the band editor's typing rules, the no-input handling, settings written back by the exit button.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>

#include "console/startup.h"
#include "gui/sound/audio_analyser_view.h"
#include "gui/sound/audio_analysis_page.h"
#include "gui/sound/beat_man_form.h"
#include "gui/console/veltrano_dj_window.h"

using namespace vdj;

// dir_ lives as long as the test object, so the empty ALSA configuration file exists for every
// test.
class AudioPageTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // Each test gets a fresh Show, with a new project and library and the start-up already run.
  static std::unique_ptr<Show> NewShow() {
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    return show;
  }

 private slots:
  void initTestCase() {
    // A machine without any capture device: ALSA reads this empty configuration once, at its first call.
    const std::string conf = dir_.path().toStdString() + "/empty_alsa.conf";
    // Creating the stream creates the empty file; the variable must be set before any audio code
    // first calls ALSA.
    std::ofstream{conf};
    qputenv("ALSA_CONFIG_PATH", QByteArray::fromStdString(conf));
  }

  void barsAndBoxesDriveTheAnalyser() {
    AudioAnalyser a;
    TAudioAnalysisPage page(a);
    QCOMPARE(page.minlevellabel->text(), QStringLiteral("3 %"));
    QCOMPARE(page.bpmlevellabel->text(), QStringLiteral("140 BPM"));
    // Labels do not all show raw bar values: a minimum level of 1 displays as "0 %". Each control
    // writes its own field of the analyser's Controls, and ScrollBar[4] sets the gain position.
    page.ScrollBar[1]->setValue(1);
    page.ScrollBar[2]->setValue(100);
    page.ScrollBar[3]->setValue(10);
    page.ScrollBar[4]->setValue(2500);
    page.CheckBoost->setChecked(true);
    page.CheckBox1->setChecked(false);
    page.TrackBar1->setValue(0);
    QCOMPARE(page.minlevellabel->text(), QStringLiteral("0 %"));
    QCOMPARE(page.multlevellabel->text(), QStringLiteral("100 %"));
    QCOMPARE(page.bpmlevellabel->text(), QStringLiteral("260 BPM"));
    QCOMPARE(a.Controls().MinLevel, 1);
    QCOMPARE(a.Controls().Multiplier, 100);
    QCOMPARE(a.Controls().PeakDelay, 10);
    QCOMPARE(a.GainPosition(), 2500);
    QVERIFY(a.Controls().Boost);
    QVERIFY(!a.Controls().Gate);
    QCOMPARE(a.Controls().AnalogDelay, 0);

    // Analogue edges: a list change moves the band, "R" restores band 7 to 5500-5500 Hz.
    QCOMPARE(page.CB_F[6]->count(), 38);
    QCOMPARE(page.CB_F[0]->itemText(22), QStringLiteral("600Hz "));
    page.CB_F[6]->setCurrentIndex(3);
    QCOMPARE(a.BandLowHz(7), 40);
    // "R" restores band 7 to 5500-5500 Hz and selects list index 35 to match.
    page.Button5->click();
    QCOMPARE(a.BandLowHz(7), 5500);
    QCOMPARE(a.BandHighHz(7), 5500);
    QCOMPARE(page.CB_F[6]->currentIndex(), 35);

    // A press on the display selects the beat band by thirds.
    page.show();
    // The page must be exposed so the display has its real width. Clicks at the left edge, the
    // middle and the right edge then select bands 1, 2 and 3.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const int w = page.PaintBoxdraw->width();
    for (const auto& [x, band] : {std::pair{5, 1}, std::pair{w / 2, 2}, std::pair{w - 3, 3}}) {
      QTest::mouseClick(page.PaintBoxdraw, Qt::LeftButton, {}, QPoint(x, 20));
      QCOMPARE(a.SelectedBand(), band);
    }
    if (const QByteArray shots = qgetenv("VDJ_SCREENSHOT_DIR"); !shots.isEmpty())
      page.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/audio_analysis_page.png"));
  }

  // Each row types four digits over one edge of band 1, which starts at 40-150 Hz. The lower edge
  // is clamped to 10-6800, and the upper edge to 6800 at most. A lower edge above the upper pulls
  // the upper edge up to it, and an upper edge below the lower pulls the lower edge down.
  void bandEditorTypingRules_data() {
    QTest::addColumn<int>("field");  // 1 lower, 2 upper
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::newRow("lower below 10") << 1 << "0005" << "0010" << "0150";
    QTest::newRow("lower above 6800") << 1 << "9999" << "6800" << "6800";
    QTest::newRow("lower above upper pulls it up") << 1 << "0200" << "0200" << "0200";
    QTest::newRow("upper below lower pulls it down") << 2 << "0020" << "0020" << "0020";
    QTest::newRow("upper above 6800") << 2 << "9999" << "0040" << "6800";
  }
  void bandEditorTypingRules() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    AudioAnalyser a;
    TAudioAnalysisPage page(a);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.LabelFilter[0], Qt::LeftButton);
    QVERIFY(page.FQPanel->isVisible());
    QCOMPARE(page.FQEdit1->text(), QStringLiteral("0040"));
    QCOMPARE(page.FQEdit2->text(), QStringLiteral("0150"));
    QLineEdit* edit = field == 1 ? page.FQEdit1 : page.FQEdit2;
    edit->setFocus();
    // The cursor goes to the start so the four typed digits overwrite the field.
    edit->home(false);
    QTest::keyClicks(edit, typed);
    QCOMPARE(page.FQEdit1->text(), lower);
    QCOMPARE(page.FQEdit2->text(), upper);
    // SpeedButton1 closes the editor and writes the edges to band 1. The label then reads "lower -
    // upper Hz".
    page.SpeedButton1->click();
    QVERIFY(!page.FQPanel->isVisible());
    QCOMPARE(a.BandLowHz(1), lower.toInt());
    QCOMPARE(a.BandHighHz(1), upper.toInt());
    QCOMPARE(page.LabelFilter[0]->text(), QStringLiteral("%1 - %2 Hz").arg(lower.toInt()).arg(upper.toInt()));
  }

  void noInputHidesTheAudioControls() {
    auto show = NewShow();
    TVeltrano_DJ w(*show, {});
    QStringList warnings;
    bool engineRan = false;
    // The hook records each warning and whether the engine timer was already running when it came.
    // That shows the warning is delivered after creation, which is why QTRY waits for it.
    w.hooks().warn = [&](const QString& t) {
      warnings << t;
      engineRan = w.engineTimer().isEnabled();
    };
    w.FormCreate();
    QTRY_COMPARE(warnings, QStringList{QString::fromLatin1(IDS_16)});
    QVERIFY(engineRan);  // the message waits for the end of creation: it never holds the start
    // With no input, status flag 9 stays 0, the audio page is not listed, the live button is
    // hidden and the source list is empty.
    QCOMPARE(show->Console.StatusFlags[9], 0);
    QVERIFY(!w.audioPageListed());
    QVERIFY(w.beatManager()->ImgButtonAudioLive->isHidden());
    QCOMPARE(w.audioPage()->ComboBox2->count(), 0);
    // Answers yes to any close confirmation, so destroying the window needs no user.
    w.hooks().confirmClose = [] { return true; };
  }

  void exitButtonWritesTheAudioSettings() {
    auto show = NewShow();
    AudioSettings stored;
    // Stored SCB[2] appears on ScrollBar[1] and SCB[1] comes from ScrollBar[0], so the settings
    // index is one above the bar index.
    stored.SCB[2] = 80;  // min level
    stored.BandSel = 3;
    stored.ManBeat[3] = 1280;
    TVeltrano_DJ::Options o;
    o.audio = &stored;
    TVeltrano_DJ w(*show, o);
    w.hooks().warn = [](const QString&) {};
    w.FormCreate();
    QCOMPARE(w.audioPage()->ScrollBar[1]->value(), 80);
    QCOMPARE(w.soundToLight().Analyser().SelectedBand(), 3);
    w.audioPage()->ScrollBar[0]->setValue(120);
    w.audioPage()->CBAutoGain->setChecked(false);
    bool saved = false;
    w.hooks().saveSettings = [&] { saved = true; };
    w.hooks().confirmClose = [] { return true; };
    // The exit button calls saveSettings and writes the page back into the stored settings. Values
    // not touched keep their loaded numbers, and AudioSource becomes -1 because there was no
    // input.
    w.findChild<QPushButton*>(QStringLiteral("ExitButton"))->click();
    QVERIFY(saved);
    QCOMPARE(stored.SCB[1], 120);
    QCOMPARE(stored.SCB[2], 80);
    QVERIFY(!stored.autoGain);
    QCOMPARE(stored.BandSel, 3);
    QCOMPARE(stored.ManBeat[3], 1280);
    QCOMPARE(stored.AudioSource, -1);  // no input to choose here
  }
};

QTEST_MAIN(AudioPageTest)
#include "audio_page_test.moc"
