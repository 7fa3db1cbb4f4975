// The main window following music: a capture device fed from a recorded drum loop through ALSA,
// the audio page's input choice, the beat manager's audio button, beats stepping a console group.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>

#include "../../core/drum_loop.h"
#include "console/group_clocks.h"
#include "console/startup.h"
#include "gui/sound/audio_analysis_page.h"
#include "gui/sound/audio_control_dialog.h"
#include "gui/sound/beat_man_form.h"
#include "gui/console/konsole1_form.h"
#include "gui/console/veltrano_dj_window.h"
#include "platform/sound_input.h"

using namespace vdj;

class MainWindowSoundTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  bool haveKit_ = false;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    drumloop::Kit kit;
    haveKit_ = kit.Load();
    const std::vector<std::uint8_t> loop =
        haveKit_ ? drumloop::MakeLoop(kit, 1280, 30.0) : std::vector<std::uint8_t>(30 * 44100, 128);
    const std::string raw = (dir_.path() + "/loop_u8_mono_44100.raw").toStdString();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(loop.data()), static_cast<std::streamsize>(loop.size()));
    QDir().mkpath(dir_.path() + "/alsa");
    std::ofstream(dir_.path().toStdString() + "/alsa/asoundrc")
        << "pcm.filecap {\n  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n  infile \"" << raw
        << "\"\n  format \"raw\"\n  hint { show on description \"Test capture from a recording\" }\n}\n";
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());  // before the first ALSA call of the process
    qputenv("PULSE_SERVER", "unix:/nonexistent");      // no sound server behind "default" here
  }

  void capturedBeatsStepTheGroupsInBeatAudio() {
    if (!haveKit_) QSKIP("sox or hydrogen-drumkits missing (scripts/install-deps.sh)");
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    AudioSettings audio;
    audio.AudioSource = 7;  // an index from a machine with more inputs; the name decides
    audio.AudioSourceName = "filecap";
    TVeltrano_DJ::Options o;
    o.audio = &audio;
    TVeltrano_DJ w(*show, o);
    w.hooks().warn = [](const QString& t) { QFAIL(qPrintable(t)); };
    w.FormCreate();
    QVERIFY(w.audioPageListed());

    QComboBox* inputs = w.audioPage()->ComboBox2;
    const int filecap = inputs->findText(QStringLiteral("(filecap)"), Qt::MatchEndsWith);
    QVERIFY2(filecap >= 0, "the recording is not in the input list");
    QCOMPARE(inputs->currentIndex(), filecap);
    emit inputs->activated(filecap);
    QCOMPARE(w.audioPage()->StatusLabel->text(), QStringLiteral("Stopped"));

    show->Console.StandbyOn = 0;
    w.console()->ToggleGroupOn(1);
    QCOMPARE(show->Console.GroupOn[1], 1);
    w.console()->clocks().SetClockMode(1, kBeatAudio);
    QSignalSpy stepped(w.console(), &TKonsole1Form::groupStepped);
    w.beatManager()->ImgButtonAudioLive->click();
    QVERIFY(w.soundToLight().Beats().AudioLive());
    QCOMPARE(w.audioPage()->StatusLabel->text(), QStringLiteral("Running"));
    QVERIFY(w.audioStreamTimer().isActive());
    QVERIFY(!inputs->isEnabled());  // no other input while capturing
    w.findChild<QPushButton*>(QStringLiteral("XButtonGly3"))->click();
    QVERIFY(w.audioDialog()->isVisible());

    // The recording is read faster than real time; its beats soon step group 1 several times.
    QTRY_VERIFY_WITH_TIMEOUT(stepped.count() >= 4, 20000);
    for (const auto& args : stepped) QCOMPARE(args.at(0).toInt(), 1);
    QVERIFY(w.soundInput().Wave().BuffersDone > 40);
    // The tracker finds the loop's tempo; the beat manager shows it.
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(w.soundToLight().Beats().TrackerBpm10() - 1280) <= 5, 20000);
    QCOMPARE(w.beatManager()->LabelTracker->text(), QString::fromStdString(TempoText(w.soundToLight().Beats().TrackerBpm10())));
    if (const QByteArray shots = qgetenv("VDJ_SCREENSHOT_DIR"); !shots.isEmpty()) {
      w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/main_window_audio.png"));
      w.audioDialog()->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/audio_control_dialog.png"));
    }

    w.audioPage()->ImgButtonAudioLive->click();  // passed on to the beat manager's button
    QVERIFY(!w.soundToLight().Beats().AudioLive());
    QCOMPARE(w.audioPage()->StatusLabel->text(), QStringLiteral("Stopped"));
    QVERIFY(!w.audioStreamTimer().isActive());
    QVERIFY(inputs->isEnabled());
    bool saved = false;
    w.hooks().saveSettings = [&] { saved = true; };
    w.hooks().confirmClose = [] { return true; };
    w.findChild<QPushButton*>(QStringLiteral("ExitButton"))->click();
    QVERIFY(saved);
    QCOMPARE(audio.AudioSourceName, std::string("filecap"));
    QCOMPARE(audio.AudioSource, filecap);
  }
};

QTEST_MAIN(MainWindowSoundTest)
#include "main_window_sound_test.moc"
