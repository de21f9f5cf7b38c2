#pragma once
// The program's own Firebird root and the installation's lock folder, checked and, where
// something is missing, made at start-up as the build makes them (cmake/ProgramFolder.cmake).
// Without the root the engine falls back to the system's configuration (Super), which locks a
// file to one process, and the report interpreter can no longer read the open file.
#include <QString>

namespace kelpo::db {

// The installed engine the root links to.
QString FirebirdEngineHome();

// Makes root complete: firebird.conf running the engine as SuperClassic with user-defined
// functions, external tables and trace off (rewritten when any of that is missing), links to the engine's
// plugins/, plugins.conf and firebird.msg, a real copy of intl/ (a linked character-set module
// is refused), and the lock folder root/lock. Empty on success; else the Russian reason.
QString EnsureFirebirdRoot(const QString& root, const QString& engineHome = FirebirdEngineHome());

// Makes the lock folder when missing (mode 2770, group firebird when this user may give it)
// and checks that this user can use it and every lock file in it. Empty when usable; else the
// Russian reason, naming group firebird when the user is not in it.
QString CheckLockFolder(const QString& lockFolder);

}  // namespace kelpo::db
