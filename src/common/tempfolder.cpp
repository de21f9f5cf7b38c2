#include "common/tempfolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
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

// An exclusive flock on path without waiting: the open descriptor, or -1 when the file is
// locked by a running program or cannot be opened. The lock counts only when path still
// names the locked file afterwards: a cleaner may have deleted it between open and flock.
int lockExclusive(const QString& path, bool create) {
  const QByteArray name = QFile::encodeName(path);
  int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (fd < 0 && !create) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);  // another user's
  if (fd < 0) return -1;
  struct stat held{}, named{};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 ||
      ::stat(name.constData(), &named) != 0 || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Folders whose lock file nobody holds belong to programs that have ended.
void removeLeftovers(const QString& base) {
  const QStringList locks = QDir(base).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden);
  for (const QString& lock : locks) {
    const int fd = lockExclusive(base + lock, false);
    if (fd < 0) continue;
    QDir(base + lock.chopped(kLockSuffix.size())).removeRecursively();
    ::unlink(QFile::encodeName(base + lock).constData());  // still locked: no one takes it meanwhile
    ::close(fd);
  }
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

// A private folder: 0700 whatever the umask.
bool makePrivate(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st{};
  if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  return ::chmod(path.constData(), 0700) == 0;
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
  const QString pid = QString::number(::getpid());
  g_temp = Owned{base, base + pid + QLatin1Char('/'), QString(), -1};
  errno = 0;
  const int mkpathError = QDir().mkpath(base) ? 0 : errno;
  openToEveryone(base);
  if (!QFileInfo(base).isDir() || ::access(QFile::encodeName(base).constData(), W_OK | X_OK) != 0) {
    if (problem) *problem = baseProblem(base, mkpathError);
    return false;
  }
  removeLeftovers(base);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const QString id = attempt == 0 ? pid : pid + QLatin1Char('-') + QString::number(attempt);
    const int fd = lockExclusive(base + id + kLockSuffix, true);
    if (fd < 0) continue;
    g_temp = Owned{base, base + id + QLatin1Char('/'), base + id + kLockSuffix, fd};
    // Whatever a folder of this name holds was left by an ended program with our id.
    QDir(g_temp.folder).removeRecursively();
    if (makePrivate(g_temp.folder)) return true;
    if (problem)
      *problem = QStringLiteral("Не удалось создать папку временных файлов %1: %2.")
                     .arg(g_temp.folder, SystemErrorText(errno));
    return false;
  }
  if (problem) *problem = QStringLiteral("Не удалось создать папку временных файлов в %1.").arg(base);
  return false;
}

void RemoveTempFolder() {
  if (g_temp.lockFd >= 0) {
    QDir(g_temp.folder).removeRecursively();
    ::unlink(QFile::encodeName(g_temp.lockPath).constData());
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
