/*
 * Checks the owner and privacy of per-user places in the program folder: the folder's owner, a
 * private folder of this user, and files read only when their owner matches. PrepareUserJobFolder
 * creates and tightens FDB/<user> and returns a Russian reason when the folder is unusable.
 * UserJobFolder only repeats the IsOwnPrivateFolder test, falling back to the home folder, so it
 * is meant to be called after preparation.
 */
#include "common/sharedplaces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "common/programfolder.h"
#include "common/vars.h"
#include "platform/system/systemerror.h"

namespace kelpo {

uid_t ProgramFolderOwner() {
  struct stat st {};
  // uid_t(-1) on failure matches the owner of no file.
  if (::stat(QFile::encodeName(ProgramFolder()).constData(), &st) != 0) return uid_t(-1);
  return st.st_uid;
}

bool IsOwnPrivateFolder(const QString& path) {
  struct stat st {};
  // The 022 mask demands that neither the group nor others can write. lstat makes a link to a
  // folder fail the test.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 022) == 0;
}

std::optional<QByteArray> ReadOwnedFile(const QString& path, uid_t owner, qint64 maxBytes, bool* cut) {
  if (cut) *cut = false;
  // O_NONBLOCK: a FIFO put in the file's place must not hold the reader.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != owner) {
    ::close(fd);
    return std::nullopt;
  }
  QByteArray data;
  // The buffer is capped at maxBytes, so data added after fstat is never read in.
  data.resize(qsizetype(qMin<qint64>(maxBytes, st.st_size)));
  qsizetype got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  data.truncate(got);
  char more = 0;
  // Set only when exactly maxBytes were read and one more byte still follows. With maxBytes 100, a
  // 150-byte file gives true; a file of exactly 100 bytes gives false.
  if (cut) *cut = got == maxBytes && ::read(fd, &more, 1) == 1;
  ::close(fd);
  return data;
}

QString PrepareUserJobFolder() {
  const QString fdb = ProgramFolder() + QStringLiteral("FDB");
  const QString path = fdb + QLatin1Char('/') + WinUserName;
  const QByteArray name = QFile::encodeName(path);
  QDir().mkpath(fdb);  // a failure shows below
  struct stat st {};
  // Created only when nothing exists under the name; an existing link or file is left for the
  // checks below.
  if (::lstat(name.constData(), &st) != 0 && errno == ENOENT) ::mkdir(name.constData(), 0700);
  // Only this user's own real folder is closed to others; a link or another user's folder is not
  // changed.
  if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077))
    ::chmod(name.constData(), 0700);  // the user's own: closed to the others
  if (IsOwnPrivateFolder(path)) return {};
  // The reasons follow the order of IsOwnPrivateFolder's checks, and lstat lets a link be named as
  // a link.
  const QString why = ::lstat(name.constData(), &st) != 0 ? SystemErrorText(errno)
                      : S_ISLNK(st.st_mode)              ? QStringLiteral("это ссылка, а не папка")
                      : !S_ISDIR(st.st_mode)             ? QStringLiteral("это не папка")
                      : st.st_uid != ::geteuid()         ? QStringLiteral("её создал другой пользователь")
                                                         : QStringLiteral("в неё могут записывать другие пользователи");
  return QStringLiteral("Папку файлов пользователя %1 нельзя использовать: %2. Файлы будут предлагаться в домашней "
                        "папке %3. Владелец установки может удалить эту папку, и программа создаст её заново.")
      .arg(path, why, QDir::homePath());
}

QString UserJobFolder() {
  const QString path = ProgramFolder() + QStringLiteral("FDB/") + WinUserName;
  return IsOwnPrivateFolder(path) ? path + QLatin1Char('/') : QDir::homePath() + QLatin1Char('/');
}

}  // namespace kelpo
