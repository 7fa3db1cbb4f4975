// Beat manager panel and audio control dialog: real widgets clicked, typed into and dragged.
#include <QtTest>

#include "gui/sound/audio_control_dialog.h"
#include "gui/sound/beat_man_form.h"

using namespace vdj;

// Each slot gets its own console, outputs and beat manager, so no tempo or audio state is shared
// between tests.
class BeatManFormTest : public QObject {
  Q_OBJECT

 private slots:
  void startStopAndTempoEntry();
  void presetsAndWheel();
  void audioButtonSwitchesTheClockOnAndAudioGroupsFollowAudioBeats();
  void gainKnobEndsAndBandSelectionByThirds();
  void tempoSourceIsShownAndAMissingClockInputFallsBack();
};

void BeatManFormTest::startStopAndTempoEntry() {
  // Built in this order because each object takes the one before it; the form reads the manager
  // and the outputs.
  ConsoleState console;
  ShowBeatOutputs out(console);
  BeatManager beats(&out);
  TBeatManForm form(beats, out);
  // The tempo display uses the locale's decimal point, so the expected text is built from it.
  QCOMPARE(form.VrMatrix1->text(), QString("120") + QLocale().decimalPoint() + "0 BPM");
  QCOMPARE(form.ButtonStart->text(), QString("Start"));
  QTest::mouseClick(form.ButtonStart, Qt::LeftButton);
  QCOMPARE(form.ButtonStart->text(), QString("Stop"));
  QVERIFY(form.ManBeatTimer->isEnabled());
  // At 120 BPM a beat lasts 500 ms, and the lamp turns off after a quarter of that, about 125 ms.
  QVERIFY(form.LampOn());
  QTRY_VERIFY(!form.LampOn());  // 500 ms div 4
  QTest::mouseClick(form.ButtonStart, Qt::LeftButton);
  QVERIFY(!form.ManBeatTimer->isEnabled());

  form.MaskEdit->selectAll();
  // The entry is in tenths of a BPM and clamped to 2.0-350.0: "0005" becomes 002.0 (BeatBpm10 20)
  // and "9999" becomes 350.0.
  QTest::keyClicks(form.MaskEdit, "0005");
  QCOMPARE(form.MaskEdit->text(), QString("002.0"));
  QCOMPARE(beats.BeatBpm10(), 20);
  form.MaskEdit->selectAll();
  QTest::keyClicks(form.MaskEdit, "9999");
  QCOMPARE(form.MaskEdit->text(), QString("350.0"));
}

void BeatManFormTest::presetsAndWheel() {
  ConsoleState console;
  ShowBeatOutputs out(console);
  BeatManager beats(&out);
  TBeatManForm form(beats, out);
  QCOMPARE(form.XButtonB[2]->text(), QString("120.0"));
  // Dropping the tempo display on preset 2 stores the current 133.7. Clicking the preset later
  // recalls 1337 even though the tempo was changed to 90.0 in between.
  beats.MaskEditChange("1337");
  emit form.XButtonB[2]->tempoDropped(3);  // what a drop of the tempo display does
  QCOMPARE(form.XButtonB[2]->text(), QString("133.7"));
  beats.MaskEditChange("0900");
  QTest::mouseClick(form.XButtonB[2], Qt::LeftButton);
  QCOMPARE(beats.BeatBpm10(), 1337);
  beats.SetBeatTempo(100);
  form.BeatTempoStep(false);
  QCOMPARE(form.VrMatrix1->text(), QString("020") + QLocale().decimalPoint() + "0 BPM");
}

void BeatManFormTest::audioButtonSwitchesTheClockOnAndAudioGroupsFollowAudioBeats() {
  ConsoleState console;
  // Group 2 in clock mode 2 follows audio beats. The hooks count audio starts and record which
  // groups are triggered.
  console.GroupClockMode[2] = 2;
  ShowBeatOutputs out(console);
  int started = 0;
  std::vector<int> triggered;
  out.startAudio = [&] { ++started; };
  out.beatTrigger = [&](int g) { triggered.push_back(g); };
  BeatManager beats(&out);
  TBeatManForm form(beats, out);
  // The audio button starts audio exactly once and starts the clock, so the start button reads
  // "Stop".
  QTest::mouseClick(form.ImgButtonAudioLive, Qt::LeftButton);
  QCOMPARE(started, 1);
  QCOMPARE(form.ButtonStart->text(), QString("Stop"));
  QVERIFY(form.LabelAudioIn->styleSheet().contains("#40e040"));  // green, in the start scheme's shade
  triggered.clear();
  QTest::mousePress(form.XButtonLED4, Qt::LeftButton);  // "Tab" while audio is on: an audio beat
  QTest::mouseRelease(form.XButtonLED4, Qt::LeftButton);
  QCOMPARE(triggered, (std::vector<int>{2}));
  if (qEnvironmentVariableIsSet("VDJ_GRAB_DIR")) form.grab().save(qEnvironmentVariable("VDJ_GRAB_DIR") + "/beat_man.png");
  // The tracker's tempo shows beside its box, which chooses what drives the audio tempo.
  QCOMPARE(form.LabelTracker->text(), QString("---.-"));
  QVERIFY(form.CheckTracker->isChecked());
  beats.TrackerTempo(1283);
  QCOMPARE(form.LabelTracker->text(), QString("128.3"));
  QCOMPARE(beats.DetectedBpm10(), 1283);
  QTest::mouseClick(form.CheckTracker, Qt::LeftButton);
  QCOMPARE(beats.AudioTempoMethod(), BeatManager::kTempoFromBeats);
  beats.TrackerTempo(1290);
  QCOMPARE(beats.DetectedBpm10(), 1283);
  QCOMPARE(form.LabelTracker->text(), QString("129.0"));
  // Its confidence shows beside it, grey while too low to set a tempo.
  beats.TrackerConfidence(72);
  QCOMPARE(form.LabelConfidence->text(), QString("72 %"));
  QVERIFY(!form.LabelConfidence->styleSheet().contains("#9a9a9a"));
  beats.TrackerConfidence(12);
  QCOMPARE(form.LabelConfidence->text(), QString("12 %"));
  QVERIFY(form.LabelConfidence->styleSheet().contains("#9a9a9a"));  // grey
  QCOMPARE(form.LabelTracker->text(), QString("129.0"));
  // Stop ends audio live, and the audio label turns red.
  QTest::mouseClick(form.ButtonStart, Qt::LeftButton);
  QVERIFY(!beats.AudioLive());
  QVERIFY(form.LabelAudioIn->styleSheet().contains("#ff8f80"));  // red
}

