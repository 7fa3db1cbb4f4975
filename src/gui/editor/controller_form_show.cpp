// The controller window's side that other windows call and that redraws the slot from the show tables.
#include "gui/editor/controller_form.h"
#include "gui/editor/controller_form_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "gui/devices/fixture_browser.h"
#include "gui/devices/new_device_dialog.h"
#include "gui/widgets/cross_hair_panel.h"
#include "gui/widgets/dip_address.h"
#include "gui/widgets/led_button.h"
#include "platform/high_res_timer.h"
#include "storage/device_file.h"
#include "storage/text_1252.h"

namespace vdj {

// ---- operations other windows call ----

void TControllerForm::FormStartup() {
  // The combo lists slots from index 0 while CurrentDevice counts from 1, so slot 5 is row 4.
  combo_->setCurrentIndex(show_.Devices.CurrentDevice - 1);
  // The zoom labels show 130 minus the slider value, so this minimum of 30 caps the shown zoom at
  // 100.
  zoomX_->setMinimum(30);
  zoomY_->setMinimum(30);
  ShowDevice();
  // The marker's place (the centre at first) sets the Tilt/Pan channels.
  if (markerVisible_) {
    // The marker's place comes from the panel's current size, so the panel must already be laid
    // out; the channels take it only when the core reports the cross-hair usable.
    const CrossHairGeometry g{cross_->width(), cross_->height()};
    int left = 0, top = 0;
    CrossHairPress(g, false, 0, 0, left, top);
    cross_->marker = {left, top};
    if (core_.CrossHairUsable()) core_.ApplyCrossHair(CrossHairX(g, left, true), CrossHairY(g, top));
    ShowChannelValues();
  }
  // The clock starts last: each tick redraws through AfterCore, which reads the widgets that
  // ShowDevice has just filled for this slot.
  clockTimer_->setEnabled(true);
}

void TControllerForm::ShowDevice() {
  // With signals blocked, rebuilding the list and setting the row emit no index change to whatever
  // handles the combo.
  combo_->blockSignals(true);
  combo_->clear();
  // The combo gets one row per slot 1..kDeviceSlots, and the clamp below keeps the row inside its
  // 32 entries.
  for (int d = 1; d <= kDeviceSlots; ++d) combo_->addItem(FromCp(show_.Project().DeviceSlots[d].DeviceName.str()));
  combo_->setCurrentIndex(std::clamp(show_.Devices.CurrentDevice - 1, 0, 31));
  combo_->blockSignals(false);
  // The core is prepared first because Slot(), Def(), HasTilt, HasPan and HasDimmer below are read
  // from it.
  core_.PrepareShowDevice();
  const DeviceSlot& slot = core_.Slot();
  // A DmxStart of 0 counts as unpatched in ShowDeviceButtons; the clamp keeps the switches within
  // 0..512.
  dip_->setAddress(std::clamp(slot.DmxStart, 0, 512));
  devMan_->setLedOn(slot.Running);
  ShowMenus();
  // Device picture.
  QPixmap pic;
  // An empty picture, or bytes that fail to decode, leave a null pixmap, which clears the image.
  if (!core_.Def().Picture.empty())
    pic.loadFromData(core_.Def().Picture.data(), static_cast<uint>(core_.Def().Picture.size()));
  deviceImage_->setPixmap(pic.isNull() ? QPixmap() : pic.scaled(68, 74, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  // Channel pictures of this device.
  pictures_.clear();
  // A channel picture that fails to decode is still pushed as a null pixmap, so each
  // Channel(c).Picture index keeps pointing at its own entry.
  for (const auto& bmp : core_.Def().ChannelPictures) {
    QPixmap p;
    p.loadFromData(bmp.data(), static_cast<uint>(bmp.size()));
    pictures_.push_back(p);
  }
  // Set before ShowBeatMode, which copies it to the cross-hair and enables the panel only for a
  // device with Tilt or Pan.
  markerVisible_ = core_.HasTilt || core_.HasPan;
  ShowStrips();
  zoomX_->setEnabled(core_.HasTilt);
  xAxis_->setEnabled(core_.HasTilt);
  zoomY_->setEnabled(core_.HasPan);
  yAxis_->setEnabled(core_.HasPan);
  // Blocked, so loading the stored axis flags does not run their change handlers.
  xAxis_->blockSignals(true);
  yAxis_->blockSignals(true);
  xAxis_->setChecked(show_.Devices.XAxisFlag[core_.Cur()]);
  yAxis_->setChecked(show_.Devices.YAxisFlag[core_.Cur()]);
  xAxis_->blockSignals(false);
  yAxis_->blockSignals(false);
  // Groups 1..6 draw into swatches_[0..5].
  for (int g = 1; g <= 6; ++g) UpdateSwatch(g);
  ShowDimmer();
  slowMode_->setLedOn(slot.Smooth);
  autoTime_->blockSignals(true);
  autoTime_->setChecked(show_.Devices.AutoTimeFlag[core_.Cur()]);
  autoTime_->blockSignals(false);
  ShowBeatLamps();
  ShowPositionLabels();
  ShowBeatMode();
  ShowSpeed();
  ShowDeviceButtons();
  ShowStoredLook();
}

void TControllerForm::ComboBoxDeviceSelect() { SelectDevice(combo_->currentIndex() + 1); }

void TControllerForm::SelectDevice(int slot) {
  // Every slot change ends program mode; the core's result decides whether the program button is
  // enabled again.
  const bool patched = core_.SelectDevice(slot - 1);
  EndProgramMode(patched ? 1 : 0);
  // Cur() counts from 1, so the combo row is one less.
  combo_->setCurrentIndex(core_.Cur() - 1);
  ShowDevice();
}

void TControllerForm::ShowLiveValue(int channel, int position) {
  // Strip k is the channel minus the page offset: with offset 20, channel 23 lands on strip 3,
  // sliders_[2]; a channel off the page moves no slider.
  const int k = channel - core_.ChannelPageOffset;
  if (k >= 1 && k <= kStrips) {
    if (sliders_[k - 1]->level() == 255 - position) return;
    sliders_[k - 1]->setLevel(255 - position);
  }
  const int f = core_.FunctionCode(channel);
  const bool position16 = core_.LiveValue(channel, position);
  // Function codes 11..34 fall into six groups of four: code 11 gives group 1, code 19 gives
  // (8/4)+1 = 3, and code 34 gives 6.
  if (f >= 11 && f <= 34) UpdateSwatch((f - 11) / 4 + 1);
  // The core's result says whether this channel is a position channel that moves the marker.
  if (position16) PlaceMarkerFromChannel(channel);
}

void TControllerForm::EndProgramMode(int enableProgButton) {
  ProgMode(false);
  // Only 1 enables the button; any other value disables it.
  progButton_->setEnabled(enableProgButton == 1);
}

void TControllerForm::EndPatchedProgramMode() { EndProgramMode(core_.SlotPatched() ? 1 : 0); }

// The core returns the tempo digits; ShowTempo also retimes the device clock.
void TControllerForm::SetDeviceTempo(int bpm10) { ShowTempo(core_.SetDeviceTempo(bpm10)); }

void TControllerForm::BeatTick(int bpm10) {
  // The tempo box is redrawn only when the core reports a tempo change, while the rest of the slot
  // redraws on every tick.
  const bool tempo = core_.BeatTick(bpm10);
  if (tempo) ShowTempo(TempoDigits(show_.Devices.DeviceBpm10));
  AfterCore();
}

void TControllerForm::StepOnClock(int source) {
  core_.StepOnClock(source);
  AfterCore();
}

void TControllerForm::ShowChannelValues() {
  // All channels are passed, and SetChannelDisplay drops those off the current page.
  for (int c = 1; c <= kDeviceChannels; ++c) SetChannelDisplay(c, show_.Devices.ChannelTarget[core_.Cur()][c]);
  ShowStoredLook();
}

void TControllerForm::ShowStoredLook() {
  // A stopped device's output never reaches the set values, so marker and swatches show the
  // values themselves; while it runs, its live output takes over from here.
  const int d = core_.Cur();
  // Only the low byte is used: a set value of 0x1A3 places the marker for 0xA3 = 163.
  for (int c = 1; c <= kDeviceChannels; ++c) PlaceMarker(c, show_.Devices.ChannelTarget[d][c] & 0xFF);
  // The core takes the set colours before the swatches are drawn from its group previews.
  core_.TakeSetColours();
  for (int g = 1; g <= 6; ++g) UpdateSwatch(g);
}

void TControllerForm::SetChannelDisplay(int channel, int value) {
  const int k = channel - core_.ChannelPageOffset;
  if (k < 1 || k > kStrips) return;
  sliders_[k - 1]->setValue(value & 0xFF);
  const int d = core_.Cur();
  // In channel mode 2 the label shows the channel's LinkSource instead of its value.
  const int shown = show_.Devices.ChannelMode[d][channel] == 2 ? show_.Project().DeviceSlots[d].ChannelPatch[channel].LinkSource
                                                               : (value & 0xFF);
  slabels_[k - 1]->setText(Three(shown));
}

void TControllerForm::ShowPositionLabels() {
  // Positions are clamped in the core before being shown.
  core_.ClampPositions();
  const DeviceRunState& run = show_.Devices;
  const int d = core_.Cur();
  labelPrg_->setText(Three(run.CurrentProgram[d]));
  labelStep_->setText(Three(run.CurrentStep[d]));
  labelEnd_->setText(Three(run.EndStep[d]));
  // The count shows StepOffset minus 1, so an offset of 1 reads as 0.
  labelCount_->setText(Three(run.StepOffset[d] - 1));
  const DeviceSlot& slot = core_.Slot();
  zoomX_->blockSignals(true);
  zoomY_->blockSignals(true);
  // Without Tilt or Pan a slider rests at its minimum; a range of 80 gives the label 130 - 80 =
  // 50.
  zoomX_->setValue(core_.HasTilt ? slot.TiltRange : zoomX_->minimum());
  zoomY_->setValue(core_.HasPan ? slot.PanRange : zoomY_->minimum());
  zoomX_->blockSignals(false);
  zoomY_->blockSignals(false);
  zoomLabelX_->setText(QString::number(130 - zoomX_->value()));
  zoomLabelY_->setText(QString::number(130 - zoomY_->value()));
}

void TControllerForm::ResetColourPreviews() {
  for (Swatch* s : swatches_) s->setColours(Qt::white, Qt::black);
}

void TControllerForm::RefreshColourPreviews() {
  // Nothing changes when the core reports no colour components.
  if (!core_.RefreshColourComponents()) return;
  for (int g = 1; g <= 6; ++g) {
    // Each group uses four components counted from 1: group 1 reads 1..3 and group 2 reads 5..7 as
    // red, green and blue; the fourth slot of each group is not used here.
    const int k = (g - 1) * 4;
    swatches_[g - 1]->setColours(
        QColor(core_.ColourComponent[k + 1], core_.ColourComponent[k + 2], core_.ColourComponent[k + 3]), Qt::black);
  }
}

void TControllerForm::ImportDevice(const QString& fsPath) {
  core_.ImportDevice(programDir_, fsPath.toStdString(), prompt());
  ShowImported();
}

void TControllerForm::ShowImported() {
  // Program mode ends before the redraw, and the program button follows whether the slot is now
  // patched.
  EndPatchedProgramMode();
  emit deviceButtonsChanged();
  emit patchChanged();
  ShowDevice();
}

void TControllerForm::PatchAt(int address) {
  // Other windows are told of the new patch before this slot is redrawn.
  PatchSlot(core_, address);
  emit deviceButtonsChanged();
  emit patchChanged();
  EndPatchedProgramMode();
  ShowDevice();
}

bool TControllerForm::WriteAndLoadDevice(const DeviceDefinition& def, const std::string& file,
                                         const std::function<bool(const std::string&)>& replace, std::string& error) {
  // A failed write yields a message with the writer's error; the slot is redrawn and true returned
  // only when the device was loaded, so a kept old file gives false with `error` empty.
  const DeviceWriteResult r = vdj::WriteAndLoadDevice(core_, programDir_, def, file, replace, prompt());
  error = r.outcome == DeviceWrite::Failed
              ? tr("The device file could not be written: %1").arg(QString::fromStdString(r.error)).toStdString()
              : std::string();
  if (r.outcome == DeviceWrite::Loaded) ShowImported();
  return r.outcome == DeviceWrite::Loaded;
}

void TControllerForm::OpenFixtureLibrary() {
  TFixtureBrowser b(*this, TFixtureBrowser::DefaultFolders(), TFixtureBrowser::DefaultCacheFile(), this);
  // The wait cursor covers only the library scan and is restored before the modal dialog opens.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  b.LoadLibrary();
  QApplication::restoreOverrideCursor();
  b.exec();
}

void TControllerForm::OpenNewDevice() {
  // The dialog gets this form as its DeviceSlotTarget, through which it reaches the core, the
  // program folder and WriteAndLoadDevice.
  TNewDeviceDialog d(*this, this);
  d.exec();
}

// ---- redraw helpers ----

void TControllerForm::AfterCore() {
  ShowChannelValues();
  ShowPositionLabels();
  ShowBeatLamps();
  // The speed box is left alone while it has focus, so a tick does not overwrite what the user is
  // typing.
  if (!speedEdit_->hasFocus()) ShowSpeed();
}

void TControllerForm::ShowStrips() {
  const int d = core_.Cur();
  const int count = core_.ChannelCount();
  for (int k = 1; k <= kStrips; ++k) {
    const int c = core_.StripChannel(k);
    // Strips past the device's channel count are hidden: 12 channels at offset 0 switch off strips
    // 13..20.
    const bool on = c <= count;
    sliders_[k - 1]->setEnabled(on);
    sliders_[k - 1]->setVisible(on);  // an empty strip shows no knob
    slabels_[k - 1]->setCursor(on ? Qt::UpArrowCursor : Qt::ForbiddenCursor);
    images_[k - 1]->setVisible(on);
    numbers_[k - 1]->setText(on ? QString::number(c) : QString());
    if (on) {
      const QPixmap p = ChannelPixmap(c);
      if (p.isNull()) {
        images_[k - 1]->setPixmap({});
        images_[k - 1]->setText(QString::number(c));
      } else {
        images_[k - 1]->setPixmap(p);
      }
      images_[k - 1]->setToolTip(QString::fromStdString(Cp1252ToUtf8(ChannelEntryName(core_.Def().Channel(c), 0))));
    }
    // A hidden strip gets level -1; a shown one gets its current output rounded to an int.
    sliders_[k - 1]->setLevel(on ? static_cast<int>(std::lround(show_.Devices.ChannelCurrent[d][c])) : -1);
  }
  ShowChannelValues();
  ShowLabelColours();
  pageLeft_->setEnabled(core_.ChannelPageOffset > 0);
  // Paging right needs more channels past the page and room below kMaxPageOffset: 30 channels at
  // offset 0 pass, since 0 + 20 < 30.
  pageRight_->setEnabled(core_.ChannelPageOffset + kStrips < count && core_.ChannelPageOffset < kMaxPageOffset);
  // At offset 20 the label spans channels 21 and 40.
  pageLabel_->setText(QStringLiteral("%1 - %2").arg(Three(core_.ChannelPageOffset + 1), Three(core_.ChannelPageOffset + kStrips)));
}

QPixmap TControllerForm::ChannelPixmap(int c) const {
  const int idx = core_.Def().Channel(c).Picture;
  // A negative or out-of-range index gives a null pixmap, and the strip then shows the channel
  // number instead.
  if (idx < 0 || idx >= static_cast<int>(pictures_.size())) return {};
  return pictures_[static_cast<std::size_t>(idx)];
}

void TControllerForm::ShowLabelColours() {
  const int d = core_.Cur();
  const int count = core_.ChannelCount();
  for (int k = 1; k <= kStrips; ++k) {
    const int c = core_.StripChannel(k);
    if (c > count) {
      slabels_[k - 1]->setStyleSheet(QStringLiteral("background: #1a1c20; color: #555; border-radius: 2px;"));
      continue;
    }
    const LabelColours lc = ModeLabelColours(show_.Devices.ChannelMode[d][c]);
    slabels_[k - 1]->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 2px; font: bold 10px monospace;")
                                       .arg(Win(lc.back).name(), Win(lc.text).name()));
  }
}

void TControllerForm::ShowBeatMode() {
  const int mode = show_.Devices.BeatMode[core_.Cur()];
  const LabelColours c = BeatModeColours(mode);
  beatIn_->setLedColours(Win(c.back), Win(c.text));
  // The LED lights for any beat mode other than 1; only mode 1 makes the cross-hair usable, and it
  // is enabled only when the device also has Tilt or Pan.
  beatIn_->setLedOn(mode != 1);
  cross_->usable = mode == 1;
  cross_->markerVisible = markerVisible_;
  cross_->setEnabled(mode == 1 && markerVisible_);
  cross_->update();
  for (QLabel* img : images_) img->setCursor(mode == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TControllerForm::ShowBeatLamps() {
  // The divider is clamped to 1..6, and its lamp is drawn in its own colours.
  const int divider = std::clamp(core_.Slot().BeatDivider, 1, 6);
  for (int n = 1; n <= 6; ++n) {
    const bool lit = core_.BeatLamp[n] != 0;
    if (n == divider)
      beatLeds_[n - 1]->setColour(lit ? Win(65535) : Win(128));
    else
      beatLeds_[n - 1]->setColour(lit ? Win(65280) : QColor(0x10, 0x3a, 0x18));
  }
}

void TControllerForm::ShowDimmer() {
  const bool on = core_.HasDimmer;
  // A device without a dimmer, or curve 0, shows only the empty frame.
  const int curve = on ? show_.Devices.DimmerCurve[core_.Cur()] : 0;
  QPixmap pm(43, 32);
  pm.fill(QColor(0x10, 0x12, 0x14));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x3a, 0x3f, 0x47));
  p.drawRect(0, 0, 42, 31);
  if (curve > 0) {
    // A picture per curve: 1..15 from strongly late to strongly early.
    const double gamma = std::pow(3.0, (8 - curve) / 7.0);
    QPainterPath path;
    for (int x = 0; x <= 38; ++x) {
      const double y = std::pow(x / 38.0, gamma);
      // The curve runs from x = 2 to 40 and from y = 29 at the bottom up to 3 at the top.
      const QPointF pt(2 + x, 29 - y * 26);
      x == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    p.setPen(QPen(QColor(0xff, 0xc0, 0x20), 1.5));
    p.drawPath(path);
    p.setPen(QColor(0x8f, 0xa3, 0xbf));
    QFont f = p.font();
    f.setPixelSize(8);
    p.setFont(f);
    p.drawText(QRect(24, 1, 17, 10), Qt::AlignRight, QString::number(curve));
  }
  // The painter is ended before the pixmap is handed to the label.
  p.end();
  imageDimm_->setPixmap(pm);
  imageDimm_->setEnabled(on);
  dimmUp_->setEnabled(on);
  dimmDown_->setEnabled(on);
}

void TControllerForm::ShowSpeed() { speedEdit_->setText(QString::fromStdString(SpeedText(core_.Slot().Speed))); }

void TControllerForm::ShowAutoBeat() {
  // The blocker restores the box's signals when it goes out of scope.
  const QSignalBlocker quiet(autoBeat_);
  autoBeat_->setChecked(show_.Devices.AutoBeat != 0);
}

QString TControllerForm::TempoShown(const std::string& digits) {
  const QString t = QString::fromStdString(digits);
  // The first three digits come before the point: "1205" is shown as "120.5".
  return t.left(3) + QLatin1Char('.') + t.mid(3);
}

void TControllerForm::ShowTempo(const std::string& digits) {
  // Every tempo change reaches a running clock at once, counted from its last step.
  if (clockTimer_) clockTimer_->setInterval(core_.ClockInterval());
  tempoEdit_->setText(TempoShown(digits));
}

void TControllerForm::ShowDeviceButtons() {
  for (int i = 0; i < 32; ++i) {
    QPushButton* b = devButtons_[i];
    b->setProperty("current", i + 1 == core_.Cur());
    b->setProperty("patched", show_.Project().DeviceSlots[i + 1].DmxStart != 0);
    // Unpolish and polish make the style sheet match the new "current" and "patched" properties
    // again.
    b->style()->unpolish(b);
    b->style()->polish(b);
  }
}

void TControllerForm::ShowMenus() {
  pasteAction_->setEnabled(core_.Menus.paste);
  appendAction_->setEnabled(core_.Menus.append);
  insStepAction_->setEnabled(core_.Menus.insertStep);
  subStepAction_->setEnabled(core_.Menus.overwriteStep);
  addStepAction_->setEnabled(core_.Menus.addStep);
}

void TControllerForm::UpdateSwatch(int g) {
  swatches_[g - 1]->setColours(Win(core_.GroupPreview(g)), Qt::black);
}

void TControllerForm::PlaceMarkerFromChannel(int c) {
  PlaceMarker(c, static_cast<int>(std::lround(show_.Devices.ChannelCurrent[core_.Cur()][c])));
}

void TControllerForm::PlaceMarker(int c, int value) {
  const int f = core_.FunctionCode(c);
  // Only function codes 1 (X) and 2 (Y) move the marker, and only for channels the device has.
  if ((f != 1 && f != 2) || c > core_.ChannelCount()) return;
  const CrossHairGeometry g{cross_->width(), cross_->height()};
  // The value is inverted, so 0 puts the marker at the far end of its axis.
  const int v = 255 - value;
  if (f == 1)
    cross_->marker.setX(MarkerLeftFromValue(g, v));
  else
    cross_->marker.setY(MarkerTopFromValue(g, v));
  cross_->update();
}

void TControllerForm::SliderChanged(int strip, int value) {
  const int c = core_.StripChannel(strip);
  if (!core_.SetChannelFromSlider(c, value)) {
    // When the core refuses the value, the strip is redrawn from the channel's set value.
    SetChannelDisplay(c, show_.Devices.ChannelTarget[core_.Cur()][c]);  // refused: the thumb goes back
    return;
  }
  slabels_[strip - 1]->setText(Three(value));
  PlaceMarkerFromChannel(c);
}

void TControllerForm::ClockTimerTick() {
  // The core returns the next interval on each tick, so the clock follows tempo changes step by
  // step.
  clockTimer_->setInterval(core_.ClockTimerTick());
  AfterCore();
}

void TControllerForm::ProgMode(bool enter) {
  if (enter)
    core_.EnterProgramMode();
  else
    core_.EndProgramMode();
  // The display follows the core's state rather than `enter`, so a mode the core did not enter is
  // not shown as on.
  const bool on = core_.InProgramMode();
  progButton_->setLedOn(on);
  for (Swatch* s : swatches_) s->setEnabled(on);
  for (QWidget* w : std::initializer_list<QWidget*>{editor_, stepNew_, endDown_, endUp_}) w->setEnabled(on);
  labelPrg_->setCursor(on ? Qt::SizeAllCursor : Qt::ForbiddenCursor);
  labelStep_->setCursor(on ? Qt::SizeAllCursor : Qt::ForbiddenCursor);
  // Values, positions and beat mode are redrawn only on entering program mode.
  if (enter) {
    ShowChannelValues();
    ShowPositionLabels();
    ShowBeatMode();
  }
}

}  // namespace vdj
