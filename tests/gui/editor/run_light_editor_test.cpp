// Run light editor page: grid size, mouse, keys and the level bar on the live library; save; the look.
#include <QSlider>
#include <QTableWidget>
#include <QtTest>

#include <memory>

#include "console/startup.h"
#include "gui/editor/run_light_editor.h"
#include "storage/project_file.h"

using namespace vdj;

class RunLightEditorTest : public QObject {
  Q_OBJECT

  // Group 1 with four patched sliders; program 1 has `rows` steps.
  static std::unique_ptr<Show> NewShow(int rows) {
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    for (int i = 1; i <= 4; ++i) {
      // Slider i is patched to DMX channel i in group 1 with par type i + 2, so group 1 has four
      // members, matching GroupSize[1] below.
      show->Project().Sliders[i].DmxChannel = i;
      show->Project().Sliders[i].Group = 1;
      show->Project().Sliders[i].ParType = static_cast<u8>(i + 2);
    }
    show->Console.GroupSize[1] = 4;
    show->Console.SelectedGroup = 1;
    show->Console.GroupStep[1] = 2;
    // The tests read every edit back from Program(4, 1), so this is the program the editor shows
    // for group 1.
    RunLightProgram& p = show->Library().Program(4, 1);
    p.StepCount = static_cast<u8>(rows);
    for (int s = 1; s <= rows; ++s)
      for (int m = 1; m <= 4; ++m) p.Level(s, m) = static_cast<u8>(s * 40 + m * 10);
    return show;
  }
  // Returns the centre of a cell in viewport coordinates, which is where QTest mouse events sent
  // to the viewport expect their position.
  static QPoint Cell(QTableWidget* g, int row, int col) { return g->visualRect(g->model()->index(row, col)).center(); }

 private slots:
  void gridFollowsTheProgramAndKeysEditIt() {
    auto show = NewShow(3);
    TRunLightEditor w(*show);
    QStringList info;
    w.infoHook = [&](const QString& t) { info << t; };
    w.resize(800, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ShowRunLightProgram();
    QTableWidget* g = w.grid();
    QVERIFY(g->isVisible());
    QCOMPARE(g->rowCount(), 3);
    // The grid is sized to its three rows, 3 * 31 + 1 = 94 pixels, and the pixel just above the
    // bottom edge still lies in row 2, so no fourth row shows.
    QCOMPARE(g->height(), 3 * 31 + 1);
    QCOMPARE(g->rowAt(g->height() - 2), 2);  // exactly the three rows

    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell(g, 1, 2));
    QCOMPARE(w.core().EditRow, 1);
    QCOMPARE(w.core().EditColumn, 2);
    // Row 1, column 2 holds step 2 member 2, 2 * 40 + 2 * 10 = 100; the bar runs upside down and
    // shows 255 - 100 = 155.
    QCOMPARE(w.levelBar()->value(), 255 - 100);
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell(g, 2, 3));
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    // The paste into row 2, column 3 overwrites step 3 member 3, which was 3 * 40 + 3 * 10 = 150,
    // with the copied 100.
    QCOMPARE(show->Library().Program(4, 1).Level(3, 3), 100);

    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell(g, 0, 0));
    // Insert on row 0 puts an empty step in front, so the old step 1 with its 50 moves to step 2
    // and the new step 1 reads 0.
    QTest::keyClick(g, Qt::Key_Insert);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(show->Library().Program(4, 1).StepCount, 4);
    QCOMPARE(show->Library().Program(4, 1).Level(2, 1), 50);
    QCOMPARE(show->Library().Program(4, 1).Level(1, 1), 0);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, Cell(g, 0, 0));
    QCOMPARE(show->Library().Program(4, 1).Level(1, 4), 255);

    // Four Returns grow the program from four to eight steps and leave the edit cursor on the last
    // row, 7.
    for (int i = 0; i < 4; ++i) QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(g->rowCount(), 8);
    // Past six rows the grid stops growing at 6 * 30 + 7 = 187 pixels, and the visible rows run
    // from the top one to five below it, so the rest scrolls.
    QCOMPARE(g->height(), 6 * 30 + 7);
    QCOMPARE(g->rowAt(g->height() - 2), g->rowAt(0) + 5);  // six rows show
    QCOMPARE(w.core().EditRow, 7);
    QTest::keyClick(g, Qt::Key_F1);
    QCOMPARE(info.size(), 1);
    QVERIFY(info[0].contains(QStringLiteral("Ctrl+Space")));

    w.levelBar()->setFocus();
    w.core().MouseDown(1, 0);
    // With the bar focused its value goes through the same inversion, 255 - 55 = 200, into the
    // cell that MouseDown picked.
    w.levelBar()->setValue(55);
    QCOMPARE(show->Library().Program(4, 1).Level(1, 1), 200);

    // These steps run only when the variable names a folder; they change the cursor and grid
    // before grabbing the picture.
    if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty()) {
      g->setFocus();
      QTest::keyClick(g, Qt::Key_Up);
      w.core().EditRow = 2;
      QTest::keyClick(g, Qt::Key_X, Qt::ControlModifier);
      w.core().EditRow = 0;
      w.core().EditColumn = 1;
      g->viewport()->update();
      QDir().mkpath(QString::fromLocal8Bit(dir));
      QVERIFY(w.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/run_light_editor.png")));
    }
  }

  void emptyGroupHidesTheGridAndSaveWritesTheLibrary() {
    auto show = NewShow(2);
    TRunLightEditor w(*show);
    QStringList info;
    w.infoHook = [&](const QString& t) { info << t; };
    w.show();
    // NewShow patches no slider into group 2, so selecting it leaves the editor with nothing to
    // show and the grid hidden.
    show->Console.SelectedGroup = 2;
    w.ShowRunLightProgram();
    QVERIFY(w.grid()->isHidden());
    // Without a library path the save returns false and reports one text through infoHook.
    QVERIFY(!w.SaveLibrary());  // no library file named
    QCOMPARE(info.size(), 1);
    // The process id in the name keeps parallel runs from writing the same temporary file.
    const QString path = QDir::temp().filePath(QStringLiteral("vdj_rle_%1.dat").arg(QCoreApplication::applicationPid()));
    w.setLibraryPath(path.toStdString());
    QVERIFY(w.SaveLibrary());
    auto back = std::make_unique<GroupProgramLibrary>();
    QVERIFY(LoadLibrary(path.toStdString(), *back));
    // Step 2 member 3 was written as 2 * 40 + 3 * 10 = 110 and must come back unchanged from the
    // file.
    QCOMPARE(back->Program(4, 1).Level(2, 3), 110);
    QFile::remove(path);
  }
};

QTEST_MAIN(RunLightEditorTest)
#include "run_light_editor_test.moc"
