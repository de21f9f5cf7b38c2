#pragma once
// Why a write to the job file failed, in one Russian text for the user. Any thread.
#include <QString>

#include "platform/db/dberror.h"

namespace kelpo {

// When the operating system gave the engine a cause (a full disk, a quota, no rights) that
// cause by name; otherwise the engine's own text.
QString WritingFailureText(const db::DbError& error);

// The same error with that text as its message (codes and OS error kept), for callers that
// pass the error on to the standard error box.
db::DbError WithWritingFailureText(const db::DbError& error);

}  // namespace kelpo
