// Figure generator window: pad clicks per mode, the step list, figure controls and the look.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

#include "console/startup.h"
#include "gui/editor/controller_form.h"
#include "gui/editor/figure_dialog.h"
#include "gui/widgets/led_button.h"

using namespace vdj;

class FigureDialogTest : public QObject {
  Q_OBJECT

  // Slot 1: Tilt, Pan, a dimmer and two colour channels, in program mode.
  static std::unique_ptr<Show> NewShow() {
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    show->Project().DeviceSlots[1].DmxStart = 1;
    DeviceDefinition& def = show->Device(1);
    def.ChannelCount = 5;
    // Following the comment above, codes 1, 2, 5, 11 and 12 are Tilt, Pan, the dimmer and two
    // colour channels.
    const int codes[] = {1, 2, 5, 11, 12};
    for (int c = 1; c <= 5; ++c) def.Channel(c).Function = codes[c - 1];
    // Program 1 is made current so that the points are written into it.
    show->Devices.CurrentProgram[1] = 1;
    return show;
  }
  template <class T>
  static T* Child(QWidget& w, const char* name) {
    // A missing name aborts the whole run through qFatal, so renaming a widget stops every test
    // that uses it.
    auto* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("missing %s", name);
    return c;
  }
  static void Click(QWidget& w, const char* name, QPoint at = {5, 5}) {
    // Press and release at (5,5) by default, or at the given pad point.
    QTest::mousePress(Child<QWidget>(w, name), Qt::LeftButton, {}, at);
    QTest::mouseRelease(Child<QWidget>(w, name), Qt::LeftButton, {}, at);
  }

 private slots:
  void paintingAddsPointsAndSelDelWork() {
    auto show = NewShow();
    TControllerForm c(*show);
    c.ShowDevice();
    TFigurenDialogfrm f(c);
    // Prepare succeeds here because the device has a Pan channel. After it, sliders 1 and 3 are
    // enabled, slider 4 is disabled, and mode button 1 is lit.
    QVERIFY(f.Prepare());
    QVERIFY(Child<QWidget>(f, "XSlider1")->isEnabled());
    QVERIFY(Child<QWidget>(f, "XSlider3")->isEnabled());
    QVERIFY(!Child<QWidget>(f, "XSlider4")->isEnabled());
    QVERIFY(Child<LedButton>(f, "StatButton1")->ledOn());
    // Two clicks in mode 1 add two points. The second, at (200,30), stores 200 on channel 1 and
    // 255-30 = 225 on channel 2.
    Click(f, "Gfadenkreuz", {40, 200});
    Click(f, "Gfadenkreuz", {200, 30});
    QCOMPARE(show->Devices.EndStep[1], 2);
    QCOMPARE(show->Device(1).program(1).StepValue(2, 1), 200);
    QCOMPARE(show->Device(1).program(1).StepValue(2, 2), 225);
    auto* list = Child<QListWidget>(f, "ListBox1");
    QCOMPARE(list->count(), 2);
    // The first list entry shows the inverted vertical value, 255-200 = 55.
    QCOMPARE(list->item(0)->text(), QStringLiteral("1 x: 40 y: 55"));
    QCOMPARE(f.pointBitmap().pixelColor(200, 30), QColor(255, 0, 0));  // the last point is red

    // In mode 4 a click at (41,201), next to point 1 at (40,200), selects that point. It marks row
    // 0 and shows its x, and the current step stays 1.
    Click(f, "StatButton4");
    QCOMPARE(f.core().EditMode, 4);
    Click(f, "Gfadenkreuz", {41, 201});
    QCOMPARE(f.core().SelectedPoint, 1);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(Child<QLabel>(f, "Label_x")->text(), QStringLiteral(" x: 40"));
    QCOMPARE(show->Devices.CurrentStep[1], 1);

    // In mode 3 the click on point 1 deletes it and leaves one point. A Shift-press afterwards
    // adds nothing.
    Click(f, "StatButton3");
    Click(f, "Gfadenkreuz", {40, 200});
    QCOMPARE(show->Devices.EndStep[1], 1);
    QCOMPARE(list->count(), 1);
    QTest::mousePress(Child<QWidget>(f, "Gfadenkreuz"), Qt::LeftButton, Qt::ShiftModifier, {200, 30});
    QCOMPARE(show->Devices.EndStep[1], 1);  // Shift is ignored
  }

  void choosingAFigureGeneratesItAndClosingRemembersIt() {
    auto show = NewShow();
    TControllerForm c(*show);
    c.ShowDevice();
    TFigurenDialogfrm f(c);
    QVERIFY(f.Prepare());
    // MemoryButton stays disabled until a figure has been closed once.
    QVERIFY(!Child<QPushButton>(f, "MemoryButton")->isEnabled());
    // Index 2 generates a 16-step figure. For this figure the labels read X=124 and W=---, and SB4
    // is disabled.
    Child<QComboBox>(f, "ComboBox1")->setCurrentIndex(2);
    QCOMPARE(show->Devices.EndStep[1], 16);
    QCOMPARE(Child<QLineEdit>(f, "StepsValue")->text(), QStringLiteral("16"));
    QCOMPARE(Child<QLabel>(f, "L1")->text(), QStringLiteral("X=124"));
    QCOMPARE(Child<QLabel>(f, "L4")->text(), QStringLiteral("W=---"));
    QVERIFY(!Child<QScrollBar>(f, "SB4")->isEnabled());
    // Moving SB1 to 60 regenerates the figure: step 1 of channel 1 becomes 187 and the list still
    // has 16 entries.
    Child<QScrollBar>(f, "SB1")->setValue(60);
    QCOMPARE(show->Device(1).program(1).StepValue(1, 1), 187);
    QCOMPARE(Child<QLabel>(f, "L1")->text(), QStringLiteral("X=60"));
    QCOMPARE(Child<QListWidget>(f, "ListBox1")->count(), 16);
    Child<QCheckBox>(f, "TextShow")->setChecked(true);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(dir));
      QVERIFY(f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/figure_dialog.png")));
    }
    // Closing hides the window, enables MemoryButton and clears the figure choice. MemoryButton
    // then brings back index 2, and step 1 of channel 1 reads 251.
    Click(f, "XButtonGly5");
    QVERIFY(!f.isVisible());
    QVERIFY(Child<QPushButton>(f, "MemoryButton")->isEnabled());
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->currentIndex(), -1);
    QCOMPARE(Child<QLabel>(f, "L3")->text(), QStringLiteral("Z=---"));
    Click(f, "MemoryButton");
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->currentIndex(), 2);
    QCOMPARE(show->Device(1).program(1).StepValue(1, 1), 251);
  }

  void withoutPanTheWindowStaysShut() {
    auto show = NewShow();
    // Code 5 replaces Pan on channel 2, so no Pan is left and Prepare refuses.
    show->Device(1).Channel(2).Function = 5;
    TControllerForm c(*show);
    c.ShowDevice();
    TFigurenDialogfrm f(c);
    QVERIFY(!f.Prepare());
  }
};

// QTEST_MAIN supplies main and the application object. The .moc include is needed for the Q_OBJECT
// class in this .cpp.
QTEST_MAIN(FigureDialogTest)
#include "figure_dialog_test.moc"
