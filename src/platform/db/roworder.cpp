/*
 * Reads an ORDER BY clause into keys over the select's columns and compares two rows' key values
 * the way the engine orders them. Non-text values are compared with QVariant::compare. Two
 * different texts go to a one-row select cast to the column's type, with one Query kept per table
 * column and run in the RowOrder's transaction. Compare takes values in the order of the keys
 * Parse returned.
 */
#include "platform/db/roworder.h"

#include <QRegularExpression>

#include "platform/db/query.h"

namespace kelpo::db {

namespace {

// The items of a comma list, commas inside parentheses and quotes left alone.
QStringList SplitItems(const QString& list) {
  // A quote ends at the same character that opened it; a doubled quote closes and reopens, so it
  // never splits.
  QStringList items;
  int depth = 0;
  QChar quote;
  qsizetype start = 0;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QChar c = list[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (c == QLatin1Char(',') && depth == 0) {
      items << list.mid(start, i - start).trimmed();
      start = i + 1;
    }
  }
  items << list.mid(start).trimmed();
  return items;
}

// A quoted name keeps its case; an unquoted one is upper-cased as the engine stores it. Example:
// "Name" gives Name, name gives NAME.
QString Unquoted(const QString& name) {
  if (name.startsWith(QLatin1Char('"'))) return name.mid(1, name.size() - 2);
  return name.toUpper();
}

// Inner quotes are doubled: a"b becomes "a""b".
QString Quoted(const QString& name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

std::vector<RowOrder::Key> RowOrder::Parse(const QString& clause, const QList<FieldDesc>& columns) {
  // A table qualifier before the dot is matched but not captured, so it is not checked against the
  // column's relation.
  static const QRegularExpression item(
      QStringLiteral(R"(^(?:(?:\w+|"[^"]+")\s*\.\s*)?(\w+|"[^"]+")(?:\s+(ASC|ASCENDING|DESC|DESCENDING))?)"
                     R"((?:\s+NULLS\s+(FIRST|LAST))?$)"),
      QRegularExpression::CaseInsensitiveOption);
  std::vector<Key> keys;
  if (clause.trimmed().isEmpty()) return keys;
  for (const QString& text : SplitItems(clause)) {
    const QRegularExpressionMatch m = item.match(text);
    // One item that does not fit makes the whole order empty rather than partial.
    if (!m.hasMatch()) return {};
    Key key;
    const QString name = m.captured(1);
    bool isNumber = false;
    const int position = name.toInt(&isNumber);
    if (isNumber) {
      // Example: "2" picks columns[1], only when it is a table column.
      if (position < 1 || position > columns.size() || columns[position - 1].origin.isEmpty()) return {};
      key.field = position - 1;
    } else {
      // The column itself, not an alias that hides another value under its name.
      const QString column = Unquoted(name);
      for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].origin != column || columns[i].relation.isEmpty()) continue;
        if (key.field >= 0) return {};  // two tables' columns of that name
        key.field = i;
      }
      if (key.field < 0) return {};
    }
    if (columns[key.field].IsBlob()) return {};
    key.descending = m.captured(2).startsWith(QLatin1String("DESC"), Qt::CaseInsensitive);
    // The engine puts NULL first going up and last going down unless told.
    key.nullsFirst = m.captured(3).isEmpty() ? !key.descending : m.captured(3).compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0;
    keys.push_back(key);
  }
  return keys;
}

RowOrder::RowOrder(Database& db, Transaction& tr) : db_(db), tr_(tr) {}

RowOrder::~RowOrder() = default;

// The first unequal key decides. A NULL against a value is placed by nullsFirst alone, whatever
// the direction: with nullsFirst, a NULL and b 5 give -1.
int RowOrder::Compare(const std::vector<Key>& keys, const QList<FieldDesc>& columns, const std::vector<QVariant>& a,
                      const std::vector<QVariant>& b) {
  for (size_t k = 0; k < keys.size(); ++k) {
    const Key& key = keys[k];
    const bool aNull = a[k].isNull(), bNull = b[k].isNull();
    if (aNull || bNull) {
      if (aNull && bNull) continue;
      return aNull == key.nullsFirst ? -1 : 1;
    }
    const int c = CompareValues(columns[key.field], a[k], b[k]);
    if (c != 0) return key.descending ? -c : c;
  }
  return 0;
}

int RowOrder::CompareValues(const FieldDesc& desc, const QVariant& a, const QVariant& b) {
  if (desc.type == FieldType::String) {
    const QString x = a.toString(), y = b.toString();
    // Equal texts skip the engine round trip.
    return x == y ? 0 : CompareTexts(desc, x, y);
  }
  const QPartialOrdering order = QVariant::compare(a, b);
  if (order == QPartialOrdering::Less) return -1;
  if (order == QPartialOrdering::Greater) return 1;
  // Values that cannot be ordered against each other count as equal.
  return 0;
}

int RowOrder::CompareTexts(const FieldDesc& desc, const QString& a, const QString& b) {
  const QString column = Quoted(desc.relation) + QLatin1Char('.') + Quoted(desc.origin);
  std::unique_ptr<Query>& q = textCompares_[column];
  if (!q) {
    // Kept for the RowOrder's life, so each column's statement is prepared once.
    q = std::make_unique<Query>(db_, &tr_);
    const QString as = QStringLiteral(" as type of column %1)").arg(column);
    // Each value is bound twice because the text compares twice. Casting to the column's type
    // makes the engine use its collation; the result is -1, 0 or 1.
    q->SetSQL(QStringLiteral("select iif(cast(:A1%1 < cast(:B1%1, -1, iif(cast(:A2%1 = cast(:B2%1, 0, 1)) "
                             "from RDB$DATABASE")
                  .arg(as));
  }
  q->ParamByName(QStringLiteral("A1")).SetValue(a);
  q->ParamByName(QStringLiteral("A2")).SetValue(a);
  q->ParamByName(QStringLiteral("B1")).SetValue(b);
  q->ParamByName(QStringLiteral("B2")).SetValue(b);
  q->ExecQuery();
  const int result = q->Fields(0).AsInteger();
  q->Close();
  return result;
}

}  // namespace kelpo::db
