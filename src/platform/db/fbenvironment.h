#pragma once
#include <QString>

namespace kelpo::db {

// The engine's lock folder of an installation: programFolder + "firebird/lock". Every process
// that opens a database file of the installation (the program of any user, the report
// interpreter, isql-fb in the build and the tests) must use this one folder: two processes with
// different lock folders open one file each believing it alone and damage it.
QString FirebirdLockFolder(const QString& programFolder);

// Points the embedded engine at the program's own Firebird root (programFolder + "firebird"),
// whose configuration runs it as SuperClassic, unless FIREBIRD is set already, and at the
// installation's lock folder (FIREBIRD_LOCK) unless that is set already. Must run before the
// first database call; child processes (the report interpreter) inherit both.
void PrepareFirebirdEnvironment(const QString& programFolder);

}  // namespace kelpo::db
