// The fixture browser: a filtered list over the library index, a preview of the import, load into the slot.
#include "gui/devices/fixture_browser.h"

#include "gui/style/colour_schemes.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/devices/new_device_dialog.h"
#include "gui/widgets/editor_style.h"
#include "storage/device_file.h"
#include "storage/program_paths.h"
#include "storage/text_1252.h"
#include "storage/user_registry.h"

namespace vdj {

namespace {
// Registry value name under the Veltrano key that holds the user's own fixture folder. OwnFolder
// reads it and SetOwnFolder writes it.
constexpr char kRegFixtureFolder[] = "Fixture Folder";
QString U(const std::string& s) { return QString::fromStdString(s); }
// Names taken from the device definition are stored in code page 1252. They are converted to UTF-8
// before Qt sees them, while library strings go through U unchanged.
QString FromCp(const std::string& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
// Why a fixture cannot be loaded, in the interface language.
QString RefusalText(const FixtureImportResult& r) {
  // With too many channels the text gives the needed count and, when fitChannels > 0, the largest
  // mode that fits. For example, needed 40 and fit "Basic" with 16 gives "This mode has 40
  // channels; a device holds at most 32. The largest mode that fits is "Basic" (16 channels)."
  // Every other failing status falls through to the generic read error.
  if (r.status == FixtureImportStatus::TooManyChannels) {
    const QString head = TFixtureBrowser::tr("This mode has %1 channels; a device holds at most 32.").arg(r.needed);
    return head + QLatin1Char(' ') +
           (r.fitChannels > 0 ? TFixtureBrowser::tr("The largest mode that fits is \"%1\" (%2 channels).")
                                    .arg(U(r.fitMode))
                                    .arg(r.fitChannels)
                              : TFixtureBrowser::tr("No mode of this fixture fits."));
  }
  return TFixtureBrowser::tr("This file cannot be read as a fixture definition: %1").arg(U(r.error));
}
}  // namespace

// Maker, model, mode and channel count of the rows that pass the search.
class FixtureListModel : public QAbstractTableModel {
 public:
  explicit FixtureListModel(const FixtureLibrary& lib) : lib_(lib) {}
  // The whole list of visible rows is replaced inside a model reset, so the view drops its rows
  // and current index and asks again. The values are indices into lib_.rows(), not into entries().
  void SetShown(std::vector<int> rows) {
    beginResetModel();
    shown_ = std::move(rows);
    endResetModel();
  }
  // Maps a visible row number to its library row. An out-of-range number, including the -1 of an
  // invalid current index, yields null, which callers treat as no selection.
  const FixtureRow* Row(int shown) const {
    if (shown < 0 || shown >= static_cast<int>(shown_.size())) return nullptr;
    return &lib_.rows()[static_cast<std::size_t>(shown_[static_cast<std::size_t>(shown)])];
  }
  // A flat table: child indexes have no rows, and top-level rows have four columns.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(shown_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
  QVariant data(const QModelIndex& index, int role) const override {
    const FixtureRow* r = Row(index.row());
    if (!r) return {};
    // A FixtureRow names its entry and mode by index into the library.
    const FixtureEntry& e = lib_.entries()[static_cast<std::size_t>(r->entry)];
    const FixtureMode& m = e.summary.modes[static_cast<std::size_t>(r->mode)];
    if (role == Qt::DisplayRole) {
      switch (index.column()) {
        case 0: return U(e.summary.maker);
        case 1: return U(e.summary.model);
        case 2: return m.name.empty() ? QStringLiteral("-") : U(m.name);
        default: return m.channels;
      }
    }
    // Modes wider than kDeviceChannels are greyed rather than filtered out. They stay selectable,
    // and the preview then shows the refusal text instead of enabling Load.
    if (role == Qt::ForegroundRole && m.channels > kDeviceChannels) return QColor(0x80, 0x80, 0x80);
    if (role == Qt::ToolTipRole) return U(e.path);
    if (role == Qt::TextAlignmentRole && index.column() == 3) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[4] = {QT_TRANSLATE_NOOP("VeltranoDJ", "Maker"), QT_TRANSLATE_NOOP("VeltranoDJ", "Model"),
                                         QT_TRANSLATE_NOOP("VeltranoDJ", "Mode"), QT_TRANSLATE_NOOP("VeltranoDJ", "Channels")};
    // Only horizontal DisplayRole requests get here, and section runs 0..3 as set by columnCount,
    // so it indexes the four names directly.
    return TFixtureBrowser::tr(names[section]);
  }

