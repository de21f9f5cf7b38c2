#pragma once
// A database file of the tests' own in a temporary folder, with a small KATALOG-like schema.
#include <QTemporaryDir>

#include <memory>

#include "platform/db/database.h"
#include "platform/db/transaction.h"

namespace kelpo::db::test {

// Tables: CARDS (binary key, texts of several sizes, numbers, timestamp, memo), PAGES (blob,
// detail of CARDS by CARD_ID), KEYS (CHAR(16) OCTETS key).
QStringList SampleSchema();

class TestDb {
 public:
  // Creates the file with the sample schema; the connection character set is charSet.
  explicit TestDb(const QString& charSet = QStringLiteral("UTF8"));
  QString Path() const { return dir_.filePath(QStringLiteral("test.fdb")); }
  QString Folder() const { return dir_.path(); }
  Database& Db() { return *db_; }
  Transaction& Read() { return *read_; }
  Transaction& Write() { return *write_; }
  // A second connection to the same file (another attachment).
  std::unique_ptr<Database> Connect(const QString& charSet = QStringLiteral("UTF8")) const;
  // Inserts n cards with NOM 1..n through one prepared statement.
  void FillCards(int n);
  // A value read on a connection of its own (what reached the file).
  QVariant Scalar(const QString& sql) const;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<Transaction> read_, write_;
};

}  // namespace kelpo::db::test
