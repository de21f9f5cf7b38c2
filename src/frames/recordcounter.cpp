/*
 * Builds and runs the count(*) statement behind the frames' record counter, and decides when that
 * count may stand for the dataset's own record count. RecordCountSQL takes the dataset's table,
 * the alias its select gives that table and its main WHERE condition. CountRecords runs that
 * statement on a given query with the dataset's parameter values. ShowRecordCount puts the result
 * into the label and, when CountCoversRows finds a plain one-table select, passes it to the
 * dataset with the change stamp read before counting. OwnClauses blanks nested text so that both
 * regular-expression checks see only the top-level select.
 */
#include "frames/recordcounter.h"

#include <QRegularExpression>
#include <memory>

#include "common/vars.h"
#include "controls/patternlabel.h"
#include "data/basedm.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/db/query.h"

namespace kelpo {
namespace {

// The select with its string literals and everything inside parentheses blanked, so that a
// sub-select's FROM is not taken for the select's own.
QString OwnClauses(QString select) {
  // Example: "select a from T where x in (select b from U)" keeps "select a from T where x in" and
  // blanks the rest, so U's FROM cannot match.
  int depth = 0;
  bool literal = false;
  for (QChar& c : select) {
    // Inside a literal every character is blanked, parentheses too, until the closing quote; a
    // doubled quote closes and reopens the literal, which blanks the same.
    if (literal) {
      if (c == QLatin1Char('\'')) literal = false;
      c = QLatin1Char(' ');
    } else if (c == QLatin1Char('\'')) {
      literal = true;
      c = QLatin1Char(' ');
    } else if (c == QLatin1Char('(')) {
      ++depth;
      c = QLatin1Char(' ');
    } else if (c == QLatin1Char(')')) {
      // An unmatched ')' leaves depth at 0 rather than going negative and blanking nothing after
      // it wrongly.
      depth = qMax(0, depth - 1);
      c = QLatin1Char(' ');
    } else if (depth > 0) {
      c = QLatin1Char(' ');
    }
  }
  return select;
}

// The alias the select gives table in its own FROM ("KATALOG k" gives "k"); empty for none.
QString TableAlias(const QString& select, const QString& table) {
  static const QStringList kNotAlias = {
      QStringLiteral("WHERE"), QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
      QStringLiteral("JOIN"),  QStringLiteral("LEFT"),  QStringLiteral("RIGHT"), QStringLiteral("INNER"),
      QStringLiteral("FULL"),  QStringLiteral("OUTER"), QStringLiteral("CROSS"), QStringLiteral("NATURAL"),
      QStringLiteral("UNION"), QStringLiteral("PLAN"),  QStringLiteral("ROWS"),  QStringLiteral("FOR"),
      QStringLiteral("WITH"),  QStringLiteral("FETCH"), QStringLiteral("OFFSET")};
  // Example: "FROM KATALOG AS k WHERE" matches with k captured; the table name may stand in double
  // quotes.
  const QRegularExpression from(
      QStringLiteral("\\bFROM\\s+\"?%1\"?(?:\\s+AS)?\\s+([A-Za-z_][A-Za-z0-9_$]*)").arg(QRegularExpression::escape(table)),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = from.match(OwnClauses(select));
  if (!m.hasMatch()) return QString();
  const QString alias = m.captured(1);
  // A keyword right after the table ("FROM KATALOG WHERE ...") is captured as if it were an alias;
  // this list turns it back into no alias.
  return kNotAlias.contains(alias.toUpper()) ? QString() : alias;
}

}  // namespace

QString RecordCountSQL(db::Dataset& ds) {
  const QString table = ds.TableName();
  if (table.isEmpty()) return QString();
  QString sql = QStringLiteral("Select count(*) from ") + table;
  const QString alias = TableAlias(ds.SelectText(), table);
  if (!alias.isEmpty()) sql += QLatin1Char(' ') + alias;
  const QString where = ds.MainWhereClause();
  if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
  return sql;
}

QString CountRecords(db::Dataset& ds, db::Query& query) {
  if (!ds.Active()) return QStringLiteral("0");
  // The query is closed and its text cleared even when the dataset has no table, so it keeps no
  // earlier statement.
  query.Close();
  query.SQL().clear();
  const QString sql = RecordCountSQL(ds);
  if (sql.isEmpty()) return QString::number(ds.RecordCount());
  query.SetSQL(sql);
  db::Params& own = ds.GetParams();
  db::Params& params = query.GetParams();
  // Each of the counter's parameters takes the dataset's value of the same name; one the dataset
  // does not have is not set here.
  for (int i = 0; i < params.Count(); ++i)
    if (db::Param* p = own.Find(params.At(i).Name())) params.At(i).SetValue(p->Value());
  query.ExecQuery();
  const QString count = query.Fields(0).AsString();
  return count.isEmpty() ? QStringLiteral("0") : count;
}

bool CountCoversRows(db::Dataset& ds) {
  const QString table = ds.TableName();
  if (table.isEmpty()) return false;
  const QString own = OwnClauses(ds.SelectText());
  static const QRegularExpression changesRows(
      QStringLiteral("\\b(JOIN|GROUP|DISTINCT|UNION|FIRST|SKIP|ROWS|FETCH|OFFSET)\\b"), QRegularExpression::CaseInsensitiveOption);
  // Any of these words in the top-level clauses means the count could differ from the rows the
  // select returns, so it is not handed over.
  if (own.contains(changesRows)) return false;
  // After the table and an optional alias only WHERE, ORDER, PLAN or the end may follow; a comma
  // naming a second table fails the match.
  const QRegularExpression oneTable(
      QStringLiteral("\\bFROM\\s+\"?%1\"?(?:\\s+(?:AS\\s+)?[A-Za-z_][A-Za-z0-9_$]*)?\\s*(?:\\bWHERE\\b|\\bORDER\\b|\\bPLAN\\b|$)")
          .arg(QRegularExpression::escape(table)),
      QRegularExpression::CaseInsensitiveOption);
  return oneTable.match(own).hasMatch();
}

void ShowRecordCount(TPatternLabel& label, db::Dataset& ds) {
  // Read before counting, so the count handed over is tied to the dataset's state at the time the
  // statement started.
  const quint64 stamp = ds.ChangeStamp();
  QString count;
  if (BaseDM) {
    count = CountRecords(ds, BaseDM->Query);
  } else {
    db::Query query(*ds.GetDatabase(), ds.GetTransaction());
    count = CountRecords(ds, query);
  }
  label.SetParam(QStringLiteral("count"), count);
  // toInt gives 0 for text that is not a number.
  if (CountCoversRows(ds)) ds.TakeRecordCount(count.toInt(), stamp);
}

QString RecordNumberText(const db::Dataset* ds) {
  return ds && !ds->IsEmpty() ? QString::number(ds->RecNo()) : QString();
}

}  // namespace kelpo
