#pragma once
// The side menu of catalogue cards as the full archive system has it, reduced to what this
// edition builds on: the picture-viewer label, and the exchange labels off without the right.
#include "frames/basebuttonframe.h"

namespace kelpo {

class TDoc2Menu : public TBaseButtonFrame {
  Q_OBJECT
 public:
  explicit TDoc2Menu(QWidget* owner = nullptr);

  // "Импорт": the base handler, then the import of this menu\'s records.
  void StatLabelSelect(QObject* Sender) override;

  TaWebLabel* ShowPicLabel;  // "Просмотр изобр.": hidden and disabled in this edition
};

}  // namespace kelpo
