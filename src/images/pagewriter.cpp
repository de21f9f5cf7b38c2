/*
 * Write checks and overwrites one page in the write transaction kept open since the constructor.
 * It selects the stored file with lock and, when a hash is expected, hashes it in segments with
 * SHA-1. It then either rolls back (Gone, Changed) or updates the row and commits (Written). Each
 * path ends the transaction before returning, so the row lock is released before the caller asks
 * the user anything. A database error is rethrown with a Russian text after the rollback.
 */
#include "images/pagewriter.h"

#include <QCryptographicHash>

#include "data/writingfailure.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/rowcheck.h"
#include "platform/db/transaction.h"

namespace kelpo {

namespace {

const QString kLockPage =
    QStringLiteral("select ORIGINAL_IMAGE from IMAGES where GUID=CHAR_TO_UUID(:GUID) with lock");
const QString kUpdatePage = QStringLiteral(
    "update IMAGES set ID_TYPE=:ID_TYPE,FILESIZE=:FILESIZE,HEIGHT=:HEIGHT,WIDTH=:WIDTH,ORIGINAL_IMAGE=:ORIGINAL_IMAGE,"
    "SMALL_IMAGE=:SMALL_IMAGE WHERE GUID=CHAR_TO_UUID(:GUID)");

}  // namespace

TPageWriter::TPageWriter(const db::Database& like) : db_(std::make_unique<db::Database>()) {
  db_->SetUpLike(like);  // as the job file's own connection
  db_->Open();
  tr_ = std::make_unique<db::Transaction>(*db_, db::Transaction::WriteOptions());
}

TPageWriter::~TPageWriter() {
  tr_.reset();
  if (db_) db_->Close();
}

TPageWriter::TResult TPageWriter::Write(const TPageFile& page, const QByteArray& expected, QByteArray* stored) {
  try {
    db::Query lock(*db_, tr_.get());
    lock.SetSQL(kLockPage);
    lock.ParamByName(QStringLiteral("GUID")).SetString(page.Guid);
    lock.ExecQuery();
    // No row means the page was deleted; the rollback ends the transaction before returning.
    if (lock.Eof()) {
      lock.Close();
      tr_->Rollback();
      return TResult::Gone;
    }
    // An empty expected skips the comparison and overwrites whatever is stored.
    if (!expected.isEmpty()) {
      // A segment at a time: a page at the pixel limit is never held twice.
      QCryptographicHash hashing(QCryptographicHash::Sha1);
      lock.ReadBlobInPieces(0, [&](const char* data, qsizetype n) {
        hashing.addData(QByteArrayView(data, n));
        return true;
      });
      lock.Close();
      // The stored file's hash is handed back so the caller can tell which file is there now.
      if (hashing.result() != expected) {
        *stored = hashing.result();
        tr_->Rollback();
        return TResult::Changed;
      }
    }
    lock.Close();
    db::Query update(*db_, tr_.get());
    update.SetSQL(kUpdatePage);
    update.ParamByName(QStringLiteral("ID_TYPE")).SetInteger(page.FType);
    update.ParamByName(QStringLiteral("FILESIZE")).SetInteger(static_cast<int>(page.Bytes.size()));
    update.ParamByName(QStringLiteral("HEIGHT")).SetInteger(page.Height);
    update.ParamByName(QStringLiteral("WIDTH")).SetInteger(page.Width);
    // A null Bytes is replaced by an empty, non-null array, while a missing thumbnail goes as a
    // null array.
    update.ParamByName(QStringLiteral("ORIGINAL_IMAGE")).SetBytes(page.Bytes.isNull() ? QByteArray("") : page.Bytes);
    update.ParamByName(QStringLiteral("SMALL_IMAGE")).SetBytes(page.Small.isEmpty() ? QByteArray() : page.Small);
    update.ParamByName(QStringLiteral("GUID")).SetString(page.Guid);
    update.ExecQuery();
    const qint64 written = update.RowsAffected();
    update.Close();
    // No row updated means the page went between the lock and the update; nothing is committed.
    if (written == 0) {
      tr_->Rollback();
      return TResult::Gone;
    }
    tr_->Commit();
    return TResult::Written;
  } catch (const db::DbError& e) {
    // The failing call may already have ended the transaction, so the rollback runs only while it
    // is active.
    if (tr_->Active()) tr_->Rollback();
    // A lock conflict, meaning another user is saving the row, gets that case's own message and
    // keeps the engine's code and SQL state.
    if (e.IsLockConflict()) throw db::DbError(db::rowcheck::LockConflictMessage(), e.Code(), e.SqlState());
    throw WithWritingFailureText(e);
  }
}

}  // namespace kelpo
