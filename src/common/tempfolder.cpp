#include "common/tempfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <QFile>
#include <QFileInfo>

#include "common/fileprocs.h"
#include "common/programfolder.h"
#include "platform/system/systemerror.h"

namespace kelpo {
namespace {

constexpr int kNameAttempts = 20;
const QLatin1String kLockSuffix(".lock");

struct Owned {
  QString base;      // the TEMP/ folder it was prepared in
  QString folder;    // base + id + "/"
  QString lockPath;  // base + id + ".lock"
  int lockFd = -1;
};
Owned g_temp;

QString tempBase() { return ProgramFolder() + QStringLiteral("TEMP/"); }

// An exclusive flock without waiting on the lock file name in the folder dirFd, which must be a
// regular file of this user (a member's file or link is never taken for a leftover of ours):
// the open descriptor, or -1 when a running program holds it or it is not ours. The lock
// counts only when the name still gives the locked file afterwards: a cleaner may have
// deleted it between open and flock.
int lockExclusive(int dirFd, const QByteArray& name, bool create) {
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT | O_EXCL : 0);
  const int fd = ::openat(dirFd, name.constData(), flags, 0600);
  if (fd < 0) return -1;
  struct stat held{}, named{};
  if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid() ||
      ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Removes the folder name in dirFd with everything in it, through folder handles and without
// following a link; only a folder of this user. Entries that cannot go stay.
void removeOwnTree(int dirFd, const QByteArray& name, int depth = 0) {
  if (depth > 64) return;
  const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  QList<QByteArray> entries;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray entry(e->d_name);
    if (entry != "." && entry != "..") entries << entry;
  }
  for (const QByteArray& entry : entries) {
    struct stat est{};
    if (::fstatat(fd, entry.constData(), &est, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(est.st_mode)) {
      removeOwnTree(fd, entry, depth + 1);
    } else {
      ::unlinkat(fd, entry.constData(), 0);
    }
  }
  ::closedir(dir);
  ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR);
}

int openFolder(const QString& path) {
  return ::open(QFile::encodeName(QDir::cleanPath(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Folders of this user whose lock file nobody holds belong to programs that have ended.
void removeLeftovers(const QString& base) {
  const int baseFd = openFolder(base);
  if (baseFd < 0) return;
  const QStringList locks = QDir(base).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& lock : locks) {
    const QByteArray name = QFile::encodeName(lock);
    const int fd = lockExclusive(baseFd, name, false);
    if (fd < 0) continue;
    removeOwnTree(baseFd, QFile::encodeName(lock.chopped(kLockSuffix.size())));
    ::unlinkat(baseFd, name.constData(), 0);  // still locked: no one takes it meanwhile
    ::close(fd);
  }
  ::close(baseFd);
}

// TEMP/ is shared like /tmp: anyone may make an entry, only its owner remove it. Set by
// whoever owns the folder (its maker, or the administrator through scripts/share-installation).
void openToEveryone(const QString& base) {
  const QByteArray path = QFile::encodeName(base);
  struct stat st{};
  if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & 07777) != 01777)
    ::chmod(path.constData(), 01777);
}

// A private folder: made 0700 here, or found as a real folder of this user (not a link someone
// put in its place), and closed to others.
bool makePrivate(const QString& folder) {
  const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st{};
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    errno = EEXIST;
    return false;
  }
  return (st.st_mode & 07777) == 0700 || ::chmod(path.constData(), 0700) == 0;
}

// A name nobody can guess before the program makes it: a member could otherwise put a link there.
QString unpredictableId() {
  return QString::number(::getpid()) + QLatin1Char('-') +
         QString::number(QRandomGenerator::system()->generate64(), 36);
}

// mkpathError: errno of the failed attempt to make the folder.
QString baseProblem(const QString& base, int mkpathError) {
  // Without the trailing "/": with it a plain file named TEMP reads as missing.
  const QString path = QDir::cleanPath(base);
  const QFileInfo info(path);
  if (info.exists() && !info.isDir())
    return QStringLiteral("Вместо папки временных файлов %1 лежит файл.").arg(path);
  if (!info.exists())
    return QStringLiteral("Не удалось создать папку временных файлов %1: %2.").arg(path, SystemErrorText(mkpathError));
  return QStringLiteral("В папку временных файлов %1 нельзя записывать: нужны права, как у /tmp "
                        "(запись для всех и бит sticky, scripts/share-installation).")
      .arg(path);
}

}  // namespace

bool PrepareTempFolder(QString* problem) {
  const QString base = tempBase();
  if (g_temp.lockFd >= 0) {
    if (g_temp.base == base) {
      makePrivate(g_temp.folder);
      return true;
    }
    RemoveTempFolder();
  }
  g_temp = Owned{base, base + unpredictableId() + QLatin1Char('/'), QString(), -1};
  errno = 0;
  const int mkpathError = QDir().mkpath(base) ? 0 : errno;
  openToEveryone(base);
  if (!QFileInfo(base).isDir() || ::access(QFile::encodeName(base).constData(), W_OK | X_OK) != 0) {
    if (problem) *problem = baseProblem(base, mkpathError);
    return false;
  }
  removeLeftovers(base);
  const int baseFd = openFolder(base);
  for (int attempt = 0; baseFd >= 0 && attempt < kNameAttempts; ++attempt) {
    const QString id = unpredictableId();
    const int fd = lockExclusive(baseFd, QFile::encodeName(id + kLockSuffix), true);
    if (fd < 0) continue;
    g_temp = Owned{base, base + id + QLatin1Char('/'), base + id + kLockSuffix, fd};
    if (makePrivate(g_temp.folder)) {
      ::close(baseFd);
      return true;
    }
    const int cause = errno;
    ::unlinkat(baseFd, QFile::encodeName(id + kLockSuffix).constData(), 0);
    ::close(fd);
    g_temp.lockFd = -1;
    if (cause == EEXIST) continue;  // someone put something at that name meanwhile
    ::close(baseFd);
    if (problem)
      *problem = QStringLiteral("Не удалось создать папку временных файлов %1: %2.")
                     .arg(g_temp.folder, SystemErrorText(cause));
    return false;
  }
  if (baseFd >= 0) ::close(baseFd);
  if (problem) *problem = QStringLiteral("Не удалось создать папку временных файлов в %1.").arg(base);
  return false;
}

void RemoveTempFolder() {
  if (g_temp.lockFd >= 0) {
    if (const int baseFd = openFolder(g_temp.base); baseFd >= 0) {
      removeOwnTree(baseFd, QFile::encodeName(QDir(g_temp.folder).dirName()));
      ::unlinkat(baseFd, QFile::encodeName(QFileInfo(g_temp.lockPath).fileName()).constData(), 0);
      ::close(baseFd);
    }
    ::close(g_temp.lockFd);
  }
  g_temp = Owned{};
}

QString TempFolder() {
  if (g_temp.lockFd < 0 || g_temp.base != tempBase()) PrepareTempFolder();
  if (!g_temp.folder.isEmpty() && !QFileInfo::exists(g_temp.folder)) makePrivate(g_temp.folder);
  return g_temp.folder;
}

void DeleteTempFiles(const QString& mask) {
  for (const QString& file : FindFiles(TempFolder(), mask)) QFile::remove(file);
}

void ClearTempFolder() { DeleteTempFiles(QStringLiteral("*.*")); }

}  // namespace kelpo
