#pragma once
// Holds back a dataset's bound controls for a scope, also when the work in it throws.
#include "platform/db/dataset.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

class ControlsOff {
 public:
  explicit ControlsOff(db::Dataset& ds) : ds_(ds) { ds_.DisableControls(); }
  // The controls are let go first; an error of a control catching up is shown, never thrown
  // out of a destructor.
  ~ControlsOff() {
    try {
      ds_.EnableControls();
    } catch (...) {
      KelpoApplication::ShowCurrentException();
    }
  }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

 private:
  db::Dataset& ds_;
};

}  // namespace kelpo
