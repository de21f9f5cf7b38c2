#pragma once
#include <QString>

namespace kelpo::db {

// The engine's lock folder of this process's OS user: <home>/.cache/kelpo-firebird-lock, with
// the home folder of the user's account (not $HOME, which differs between one user's sessions).
// The engine trusts everyone who shares a lock folder (its shared memory, trace sessions and
// start-up files live there), so no two users share one. Every process of one user that opens
// a job file (the program, the report interpreter, isql-fb in the tests) uses this same folder:
// two processes with different lock folders on one file each believe they have it alone and
// damage it. Other users are kept off the file by its claim (fileclaim.h).
QString FirebirdLockFolder();

// Makes the lock folder (0700) when missing and checks it: a real folder, not a link, owned by
// this user and reachable by nobody else, in a home folder and cache folder no one else may
// write to. A folder of the user's own that is open to others is closed. Empty when usable;
// else the Russian reason.
QString PrepareLockFolder(const QString& lockFolder);

// Points the embedded engine at the program's own Firebird root (programFolder + "firebird"),
// whose configuration runs it as SuperClassic, and at this user's lock folder (FIREBIRD_LOCK,
// made when missing), replacing whatever the environment held. Must run before the first
// database call; child processes (the report interpreter) inherit both.
// It also makes the character type UTF-8 (see PrepareCharacterType).
void PrepareFirebirdEnvironment(const QString& programFolder);

// The engine converts file names to the character set of the process's locale: with a locale
// that is not UTF-8, or one the environment names but the system lacks (LANG=ru_RU.UTF-8
// without that locale leaves "C"), a Cyrillic name fails with "Cannot transliterate character
// between character sets". The character type then falls back to C.UTF-8 (file names are
// UTF-8 for Qt whatever the locale). Must run before the first database call.
void PrepareCharacterType();

}  // namespace kelpo::db
