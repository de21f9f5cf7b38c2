#include "catalogue/doc2menu.h"

#include "catalogue/menulayout.h"

namespace kelpo {

TDoc2Menu::TDoc2Menu(QWidget* owner) : TBaseButtonFrame(owner) {
  ShowPicLabel = AddPictureLabel(this, "ShowPicLabel");
  DisableExchangeLabels(this);
}

}  // namespace kelpo
