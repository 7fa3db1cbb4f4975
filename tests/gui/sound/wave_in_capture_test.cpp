// Capture through real ALSA from a recorded drum loop: TWaveIn, the analysis and the beat manager
// find the beats where vdj-tool analyse finds them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

#include "../../core/drum_loop.h"
#include "platform/sound_input.h"
#include "platform/wave_in.h"

using namespace vdj;

class WaveInCaptureTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void listsTheRecordingInputAndOpenNeverQueues();
  void findsTheBeatsWhereTheToolFindsThem();
  void buffersAfterStopAreIgnoredAndCountersRestart();
  void statusTexts();
  void aSourceFasterThanTheHandlerLeavesTheEventLoopRunning();

 private:
  int FileInput(TWaveIn& w) const {
    for (int i = 0; i < w.DeviceCount; ++i)
      if (w.DeviceIds[static_cast<std::size_t>(i)] == "filecap") return i;
    return -1;
  }

  QTemporaryDir dir_;
  std::vector<std::uint8_t> loop_;
  bool haveKit_ = false;
  static constexpr int kBuffers = 450;  // 10.4 s; the recording is longer, past its end ALSA repeats
};

void WaveInCaptureTest::initTestCase() {
  QVERIFY(dir_.isValid());
  drumloop::Kit kit;
  haveKit_ = kit.Load();
  if (haveKit_) {
    loop_ = drumloop::MakeLoop(kit, 1280, 13.0);
  } else {
    loop_.assign(13 * 44100, 128);
  }
  const std::string raw = (dir_.path() + "/loop_u8_mono_44100.raw").toStdString();
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(loop_.data()), static_cast<std::streamsize>(loop_.size()));
  QDir().mkpath(dir_.path() + "/alsa");
  std::ofstream(dir_.path().toStdString() + "/alsa/asoundrc")
      << "pcm.filecap {\n  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n  infile \"" << raw
      << "\"\n  format \"raw\"\n  hint { show on description \"Test capture from a recording\" }\n}\n"
      << "pcm.!default { type plug slave.pcm \"filecap\" }\n";  // the system's default leads to it too
  // Before the first ALSA call of the process, which reads the configuration once.
  qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  qputenv("PULSE_SERVER", "unix:/nonexistent");  // no sound server behind "default" here
}

void WaveInCaptureTest::listsTheRecordingInputAndOpenNeverQueues() {
  QObject window;
  int buffers = 0;
  TWaveIn w(&window, 1024, 4, [&](const WaveHeader&) { ++buffers; });
  QVERIFY(w.Usable);
  // The system's default first, then the user's own capture PCM; none of ALSA's plug-ins (null, rate
  // converters, ...). No card exists here, so no card's device is listed.
  QCOMPARE(w.DeviceIds, (std::vector<std::string>{"default", "filecap"}));
  QCOMPARE(QString::fromStdString(w.DeviceNames[0]), QString("System default capture"));
  const int idx = FileInput(w);
  QVERIFY2(idx >= 0, "filecap is not listed");
  QCOMPARE(QString::fromStdString(w.DeviceNames[static_cast<std::size_t>(idx)]),
           QString("Test capture from a recording (filecap)"));
  QVERIFY(w.Open(idx));
  QVERIFY(w.Opened);
  QCOMPARE(w.BuffersQueued, 0);
  QTest::qWait(50);
  QCOMPARE(buffers, 0);
  QVERIFY(w.Start());
  QCOMPARE(w.BuffersQueued, 3);
  QTRY_COMPARE(buffers, 3);  // nobody re-queues: the ring stops after three buffers
  QTest::qWait(50);
  QCOMPARE(buffers, 3);
  w.Stop();
  QVERIFY(!w.Opened);
  w.LastError.clear();
  w.Stop();
  w.Close();
  QVERIFY(w.LastError.empty());
  QVERIFY(!w.Open(w.DeviceCount + 5));
  QVERIFY(QString::fromStdString(w.LastError).startsWith("Could not open the input device for recording: \r "));
}

