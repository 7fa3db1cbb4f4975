// The "Midi Control" set-up page: device choice, learning and testing keys, the mapping file.
#include "gui/midi/midi_control_page.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "gui/widgets/console_style.h"
#include "platform/midi_input.h"
#include "storage/text_1252.h"

namespace vdj {

namespace {

// The face colour of Panel7 while "scan" (this) or "test" (the next) is held down.
const QColor kScanColour(0xd0, 0x20, 0x20);
const QColor kTestColour(0x20, 0xa0, 0x30);

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Packs red into the low byte, then green and blue. The default cursor colour (255, 128, 64)
// becomes 0x4080FF.
unsigned ToWin(const QColor& c) {
  return static_cast<unsigned>(c.red()) | static_cast<unsigned>(c.green()) << 8 |
         static_cast<unsigned>(c.blue()) << 16;
}

}  // namespace

MidiControlPage::MidiControlPage(std::string programDir, std::string settingsFile, QWidget* parent)
    : QWidget(parent),
      programDir_(std::move(programDir)),
      settingsFile_(std::move(settingsFile)),
      input_(new MidiInput(this)) {
  setObjectName(QStringLiteral("MidiControlPage"));
  core_.ids18 = tr(kIds18English).toStdString();
  // Device enumeration defaults to the system input list. Replacing it changes what
  // FillMidiDeviceList offers.
  listDevices = &MidiInput::ListInputs;

  ListBox2 = new QListWidget(this);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  // List rows follow kMidiFunctionNames, so a row index is also the index into core_.map.
  for (const char* item : kMidiFunctionNames) ListBox2->addItem(QString::fromLatin1(item));
  ListBox2->setFixedWidth(200);

  Label6 = new QLabel(this);
  Label6->setObjectName(QStringLiteral("Label6"));
  Label6->setProperty("class", QStringLiteral("value"));
  ComboMidiDevice = new QComboBox(this);
  ComboMidiDevice->setObjectName(QStringLiteral("ComboMidiDevice"));
  ComboMidiDevice->setMinimumWidth(220);

  SpeedButton4 = new QPushButton(tr("MIDI value scan"), this);
  SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
  SpeedButton6 = new QPushButton(tr("MIDI value test"), this);
  SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
  // Checkable buttons are needed because Mode() reads isChecked() to tell scan from test.
  for (QPushButton* b : {SpeedButton4, SpeedButton6}) b->setCheckable(true);
  SpeedButton8 = new QPushButton(tr("set show Color"), this);
  SpeedButton8->setObjectName(QStringLiteral("SpeedButton8"));

  Panel7 = new QFrame(this);
  Panel7->setObjectName(QStringLiteral("Panel7"));
  Panel7->setFixedSize(22, 22);
  // autoFillBackground makes the Window colour set by SetPanel visible as the panel face.
  Panel7->setAutoFillBackground(true);
  Panel7->setFrameShape(QFrame::Panel);
  Panel7->setFrameShadow(QFrame::Sunken);

  LabelMidiID = new QLabel(this);
  LabelMidiID->setObjectName(QStringLiteral("LabelMidiID"));
  LabelMidiID->setProperty("class", QStringLiteral("caption"));
  MidiValue1 = new QLineEdit(this);
  MidiValue1->setObjectName(QStringLiteral("MidiValue1"));
  MidiValue1->setMaxLength(4);
  MidiValue1->setFixedWidth(70);
  // Accepts up to four hex digits; ValueEdited upper-cases them.
  MidiValue1->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,4}")), MidiValue1));
  XMaskedit1 = new QLineEdit(this);
  XMaskedit1->setObjectName(QStringLiteral("XMaskedit1"));
  XMaskedit1->setMaxLength(3);
  XMaskedit1->setFixedWidth(50);
  XMaskedit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), XMaskedit1));
  XMaskedit1->setToolTip(tr("console function 1..120"));

  Image2 = new QLabel(QStringLiteral("MIDI"), this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setAlignment(Qt::AlignCenter);
  Image2->setFixedSize(64, 64);
  Image2->setStyleSheet(QStringLiteral(
      "QLabel { border: 3px solid #8fb3d9; border-radius: 32px; color: #8fb3d9; font-weight: bold; }"));
  Image2->setToolTip(tr("double click: clear the selected function's key"));
  Image2->installEventFilter(this);

  SaveMidiData = new QPushButton(tr("save"), this);
  SaveMidiData->setObjectName(QStringLiteral("SaveMidiData"));
  LoadMidiData = new QPushButton(tr("load"), this);
  LoadMidiData->setObjectName(QStringLiteral("LoadMidiData"));
  LoadMidiData->hide();  // loading happens at start-up and on a device change

  auto* right = new QGridLayout;
  int r = 0;
  right->addWidget(new QLabel(tr("MIDI device:"), this), r, 0);
  right->addWidget(Label6, r++, 1, 1, 3);
  right->addWidget(ComboMidiDevice, r++, 0, 1, 4);
  auto* scanRow = new QHBoxLayout;
  scanRow->addWidget(SpeedButton4);
  scanRow->addWidget(SpeedButton6);
  scanRow->addWidget(Panel7);
  scanRow->addStretch(1);
  right->addLayout(scanRow, r++, 0, 1, 4);
  right->addWidget(new QLabel(tr("Function:"), this), r, 0);
  right->addWidget(LabelMidiID, r++, 1, 1, 3);
  right->addWidget(new QLabel(tr("MIDI value:"), this), r, 0);
  right->addWidget(MidiValue1, r, 1);
  right->addWidget(XMaskedit1, r++, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Image2);
  bottom->addWidget(SpeedButton8);
  bottom->addStretch(1);
  bottom->addWidget(LoadMidiData);
  bottom->addWidget(SaveMidiData);
  right->addLayout(bottom, r++, 0, 1, 4);
  right->setRowStretch(r, 1);
  right->setColumnStretch(3, 1);
  auto* row = new QHBoxLayout(this);
  row->addWidget(ListBox2);
  row->addLayout(right, 1);

  // The panel starts in the normal button colour, meaning neither scan nor test is active.
  SetPanel(palette().color(QPalette::Button));
  // The function number box shows only for program entries, via ShowEntry.
  XMaskedit1->hide();

  // currentRowChanged covers keyboard moves. itemClicked also refreshes when the row clicked is
  // already current.
  connect(ListBox2, &QListWidget::currentRowChanged, this, [this](int row) { ShowEntry(row); });
  connect(ListBox2, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { ShowEntry(ListBox2->row(it)); });
  connect(SpeedButton4, &QPushButton::clicked, this, &MidiControlPage::ScanClicked);
  connect(SpeedButton6, &QPushButton::clicked, this, &MidiControlPage::TestClicked);
  connect(SpeedButton8, &QPushButton::clicked, this, &MidiControlPage::ChooseColour);
  connect(ComboMidiDevice, &QComboBox::activated, this, &MidiControlPage::DeviceChanged);
  connect(MidiValue1, &QLineEdit::textEdited, this, &MidiControlPage::ValueEdited);
  connect(XMaskedit1, &QLineEdit::textEdited, this, &MidiControlPage::FunctionEdited);
  connect(SaveMidiData, &QPushButton::clicked, this, &MidiControlPage::SaveMidiMap);

  // Each incoming message is dispatched by LogMessage according to the current Mode().
  input_->onMessage = [this](const MidiEvent& e) { LogMessage(e); };
  input_->onDeviceLost = [this](const std::string& text) {
    // controlOn_ is read before it is cleared, so midiControlLost is emitted only if MIDI control
    // was running when the device vanished.
    const bool wasControl = controlOn_;
    CloseDevs();
    ReleaseScanTest();
    controlOn_ = false;
    // The page stays usable only if MIDI is active and some device is still listed.
    setEnabled(midiActive_ && ComboMidiDevice->count() > 0);
    emit statusText(Q(text));
    if (wasControl) emit midiControlLost();
  };
}

