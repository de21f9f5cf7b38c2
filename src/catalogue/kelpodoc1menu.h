#pragma once
// The side menu "Документы": the document list (47) and the document form (48).
#include "catalogue/doc1menu.h"

namespace kelpo {

class TKelpoDoc1Menu : public TDoc1Menu {
  Q_OBJECT
 public:
  explicit TKelpoDoc1Menu(QWidget* owner = nullptr);

  // None of them clears FrameSwitchPending: the frame shown does.
  void TableLabelSelect(QObject* Sender) override;
  void FormLabelSelect(QObject* Sender) override;
};

}  // namespace kelpo
