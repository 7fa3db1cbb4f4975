// Colour picker window: opening, picking and dragging on the palette, memories, colour order, step new, the look.
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "console/startup.h"
#include "gui/editor/colour_dialog.h"
#include "gui/editor/controller_form.h"
#include "gui/widgets/led_button.h"

using namespace vdj;

class ColourDialogTest : public QObject {
  Q_OBJECT

  // Slot 1: colour groups 1 and 2 (red, green, blue each), program mode on.
  static std::unique_ptr<Show> NewShow() {
    // Builds the show through the same startup path the application uses, then patches slot 1 at
    // DMX address 1.
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    show->Project().DeviceSlots[1].DmxStart = 1;
    DeviceDefinition& def = show->Device(1);
    def.ChannelCount = 6;
    // The test reads channels 4, 5 and 6 as red, green and blue of group 2, the group that
    // Prepare(2) takes up.
    const int codes[] = {11, 12, 13, 15, 16, 17};
    for (int c = 1; c <= 6; ++c) def.Channel(c).Function = codes[c - 1];
    // Program 1 is made current so that "step new" at the end writes into program 1.
    show->Devices.CurrentProgram[1] = 1;
    return show;
  }
  template <class T>
  static T* Child(QWidget& w, const char* name) {
    // Widgets are found by object name, and a missing name aborts the whole run through qFatal
    // rather than failing one check. Renaming a widget in the dialog therefore stops every test
    // that uses that name.
    auto* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("missing %s", name);
    return c;
  }
  static void Click(QWidget& w, const char* name, QPoint at = {5, 5}) {
    // Press and release at (5,5) by default, a point that lies inside even small buttons. Each
    // Child call does its own lookup.
    QTest::mousePress(Child<QWidget>(w, name), Qt::LeftButton, {}, at);
    QTest::mouseRelease(Child<QWidget>(w, name), Qt::LeftButton, {}, at);
  }
  static QPoint FindColour(const QImage& img, QColor c) {
    // Scans row by row and returns the top-most, then left-most, pixel of exactly this colour, or
    // (-1,-1) when there is none. Callers check that x >= 0.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) == c) return {x, y};
    return {-1, -1};
  }

 private slots:
  void pickingDraggingAndMemories() {
    auto show = NewShow();
    TControllerForm c(*show);
    c.ShowDevice();
    // Turns program mode on through the controller's own button, so the picker is checked in that
    // state.
    Click(c, "ProgButton");
    QVERIFY(show->Devices.ProgramMode);
    // Group 2 is preset to red 255 and green 128, with blue (channel 6) left at 0. The picker must
    // read this back as its current colour.
    show->Devices.ChannelTarget[1][4] = 255;
    show->Devices.ChannelTarget[1][5] = 128;
    TColorDialogfrm f(c);
    // The device has only two groups, so Prepare refuses group 3 and accepts group 2.
    QVERIFY(!f.Prepare(3));
    QVERIFY(f.Prepare(2));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // The expected colour is built from channels 4, 5 and 6. The next check shows that opening the
    // picker leaves the targets as they were.
    QCOMPARE(f.core().CurrentColour, MakeWinColour(255, 128, 0));
    QVERIFY(Child<LedButton>(f, "XButtonLED2")->ledOn());
    QCOMPARE(show->Devices.ChannelTarget[1][4], 255);

    Click(f, "ImageButton2");  // bands: the first is red
    // The position of red depends on the palette image, so the test searches for it rather than
    // hard-coding a point.
    const QPoint red = FindColour(f.palette(), QColor(255, 0, 0));
    QVERIFY(red.x() >= 0);
    auto* pal = Child<QWidget>(f, "ImgSatPalette");
    // A press alone already applies the colour, giving channels 4 to 6 the values 255, 0, 0, and
    // it centres the picker cursor on the pressed point.
    QTest::mousePress(pal, Qt::LeftButton, {}, red);
    QCOMPARE(show->Devices.ChannelTarget[1][4], 255);
    QCOMPARE(show->Devices.ChannelTarget[1][5], 0);
    QCOMPARE(show->Devices.ChannelTarget[1][6], 0);
    QCOMPARE(f.cursorCentre(), red);
    QTest::mouseMove(pal, {10, 250});  // still held: the colour follows
    // The expected values are read from the palette pixel under (10,250), so the check follows
    // whatever the palette draws there.
    const QColor under = f.palette().pixelColor(10, 250);
    QCOMPARE(show->Devices.ChannelTarget[1][6], under.blue());
    QCOMPARE(show->Devices.ChannelTarget[1][4], under.red());
    QTest::mouseRelease(pal, Qt::LeftButton, {}, {10, 250});
    // After the release, moving the mouse no longer picks, so red keeps the dragged value.
    QTest::mouseMove(pal, {red.x(), red.y() + 1});
    QCOMPARE(show->Devices.ChannelTarget[1][4], under.red());

    // After StackButton1, panel 1 gives back the dragged colour, while panel 4, which was never
    // stored, gives black.
    Click(f, "StackButton1");
    Click(f, "StackPanel4");  // never stored: black
    QCOMPARE(show->Devices.ChannelTarget[1][4], 0);
    // Recalling black puts the cursor centre at (130,130).
    QCOMPARE(f.cursorCentre(), QPoint(126 + 4, 126 + 4));
    Click(f, "StackPanel1");
    QCOMPARE(show->Devices.ChannelTarget[1][6], under.blue());

    // Reverse with two groups swaps them.
    show->Devices.ChannelTarget[1][1] = 9;
    // Before the swap, channel 1 is 9 and channel 6 holds the dragged blue. After it, channel 4
    // reads 9 and channel 3 reads that blue.
    Click(f, "XButtonGly1");
    QCOMPARE(show->Devices.ChannelTarget[1][4], 9);
    QCOMPARE(show->Devices.ChannelTarget[1][3], under.blue());

    // "step new" stores the targets as the controller's button does.
    Click(f, "XButtonCopy");
    // The stored value is read at the current step on channel 4, which holds 9 after the swap.
    QCOMPARE(show->Device(1).program(1).StepValue(show->Devices.CurrentStep[1], 4), 9);
    // Screenshots are taken only when VDJ_SCREENSHOT_DIR is set, so normal runs write no files.
    if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty()) {
      Click(f, "ImageButton1");
      QDir().mkpath(QString::fromLocal8Bit(dir));
      QVERIFY(f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/colour_dialog.png")));
      // Palettes 2 to 5 are each shown through ImageButtonN and saved as colour_paletteN.png.
      for (int n = 2; n <= 5; ++n) {
        Click(f, QStringLiteral("ImageButton%1").arg(n).toLatin1().constData());
        QVERIFY(f.palette().save(QString::fromLocal8Bit(dir) + QStringLiteral("/colour_palette%1.png").arg(n)));
      }
    }
  }
};

// QTEST_MAIN supplies main and the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ColourDialogTest)
#include "colour_dialog_test.moc"
