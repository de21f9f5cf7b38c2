#pragma once
// The program's own Firebird root, checked and, where something is missing, made at start-up
// as the build makes it (cmake/ProgramFolder.cmake).
// Without the root the engine falls back to the system's configuration (Super), which locks a
// file to one process, and the report interpreter can no longer read the open file.
#include <QString>

namespace kelpo::db {

// The installed engine the root links to.
QString FirebirdEngineHome();

// Makes root complete: firebird.conf running the engine as SuperClassic with user-defined
// functions, external tables and trace off (rewritten when any of that is missing), links to
// the engine's plugins/, plugins.conf and firebird.msg, and a real copy of intl/ (a linked
// character-set module is refused). Empty on success; else the Russian reason.
QString EnsureFirebirdRoot(const QString& root, const QString& engineHome = FirebirdEngineHome());

// A folder that the members of a shared installation write to (group firebird, made so by
// scripts/share-installation): the Russian reason when this user, not its owner, is not in
// that group; empty otherwise.
QString CheckGroupMembership(const QString& sharedFolder);

}  // namespace kelpo::db