// Closes the input before the members are destroyed. input_ itself is a Qt child of the page.
MidiControlPage::~MidiControlPage() { input_->Close(); }

void MidiControlPage::ApplySettings(const StartSettings& s) {
  midiActive_ = s.MidiActive;
  // The device name and colour are only stored here. InitMidi loads the map for this device name.
  deviceName_ = DecodeSystemName(s.MidiDev);
  cursorColour_ = WinColour(static_cast<unsigned>(s.MidiCol));
}

void MidiControlPage::StoreSettings(StartSettings& s) const {
  s.MidiActive = midiActive_;
  s.MidiDev = EncodeSystemName(deviceName_);
  s.MidiCol = static_cast<std::int32_t>(ToWin(cursorColour_));
}

void MidiControlPage::InitMidi() {
  std::string err;
  // A failed load with an empty error text is silent. A message is shown only when one is given.
  if (!LoadMidiMap(programDir_, deviceName_, core_.map, &err)) {
    if (!err.empty()) Warn(Q(err));
  }
  Label6->setText(Q(deviceName_));
  FillMidiDeviceList();
  // Selecting row 0 fires currentRowChanged, so ShowEntry fills the value box for the first
  // function.
  ListBox2->setCurrentRow(0);
  LabelMidiID->setText(QStringLiteral("- - - - -"));
  // The value box starts as "0000", the first four characters of the literal.
  MidiValue1->setText(QStringLiteral("000000").left(4));
}

