#pragma once
// The order a select's ORDER BY gives its rows, for putting a posted row in its place among
// the rows fetched: the keys are read from the clause, values are compared as the engine
// sorts them. Numbers, dates and binary strings are compared here; two different texts are
// compared by the engine in their column's collation (a code-point compare differs from most
// collations, at "ё" or in case), which happens only when every earlier key is equal.
#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/fielddesc.h"

namespace kelpo::db {

class Database;
class Query;
class Transaction;

class RowOrder {
 public:
  struct Key {
    int field = -1;  // index into the select's columns
    bool descending = false;
    bool nullsFirst = true;
  };

  // The keys of an ORDER BY list over the select's columns: each a column named as in its
  // table (qualified or not) or a position. Empty when the list is empty or a key is anything
  // else (an expression, a collation, a column the select does not show): such an order is
  // the engine's alone.
  static std::vector<Key> Parse(const QString& clause, const QList<FieldDesc>& columns);

  RowOrder(Database& db, Transaction& tr);
  ~RowOrder();
  RowOrder(const RowOrder&) = delete;
  RowOrder& operator=(const RowOrder&) = delete;

  // Negative, zero or positive as the row with values a comes before, with or after the row
  // with values b (values in key order).
  int Compare(const std::vector<Key>& keys, const QList<FieldDesc>& columns, const std::vector<QVariant>& a,
              const std::vector<QVariant>& b);

 private:
  int CompareValues(const FieldDesc& desc, const QVariant& a, const QVariant& b);
  int CompareTexts(const FieldDesc& desc, const QString& a, const QString& b);

  Database& db_;
  Transaction& tr_;
  std::map<QString, std::unique_ptr<Query>> textCompares_;  // by table and column
};

}  // namespace kelpo::db
