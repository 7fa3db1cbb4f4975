// The new-device window: a table of channels into a description, written through BuildDevice and loaded.
#include "gui/devices/new_device_dialog.h"

#include "gui/style/colour_schemes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

#include "console/channel_overview.h"
#include "gui/widgets/editor_style.h"
#include "storage/text_1252.h"

namespace vdj {

namespace {
// Column indices of the channel table; kColumns is the column count, so a new column goes before
// it.
enum Column { kName, kFunction, kDefault, kGlide, kColumns };
// Trims the text, converts it from UTF-8 to Windows-1252, then cuts it to at most max bytes, so a
// long name loses its tail after the conversion.
std::string Cp(const QString& s, int max) { return Utf8ToCp1252(s.trimmed().toStdString()).substr(0, static_cast<std::size_t>(max)); }
}  // namespace

// Codes 11 to 34 are read as six colour groups of four components each. Any other code uses
// FunctionCodeName, looked up in the translation context.
QString FunctionCodeText(int code) {
  // Example: code 15 gives group (15 - 11) / 4 + 1 = 2 and component (15 - 11) % 4 = 0, which is
  // "Colour group 2 red".
  if (code >= 11 && code <= 34) {
    // QT_TRANSLATE_NOOP only marks these words for translation. They are translated where they are
    // used, below.
    static const char* const comp[4] = {QT_TRANSLATE_NOOP("VeltranoDJ", "red"), QT_TRANSLATE_NOOP("VeltranoDJ", "green"),
                                        QT_TRANSLATE_NOOP("VeltranoDJ", "blue"), QT_TRANSLATE_NOOP("VeltranoDJ", "white")};
    return QCoreApplication::translate("VeltranoDJ", "Colour group %1 %2")
        .arg((code - 11) / 4 + 1)
        .arg(QCoreApplication::translate("VeltranoDJ", comp[(code - 11) % 4]));
  }
  return QCoreApplication::translate("VeltranoDJ", FunctionCodeName(code).c_str());
}

// Builds the form, the channel table and the buttons, connects them, and then fills in four
// channels, an address and the file name.
TNewDeviceDialog::TNewDeviceDialog(DeviceSlotTarget& target, QWidget* parent) : QDialog(parent), target_(target) {
  setObjectName(QStringLiteral("TNewDeviceDialog"));
  setWindowTitle(tr("New device"));
  setModal(true);
  // The sheets are joined in this order, so a rule in a later sheet wins over an equal rule in an
  // earlier one.
  setStyleSheet(QString::fromLatin1(EditorDialogStyleSheet()) + DarkControlRules() + QString::fromLatin1(EditorTableStyleSheet()));
  resize(560, 520);

  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("DeviceNameEdit"));
  name_->setMaxLength(64);
  name_->setPlaceholderText(tr("e.g. My LED PAR"));
  count_ = new QSpinBox(this);
  count_->setObjectName(QStringLiteral("ChannelCountBox"));
  // The spin box cannot go past kDeviceChannels, so the table never gets more rows than that.
  count_->setRange(1, kDeviceChannels);
  address_ = new QSpinBox(this);
  address_->setObjectName(QStringLiteral("AddressBox"));
  // A DMX universe has addresses 1 to 512.
  address_->setRange(1, 512);
  addressNote_ = new QLabel(this);
  addressNote_->setObjectName(QStringLiteral("AddressNote"));
  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(address_);
  addressRow->addWidget(addressNote_, 1);
  auto* form = new QFormLayout;
  form->addRow(tr("Name"), name_);
  form->addRow(tr("Channels (at most 32)"), count_);
  form->addRow(tr("DMX address"), addressRow);

  table_ = new QTableWidget(0, kColumns, this);
  table_->setObjectName(QStringLiteral("ChannelTable"));
  table_->setHorizontalHeaderLabels({tr("Name"), tr("Function"), tr("Default"), tr("Glide")});
  table_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
  table_->horizontalHeader()->setSectionResizeMode(kFunction, QHeaderView::ResizeToContents);
  table_->verticalHeader()->setDefaultSectionSize(24);
  table_->setToolTip(tr("Glide: the channel moves smoothly to each new value while \"Blend Time\" is on"));

