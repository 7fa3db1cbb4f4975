// Welcome window: project list, context menu operations, RUN with progress, first-run introduction, HELP.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QLineEdit>
#include <QPainter>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

#include <memory>

#include "gui/start/help_window.h"
#include "gui/start/language.h"
#include "gui/start/welcome_form.h"
#include "storage/project_file.h"
#include "storage/settings.h"
#include "storage/user_registry.h"

using namespace vdj;

// Each test runs against a fresh temporary program folder made by init, with the user registry
// redirected inside it through XDG_CONFIG_HOME. The form gets its dialogs through hooks, so tell
// messages land in told_ as "title|text", and tests set askYesNo, input and chooseFolder as they
// need.
class WelcomeFormTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  // Recreated in init for every test. files_ is shared with each form, which writes its choices
  // back into it (LastProjectIndex, projectDataFolder, start), so tests read it after acting.
  std::unique_ptr<Show> show_;
  ShowFiles files_;
  QStringList told_;

  std::string ProgramDir() const { return dir_->path().toStdString() + "/"; }

  // Appends one record per name to the folder's project file, in order, and writes its start
  // settings. LastData picks the project selected on opening; for example, 1 selects "Wedding" of
  // the three regular names.
  void MakeFolder(const std::string& folder, std::initializer_list<const char*> names, int lastData, int language) {
    std::filesystem::create_directories(folder);
    auto rec = std::make_unique<ProjectRecord>();
    for (const char* n : names) {
      // The record is reset before each name so every project starts from defaults.
      NewProject(*rec);
      rec->Name.set(n);
      QVERIFY(AppendProject(folder + kDefaultProjectFileName, *rec));
    }
    StartSettings s;
    s.LastData = lastData;
    s.Language = language;
    QVERIFY(WriteStartSettings(SettingsFilePath(folder), s));
  }

  // Unless firstRun is set, the program's registry key is created first. A form that finds it
  // shows no first-run introduction; without it, the introduction appears.
  std::unique_ptr<Twelcomeform> Open(bool firstRun = false) {
    if (!firstRun) {
      UserRegistry reg(UserRegistryPath());
      reg.CreateKey(kRegVeltranoKey);
      reg.Save();
    }
    auto w = std::make_unique<Twelcomeform>(*show_, files_);
    w->hooks().tell = [this](const QString& title, const QString& text) { told_ << title + QLatin1Char('|') + text; };
    w->FormCreate();
    w->show();
    return w;
  }

  // Only when VDJ_SCREENSHOT_DIR is set; otherwise nothing is written.
  static void Screenshot(QWidget& w, const char* name) {
    if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty())
      w.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
  }

 private slots:
  // The regular folder selects project 1 with language 1, and the demo folder project 0 with
  // language 2; externalFolderBringsItsLanguage relies on the demo's language differing.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", (dir_->path() + QStringLiteral("/config")).toLocal8Bit());
    show_ = std::make_unique<Show>();
    files_ = {};
    files_.programDir = ProgramDir();
    told_.clear();
    MakeFolder(files_.programDir + "Project/ProjectData/", {"Club Friday", "Wedding", "Open air"}, 1, 1);
    MakeFolder(DemoProjectFolder(files_.programDir), {"Demo show"}, 0, 2);
  }

  // The list follows file order, and the stored LastData selects and loads "Wedding". A click on
  // row 2 loads that project and records index 2 without any message.
  void listShowsProjectsAndClickOpensOne() {
    auto w = Open();
    QListWidget* list = w->projectList();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(2)->text(), QStringLiteral("Open air"));
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(show_->Project().Name.str(), std::string("Wedding"));
    QVERIFY(!w->introductionVisible());
    // Default start settings name no update server, so the button stays hidden.
    QVERIFY2(!w->updateButton()->isVisible(), "no update server set");
    Screenshot(*w, "welcome.png");

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QCOMPARE(files_.LastProjectIndex, 2);
    QCOMPARE(show_->Project().Name.str(), std::string("Open air"));
    QVERIFY(told_.isEmpty());
  }

  // A settings file may come with a folder someone else wrote: its update server is asked only
  // once the user agreed to it, and the agreement is kept per user.
  void updateServerOfAFolderIsAskedOnlyOnceAgreed() {
    StartSettings s;
    s.LastData = 1;
    s.UpdateServer = "http://127.0.0.1:9";
    QVERIFY(WriteStartSettings(SettingsFilePath(files_.programDir + "Project/ProjectData/"), s));
    struct Round {
      bool agree;
      int questions;
    };
    // Refusing asks once and stores nothing; agreeing asks once and stores the approval. The third
    // round, with the approval stored, asks nothing. Each round creates a new form over the same
    // registry file.
    for (const Round round : {Round{false, 1}, Round{true, 1}, Round{true, 0}}) {
      QStringList asked;
      UserRegistry reg(UserRegistryPath());
      reg.CreateKey(kRegVeltranoKey);
      reg.Save();
      auto w = std::make_unique<Twelcomeform>(*show_, files_);
      w->hooks().tell = [this](const QString& title, const QString& text) { told_ << title + QLatin1Char('|') + text; };
      w->hooks().askYesNo = [&](const QString& q) {
        asked << q;
        return round.agree;
      };
      w->FormCreate();
      QCOMPARE(asked.size(), round.questions);
      if (!asked.isEmpty()) QVERIFY2(asked[0].contains(QStringLiteral("http://127.0.0.1:9")), qPrintable(asked[0]));
      // Approved after any agreeing round, and still approved in the round that needed no
      // question.
      QCOMPARE(UpdateServerApproved(UserRegistry(UserRegistryPath()), "http://127.0.0.1:9"),
               round.agree || round.questions == 0);
    }
  }

  // An answer of 200 characters is cut to 128 on rename, and renaming keeps the row and the count
  // in the file. New adds a project at the end and selects it, while a cancelled input adds
  // nothing. Delete asks with the project's name, then selects row 0.
  void contextMenuRenamesNewAndDeletes() {
    auto w = Open();
    QStringList titles;
    QString answer = QString(200, QLatin1Char('R'));
    w->hooks().input = [&](const QString& title, const QString& text) -> std::optional<QString> {
      titles << title + QLatin1Char('|') + text;
      return answer;
    };
    auto action = [&](const char* name) {
      auto* a = w->popupMenu()->findChild<QAction*>(QLatin1String(name));
      // qFatal ends the run instead of returning a null action to trigger.
      if (!a) qFatal("no action %s", name);
      return a;
    };
    QCOMPARE(action("umbenenne1")->text(), QStringLiteral("rename project  "));
    action("umbenenne1")->trigger();
    QCOMPARE(titles.value(0), QStringLiteral("rename project|Wedding"));
    QCOMPARE(w->projectList()->item(1)->text(), QString(128, QLatin1Char('R')));
    QCOMPARE(w->projectList()->currentRow(), 1);
    QCOMPARE(CountProjects(files_.projectFile()), 3);

    answer = QStringLiteral("Birthday");
    action("Neu1")->trigger();
    QCOMPARE(titles.value(1), QStringLiteral("new arrangement|new project"));
    QCOMPARE(w->projectList()->count(), 4);
    QCOMPARE(w->projectList()->currentRow(), 3);
    QCOMPARE(files_.LastProjectIndex, 3);

    w->hooks().input = [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; };
    action("Neu1")->trigger();
    QCOMPARE(w->projectList()->count(), 4);  // cancelled

    QString asked;
    w->hooks().askYesNo = [&](const QString& text) {
      asked = text;
      return true;
    };
    action("DeleteProject1")->trigger();
    QCOMPARE(asked, QStringLiteral("delete project\nBirthday"));
    QCOMPARE(w->projectList()->count(), 3);
    QCOMPARE(w->projectList()->currentRow(), 0);

    // Down to one project: the last one stays.
    action("DeleteProject1")->trigger();
    // Three to two to one; the delete after that is refused through tell.
    action("DeleteProject1")->trigger();
    QCOMPARE(w->projectList()->count(), 1);
    action("DeleteProject1")->trigger();
    QCOMPARE(w->projectList()->count(), 1);
    QCOMPARE(told_.value(0), QStringLiteral("VeltranoDJ|sorry, at least one project must be present."));
  }

  // The chooser starts in the program folder's Project/ directory, or returns an empty path.
  // Loading the demo folder changes the form's language to the folder's stored one and emits
  // languageChanged, which changes the welcome strings.
  void externalFolderBringsItsLanguage() {
    auto w = Open();
    QSignalSpy language(w.get(), &Twelcomeform::languageChanged);
    w->hooks().chooseFolder = [this](const QString& start) {
      if (start != QString::fromStdString(files_.programDir) + QStringLiteral("Project/")) return QString();
      return QString::fromStdString(DemoProjectFolder(files_.programDir));
    };
    w->popupMenu()->findChild<QAction*>(QStringLiteral("LoadenxternalProject1"))->trigger();
    QCOMPARE(w->projectList()->count(), 1);
    QCOMPARE(w->language(), 2);
    QCOMPARE(language.last().at(0).toInt(), 2);
    QCOMPARE(files_.projectDataFolder, DemoProjectFolder(files_.programDir));
    QCOMPARE(WelcomeString(WelcomeText::IDS_0, w->language()), QStringLiteral("neue Anlage"));

    // An empty path from the chooser counts as cancelled.
    w->hooks().chooseFolder = [](const QString&) { return QString(); };
    w->popupMenu()->findChild<QAction*>(QStringLiteral("LoadenxternalProject1"))->trigger();
    QCOMPARE(files_.projectDataFolder, DemoProjectFolder(files_.programDir));  // cancel changes nothing
  }

  // RUN emits runRequested with the project data folder, swaps the list for the progress gauge and
  // writes the start settings at once. Each AdvanceProgress adds its step, so 3 × 2 = 6, and the
  // gauge stops at 100 although 60 more steps of 2 would pass it. fadeOut hides the window and
  // emits fadedOut later, hence the QTRY.
  void runRequestsTheShowAndFollowsProgress() {
    auto w = Open();
    QSignalSpy run(w.get(), &Twelcomeform::runRequested);
    QSignalSpy faded(w.get(), &Twelcomeform::fadedOut);
    w->findChild<QPushButton*>(QStringLiteral("XButtonGly1"))->click();
    QCOMPARE(run.count(), 1);
    QCOMPARE(run.at(0).at(0).toString(), QString::fromStdString(files_.programDir) + "Project/ProjectData/");
    QVERIFY(w->gauge()->isVisible());
    QVERIFY(!w->projectList()->isVisible());
    StartSettings saved;
    QVERIFY(ReadStartSettings(files_.settingsFile(), saved));
    QCOMPARE(saved.LastData, 1);

    for (int i = 0; i < 3; ++i) w->AdvanceProgress(2);
    QCOMPARE(w->gauge()->value(), 6);
    Screenshot(*w, "welcome_run.png");
    for (int i = 0; i < 60; ++i) w->AdvanceProgress(2);
    QCOMPARE(w->gauge()->value(), 100);
    w->fadeOut();
    QTRY_COMPARE(faded.count(), 1);
    QVERIFY(!w->isVisible());

    // The main window's close sequence closes the hidden welcome window, which saves the start settings.
    files_.start.FramePosx = 77;
    w->close();
    QVERIFY(ReadStartSettings(files_.settingsFile(), saved));
    QCOMPARE(saved.FramePosx, 77);
  }

  // A first run shows an introduction mentioning the demo. Its demo button appears only after a
  // delay, and clicking it hides the introduction and opens the demo folder.
  void firstRunIntroductionOffersTheDemo() {
    auto w = Open(true);
    QVERIFY(w->introductionVisible());
    auto* demo = w->findChild<QPushButton*>(QStringLiteral("XButtonGly6"));
    QVERIFY(!demo->isVisible());
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("IntroText"))->text().contains(QStringLiteral("demo")));
    QTRY_VERIFY_WITH_TIMEOUT(demo->isVisible(), 20000);
    Screenshot(*w, "welcome_intro.png");
    demo->click();
    QVERIFY(!w->introductionVisible());
    QCOMPARE(files_.projectDataFolder, DemoProjectFolder(files_.programDir));
    QCOMPARE(w->projectList()->item(0)->text(), QStringLiteral("Demo show"));
  }

  // Clearing files_.projectDataFolder before each Open means the folder found afterwards can only
  // come from what an earlier window stored.
  void chosenFolderIsOpenedAtTheNextStart() {
    {
      auto w = Open(true);
      w->XButtonGly6Click();  // load demo
      w->close();
    }
    files_.projectDataFolder.clear();
    {
      auto w = Open();
      QCOMPARE(files_.projectDataFolder, DemoProjectFolder(files_.programDir));
      QCOMPARE(w->projectList()->item(0)->text(), QStringLiteral("Demo show"));

      // A folder outside the program folder, then RUN: that one is remembered.
      QTemporaryDir outside;
      const std::string other = outside.path().toStdString() + "/";
      MakeFolder(other, {"Booth A", "Booth B"}, 1, 1);
      w->hooks().chooseFolder = [&](const QString&) { return outside.path(); };
      w->popupMenu()->findChild<QAction*>(QStringLiteral("LoadenxternalProject1"))->trigger();
      QCOMPARE(w->projectList()->count(), 2);
      w->findChild<QPushButton*>(QStringLiteral("XButtonGly1"))->click();
      // After RUN from the outside folder, a new form reopens that folder with its LastData row
      // selected.
      files_.projectDataFolder.clear();
      auto again = Open();
      QCOMPARE(files_.projectDataFolder, other);
      QCOMPARE(again->projectList()->currentItem()->text(), QStringLiteral("Booth B"));
      QVERIFY(told_.isEmpty());
    }
    // The remembered folder lost its project: the usual folder opens.
    files_.projectDataFolder.clear();
    auto w = Open();
    QCOMPARE(files_.projectDataFolder, files_.programDir + "Project/ProjectData/");
  }

  // Choosing an empty folder asks whether to create a project there, naming the path. No leaves
  // the folder, the list and the disk untouched; Yes creates one and switches to it.
  void folderWithoutProjectAsksBeforeCreatingOne() {
    auto w = Open();
    QTemporaryDir empty;
    const std::string folder = empty.path().toStdString() + "/";
    QStringList asked;
    bool answer = false;
    w->hooks().askYesNo = [&](const QString& q) {
      asked << q;
      return answer;
    };
    w->hooks().chooseFolder = [&](const QString&) { return empty.path(); };
    QAction* choose = w->popupMenu()->findChild<QAction*>(QStringLiteral("LoadenxternalProject1"));
    choose->trigger();  // No: nothing changes, nothing is written
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains(empty.path()));
    QCOMPARE(files_.projectDataFolder, files_.programDir + "Project/ProjectData/");
    QCOMPARE(w->projectList()->count(), 3);
    QVERIFY(QDir(empty.path()).isEmpty());

    answer = true;
    choose->trigger();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(files_.projectDataFolder, folder);
    QCOMPARE(w->projectList()->count(), 1);
    QVERIFY(FolderHoldsProject(folder));

    choose->trigger();  // now it holds one: no question
    QCOMPARE(asked.size(), 2);
  }

  // HELP opens a THelpWindow as a separate top-level window, found by scanning the visible ones;
  // its text is the built-in manual rendered from Markdown.
  void helpShowsTheManualInsideTheProgram() {
    auto w = Open();
    w->findChild<QPushButton*>(QStringLiteral("XButtonGly3"))->click();
    QVERIFY(told_.isEmpty());
    THelpWindow* help = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* h = qobject_cast<THelpWindow*>(top); h && h->isVisible()) help = h;
    QVERIFY(help);
    // The manual as built into the program, rendered: headings and text, no Markdown marks.
    const QString text = help->text()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("Veltrano DJ is a light console for DJs")));
    QVERIFY(text.contains(QStringLiteral("PAR channels and groups")));
    QVERIFY(!text.contains(QStringLiteral("### ")));
    // Every picture the manual names is built in and shows.
    const QRegularExpression picture(QStringLiteral(R"(!\[[^\]]*\]\(([^)]+)\))"));
    int pictures = 0;
    for (const QRegularExpressionMatch& m : picture.globalMatch(ManualMarkdown())) {
      const QVariant image = help->text()->document()->resource(QTextDocument::ImageResource, QUrl(m.captured(1)));
      QImage shown;
      // The document resource can come back as bytes, a pixmap or an image; each is turned into a
      // QImage so one null test covers all three.
      if (image.userType() == QMetaType::QByteArray)
        shown = QImage::fromData(image.toByteArray());
      else if (image.userType() == QMetaType::QPixmap)
        shown = qvariant_cast<QPixmap>(image).toImage();
      else
        shown = image.value<QImage>();
      QVERIFY2(!shown.isNull(), qPrintable(m.captured(1)));
      ++pictures;
    }
    QVERIFY(pictures >= 6);
    // In German the German edition, also after a live switch of an open window, and back.
    UiLanguage::Instance().Set(kGerman);
    QVERIFY(help->text()->toPlainText().contains(QStringLiteral("Benutzerhandbuch")));
    // The German manual must reference as many pictures as the English one.
    QCOMPARE(ManualMarkdown(kGerman).count(QStringLiteral("![")), ManualMarkdown(kEnglish).count(QStringLiteral("![")));
    UiLanguage::Instance().Set(kEnglish);
    QVERIFY(help->text()->toPlainText().contains(QStringLiteral("Veltrano DJ is a light console for DJs")));
    Screenshot(*help, "help_window.png");
    // The printable copy is the PDF; without it the reason is told.
    help->findChild<QPushButton*>(QStringLiteral("PdfButton"))->click();
    // No PDF is in the temporary program folder, so the button tells an ERROR naming the file.
    QCOMPARE(told_.size(), 1);
    QVERIFY(told_.value(0).startsWith(QStringLiteral("ERROR|")));
    QVERIFY(told_.value(0).contains(QStringLiteral("Veltrano_DJ.pdf")));
    help->close();
  }

  // Cursor pictures are copied from the build output into the temporary program folder before the
  // form opens, and the form then replaces standard shapes with them application-wide. The run
  // button's hand equals cur-3, and the window's arrow is a bitmap. The line edit keeps the
  // I-beam, and a shape set on a new widget later is swapped too.
  void shippedPointersReplaceTheStandardShapes() {
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/Bin/Cursor/");
    if (!QFileInfo::exists(shipped + QStringLiteral("cur-3.xpm"))) QSKIP("the pointer pictures are not built");
    // Only the arrow and the hand: the text beam's picture is missing and keeps the system's shape.
    QDir().mkpath(QString::fromStdString(files_.programDir) + QStringLiteral("Bin/Cursor"));
    for (const char* name : {"cur-1.xpm", "cur-3.xpm"})
      QVERIFY(QFile::copy(shipped + QLatin1String(name),
                          QString::fromStdString(files_.programDir) + QStringLiteral("Bin/Cursor/") + QLatin1String(name)));
    auto w = Open();
    auto* run = w->findChild<QPushButton*>(QStringLiteral("XButtonGly1"));
    QCOMPARE(run->cursor().shape(), Qt::BitmapCursor);
    const QImage hand(shipped + QStringLiteral("cur-3.xpm"));
    // Both sides are converted to ARGB32 so only pixels are compared, not storage formats.
    QCOMPARE(run->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
             hand.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(w->cursor().shape(), Qt::BitmapCursor);  // the arrow every child without its own inherits
    QLineEdit edit;
    edit.show();
    QCOMPARE(edit.cursor().shape(), Qt::IBeamCursor);
    QWidget later;
    later.setCursor(Qt::PointingHandCursor);  // shapes set later are swapped as well
    QCOMPARE(later.cursor().shape(), Qt::BitmapCursor);
    if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty()) {
      // A contact sheet of all 18 pointers in 40-pixel cells with a 4-pixel margin: pointer n sits
      // at x = (n − 1) · 40 + 4, so pointer 3 is at 84.
      QImage sheet(18 * 40, 40, QImage::Format_ARGB32);
      sheet.fill(QColor(0x60, 0x80, 0xa0));
      QPainter p(&sheet);
      for (int n = 1; n <= 18; ++n) p.drawImage((n - 1) * 40 + 4, 4, QImage(shipped + QStringLiteral("cur-%1.xpm").arg(n)));
      p.end();
      sheet.save(QString::fromLocal8Bit(dir) + QStringLiteral("/pointers.png"));
    }
  }

  // A registry.ini that cannot be read: told once when the window opens, and neither choosing a
  // folder nor the exit writes over it.
  void unreadableRegistryIsToldOnceAndKept() {
    // A directory at the registry's path cannot be read as a file.
    const std::filesystem::path ini = UserRegistryPath();
    std::filesystem::create_directories(ini / "not a file");
    {
      auto w = Open(true);
      QCOMPARE(told_.size(), 1);
      QVERIFY2(told_[0].contains(QString::fromStdString(ini.string())), qPrintable(told_[0]));
      w->XButtonGly6Click();  // the demo folder, remembered in the registry
      w->findChild<QPushButton*>(QStringLiteral("XButtonGly2"))->click();  // exit
    }
    // Still one message after the demo choice and the exit, and the directory is still in place.
    QVERIFY2(told_.size() == 1, qPrintable(told_.join(QLatin1Char('\n'))));
    QVERIFY(std::filesystem::is_directory(ini / "not a file"));
  }

  // A chosen folder whose project file is a link to a file elsewhere is refused at once, with
  // the reason, and nothing is read or created through the link.
  void chosenFolderLinkedOutsideIsRefused() {
    auto w = Open();
    QTemporaryDir chosen, elsewhere;
    // A copy of the regular Device.dat is placed outside both folders and linked from the chosen
    // folder.
    const std::string victim = elsewhere.path().toStdString() + "/theirs.dat";
    std::filesystem::copy_file(files_.programDir + "Project/ProjectData/Device.dat", victim);
    std::filesystem::create_symlink(victim, chosen.path().toStdString() + "/Device.dat");
    // The target's size before and after shows that nothing was written through the link.
    const auto before = std::filesystem::file_size(victim);
    QStringList asked;
    w->hooks().askYesNo = [&](const QString& q) {
      asked << q;
      return true;
    };
    w->hooks().chooseFolder = [&](const QString&) { return chosen.path(); };
    w->popupMenu()->findChild<QAction*>(QStringLiteral("LoadenxternalProject1"))->trigger();
    // Refused before the create-a-project question is asked.
    QVERIFY(asked.isEmpty());
    QCOMPARE(told_.size(), 1);
    QVERIFY2(told_[0].contains(QStringLiteral("Device.dat refused")), qPrintable(told_[0]));
    QCOMPARE(files_.projectDataFolder, files_.programDir + "Project/ProjectData/");
    QCOMPARE(w->projectList()->count(), 3);
    QCOMPARE(std::filesystem::file_size(victim), before);
    // System also lists broken and special entries, so a count of one means only the link is
    // there.
    QCOMPARE(QDir(chosen.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 1);
  }

  // Toggling SplashScreen1 turns frameless off. Exit hides the window, saves SplashScreen as false
  // and leaves the registry no longer reporting a first run.
  void exitSavesTheStartSettings() {
    auto w = Open();
    w->popupMenu()->findChild<QAction*>(QStringLiteral("SplashScreen1"))->trigger();  // frameless off
    w->findChild<QPushButton*>(QStringLiteral("XButtonGly2"))->click();
    QVERIFY(!w->isVisible());
    StartSettings saved;
    QVERIFY(ReadStartSettings(files_.settingsFile(), saved));
    QCOMPARE(saved.SplashScreen, false);
    QVERIFY(!IsFirstRun(UserRegistry(UserRegistryPath())));
  }
};

QTEST_MAIN(WelcomeFormTest)
#include "welcome_form_test.moc"
