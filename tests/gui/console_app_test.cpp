// The whole run as a user has it: welcome window, RUN with progress, the main window, and out again
// through the close sequence with the project saved.
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <memory>

#include "app/console_app.h"
#include "gui/veltrano_dj_window.h"
#include "gui/welcome_form.h"
#include "console/command_line.h"
#include "storage/project_file.h"

using namespace vdj;
namespace fs = std::filesystem;

// Tests that drive ConsoleApp end to end from a temporary program folder; both tests share dir_,
// so the second test runs on the folder the first test left behind.
class ConsoleAppTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // A program folder holding the demo as its project, with the pictures and device files.
  // False when the demo is not built.
  bool MakeProgramFolder() {
    const fs::path build = QCoreApplication::applicationDirPath().toStdString();
    const fs::path program = dir_.path().toStdString();
    // Without the demo's Device.dat in the build folder there is nothing to copy, so the caller
    // skips instead of failing.
    if (!fs::exists(build / "Project" / "ProjectData - Demo" / "Device.dat")) return false;
    // A second call reuses the earlier copy as it stands, including any project the first test
    // saved on close.
    if (fs::exists(program / "Project" / "ProjectData")) return true;
    fs::create_directories(program / "Project");
    fs::copy(build / "Project" / "ProjectData - Demo", program / "Project" / "ProjectData", fs::copy_options::recursive);
    fs::copy(build / "Bin", program / "Bin", fs::copy_options::recursive);
    if (fs::exists(build / "Device")) fs::copy(build / "Device", program / "Device", fs::copy_options::recursive);
    // Settings written by the app through the XDG config location land inside the temporary
    // folder, away from the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((program / "config").string()));
    return true;
  }

 private slots:
  void welcomeRunShowAndCloseSavesTheProject() {
    // The run needs the copied demo project, the pictures and the device files.
    if (!MakeProgramFolder()) QSKIP("the demo project is not built");
    const fs::path program = dir_.path().toStdString();

    // The program folder is passed with a trailing slash.
    ConsoleApp app(program.string() + "/");
    QVERIFY(app.Start());
    Twelcomeform* welcome = app.welcomeWindow();
    QStringList told;
    // The hooks stand in for the message boxes: every message is collected and printed if the
    // check at the end fails; yes/no questions get "no" and inputs are cancelled.
    welcome->hooks().tell = [&](const QString& title, const QString& text) { told << title + ": " + text; };
    welcome->hooks().askYesNo = [](const QString&) { return false; };
    welcome->hooks().input = [](const QString&, const QString&) { return std::optional<QString>(); };
    QVERIFY(welcome->projectList()->count() >= 1);

    welcome->findChild<QPushButton*>(QStringLiteral("XButtonGly1"))->click();  // RUN
    QVERIFY(app.mainWindow());
    TVeltrano_DJ* w = app.mainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 10000);
    QTRY_VERIFY(!welcome->isVisible());
    // After RUN the show is in standby, and the engine has ticked at least once.
    QCOMPARE(app.show().Console.StandbyOn, 1);
    QVERIFY(w->engine().TickCount() > 0);
    QVERIFY2(told.isEmpty(), qPrintable(told.join('\n')));

    // Something to save, then out through the close sequence.
    app.show().Project().Name.set("Saved on close");
    w->hooks().confirmClose = [] { return true; };
    w->close();
    QVERIFY(!w->isVisible());
    auto stored = std::make_unique<ProjectRecord>();  // 8.6 MB: not on the stack
    std::string error;
    // The record is read back from the file at LastProjectIndex; on failure, error holds the
    // reason for the printed message.
    QVERIFY2(ReadProject(app.files().projectFile(), app.files().LastProjectIndex, *stored, &error), error.c_str());
    QCOMPARE(QString::fromStdString(stored->Name.str()), QStringLiteral("Saved on close"));
  }

  void commandLineStartsStraightIntoTheShow() {
    if (!MakeProgramFolder()) QSKIP("the demo project is not built");
    const std::string program = dir_.path().toStdString() + "/";
    const std::string folder = program + "Project/ProjectData";
    {
      // A second project, so the choice is seen.
      auto rec = std::make_unique<ProjectRecord>();
      // The record starts from the defaults and is appended after the demo project, so it becomes
      // project 2 in the file.
      NewProject(*rec);
      rec->Name.set("Second");
      QVERIFY(AppendProject(folder + "/Device.dat", *rec));
    }
    // Each refused command line must make Start return false, leave an error containing the given
    // phrase, and create no main window.
    struct Refused {
      CommandLine line;
      const char* error;
    } refused[] = {
        {{.run = true, .folder = dir_.path().toStdString() + "/Bin"}, "holds no project"},
        {{.run = true, .folder = folder, .project = 7}, "Project 7 does not exist"},
    };
    for (const Refused& r : refused) {
      // A fresh ConsoleApp for each case, so a refused start leaves nothing behind for the next
      // one.
      ConsoleApp app(program);
      QVERIFY(!app.Start(r.line));
      QVERIFY2(QString::fromStdString(app.startError()).contains(QLatin1String(r.error)), app.startError().c_str());
      QVERIFY(!app.mainWindow());
    }

    ConsoleApp app(program);
    CommandLine line;
    line.run = true;
    line.folder = folder;
    // The command line counts projects from 1; the app stores the index from 0, which is why
    // LastProjectIndex is expected to be 1.
    line.project = 2;
    QVERIFY2(app.Start(line), app.startError().c_str());
    // Nothing is clicked: the welcome window runs by itself.
    QTRY_VERIFY_WITH_TIMEOUT(app.mainWindow() && app.mainWindow()->isVisible(), 15000);
    // The folder is kept with a trailing slash added.
    QCOMPARE(app.files().projectDataFolder, folder + "/");
    QCOMPARE(app.files().LastProjectIndex, 1);
    QCOMPARE(QString::fromStdString(app.show().Project().Name.str()), QStringLiteral("Second"));
    QCOMPARE(app.show().Console.StandbyOn, 1);
    // The close confirmation returns yes, so no dialog blocks the test when the window closes.
    app.mainWindow()->hooks().confirmClose = [] { return true; };
    app.mainWindow()->close();
  }
};

QTEST_MAIN(ConsoleAppTest)
#include "console_app_test.moc"
