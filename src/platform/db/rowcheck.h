#pragma once
// Finding out, before an update writes, whether another user changed the row since it was read:
// the columns the update writes are read again within the saving transaction and locked
// (WITH LOCK, so that nobody commits a change between the check and the write), and compared
// with the values as read. Only those columns count: what the database derives by itself
// (statistics, ciphers) may change without making the typing stale; so may a column that
// already holds what is being posted.
#include <QString>
#include <QVariant>

namespace kelpo::db::rowcheck {

// The select that re-reads the columns an UPDATE writes straight from a field ("COL = :F", or
// "COL = CHAR_TO_UUID(:F)" read back as text the way the datasets read keys), each under the
// field's name, with the update's own WHERE and WITH LOCK. Empty when the update has another
// shape or writes no such column.
QString CheckSelect(const QString& update);

// An update found no row: another user deleted it meanwhile.
QString GoneMessage();

// Another user's save holds the row (the engine's lock conflict): nothing was written, the
// typing stays.
QString LockConflictMessage();

// Equal as a field holds them: NULL equals only NULL.
bool SameValue(const QVariant& a, const QVariant& b);

}  // namespace kelpo::db::rowcheck
