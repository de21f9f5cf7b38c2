#pragma once
// The places of a shared installation that members write to (Settings/, TEMP/, FDB/, FILES/,
// Dictionary/User.dic). A member may have put anything there: a link to another user's file, a
// folder in the place of someone's own, a file in someone's name. What the program reads,
// writes or removes there is opened without following links and checked for its owner first.
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <optional>

namespace kelpo {

// The owner of the program folder: the installation's owner, whose files (connect.ini,
// Dictionary/User.dic) every member may trust.
uid_t ProgramFolderOwner();

// A real folder (not a link) owned by this process's user that nobody else may write to.
bool IsOwnPrivateFolder(const QString& path);

// Reads at most maxBytes of the regular file at path, not following a link, when it belongs
// to owner; nullopt otherwise (also for a missing file). *cut (when given) tells whether the file
// was longer than that.
std::optional<QByteArray> ReadOwnedFile(const QString& path, uid_t owner, qint64 maxBytes, bool* cut = nullptr);

// Terminal mode's folder of the user's job files, FDB/<user>/: made 0700 when missing, closed
// to others when the user's own. Empty when it is usable; else the Russian reason, and the file
// dialogs start in the user's home folder instead.
QString PrepareUserJobFolder();
// Where the file dialogs of job files start in terminal mode: FDB/<user>/ when it is the user's
// own private folder, else the home folder. With a trailing "/".
QString UserJobFolder();

}  // namespace kelpo
