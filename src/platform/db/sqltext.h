#pragma once
// Reading SQL text the way the engine does, without a parser: named parameters, the main WHERE
// clause and the ORDER BY clause of a select. String literals, quoted names, comments and
// anything inside parentheses are skipped.
#include <QString>
#include <QStringList>

namespace kelpo::db::sql {

struct ParsedParams {
  QString text;       // the statement with every :NAME replaced by ?
  QStringList names;  // the name at each ?, upper-cased unless it was quoted
};
ParsedParams ParseParams(const QString& sql);

// The condition of the select's own WHERE (not a sub-select's), without the keyword and trimmed;
// empty when there is none. Line breaks become blanks.
QString WhereClause(const QString& select);

// The select's own ORDER BY list, without the keywords; empty when there is none.
QString OrderClause(const QString& select);

// Replaces the select's ORDER BY list by clause (empty: no ordering) and keeps the lines where
// they are: the new clause takes the place of the old one and every line break inside the old
// clause stays, so line i of the result is still line i. Without an ORDER BY the clause is added
// at the end of the select's last line.
QStringList WithOrderClause(const QStringList& lines, const QString& clause);

}  // namespace kelpo::db::sql