int MidiControlPage::Selected() const { return ListBox2->currentRow(); }

// Scan has priority over test, and both have priority over console control.
MidiMode MidiControlPage::Mode() const {
  if (SpeedButton4->isChecked()) return MidiMode::Learn;
  if (SpeedButton6->isChecked()) return MidiMode::Test;
  if (controlOn_) return MidiMode::Control;
  return MidiMode::None;
}

bool MidiControlPage::OpenDevs() {
  // A disabled combo means this page already opened a device: it is disabled after each successful
  // open and enabled again in CloseDevs.
  if (!ComboMidiDevice->isEnabled()) return input_->IsOpen();
  const std::string name = ComboMidiDevice->currentText().toStdString();
  if (!input_->Open(name)) {
    emit statusText(Q(input_->LastError));
    return false;
  }
  // Locks the device choice while the input is open, so the open device cannot be switched under
  // it.
  ComboMidiDevice->setEnabled(false);
  return true;
}

// Besides closing the input, this re-enables scan, test, the device combo and the console's MIDI
// button.
void MidiControlPage::CloseDevs() {
  input_->Close();
  SpeedButton4->setEnabled(true);
  SpeedButton6->setEnabled(true);
  ComboMidiDevice->setEnabled(true);
  // Emits the enable signal even when nothing was open.
  emit consoleMidiButtonEnabled(true);
}

void MidiControlPage::FillMidiDeviceList() {
  const std::vector<std::string> names = listDevices ? listDevices() : std::vector<std::string>{};
  ComboMidiDevice->clear();
  int remembered = -1;
  for (const std::string& n : names) {
    // Records the index of an entry matching the saved name; if several match, the last one is
    // used.
    if (n == deviceName_) remembered = ComboMidiDevice->count();
    ComboMidiDevice->addItem(Q(n));
  }
  if (names.empty()) {
    ComboMidiDevice->setCurrentIndex(-1);
    // With no inputs at all the whole page is disabled, and the console button is turned off
    // through the signals.
    setEnabled(false);
    emit midiAvailable(false);
    emit consoleMidiButtonEnabled(false);
    return;
  }
  // No entry carries the saved name: none is selected, so nothing opens a device unasked.
  ComboMidiDevice->setCurrentIndex(remembered);
  // Devices exist, but the page is usable only while MIDI is active.
  setEnabled(midiActive_);
  emit midiAvailable(true);
  emit consoleMidiButtonEnabled(true);
}

