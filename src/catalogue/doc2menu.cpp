/*
 * Builds the card side menu in the same way as the documents menu, but its import and export
 * labels work on the card list (ExchangeKind::Cards).
 */
#include "catalogue/doc2menu.h"

#include "catalogue/exchangelabels.h"
#include "catalogue/menulayout.h"

namespace kelpo {

TDoc2Menu::TDoc2Menu(QWidget* owner) : TBaseButtonFrame(owner) {
  ShowPicLabel = AddPictureLabel(this, "ShowPicLabel");
  SetUpExchangeLabels(this, ExchangeKind::Cards);
  DisableExchangeLabels(this);
}

void TDoc2Menu::StatLabelSelect(QObject* Sender) {
  TBaseButtonFrame::StatLabelSelect(Sender);
  RunExchange(this, ExchangeKind::Cards, true);
}

}  // namespace kelpo
