#include "catalogue/kelpodelotableframe.h"

#include <QLabel>
#include <QPushButton>

#include "catalogue/iconcolumndelegate.h"
#include "catalogue/incrementalsearch.h"
#include "catalogue/listlayout.h"
#include "catalogue/listupkeep.h"
#include "common/vars.h"
#include "controls/patternlabel.h"
#include "data/kelpodmod.h"
#include "data/kelpopictures.h"
#include "frames/backgroundcount.h"
#include "frames/frameswitch.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

constexpr int kFileForm = 46;

}  // namespace

TKelpoDeloTableFrame::TKelpoDeloTableFrame(QWidget* owner) : TBaseTableFrame(owner) {
  StatRecalcBtn = PrepareCatalogueList(*this, QStringLiteral("--- Список дел ---"));
  connect(StatRecalcBtn, &QPushButton::clicked, this, [this] { StatRecalcBtnClick(); });

  SLabel->SetPattern(QStringLiteral(
      "Всего: [b][:count][/b] [s] № записи: [b][:recn][/b] [s]  Кол-во листов: [b][:kollist][/b] [s] "
      "Кол-во документов: [b][:doc][/b] [s] Кол-во файлов: [b][:fcount][/b] [s] "));

  AddGridColumns(*Table, {
      {"DVIS", "Д.", 25, false},          {"PVIS", "Из.", 30, false},        {"STYPE", "Тип", 45, true},
      {"FULLNOMER", "Номер", 50, true, "9999999а"},   {"IND", "Индекс", 50, false},      {"NAME", "Заголовок", 0, false},
      {"DATE1", "Нач. дата", 75, true, kDateSample},
      {"DATE2", "Кон. дата", 75, true, kDateSample},
      {"KOLLIST", "Кол-во листов", 50, true, "99999"},
  });
  Table->setColumnHidden(4, true);
  Table->setItemDelegateForColumn(0, new TIconColumnDelegate(Table, {{1, kImageDocuments}}));
  Table->setItemDelegateForColumn(1, new TIconColumnDelegate(Table, {{1, kImagePages}, {2, kImageChildPages}}));
  Table->OnDblClick = [this](QObject*) { TableDblClick(); };
  NumberSearch = new TIncrementalSearch(Table, 3);
  Counter = new TBackgroundCount(this);
}

void TKelpoDeloTableFrame::ShowFrame() {
  TBaseTableFrame::ShowFrame();
  LockOrder = true;
}

void TKelpoDeloTableFrame::ExecuteQuery() {
  // Nothing to count while no database file is open (its opening failed and was reported).
  if (!KelpoDM || !DataSet || !DataSource || !DataSet->Active()) return;
  // The count of a list of a million files reads every row: it runs in the background, the
  // rows are shown meanwhile. The number of files is shown at once when the list knows it
  // (counted before, plus the files saved and deleted since); the sums are greyed until their
  // recount lands. A new opening shows them all empty until then.
  const int known = DataSet->KnownRecordCount();
  if (known >= 0) {
    SLabel->SetParam(QStringLiteral("count"), QString::number(known));
    SLabel->HideParams(QStringLiteral("kollist;fcount"), false);
  } else {
    for (const char* name : {"count", "kollist", "doc", "fcount"}) SLabel->SetParam(QLatin1String(name), QString());
    SLabel->HideParams(QStringLiteral("count;kollist;fcount"), false);
  }
  Counter->Start(
      *DataSource, QStringLiteral("Select count(*),sum(kollist),sum(childcount),sum(filecount) from KATALOG where KTYPE<0"),
      [this](const QStringList& values) {
        const char* const names[] = {"count", "kollist", "doc", "fcount"};
        for (int i = 0; i < 4 && i < values.size(); ++i) SLabel->SetParam(QLatin1String(names[i]), values[i]);
        SLabel->HideParams(QString());
        // The list's select counts the same rows (KTYPE<0): its scroll bar covers them now.
        DataSet->TakeRecordCount(values.value(0).toInt(), Counter->Stamp());
        Table->RecordCountKnown();
      },
      [this](const QString& message) {
        SLabel->HideParams(QString());
        ShowError(message);
      });
}

void TKelpoDeloTableFrame::TableDblClick() {
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return;
  PostFrameSwitch(kFileForm, 0);
}

void TKelpoDeloTableFrame::AppendBtnClick() {
  FrameSwitchPending = true;
  PostFrameSwitch(kFileForm, 1);
}

QString TKelpoDeloTableFrame::DependentsText(int documents, int pageImages) {
  return FileDependentsText(documents, pageImages);
}

void TKelpoDeloTableFrame::DelBtnClick() {
  if (DataSet && DeleteFileAfterQuestion(*DataSet)) ExecuteQuery();
}

void TKelpoDeloTableFrame::StatRecalcBtnClick() {
  if (!KelpoDM) return;
  RecalcCatalogueCounters(KelpoDM->WQuery);
  // The refresh by code: the button itself is off while the list is empty.
  RefreshBtnClick();
}

}  // namespace kelpo
