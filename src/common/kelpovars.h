#pragma once
// The settings of this edition: loading them into the global state, writing them back, and
// the list of the 20 most recently opened database files.
#include <QString>

namespace kelpo {

// The database server's factory-default password, used when none is saved.
inline constexpr const char* kDefaultServerPassword = "masterkey";

// Reads login, port, spell checking and terminal mode into the global state.
void LoadSettings();

// Empty when the password can be kept in the settings file and read back unchanged; else the
// Russian message that says why it cannot (the scrambled form would not restore).
QString PasswordStorageProblem(const QString& password);

// Writes login, port and spell checking. Writes nothing and returns false, with the reason in
// *error, when the password cannot be stored or the file cannot be written.
bool SaveSettings(QString* error = nullptr);

QString ReadRecentPath(int n);  // n = 1 … 20
void WriteRecentPath(int n, const QString& path);
// Puts Path at the head of RecentPaths (exact comparison) and writes all 20 entries back in one
// replace of the file, unless it already is the newest. A path the settings file cannot hold as it
// is (blanks at either end, a line break) leaves the list as it was, with a message. The first
// failure to write the file in a run is reported; false after a refusal or a failed write.
bool AddRecentPath(const QString& path);

}  // namespace kelpo
