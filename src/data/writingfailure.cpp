/*
 * Builds the user text for a failed database write, and an error carrying it.
 */
#include "data/writingfailure.h"

#include "platform/system/systemerror.h"

namespace kelpo {

QString WritingFailureText(const db::DbError& e) {
  // OS error 0 means no system cause, so the engine's message is used.
  if (e.OsError() == 0) return e.Message().trimmed();
  return QStringLiteral("Не удалось записать в файл базы данных: ") + SystemErrorText(e.OsError());
}

db::DbError WithWritingFailureText(const db::DbError& e) {
  return db::DbError(WritingFailureText(e), e.Codes(), e.OsError(), e.Arguments(), e.SqlState());
}

}  // namespace kelpo
