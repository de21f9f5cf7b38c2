#include "catalogue/delomenu.h"

#include "catalogue/menulayout.h"

namespace kelpo {

TDeloMenu::TDeloMenu(QWidget* owner) : TBaseButtonFrame(owner) {
  ShowAllPicLabel = AddPictureLabel(this, "ShowAllPicLabel");
  DisableExchangeLabels(this);
}

}  // namespace kelpo
