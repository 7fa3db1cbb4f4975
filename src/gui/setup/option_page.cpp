// The "Option" set-up page; options act at once and are saved by the exit button.
#include "gui/setup/option_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QNetworkInterface>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/style/colour_schemes.h"
#include "console/remote_control.h"
#include "storage/program_paths.h"

namespace vdj {
namespace {

// Qt has no program-wide tool-tip delay setting; the style answers for it.
class HintDelayStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    // Only the tool-tip wake-up delay is taken from ToolTipTiming; every other hint goes to the
    // wrapped style.
    if (hint == SH_ToolTip_WakeUpDelay) return ToolTipTiming::Instance().DelayMs();
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

}  // namespace

// A function-local static, so it is created on first use and every caller shares the same
// instance.
ToolTipTiming& ToolTipTiming::Instance() {
  static ToolTipTiming timing;
  return timing;
}

// Tenths are turned into milliseconds and negatives into 0; for example 15 becomes 1500 ms. The
// filter and style are installed on the first call made while a QApplication exists. If qApp is
// still null, a later call installs them.
void ToolTipTiming::Apply(bool on, int delayTenths, int holdTenths) {
  on_ = on;
  delayMs_ = std::max(0, delayTenths) * 100;
  holdMs_ = std::max(0, holdTenths) * 100;
  if (!installed_ && qApp) {
    installed_ = true;
    qApp->installEventFilter(this);
    // The proxy wraps a new style created from the current style's name, so the look stays the
    // same while the wake-up delay follows DelayMs().
    qApp->setStyle(new HintDelayStyle(QApplication::style()->name()));
  }
  // Switching tips off also hides a tip that is already showing.
  if (!on_) QToolTip::hideText();
}

// When tips are off, tool-tip events are swallowed, so no tip appears. Without tip text, or with a
// hold of 0 or less, Qt's own handling runs. Otherwise the tip is shown here with holdMs_ as its
// display time and the event is consumed.
bool ToolTipTiming::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::ToolTip) return false;
  if (!on_) return true;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->toolTip().isEmpty() || holdMs_ <= 0) return false;
  const auto* help = static_cast<QHelpEvent*>(e);
  QToolTip::showText(help->globalPos(), w->toolTip(), w, {}, holdMs_);
  return true;
}

// One decimal in the current locale, followed by " S"; for example 15 gives "1.5 S", or "1,5 S" in
// a German locale.
QString HintTimeText(int tenths) { return QLocale().toString(tenths / 10.0, 'f', 1) + QStringLiteral(" S"); }

