#include "platform/db/fbenvironment.h"

#include <grp.h>
#include <langinfo.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/system/systemerror.h"

namespace kelpo::db {
namespace {

QString accountHome() {
  const passwd* entry = ::getpwuid(::geteuid());
  return entry && entry->pw_dir && *entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
}

// A folder on the way to the lock folder: a real folder of this user (the home folder may be
// root's) that nobody else may write to, since whoever may write to it can put a link in the
// place of what follows. Made 0700 when missing and make is set. Empty when so.
QString checkFolder(const QString& path, bool make, bool rootMayOwn) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0 && errno == ENOENT && make) {
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
      return QStringLiteral("Не удалось создать папку %1: %2.").arg(path, SystemErrorText(errno));
  }
  if (::lstat(name.constData(), &st) != 0)
    return QStringLiteral("Папка %1 недоступна: %2.").arg(path, SystemErrorText(errno));
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 не является папкой (ссылка или файл).").arg(path);
  if (st.st_uid != ::geteuid() && !(rootMayOwn && st.st_uid == 0))
    return QStringLiteral("Папка %1 принадлежит другому пользователю.").arg(path);
  // A group of the user alone (Debian's user private group) is the user.
  const passwd* self = ::getpwuid(::geteuid());
  const group* g = ::getgrgid(st.st_gid);
  const bool ownGroup = self && g && st.st_gid == self->pw_gid && g->gr_mem && !g->gr_mem[0] &&
                        std::strcmp(g->gr_name, self->pw_name) == 0;
  if (st.st_mode & (ownGroup ? 002 : 022)) return QStringLiteral("В папку %1 могут записывать другие пользователи.").arg(path);
  return {};
}

}  // namespace

QString FirebirdLockFolder() {
  const QString home = accountHome();
  return home.isEmpty() ? QString() : QDir(home).filePath(QStringLiteral(".cache/kelpo-firebird-lock"));
}

QString PrepareLockFolder(const QString& lockFolder) {
  QString problem;
  if (lockFolder.isEmpty()) {
    problem = QStringLiteral("У пользователя нет домашней папки.");
  } else {
    const QString cache = QDir::cleanPath(lockFolder + QStringLiteral("/.."));
    problem = checkFolder(QDir::cleanPath(cache + QStringLiteral("/..")), false, true);
    if (problem.isEmpty()) problem = checkFolder(cache, true, false);
    if (problem.isEmpty()) problem = checkFolder(lockFolder, true, false) ;
    if (problem.isEmpty()) {
      // Nobody else may even look into it: another user's entries there would reach this
      // user's engine.
      const QByteArray name = QFile::encodeName(lockFolder);
      struct stat st {};
      if (::lstat(name.constData(), &st) == 0 && (st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        problem = QStringLiteral("Не удалось закрыть папку %1 для других пользователей: %2.")
                      .arg(lockFolder, SystemErrorText(errno));
    }
  }
  if (problem.isEmpty()) return {};
  return QStringLiteral("Папка блокировок ядра базы данных %1 непригодна: %2 Она должна быть обычной папкой "
                        "пользователя, закрытой для других.")
      .arg(lockFolder, problem);
}

void PrepareCharacterType() {
  std::setlocale(LC_CTYPE, "");  // the environment's, when the system has it
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void PrepareFirebirdEnvironment(const QString& programFolder) {
  PrepareCharacterType();
  // Whatever the user's environment says: a process of this user that locked its files in
  // another folder would damage them under the feet of the user's other programs.
  qputenv("FIREBIRD", QFile::encodeName(QDir(programFolder).filePath(QStringLiteral("firebird"))));
  const QString lock = FirebirdLockFolder();
  (void)PrepareLockFolder(lock);  // start-up checks it again and names a problem
  qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
}

}  // namespace kelpo::db
