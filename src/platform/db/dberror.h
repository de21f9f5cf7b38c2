#pragma once
// The one error type of the data-access layer. It carries the engine's formatted message,
// its primary error code (0 for errors raised by the layer itself) and the SQLSTATE.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace kelpo::db {

class DbError : public std::runtime_error {
 public:
  explicit DbError(const QString& message, long code = 0, const QString& sqlState = QString());
  // The details of the engine's error vector: every error code in order (the primary first),
  // the operating system's error number (errno) when the engine gave one, and the text
  // arguments (for an I/O error the operation and the file).
  DbError(const QString& message, std::vector<long> codes, int osError, QStringList arguments,
          const QString& sqlState);

  // The message as the engine (or the layer) wrote it, without any prefix.
  QString Message() const { return message_; }
  long Code() const { return code_; }
  const std::vector<long>& Codes() const { return codes_; }
  bool HasCode(long code) const;
  int OsError() const { return osError_; }
  const QStringList& Arguments() const { return arguments_; }
  QString SqlState() const { return sqlState_; }

  // The connection to the database file broke (shutdown, killed attachment, network).
  bool IsConnectionLost() const;
  // Another transaction holds the row (update conflict, deadlock, lock time-out).
  bool IsLockConflict() const;
  // The file has an on-disk structure this engine cannot open (made by Firebird 2.5).
  bool IsUnsupportedFormat() const;
  // A text or number did not fit its column.
  bool IsTruncation() const;

 private:
  QString message_;
  long code_;
  QString sqlState_;
  std::vector<long> codes_;
  int osError_ = 0;
  QStringList arguments_;
};

// A row to be written over was changed by another user since it was read, and nobody chose to
// write over it: nothing was written.
class RowChangedError : public DbError {
 public:
  RowChangedError() : DbError(QStringLiteral("Запись изменена другим пользователем")) {}
};

}  // namespace kelpo::db
