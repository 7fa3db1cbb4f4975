// TRunLightEditor: the "Run Light Editor" page, a grid of the selected group's run-light program.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "editor/run_light_grid.h"

class QPushButton;
class QSlider;
class QTableWidget;

namespace vdj {

class TRunLightEditor : public QWidget {
  Q_OBJECT

 public:
  // `libraryPath`: the run-light library file "save" writes.
  explicit TRunLightEditor(Show& show, QWidget* parent = nullptr, std::string libraryPath = {});
  ~TRunLightEditor() override;

  void setLibraryPath(std::string path) { libraryPath_ = std::move(path); }
  void setLanguage(Language lang) { lang_ = lang; }
  RunLightEditor& core() { return core_; }
  QTableWidget* grid() const { return grid_; }
  QSlider* levelBar() const { return levelBar_; }

  // The console selected another group or program, or the set-up page opened.
  void ShowRunLightProgram();
  // Group g stepped: the step marker moves.
  void MarkRunLightStep(int g);
  // "save": writes the whole library; false (and a message) when it failed.
  bool SaveLibrary();

  // Information boxes (refused step count, help, save errors); tests replace the box.
  std::function<void(const QString&)> infoHook;

 signals:
  void librarySaved();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  class CellPainter;
  void Rebuild();
  void RefreshTexts();
  void SelectRow(int r);
  bool KeyPressed(int key, Qt::KeyboardModifiers mods);
  void Info(const QString& text);

  Show& show_;
  RunLightEditor core_;
  std::string libraryPath_;
  Language lang_ = Language::English;
  QWidget* top_ = nullptr;
  QPushButton* save_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QSlider* levelBar_ = nullptr;
};

}  // namespace vdj
