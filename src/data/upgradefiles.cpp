/*
 * Makes, swaps and recovers the files of one schema-upgrade step, using POSIX calls directly so
 * that no call ever replaces an existing name. A step runs in order: CopyTemplate fills the
 * transient file and reports its id, so the caller can keep a Record first; then Swap exchanges it
 * with the user's file. After a killed step, Pending and Recover compare the files on disk with
 * the Record by device and inode, and touch only a match. The static hooks let tests change free
 * space and the rename path, or stop the process at named points.
 */
#include "data/upgradefiles.h"

#include "platform/system/systemerror.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace kelpo {

// Counts blocks free to unprivileged users times the fragment size; -1 when statvfs fails.
std::function<qint64(const QString&)> TUpgradeFiles::FreeSpace = [](const QString& folder) -> qint64 {
  struct statvfs s {};
  if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0) return -1;
  return static_cast<qint64>(s.f_bavail) * static_cast<qint64>(s.f_frsize);
};
bool TUpgradeFiles::ForceRenameFallback = false;
std::function<void(const char*)> TUpgradeFiles::TestHook;

// Does nothing unless a test has set TestHook.
void TUpgradeFiles::Hook(const char* point) {
  if (TestHook) TestHook(point);
}

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// A name taken also by a dangling link counts as taken.
bool Exists(const QString& path) {
  struct stat st {};
  return ::lstat(Native(path).constData(), &st) == 0;
}

QString Folder(const QString& fname) { return QFileInfo(fname).absolutePath(); }

// For example, "/d/a.fdb" with prefix "~3~" gives "/d/~3~a.fdb".
QString Prefixed(const QString& fname, const QString& prefix) {
  return Folder(fname) + QLatin1Char('/') + prefix + QFileInfo(fname).fileName();
}

