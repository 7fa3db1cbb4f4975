// Console Memory Bank: drag the display onto a button, recall, the function menu, banks, status line, text input.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "console/startup.h"
#include "gui/console/function_bank_panel.h"
#include "gui/editor/input_dlg_form.h"
#include "gui/console/konsole1_form.h"
#include "gui/widgets/led_button.h"

using namespace vdj;

namespace {

// Builds a fresh project and group program library, then gives slider i DMX channel i and group (i
// - 1) / 8 + 1. Slider 9, for example, gets (8 / 8) + 1 = group 2. ShowStartup then runs as the
// program runs it.
std::unique_ptr<Show> SmallShow() {
  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  NewGroupProgramLibrary(show->Library());
  for (int i = 1; i <= kSliders; ++i) {
    show->Project().Sliders[i].DmxChannel = i;
    show->Project().Sliders[i].Group = static_cast<u8>((i - 1) / 8 + 1);
  }
  ShowStartup(*show);
  return show;
}

// Drops `mime` on widget w the way a drag ends there; returns whether the drop was taken.
bool DropOn(QWidget* w, QMimeData* mime) {
  const QPoint at = w->rect().center();
  // A refused enter returns false at once with no move or drop, the way a drag ends over a widget
  // that does not want it.
  QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &drop);
  return drop.isAccepted();
}

// Clicks the centre of the widget with the left button.
void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// Empty when VDJ_SCREENSHOT_DIR is unset, which makes the screenshot test skip.
QString ShotDir() { return QString::fromLocal8Bit(qgetenv("VDJ_SCREENSHOT_DIR")); }

}  // namespace

// Each test builds its own show and console, so no state carries from one test to the next.
class FunctionBankPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void dragOfTheDisplayStoresAndClickRecalls() {
    auto show = SmallShow();
    TKonsole1Form console(*show);
    FunctionBankPanel* panel = console.memoryBank();
    QVERIFY(panel);
    show->Console.GroupMaster[1] = 123;
    show->Console.GroupBpm10[1] = 1400;
    // The test owns the returned mime data, and the unique_ptr frees it at the end of the test.
    std::unique_ptr<QMimeData> mime(panel->display()->createMimeData());
    // The drop copies the console's current group master (123) and BPM × 10 (1400) into function 5
    // and marks it used.
    QVERIFY(DropOn(panel->functionButton(5), mime.get()));
    const FunctionRecord& f = show->Project().Functions[5];
    QCOMPARE(int(f.Used), 1);
    QCOMPARE(int(f.GroupMaster[1]), 123);
    QCOMPARE(f.GroupBpm10[1], 1400);
    QVERIFY(panel->functionButton(5)->ledOn());

    // Anything but the display is refused.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // Plain text is turned down, so function 6 stays unused.
    QVERIFY(!DropOn(panel->functionButton(6), &text));
    QCOMPARE(int(show->Project().Functions[6].Used), 0);

