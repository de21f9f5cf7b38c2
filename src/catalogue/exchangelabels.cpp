/*
 * Sets up and runs the import and export of one dataset of DM for a base menu. SetUpExchangeLabels
 * captions both labels and wires the export label to RunExchange. A menu's import handler calls
 * RunExchange itself.
 */
#include "catalogue/exchangelabels.h"

#include "catalogue/importmod.h"
#include "common/vars.h"
#include "controls/aweblabel.h"
#include "controls/progresspanel.h"
#include "data/dmod.h"
#include "frames/basebuttonframe.h"

namespace kelpo {
namespace {

bool hasRecords(db::Dataset& ds) { return ds.Active() && !ds.IsEmpty(); }

}  // namespace

void SetUpExchangeLabels(TBaseButtonFrame* menu, ExchangeKind kind) {
  menu->StatLabel->SetCaption(QStringLiteral("Импорт"));
  menu->StatLabel->setToolTip(QStringLiteral("Импорт карточек из файла FDB"));
  menu->FindLabel->SetCaption(QStringLiteral("Экспорт"));
  menu->FindLabel->setToolTip(QStringLiteral("Экспорт в файл FDB"));
  QObject::connect(menu->FindLabel, &TaWebLabel::OnSelect, menu, [menu, kind] { RunExchange(menu, kind, false); });
}

void RunExchange(TBaseButtonFrame* menu, ExchangeKind kind, bool import) {
  if (!DM || !MainDM) return;
  db::Dataset* data = nullptr;
  bool allowed = false;
  switch (kind) {
    case ExchangeKind::Files:
      data = &DM->Delo;
      allowed = hasRecords(DM->Opis);
      break;
    case ExchangeKind::Documents:
      data = &DM->Docs1;
      allowed = hasRecords(DM->Delo);
      break;
    case ExchangeKind::Cards:
      data = &DM->Docs;
      allowed = true;
      break;
  }
  // E.g. for documents: Delo must be open with records and Docs1's Tag must be 0. An export also
  // needs Docs1 to have records.
  allowed = allowed && data->Tag == 0 && (import || hasRecords(*data));
  if (!allowed) return;
  if (!ImportDM) ImportDM = new TImportDM;  // kept until the program ends
  // findChild gives null when the window holds no "Splash" panel.
  ImportDM->Splash = menu->window()->findChild<TProgressPanel*>(QStringLiteral("Splash"));
  if (import)
    ImportDM->Import(data);
  else
    ImportDM->Export(data);
}

}  // namespace kelpo