// Widgets are built and connected first, and ShowSettings runs last with updating_ raised, so
// filling the controls writes nothing back and emits no change signals.
TOptionPage::TOptionPage(SetupSettings& setup, StartSettings& start, ShowOptions& options, QWidget* parent)
    : QWidget(parent), setup_(setup), start_(start), options_(options) {
  setObjectName(QStringLiteral("TabOption"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);

  // Language and tool tips.
  auto* general = new QGroupBox(tr("general"), this);
  auto* g = new QGridLayout(general);
  g->addWidget(new QLabel(tr("language"), general), 0, 0);
  ComboBoxLanguage = new QComboBox(general);
  ComboBoxLanguage->setObjectName(QStringLiteral("ComboBoxLanguage"));
  ComboBoxLanguage->addItems({QStringLiteral("English"), QStringLiteral("German")});
  g->addWidget(ComboBoxLanguage, 0, 1, 1, 2);
  CheckHint = new QCheckBox(tr("show tool info"), general);
  CheckHint->setObjectName(QStringLiteral("CheckHint"));
  g->addWidget(CheckHint, 1, 0, 1, 3);
  // Each slider runs 0..50 in tenths of a second, which is 0.0 to 5.0 s, and the label beside it
  // holds the HintTimeText.
  auto hintBar = [&](const char* name, const QString& caption, int r, QLabel*& label) {
    g->addWidget(new QLabel(caption, general), r, 0);
    auto* bar = new QSlider(Qt::Horizontal, general);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 50);
    g->addWidget(bar, r, 1);
    label = new QLabel(general);
    label->setMinimumWidth(44);
    g->addWidget(label, r, 2);
    return bar;
  };
  TrackBarHint1 = hintBar("TrackBarHint1", tr("delay time"), 2, HintLabel1);
  TrackBarHint2 = hintBar("TrackBarHint2", tr("show time"), 3, HintLabel2);
  ChecDefault = new QCheckBox(tr("set device default or to zero"), general);
  ChecDefault->setObjectName(QStringLiteral("ChecDefault"));
  g->addWidget(ChecDefault, 4, 0, 1, 3);
  CheckBox2 = new QCheckBox(tr("devices synchronically starting"), general);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  g->addWidget(CheckBox2, 5, 0, 1, 3);
  CheckMidi = new QCheckBox(tr("MIDI - Control"), general);
  CheckMidi->setObjectName(QStringLiteral("CheckMidi"));
  g->addWidget(CheckMidi, 6, 0, 1, 3);
  CheckKaleidoscope = new QCheckBox(tr("kaleidoscope aktiv"), general);
  CheckKaleidoscope->setObjectName(QStringLiteral("CheckKaleidoscope"));
  g->addWidget(CheckKaleidoscope, 7, 0, 1, 3);
  row->addWidget(general);

  // Look: colour scheme, knob, display colour, background picture.
  auto* look = new QGroupBox(tr("color scheme controls"), this);
  auto* l = new QGridLayout(look);
  ComboBox1 = new QComboBox(look);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems(SchemeNames());
  l->addWidget(ComboBox1, 0, 0, 1, 2);
  l->addWidget(new QLabel(tr("slide control button"), look), 1, 0);
  CBFader = new QComboBox(look);
  CBFader->setObjectName(QStringLiteral("CBFader"));
  CBFader->addItems(KnobStyleNames());
  l->addWidget(CBFader, 1, 1);
  l->addWidget(new QLabel(tr("display color"), look), 2, 0);
  digiColor = new QComboBox(look);
  digiColor->setObjectName(QStringLiteral("digiColor"));
  digiColor->addItems(DisplayColourNames());
  l->addWidget(digiColor, 2, 1);
  Button3 = new QPushButton(tr("select background picture"), look);
  Button3->setObjectName(QStringLiteral("Button3"));
  l->addWidget(Button3, 3, 0, 1, 2);
  // The four boxes that act where their options are used.
  CheckWindowsPos = new QCheckBox(tr("window position notice"), look);
  CheckWindowsPos->setObjectName(QStringLiteral("CheckWindowsPos"));
  CheckBlack = new QCheckBox(tr("show starts in OFF mode"), look);
  CheckBlack->setObjectName(QStringLiteral("CheckBlack"));
  BlackOutCheck = new QCheckBox(tr("last black out restore"), look);
  BlackOutCheck->setObjectName(QStringLiteral("BlackOutCheck"));
  CheckSwitchStandBy = new QCheckBox(tr("switch remain active in standby"), look);
  CheckSwitchStandBy->setObjectName(QStringLiteral("CheckSwitchStandBy"));
  l->addWidget(CheckWindowsPos, 4, 0, 1, 2);
  l->addWidget(CheckBlack, 5, 0, 1, 2);
  l->addWidget(BlackOutCheck, 6, 0, 1, 2);
  l->addWidget(CheckSwitchStandBy, 7, 0, 1, 2);
  row->addWidget(look);

  // Remote page for a phone and OSC input; both off until switched on here.
  auto* remote = new QGroupBox(tr("remote control"), this);
  auto* r = new QGridLayout(remote);
  CheckRemote = new QCheckBox(tr("remote page"), remote);
  CheckRemote->setToolTip(tr("a page for phones on the local network, at the port beside"));
  CheckRemote->setObjectName(QStringLiteral("CheckRemote"));
  r->addWidget(CheckRemote, 0, 0);
  // Ports are limited to 1024..65535 by the spin boxes themselves.
  auto portBox = [remote](const char* name) {
    auto* box = new QSpinBox(remote);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(1024, 65535);
    return box;
  };
  RemotePort = portBox("RemotePort");
  r->addWidget(RemotePort, 0, 1);
  RemotePinLabel = new QLabel(remote);
  RemotePinLabel->setObjectName(QStringLiteral("RemotePinLabel"));
  RemotePinLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  r->addWidget(RemotePinLabel, 1, 0);
  RemoteNewPin = new QPushButton(tr("new PIN"), remote);
  RemoteNewPin->setObjectName(QStringLiteral("RemoteNewPin"));
  RemoteNewPin->setToolTip(tr("make a new PIN; every phone must log in with it"));
  RemoteEndSessions = new QPushButton(tr("end all sessions"), remote);
  RemoteEndSessions->setObjectName(QStringLiteral("RemoteEndSessions"));
  RemoteEndSessions->setToolTip(tr("log every phone out; the PIN stays"));
  r->addWidget(RemoteNewPin, 1, 1);
  CheckRemoteAnyNet = new QCheckBox(tr("any network"), remote);
  CheckRemoteAnyNet->setToolTip(tr("also serve addresses outside the local network"));
  CheckRemoteAnyNet->setObjectName(QStringLiteral("CheckRemoteAnyNet"));
  r->addWidget(CheckRemoteAnyNet, 2, 0);
  r->addWidget(RemoteEndSessions, 2, 1);
  CheckOsc = new QCheckBox(tr("OSC input"), remote);
  CheckOsc->setToolTip(tr("OSC messages over UDP at the port beside"));
  CheckOsc->setObjectName(QStringLiteral("CheckOsc"));
  r->addWidget(CheckOsc, 3, 0);
  OscPort = portBox("OscPort");
  r->addWidget(OscPort, 3, 1);
  OscListen = new QComboBox(remote);
  OscListen->setObjectName(QStringLiteral("OscListen"));
  OscListen->setToolTip(tr("where OSC is received: all interfaces, or one address of this machine"));
  r->addWidget(OscListen, 4, 0, 1, 2);
  OscAllowed = new QLineEdit(remote);
  OscAllowed->setObjectName(QStringLiteral("OscAllowed"));
  OscAllowed->setPlaceholderText(tr("any local sender"));
  OscAllowed->setToolTip(tr("only these senders may send OSC, e.g. 192.168.1.20, 10.0.0.0/24; empty: the local network"));
  r->addWidget(OscAllowed, 5, 0, 1, 2);
  RemoteStatus = new QLabel(remote);
  RemoteStatus->setObjectName(QStringLiteral("RemoteStatus"));
  RemoteStatus->setWordWrap(true);
  RemoteStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  r->addWidget(RemoteStatus, 6, 0, 1, 2);
  r->setRowStretch(7, 1);
  row->addWidget(remote);

  samArea_ = new QVBoxLayout;
  row->addLayout(samArea_);
  pluginArea_ = new QVBoxLayout;
  row->addLayout(pluginArea_, 1);

  // The default picker is a file dialog, which returns an empty string when cancelled; Button3's
  // handler then does nothing.
  pickBackground = [this](const QString& folder) {
    return QFileDialog::getOpenFileName(this, tr("select background picture"), folder,
                                        tr("Pictures (*.bmp *.png *.jpg *.jpeg)"));
  };

  // Combo rows 0 and 1 become Language 1 and 2. A negative index, as seen while the combo is
  // empty, is ignored.
  connect(ComboBoxLanguage, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (updating_ || index < 0) return;
    start_.Language = index + 1;
    emit languageChanged(start_.Language);
  });
  // Any of the three hint controls stores and reapplies all three values together, then refreshes
  // the time labels.
  auto hints = [this] {
    if (updating_) return;
    setup_.ShowHint = CheckHint->isChecked();
    setup_.ShowHintDelay = TrackBarHint1->value();
    setup_.ShowHintHold = TrackBarHint2->value();
    ToolTipTiming::Instance().Apply(setup_.ShowHint, setup_.ShowHintDelay, setup_.ShowHintHold);
    ShowHintLabels();
  };
  connect(CheckHint, &QCheckBox::toggled, this, hints);
  connect(TrackBarHint1, &QSlider::valueChanged, this, hints);
  connect(TrackBarHint2, &QSlider::valueChanged, this, hints);
  // Connects a box so that its setter runs only on a real toggle, not while ShowSettings is
  // filling the controls.
  auto option = [this](QCheckBox* box, auto apply) {
    connect(box, &QCheckBox::toggled, this, [this, apply](bool on) {
      if (!updating_) apply(on);
    });
  };
  option(ChecDefault, [this](bool on) { options_.DeviceDefaultsOn = on; });
  option(CheckBox2, [this](bool on) { options_.DevicesSyncStart = on; });
  option(CheckWindowsPos, [this](bool on) { setup_.WindowsSize = on; });
  option(CheckBlack, [this](bool on) { options_.ShowStartsOff = on; });
  option(BlackOutCheck, [this](bool on) { options_.BlackoutRestore = on; });
  option(CheckSwitchStandBy, [this](bool on) { options_.SwitchStandby = on; });
  option(CheckMidi, [this](bool on) {
    start_.MidiActive = on;
    emit midiActiveChanged(on);
  });
  option(CheckKaleidoscope, [this](bool on) {
    start_.Kaleidoscope = on;
    emit kaleidoscopeChanged(on);
  });

  // Reads every remote and OSC control in one pass and emits one remoteChanged. The listen address
  // comes from the item data, which is empty for "all interfaces".
  auto remoteSetting = [this] {
    if (updating_) return;
    setup_.RemoteOn = CheckRemote->isChecked();
    setup_.RemotePort = RemotePort->value();
    setup_.RemoteAnyNet = CheckRemoteAnyNet->isChecked();
    setup_.OscOn = CheckOsc->isChecked();
    setup_.OscPort = OscPort->value();
    setup_.OscListen = OscListen->currentData().toString().toStdString();
    setup_.OscAllowed = OscAllowed->text().trimmed().toStdString();
    emit remoteChanged();
  };
  // activated fires only on a user choice, not when ShowSettings rebuilds the list and sets its
  // index.
  connect(OscListen, &QComboBox::activated, this, remoteSetting);
  connect(OscAllowed, &QLineEdit::editingFinished, this, remoteSetting);
  for (QCheckBox* box : {CheckRemote, CheckRemoteAnyNet, CheckOsc}) connect(box, &QCheckBox::toggled, this, remoteSetting);
  connect(RemoteNewPin, &QPushButton::clicked, this, [this] {
    // As long as the PIN was: a longer PIN written into the settings stays long.
    setup_.RemotePin = NewRemotePin(static_cast<int>(setup_.RemotePin.size()));
    RemotePinLabel->setText(tr("PIN: %1").arg(QString::fromStdString(setup_.RemotePin)));
    emit remoteChanged();
  });
  connect(RemoteEndSessions, &QPushButton::clicked, this, &TOptionPage::remoteSessionsEnded);
  // A port takes effect when the box is left, not at every digit typed.
  for (QSpinBox* box : {RemotePort, OscPort}) connect(box, &QSpinBox::editingFinished, this, remoteSetting);

  // The per-scheme arrays are indexed by scheme + 1, so scheme 0 uses entry 1.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int scheme) {
    if (updating_ || scheme < 0) return;
    setup_.ColorButton = scheme;
    // The scheme brings its own knob, display colour and background.
    updating_ = true;
    CBFader->setCurrentIndex(std::clamp(setup_.FaderButton[static_cast<std::size_t>(scheme + 1)], 0, CBFader->count() - 1));
    digiColor->setCurrentIndex(std::clamp(setup_.DigiColors[static_cast<std::size_t>(scheme + 1)], 0, digiColor->count() - 1));
    updating_ = false;
    setup_.DigiColor = digiColor->currentIndex();
    emit schemeChanged(scheme);
  });
  // The knob choice is stored in the current scheme's slot, so each scheme keeps its own knob.
  connect(CBFader, &QComboBox::currentIndexChanged, this, [this](int style) {
    if (updating_ || style < 0) return;
    setup_.FaderButton[static_cast<std::size_t>(setup_.ColorButton + 1)] = style;
    emit knobStyleChanged(style);
  });
  connect(digiColor, &QComboBox::currentIndexChanged, this, [this](int colour) {
    if (updating_ || colour < 0) return;
    // The display colour is stored both in the scheme's slot and as the active DigiColor that
    // ShowSettings shows.
    setup_.DigiColors[static_cast<std::size_t>(setup_.ColorButton + 1)] = colour;
    setup_.DigiColor = colour;
    emit displayColourChanged(colour);
  });
  connect(Button3, &QPushButton::clicked, this, [this] {
    // The dialog starts in the program's Bin/Texture/ folder. programDir is expected to end with
    // '/'.
    const QString file = pickBackground(programDir + QStringLiteral("Bin/Texture/"));
    if (file.isEmpty()) return;
    // Stored relative, so the folder can move; a picture outside the program folder is shown for this
    // run only and the setting keeps its old entry (settings never name paths outside it).
    if (const auto stored = FsPathToStored(programDir.toStdString(), file.toStdString()))
      setup_.BackgroundImage[static_cast<std::size_t>(setup_.ColorButton + 1)] = *stored;
    // Emitted with the picked path whether or not it could be stored.
    emit backgroundChanged(file);
  });
  ShowSettings();
}