    show->Console.GroupMaster[1] = 7;
    // Recalling an unused key leaves the console as it is: the master stays at 7.
    Click(panel->functionButton(6));  // empty: nothing
    QCOMPARE(int(show->Console.GroupMaster[1]), 7);
    // Recall writes the stored 123 back and makes 5 the active function.
    Click(panel->functionButton(5));
    QCOMPARE(int(show->Console.GroupMaster[1]), 123);
    QCOMPARE(panel->core().ActiveFunction, 5);
  }

  // A bank holds 24 keys, so in bank 2 key 3 is function (2 - 1) × 24 + 3 = 27.
  void bankButtonsSwitchCaptionsAndLeds() {
    auto show = SmallShow();
    show->Project().Functions[27].Name.set("Chorus");
    show->Project().Functions[27].Used = 1;
    TKonsole1Form console(*show);
    FunctionBankPanel* panel = console.memoryBank();
    QVERIFY(panel->bankButton(1)->ledOn());
    Click(panel->bankButton(2));
    QCOMPARE(panel->core().CurrentBank, 2);
    QVERIFY(panel->bankButton(2)->ledOn());
    QVERIFY(!panel->bankButton(1)->ledOn());
    QCOMPARE(panel->functionButton(3)->text(), QStringLiteral("Chorus"));
    // A key whose function is unused shows the dotted placeholder.
    QCOMPARE(panel->functionButton(4)->text(), QStringLiteral(". . . . ."));
  }

  void menuRenamesThroughTheInputDialog() {
    auto show = SmallShow();
    TKonsole1Form console(*show);
    FunctionBankPanel* panel = console.memoryBank();
    // Stores into function 2 directly, so the menu opens on a used key.
    panel->FBDragDrop(2);
    QTest::mousePress(panel->functionButton(2), Qt::RightButton);
    QMenu* menu = panel->functionMenu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(panel->menuButton(), 2);
    auto* rename = menu->findChild<QAction*>(QStringLiteral("ClearBank"));
    auto* shiftTo = menu->findChild<QAction*>(QStringLiteral("paste1"));
    // The action named ClearBank is the rename entry and is enabled for a used key. paste1 stays
    // disabled because nothing has been taken to move yet.
    QVERIFY(rename->isEnabled());
    QVERIFY(!shiftTo->isEnabled());
    menu->hide();

    QString shownInEdit;
    // execHook takes the place of the modal exec: it fills the edit, clicks accept and returns 1
    // as an accepted dialog would.
    panel->execHook = [&](QDialog& d) {
      auto& dlg = static_cast<TInputDlgForm&>(d);
      shownInEdit = dlg.edit()->text();
      dlg.edit()->setText(QStringLiteral("Br\u00fccke"));
      dlg.acceptButton()->click();
      return 1;
    };
    rename->trigger();
    // The dotted placeholder reaches the edit as empty text.
    QCOMPARE(shownInEdit, QString());  // ". . . . ." is never shown
    // The literal is split after \xfc so the following c is not read as part of the hex escape.
    // The stored name holds that single byte while the button shows the Unicode ü.
    QCOMPARE(show->Project().Functions[2].Name.str(), std::string("Br\xfc" "cke"));
    QCOMPARE(panel->functionButton(2)->text(), QStringLiteral("Br\u00fccke"));

    // Cancel keeps the name, even after typing.
    panel->execHook = [&](QDialog& d) {
      auto& dlg = static_cast<TInputDlgForm&>(d);
      dlg.edit()->setText(QStringLiteral("other"));
      dlg.cancelButton()->click();
      // Returning 0 matches a rejected dialog.
      return 0;
    };
    rename->trigger();
    QCOMPARE(show->Project().Functions[2].Name.str(), std::string("Br\xfc" "cke"));

    // Delete asks IDS_2 first.
    QString asked;
    // Answers yes and records the question. Its text is the name followed by " - key data
    // delete?", with two spaces.
    panel->confirmHook = [&](const QString& q) { asked = q; return true; };
    menu->findChild<QAction*>(QStringLiteral("SaveBankData"))->trigger();
    QCOMPARE(asked, QStringLiteral("Br\u00fccke - key data  delete?"));
    QCOMPARE(int(show->Project().Functions[2].Used), 0);
    QVERIFY(!panel->functionButton(2)->ledOn());
  }

  void moveWithTheMenu() {
    auto show = SmallShow();
    TKonsole1Form console(*show);
    FunctionBankPanel* panel = console.memoryBank();
    panel->FBDragDrop(1);
    // Opens the function menu for key 1 as a right press would, without a real mouse event.
    panel->FButtonClea(1, Qt::RightButton);
    panel->functionMenu()->findChild<QAction*>(QStringLiteral("shiftto1"))->trigger();
    panel->functionMenu()->hide();
    // Bank 5, key 24 is function (5 - 1) × 24 + 24 = 120.
    Click(panel->bankButton(5));
    panel->FButtonClea(24, Qt::RightButton);
    auto* paste = panel->functionMenu()->findChild<QAction*>(QStringLiteral("paste1"));
    QVERIFY(paste->isEnabled());
    paste->trigger();
    panel->functionMenu()->hide();
    // After the paste, 120 is used and 1 is cleared, so shiftto1 followed by paste1 moves the
    // function rather than copying it.
    QCOMPARE(int(show->Project().Functions[120].Used), 1);
    QCOMPARE(int(show->Project().Functions[1].Used), 0);
  }

  void statusMessagesRotateInTheInfoLine() {
    auto show = SmallShow();
    TKonsole1Form console(*show);
    FunctionBankPanel* panel = console.memoryBank();
    // The label's own text, "normal", is what comes back once the condition clears.
    QLabel info(QStringLiteral("normal"));
    panel->AttachInfoLabel(&info);
    QStringList seen;
    connect(panel, &FunctionBankPanel::statusText, [&](const QString& t) { seen << t; });
    // A flag value of 0 raises the no-audio-input message; the value 1 set later clears it.
    show->Console.StatusFlags[9] = 0;
    // The rotation looks at one flag per tick: flag 9 comes up within ten ticks.
    for (int t = 0; t < 10; ++t) panel->DispTimerPrint();
    QCOMPARE(info.text(), QStringLiteral("!!! no audio inputs available !!!"));
    QCOMPARE(info.alignment(), Qt::AlignCenter);
    QVERIFY(info.styleSheet().contains(QStringLiteral("red")));
    QCOMPARE(panel->statusTextShown(), info.text());
    show->Console.StatusFlags[9] = 1;
    panel->DispTimerPrint();
    QCOMPARE(info.text(), QStringLiteral("normal"));
    // statusText is emitted once with the message and once with an empty string when the message
    // goes away.
    QCOMPARE(seen, (QStringList{QStringLiteral("!!! no audio inputs available !!!"), QString()}));
    // The display shows the defaults of the new project: program 01 at 120.0 BPM.
    QCOMPARE(panel->display()->line(1), QStringLiteral("Prog 01 - 01/01"));
    QCOMPARE(panel->display()->line(2), QStringLiteral("120.0 BPM - 1/1"));
  }

  void inputDialogShowsDotsEmptyAndCancelKeepsTheText() {
    TInputDlgForm dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("+ + + + +"));
    dlg.InputText = QStringLiteral(". . . . .");
    // FormActivate shows the dotted placeholder as an empty edit, and XButtonGly11 then accepts
    // that empty text.
    dlg.FormActivate();
    QCOMPARE(dlg.edit()->text(), QString());
    dlg.XButtonGly11Click();
    QCOMPARE(dlg.InputText, QString());

    dlg.InputText = QStringLiteral("Intro");
    dlg.FormActivate();
    QCOMPARE(dlg.edit()->text(), QStringLiteral("Intro"));
    dlg.edit()->setText(QStringLiteral("changed"));
    // XButtonGly10 cancels: InputText keeps "Intro" even after the edit was changed, and the
    // result is Rejected.
    dlg.XButtonGly10Click();
    QCOMPARE(dlg.InputText, QStringLiteral("Intro"));
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
  }

  void midiCursorColoursTheButton() {
    auto show = SmallShow();
    TKonsole1Form console(*show);
    FunctionBankPanel* panel = console.memoryBank();
    bool opened = false;
    connect(panel, &FunctionBankPanel::midiInputsRequested, [&](bool on) { opened = on; });
    // The MIDI button asks for MIDI inputs (on = true), lights its LED and colours key 1 as the
    // cursor.
    Click(panel->midiButton());
    QVERIFY(opened);
    QVERIFY(panel->midiButton()->ledOn());
    QCOMPARE(panel->functionButton(1)->faceColour(), QColor(0xFF, 0x80, 0x40));
    // After MoveMidiCursor(4) the cursor colour is on key 9 and no longer on key 1.
    panel->MoveMidiCursor(4);
    QCOMPARE(panel->functionButton(9)->faceColour(), QColor(0xFF, 0x80, 0x40));
    QVERIFY(panel->functionButton(1)->faceColour() != QColor(0xFF, 0x80, 0x40));
  }

  void screenshots() {
    const QString dir = ShotDir();
    if (dir.isEmpty()) QSKIP("VDJ_SCREENSHOT_DIR not set");
    QDir().mkpath(dir);
    auto show = SmallShow();
    const char* names[] = {"Intro", "Start show and fade all groups", "Chorus", "Strobe!", "Br\xfc" "cke", "Outro fade"};
    for (int n = 1; n <= 6; ++n) {
      show->Project().Functions[n].Name.set(names[n - 1]);
      show->Project().Functions[n].Used = 1;
    }
    show->Console.StatusFlags[10] = 0;
    QWidget host;
    // The host stands in for the main window: a 28-pixel info line sits above the console, which
    // starts at y = 30.
    host.resize(1095, 275);
    host.setStyleSheet(QStringLiteral("background: #202226;"));
    QLabel info(QStringLiteral("Veltrano DJ-24"), &host);
    info.setGeometry(0, 0, 1095, 28);
    info.setStyleSheet(QString());
    // Parented to host, so Qt deletes the console together with host.
    auto* console = new TKonsole1Form(*show, &host);
    console->setGeometry(0, 30, 1095, 245);
    FunctionBankPanel* panel = console->memoryBank();
    panel->AttachInfoLabel(&info);
    panel->RecallFunction(3);
    panel->xButtonMidiControlClick();
    panel->MoveMidiCursor(4);
    for (int t = 0; t < 10; ++t) panel->DispTimerPrint();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(host.grab().save(dir + QStringLiteral("/function_bank.png")));
    TInputDlgForm dlg;
    dlg.InputText = QStringLiteral("Chorus");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.grab().save(dir + QStringLiteral("/input_dialog.png")));
  }

  void longNamesWrapOrAreCutOnTheKeysAndShowWholeAsToolTip() {
    auto show = SmallShow();
    const char* names[] = {"Two runners", "Start show and fade all groups", "AbcdefghijklmnopqrstuvwxyzABCDEF"};
    for (int n = 1; n <= 3; ++n) {
      show->Project().Functions[n].Name.set(names[n - 1]);
      show->Project().Functions[n].Used = 1;
    }
    TKonsole1Form console(*show);
    // Size matters here because captions are fitted to the real key size.
    console.resize(1095, 245);  // as docked in the main window
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    FunctionBankPanel* panel = console.memoryBank();
    // Redraw runs after the window is shown, so captions are fitted at the final geometry.
    panel->Redraw();
    for (int n = 1; n <= 3; ++n) {
      LedButton* key = panel->functionButton(n);
      QCOMPARE(key->toolTip(), QString::fromLatin1(names[n - 1]));
      const LedButton::Fit& fit = key->FitCaption(key->captionArea());
      // Fitting never drops the font below the smallest allowed caption size.
      QVERIFY(fit.font.pointSizeF() >= LedButton::SmallestCaptionPt());
      // Whole on as many lines as the key holds, or its beginning up to an ellipsis.
      QString shown = fit.shown;
      shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
      const QString whole = QString::fromLatin1(names[n - 1]);
      if (shown.endsWith(QChar(0x2026))) {
        shown.chop(1);
        QVERIFY2(shown.size() >= 4, qPrintable(fit.shown));
        // Spaces are removed from both sides before the prefix check, since wrapping turns spaces
        // into line breaks that became spaces again above.
        QVERIFY2(QString(whole).remove(QLatin1Char(' ')).startsWith(shown.remove(QLatin1Char(' '))), qPrintable(fit.shown));
      } else {
        QCOMPARE(shown, whole);
      }
      const QFontMetricsF fm(fit.font);
      const QRectF need = fm.boundingRect(key->captionArea(), fit.flags, fit.shown);
      // Half a pixel of tolerance covers rounding in the measured text rectangle.
      QVERIFY2(need.width() <= key->captionArea().width() + 0.5 && need.height() <= key->captionArea().height() + 0.5,
               qPrintable(fit.shown));
    }
    // The strip's band caption fits its narrow button whole.
    LedButton strip(QStringLiteral("6  (A2)"));
    strip.resize(46, 20);
    // simplified() folds the two spaces, or a line break in their place, into one.
    QCOMPARE(strip.FitCaption(strip.captionArea()).shown.simplified(), QStringLiteral("6 (A2)"));
  }
};

// QTEST_MAIN creates the application and runs the private slots one after another.
QTEST_MAIN(FunctionBankPanelTest)
#include "function_bank_panel_test.moc"
