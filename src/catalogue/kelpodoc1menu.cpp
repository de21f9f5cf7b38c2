/*
 * Sets up the side menu "Документы" with only two labels shown, the document list and the document
 * form, and hides the filter, find, statistics and report labels. Each shown label only posts a
 * frame switch.
 */
#include "catalogue/kelpodoc1menu.h"

#include "catalogue/menulayout.h"
#include "controls/aweblabel.h"
#include "frames/frameswitch.h"

namespace kelpo {

TKelpoDoc1Menu::TKelpoDoc1Menu(QWidget* owner) : TDoc1Menu(owner) {
  setObjectName(QStringLiteral("KelpoDoc1Menu1"));
  SetupMenuButton(this, QStringLiteral("Документы"));
  ShowMenuLabel(TableLabel, 50, QStringLiteral("Список"));
  ShowMenuLabel(FormLabel, 70, QStringLiteral("Карточка"));
  for (TaWebLabel* label : {FilterLabel, FindLabel, StatLabel, ReportLabel}) HideMenuLabel(label);
}

void TKelpoDoc1Menu::TableLabelSelect(QObject*) { PostFrameSwitch(47); }

void TKelpoDoc1Menu::FormLabelSelect(QObject*) { PostFrameSwitch(48); }

}  // namespace kelpo
