/*
 * Sets up the files' button frame: a picture label "ShowAllPicLabel" and the files' exchange
 * labels, which start disabled. Selecting a stat label runs the files' exchange after the base
 * handling.
 */
#include "catalogue/delomenu.h"

#include "catalogue/exchangelabels.h"
#include "catalogue/menulayout.h"

namespace kelpo {

TDeloMenu::TDeloMenu(QWidget* owner) : TBaseButtonFrame(owner) {
  ShowAllPicLabel = AddPictureLabel(this, "ShowAllPicLabel");
  SetUpExchangeLabels(this, ExchangeKind::Files);
  DisableExchangeLabels(this);
}

void TDeloMenu::StatLabelSelect(QObject* Sender) {
  TBaseButtonFrame::StatLabelSelect(Sender);
  RunExchange(this, ExchangeKind::Files, true);
}

}  // namespace kelpo
