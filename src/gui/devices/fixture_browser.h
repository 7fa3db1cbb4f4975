// TFixtureBrowser: the open fixture library in the program, searched, previewed and loaded into the current slot.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/fixture_library.h"
#include "editor/device_loading.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace vdj {

class FixtureListModel;

class TFixtureBrowser : public QDialog {
  Q_OBJECT

 public:
  // `target`: the slot the chosen fixture goes into (the controller window);
  // `folders`: the system library and the user's own .qxf folder; `cacheFile`: the index.
  TFixtureBrowser(DeviceSlotTarget& target, std::vector<std::string> folders, std::string cacheFile,
                  QWidget* parent = nullptr);
  ~TFixtureBrowser() override;

  // The folders the program searches: the system library, then the user's own folder when one is set.
  static std::vector<std::string> DefaultFolders();
  static std::string DefaultCacheFile();
  // The user's own .qxf folder, kept in the user registry.
  static QString OwnFolder();
  static void SetOwnFolder(const QString& folder);

  // Indexes the folders (from the cache where it can) and fills the list; returns the time in ms.
  double LoadLibrary();
  const FixtureLibrary& library() const { return library_; }
  int shownRows() const;
  void Search(const QString& text);
  void SelectRow(int shown);  // a row of the filtered list
  // The selected fixture into Device/ and the current slot, patched at the chosen address.
  bool LoadIntoSlot();
  const QString& loadedFile() const { return loaded_; }

  // Asked before an existing device file is replaced; tests answer it.
  std::function<bool(const QString& file)> replaceHook;

 private:
  void ShowPreview();
  const FixtureRow* SelectedRow() const;

  DeviceSlotTarget& target_;
  std::vector<std::string> folders_;
  std::string cacheFile_;
  FixtureLibrary library_;
  std::unique_ptr<FixtureListModel> model_;
  QLineEdit* search_ = nullptr;
  QTableView* list_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QLabel* emptyLabel_ = nullptr;
  QTableWidget* preview_ = nullptr;
  QLabel* notes_ = nullptr;
  QSpinBox* address_ = nullptr;
  QPushButton* load_ = nullptr;
  QString loaded_;
};

}  // namespace vdj
