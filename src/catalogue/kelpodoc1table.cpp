/*
 * Lists the documents of the archival file that is current in KelpoDM->Delo, below a link line to
 * that file. The constructor builds the grid, the link line, the status pattern and a background
 * counter. ExecuteQuery fills the status line's "count" and "fcount" through that counter.
 * Opening, adding and deleting documents go through frame 48 or the shared deletion helper, and
 * then re-read the list and the file's row. Clearing runs two statements with the list's own where
 * clause and parameters: a count on KelpoDM->Query, then a delete on KelpoDM->WQuery.
 */
#include "catalogue/kelpodoc1table.h"

#include <QLabel>
#include <QPushButton>

#include "catalogue/formupkeep.h"
#include "catalogue/hiddenparams.h"
#include "catalogue/iconcolumndelegate.h"
#include "catalogue/listcount.h"
#include "catalogue/listlayout.h"
#include "catalogue/listupkeep.h"
#include "common/vars.h"
#include "controls/adbweblabel.h"
#include "controls/appwait.h"
#include "controls/patternlabel.h"
#include "controls/waitguard.h"
#include "data/kelpodmod.h"
#include "data/kelpopictures.h"
#include "frames/frameswitch.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

// kLinkHeight is the height of the link line. FrameResize moves the top panel down by it and
// shortens the grid by it.
constexpr int kDocumentForm = 48;
constexpr int kLinkHeight = 30;

// The list's select condition and parameter values on query, after head.
void SetListStatement(db::Query& query, const QString& head, const QString& where, db::Dataset& list) {
  // Closed before the SQL is replaced. Parameters are matched by name, so a list parameter that
  // the where clause does not name is skipped.
  query.Close();
  query.SetSQL(head + QStringLiteral("\n where ") + where);
  db::Params& params = list.GetParams();
  for (int i = 0; i < params.Count(); ++i)
    if (db::Param* p = query.GetParams().Find(params.At(i).Name())) p->SetValue(params.At(i).Value());
}

}  // namespace

TKelpoDoc1Table::TKelpoDoc1Table(QWidget* owner) : TBaseTableFrame(owner) {
  StatRecalcBtn = PrepareCatalogueList(*this, QStringLiteral("--- Список документов ---"));
  ClearBtn->show();
  connect(StatRecalcBtn, &QPushButton::clicked, this, [this] { StatRecalcBtnClick(); });
  // Kept in fields because FrameResize lays them out, and it does nothing while FondPanel is still
  // null.
  const FileLinkLine link = MakeFileLinkLine(this);
  FondPanel = link.Panel;
  aDBWebLabel3 = link.Label;

  SLabel->SetPattern(
      QStringLiteral("Всего: [b][:count][/b] [s] № записи: [b][:recn][/b] [s] Кол-во файлов: [b][:fcount][/b] [s] "));
  AddGridColumns(*Table, {
      {"PVIS", "Из.", 25, false},
      {"FULLNOMER", "Листы", 100, true},
      {"NAME", "Содержание", 0, false},
      {"DATE1", "Нач. дата", 75, true, kDateSample},
      {"DATE2", "Кон. дата", 75, true, kDateSample},
  });
  // Column 0 (PVIS) is drawn by the icon delegate, with kImagePages bound to the value 1.
  Table->setItemDelegateForColumn(0, new TIconColumnDelegate(Table, {{1, kImagePages}}));
  Table->OnDblClick = [this](QObject*) { TableDblClick(); };
  Counter = new TBackgroundCount(this);
  // Called last, once FondPanel exists, so the link line layout is applied at construction.
  FrameResize();
}

void TKelpoDoc1Table::ShowFrame() {
  if (KelpoDM && !KelpoDM->Delo.Active() && KelpoDM->Delo.CanOpen()) KelpoDM->Delo.Open();
  TBaseTableFrame::ShowFrame();
  LockOrder = true;
}

void TKelpoDoc1Table::ExecuteQuery() {
  if (!KelpoDM) return;
  // With no file or a closed list, any running count is dropped and both numbers are set to 0, so
  // the previous file's totals are not left in the status line.
  if (!HasCurrentFile() || !DataSet || !DataSet->Active()) {
    Counter->Drop();
    SLabel->SetParam(QStringLiteral("count"), QStringLiteral("0"));
    SLabel->SetParam(QStringLiteral("fcount"), QStringLiteral("0"));
    return;
  }
  // The results map in order: count(*) to "count" and sum(FILECOUNT) to "fcount". The GUID is the
  // current row of Delo, turned into a UUID by CHAR_TO_UUID.
  CountListInBackground(
      *this, *Counter,
      QStringLiteral("Select count(*), sum(FILECOUNT) from KATALOG where KTYPE>0 and GUID_PARENT=CHAR_TO_UUID(:GUID)"),
      {QStringLiteral("count"), QStringLiteral("fcount")},
      {{QStringLiteral("GUID"), KelpoDM->Delo.FieldByName(QStringLiteral("GUID")).AsString()}});
}

