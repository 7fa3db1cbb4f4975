// The welcome window: forwards project operations to the project list code and redraws the list.
#include "gui/start/welcome_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "gui/style/colour_schemes.h"
#include "gui/start/help_window.h"
#include "gui/start/manual.h"
#include "gui/style/pointer_pictures.h"
#include "platform/update_check.h"
#include "storage/text_1252.h"
#include "storage/user_registry.h"

namespace vdj {
namespace {

// The fixed window size. BuildWindow places every child at absolute coordinates inside it.
constexpr int kWidth = 560;
constexpr int kHeight = 310;
// The intro label starts at y 200, below the 160-pixel clip, and rises one pixel per tick until
// its y drops below -49, which is at -50. From 200 that is 250 ticks, about 5 seconds at 20 ms.
constexpr int kIntroTextHeight = 600;
constexpr int kIntroTextStart = 200;
constexpr int kIntroTextEnd = -49;

// The English and German text of one entry.
struct TextPair {
  const char* english;
  const char* german;
};

// Indexed by WelcomeText.
constexpr TextPair kTexts[] = {
    {"new arrangement", "neue Anlage"},
    {"rename project", "Anlage umbennen"},
    {"delete project", "Anlage löschen"},
    {"sorry, at least one project must be present.", "Es muss mindestens eine Anlage vorhanden sein. "},
    {"new project", "neues Projekt"},
};

// Stored names are Windows-1252; these two convert them to and from the UTF-8 text that Qt strings
// are built from.
QString FromStored(const std::string& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
std::string ToStored(const QString& s) { return Utf8ToCp1252(s.toStdString()); }

// The selectors match the object names set in BuildWindow, so changing an object name drops that
// widget's styling.
const char* kStyle = R"(
  QWidget#Twelcomeform { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2a2f38, stop:1 #15171b); }
  QWidget { font-size: 9pt; }
  QLabel, QCheckBox { color: #d8dbe0; }
  QLabel#Image2 { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #0d3b66, stop:0.55 #1d5c96,
                  stop:1 #f0b400); color: white; font-size: 22pt; font-weight: bold; padding-left: 18px; }
  QListWidget { color: #d8dbe0; background: #1b1d22; border: 1px solid #0b0c0e; border-radius: 3px; }
  QListWidget::item { padding: 3px; }
  QListWidget::item:selected { background: #285d9c; color: white; }
  QPushButton { color: #e8e8e8; background: #3b4049; border: 1px solid #0b0c0e; border-radius: 4px;
                font-weight: bold; }
  QPushButton:hover { background: #4a505b; }
  QPushButton#XButtonGly1 { background: #285d9c; font-size: 12pt; }
  QPushButton#XButtonGly1:hover { background: #3a7fd0; }
  QPushButton#XButtonGly5 { background: #a86c00; }
  QProgressBar { background: #1b1d22; border: 1px solid #0b0c0e; border-radius: 3px; height: 12px;
                 color: transparent; }
  QProgressBar::chunk { background: #f0b400; }
  QWidget#Panel2 { background: #101216; border: 1px solid #f0b400; border-radius: 4px; }
  QLabel#IntroText { color: #e8e8e8; }
  QLabel#VersionLabel { color: #8fb3d9; }
)";

}  // namespace

QString WelcomeString(WelcomeText id, int language) {
  const TextPair& t = kTexts[static_cast<int>(id)];
  // Any language other than 2 gives the English text.
  return QString::fromUtf8(language == 2 ? t.german : t.english);
}

// Rich text for introText_. The German text is returned when german is true.
QString IntroductionText(bool german) {
  if (german)
    return QString::fromUtf8(
        "<p style=\"font-size:12pt\"><b>Willkommen bei Veltrano DJ</b></p>"
        "<p>Veltrano DJ steuert Ihr Licht über ein DMX-Universum: bis zu 32 Geräte wie Moving Heads und "
        "Farbscheinwerfer, 24 PAR-Kanäle in drei Gruppen, Schaltkanäle und eine Nebelmaschine.</p>"
        "<p>Links wählen Sie die Anlage, mit der rechten Maustaste legen Sie Anlagen an, benennen sie um "
        "oder löschen sie. RUN startet die Show, HELP öffnet das Handbuch.</p>"
        "<p><b>Zum Kennenlernen gibt es ein fertiges Demo-Projekt. Soll es jetzt geladen werden?</b></p>");
  return QStringLiteral(
      "<p style=\"font-size:12pt\"><b>Welcome to Veltrano DJ</b></p>"
      "<p>Veltrano DJ drives your lights over one DMX universe: up to 32 devices such as moving heads and "
      "colour spots, 24 PAR channels in three groups, switch channels and a fog machine.</p>"
      "<p>Choose a project on the left; the right mouse button creates, renames or deletes projects. "
      "RUN starts the show, HELP opens the manual.</p>"
      "<p><b>A ready-made demo project shows what the console can do. Shall it be loaded now?</b></p>");
}

// Only builds the widgets. Projects, the registry and the update check are handled in FormCreate.
Twelcomeform::Twelcomeform(Show& show, ShowFiles& files, QWidget* parent)
    : QWidget(parent), show_(show), files_(files) {
  setObjectName(QStringLiteral("Twelcomeform"));
  setAttribute(Qt::WA_StyledBackground, true);
  // The window keeps its dark look in every scheme; its dialogs and menu take the application's.
  setStyleSheet(QString::fromLatin1(kStyle) + StandardDialogColours());
  BuildWindow();
}

Twelcomeform::~Twelcomeform() {
  // addApplicationFont gives -1 on failure, so a font is removed only when it was really added.
  if (fontId_ >= 0) QFontDatabase::removeApplicationFont(fontId_);
}

void Twelcomeform::BuildWindow() {
  setWindowTitle(QStringLiteral("VeltranoDJ"));
  setFixedSize(kWidth, kHeight);

  // The banner is also the handle for dragging the frameless window (see eventFilter).
  Image2 = new QLabel(QStringLiteral("VELTRANO DJ-24"), this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(0, 0, kWidth, 60);
  Image2->installEventFilter(this);

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(16, 72, 360, 188);
  ListBox1->setToolTip(tr("left key chooses project / right key if project edits"));
  // Right clicks arrive as customContextMenuRequested, which opens PopupEdit further below.
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  // ListBox1Click receives the row index, not the item.
  connect(ListBox1, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ListBox1Click(ListBox1->row(item)); });

  // Makes a named, placed button wired to a member slot. The object name is what the style sheet
  // matches.
  auto button = [this](const char* name, const QString& text, QRect geometry, void (Twelcomeform::*slot)()) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  XButtonGly1 = button("XButtonGly1", tr("RUN"), {392, 72, 152, 44}, &Twelcomeform::glExtSpeedButton3Click);
  XButtonGly3 = button("XButtonGly3", tr("HELP"), {392, 124, 152, 30}, &Twelcomeform::XButtonGly3Click);
  XButtonGly2 = button("XButtonGly2", tr("EXIT"), {392, 162, 152, 30}, &Twelcomeform::glExtSpeedButton6Click);
  XButtonGly5 =
      button("XButtonGly5", tr("Update available "), {392, 224, 152, 36}, &Twelcomeform::XButtonGly5Click);
  // Shown only once the update check reports a newer version.
  XButtonGly5->hide();

  // Hidden until RUN is pressed; AdvanceProgress then fills it while the show starts.
  Gauge = new QProgressBar(this);
  Gauge->setObjectName(QStringLiteral("Gauge"));
  Gauge->setGeometry(16, 270, 528, 12);
  Gauge->setRange(0, 100);
  Gauge->setValue(0);
  Gauge->setTextVisible(false);
  Gauge->hide();

  // Takes the list's place during a start and shows the project's name.
  startLabel_ = new QLabel(this);
  startLabel_->setObjectName(QStringLiteral("StartLabel"));
  startLabel_->setGeometry(16, 150, 528, 60);
  startLabel_->setAlignment(Qt::AlignCenter);
  startLabel_->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: #f0b400;"));
  startLabel_->hide();

  versionLabel_ = new QLabel(this);
  versionLabel_->setObjectName(QStringLiteral("VersionLabel"));
  versionLabel_->setGeometry(16, 286, 528, 18);
  versionLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // Covers the list and the buttons while the introduction plays. It stays hidden unless
  // FormCreate finds a first run.
  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setAttribute(Qt::WA_StyledBackground, true);
  Panel2->setGeometry(16, 72, kWidth - 32, 206);
  // The clip child cuts the label off at its 160-pixel height, so the moving text shows only
  // inside it.
  auto* clip = new QWidget(Panel2);
  clip->setGeometry(12, 6, kWidth - 32 - 24, 160);
  introText_ = new QLabel(clip);
  introText_->setObjectName(QStringLiteral("IntroText"));
  introText_->setWordWrap(true);
  introText_->setTextFormat(Qt::RichText);
  introText_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  introText_->setGeometry(0, kIntroTextStart, clip->width(), kIntroTextHeight);
  // The scroll ends with the text's top 50 pixels above the panel: the text starts below them.
  introText_->setContentsMargins(0, -kIntroTextEnd + 1, 0, 0);
  XButtonGly6 = new QPushButton(tr("load demo"), Panel2);
  XButtonGly6->setObjectName(QStringLiteral("XButtonGly6"));
  // With the panel 528 wide, close sits at 528 - 12 - 110 = 406 and load demo at 406 - 110 - 8 =
  // 288, leaving 8 pixels between them.
  XButtonGly6->setGeometry(Panel2->width() - 12 - 2 * 110 - 8, 170, 110, 28);
  connect(XButtonGly6, &QPushButton::clicked, this, &Twelcomeform::XButtonGly6Click);
  XButtonGly4 = new QPushButton(tr("close"), Panel2);
  XButtonGly4->setObjectName(QStringLiteral("XButtonGly4"));
  XButtonGly4->setGeometry(Panel2->width() - 12 - 110, 170, 110, 28);
  connect(XButtonGly4, &QPushButton::clicked, this, &Twelcomeform::XButtonGly4Click);
  // Both buttons appear only when the scroll has ended, in Timer1Timer.
  XButtonGly6->hide();
  XButtonGly4->hide();
  Panel2->hide();

  // One pixel of scroll every 20 ms.
  Timer1 = new QTimer(this);
  Timer1->setInterval(20);
  connect(Timer1, &QTimer::timeout, this, &Twelcomeform::Timer1Timer);
  // The fade takes 255 ticks of 5 ms, about 1.3 seconds, from fadeOut to fadedOut.
  fadeTimer_ = new QTimer(this);
  fadeTimer_->setInterval(5);
  connect(fadeTimer_, &QTimer::timeout, this, [this] {
    // Platforms without window opacity (offscreen) only warn about it, so the steps are counted here.
    const bool opacity = QGuiApplication::platformName() != QLatin1String("offscreen");
    // The opacity steps down from 254/255. At level 0 the window hides instead.
    if (--fadeLevel_ > 0) {
      if (opacity) setWindowOpacity(fadeLevel_ / 255.0);
      return;
    }
    fadeTimer_->stop();
    hide();
    // Full opacity is restored after hiding, so a later show is not transparent.
    if (opacity) setWindowOpacity(1.0);
    emit fadedOut();
  });

  PopupEdit = new QMenu(this);
  PopupEdit->setObjectName(QStringLiteral("PopupEdit"));
  SplashScreen1 = PopupEdit->addAction(tr("windows without title bar"), this, &Twelcomeform::SplashScreen1Click);
  SplashScreen1->setCheckable(true);
  PopupEdit->addSeparator();
  Neu1 = PopupEdit->addAction(tr("new arrangement"), this, &Twelcomeform::Neu1Click);
  // The trailing blanks stay in the menu text. The language table finds this text by its trimmed
  // form.
  umbenenne1 = PopupEdit->addAction(tr("rename project  "), this, &Twelcomeform::umbenenne1Click);
  DeleteProject1 = PopupEdit->addAction(tr("delete project"), this, &Twelcomeform::DeleteProject1Click);
  PopupEdit->addSeparator();
  LoadenxternalProject1 =
      PopupEdit->addAction(tr("select enxternal project"), this, &Twelcomeform::LoadenxternalProject1Click);
  // The action names match the member names, as they do for the widgets.
  for (QAction* a : {SplashScreen1, Neu1, umbenenne1, DeleteProject1, LoadenxternalProject1})
    a->setObjectName(a == SplashScreen1 ? QStringLiteral("SplashScreen1")
                     : a == Neu1        ? QStringLiteral("Neu1")
                     : a == umbenenne1  ? QStringLiteral("umbenenne1")
                     : a == DeleteProject1 ? QStringLiteral("DeleteProject1")
                                           : QStringLiteral("LoadenxternalProject1"));
  // The position arrives in viewport coordinates, so the viewport maps it to the screen.
  connect(ListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupEdit->popup(ListBox1->viewport()->mapToGlobal(pos)); });

  updateCheck_ = new UpdateCheck(this);
  connect(updateCheck_, &UpdateCheck::updateAvailable, this, [this](const QString& versionText) {
    // Two lines: the version would not fit beside the words.
    XButtonGly5->setText(tr("Update available ").trimmed() + QLatin1Char('\n') + versionText.trimmed());
    XButtonGly5->show();
  });
}

void Twelcomeform::FormCreate() {
  // The frame is removed here, after construction, so dragging the banner is how the window is
  // moved.
  setWindowFlag(Qt::FramelessWindowHint, true);
  // Centres the window. For the fixed 560 by 310 size, rect().center() is (279, 154), which is
  // taken from the middle of the available area.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  UpdaterHandOver(files_.programDir);
  // The shipped pointers replace the standard shapes (a missing picture keeps the system's).
  PointerPictures::Instance().Load(QString::fromStdString(files_.programDir) + QStringLiteral("Bin/Cursor/"));
  versionLabel_->setText(QStringLiteral("V") + QStringLiteral(VDJ_VERSION_TEXT));

  // First run: no registry key of the program yet.
  const UserRegistry reg(UserRegistryPath());
  // A notice left by loading the registry is told before anything else.
  if (const auto notice = reg.TakeLoadNotice()) Tell(QStringLiteral("VeltranoDJ"), QString::fromStdString(*notice));
  // The introduction plays only on a first run; otherwise Panel2 stays hidden and Timer1 never
  // starts.
  if (IsFirstRun(reg)) {
    Panel2->show();
    Panel2->raise();
    introText_->move(0, kIntroTextStart);
    Timer1->start();
  }
  // The introduction follows the system's language, not the Language setting of the project
  // folder.
  const bool german = QLocale::system().language() == QLocale::German;
  introText_->setText(IntroductionText(german));

  // The folder the user worked in last, unless the command line named one.
  const std::string folder = files_.projectDataFolder.empty()
                                 ? RememberedProjectFolder(UserRegistry(UserRegistryPath()), files_.programDir)
                                 : files_.projectDataFolder;
  // The result of opening the folder decides whether AfterFolderChange reports a failure.
  AfterFolderChange(OpenProjectFolder(show_, files_, folder, list_));

  const QString font = QString::fromStdString(files_.programDir) + QStringLiteral("Bin/Font/WINGDNG3.TTF");
  // The font is added at most once for the life of the form, and the destructor removes it.
  if (fontId_ < 0 && QFileInfo::exists(font)) fontId_ = QFontDatabase::addApplicationFont(font);

  // Comes last, after the folder has been opened, because the update server is taken from the
  // start settings held in files_.
  StartUpdateCheck();
}

void Twelcomeform::StartUpdateCheck() {
  // Only a server the user agreed to is asked: the settings may come from someone else's folder.
  const std::string server = files_.start.UpdateServer;
  UserRegistry reg(UserRegistryPath());
  // An empty server is never asked about, and one that was already approved is not asked about
  // again.
  if (!server.empty() && !UpdateServerApproved(reg, server)) {
    const QString question = tr("This project folder names the update server %1. May VeltranoDJ ask it for new versions?")
                                 .arg(FromStored(server));
    const bool yes = hooks_.askYesNo ? hooks_.askYesNo(question)
                                     : QMessageBox::question(this, QStringLiteral("VeltranoDJ"), question,
                                                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) {
      // Refusing still starts the check, but with an empty server.
      updateCheck_->Start(QString(), LocalVersion());  // nothing is sent
      return;
    }
    // The approval is stored, so the question comes only once per server.
    ApproveUpdateServer(reg, server);
  }
  updateCheck_->Start(QString::fromStdString(server), LocalVersion());
}

bool Twelcomeform::introductionVisible() const { return Panel2->isVisible(); }

// Every message of the form passes through here. When hooks_.tell is set, it takes the message
// instead of a warning box.
void Twelcomeform::Tell(const QString& title, const QString& text) {
  if (hooks_.tell)
    hooks_.tell(title, text);
  else
    QMessageBox::warning(this, title, text);
}

// Rebuilds the list from list_.names, so it has to follow any change to them. An index outside the
// list leaves no row selected.
void Twelcomeform::FillList() {
  ListBox1->clear();
  for (const std::string& name : list_.names) ListBox1->addItem(FromStored(name));
  if (files_.LastProjectIndex >= 0 && files_.LastProjectIndex < ListBox1->count())
    ListBox1->setCurrentRow(files_.LastProjectIndex);
}

// Applies the opened folder's settings to the menu and the language before refilling the list.
void Twelcomeform::AfterFolderChange(bool ok) {
  SplashScreen1->setChecked(files_.start.SplashScreen);
  setLanguage(files_.start.Language);
  FillList();
  // All of the folder's messages are shown in one box, and a box appears whenever opening failed.
  if (!list_.messages.empty() || !ok) {
    QStringList lines;
    for (const std::string& m : list_.messages) lines << QString::fromStdString(m);
    Tell(QStringLiteral("VeltranoDJ"), lines.join(QLatin1Char('\n')));
  }
}

void Twelcomeform::setLanguage(int language) {
  // Any value other than 1 or 2 is stored as English.
  if (language != 1 && language != 2) language = 1;
  files_.start.Language = language;
  emit languageChanged(language);
}

void Twelcomeform::ListBox1Click(int row) {
  // A click that resolves to no row does nothing.
  if (row < 0) return;
  std::string error;
  if (!SelectProject(show_, files_, row, &error)) Tell(QStringLiteral("VeltranoDJ"), QString::fromStdString(error));
}

// Returns nothing for a cancelled dialog or an empty name. Any name is cut to kProjectNameLength,
// including one from hooks_.input.
std::optional<QString> Twelcomeform::AskName(const QString& title, const QString& text) {
  std::optional<QString> name;
  if (hooks_.input) {
    name = hooks_.input(title, text);
  } else {
    QInputDialog box(this);
    box.setWindowTitle(title);
    box.setLabelText(title);
    box.setTextValue(text);
    // Limits typing in the dialog's line edit. The cut at the end still covers text that reaches
    // it another way.
    if (auto* edit = box.findChild<QLineEdit*>()) edit->setMaxLength(kProjectNameLength);
    if (box.exec() == QDialog::Accepted) name = box.textValue();
  }
  if (!name || name->isEmpty()) return std::nullopt;
  return name->left(kProjectNameLength);
}

// Loads the project at LastProjectIndex, so that show_.Project() is the selected one before its
// name is read.
bool Twelcomeform::ReadOpenProject() {
  std::string error;
  if (SelectProject(show_, files_, files_.LastProjectIndex, &error)) return true;
  Tell(QStringLiteral("VeltranoDJ"), QString::fromStdString(error));
  return false;
}

void Twelcomeform::Neu1Click() {
  const int lang = files_.start.Language;
  // The title is IDS_0 and the proposed name is IDS_4, both in the folder's language.
  const std::optional<QString> name =
      AskName(WelcomeString(WelcomeText::IDS_0, lang), WelcomeString(WelcomeText::IDS_4, lang));
  if (!name) return;
  std::string error;
  if (!AddProject(show_, files_, ToStored(*name), list_, &error))
    Tell(QStringLiteral("VeltranoDJ"), QString::fromStdString(error));
  // The list is refilled whether or not AddProject succeeded.
  FillList();
}

void Twelcomeform::umbenenne1Click() {
  // Does nothing on an empty list, or when the selected project cannot be loaded.
  if (list_.names.empty() || !ReadOpenProject()) return;
  const std::optional<QString> name =
      AskName(WelcomeString(WelcomeText::IDS_1, files_.start.Language), FromStored(show_.Project().Name.str()));
  if (!name) return;
  std::string error;
  if (!RenameProject(show_, files_, ToStored(*name), list_, &error))
    Tell(QStringLiteral("VeltranoDJ"), QString::fromStdString(error));
  FillList();
}

void Twelcomeform::DeleteProject1Click() {
  if (list_.names.empty() || !ReadOpenProject()) return;
  const int lang = files_.start.Language;
  std::string error;
  const QString question =
      WelcomeString(WelcomeText::IDS_2, lang) + QLatin1Char('\n') + FromStored(show_.Project().Name.str());
  const bool yes = hooks_.askYesNo ? hooks_.askYesNo(question)
                                   : QMessageBox::question(this, QStringLiteral("VeltranoDJ"), question,
                                                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  if (!yes) return;
  switch (DeleteOpenProject(show_, files_, list_, &error)) {
    // The last project is kept, and the list is left as it was.
    case DeleteOutcome::OnlyOne:
      Tell(QStringLiteral("VeltranoDJ"), WelcomeString(WelcomeText::IDS_3, lang));
      return;
    case DeleteOutcome::Failed:
      // The failure is told, and the list is still refilled.
      Tell(QStringLiteral("VeltranoDJ"), QString::fromStdString(error));
      break;
    case DeleteOutcome::Deleted:
      break;
  }
  FillList();
}

void Twelcomeform::LoadenxternalProject1Click() {
  // The folder dialog opens in the program's Project folder.
  const QString start = QString::fromStdString(files_.programDir) + QStringLiteral("Project/");
  const QString folder =
      hooks_.chooseFolder ? hooks_.chooseFolder(start)
                          : QFileDialog::getExistingDirectory(this, tr("Select a directory"), start);
  if (folder.isEmpty()) return;
  std::string chosen = folder.toStdString();
  // Folder paths are kept with a trailing slash. folder is not empty at this point, so back() has
  // a character to read.
  if (chosen.back() != '/') chosen += '/';
  // A separate ShowFiles tests the chosen folder, so files_ stays as it was when the check stops
  // the change.
  ShowFiles probe;
  probe.projectDataFolder = chosen;
  if (const auto leaving = FolderFileLeavingIt(probe)) {
    Tell(QStringLiteral("VeltranoDJ"), QString::fromStdString(*leaving));
    return;
  }
  // A folder without a project is used only after the user agrees to create one there.
  if (!FolderHoldsProject(chosen)) {
    const QString question = tr("The folder %1 holds no project.").arg(folder) + QLatin1Char('\n') +
                             tr("Create a new project there?");
    const bool yes = hooks_.askYesNo ? hooks_.askYesNo(question)
                                     : QMessageBox::question(this, QStringLiteral("VeltranoDJ"), question,
                                                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
  }
  AfterFolderChange(OpenProjectFolder(show_, files_, chosen, list_));
  // Stored as the folder to open next time.
  RememberFolder();
}

void Twelcomeform::RememberFolder() {
  UserRegistry reg(UserRegistryPath());
  std::string error;
  // A failure that comes without an error text is not reported.
  if (!RememberProjectFolder(reg, files_.programDir, files_.projectDataFolder, &error) && !error.empty())
    Tell(QStringLiteral("VeltranoDJ"), QString::fromStdString(error));
}

// The menu's check state goes into files_.start.
void Twelcomeform::SplashScreen1Click() { files_.start.SplashScreen = SplashScreen1->isChecked(); }

void Twelcomeform::XButtonGly6Click() {
  // Opens the demo folder like any other folder, then hides the introduction and stops its scroll.
  AfterFolderChange(OpenProjectFolder(show_, files_, DemoProjectFolder(files_.programDir), list_));
  RememberFolder();
  Panel2->hide();
  Timer1->stop();
}

void Twelcomeform::XButtonGly4Click() {
  // Stopping Timer1 ends the scroll wherever it is.
  Panel2->hide();
  Timer1->stop();
}

void Twelcomeform::XButtonGly5Click() {
  // When the updater cannot be started, the form stays open.
  if (!StartUpdater(QString::fromStdString(files_.programDir))) {
    Tell(QStringLiteral("ERROR"), tr("The updater %1 cannot be started.")
                                      .arg(QString::fromStdString(files_.programDir) + QStringLiteral("update")));
    return;
  }
  // Setting closed_ first makes closeEvent skip saving the start settings.
  closed_ = true;  // ends at once, without saving anything
  if (hooks_.quit)
    hooks_.quit();
  else
    QCoreApplication::quit();
}

// The form's tell handler also receives the help window's PDF errors.
void Twelcomeform::XButtonGly3Click() { ShowHelpWindow(QString::fromStdString(files_.programDir), hooks_.tell); }

void Twelcomeform::glExtSpeedButton3Click() {
  // The list and buttons give way to the gauge and the project's name for the start.
  ListBox1->hide();
  XButtonGly1->hide();
  XButtonGly2->hide();
  XButtonGly3->hide();
  XButtonGly5->hide();
  Panel2->hide();
  Timer1->stop();
  Gauge->setValue(0);
  Gauge->show();
  startLabel_->setText(FromStored(show_.Project().Name.str()));
  startLabel_->show();
  // The show's start reads the start settings of the folder again, so they carry the choice.
  files_.start.LastData = files_.LastProjectIndex;
  std::string error;
  // A failed write is told, but the start goes on.
  if (!WriteStartSettings(files_.settingsFile(), files_.start, &error))
    Tell(QStringLiteral("VeltranoDJ"), QString::fromStdString(error));
  RememberFolder();
  // Lets the new look paint before runRequested, without handling any clicks in the meantime.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  emit runRequested(QString::fromStdString(files_.projectDataFolder));
}

// Brings back the list and the RUN, EXIT and HELP buttons. The update button and the introduction
// stay hidden.
void Twelcomeform::RunFailed() {
  Gauge->hide();
  startLabel_->hide();
  ListBox1->show();
  XButtonGly1->show();
  XButtonGly2->show();
  XButtonGly3->show();
}

// Closing goes through closeEvent, which saves the start settings.
void Twelcomeform::glExtSpeedButton6Click() { close(); }

void Twelcomeform::AdvanceProgress(int step) {
  if (Gauge->value() >= 100) return;
  // Example: at 95, a step of 10 stops at 100. Once at 100, further calls return at once.
  Gauge->setValue(std::min(100, Gauge->value() + step));
  Gauge->repaint();  // the main window is being built: no event loop runs until it is done
}

// The gauge shows full before the fade timer hides the window.
void Twelcomeform::fadeOut() {
  Gauge->setValue(100);
  fadeLevel_ = 255;
  fadeTimer_->start();
}

void Twelcomeform::Timer1Timer() {
  introText_->move(0, introText_->y() - 1);
  // From y 200 the stop comes at y -50. There the 50-pixel top margin brings the text's first line
  // to the top edge of the clip.
  if (introText_->y() < kIntroTextEnd) {
    Timer1->stop();
    XButtonGly6->show();
    XButtonGly4->show();
  }
}

void Twelcomeform::closeEvent(QCloseEvent* e) {
  // closed_ makes the save happen only once, and not at all after the updater was started.
  if (!closed_) {
    closed_ = true;
    // The frame position saved is the one already held in the start settings.
    const std::vector<std::string> errors = SaveStartSettings(files_, files_.start.FramePosx, files_.start.FramePosY);
    if (!errors.empty()) {
      QStringList lines;
      for (const std::string& m : errors) lines << QString::fromStdString(m);
      Tell(QStringLiteral("Settings not saved"), lines.join(QLatin1Char('\n')));
    }
  }
  // The window always closes, even when saving failed.
  e->accept();
}

bool Twelcomeform::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Image2 && e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    // windowHandle() is null until the window exists natively, so until then a press falls
    // through.
    if (m->button() == Qt::LeftButton && windowHandle()) {
      windowHandle()->startSystemMove();
      // Consumes the press, so the banner does not handle it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace vdj
