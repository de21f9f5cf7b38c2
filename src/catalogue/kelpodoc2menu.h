#pragma once
// The side menu "Каталог": the card list (49), the card form (50), the card reports (16) and
// the export of the cards' page images, which this build does not carry yet (its label shows,
// disabled).
#include "catalogue/doc2menu.h"

namespace kelpo {

class TKelpoDoc2Menu : public TDoc2Menu {
  Q_OBJECT
 public:
  explicit TKelpoDoc2Menu(QWidget* owner = nullptr);

  // None of them clears FrameSwitchPending: the frame shown does.
  void TableLabelSelect(QObject* Sender) override;
  void FormLabelSelect(QObject* Sender) override;
  // Also while the report frame is shown: it is shown again and reads ReportType anew.
  void ReportLabelSelect(QObject* Sender) override;
};

}  // namespace kelpo
