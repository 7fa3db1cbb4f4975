// PAR channel set-up: a working copy of one slider channel with a live preview on its fader strip.
#pragma once

#include <functional>
#include <string>

#include "model/show.h"

namespace vdj {

// Next PAR picture: "<" (dir -1) wraps 0 to the last picture, ">" (dir +1) the last to 0.
int CycleParType(int type, int dir, int pictureCount);

class ParSetup {
 public:
  explicit ParSetup(Show& show) : show_(show) {}

  // The fader window's strip preview and refresh, and the channel overview rebuild after "save".
  std::function<void(int n, int address, int group, int parType)> previewStrip;
  std::function<void()> refreshStrips;
  std::function<void()> channelOverviewChanged;

  int PictureCount = 0;  // size of the PAR picture list

  void Open(int n);
  void TypeDown() { SetType(CycleParType(workType_, -1, PictureCount)); }
  void TypeUp() { SetType(CycleParType(workType_, +1, PictureCount)); }
  // DIP switch k; true when the sum had to be folded (all switches redrawn, strip previewed).
  bool Dip(int k);
  void Arrow(int delta);
  void Group(int tag);
  void Clear();  // "X"
  void Save();   // "save"
  void Exit();   // "exit"

  // Edit1, as Windows-1252 bytes; the window keeps it in step with the text field.
  std::string NameText;

  int ChannelNumber() const { return n_; }
  std::string ChannelCaption() const { return "Channel " + std::to_string(n_); }
  int WorkAddress() const { return workAddress_; }
  int WorkType() const { return workType_; }
  int WorkGroup() const { return workGroup_; }
  // The radio button shown checked (1..4).
  int CheckedGroup() const { return checkedGroup_; }

 private:
  void SetType(int type);
  void Preview();
  SliderRecord& Record() { return show_.Project().Sliders[static_cast<std::size_t>(n_)]; }

  Show& show_;
  int n_ = 1;
  int workAddress_ = 0, workType_ = 0, workGroup_ = 0;
  int checkedGroup_ = 1;
  int savedAddress_ = 0, savedType_ = 0, savedGroup_ = 0, savedBand_ = 0;
  std::string savedName_;
};

}  // namespace vdj
