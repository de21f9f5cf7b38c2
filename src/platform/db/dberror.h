#pragma once
// The one error type of the data-access layer. It carries the engine's formatted message,
// its primary error code (0 for errors raised by the layer itself) and the SQLSTATE.
#include <QString>
#include <stdexcept>

namespace kelpo::db {

class DbError : public std::runtime_error {
 public:
  explicit DbError(const QString& message, long code = 0, const QString& sqlState = QString());

  // The message as the engine (or the layer) wrote it, without any prefix.
  QString Message() const { return message_; }
  long Code() const { return code_; }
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
};

}  // namespace kelpo::db