 private:
  const FixtureLibrary& lib_;
  std::vector<int> shown_;
};

std::vector<std::string> TFixtureBrowser::DefaultFolders() {
  // The system folder always comes first. The own folder is added only when the registry holds a
  // non-empty one.
  std::vector<std::string> f = {kSystemFixtureFolder};
  if (const QString own = OwnFolder(); !own.isEmpty()) f.push_back(own.toStdString());
  return f;
}

std::string TFixtureBrowser::DefaultCacheFile() {
  // The index cache lives under the per-user generic cache location, in a VeltranoDJ subfolder.
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString() + "/VeltranoDJ/fixture-index.txt";
}

QString TFixtureBrowser::OwnFolder() {
  const UserRegistry reg(UserRegistryPath());
  // A missing value becomes an empty string, which DefaultFolders treats as no own folder.
  return U(reg.ReadValue(kRegVeltranoKey, kRegFixtureFolder).value_or(std::string()));
}

void TFixtureBrowser::SetOwnFolder(const QString& folder) {
  UserRegistry reg(UserRegistryPath());
  reg.WriteValue(kRegVeltranoKey, kRegFixtureFolder, folder.toStdString());
  // OwnFolder opens a fresh UserRegistry from the file each time, so the value must be saved
  // before later reads see it.
  reg.Save();
}

TFixtureBrowser::TFixtureBrowser(DeviceSlotTarget& target, std::vector<std::string> folders, std::string cacheFile,
                                 QWidget* parent)
    : QDialog(parent),
      target_(target),
      folders_(std::move(folders)),
      cacheFile_(std::move(cacheFile)),
      model_(std::make_unique<FixtureListModel>(library_)) {
  setObjectName(QStringLiteral("TFixtureBrowser"));
  setWindowTitle(tr("Fixture library"));
  setModal(true);
  setStyleSheet(QString::fromLatin1(EditorDialogStyleSheet()) + DarkControlRules() + QString::fromLatin1(EditorTableStyleSheet()));
  resize(1000, 620);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("SearchEdit"));
  search_->setPlaceholderText(tr("Search maker, model or mode"));
  search_->setClearButtonEnabled(true);
  countLabel_ = new QLabel(this);
  countLabel_->setObjectName(QStringLiteral("CountLabel"));
  auto* ownFolder = new QPushButton(tr("Own folder..."), this);
  ownFolder->setObjectName(QStringLiteral("OwnFolderButton"));
  ownFolder->setToolTip(tr("A folder with .qxf files of your own, searched as well"));
  auto* top = new QHBoxLayout;
  top->addWidget(search_, 1);
  top->addWidget(countLabel_);
  top->addWidget(ownFolder);

  list_ = new QTableView(this);
  list_->setObjectName(QStringLiteral("FixtureList"));
  list_->setModel(model_.get());
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setDefaultSectionSize(20);
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  list_->setColumnWidth(0, 130);
  list_->setColumnWidth(2, 130);
  list_->setColumnWidth(3, 64);
  emptyLabel_ = new QLabel(this);
  emptyLabel_->setObjectName(QStringLiteral("EmptyLabel"));
  emptyLabel_->setWordWrap(true);
  emptyLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  emptyLabel_->hide();

  preview_ = new QTableWidget(0, 5, this);
  preview_->setObjectName(QStringLiteral("Preview"));
  preview_->setHorizontalHeaderLabels({tr("Ch"), tr("Fixture channel"), tr("Function here"), tr("Glide"), tr("Default")});
  preview_->verticalHeader()->hide();
  preview_->verticalHeader()->setDefaultSectionSize(20);
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview_->setSelectionMode(QAbstractItemView::NoSelection);
  preview_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  preview_->setColumnWidth(0, 30);
  preview_->setColumnWidth(2, 150);
  preview_->setColumnWidth(3, 44);
  preview_->setColumnWidth(4, 54);
  notes_ = new QLabel(this);
  notes_->setObjectName(QStringLiteral("NotesLabel"));
  notes_->setWordWrap(true);

