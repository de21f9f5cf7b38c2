#pragma once
#include <QString>

namespace kelpo::db {

// The engine's lock folder of an installation: programFolder + "firebird/lock". Every process
// that opens a database file of the installation (the program of any user, the report
// interpreter, isql-fb in the build and the tests) must use this one folder: two processes with
// different lock folders open one file each believing it alone and damage it.
QString FirebirdLockFolder(const QString& programFolder);

// Points the embedded engine at the program's own Firebird root (programFolder + "firebird"),
// whose configuration runs it as SuperClassic, and at the installation's lock folder
// (FIREBIRD_LOCK), replacing whatever the environment held. Must run before the first database
// call; child processes (the report interpreter) inherit both.
// It also makes the character type UTF-8 (see PrepareCharacterType).
void PrepareFirebirdEnvironment(const QString& programFolder);

// The engine converts file names to the character set of the process's locale: with a locale
// that is not UTF-8, or one the environment names but the system lacks (LANG=ru_RU.UTF-8
// without that locale leaves "C"), a Cyrillic name fails with "Cannot transliterate character
// between character sets". The character type then falls back to C.UTF-8 (file names are
// UTF-8 for Qt whatever the locale). Must run before the first database call.
void PrepareCharacterType();

}  // namespace kelpo::db
