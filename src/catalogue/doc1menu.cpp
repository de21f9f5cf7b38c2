#include "catalogue/doc1menu.h"

#include "catalogue/menulayout.h"

namespace kelpo {

TDoc1Menu::TDoc1Menu(QWidget* owner) : TBaseButtonFrame(owner) {
  ShowPicLabel = AddPictureLabel(this, "ShowPicLabel");
  DisableExchangeLabels(this);
}

}  // namespace kelpo
