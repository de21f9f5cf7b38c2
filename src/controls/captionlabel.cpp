/*
 * Creates the editor's bound label with the default position and spacing and forwards changes to
 * it; the QPointer lets each call skip a destroyed label.
 */
#include "controls/captionlabel.h"

namespace kelpo {

TCaptionLabel::TCaptionLabel(QWidget* editor) : FEditLabel(new TBoundLabel(editor)) {
  FEditLabel->SetPosition(FLabelPosition);
  FEditLabel->SetSpacing(FLabelSpacing);
}

TCaptionLabel::~TCaptionLabel() { delete FEditLabel.data(); }

void TCaptionLabel::SetLabelPosition(TLabelPosition value) {
  FLabelPosition = value;
  if (FEditLabel) FEditLabel->SetPosition(value);
}

void TCaptionLabel::SetLabelSpacing(int value) {
  FLabelSpacing = value;
  if (FEditLabel) FEditLabel->SetSpacing(value);
}

}  // namespace kelpo
