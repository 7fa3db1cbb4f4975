// The whole run as a user has it: welcome window, RUN with progress, the main window, and out again
// through the close sequence with the project saved.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "app/console_app.h"
#include "gui/console/veltrano_dj_window.h"
#include "gui/start/welcome_form.h"
#include "console/command_line.h"
#include "storage/project_file.h"
#include "storage/settings.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

// Root writes into read-only folders unless this thread gives up CAP_DAC_OVERRIDE; a folder made
// read-only then refuses root as it refuses any user. Does nothing for other users.
void OverridePermissions(bool on) {
  if (geteuid() != 0) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return;
  const unsigned bit = 1u << (CAP_DAC_OVERRIDE % 32);
  if (on) data[CAP_DAC_OVERRIDE / 32].effective |= bit;
  else data[CAP_DAC_OVERRIDE / 32].effective &= ~bit;
  syscall(SYS_capset, &header, data);
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A program folder holding the demo as its project, with the pictures and device files.
bool MakeProgramFolder(const fs::path& program) {
  const fs::path build = QCoreApplication::applicationDirPath().toStdString();
  if (!fs::exists(build / "Project" / "ProjectData - Demo" / "Device.dat")) return false;
  fs::create_directories(program / "Project");
  fs::copy(build / "Project" / "ProjectData - Demo", program / "Project" / "ProjectData", fs::copy_options::recursive);
  fs::copy(build / "Bin", program / "Bin", fs::copy_options::recursive);
  if (fs::exists(build / "Device")) fs::copy(build / "Device", program / "Device", fs::copy_options::recursive);
  return true;
}

// No sound card here: a capture PCM of the user's ALSA configuration stands in for the line input of a
// console, so start-up takes its ordinary path rather than the no-input message.
void GiveALineInput(const fs::path& config) {
  fs::create_directories(config / "alsa");
  std::ofstream(config / "alsa" / "asoundrc")
      << "pcm.linein { type file slave.pcm \"null\" file \"/dev/null\" infile \"/dev/null\" format \"raw\"\n"
         "  hint { show on description \"Line input\" } }\n";
}

// The welcome window's questions answered "no" and its messages collected instead of shown.
void Quieten(Twelcomeform* welcome, QStringList& told) {
  welcome->hooks().tell = [&told](const QString& title, const QString& text) { told << title + ": " + text; };
  welcome->hooks().askYesNo = [](const QString&) { return false; };
  welcome->hooks().input = [](const QString&, const QString&) { return std::optional<QString>(); };
}

QMessageBox* ExitSaveBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("ExitSaveFailed") && w->isVisible()) return qobject_cast<QMessageBox*>(w);
  return nullptr;
}

}  // namespace

class ConsoleAppTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void welcomeRunShowAndCloseSavesTheProject() {
    const fs::path program = fs::path(dir_.path().toStdString()) / "whole run";
    if (!MakeProgramFolder(program)) QSKIP("the demo project is not built");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((program / "config").string()));
    GiveALineInput(program / "config");

    ConsoleApp app(program.string() + "/");
    QVERIFY(app.Start());
    Twelcomeform* welcome = app.welcomeWindow();
    QStringList told;
    Quieten(welcome, told);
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

  // A settings file that names a project file outside its folder: the real start refuses it with a
  // message, and the real exit writes the project where it belongs, never over the other file.
  void projectFileOutsideTheFolderIsRefused_data() {
    QTest::addColumn<QString>("showFrame");  // {outside} stands for the folder beside the program folder
    QTest::newRow("dot-dot") << "..\\..\\..\\outside\\victim.txt";
    QTest::newRow("absolute") << "{outside}/victim.txt";
    QTest::newRow("symbolic link") << "escape\\victim.txt";
  }
  void projectFileOutsideTheFolderIsRefused() {
    QFETCH(QString, showFrame);
    const fs::path base = fs::path(dir_.path().toStdString()) / ("hostile " + std::string(QTest::currentDataTag()));
    const fs::path program = base / "program";
    if (!MakeProgramFolder(program)) QSKIP("the demo project is not built");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((program / "config").string()));
    GiveALineInput(program / "config");
    const fs::path folder = program / "Project" / "ProjectData";
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside" / "victim.txt") << "precious";
    fs::create_directory_symlink(base / "outside", folder / "escape");
    StartSettings start;
    QVERIFY(ReadStartSettings(SettingsFilePath(folder.string() + "/"), start));
    start.ShowFrame = showFrame.replace(QStringLiteral("{outside}"), QString::fromStdString((base / "outside").string()))
                          .toStdString();
    QVERIFY(WriteStartSettings(SettingsFilePath(folder.string() + "/"), start));

    ConsoleApp app(program.string() + "/");
    QStringList boxes;
    QTimer poll;
    poll.setInterval(100);
    connect(&poll, &QTimer::timeout, this, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          boxes << box->text();
          box->accept();
        }
    });
    poll.start();
    QVERIFY(app.Start());
    Twelcomeform* welcome = app.welcomeWindow();
    QStringList told;
    Quieten(welcome, told);
    welcome->findChild<QPushButton*>(QStringLiteral("XButtonGly1"))->click();  // RUN
    TVeltrano_DJ* w = app.mainWindow();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.isEmpty() || !told.isEmpty(), 5000);
    const QString said = (boxes + told).join(QLatin1Char('\n'));
    QVERIFY2(said.contains(QStringLiteral("ShowFrame")) && said.contains(QStringLiteral("refused")), qPrintable(said));

    app.show().Project().Name.set("after the show");
    w->hooks().confirmClose = [] { return true; };
    w->close();
    QCOMPARE(Slurp(base / "outside" / "victim.txt"), std::string("precious"));
    auto stored = std::make_unique<ProjectRecord>();
    QVERIFY(ReadProject((folder / "Device.dat").string(), app.files().LastProjectIndex, *stored));
    QCOMPARE(QString::fromStdString(stored->Name.str()), QStringLiteral("after the show"));
    StartSettings after;
    QVERIFY(ReadStartSettings(SettingsFilePath(folder.string() + "/"), after));
    QCOMPARE(after.ShowFrame, std::string("Device.dat"));
  }

  // The project folder cannot be written at exit: the box stays until it is answered, and the
  // answer decides where the show goes; the program ends only afterwards.
  void failedExitSaveWaitsForTheAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("savedIn");  // "" = nowhere
    QTest::newRow("try again once the folder is writable") << "RetryButton" << "Project/ProjectData";
    QTest::newRow("save elsewhere") << "ElsewhereButton" << "elsewhere";
    QTest::newRow("exit without saving") << "DiscardButton" << "";
  }
  void failedExitSaveWaitsForTheAnswer() {
    QFETCH(QString, answer);
    QFETCH(QString, savedIn);
    const fs::path program = fs::path(dir_.path().toStdString()) / QTest::currentDataTag();
    if (!MakeProgramFolder(program)) QSKIP("the demo project is not built");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((program / "config").string()));
    GiveALineInput(program / "config");
    const fs::path folder = program / "Project" / "ProjectData";
    const std::string before = Slurp(folder / "Device.dat");

    ConsoleApp app(program.string() + "/");
    QVERIFY(app.Start());
    Twelcomeform* welcome = app.welcomeWindow();
    QStringList told;
    Quieten(welcome, told);
    welcome->findChild<QPushButton*>(QStringLiteral("XButtonGly1"))->click();  // RUN
    TVeltrano_DJ* w = app.mainWindow();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 10000);
    bool ended = false;
    auto closeWelcome = w->hooks().closeWelcome;
    w->hooks().closeWelcome = [&] {
      ended = true;
      closeWelcome();
    };
    app.chooseSaveFolder = [&] { return QString::fromStdString((program / "elsewhere").string()); };
    app.show().Project().Name.set("after the show");

    ::chmod(folder.c_str(), 0555);
    OverridePermissions(false);
    // Answered from inside the box's own event loop, after it has stood for a while.
    int seen = 0;
    QString text;
    QTimer poll;
    poll.setInterval(100);
    connect(&poll, &QTimer::timeout, this, [&] {
      QMessageBox* box = ExitSaveBox();
      if (!box) return;
      if (++seen < 10) return;  // a second on screen, the program still running
      poll.stop();
      text = box->text();
      if (const QByteArray shots = qgetenv("VDJ_SCREENSHOT_DIR"); !shots.isEmpty())
        box->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/exit_save_failed.png"));
      QVERIFY(!ended);
      if (answer == QLatin1String("RetryButton")) {
        ::chmod(folder.c_str(), 0755);
        OverridePermissions(true);
      }
      box->findChild<QPushButton*>(answer)->click();
    });
    poll.start();
    w->hooks().confirmClose = [] { return true; };
    w->close();
    ::chmod(folder.c_str(), 0755);
    OverridePermissions(true);

    QVERIFY2(seen >= 10, "the box did not stay");
    QVERIFY(ended);
    QVERIFY(!ExitSaveBox());
    QVERIFY2(text.contains(QStringLiteral("Device.dat")), qPrintable(text));
    if (savedIn == QLatin1String("Project/ProjectData")) {
      auto stored = std::make_unique<ProjectRecord>();
      QVERIFY(ReadProject((folder / "Device.dat").string(), app.files().LastProjectIndex, *stored));
      QCOMPARE(QString::fromStdString(stored->Name.str()), QStringLiteral("after the show"));
    } else {
      QCOMPARE(Slurp(folder / "Device.dat"), before);  // the old file intact
    }
    if (savedIn == QLatin1String("elsewhere")) {
      const fs::path other = program / "elsewhere";
      auto stored = std::make_unique<ProjectRecord>();
      QVERIFY(ReadProject((other / "Device.dat").string(), app.files().LastProjectIndex, *stored));
      QCOMPARE(QString::fromStdString(stored->Name.str()), QStringLiteral("after the show"));
      QVERIFY(fs::exists(other / "Index.dat"));
      QVERIFY(fs::exists(other / "VeltranoDJ.dat"));
      QCOMPARE(fs::file_size(other / "Device.dat"), fs::file_size(folder / "Device.dat"));  // every project came along
    }
  }

  // The exit button with a project folder that cannot be written: the settings, the project and
  // the start settings all fail there, and one box naming the folder says so.
  void unwritableFolderAtExitIsOneMessage() {
    const fs::path program = fs::path(dir_.path().toStdString()) / "unwritable at exit";
    if (!MakeProgramFolder(program)) QSKIP("the demo project is not built");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((program / "config").string()));
    GiveALineInput(program / "config");
    const fs::path folder = program / "Project" / "ProjectData";
    const std::string before = Slurp(folder / "Device.dat");

    ConsoleApp app(program.string() + "/");
    QVERIFY(app.Start());
    Twelcomeform* welcome = app.welcomeWindow();
    QStringList told;
    Quieten(welcome, told);
    welcome->findChild<QPushButton*>(QStringLiteral("XButtonGly1"))->click();  // RUN
    TVeltrano_DJ* w = app.mainWindow();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 10000);
    app.show().Project().Name.set("after the show");

    QStringList boxes;
    QTimer poll;
    poll.setInterval(100);
    connect(&poll, &QTimer::timeout, this, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box || !box->isVisible() || box->property("seen").toBool()) continue;
        box->setProperty("seen", true);
        boxes << box->text();
        if (box == ExitSaveBox()) box->findChild<QPushButton*>(QStringLiteral("DiscardButton"))->click();
        else box->accept();
      }
    });
    poll.start();
    ::chmod(folder.c_str(), 0555);
    OverridePermissions(false);
    w->hooks().confirmClose = [] { return true; };
    w->ExitButtonClick();
    ::chmod(folder.c_str(), 0755);
    OverridePermissions(true);
    poll.stop();

    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    QVERIFY2(boxes.size() == 1, qPrintable(boxes.join(QStringLiteral("\n---\n"))));
    QVERIFY2(boxes[0].contains(QString::fromStdString(folder.string())), qPrintable(boxes[0]));
    for (const char* file : {"Device.dat", "Index.dat", "VeltranoDJ.dat"})
      QVERIFY2(boxes[0].contains(QLatin1String(file)), qPrintable(boxes[0]));
    QCOMPARE(Slurp(folder / "Device.dat"), before);
  }

  void commandLineStartsStraightIntoTheShow() {
    const fs::path base = fs::path(dir_.path().toStdString()) / "command line";
    if (!MakeProgramFolder(base)) QSKIP("the demo project is not built");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((base / "config").string()));
    GiveALineInput(base / "config");
    const std::string program = base.string() + "/";
    const std::string folder = program + "Project/ProjectData";
    {
      // A second project, so the choice is seen.
      auto rec = std::make_unique<ProjectRecord>();
      NewProject(*rec);
      rec->Name.set("Second");
      QVERIFY(AppendProject(folder + "/Device.dat", *rec));
    }
    // A folder whose project file is a link to one elsewhere.
    const fs::path linked = base / "linked";
    fs::create_directories(linked);
    fs::copy_file(folder + "/Device.dat", base / "elsewhere.dat");
    fs::create_symlink(base / "elsewhere.dat", linked / "Device.dat");
    struct Refused {
      CommandLine line;
      const char* error;
    } refused[] = {
        {{.run = true, .folder = base.string() + "/Bin"}, "holds no project"},
        {{.run = true, .folder = linked.string()}, "Device.dat refused (it leads outside"},
        {{.run = true, .folder = folder, .project = 7}, "Project 7 does not exist"},
    };
    for (const Refused& r : refused) {
      ConsoleApp app(program);
      QVERIFY(!app.Start(r.line));
      QVERIFY2(QString::fromStdString(app.startError()).contains(QLatin1String(r.error)), app.startError().c_str());
      QVERIFY(!app.mainWindow());
    }

    ConsoleApp app(program);
    CommandLine line;
    line.run = true;
    line.folder = folder;
    line.project = 2;
    QVERIFY2(app.Start(line), app.startError().c_str());
    // Nothing is clicked: the welcome window runs by itself.
    QTRY_VERIFY_WITH_TIMEOUT(app.mainWindow() && app.mainWindow()->isVisible(), 15000);
    QCOMPARE(app.files().projectDataFolder, folder + "/");
    QCOMPARE(app.files().LastProjectIndex, 1);
    QCOMPARE(QString::fromStdString(app.show().Project().Name.str()), QStringLiteral("Second"));
    QCOMPARE(app.show().Console.StandbyOn, 1);
    app.mainWindow()->hooks().confirmClose = [] { return true; };
    app.mainWindow()->close();
  }
};

QTEST_MAIN(ConsoleAppTest)
#include "console_app_test.moc"
