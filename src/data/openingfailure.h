#pragma once
// Why a database file did not open, in one Russian line for the user, and the paths the engine
// cannot open at all. User-interface thread only (reads the file's first byte).
#include <QString>

#include "platform/db/dberror.h"

namespace kelpo {

// The cause the engine gave, by its error codes: not a database, damaged, made by Firebird 2.5,
// no access rights, held by another program, a path the engine cannot open; for anything else
// the engine's own text.
QString OpeningFailureCause(const db::DbError& error, const QString& path);

// Empty when the engine can open a file of this name; else the Russian reason it cannot: the
// engine reads a path holding ":" as "server:path" and drops a blank at the end of the name.
QString EngineRefusesPath(const QString& path);

}  // namespace kelpo
