// Start-up from loaded show data to the shown main window.
#include "app/console_app.h"

#include <QApplication>

#include "console/startup.h"
#include "gui/veltrano_dj_window.h"

namespace vdj {

ConsoleApp::ConsoleApp() : show_(std::make_unique<Show>()) {}

ConsoleApp::~ConsoleApp() = default;

void ConsoleApp::Start() {
  // Until the project files are read, the console starts on a new project and library.
  NewGroupProgramLibrary(show_->Library());
  NewProject(show_->Project());

  TVeltrano_DJ::Options options;
  window_ = std::make_unique<TVeltrano_DJ>(*show_, options);
  ShowStartup(*show_);
  window_->FormCreate();
  window_->hooks().closeWelcome = [] { QCoreApplication::quit(); };
  window_->show();
}

void ConsoleApp::BringToFront() {
  if (!window_) return;
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

}  // namespace vdj
