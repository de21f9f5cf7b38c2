/*
 * Builds the documents side menu: a picture label, then import and export labels set up for the
 * document list and passed to DisableExchangeLabels.
 */
#include "catalogue/doc1menu.h"

#include "catalogue/exchangelabels.h"
#include "catalogue/menulayout.h"

namespace kelpo {

TDoc1Menu::TDoc1Menu(QWidget* owner) : TBaseButtonFrame(owner) {
  ShowPicLabel = AddPictureLabel(this, "ShowPicLabel");
  SetUpExchangeLabels(this, ExchangeKind::Documents);
  DisableExchangeLabels(this);
}

void TDoc1Menu::StatLabelSelect(QObject* Sender) {
  TBaseButtonFrame::StatLabelSelect(Sender);
  RunExchange(this, ExchangeKind::Documents, true);
}

}  // namespace kelpo
