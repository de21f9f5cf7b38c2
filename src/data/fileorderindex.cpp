/*
 * Checks the system tables for an active two-column (DNOM, DLITER) index on KATALOG, ascending or
 * descending, and creates the missing one under the wait window. The Ensure functions turn every
 * engine error into false, so a caller only learns whether the index can be counted on.
 */
#include "data/fileorderindex.h"

#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kelpo {

namespace {

// Whether an active index on (DNOM, DLITER) of the given type is there: 0 ascending, 1 descending.
bool HasNumberIndex(db::Database& db, int indexType) {
  // A transaction of its own, so the check reads the committed system tables regardless of what
  // the module's transactions hold.
  db::Transaction tr(db, db::Transaction::ReadOptions());
  db::Query q(db, &tr);
  // Any index name qualifies, as long as DNOM is segment 0 and DLITER is segment 1, in that order.
  q.SetSQL(QStringLiteral(
      "select count(*) from RDB$INDICES i where i.RDB$RELATION_NAME = 'KATALOG' and i.RDB$SEGMENT_COUNT = 2 "
      "and coalesce(i.RDB$INDEX_TYPE, 0) = %1 and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0 "
      "and exists (select 1 from RDB$INDEX_SEGMENTS s where s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
      "and s.RDB$FIELD_NAME = 'DNOM' and s.RDB$FIELD_POSITION = 0) "
      "and exists (select 1 from RDB$INDEX_SEGMENTS s where s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
      "and s.RDB$FIELD_NAME = 'DLITER' and s.RDB$FIELD_POSITION = 1)").arg(indexType));
  q.ExecQuery();
  const bool found = q.Fields(0).AsIntegerOr(0) > 0;
  q.Close();
  return found;
}

}  // namespace

bool HasFileOrderIndex(db::Database& db) { return HasNumberIndex(db, 0); }

bool HasLastNumberIndex(db::Database& db) { return HasNumberIndex(db, 1); }

bool EnsureLastNumberIndex(db::Database& db) {
  try {
    // The check comes first, so the wait window shows only when an index is really built.
    if (HasLastNumberIndex(db)) return true;
    WaitGuard wait(AppWaitSplash());
    // About two seconds on a million files.
    db.Execute(QStringLiteral("CREATE DESCENDING INDEX %1 ON KATALOG (DNOM, DLITER)").arg(kLastNumberIndex));
    return true;
  } catch (const db::DbError&) {
    // An error from either the check or the creation gives false.
    return false;
  }
}

bool EnsureFileOrderIndex(db::Database& db) {
  try {
    if (HasFileOrderIndex(db)) return true;
    // About two seconds on a million files.
    WaitGuard wait(AppWaitSplash());
    db.Execute(QStringLiteral("CREATE INDEX %1 ON KATALOG (DNOM, DLITER)").arg(kFileOrderIndex));
    return true;
  } catch (const db::DbError&) {
    return false;
  }
}

}  // namespace kelpo
