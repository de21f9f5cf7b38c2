#pragma once
// Writes an edited page's file into the job file over a connection of its own, for a save
// that runs on a worker thread while the interface thread keeps the window. The stored file is
// read under a lock and compared with the one the user edited in the same transaction that
// writes over it; when it is another one, nothing is written and the transaction ends before
// anyone is asked, so that no lock waits on a person. Made and used on one thread.
#include <QByteArray>
#include <QString>
#include <memory>

namespace kelpo {

namespace db {
class Database;
class Transaction;
}  // namespace db

// What is written into a page.
struct TPageFile {
  QString Guid;
  int FType = 0;
  QByteArray Bytes;  // the file
  QByteArray Small;  // its thumbnail; empty for none
  int Height = 0;
  int Width = 0;
};

class TPageWriter {
 public:
  enum class TResult { Written, Changed, Gone };

  // Attaches to like's file as like does (login, no database triggers); throws db::DbError
  // when it cannot.
  explicit TPageWriter(const db::Database& like);
  ~TPageWriter();

  // Writes page and commits when the stored file's SHA-1 is expected (any file when expected is
  // empty): Written. Otherwise writes nothing and gives the stored file's SHA-1 in *stored:
  // Changed; Gone when the page is no longer in the job file. A failed write leaves the stored
  // file as it was and throws db::DbError with the cause in Russian (a full disk by its name,
  // a row another user is saving as such).
  TResult Write(const TPageFile& page, const QByteArray& expected, QByteArray* stored);

 private:
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<db::Transaction> tr_;
};

}  // namespace kelpo
