// The PAR channel set-up window: the core keeps the working copy, the fader strip shows it.
#include "gui/setup/pars_setup_form.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/console/fader_form.h"
#include "gui/widgets/dip_address.h"
#include "gui/widgets/led_button.h"
#include "storage/text_1252.h"

namespace vdj {

// core_ holds the working copy of the PAR channel; the form only shows it and forwards input to
// it.
TParsSetupForm::TParsSetupForm(Show& show, QWidget* parent) : SetupDialog(parent), show_(show), core_(show) {
  setObjectName(QStringLiteral("TParsSetupForm"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(12, 10, 12, 10);
  top->setSpacing(8);

  channelGroupLabel_ = SetupCaption({}, this);
  channelGroupLabel_->setObjectName(QStringLiteral("Channel_Group_Label"));
  top->addWidget(channelGroupLabel_);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(SetupCaption(tr("Name:"), this));
  edit1_ = new QLineEdit(QStringLiteral("My Par's "), this);
  edit1_->setObjectName(QStringLiteral("Edit1"));
  nameRow->addWidget(edit1_, 1);
  top->addLayout(nameRow);

  auto* picRow = new QHBoxLayout;
  xButtonLed1_ = new LedButton(QStringLiteral("<"), this);
  xButtonLed1_->setObjectName(QStringLiteral("XButtonLED1"));
  xButtonLed2_ = new LedButton(QStringLiteral(">"), this);
  xButtonLed2_->setObjectName(QStringLiteral("XButtonLED2"));
  image1_ = new QLabel(this);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setFixedSize(56, 56);
  image1_->setAlignment(Qt::AlignCenter);
  image1_->setProperty("class", "panel");
  picRow->addStretch();
  picRow->addWidget(xButtonLed1_);
  picRow->addWidget(image1_);
  picRow->addWidget(xButtonLed2_);
  picRow->addStretch();
  top->addLayout(picRow);

  // DIP switch presses go to core_.Dip(k) and arrow steps to core_.Arrow(delta). The returned
  // widget only displays the address through ShowAddress.
  dip_ = AddDipRow(top, tr("DMX-address"), this, [this](int k) { core_.Dip(k); }, [this](int delta) { core_.Arrow(delta); });

  top->addWidget(SetupCaption(tr("Group:"), this));
  auto* groupGrid = new QGridLayout;
  auto* buttons = new QButtonGroup(this);
  const char* captions[] = {"1. group", "2. group", "3. group", "4.     free"};
  // The button ids 1..4 are the tags passed to core_.Group and match groups_[k - 1]. They are laid
  // out two by two, so k = 3 goes to row 1, column 0.
  for (int k = 1; k <= 4; ++k) {
    auto* r = new QRadioButton(QString::fromLatin1(captions[k - 1]), this);
    r->setObjectName(QStringLiteral("GoupCheckBox%1").arg(k));
    buttons->addButton(r, k);
    groupGrid->addWidget(r, (k - 1) / 2, (k - 1) % 2);
    groups_[static_cast<std::size_t>(k - 1)] = r;
  }
  top->addLayout(groupGrid);

  auto* bottom = new QHBoxLayout;
  clear_ = SetupButton("XButtonLED4", QStringLiteral("X"), this);
  save_ = SetupButton("ButtonStepUpDown", QStringLiteral("save"), this);
  exit_ = SetupButton("XButtonLED3", QStringLiteral("exit"), this);
  bottom->addWidget(clear_);
  bottom->addStretch();
  bottom->addWidget(save_);
  bottom->addWidget(exit_);
  top->addLayout(bottom);

  // The core's callbacks reach the fader strip only once SetFaderForm has set fader_; before that
  // they do nothing.
  core_.previewStrip = [this](int n, int address, int group, int type) {
    if (fader_) fader_->PreviewStrip(n, address, group, type);
  };
  core_.refreshStrips = [this] {
    if (fader_) fader_->RefreshStrips();
  };
  core_.channelOverviewChanged = [this] { emit channelOverviewChanged(); };

  // textEdited fires only on typing, not on ShowName's setText, so reloading the field does not
  // write back. The text is stored in CP1252.
  connect(edit1_, &QLineEdit::textEdited, this, [this](const QString& t) { core_.NameText = Utf8ToCp1252(t.toStdString()); });
  connect(xButtonLed1_, &LedButton::pressedWith, this, [this] {
    core_.TypeDown();
    ShowPicture();
  });
  connect(xButtonLed2_, &LedButton::pressedWith, this, [this] {
    core_.TypeUp();
    ShowPicture();
  });
  connect(buttons, &QButtonGroup::idClicked, this, [this](int tag) { core_.Group(tag); });
  // Clear resets the working copy, so all four views are redrawn from it.
  connect(clear_, &QPushButton::clicked, this, [this] {
    core_.Clear();
    ShowPicture();
    ShowAddress();
    ShowName();
    ShowGroup();
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    // The channel caption is reread after Save so it shows the saved state before the window
    // closes.
    core_.Save();
    channelGroupLabel_->setText(QString::fromStdString(core_.ChannelCaption()));
    accept();
  });
  connect(exit_, &QPushButton::clicked, this, [this] {
    // After core_.Exit() the name field is reloaded from core_.NameText.
    core_.Exit();
    ShowName();
    accept();
  });
}

void TParsSetupForm::SetFaderForm(TFaderForm* fader) { fader_ = fader; }

// A request from the fader loads channel n before opening the window modally, so it opens already
// showing that channel.
void TParsSetupForm::AttachToFader(TFaderForm& fader) {
  SetFaderForm(&fader);
  connect(&fader, &TFaderForm::parSetupRequested, this, [this](int n) {
    Open(n);
    OpenModal();
  });
}

// PictureCount tells the core how many types have a picture.
void TParsSetupForm::SetParPictures(const QList<QPixmap>& pictures) {
  pictures_ = pictures;
  core_.PictureCount = static_cast<int>(pictures_.size());
}

// The core loads channel n first, and every view is then refreshed from its working copy.
void TParsSetupForm::Open(int n) {
  core_.Open(n);
  channelGroupLabel_->setText(QString::fromStdString(core_.ChannelCaption()));
  ShowName();
  ShowPicture();
  ShowAddress();
  ShowGroup();
}

void TParsSetupForm::ShowPicture() {
  const int t = core_.WorkType();
  // A type outside the list, or a null picture, shows the type number as text instead. A real
  // picture is scaled to fit 48 by 48 inside the 56-pixel label.
  QPixmap p = t >= 0 && t < pictures_.size() ? pictures_[t] : QPixmap();
  image1_->setPixmap(p.isNull() ? QPixmap() : p.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  image1_->setText(p.isNull() ? QString::number(t) : QString());
}

void TParsSetupForm::ShowAddress() { dip_->setAddress(core_.WorkAddress()); }

// CheckedGroup is expected to be 1..4, since it indexes groups_ at one less.
void TParsSetupForm::ShowGroup() { groups_[static_cast<std::size_t>(core_.CheckedGroup() - 1)]->setChecked(true); }

void TParsSetupForm::ShowName() { edit1_->setText(QString::fromStdString(Cp1252ToUtf8(core_.NameText))); }

}  // namespace vdj