void MidiControlPage::SetMidiActive(bool on) {
  midiActive_ = on;
  // Switching MIDI off always closes the input.
  if (!on) CloseDevs();
  // Switching on still leaves the page disabled when no device is listed.
  setEnabled(on && ComboMidiDevice->count() > 0);
  emit midiActiveChanged(on);
}

void MidiControlPage::SetMidiControlOn(bool on) {
  controlOn_ = on;
  if (on) {
    // If the device cannot open, control is turned off again and reported as lost, so the console
    // button can drop back.
    if (!OpenDevs()) {
      controlOn_ = false;
      emit midiControlLost();
    }
  } else {
    CloseDevs();
  }
  // The page is locked while console control is on, so set-up cannot change the device in use.
  setEnabled(!controlOn_ && midiActive_ && ComboMidiDevice->count() > 0);
}

void MidiControlPage::LogMessage(const MidiEvent& e) {
  const MidiMode mode = Mode();
  if (mode == MidiMode::Learn) CloseDevs();  // one scan learns exactly one message
  // With no activeFunction hook, 0 is passed as the active function.
  const int active = activeFunction ? activeFunction() : 0;
  const MidiOutcome o = core_.LogMessage(e, mode, Selected(), active, console);
  switch (o.kind) {
    // A duplicate key releases scan or test and shows core_'s warning text.
    case MidiOutcome::Kind::Duplicate:
      ReleaseScanTest();
      Warn(Q(o.warning));
      break;
    // After learning, both buttons are released. The entry and its stored hex value are shown.
    case MidiOutcome::Kind::Learned:
      ReleaseScanTest();
      ShowEntry(o.entry);
      // Runs after ShowEntry so the box holds the map's ValueHex for the learned entry.
      MidiValue1->setText(Q(core_.map[static_cast<std::size_t>(o.entry)].ValueHex));
      break;
    // In test mode the list jumps to the entry the message matched.
    case MidiOutcome::Kind::Tested:
      ListBox2->setCurrentRow(o.entry);
      ShowEntry(o.entry);
      break;
    // No entry matched: the labels show placeholders.
    case MidiOutcome::Kind::NotFound:
      LabelMidiID->setText(QStringLiteral("- - - -"));
      MidiValue1->setText(QStringLiteral("0000"));
      break;
    default:
      break;
  }
}

void MidiControlPage::ShowEntry(int index) {
  // Rejects -1 (no selection) and indices past the map.
  if (index < 0 || index >= kMidiFunctions) return;
  const MidiMapEntry& m = core_.map[static_cast<std::size_t>(index)];
  MidiValue1->setText(Q(MidiEntryValueText(m)));
  LabelMidiID->setText(ListBox2->item(index)->text());
  // The function box appears only for program entries and is filled with that entry's Value4.
  XMaskedit1->setVisible(IsMidiProgramEntry(index));
  if (IsMidiProgramEntry(index)) XMaskedit1->setText(QString::number(m.Value4));
}

void MidiControlPage::ScanClicked(bool down) { ScanTestClicked(SpeedButton4, SpeedButton6, kScanColour, down); }

void MidiControlPage::TestClicked(bool down) { ScanTestClicked(SpeedButton6, SpeedButton4, kTestColour, down); }

// Scan and test are one group: at most one is down, and while one is the other is disabled.
void MidiControlPage::ScanTestClicked(QPushButton* self, QPushButton* other, const QColor& colour, bool down) {
  // Releasing the held button restores the panel colour. CloseDevs re-enables both buttons.
  if (!down) {
    SetPanel(palette().color(QPalette::Button));
    CloseDevs();
    return;
  }
  // Unchecking the other button first keeps at most one of the two down.
  other->setChecked(false);
  // If no device opens, the pressed button pops back up and nothing else changes.
  if (!OpenDevs()) {
    self->setChecked(false);
    return;
  }
  // While one is held the other is disabled and the console's MIDI button is off.
  other->setEnabled(false);
  emit consoleMidiButtonEnabled(false);
  SetPanel(colour);
}

