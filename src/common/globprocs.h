#pragma once
// Access to the per-user settings file beside the executable (WinUserName + ".ini") and the
// procedures around it. Every call opens and releases the file by itself; nothing is cached.
#include <QByteArray>
#include <QString>

namespace kelpo {

// Where the users' settings files lie: Settings/ of the program folder when the installation is
// shared (scripts/share-installation makes it: group firebird, setgid and sticky, so that
// members make their own files there but cannot rename, replace or read each other's), else the
// program folder itself.
QString SettingsFolder();
// SettingsFolder() + WinUserName + ".ini"; readable and writable by its owner alone.
QString UserIniPath();

// The value when it is not empty, else Default (also for a missing file, section or key).
QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue);
// Creates the file and the section when missing; false when the value cannot be stored
// as it is (a line break, blanks at either end) or the file cannot be written.
bool WriteIniString(const QString& section, const QString& key, const QString& value);
// Byte-level access for values that are not UTF-8 text (the scrambled password).
QByteArray ReadIniBytes(const QString& section, const QString& key);
bool WriteIniBytes(const QString& section, const QString& key, const QByteArray& value);

QString BoolToYN(bool flag);

// Scrambles (decode false) or restores (decode true) single-byte text; keeps the length.
// Stored files rely on this exact algorithm.
QByteArray ScramblePassword(const QByteArray& text, bool decode);

// Makes sure the settings file exists: keeps it, or makes it (0600) as a copy of connect.ini of
// the settings folder when the program folder's owner owns that, or empty. Another user's
// file is never its start. A file under this user's name that is not this user's own regular
// file is named in a message and left alone (the defaults apply). On failure shows
// "Ошибка создания файла <user>.ini!" and returns false.
bool PrepareUserIni();

// Whether the local database server listens on Connections[0].Port: a TCP connection to
// 127.0.0.1, then to [::1], within 3 s in all, closed at once. On success *address (when
// given) is the address that answered, as a Firebird host name: "127.0.0.1" or "[::1]".
bool IsServerPortOpen(QString* address = nullptr);

}  // namespace kelpo
