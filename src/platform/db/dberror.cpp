/*
 * Builds the layer's error from a single code or from the engine's full code list. It classifies
 * the error by its primary code, with SQLSTATE as a fallback.
 */
#include "platform/db/dberror.h"

#include <ibase.h>

#include <algorithm>

namespace kelpo::db {

DbError::DbError(const QString& message, long code, const QString& sqlState)
    : std::runtime_error(message.toStdString()), message_(message), code_(code), sqlState_(sqlState) {
  // Code 0 is not recorded, so a layer error has empty Codes() and HasCode(0) is false for it.
  if (code != 0) codes_.push_back(code);
}

DbError::DbError(const QString& message, std::vector<long> codes, int osError, QStringList arguments,
                 const QString& sqlState)
    : std::runtime_error(message.toStdString()),
      message_(message),
      code_(codes.empty() ? 0 : codes.front()),
      sqlState_(sqlState),
      codes_(std::move(codes)),
      osError_(osError),
      arguments_(std::move(arguments)) {}

// Searches every code; the Is* checks look only at the primary code and SQLSTATE.
bool DbError::HasCode(long code) const { return std::find(codes_.begin(), codes_.end(), code) != codes_.end(); }

bool DbError::IsConnectionLost() const {
  switch (code_) {
    case isc_network_error:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
      return true;
    default:
      // The SQLSTATE covers a lost connection whose primary code is none of those listed.
      return sqlState_ == QLatin1String("08006") || sqlState_ == QLatin1String("08003");
  }
}

bool DbError::IsLockConflict() const {
  return code_ == isc_lock_conflict || code_ == isc_deadlock || code_ == isc_update_conflict ||
         sqlState_ == QLatin1String("40001");
}

bool DbError::IsUnsupportedFormat() const { return code_ == isc_wrong_ods; }

bool DbError::IsTruncation() const {
  return code_ == isc_string_truncation || sqlState_ == QLatin1String("22001");
}

}  // namespace kelpo::db