void BeatManFormTest::gainKnobEndsAndBandSelectionByThirds() {
  AudioAnalyser a;
  TAudioCltDialogfrm dlg(a);
  dlg.show();
  GainBar* bar = dlg.ImageSlider;
  // The gain starts at 500. Dragging the knob above the bar clamps it at 3000, which also reaches
  // the analyser; dragging below the bar clamps it back at 500.
  QCOMPARE(bar->Value(), 500);
  const QPoint knob(bar->width() / 2, bar->KnobCentre());
  QTest::mousePress(bar, Qt::LeftButton, {}, knob);
  QTest::mouseMove(bar, QPoint(knob.x(), -50));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(knob.x(), -50));
  QCOMPARE(bar->Value(), 3000);
  QCOMPARE(a.GainPosition(), 3000);
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(knob.x(), bar->KnobCentre()));
  QTest::mouseMove(bar, QPoint(knob.x(), bar->height() + 50));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(knob.x(), bar->height() + 50));
  QCOMPARE(bar->Value(), 500);
  // SetSliderValue moves the knob from outside the dialog.
  dlg.SetSliderValue(1750);  // the auto level moved the gain on the main window
  QCOMPARE(bar->Value(), 1750);

  // Clicks on the display choose bands by thirds of its width: right third 3, middle 2, left 1.
  const int w = dlg.PaintBoxdraw->width();
  QTest::mouseClick(dlg.PaintBoxdraw, Qt::LeftButton, {}, QPoint(w - 5, 20));
  QCOMPARE(a.SelectedBand(), 3);
  QTest::mouseClick(dlg.PaintBoxdraw, Qt::LeftButton, {}, QPoint(w / 2, 20));
  QCOMPARE(a.SelectedBand(), 2);
  QTest::mouseClick(dlg.PaintBoxdraw, Qt::LeftButton, {}, QPoint(3, 20));
  QCOMPARE(a.SelectedBand(), 1);
  if (qEnvironmentVariableIsSet("VDJ_GRAB_DIR")) dlg.grab().save(qEnvironmentVariable("VDJ_GRAB_DIR") + "/audio_control.png");
}

QTEST_MAIN(BeatManFormTest)
#include "beat_man_form_test.moc"

void BeatManFormTest::tempoSourceIsShownAndAMissingClockInputFallsBack() {
  // Applying settings whose MIDI clock input and outputs cannot be opened falls back to the manual
  // source. Both buttons stay unchecked, tool tips give the reason, and the device names are kept.
  ConsoleState console;
  ShowBeatOutputs out(console);
  BeatManager beats(&out);
  AudioSettings stored;
  stored.TempoDriver = 4;  // MIDI clock from an input that is not there any more
  stored.MidiClockDev = "gone:clock";
  stored.MidiClockOut = "gone:gear\nalso gone:drum machine";  // clock out to outputs not there
  beats.ApplySettings(stored);
  TBeatManForm form(beats, out);
  QCOMPARE(form.ButtonLink->text(), QString("Link"));
  QCOMPARE(form.ButtonMidiClock->text(), QString("MIDI"));
  QTRY_COMPARE(form.LabelSource->text(), QString("manual tempo"));
  QVERIFY(!form.ButtonMidiClock->isChecked());
  QVERIFY(!form.LabelSource->toolTip().isEmpty());  // why the input could not be opened
  QVERIFY(!form.ButtonClockOut->isChecked());
  QVERIFY(form.ButtonClockOut->toolTip().contains("gone"));  // why an output could not be opened
  QCOMPARE(beats.Source(), TempoSource::Manual);
  QCOMPARE(beats.MidiClockDevice(), std::string("gone:clock"));  // kept for when it is back

  // Two taps 500 ms apart make tap tempo the source; a click on preset 0 returns to manual.
  QTest::mousePress(form.XButtonLED1, Qt::LeftButton);
  QTest::qWait(500);
  QTest::mousePress(form.XButtonLED1, Qt::LeftButton);
  QCOMPARE(form.LabelSource->text(), QString("tap tempo"));
  QTest::mouseClick(form.XButtonB[0], Qt::LeftButton);
  QCOMPARE(form.LabelSource->text(), QString("manual tempo"));
  // Stored settings record driver 0 for manual but keep the clock input and output names
  // unchanged.
  AudioSettings saved;
  beats.StoreSettings(saved);
  QCOMPARE(saved.TempoDriver, 0);
  QCOMPARE(saved.MidiClockDev, std::string("gone:clock"));
  QCOMPARE(saved.MidiClockOut, std::string("gone:gear\nalso gone:drum machine"));  // kept for when they are back
  if (!qEnvironmentVariableIsEmpty("VDJ_SHOT")) form.grab().save(qEnvironmentVariable("VDJ_SHOT"));
}