// "x.fdb" for n = 1, else "x(n).fdb".
QString Numbered(const QString& path, int n) {
  // For n = 2, "/d/~3~a.fdb" gives "/d/~3~a(2).fdb". completeBaseName keeps every dot but the
  // last, so "a.b.fdb" gives "a.b(2).fdb".
  if (n <= 1) return path;
  const QFileInfo info(path);
  const QString suffix = info.suffix();
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("(%1)").arg(n) +
         (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Renames without ever replacing a file: 0 or an errno value.
int RenameNoReplace(const QString& from, const QString& to) {
  // With RENAME_NOREPLACE the call fails with EEXIST when the target exists, so a name appearing
  // between check and rename is still not overwritten.
  if (::renameat2(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(), RENAME_NOREPLACE) == 0)
    return 0;
  // Only the errors that mean the flag is unsupported lead to the fallback; any other error,
  // EEXIST included, goes back to the caller.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // A file system without the flag: a hard link never replaces either.
  if (::link(Native(from).constData(), Native(to).constData()) != 0) return errno;
  // When the old name cannot be dropped, the new link is removed so the file keeps a single name.
  if (::unlink(Native(from).constData()) != 0) {
    const int e = errno;
    ::unlink(Native(to).constData());
    return e;
  }
  return 0;
}

// Moves from to the first free name the generator gives; the name taken, or empty.
template <typename NameOf>
QString MoveToFreeName(const QString& from, NameOf nameOf, int* error) {
  // The Exists test skips names taken at once, and an EEXIST from a name taken in between moves on
  // to the next n. After 9999 taken names the result is EEXIST.
  for (int n = 1; n < 10000; ++n) {
    const QString to = nameOf(n);
    if (Exists(to)) continue;
    const int e = RenameNoReplace(from, to);
    if (e == 0) return to;
    if (e != EEXIST) {
      *error = e;
      return QString();
    }
  }
  *error = EEXIST;
  return QString();
}

bool SyncPath(const QString& path, bool directory) {
  // O_DIRECTORY lets a folder be opened and synced, which makes renamed entries in it reach the
  // disk.
  const int fd = ::open(Native(path).constData(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

TUpgradeFiles::TUpgradeFiles(const QString& fname, int k) : fname_(fname), k_(k) {}

QString TUpgradeFiles::BackupPathOf(const QString& fname, int k) {
  return Prefixed(fname, QStringLiteral("~%1~").arg(k));
}

QString TUpgradeFiles::TransientPathOf(const QString& fname, int k) {
  return Prefixed(fname, QStringLiteral("~~%1~").arg(k));
}

QString TUpgradeFiles::FreeBackupPath() const {
  const QString first = BackupPathOf(fname_, k_);
  // The loop ends only at a name that lstat does not find, so it may run past any fixed count.
  for (int n = 1;; ++n)
    if (const QString path = Numbered(first, n); !Exists(path)) return path;
}

qint64 TUpgradeFiles::SpaceNeeded(const QString& templatePath) const {
  // The new file holds the old rows (a tenth more for the thumbnails made from version 3)
  // on top of what the template already holds.
  const qint64 old = QFileInfo(fname_).size();
  // Example: a 2 MB template and a 100 MB old file need 2 + 100 + 10 = 112 MB.
  return QFileInfo(templatePath).size() + old + old / 10;
}

bool TUpgradeFiles::CopyTemplate(const QString& templatePath, QString* error,
                                 const std::function<void(const FileId& made)>& made) const {
  const QString target = TransientPath();
  const int in = ::open(Native(templatePath).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *error = QStringLiteral("Шаблон %1 не открывается: %2").arg(templatePath, SystemErrorText(errno));
    return false;
  }
  // The new file gets the user's file's group and permissions (other users of the installation
  // keep their access), and at least read and write for its owner.
  struct stat st {};
  // When the user's file cannot be stat'ed, the copy gets 0644, and a group of -1 leaves fchown's
  // group unchanged.
  mode_t mode = 0644;
  gid_t group = gid_t(-1);
  // The 07777 mask keeps the permission and setuid, setgid and sticky bits and drops the file
  // type.
  if (::stat(Native(fname_).constData(), &st) == 0) mode = st.st_mode & 07777, group = st.st_gid;
  mode |= S_IRUSR | S_IWUSR;
  // O_EXCL makes the open fail on any existing file at the transient path, a link included, so
  // nothing already there is written into.
  const int out = ::open(Native(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) {
    *error = QStringLiteral("Файл %1 не создаётся: %2").arg(target, SystemErrorText(errno));
    ::close(in);
    return false;
  }
  (void)::fchown(out, uid_t(-1), group);  // allowed to a member of that group; else the folder's
  ::fchmod(out, mode);  // after the group: a change of group may clear the setgid bit
  if (made) {
    struct stat created {};
    // The id is reported before any byte is copied, so a Record can name this file before a crash
    // leaves it half filled.
    if (::fstat(out, &created) == 0) made(FileId{quint64(created.st_dev), quint64(created.st_ino)});
  }
  char buf[1 << 16];
  bool ok = true;
  int failure = 0;
  for (;;) {
    // A read cut short by a signal is retried. The inner loop writes until the whole chunk is out,
    // because write may take fewer bytes than asked.
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      failure = errno;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        failure = errno;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // fsync before close, so a full disk or I/O error is seen here and not after the swap.
  if (ok && ::fsync(out) != 0) {
    ok = false;
    failure = errno;
  }
  ::close(in);
  // A failing close counts only when nothing failed before, so the first error is reported.
  if (::close(out) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  // The partial copy is removed so the next CopyTemplate finds the transient path free for O_EXCL.
  if (!ok) {
    ::unlink(Native(target).constData());
    *error = QStringLiteral("Шаблон %1 не скопирован в %2: %3").arg(templatePath, target, SystemErrorText(failure));
  }
  return ok;
}

bool TUpgradeFiles::Swap(QString* backup, QString* error) const {
  const QString transient = TransientPath();
  // The new contents are flushed before the names change, so the user's path never points at a
  // file whose data may still be lost.
  if (!SyncPath(transient, false)) {
    *error = QStringLiteral("Файл %1 не записан на диск: %2").arg(transient, SystemErrorText(errno));
    return false;
  }
  const QString firstBackup = BackupPathOf(fname_, k_);
  const auto backupName = [&firstBackup](int n) { return Numbered(firstBackup, n); };
  int e = 0;
  // RENAME_EXCHANGE swaps both names in one step: at every moment the user's path holds one
  // complete file.
  if (!ForceRenameFallback &&
      ::renameat2(AT_FDCWD, Native(transient).constData(), AT_FDCWD, Native(fname_).constData(), RENAME_EXCHANGE) ==
          0) {
    Hook("files exchanged");
    // The old file is at the transient path now; a failure here leaves it there, and the
    // next opening gives it its backup name.
    QString to = MoveToFreeName(transient, backupName, &e);
    *backup = to.isEmpty() ? transient : to;
    // Syncing the folder makes the new names last; a failure there does not undo the swap.
    SyncPath(Folder(fname_), true);
    return true;
  }
  // With ForceRenameFallback set, or when the exchange flag is unsupported, the code goes on to
  // the two-rename path.
  if (!ForceRenameFallback && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
    *error = QStringLiteral("Файлы %1 и %2 не поменялись местами: %3").arg(transient, fname_, SystemErrorText(errno));
    return false;
  }
  // The old file leaves the user's path first; if that fails, nothing has moved.
  const QString to = MoveToFreeName(fname_, backupName, &e);
  if (to.isEmpty()) {
    *error = QStringLiteral("Файл %1 не переименован: %2").arg(fname_, SystemErrorText(e));
    return false;
  }
  Hook("old file moved");
  // NOREPLACE here means a file placed at the user's path in between is not replaced.
  e = RenameNoReplace(transient, fname_);
  if (e != 0) {
    // Puts the old file back at the user's path, so a failed Swap leaves it as it was.
    RenameNoReplace(to, fname_);
    *error = QStringLiteral("Файл %1 не переименован в %2: %3").arg(transient, fname_, SystemErrorText(e));
    return false;
  }
  *backup = to;
  SyncPath(Folder(fname_), true);
  return true;
}

void TUpgradeFiles::RemoveTransient() const { ::unlink(Native(TransientPath()).constData()); }

TUpgradeFiles::FileId TUpgradeFiles::IdOf(const QString& path, bool ownOnly) {
  struct stat st {};
  // lstat does not follow a link, so a symbolic link to the user's file never matches.
  if (::lstat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // Another user cannot create a file owned by this process's user, so an own file at the
  // transient path was made by this user.
  if (ownOnly && st.st_uid != ::geteuid()) return {};
  return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

QByteArray TUpgradeFiles::Record::Text() const {
  // Example: k = 5, old 2049:12, new 2049:13 give "5 2049:12 2049:13".
  return QByteArray::number(k) + ' ' + QByteArray::number(oldFile.dev) + ':' + QByteArray::number(oldFile.ino) + ' ' +
         QByteArray::number(newFile.dev) + ':' + QByteArray::number(newFile.ino);
}

std::optional<TUpgradeFiles::Record> TUpgradeFiles::Record::Parse(const QByteArray& text) {
  // simplified trims the ends and folds runs of white space to one blank, so split gives exactly
  // three parts for well-formed text.
  const QList<QByteArray> parts = text.simplified().split(' ');
  if (parts.size() != 3) return std::nullopt;
  const auto id = [](const QByteArray& part, FileId* out) {
    const QList<QByteArray> numbers = part.split(':');
    bool devOk = false, inoOk = false;
    if (numbers.size() == 2) *out = FileId{numbers[0].toULongLong(&devOk), numbers[1].toULongLong(&inoOk)};
    // Both numbers must parse, and an inode of 0 (a null id) makes the whole record invalid.
    return devOk && inoOk && !out->IsNull();
  };
  Record r;
  bool kOk = false;
  r.k = parts[0].toInt(&kOk);
  if (!kOk || !id(parts[1], &r.oldFile) || !id(parts[2], &r.newFile)) return std::nullopt;
  return r;
}

QString TUpgradeFiles::MoveStrangerAside() const {
  const QString transient = TransientPath();
  if (!Exists(transient)) return QString();
  int e = 0;
  // The names start at n + 1 = 2, so the first target is "~~k~a(2).fdb" and never the transient
  // path itself.
  const QString aside = MoveToFreeName(transient, [&](int n) { return Numbered(transient, n + 1); }, &e);
  return aside.isEmpty() ? QStringLiteral("Файл %1 мешает обновлению БД и не может быть перемещён: %2.")
                               .arg(QDir::toNativeSeparators(transient), SystemErrorText(e))
                         : QStringLiteral("Файл %1 не был создан обновлением БД и мешал ему. Он перемещён в %2.")
                               .arg(QDir::toNativeSeparators(transient), QDir::toNativeSeparators(aside));
}

bool TUpgradeFiles::Pending(const QString& fname, const Record& record) {
  const QString transient = TransientPathOf(fname, record.k);
  // The new file counts only if this user owns it; the old file is the user's own database and is
  // matched by id alone.
  return IdOf(transient, true) == record.newFile || IdOf(transient) == record.oldFile;
}

void TUpgradeFiles::Recover(const QString& fname, const Record& record) {
  const QString transient = TransientPathOf(fname, record.k);
  const bool userFile = Exists(fname);
  int e = 0;
  // The new file matches: where it goes depends on what the user's path holds now.
  if (IdOf(transient, true) == record.newFile) {
    if (!userFile) {
      // The finished copy; the old file has its backup name already.
      RenameNoReplace(transient, fname);
    } else if (IdOf(fname) == record.oldFile) {
      // The copy was still being filled.
      ::unlink(Native(transient).constData());
    }
    return;
  }
  // Only a file with the old file's id is moved; anything else at the transient name stays.
  if (IdOf(transient) == record.oldFile) {
    // The old file after the exchange of names: back to the user's path, else a backup.
    if (!userFile) RenameNoReplace(transient, fname);
    else MoveToFreeName(transient, [&](int n) { return Numbered(BackupPathOf(fname, record.k), n); }, &e);
  }
}

}  // namespace kelpo
