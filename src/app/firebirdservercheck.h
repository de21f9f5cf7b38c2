#pragma once
// The local database server check of the full system's start-up: a Firebird 3 server of
// Debian's build or later must answer on the configured port with the configured login, else
// it is installed or replaced through the scripts of INSTALL/. This edition (mode 7) opens its
// files in-process and never runs it.
#include <QString>
#include <functional>

namespace kelpo {

// True when the server is fit. Every other outcome has shown its message (after installing or
// replacing the server, or after letting the user correct the login) and means: end start-up.
// Runs before any window exists; blocks while a script runs, without a time limit.
bool CheckFirebirdServer();

// Whether a server version text belongs to a fit server: it contains "firebird 3.0" (any
// letter case), and the text from its first "3" up to the next blank, dots removed, read as a
// number, is 0 (nothing readable) or at least 301133637 (3.0.11.33637).
bool ServerVersionFit(const QString& version);

// Reads the server's version text through its services manager; throws db::DbError.
using ServerVersionReader =
    std::function<QString(const QString& host, int port, const QString& user, const QString& password)>;
// Replaces the reader (tests); an empty one restores the real services request.
void SetServerVersionReader(ServerVersionReader reader);

}  // namespace kelpo
