// Start-up from the welcome window through the show's files to the shown main window, and the saves at its close.
#include "app/console_app.h"

#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include "console/projects.h"
#include "console/startup.h"
#include "gui/style/colour_schemes.h"
#include "gui/console/fader_form.h"
#include "gui/start/language.h"
#include "gui/console/veltrano_dj_window.h"
#include "gui/output/visualiser_control.h"
#include "gui/start/welcome_form.h"
#include "storage/program_paths.h"
#include "storage/user_registry.h"

namespace vdj {

// The show is created here rather than in Start, so show() and the welcome window always have one
// to refer to; an empty programDir makes Start find the folder from the executable instead.
ConsoleApp::ConsoleApp(std::string programDir)
    : programDirOverride_(std::move(programDir)), show_(std::make_unique<Show>()) {}

ConsoleApp::~ConsoleApp() = default;

void ConsoleApp::ShowErrors(const std::vector<std::string>& errors, const QString& title) {
  // An empty list shows no box at all. Before StartShow has built the main window, window_ is null
  // and the warning has no parent.
  if (errors.empty()) return;
  QStringList lines;
  for (const auto& e : errors) lines << QString::fromStdString(e);
  QMessageBox::warning(window_.get(), title, lines.join(QLatin1Char('\n')));
}

bool ConsoleApp::Start(const CommandLine& commandLine) {
  const std::string exe = CurrentExecutablePath();
  // A folder given to the constructor wins over the one found from the executable path.
  files_.programDir = programDirOverride_.empty() ? FindProgramDir(exe) : programDirOverride_;
  // rfind at position 0 is a prefix test: it holds only when the program folder lies inside the
  // per-user data folder.
  if (files_.programDir.rfind(XdgDataHome(), 0) == 0) {
    // An installed program: the per-user folder takes what it lacks from the shared data tree.
    const std::string share = std::filesystem::path(exe).parent_path().string() + "/../share/VeltranoDJ";
    std::string error;
    // A failed seeding is only reported; the start goes on with whatever the program folder
    // already holds.
    if (std::filesystem::is_directory(share) && !SeedProgramDir(files_.programDir, share, &error))
      QMessageBox::warning(nullptr, QStringLiteral("VeltranoDJ"), QString::fromStdString(error));
  }
  if (!commandLine.folder.empty()) {
    std::error_code ec;
    // With the error code, a failure gives an empty path instead of throwing; the next line then
    // turns it into "/", which is checked like any other folder.
    std::string folder = std::filesystem::absolute(commandLine.folder, ec).lexically_normal().string();
    // Later paths are made by appending file names to this folder, so it must end with exactly one
    // '/'.
    if (folder.empty() || folder.back() != '/') folder += '/';
    ShowFiles probe;
    probe.projectDataFolder = folder;
    // The check runs on a throwaway ShowFiles holding only the folder; any text it returns becomes
    // startError() and the start stops.
    if (const auto leaving = FolderFileLeavingIt(probe)) {
      startError_ = *leaving;
      return false;
    }
    if (!FolderHoldsProject(folder)) {
      startError_ = "The folder " + folder + " holds no project.";
      return false;
    }
    // files_ takes the folder only after both checks have passed, so a rejected folder leaves the
    // remembered one in place.
    files_.projectDataFolder = folder;
  }
  ApplyApplicationScheme(kStartScheme);
  // The welcome window comes first; its RUN builds the show for the chosen project.
  welcome_ = std::make_unique<Twelcomeform>(*show_, files_);
  connect(welcome_.get(), &Twelcomeform::languageChanged, this,
          [](int language) { UiLanguage::Instance().Set(language); });
  connect(welcome_.get(), &Twelcomeform::runRequested, this, [this] {
    // StartShow has already shown its reason in a box; the welcome window is only told that RUN
    // failed.
    if (!StartShow()) welcome_->RunFailed();
  });
  welcome_->FormCreate();
  // The number is 1-based and checked against the list the welcome window holds after FormCreate:
  // with 2 projects, --project 3 fails and --project 2 selects index 1.
  if (commandLine.project > 0) {
    const int count = static_cast<int>(welcome_->projects().names.size());
    if (commandLine.project > count) {
      startError_ = "Project " + std::to_string(commandLine.project) + " does not exist: " + files_.projectDataFolder +
                    " holds " + std::to_string(count) + ".";
      return false;
    }
    std::string error;
    if (!SelectProject(*show_, files_, commandLine.project - 1, &error)) {
      startError_ = error;
      return false;
    }
    // The list row is set to the same index as the selection, so the window shows the chosen
    // project.
    welcome_->projectList()->setCurrentRow(commandLine.project - 1);
  }
  welcome_->show();
  // Once the welcome window is on the screen, as if RUN had been pressed.
  if (commandLine.run) QTimer::singleShot(0, welcome_.get(), &Twelcomeform::glExtSpeedButton3Click);
  return true;
}

bool ConsoleApp::StartShow() {
  // The welcome window saved its choice into the folder's start settings; they are read again here.
  const OpenResult opened = OpenShowFiles(*show_, files_);
  // A fatal open error keeps the welcome window up and returns false, so runRequested calls
  // RunFailed.
  if (!opened.ok) {
    QMessageBox::critical(welcome_.get(), QStringLiteral("VeltranoDJ"), QString::fromStdString(opened.fatal));
    return false;
  }

  TVeltrano_DJ::Options options;
  options.frameless = files_.start.SplashScreen;
  options.rememberPosition = files_.setup.WindowsSize;
  options.framePosX = files_.start.FramePosx;
  options.framePosY = files_.start.FramePosY;
  options.programDir = files_.programDir;
  // These pointers point into files_; window_ is declared after files_ and show_, so it is
  // destroyed before them.
  options.audio = &files_.audio;
  options.setup = &files_.setup;
  options.start = &files_.start;
  options.libraryFile = files_.libraryFile();
  options.settingsFile = files_.settingsFile();
  options.pluginGuardFile = XdgConfigHome() + "/VeltranoDJ/plugin-load-guard";
  {
    // The registry object lives only inside this block, so it is closed before the main window is
    // built.
    UserRegistry reg(UserRegistryPath());
    options.visualiserDir = ReadVisualiserFolder(reg);
    options.visualiserCode = ReadVisualiserCode(reg);
  }
  // Set before the main window is constructed, so the window is built in the language from the
  // start settings.
  UiLanguage::Instance().Set(files_.start.Language);
  window_ = std::make_unique<TVeltrano_DJ>(*show_, options);
  ShowStartup(*show_);

  auto& hooks = window_->hooks();
  // The errors are kept rather than shown, so SaveProjectAtExit can report them in the same box as
  // the project's.
  hooks.saveSettings = [this] { exitSettingsErrors_ = SaveExitSettings(*show_, files_); };
  hooks.saveProject = [this] { SaveProjectAtExit(); };
  hooks.advanceProgress = [this](int step) { welcome_->AdvanceProgress(step); };
  hooks.closeWelcome = [this] {
    // The position goes into the start settings before welcome_->close(), which writes them.
    const QPoint pos = window_->rememberedPosition();
    files_.start.FramePosx = pos.x();
    files_.start.FramePosY = pos.y();
    UserRegistry reg(UserRegistryPath());
    std::string error;
    // A failed registry write is reported only when it comes with a text.
    if (!WriteWelcomeRegistryValues(reg, VDJ_VERSION_TEXT, files_.programDir, window_->visualiser()->VisualiserDir(), &error) &&
        !error.empty())
      ShowErrors({error}, QStringLiteral("Settings not saved"));
    welcome_->close();  // saves the start settings
    // Ends app.exec() in main.
    QCoreApplication::quit();
  };
  window_->FormCreate();
  TFaderForm* fader = window_->faderWindow();
  // The label modes are restored from the start settings, and every change is written back to them
  // so it is saved at exit.
  fader->SetLabelModes(files_.start.LabelDataTyp, files_.start.LabelDataCol);
  connect(fader, &TFaderForm::labelModesChanged, this, [this](bool byteMode, bool colourMode) {
    files_.start.LabelDataTyp = byteMode;
    files_.start.LabelDataCol = colourMode;
  });
  // opened is local, so its messages are copied into the lambda; the main window and the open
  // messages appear only after the fade-out.
  connect(welcome_.get(), &Twelcomeform::fadedOut, this, [this, messages = opened.messages] {
    window_->ShowStartWindows();
    window_->show();
    ShowErrors(messages, QStringLiteral("VeltranoDJ"));
  });
  welcome_->fadeOut();
  return true;
}

void ConsoleApp::SaveProjectAtExit() {
  // The settings and the project go to the same folder: what failed of both is one message.
  auto saveAll = [this] {
    std::vector<std::string> errors = SaveShowFiles(*show_, files_);
    if (!exitSettingsErrors_.empty()) exitSettingsErrors_ = SaveExitSettings(*show_, files_);
    errors.insert(errors.end(), exitSettingsErrors_.begin(), exitSettingsErrors_.end());
    return errors;
  };
  // The first attempt saves only the project and reuses the settings errors from the exit hook
  // instead of saving the settings twice.
  std::vector<std::string> errors = SaveShowFiles(*show_, files_);
  errors.insert(errors.end(), exitSettingsErrors_.begin(), exitSettingsErrors_.end());
  // The loop ends only when nothing failed, or through the discard answer's return.
  while (!errors.empty()) {
    // The folder is named once, above; the lines name its files.
    QStringList lines;
    for (const auto& e : errors) {
      // The folder path is cut from each error, and repeated lines are dropped: with folder "/p/",
      // "/p/show.dat: disk full" becomes "show.dat: disk full".
      const QString line =
          QString::fromStdString(e).replace(QString::fromStdString(files_.projectDataFolder), QString());
      if (!lines.contains(line)) lines << line;
    }
    // Application-modal and without an escape button: the program ends only once it is answered.
    QMessageBox box(QMessageBox::Critical, tr("Project not saved"),
                    tr("The project could not be saved in the folder %1:").arg(QString::fromStdString(files_.projectDataFolder)) +
                        QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                        tr("The old files are unchanged."),
                    QMessageBox::NoButton, nullptr);  // the main window's style sheet leaves a box unreadable
    box.setObjectName(QStringLiteral("ExitSaveFailed"));
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* retry = box.addButton(tr("Try again"), QMessageBox::AcceptRole);
    QPushButton* elsewhere = box.addButton(tr("Save elsewhere..."), QMessageBox::ActionRole);
    QPushButton* discard = box.addButton(tr("Exit without saving"), QMessageBox::DestructiveRole);
    retry->setObjectName(QStringLiteral("RetryButton"));
    elsewhere->setObjectName(QStringLiteral("ElsewhereButton"));
    discard->setObjectName(QStringLiteral("DiscardButton"));
    box.setDefaultButton(retry);
    // With no escape button, Esc does not close the box.
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box.exec();
    const QAbstractButton* answer = box.clickedButton();
    if (answer == discard) {
      // The only way out while errors remain.
      welcome_->CloseWithoutSaving();
      return;
    }
    if (answer == elsewhere) {
      // The chooseSaveFolder hook replaces the dialog when set; the dialog opens at the program's
      // Project folder.
      const QString folder =
          chooseSaveFolder ? chooseSaveFolder()
                           : QFileDialog::getExistingDirectory(window_.get(), tr("Save the project in"),
                                                               QString::fromStdString(files_.programDir + "Project/"));
      if (folder.isEmpty()) continue;  // back to the box, same errors
      // The errors of the new folder replace the old ones; if any remain, the box comes back.
      errors = SaveShowFilesTo(*show_, files_, folder.toStdString());
      if (errors.empty()) exitSettingsErrors_.clear();  // the new folder got the settings too
      continue;
    }
    // clickedButton() can also be null here, which is treated like "Try again".
    errors = saveAll();  // "Try again" (and a box closed by other means)
  }
}

void ConsoleApp::BringToFront() {
  // The main window is used once it is visible, the welcome window before that. Before Start both
  // are null, and nothing happens.
  QWidget* front = window_ && window_->isVisible() ? static_cast<QWidget*>(window_.get()) : welcome_.get();
  if (!front) return;
  // showNormal also restores a minimised window before it is raised.
  front->showNormal();
  front->raise();
  front->activateWindow();
}

}  // namespace vdj
