// The running console: owns the show, its files and the main window for the whole run.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include <memory>
#include <string>

#include "console/command_line.h"
#include "console/show_files.h"
#include "model/show.h"

namespace vdj {

class TVeltrano_DJ;
class Twelcomeform;

class ConsoleApp : public QObject {
  Q_OBJECT

 public:
  // `programDir` (ending with '/') replaces the folder found from the executable.
  explicit ConsoleApp(std::string programDir = {});
  ~ConsoleApp() override;

  // Shows the welcome window; its RUN starts the show. The command line can name the folder
  // and project and press RUN at once. False when they cannot be used (see startError()).
  bool Start(const CommandLine& commandLine = {});
  const std::string& startError() const { return startError_; }
  // Loads the show's files, builds the main window (hidden while it is built) and shows it
  // once the welcome window has faded out. False when the show cannot start; the reason has been shown.
  bool StartShow();
  Show& show() { return *show_; }
  ShowFiles& files() { return files_; }
  TVeltrano_DJ* mainWindow() { return window_.get(); }
  // "Save elsewhere" after a failed save at exit asks for the folder here; empty: back to the box.
  // Default: a folder dialog.
  std::function<QString()> chooseSaveFolder;
  Twelcomeform* welcomeWindow() { return welcome_.get(); }

 public slots:
  void BringToFront();

 private:
  void ShowErrors(const std::vector<std::string>& errors, const QString& title);
  // The close sequence's save: a failure keeps asking (try again, save elsewhere, or leave without saving).
  void SaveProjectAtExit();
  // Errors of the exit button's settings save, told together with the project's in one box.
  std::vector<std::string> exitSettingsErrors_;

  std::string programDirOverride_;
  std::string startError_;
  std::unique_ptr<Show> show_;
  ShowFiles files_;
  std::unique_ptr<Twelcomeform> welcome_;  // outlives the main window
  std::unique_ptr<TVeltrano_DJ> window_;
};

}  // namespace vdj
