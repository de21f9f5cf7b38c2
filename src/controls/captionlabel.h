#pragma once
// What the data-aware editors share about their caption: the label (EditLabel), its position
// and its spacing. An editor class derives from its Qt widget first and from this second, and
// passes itself to the constructor; every editor starts with lpAbove and a spacing of 3.
#include <QPointer>

#include "controls/boundlabel.h"

namespace kelpo {

class TCaptionLabel {
 public:
  explicit TCaptionLabel(QWidget* editor);
  // Frees the label unless it went first (with the parent).
  virtual ~TCaptionLabel();
  TCaptionLabel(const TCaptionLabel&) = delete;
  TCaptionLabel& operator=(const TCaptionLabel&) = delete;

  // The caption label; nullptr once it has been destroyed.
  TBoundLabel* EditLabel() const { return FEditLabel; }
  TLabelPosition LabelPosition() const { return FLabelPosition; }
  // Stores the position and places the label (nothing more without a label).
  void SetLabelPosition(TLabelPosition value);
  int LabelSpacing() const { return FLabelSpacing; }
  void SetLabelSpacing(int value);

 private:
  QPointer<TBoundLabel> FEditLabel;
  TLabelPosition FLabelPosition = lpAbove;
  int FLabelSpacing = 3;
};

}  // namespace kelpo