  address_ = new QSpinBox(this);
  address_->setObjectName(QStringLiteral("AddressBox"));
  address_->setRange(1, 512);
  address_->setPrefix(tr("DMX address "));
  load_ = new QPushButton(this);
  load_->setObjectName(QStringLiteral("LoadButton"));
  load_->setEnabled(false);
  auto* close = new QPushButton(tr("Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(address_);
  bottom->addWidget(load_);
  bottom->addWidget(close);

  auto* left = new QWidget(this);
  auto* lv = new QVBoxLayout(left);
  lv->setContentsMargins(0, 0, 0, 0);
  lv->addWidget(list_, 1);
  lv->addWidget(emptyLabel_);
  auto* right = new QWidget(this);
  auto* rv = new QVBoxLayout(right);
  rv->setContentsMargins(0, 0, 0, 0);
  rv->addWidget(preview_, 1);
  rv->addWidget(notes_);
  auto* split = new QSplitter(this);
  split->addWidget(left);
  split->addWidget(right);
  split->setSizes({560, 440});
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(split, 1);
  v->addLayout(bottom);

  // The address box starts at the slot's current DMX start when that lies in 1..512, otherwise at
  // 1. The Load button names the current slot number.
  const int slot = target_.core().Cur();
  const int start = target_.core().Slot().DmxStart;
  address_->setValue(start >= 1 && start <= 512 ? start : 1);
  load_->setText(tr("Load into slot %1").arg(slot));

  // Every keystroke filters again and moves the selection to the first match.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) { Search(t); });
  // A change of current row refreshes the preview. ShowPreview clears everything first, so the
  // extra calls from Search and SelectRow only rebuild it.
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowPreview(); });
  // A double-click loads only when the preview has enabled Load, that is, when the preview import
  // succeeded. The dialog closes only when loading succeeds.
  connect(list_, &QTableView::doubleClicked, this, [this] {
    if (load_->isEnabled() && LoadIntoSlot()) accept();
  });
  connect(load_, &QPushButton::clicked, this, [this] {
    if (LoadIntoSlot()) accept();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // A chosen folder is stored, and the folder list is rebuilt from the defaults, replacing the
  // folders given to the constructor. Then the library is indexed again.
  connect(ownFolder, &QPushButton::clicked, this, [this] {
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Own fixture folder"), OwnFolder());
    if (dir.isEmpty()) return;
    SetOwnFolder(dir);
    folders_ = DefaultFolders();
    LoadLibrary();
  });
}

TFixtureBrowser::~TFixtureBrowser() = default;

// The returned time covers indexing plus the refilter and preview that follow.
double TFixtureBrowser::LoadLibrary() {
  QElapsedTimer t;
  t.start();
  const FixtureIndexStats stats = library_.Load(folders_, cacheFile_);
  // Reapplies the current search text so the list and count match the freshly loaded library.
  Search(search_->text());
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  if (library_.rows().empty()) {
    emptyLabel_->setText(
        tr("No fixture definitions found in %1.\nThe open fixture library comes with the Debian package qlcplus-data: "
           "sudo apt install qlcplus-data (it puts them into %2). You can also choose a folder of your own .qxf files "
           "with \"Own folder...\".")
            .arg(QString::fromStdString([this] {
              // The searched folders are joined with ", " for the empty-library message.
              std::string s;
              for (const std::string& f : folders_) s += (s.empty() ? "" : ", ") + f;
              return s;
            }()))
            .arg(QString::fromLatin1(kSystemFixtureFolder)));
    emptyLabel_->show();
  } else {
    emptyLabel_->hide();
  }
  // The tooltip shows the index statistics: all files, those parsed again rather than taken from
  // the cache, and unreadable ones.
  setToolTip(tr("%1 fixture files, %2 read again, %3 unreadable").arg(stats.files).arg(stats.parsed).arg(stats.unreadable));
  return ms;
}

int TFixtureBrowser::shownRows() const { return model_->rowCount(); }

void TFixtureBrowser::Search(const QString& text) {
  model_->SetShown(library_.Filter(text.toStdString()));
  // The label shows matches against all rows, for example "12 of 4300".
  countLabel_->setText(tr("%1 of %2").arg(model_->rowCount()).arg(library_.rows().size()));
  // The first match is selected so the preview follows the search. With no match, ShowPreview
  // finds no row and leaves the preview empty and Load disabled.
  if (model_->rowCount() > 0) SelectRow(0);
  else ShowPreview();
}

void TFixtureBrowser::SelectRow(int shown) {
  // Setting the current index normally triggers the preview through currentRowChanged. The
  // explicit call below covers the case where the current row number does not change.
  list_->setCurrentIndex(model_->index(shown, 0));
  list_->selectRow(shown);
  ShowPreview();
}

const FixtureRow* TFixtureBrowser::SelectedRow() const { return model_->Row(list_->currentIndex().row()); }

void TFixtureBrowser::ShowPreview() {
  // Everything is reset first, so a failed import or an empty selection leaves no stale rows and
  // no enabled Load button.
  preview_->setRowCount(0);
  notes_->clear();
  load_->setEnabled(false);
  const FixtureRow* row = SelectedRow();
  if (!row) return;
  const FixtureEntry& e = library_.entries()[static_cast<std::size_t>(row->entry)];
  const std::string mode = e.summary.modes[static_cast<std::size_t>(row->mode)].name;
  auto def = std::make_unique<DeviceDefinition>();
  // The preview imports into a local definition that is dropped on return. LoadIntoSlot imports
  // again with the last argument true.
  const FixtureImportResult r = ImportFixtureFile(e.path, mode, *def, false);
  if (!r.ok()) {
    notes_->setText(QStringLiteral("<span style='color:#ff7060'>%1</span>").arg(RefusalText(r).toHtmlEscaped()));
    return;
  }
  preview_->setRowCount(def->ChannelCount);
  // Flags are indexed by channel number 1..ChannelCount, so the vector has one extra slot and
  // index 0 is unused. For example, 12 channels give 13 entries.
  std::vector<bool> unmapped(static_cast<std::size_t>(def->ChannelCount) + 1, false);
  for (const auto& u : r.unmapped) unmapped[static_cast<std::size_t>(u.channel)] = true;
  for (int c = 1; c <= def->ChannelCount; ++c) {
    const ChannelDefinition& ch = def->Channel(c);
    // Function code 0 is shown as a plain channel. Any other code shows its text.
    const QString function = ch.Function == 0 ? tr("plain channel") : FunctionCodeText(ch.Function);
    // The Glide column shows "yes" when the channel's Active flag is set. The Default column shows
    // ChannelDefaultValue.
    const QString cells[5] = {QString::number(c), FromCp(ChannelEntryName(ch, 0)), function,
                              ch.Active ? tr("yes") : QString(), QString::number(ChannelDefaultValue(ch))};
    for (int k = 0; k < 5; ++k) {
      auto* item = new QTableWidgetItem(cells[k]);
      // Channels listed as unmapped by the import, with no function code here, are drawn grey in
      // every cell.
      if (unmapped[static_cast<std::size_t>(c)]) item->setForeground(QColor(0x9a, 0x9f, 0xa8));
      preview_->setItem(c - 1, k, item);
    }
  }
  QStringList notes;
  // The summary line has the device type with the library's type in brackets, the channel count
  // and the unmapped count. It is followed by import notes and the left-out items.
  notes << tr("%1 (%2): %3 channels, %4 without a function code here.")
               .arg(FromCp(def->DeviceType.str()), U(e.summary.type))
               .arg(def->ChannelCount)
               .arg(r.unmapped.size());
  for (const std::string& n : r.notes) notes << U(n);
  for (const std::string& d : r.dropped) notes << tr("Left out: %1").arg(U(d));
  // When the stopped defaults are not dark, a warning is added to the notes.
  if (!DefaultsAreDark(*def)) notes << tr("Stopped, this device may still send light: check its defaults.");
  notes_->setText(notes.join(QLatin1Char('\n')));
  // Load is enabled only after the preview import succeeded.
  load_->setEnabled(true);
}

bool TFixtureBrowser::LoadIntoSlot() {
  const FixtureRow* row = SelectedRow();
  if (!row) return false;
  const FixtureEntry& e = library_.entries()[static_cast<std::size_t>(row->entry)];
  const std::string mode = e.summary.modes[static_cast<std::size_t>(row->mode)].name;
  auto def = std::make_unique<DeviceDefinition>();
  // The definition is built again because the preview's copy was discarded.
  const FixtureImportResult r = ImportFixtureFile(e.path, mode, *def, true);
  if (!r.ok()) {
    // Here the refusal is plain text, whereas the preview wraps it in coloured HTML.
    notes_->setText(RefusalText(r));
    return false;
  }
  // The file name is derived from maker, model and mode, so loading the same fixture and mode
  // again hits the same file, which is why a replace question exists.
  const std::string file = DeviceFilePath(target_.programDir(), FixtureDeviceName(e.summary.maker, e.summary.model, mode));
  // A set replaceHook answers instead of the message box. A true answer allows replacing the
  // existing file.
  auto replace = [this](const std::string& f) {
    return replaceHook ? replaceHook(U(f))
                       : QMessageBox::question(this, windowTitle(),
                                               tr("%1 exists (with the programs stored in it). Replace it?").arg(U(f))) ==
                             QMessageBox::Yes;
  };
  std::string error;
  if (!target_.WriteAndLoadDevice(*def, file, replace, error)) {
    // An empty error leaves the notes as they were.
    if (!error.empty()) notes_->setText(U(error));
    return false;
  }
  // loaded_ and the patch address are applied only after the device file was written and loaded.
  loaded_ = U(file);
  target_.PatchAt(address_->value());
  return true;
}

}  // namespace vdj
