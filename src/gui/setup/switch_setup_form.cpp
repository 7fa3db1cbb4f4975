// The switch channel set-up window over the core's four working records.
#include "gui/setup/switch_setup_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gui/console/konsole1_form.h"
#include "gui/widgets/dip_address.h"
#include "storage/text_1252.h"

namespace vdj {

// Each edit goes into core_ as it happens. Listeners are told only after "OK" has called core_.Ok.
TSwitchSetupForm::TSwitchSetupForm(Show& show, QWidget* parent) : SetupDialog(parent), show_(show), core_(show) {
  setObjectName(QStringLiteral("TSwitchSetupForm"));
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(12, 10, 12, 10);
  top->setSpacing(8);

  auto* head = new QHBoxLayout;
  head->addWidget(SetupCaption(tr("Switch"), this));
  // There is one button per switch, stored at index k-1. Each lambda captures its own k, selects
  // that record in the core, and then reloads every widget from it.
  for (int k = 1; k <= kSwitches; ++k) {
    // The Latin-1 buffer lives only during this call, and the object name is copied into a QString
    // inside SetupButton.
    QPushButton* b = SetupButton(QStringLiteral("SwitchButton%1").arg(k).toLatin1().constData(), QString::number(k), this);
    b->setFixedWidth(36);
    buttons_[static_cast<std::size_t>(k - 1)] = b;
    head->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, k] {
      core_.Select(k);
      ShowChannel();
    });
  }
  head->addStretch();
  top->addLayout(head);

  edit1_ = new QLineEdit(QStringLiteral("Switch"), this);
  edit1_->setObjectName(QStringLiteral("Edit1"));
  edit1_->setMinimumWidth(260);
  top->addWidget(edit1_);
  // textEdited fires only when the user types, not on the setText in ShowChannel, so loading a
  // channel never writes its name back. The text is stored in code page 1252.
  connect(edit1_, &QLineEdit::textEdited, this, [this](const QString& t) { core_.SetName(Utf8ToCp1252(t.toStdString())); });

  // Both DIP clicks go straight to the core; dip_ is not set here because the picture follows the
  // same rule itself.
  dip_ = AddDipRow(top, tr("DMX-address"), this, [this](int k) { core_.Dip(k); }, [this](int delta) { core_.Arrow(delta); });

  auto* grid = new QGridLayout;
  grid->addWidget(SetupCaption(tr("Off Value"), this), 0, 0);
  scrollBar1_ = new QScrollBar(Qt::Horizontal, this);
  scrollBar1_->setObjectName(QStringLiteral("ScrollBar1"));
  // The range 0..255 matches the off value that ShowChannel loads from the record.
  scrollBar1_->setRange(0, 255);
  scrollBar1_->setPageStep(16);
  scrollBar1_->setMinimumWidth(200);
  valueLabel1_ = SetupValueLabel("ValueLabel1", this);
  grid->addWidget(scrollBar1_, 0, 1);
  grid->addWidget(valueLabel1_, 0, 2);
  grid->addWidget(SetupCaption(tr("On Value"), this), 1, 0);
  scrollBar2_ = new QScrollBar(Qt::Horizontal, this);
  scrollBar2_->setObjectName(QStringLiteral("ScrollBar2"));
  scrollBar2_->setRange(0, 255);
  scrollBar2_->setPageStep(16);
  valueLabel2_ = SetupValueLabel("ValueLabel2", this);
  grid->addWidget(scrollBar2_, 1, 1);
  grid->addWidget(valueLabel2_, 1, 2);
  top->addLayout(grid);
  // valueChanged also fires on setValue, which is why ShowChannel blocks these signals while
  // loading.
  connect(scrollBar1_, &QScrollBar::valueChanged, this, [this](int v) {
    core_.SetOffValue(v);
    valueLabel1_->setText(ThreeDigitText(v));
  });
  connect(scrollBar2_, &QScrollBar::valueChanged, this, [this](int v) {
    core_.SetOnValue(v);
    valueLabel2_->setText(ThreeDigitText(v));
  });

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  buttonOk_ = SetupButton("ButtonOk", QStringLiteral("OK"), this);
  buttonOk_->setMinimumWidth(80);
  bottom->addWidget(buttonOk_);
  top->addLayout(bottom);
  // The core is committed first, so the console hints and the channel overview read the new values
  // before the window closes.
  connect(buttonOk_, &QPushButton::clicked, this, [this] {
    core_.Ok();
    emit switchesChanged();
    emit channelOverviewChanged();
    accept();
  });
  // The window starts on channel 1, so its widgets hold real values before the first open.
  Activate(1);
}

void TSwitchSetupForm::Activate(int k) {
  // The index is set before core_.Activate, so the core works on channel k.
  core_.SwitchSetupIndex = k;
  core_.Activate();
  ShowChannel();
}

void TSwitchSetupForm::AttachToConsole(TKonsole1Form& console) {
  // The hook is replaced on each call, and it captures this, so the console uses this window for
  // as long as the hook stays set.
  console.controls().hooks.openSwitchSetup = [this](int k) {
    Activate(k);
    OpenModal();
  };
  // UniqueConnection keeps the refresh from running twice if the same console is attached again.
  connect(this, &TSwitchSetupForm::switchesChanged, &console, &TKonsole1Form::RefreshSwitchHints, Qt::UniqueConnection);
}

void TSwitchSetupForm::ShowChannel() {
  // Only the button of the current channel is highlighted; the other three are drawn normal.
  for (int k = 1; k <= kSwitches; ++k) SetHighlighted(buttons_[static_cast<std::size_t>(k - 1)], k == core_.SwitchSetupIndex);
  const SwitchChannel& s = core_.Current();
  dip_->setAddress(s.DmxChannel);
  edit1_->setText(QString::fromStdString(Cp1252ToUtf8(s.Name.str())));
  // The blockers stop setValue from calling SetOffValue and SetOnValue, and they last until the
  // function returns. The labels are set by hand because the handlers that would set them are
  // blocked.
  const QSignalBlocker b1(scrollBar1_);
  const QSignalBlocker b2(scrollBar2_);
  scrollBar1_->setValue(s.OffValue);
  scrollBar2_->setValue(s.OnValue);
  valueLabel1_->setText(ThreeDigitText(s.OffValue));
  valueLabel2_->setText(ThreeDigitText(s.OnValue));
}

}  // namespace vdj