void TKelpoDoc1Table::UpdateButtons() {
  TBaseTableFrame::UpdateButtons();
  // Runs after the base call so that it overrides whatever the base enabled.
  if (!HasCurrentFile()) AppendBtn->setEnabled(false);
}

void TKelpoDoc1Table::FrameResize() {
  TBaseTableFrame::FrameResize();
  if (!FondPanel) return;
  // The base layout is shifted down by the link line. For example, a grid the base puts at y 40,
  // 400 high ends up at y 70, 370 high. qMax keeps the height at zero or more.
  FondPanel->setGeometry(0, 0, width(), kLinkHeight);
  aDBWebLabel3->resize(qMax(10, width() - 16), aDBWebLabel3->height());
  TopPanel->move(0, kLinkHeight);
  const QRect grid = Table->geometry();
  Table->setGeometry(grid.x(), grid.y() + kLinkHeight, grid.width(), qMax(0, grid.height() - kLinkHeight));
}

void TKelpoDoc1Table::TableDblClick() {
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return;
  // Argument 0 opens the current document; AppendBtnClick passes 1 instead.
  PostFrameSwitch(kDocumentForm, 0);
}

void TKelpoDoc1Table::AppendBtnClick() {
  if (!HasCurrentFile()) return;
  // Stays set until the frame that is shown clears it.
  FrameSwitchPending = true;
  PostFrameSwitch(kDocumentForm, 1);
}

void TKelpoDoc1Table::DelBtnClick() {
  // Only a confirmed deletion re-reads the counts and the file's row.
  if (!DataSet || !DeleteDocumentAfterQuestion(*DataSet)) return;
  ExecuteQuery();
  RefreshCurrentFile();
}

void TKelpoDoc1Table::ClearBtnClick() {
  if (!DataSet || !DataSet->Active() || !KelpoDM) return;
  // Without the condition on the file the statements would take every record of the job file.
  const QString where = DataSet->MainWhereClause().trimmed();
  if (where.isEmpty() || !HasCurrentFile()) {
    ShowWarning(QStringLiteral("Список документов не относится ни к одному делу: удалять нечего."));
    return;
  }
  // First question; the second one, below, names the counts.
  if (!AskYesNo(QStringLiteral("Удалить все записи?"))) return;
  db::Query& q = KelpoDM->Query;
  // The same where clause and parameter values as the list, so the count covers exactly what the
  // delete will remove.
  SetListStatement(q, QStringLiteral("select count(*),sum(FILECOUNT) from KATALOG "), where, *DataSet);
  q.ExecQuery();
  // Read as text: a sum over no rows gives an empty string, and toLongLong turns that into 0.
  const qint64 documents = q.Fields(0).AsString().toLongLong();
  const qint64 pages = q.Fields(1).AsString().toLongLong();
  q.Close();
  const QString question =
      QStringLiteral("Внимание!!!\rиз БД будут удалены:\r") +
      CountLine(documents, QStringLiteral("документ"), QStringLiteral("документа"), QStringLiteral("документов")) +
      CountLine(pages, QStringLiteral("файл"), QStringLiteral("файла"), QStringLiteral("файлов")) +
      QStringLiteral("Вы уверены?");
  if (!AskYesNo(question)) return;
  // The wait splash lasts only for the delete. The guard ends it when the scope is left, on error
  // as well.
  try {
    WaitGuard wait(AppWaitSplash());
    db::Query& w = KelpoDM->WQuery;
    SetListStatement(w, QStringLiteral("delete from KATALOG "), where, *DataSet);
    w.ExecQuery();
    w.Close();
  } catch (...) {
    KelpoDM->WQuery.Close();
    ExecuteQuery();
    throw;
  }
  TBaseTableFrame::RefreshBtnClick();
  // Re-reads the file's row so that its stored counters reflect the deletion.
  RefreshCurrentFile();
}

void TKelpoDoc1Table::StatRecalcBtnClick() {
  if (!KelpoDM) return;
  // Runs on WQuery. The refresh that follows re-reads both the list and the file's row.
  RecalcCatalogueCounters(KelpoDM->WQuery);
  RefreshBtnClick();
}

void TKelpoDoc1Table::RefreshBtnClick() {
  TBaseTableFrame::RefreshBtnClick();
  // After the list, the file's row too, so the link line's counters stay current.
  RefreshCurrentFile();
}

}  // namespace kelpo
