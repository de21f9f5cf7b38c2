/*
 * Keeps the catalogue's stored counters up to date and deletes records after a question. The
 * recalculation runs five update statements in a fixed order on one query. The count lines build
 * the list of dependents in a delete warning, with the word agreeing with its number. The file and
 * document deletes re-read their row, build that list from its counter fields and pass it to the
 * common delete. The last two helpers test and re-read the data module's current archival file.
 */
#include "catalogue/listupkeep.h"

#include "common/formatting.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

// 4 and 5 read what 1 and 2 have just written.
const char* const kRecalcStatements[] = {
    "update katalog k set filecount=(select count(*) from images where guid_rec=k.guid)",
    "update katalog k set filesize=(select sum(filesize) from images where guid_rec=k.guid)",
    "update katalog k set childcount=(select count(*) from katalog k1 where k1.guid_parent=k.guid)",
    "update katalog k set filechildcount=(select sum(filecount) from katalog k1 where k1.guid_parent=k.guid)",
    "update katalog k set filechildsize=(select sum(filesize) from katalog k1 where k1.guid_parent=k.guid)",
};

}  // namespace

void RecalcCatalogueCounters(db::Query& query) {
  // Each statement closes the previous one first, so the same query can take the next SQL.
  for (const char* statement : kRecalcStatements) {
    query.Close();
    query.SetSQL(QLatin1String(statement));
    query.ExecQuery();
  }
  // Closed at the end, so the query is left idle for its next use.
  query.Close();
}

QString CountLine(qint64 n, const QString& form1, const QString& form2, const QString& form5) {
  // A count of zero or less gives an empty line, so FileDependentsText(0, 0) is empty and the
  // delete asks only "Удалить?". CountLine(3, ...) gives "3 " plus the form PluralWord picks for
  // 3, then "\r".
  if (n <= 0) return QString();
  return QString::number(n) + QLatin1Char(' ') + PluralWord(n, form1, form2, form5) + QLatin1Char('\r');
}

bool DeleteAfterQuestion(db::Dataset& ds, const QString& head, const QString& dependents) {
  if (!ds.Active() || ds.IsEmpty()) return false;
  // An empty dependents text takes the short question, with no wait window.
  if (dependents.isEmpty()) {
    if (!AskBeforeDestroying(QStringLiteral("Удалить?"))) return false;
    ds.Delete();
    return true;
  }
  if (!AskBeforeDestroying(head + dependents + QStringLiteral("При его удалении они будут удалены!\rУдалить?"))) return false;
  // The wait window lasts while wait lives, so it covers the delete and closes on return.
  WaitGuard wait(AppWaitSplash());
  ds.Delete();
  return true;
}

QString FileDependentsText(int documents, int pageImages) {
  return CountLine(documents, QStringLiteral("документ"), QStringLiteral("документа"), QStringLiteral("документов")) +
         CountLine(pageImages, QStringLiteral("файл"), QStringLiteral("файла"), QStringLiteral("файлов"));
}

bool DeleteFileAfterQuestion(db::Dataset& ds) {
  if (!ds.Active() || ds.IsEmpty()) return false;
  // The row is re-read only in browse state and only when the dataset has a refresh statement;
  // while it is being edited, the counts in memory are used.
  if (ds.State() == db::DataSetState::Browse && !ds.RefreshSQL().trimmed().isEmpty()) ds.Refresh();
  if (ds.IsEmpty()) return false;  // someone else deleted it meanwhile
  auto count = [&ds](const char* name) { return ds.FieldByName(QLatin1String(name)).AsIntegerOr(0); };
  // Files counted include the file's own page images and those of its documents: CHILDCOUNT 2,
  // FILECOUNT 1 and FILECHILDCOUNT 5 list 2 documents and 6 files.
  const QString list = FileDependentsText(count("CHILDCOUNT"), count("FILECOUNT") + count("FILECHILDCOUNT"));
  return DeleteAfterQuestion(ds, QStringLiteral("Внимание!\rЭто дело содержит:\r"), list);
}

bool DeleteDocumentAfterQuestion(db::Dataset& ds) {
  if (!ds.Active() || ds.IsEmpty()) return false;
  if (ds.State() == db::DataSetState::Browse && !ds.RefreshSQL().trimmed().isEmpty()) ds.Refresh();
  if (ds.IsEmpty()) return false;
  const int pages = ds.FieldByName(QStringLiteral("FILECOUNT")).AsIntegerOr(0);
  return DeleteAfterQuestion(ds, QStringLiteral("Внимание!\rЭтот документ содержит:\r"),
                             CountLine(pages, QStringLiteral("файл"), QStringLiteral("файла"), QStringLiteral("файлов")));
}

bool HasCurrentFile() { return KelpoDM && KelpoDM->Delo.Active() && !KelpoDM->Delo.IsEmpty(); }

void RefreshCurrentFile() {
  if (!KelpoDM) return;
  db::Dataset& files = KelpoDM->Delo;
  // Only a browsed row with data is refreshed, so an edit or insert in progress is not
  // overwritten.
  if (files.Active() && files.State() == db::DataSetState::Browse && !files.IsEmpty()) files.Refresh();
}

}  // namespace kelpo
