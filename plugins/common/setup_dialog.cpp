// The set-up dialog behind DLL_Configure: one field per setting, saved to the plug-in's INI file.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "plugin_entry.h"

namespace vdjplug {

void ShowSetupDialog(FrameSender& sender, const char* caption) {
  // vdj-tool and other programs without widgets load the plug-ins too.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;

  const std::filesystem::path path = sender.SettingsPath();
  std::string text;
  // A missing file leaves text empty, so every field shows its default.
  ReadTextFile(path, &text);
  const std::vector<SettingSpec> entries = sender.Specs();
  // Invalid values in the file show up as their defaults here.
  const Settings current = ResolveSettings(entries, ParseIniSection(text, "output"));

  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(QString::fromUtf8(sender.Name().c_str()) + "_setup");
  dialog.setWindowTitle(QString::fromUtf8(caption) + " set-up");
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);

  std::vector<std::pair<SettingSpec, QWidget*>> fields;
  for (const SettingSpec& entry : entries) {
    QWidget* w = nullptr;
    if (entry.kind == SettingKind::Integer) {
      auto* box = new QSpinBox(&dialog);
      // The spin box keeps its value inside the spec's range, so it always passes CheckSetting on
      // OK.
      box->setRange(static_cast<int>(entry.min), static_cast<int>(entry.max));
      box->setValue(static_cast<int>(current.Int(entry.key)));
      w = box;
    } else if (entry.choices) {
      auto* combo = new QComboBox(&dialog);
      combo->setEditable(true);
      combo->addItem(QString());
      for (const std::string& c : entry.choices()) combo->addItem(QString::fromUtf8(c.c_str()));
      // setEditText shows the saved value even when it is not among the listed choices.
      combo->setEditText(QString::fromUtf8(current.Text(entry.key).c_str()));
      w = combo;
    } else {
      auto* edit = new QLineEdit(QString::fromUtf8(current.Text(entry.key).c_str()), &dialog);
      if (entry.kind == SettingKind::Text) edit->setMaxLength(static_cast<int>(entry.max));
      if (entry.key == "cid") edit->setReadOnly(true);  // generated once, kept for the source's lifetime
      w = edit;
    }
    // Each field's object name is its setting key.
    w->setObjectName(QString::fromStdString(entry.key));
    form->addRow(QString::fromUtf8(entry.label.c_str()), w);
    fields.emplace_back(entry, w);
  }
  form->addRow(new QLabel(QString::fromStdString("Saved in " + path.string()), &dialog));

  auto* error = new QLabel(&dialog);
  error->setObjectName("error");
  error->setStyleSheet("color: #b00000");
  error->setWordWrap(true);
  layout->addWidget(error);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // On OK the fields are checked in order; the first invalid one shows its message, takes focus
  // and keeps the dialog open without writing.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    IniValues values;
    for (const auto& [entry, w] : fields) {
      std::string v;
      if (auto* box = qobject_cast<QSpinBox*>(w))
        v = std::to_string(box->value());
      else if (auto* combo = qobject_cast<QComboBox*>(w))
        v = combo->currentText().trimmed().toStdString();
      else
        v = qobject_cast<QLineEdit*>(w)->text().trimmed().toStdString();
      // An empty cid is left out of values, so UpdateIniSection keeps whatever cid the file holds.
      if (entry.key == "cid" && v.empty()) continue;
      const std::string why = CheckSetting(entry, v);
      if (!why.empty()) {
        error->setText(QString::fromStdString(why));
        w->setFocus();
        return;
      }
      values[entry.key] = v;
    }
    std::string latest;  // the sender may have added its id since the dialog opened
    // A failed read gives an empty string, and the output section is then written anew.
    ReadTextFile(path, &latest);
    std::string why;
    // Only the keys in values change; other lines, comments and sections of the file stay as they
    // were.
    if (!WriteTextFileAtomic(path, UpdateIniSection(latest, "output", values), &why)) {
      error->setText(QString::fromStdString(why));
      return;
    }
    // Wakes the sender thread so it reconfigures the transport at once instead of at its next file
    // poll.
    sender.ReloadSettings();
    dialog.accept();
  });
  // Modal: returns once the dialog is accepted or cancelled; Cancel writes nothing.
  dialog.exec();
}

}  // namespace vdjplug