// setChecked does not emit clicked, so ScanTestClicked does not run and the input's open state is
// left as is.
void MidiControlPage::ReleaseScanTest() {
  SpeedButton4->setChecked(false);
  SpeedButton6->setChecked(false);
  SetPanel(palette().color(QPalette::Button));
}

void MidiControlPage::DeviceChanged(int row) {
  // -1 arrives when the combo is empty.
  if (row < 0) return;
  // Closing comes first so no message from the old device reaches the new map.
  CloseDevs();
  deviceName_ = ComboMidiDevice->itemText(row).toStdString();
  Label6->setText(Q(deviceName_));
  std::string err;
  if (!LoadMidiMap(programDir_, deviceName_, core_.map, &err) && !err.empty()) Warn(Q(err));
  ShowEntry(Selected());
}

void MidiControlPage::ValueEdited(const QString& text) {
  const int i = Selected();
  if (i < 0) return;
  const QString upper = text.toUpper();
  // Rewriting with setText does not emit textEdited, so this cannot recurse. The cursor is put
  // back where the user typed.
  if (upper != text) {
    const int pos = MidiValue1->cursorPosition();
    MidiValue1->setText(upper);
    MidiValue1->setCursorPosition(pos);
  }
  // The entry is updated on every keystroke, including partial values.
  ApplyMidiValueText(core_.map[static_cast<std::size_t>(i)], upper.toStdString());
}

void MidiControlPage::FunctionEdited(const QString& text) {
  const int i = Selected();
  bool ok = false;
  // Text that is not a number, such as an empty box, leaves Value4 as it was.
  const int v = text.toInt(&ok);
  if (i >= 0 && ok) core_.map[static_cast<std::size_t>(i)].Value4 = v;
}

void MidiControlPage::ClearSelected() {
  const int i = Selected();
  if (i < 0) return;
  core_.ClearEntry(i);
  ShowEntry(i);
}

void MidiControlPage::ChooseColour() {
  // The colour stays unchanged when the hook returns nothing or the dialog is cancelled, which
  // returns an invalid colour.
  std::optional<QColor> c;
  if (colourDialogHook) {
    c = colourDialogHook(cursorColour_);
  } else {
    const QColor picked = QColorDialog::getColor(cursorColour_, this, tr("set show Color"));
    if (picked.isValid()) c = picked;
  }
  if (!c) return;
  cursorColour_ = *c;
  emit cursorColourChanged(cursorColour_);
}

void MidiControlPage::SaveMidiMap() {
  std::string err;
  // The settings file is written only after the map was saved.
  if (!vdj::SaveMidiMap(programDir_, deviceName_, core_.map, &err)) {
    Warn(tr("The MIDI mapping could not be saved:") + QLatin1Char('\n') + Q(err));
    return;
  }
  if (!StoreMidiActive(settingsFile_, midiActive_, &err))
    Warn(tr("The settings could not be saved:") + QLatin1Char('\n') + Q(err));
}

void MidiControlPage::Warn(const QString& text) {
  // When warnHook is set it receives every warning instead of a message box.
  if (warnHook) warnHook(text);
  else QMessageBox::warning(this, QStringLiteral("+ + + + +"), text);
}

void MidiControlPage::SetPanel(const QColor& c) {
  // Only the Window role is changed; Panel7's other palette roles stay as they are.
  QPalette p = Panel7->palette();
  p.setColor(QPalette::Window, c);
  Panel7->setPalette(p);
}

bool MidiControlPage::eventFilter(QObject* o, QEvent* e) {
  // A double click on the MIDI picture clears the selected function's key and consumes the event.
  if (o == Image2 && e->type() == QEvent::MouseButtonDblClick) {
    ClearSelected();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

}  // namespace vdj