void TOptionPage::ShowSettings() {
  updating_ = true;
  // An out-of-range scheme is clamped and written back, so the scheme+1 slot lookups below and in
  // the handlers stay in bounds.
  setup_.ColorButton = std::clamp(setup_.ColorButton, 0, kColourSchemes - 1);
  // Language 1 or 2 maps to row 0 or 1, and any other stored value is clamped to one of them.
  ComboBoxLanguage->setCurrentIndex(std::clamp(start_.Language, 1, 2) - 1);
  CheckHint->setChecked(setup_.ShowHint);
  TrackBarHint1->setValue(setup_.ShowHintDelay);
  TrackBarHint2->setValue(setup_.ShowHintHold);
  ChecDefault->setChecked(options_.DeviceDefaultsOn);
  CheckBox2->setChecked(options_.DevicesSyncStart);
  ComboBox1->setCurrentIndex(setup_.ColorButton);
  // The knob comes from the scheme's slot, but the display colour below comes from the active
  // DigiColor.
  CBFader->setCurrentIndex(std::clamp(setup_.FaderButton[static_cast<std::size_t>(setup_.ColorButton + 1)], 0, CBFader->count() - 1));
  digiColor->setCurrentIndex(std::clamp(setup_.DigiColor, 0, digiColor->count() - 1));
  CheckWindowsPos->setChecked(setup_.WindowsSize);
  CheckBlack->setChecked(options_.ShowStartsOff);
  BlackOutCheck->setChecked(options_.BlackoutRestore);
  CheckSwitchStandBy->setChecked(options_.SwitchStandby);
  CheckMidi->setChecked(start_.MidiActive);
  CheckKaleidoscope->setChecked(start_.Kaleidoscope);
  // A PIN that fails ValidRemotePin is replaced by a new one before it is shown.
  if (!ValidRemotePin(setup_.RemotePin)) setup_.RemotePin = NewRemotePin();
  CheckRemote->setChecked(setup_.RemoteOn);
  RemotePort->setValue(setup_.RemotePort);
  RemotePinLabel->setText(tr("PIN: %1").arg(QString::fromStdString(setup_.RemotePin)));
  CheckRemoteAnyNet->setChecked(setup_.RemoteAnyNet);
  CheckOsc->setChecked(setup_.OscOn);
  OscPort->setValue(setup_.OscPort);
  // The list is rebuilt on each call. "All interfaces" is always row 0, with empty data, and
  // addresses that carry a scope id are left out.
  OscListen->clear();
  OscListen->addItem(tr("all interfaces"), QString());
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.scopeId().isEmpty()) OscListen->addItem(a.toString(), a.toString());
  const QString listen = QString::fromStdString(setup_.OscListen);
  // A stored address that this machine does not have right now is still listed, so the setting
  // survives being shown.
  if (!listen.isEmpty() && OscListen->findData(listen) < 0) OscListen->addItem(listen, listen);  // not here now: kept
  // If the stored address is not found, findData gives -1 and row 0 ("all interfaces") is
  // selected.
  OscListen->setCurrentIndex(std::max(0, OscListen->findData(listen)));
  OscAllowed->setText(QString::fromStdString(setup_.OscAllowed));
  updating_ = false;
  // Run after updating_ is lowered; no handler updates the hint labels while settings are being
  // loaded.
  ShowHintLabels();
}

void TOptionPage::ShowRemoteStatus(const QString& text) { RemoteStatus->setText(text); }

void TOptionPage::ShowHintLabels() {
  HintLabel1->setText(HintTimeText(TrackBarHint1->value()));
  HintLabel2->setText(HintTimeText(TrackBarHint2->value()));
}

}  // namespace vdj