void WaveInCaptureTest::findsTheBeatsWhereTheToolFindsThem() {
  if (!haveKit_) QSKIP("sox or hydrogen-drumkits missing (scripts/install-deps.sh)");
  // The same material as a WAV file for the tool: exactly the buffers that are captured.
  const QString wav = dir_.path() + "/loop.wav";
  drumloop::WriteWav(wav.toStdString(), std::vector<std::uint8_t>(loop_.begin(), loop_.begin() + kBuffers * 1024));
  QProcess tool;
  tool.start(QCoreApplication::applicationDirPath() + "/vdj-tool", {"analyse", wav, "--set", "SCB5=1500"});
  QVERIFY(tool.waitForFinished(60000));
  QCOMPARE(tool.exitCode(), 0);
  const QJsonObject expected = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
  QCOMPARE(expected["buffers"].toInt(), kBuffers);
  QVERIFY(expected["beats"].toArray().size() > 10);

  SoundToLight stl;
  AudioSettings st;
  st.SCB[5] = 1500;
  stl.ApplySettings(st);
  QJsonArray beats;
  stl.onBandBeat = [&](std::int64_t b, int band) { beats.append(QJsonArray{qint64(b), band}); };
  stl.Beats().ImgButtonAudioLiveClick();

  QObject window;
  int done = 0;
  std::int64_t lastEnd = 0;
  TWaveIn* wp = nullptr;
  TWaveIn w(&window, 1024, 4, [&](const WaveHeader& h) {
    if (done >= kBuffers) return;
    QCOMPARE(h.bytesRecorded, 1024);
    QCOMPARE(h.sampleEnd, lastEnd + 1024);
    lastEnd = h.sampleEnd;
    stl.Bufferfull(h.data, done, h.sampleEnd);
    ++done;
    ++wp->BuffersDone;
    wp->AddNextBuffer();
  });
  wp = &w;
  QVERIFY(w.Open(FileInput(w)));
  QVERIFY(w.Start());
  QTRY_COMPARE_WITH_TIMEOUT(done, kBuffers, 30000);
  w.Stop();

  QCOMPARE(beats, expected["beats"].toArray());
  QCOMPARE(stl.Beats().DetectedBpm10(), expected["DetectedBpm10"].toInt());
  QCOMPARE(stl.Beats().AudioBpm10(), expected["AudioBpm10"].toInt());
  QCOMPARE(stl.Analyser().GainPosition(), expected["gain"].toInt());
  qInfo("captured %d buffers, %lld beats, DetectedBpm10 %d for a 128.0 BPM loop", done,
        static_cast<long long>(beats.size()), stl.Beats().DetectedBpm10());
}

void WaveInCaptureTest::buffersAfterStopAreIgnoredAndCountersRestart() {
  QObject window;
  int handled = 0;
  TWaveIn* wp = nullptr;
  TWaveIn w(&window, 1024, 4, [&](const WaveHeader&) {
    ++handled;
    if (handled == 2) wp->Stop();  // the third filled buffer is still in the pipe
  });
  wp = &w;
  QVERIFY(w.Open(FileInput(w)));
  QVERIFY(w.Start());
  QTRY_COMPARE(handled, 2);
  QTest::qWait(50);
  QCOMPARE(handled, 2);
  QVERIFY(!w.Recording);

  QVERIFY(w.Open(FileInput(w)));
  QVERIFY(w.Start());
  QVERIFY(w.Open(FileInput(w)));  // open while recording: stop, close, counters back to 0
  QCOMPARE(w.BuffersQueued, 0);
  QCOMPARE(w.NextBuffer, 0);
  QVERIFY(!w.Recording);
  w.Close();
}

void WaveInCaptureTest::statusTexts() {
  QObject window;
  SoundToLight stl;
  SoundInput input(&window, stl);
  const auto items = input.InputListItems();
  QCOMPARE(static_cast<int>(items.size()), input.DeviceCount());
  const int idx = FileInput(input.Wave());
  QCOMPARE(QString::fromStdString(items[static_cast<std::size_t>(idx)]),
           QString("%1: Test capture from a recording (filecap)").arg(idx, 3));
  input.StartAudio(idx);
  QCOMPARE(QString::fromStdString(input.StatusLabel()), QString("Running"));
  QTRY_VERIFY(input.Wave().BuffersDone > 50);  // the handler analyses and re-queues
  input.StopAudio();
  QCOMPARE(QString::fromStdString(input.StatusLabel()), QString("Stopped"));
  QVERIFY(!input.PrepareCapture(input.DeviceCount() + 1));
  QCOMPARE(QString::fromStdString(input.StatusLabel()), QString("Error - Try again"));
  QVERIFY(input.PrepareCapture(-1));  // the default input, which this configuration has
  QCOMPARE(QString::fromStdString(input.StatusLabel()), QString("Stopped"));
}

void WaveInCaptureTest::aSourceFasterThanTheHandlerLeavesTheEventLoopRunning() {
  // The recording is read far faster than a slow handler analyses it: the pipe is never empty.
  // The handler ends the capture after 300 buffers, so a blocked event loop fails, not hangs.
  QObject window;
  TWaveIn* wp = nullptr;
  TWaveIn w(&window, 1024, 4, [&](const WaveHeader&) {
    QThread::msleep(2);
    if (++wp->BuffersDone >= 300) {
      wp->Stop();
      return;
    }
    wp->AddNextBuffer();
  });
  wp = &w;
  QVERIFY(w.Open(FileInput(w)));
  QVERIFY(w.Start());
  bool timerRanWhileRecording = false;
  QTimer::singleShot(20, [&] { timerRanWhileRecording = w.Recording; });
  QTRY_VERIFY_WITH_TIMEOUT(!w.Recording, 10000);
  QVERIFY(timerRanWhileRecording);
}

QTEST_GUILESS_MAIN(WaveInCaptureTest)
#include "wave_in_capture_test.moc"
