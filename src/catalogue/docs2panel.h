#pragma once
// The field panel of a catalogue card: the cipher row of ten editors (fond, inventory, year
// span, file, sheets), the Roman-number check box under the fond number, the free-text cipher,
// the outer dates, the sorting date (date only), contents and note. A plain widget; the card
// form owns it.
#include "catalogue/fieldpanel.h"

namespace kelpo {

class TDocs2 : public TFieldPanel {
  Q_OBJECT
 public:
  explicit TDocs2(QWidget* owner);

 protected:
  void LayoutEditors(int width, int height) override;
};

}  // namespace kelpo
