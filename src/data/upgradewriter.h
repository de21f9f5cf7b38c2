#pragma once
// Writes the rows of an upgrade step into the new file: one prepared insert statement per
// table, the rows passed on one at a time and never kept, committed in portions.
//
// The new file is private until the step swaps it in, so a portion that a crash loses only
// costs the step itself: committing each row (a disk flush each) would make the copy several
// times slower. The caller commits the rest before the swap.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/query.h"

namespace kelpo {

class TUpgradeWriter;

// The insert statement of one table. Parameters are named after the columns they fill.
class TUpgradeInsert {
 public:
  TUpgradeInsert(TUpgradeWriter& writer, const QString& sql);
  TUpgradeInsert(const TUpgradeInsert&) = delete;
  TUpgradeInsert& operator=(const TUpgradeInsert&) = delete;

  QString Table() const { return table_; }
  // The columns the statement fills, in its order.
  const QStringList& Columns() const { return columns_; }
  db::Param& Param(const QString& name) { return query_.ParamByName(name); }
  // The parameter of the i-th column, found once.
  db::Param& ColumnParam(int i) { return *columnParams_[static_cast<size_t>(i)]; }
  // Writes one row. As the datasets do before a post, an empty text bound for a column that
  // is no blob goes in as NULL. Every parameter is unset afterwards (NULL for the next row).
  void Post();

 private:
  TUpgradeWriter& writer_;
  QString table_;
  QStringList columns_;
  db::Query query_;
  db::Params* params_ = nullptr;
  std::vector<db::Param*> columnParams_;
  // By the statement's parameters: an empty text goes in as NULL (no blob column).
  std::vector<bool> emptyAsNull_;
};

class TUpgradeWriter {
 public:
  // probe: a reading query on target, used to learn the types of the columns written.
  TUpgradeWriter(db::Database& target, db::Transaction& write, db::Query& probe);
  ~TUpgradeWriter();

  // The statement with this text, prepared on first use.
  TUpgradeInsert& Insert(const QString& sql);
  // Commits what is written so far.
  void Commit();

  // For TUpgradeInsert.
  db::Database& Target() { return target_; }
  db::Transaction& Write() { return write_; }
  db::Query& Probe() { return probe_; }
  void Written(qint64 bytes);

 private:
  db::Database& target_;
  db::Transaction& write_;
  db::Query& probe_;
  std::map<QString, std::unique_ptr<TUpgradeInsert>> inserts_;
  int rows_ = 0;
  qint64 bytes_ = 0;
};

}  // namespace kelpo
