#pragma once
#include <QString>

namespace kelpo::db {

// Points the embedded engine at the program's own Firebird root (programFolder + "firebird"),
// whose configuration runs it as SuperClassic, unless FIREBIRD is set already. Must run before
// the first database call; child processes (the report interpreter) inherit it.
void PrepareFirebirdEnvironment(const QString& programFolder);

}  // namespace kelpo::db
