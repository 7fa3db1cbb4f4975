// Twelcomeform: the first window, with the project list, RUN, EXIT, HELP, the update button and the introduction.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "console/projects.h"
#include "console/show_files.h"
#include "model/show.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vdj {

class UpdateCheck;

// Texts of the welcome window in English (index 0) and German (index 1).
enum class WelcomeText { IDS_0, IDS_1, IDS_2, IDS_3, IDS_4 };
QString WelcomeString(WelcomeText id, int language);  // language 1 English, 2 German

// The introduction, German for a German user interface, English otherwise.
QString IntroductionText(bool german);

class Twelcomeform : public QWidget {
  Q_OBJECT

 public:
  // Where the window asks and tells; tests replace them so no modal box blocks.
  struct Hooks {
    // Input box: title and prefilled text; nothing when cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& text)> input;
    std::function<bool(const QString& text)> askYesNo;
    std::function<void(const QString& title, const QString& text)> tell;
    // Folder dialog starting in `start`; empty when cancelled.
    std::function<QString(const QString& start)> chooseFolder;
    // The update button: ends the program at once. Default: QCoreApplication::quit().
    std::function<void()> quit;
  };

  // `files.programDir` must be set; the window opens the current project folder
  // (files.projectDataFolder, or Project/ProjectData/ when empty) in FormCreate.
  Twelcomeform(Show& show, ShowFiles& files, QWidget* parent = nullptr);
  ~Twelcomeform() override;

  void FormCreate();
  Hooks& hooks() { return hooks_; }
  int language() const { return files_.start.Language; }
  const ProjectList& projects() const { return list_; }
  QListWidget* projectList() const { return ListBox1; }
  QMenu* popupMenu() const { return PopupEdit; }
  QPushButton* updateButton() const { return XButtonGly5; }
  QProgressBar* gauge() const { return Gauge; }
  bool introductionVisible() const;

 public slots:
  // Progress bar + `step` while below 100 (the main window's creation calls it at each stage).
  void AdvanceProgress(int step = 2);
  // The show has started: the progress bar full, the window fades out and hides.
  void fadeOut();
  void setLanguage(int language);  // 1 English, 2 German
  // The show could not start (the reason has been shown): the list and buttons come back.
  void RunFailed();
  // The user chose to leave without saving: closing saves no start settings either.
  void CloseWithoutSaving() { closed_ = true; }

  void Neu1Click();
  void umbenenne1Click();
  void DeleteProject1Click();
  void LoadenxternalProject1Click();
  void SplashScreen1Click();
  void XButtonGly6Click();
  void XButtonGly4Click();
  void XButtonGly5Click();
  void XButtonGly3Click();
  void glExtSpeedButton3Click();
  void glExtSpeedButton6Click();

 signals:
  // RUN: the start settings are saved; the main window is to be built for this folder
  // (ends with '/') and project files.LastProjectIndex.
  void runRequested(const QString& projectFolder);
  void languageChanged(int language);
  void fadedOut();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildWindow();
  void ListBox1Click(int row);
  void Timer1Timer();
  void FillList();
  // The open folder becomes the one the next start opens.
  void RememberFolder();
  void AfterFolderChange(bool ok);
  void Tell(const QString& title, const QString& text);
  void StartUpdateCheck();
  // The input box for a project name (at most 128 characters); nothing when cancelled or empty.
  std::optional<QString> AskName(const QString& title, const QString& text);
  // Reads project LastProjectIndex into the show; a failure has been told.
  bool ReadOpenProject();

  Show& show_;
  ShowFiles& files_;
  Hooks hooks_;
  ProjectList list_;
  int fontId_ = -1;
  int fadeLevel_ = 255;  // window opacity during the fade-out, 255 = opaque
  bool closed_ = false;

  QLabel* Image2;
  QListWidget* ListBox1;
  QPushButton* XButtonGly1;  // RUN
  QPushButton* XButtonGly2;  // EXIT
  QPushButton* XButtonGly3;  // HELP
  QPushButton* XButtonGly5;  // Update available
  QProgressBar* Gauge;
  QLabel* versionLabel_;
  QLabel* startLabel_;  // the project being started, while the progress bar runs
  QWidget* Panel2;
  QLabel* introText_;
  QPushButton* XButtonGly6;  // demo
  QPushButton* XButtonGly4;  // close the introduction
  QTimer* Timer1;
  QTimer* fadeTimer_;
  QMenu* PopupEdit;
  QAction* SplashScreen1;
  QAction* Neu1;
  QAction* umbenenne1;
  QAction* DeleteProject1;
  QAction* LoadenxternalProject1;
  UpdateCheck* updateCheck_;
};

}  // namespace vdj