  fileLabel_ = new QLabel(this);
  fileLabel_->setObjectName(QStringLiteral("FileLabel"));
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("MessageLabel"));
  message_->setWordWrap(true);
  message_->setStyleSheet(QStringLiteral("color: #ff7060;"));
  auto* create = new QPushButton(tr("Create and load"), this);
  create->setObjectName(QStringLiteral("CreateButton"));
  create->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(fileLabel_, 1);
  buttons->addWidget(create);
  buttons->addWidget(cancel);

  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addWidget(table_, 1);
  v->addWidget(message_);
  v->addLayout(buttons);

  // A new channel count resizes the table. It also proposes a new address until the user has
  // picked one, because a larger device may no longer fit at the old address.
  connect(count_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int n) {
    SetChannelCount(n);
    if (!addressChosen_) ProposeAddress();
  });
  // Only a change made while the box has focus counts as the user's choice. The setValue calls in
  // ProposeAddress therefore leave addressChosen_ false.
  connect(address_, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
    if (address_->hasFocus()) addressChosen_ = true;
  });
  connect(name_, &QLineEdit::textChanged, this, [this] { ShowFileName(); });
  // The dialog closes only when the device was written and loaded. On failure it stays open and
  // shows the reason.
  connect(create, &QPushButton::clicked, this, [this] {
    if (CreateAndLoad()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // This normally emits valueChanged, which already adds the rows and proposes an address.
  count_->setValue(4);
  // SetChannelCount only adds rows past the current row count. If the signal has already built
  // four rows, this call creates nothing.
  SetChannelCount(4);
  ProposeAddress();
  ShowFileName();
}

// Uses FirstFreeAddress when it finds a block for this many channels; zero or less means none.
// Otherwise it keeps the slot's own start address if that is valid, or else 1.
void TNewDeviceDialog::ProposeAddress() {
  const int free = FirstFreeAddress(target_.core().show(), count_->value(), target_.core().Cur());
  if (free > 0) {
    address_->setValue(free);
    addressNote_->setText(tr("first free channels"));
  } else {
    const int own = target_.core().Slot().DmxStart;
    // A stored DmxStart outside 1 to 512 would be clamped by the spin box anyway, so it is
    // replaced by 1 here.
    address_->setValue(own >= 1 && own <= 512 ? own : 1);
    addressNote_->setText(tr("no free channels left for this device"));
  }
}

int TNewDeviceDialog::Address() const { return address_->value(); }

// Rows are only added or removed at the end. Existing rows keep their widgets and the user's
// settings.
void TNewDeviceDialog::SetChannelCount(int n) {
  const int old = table_->rowCount();
  table_->setRowCount(n);
  // Each new row gets its own default name, a combo holding every function code, a default value
  // from 0 to 255 and a glide check box.
  for (int r = old; r < n; ++r) {
    auto* name = new QTableWidgetItem(tr("Channel %1").arg(r + 1));
    table_->setItem(r, kName, name);
    auto* function = new QComboBox(table_);
    function->setObjectName(QStringLiteral("Function%1").arg(r + 1));
    for (const FunctionCodeInfo& f : FunctionCodes())
      function->addItem(QStringLiteral("%1  %2").arg(f.code).arg(FunctionCodeText(f.code)), f.code);
    table_->setCellWidget(r, kFunction, function);
    auto* def = new QSpinBox(table_);
    def->setObjectName(QStringLiteral("Default%1").arg(r + 1));
    def->setRange(0, 255);
    table_->setCellWidget(r, kDefault, def);
    auto* glide = new QCheckBox(table_);
    glide->setObjectName(QStringLiteral("Glide%1").arg(r + 1));
    table_->setCellWidget(r, kGlide, glide);
    // The lambda captures the row index r. That index stays valid because rows are never inserted
    // ahead of it.
    connect(function, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, r, function](int) { FunctionChosen(r, function->currentData().toInt()); });
  }
}

void TNewDeviceDialog::FunctionChosen(int row, int code) {
  // A new function brings what usually goes with it: glide and, for movement, the centre.
  static_cast<QCheckBox*>(table_->cellWidget(row, kGlide))->setChecked(GlidesByDefault(code));
  // 128 is the middle of the 0 to 255 range. Every other code starts at 0.
  static_cast<QSpinBox*>(table_->cellWidget(row, kDefault))->setValue(code == 1 || code == 2 ? 128 : 0);
  QTableWidgetItem* name = table_->item(row, kName);
  // The name is replaced only while it is still the default "Channel N" and the code is not 0, so
  // a name the user typed is kept. It is cut to 35 characters, the same limit Description applies.
  if (name && name->text() == tr("Channel %1").arg(row + 1) && code != 0)
    name->setText(FunctionCodeText(code).left(35));
}

void TNewDeviceDialog::ShowFileName() {
  // Shows the file name that would come from the trimmed name as it stands, before anything is
  // written.
  fileLabel_->setText(QStringLiteral("Device/") + QString::fromStdString(DeviceFileNameFor(name_->text().trimmed().toStdString())));
}

// Reads the table row by row into a description. Both the device name and the type are the
// Windows-1252 name, cut to 64 bytes.
DeviceDescription TNewDeviceDialog::Description() const {
  DeviceDescription d;
  const std::string name = Cp(name_->text(), 64);
  d.deviceName = name;
  d.deviceType = name;
  d.generatePictures = true;
  for (int r = 0; r < table_->rowCount(); ++r) {
    const QTableWidgetItem* item = table_->item(r, kName);
    const int code = static_cast<QComboBox*>(table_->cellWidget(r, kFunction))->currentData().toInt();
    const int value = static_cast<QSpinBox*>(table_->cellWidget(r, kDefault))->value();
    const bool glide = static_cast<QCheckBox*>(table_->cellWidget(r, kGlide))->isChecked();
    // A row without a name item gives an empty channel name. Channel names are limited to 35
    // bytes.
    d.channels.push_back(SimpleChannel(Cp(item ? item->text() : QString(), 35), code, value, glide));
  }
  return d;
}

// Checks the name first, then builds the definition from Description(), and only then writes. Any
// error is shown in message_ and the dialog stays open.
bool TNewDeviceDialog::CreateAndLoad() {
  message_->clear();
  if (name_->text().trimmed().isEmpty()) {
    message_->setText(tr("Give the device a name."));
    return false;
  }
  // The path comes from the trimmed UTF-8 name, while the description holds the Windows-1252 form
  // of the same name.
  const std::string file = DeviceFilePath(target_.programDir(), name_->text().trimmed().toStdString());
  auto def = std::make_unique<DeviceDefinition>();
  // BuildDevice reports a failure as a non-empty text, and nothing is written in that case.
  if (const std::string error = BuildDevice(Description(), *def); !error.empty()) {
    message_->setText(QString::fromStdString(error));
    return false;
  }
  // Called by WriteAndLoadDevice when the file exists. When replaceHook is set it decides,
  // otherwise a Yes/No box asks the user.
  auto replace = [this](const std::string& utf8) {
    const QString f = QString::fromStdString(utf8);
    return replaceHook ? replaceHook(f)
                       : QMessageBox::question(this, windowTitle(), tr("%1 exists. Replace it?").arg(f)) == QMessageBox::Yes;
  };
  std::string error;
  if (!target_.WriteAndLoadDevice(*def, file, replace, error)) {
    message_->setText(QString::fromStdString(error));
    return false;
  }
  // createdFile() stays empty unless this point is reached.
  created_ = QString::fromStdString(file);
  // The device is patched at the address shown in the box, whether that address was proposed or
  // chosen by the user.
  target_.PatchAt(address_->value());
  return true;
}

}  // namespace vdj
