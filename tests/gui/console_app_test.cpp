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
#include "storage/project_file.h"

using namespace vdj;
namespace fs = std::filesystem;

class ConsoleAppTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void welcomeRunShowAndCloseSavesTheProject() {
    // A program folder holding the demo as its project, with the pictures and device files.
    const fs::path build = QCoreApplication::applicationDirPath().toStdString();
    const fs::path program = dir_.path().toStdString();
    if (!fs::exists(build / "Project" / "ProjectData - Demo" / "Device.dat")) QSKIP("the demo project is not built");
    fs::create_directories(program / "Project");
    fs::copy(build / "Project" / "ProjectData - Demo", program / "Project" / "ProjectData", fs::copy_options::recursive);
    fs::copy(build / "Bin", program / "Bin", fs::copy_options::recursive);
    if (fs::exists(build / "Device")) fs::copy(build / "Device", program / "Device", fs::copy_options::recursive);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((program / "config").string()));

    ConsoleApp app(program.string() + "/");
    QVERIFY(app.Start());
    Twelcomeform* welcome = app.welcomeWindow();
    QStringList told;
    welcome->hooks().tell = [&](const QString& title, const QString& text) { told << title + ": " + text; };
    welcome->hooks().askYesNo = [](const QString&) { return false; };
    welcome->hooks().input = [](const QString&, const QString&) { return std::optional<QString>(); };
    QVERIFY(welcome->projectList()->count() >= 1);

    welcome->findChild<QPushButton*>(QStringLiteral("XButtonGly1"))->click();  // RUN
    QVERIFY(app.mainWindow());
    TVeltrano_DJ* w = app.mainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 10000);
    QTRY_VERIFY(!welcome->isVisible());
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
    QVERIFY2(ReadProject(app.files().projectFile(), app.files().LastProjectIndex, *stored, &error), error.c_str());
    QCOMPARE(QString::fromStdString(stored->Name.str()), QStringLiteral("Saved on close"));
  }
};

QTEST_MAIN(ConsoleAppTest)
#include "console_app_test.moc"
