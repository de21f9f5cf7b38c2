/*
 * Sets up the side menu "Каталог". The list and card labels post frame switches 49 and 50. The
 * report label sets ReportType to 2 and posts frame 16. The "Экспорт файлов" label, placed in
 * FilterLabel's slot, runs the page export instead of filtering.
 */
#include "catalogue/kelpodoc2menu.h"

#include "catalogue/menulayout.h"
#include "catalogue/pageexport.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "controls/aweblabel.h"
#include "frames/frameswitch.h"

namespace kelpo {

TKelpoDoc2Menu::TKelpoDoc2Menu(QWidget* owner) : TDoc2Menu(owner) {
  setObjectName(QStringLiteral("KelpoDoc2Menu1"));
  SetupMenuButton(this, QStringLiteral("Каталог"));
  ShowMenuLabel(TableLabel, 50, QStringLiteral("Список"));
  ShowMenuLabel(FormLabel, 70, QStringLiteral("Карточка"));
  ShowMenuLabel(ReportLabel, 90, QStringLiteral("Отчёты"), QStringLiteral("Показать отчёты"));
  ShowMenuLabel(FilterLabel, 110, QStringLiteral("Экспорт файлов"), QStringLiteral("Экспорт файлов"));
  ReportLabel->setEnabled(true);
  // Works as an action, not a selectable item, which suits the export it runs.
  FilterLabel->SetCanSelect(false);
  BrowseFolder = ProgramFolder();
  // Connected by hand, because FilterLabelSelect is not an override of the base menu.
  connect(FilterLabel, &TaWebLabel::OnSelect, this, &TKelpoDoc2Menu::FilterLabelSelect);
  HideMenuLabel(FindLabel);
  HideMenuLabel(StatLabel);
}

void TKelpoDoc2Menu::TableLabelSelect(QObject*) { PostFrameSwitch(49); }

void TKelpoDoc2Menu::FormLabelSelect(QObject*) { PostFrameSwitch(50); }

void TKelpoDoc2Menu::ReportLabelSelect(QObject*) {
  // Set before posting, so the report frame reads it when it is shown.
  ReportType = 2;
  PostFrameSwitch(16);
}

// Passing BrowseFolder's address lets the export store the folder the user chose.
void TKelpoDoc2Menu::FilterLabelSelect(QObject*) { RunPageExport(TExportSection::Kat, &BrowseFolder); }

}  // namespace kelpo
