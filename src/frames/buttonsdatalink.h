#pragma once
// Brings a frame's buttons up to date (UpdateButtons) on every change of its data source while
// the frame is visible; a hidden frame catches up when it is shown again.
#include "frames/baseframe.h"
#include "platform/db/datalink.h"

namespace kelpo {

class TButtonsDataLink : public db::DataLink {
 public:
  explicit TButtonsDataLink(TBaseFrame& frame) : frame_(frame) {}
  void Opened() override { changed(); }
  void Closed() override { changed(); }
  void Scrolled(int) override { changed(); }
  void RecordChanged() override { changed(); }
  void FieldChanged(db::Field&) override { changed(); }
  void StateChanged() override { changed(); }
  void UpdateData() override { changed(); }
  void DataSetChanged() override { changed(); }

 private:
  void changed() {
    if (frame_.isVisible()) frame_.UpdateButtons();
  }
  TBaseFrame& frame_;
};

}  // namespace kelpo
