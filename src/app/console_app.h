// The running console: owns the show and the main window for the whole run.
#pragma once

#include <QObject>

#include <memory>

#include "model/show.h"

namespace vdj {

class TVeltrano_DJ;

class ConsoleApp : public QObject {
  Q_OBJECT

 public:
  ConsoleApp();
  ~ConsoleApp() override;

  // Loads the show, creates the main window (kept hidden while it is built) and shows it.
  void Start();
  Show& show() { return *show_; }
  TVeltrano_DJ* mainWindow() { return window_.get(); }

 public slots:
  void BringToFront();

 private:
  std::unique_ptr<Show> show_;
  std::unique_ptr<TVeltrano_DJ> window_;
};

}  // namespace vdj
