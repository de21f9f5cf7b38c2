/*
 * Sets up the "Опись дел" side menu: four inherited labels are placed at heights 50 to 110 with
 * new captions, the search and statistics labels are hidden, and "Экспорт файлов" is made
 * selectable and bound to the page export. The other three handlers switch frames by code through
 * PostFrameSwitch.
 */
#include "catalogue/kelpodelomenu.h"

#include "catalogue/menulayout.h"
#include "catalogue/pageexport.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "controls/aweblabel.h"
#include "frames/frameswitch.h"

namespace kelpo {

TKelpoDeloMenu::TKelpoDeloMenu(QWidget* owner) : TDeloMenu(owner) {
  setObjectName(QStringLiteral("KelpoDeloMenu1"));
  SetupMenuButton(this, QStringLiteral("Опись дел"));
  ShowMenuLabel(TableLabel, 50, QStringLiteral("Список"), QStringLiteral("Показать список"));
  ShowMenuLabel(FormLabel, 70, QStringLiteral("Карточка"), QStringLiteral("Показать карточку"));
  ShowMenuLabel(ReportLabel, 90, QStringLiteral("Отчёты"), QStringLiteral("Показать отчёты"));
  ShowMenuLabel(FilterLabel, 110, QStringLiteral("Экспорт файлов"),
                QStringLiteral("Экспорт всех файлов в делах и документах"));
  FilterLabel->SetCanSelect(true);
  // RunPageExport gets BrowseFolder's address, so the folder chosen in one export is where the
  // next one's dialog starts.
  BrowseFolder = ProgramFolder();
  connect(FilterLabel, &TaWebLabel::OnSelect, this, &TKelpoDeloMenu::FilterLabelSelect);
  HideMenuLabel(FindLabel);
  HideMenuLabel(StatLabel);
}

void TKelpoDeloMenu::TableLabelSelect(QObject*) { PostFrameSwitch(36); }

void TKelpoDeloMenu::FormLabelSelect(QObject*) { PostFrameSwitch(46); }

void TKelpoDeloMenu::ReportLabelSelect(QObject*) {
  // Set before the switch, so the report frame reads the file reports' type when it is shown.
  ReportType = 1;
  PostFrameSwitch(16);
}

void TKelpoDeloMenu::FilterLabelSelect(QObject*) { RunPageExport(TExportSection::Delo, &BrowseFolder); }

}  // namespace kelpo
