// TNewDeviceDialog: a device of one's own (name, channels with function, default and glide) written and loaded.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "devices/device_builder.h"
#include "editor/device_loading.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace vdj {

// A function code as the windows name it, in the interface language.
QString FunctionCodeText(int code);

class TNewDeviceDialog : public QDialog {
  Q_OBJECT

 public:
  // `target`: the slot the new device goes into (the controller window).
  explicit TNewDeviceDialog(DeviceSlotTarget& target, QWidget* parent = nullptr);

  // Asked before an existing device file is replaced; tests answer it.
  std::function<bool(const QString& file)> replaceHook;

  // The description the window holds now (texts in Windows-1252).
  DeviceDescription Description() const;
  // Writes the device file below the program folder's Device/ and loads it into the
  // current slot; false (with the reason shown) when nothing was written.
  bool CreateAndLoad();
  const QString& createdFile() const { return created_; }
  // The DMX start address the device gets.
  int Address() const;

 private:
  void SetChannelCount(int n);
  void FunctionChosen(int row, int code);
  void ShowFileName();
  void ProposeAddress();

  DeviceSlotTarget& target_;
  QLineEdit* name_ = nullptr;
  QSpinBox* count_ = nullptr;
  QSpinBox* address_ = nullptr;
  QLabel* addressNote_ = nullptr;
  bool addressChosen_ = false;  // the user set it: a new channel count no longer moves it
  QTableWidget* table_ = nullptr;
  QLabel* fileLabel_ = nullptr;
  QLabel* message_ = nullptr;
  QString created_;
};

}  // namespace vdj
