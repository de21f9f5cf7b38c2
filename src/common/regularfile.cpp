/*
 * Classifies a path with lstat first and, for a symbolic link only, with stat on its target. The
 * kind or the errno becomes a short Russian reason, and an empty result means a regular file.
 */
#include "common/regularfile.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

#include "platform/system/systemerror.h"

namespace kelpo {
namespace {

// What a non-regular entry is, or what a link points to ("ссылка на папку").
QString KindText(mode_t mode, bool linked) {
  // The linked flag selects the wording for what a link points to instead of the entry itself.
  if (S_ISDIR(mode)) return linked ? QStringLiteral("ссылка на папку") : QStringLiteral("папка");
  if (S_ISFIFO(mode)) return linked ? QStringLiteral("ссылка на канал (FIFO)") : QStringLiteral("канал (FIFO)");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return linked ? QStringLiteral("ссылка на устройство") : QStringLiteral("устройство");
  if (S_ISSOCK(mode)) return linked ? QStringLiteral("ссылка на сокет") : QStringLiteral("сокет");
  return linked ? QStringLiteral("ссылка на необычный файл") : QStringLiteral("необычный файл");
}

}  // namespace

QString NotRegularFileReason(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat own {};
  // The path itself cannot be examined (missing, no permission), so the system's text for errno is
  // the reason.
  if (::lstat(name.constData(), &own) != 0) return SystemErrorText(errno);
  if (!S_ISLNK(own.st_mode)) return S_ISREG(own.st_mode) ? QString() : KindText(own.st_mode, false);
  struct stat target {};
  if (::stat(name.constData(), &target) == 0)
    return S_ISREG(target.st_mode) ? QString() : KindText(target.st_mode, true);
  // The link's target cannot be reached: errno tells a loop of links from a dangling link; any
  // other cause is given with its system text.
  if (errno == ELOOP) return QStringLiteral("ссылки замкнуты в кольцо");
  if (errno == ENOENT || errno == ENOTDIR) return QStringLiteral("ссылка никуда не ведёт");
  return QStringLiteral("ссылка: ") + SystemErrorText(errno);
}

bool IsPlainFolder(const QString& path) {
  struct stat own {};
  // lstat is used, so a link to a folder does not count as a plain folder and still gets named.
  return ::lstat(QFile::encodeName(path).constData(), &own) == 0 && S_ISDIR(own.st_mode);
}

}  // namespace kelpo
