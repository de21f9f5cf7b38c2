#pragma once
// Reads pages' files from the job file over a connection of its own, for work that runs on a
// worker thread (a PDF of a record's pages) while the interface thread keeps the window. Made
// and used on one thread.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace kelpo {

namespace db {
class Database;
class Query;
class Transaction;
}  // namespace db

class TPageReader {
 public:
  // Attaches to like's file as like does (login, no database triggers); throws db::DbError
  // when it cannot.
  explicit TPageReader(const db::Database& like);
  ~TPageReader();

  // The stored file of the page with key guid; false when the page is gone or cannot be read.
  bool Read(const QString& guid, QByteArray* bytes);
  // As Read, a segment at a time to piece (the file never whole in memory); false also when
  // piece said stop.
  bool ReadInPieces(const QString& guid, const std::function<bool(const char*, qsizetype)>& piece);

 private:
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<db::Transaction> tr_;
  std::unique_ptr<db::Query> query_;
};

}  // namespace kelpo
