/*
 * Builds and checks the program's Firebird root folder. EnsureFirebirdRoot creates the folder,
 * rewrites firebird.conf only when confIsComplete finds a required setting missing or
 * contradicted, links the engine's plugins and message files into the folder, and copies the
 * character-set module and its config into a real intl folder. CheckGroupMembership separately
 * tests whether this user can write a shared folder through the firebird group. Both return an
 * empty string on success and a Russian sentence otherwise; failed() builds most of those
 * sentences from errno, so it is called straight after the call that failed.
 */
#include "platform/db/firebirdroot.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/system/systemerror.h"

namespace kelpo::db {
namespace {

// Written whole whenever the file on disk lacks any entry of kRequired; its comment lines are
// dropped when it is read back, so only the four settings decide whether it is rewritten.
const QByteArray kConf =
    "# Written by the program. SuperClassic lets several processes open one database file.\n"
    "ServerMode = SuperClassic\n"
    "# A job file may come from anyone: it loads no library functions, reads and writes no\n"
    "# outside files as tables, and starts no trace.\n"
    "UdfAccess = None\n"
    "ExternalFileAccess = None\n"
    "TracePlugin =\n";

// The settings kConf makes, in lower case without blanks: "key=value".
const QList<QByteArray> kRequired = {"servermode=superclassic", "udfaccess=none", "externalfileaccess=none",
                                     "traceplugin="};
// Looked up by name on each check; a system without this group turns CheckGroupMembership into a
// no-op.
const QString kGroup = QStringLiteral("firebird");

// True when every setting of kConf is there and none of them is set otherwise as well.
bool confIsComplete(const QString& path) {
  // A missing or unreadable file counts as incomplete, so it gets rewritten.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QList<QByteArray> settings;
  while (!file.atEnd()) {
    QByteArray line = file.readLine();
    if (const qsizetype comment = line.indexOf('#'); comment >= 0) line.truncate(comment);
    // Normalises a line so that "ServerMode = SuperClassic" and "servermode=SuperClassic" both
    // become "servermode=superclassic".
    line = line.simplified().toLower();
    line.replace(' ', QByteArray());
    if (!line.isEmpty()) settings << line;
  }
  for (const QByteArray& required : kRequired) {
    // The key keeps its '=', e.g. "servermode=", so a longer key that merely begins with the same
    // letters is not taken for it.
    const QByteArray key = required.left(required.indexOf('=') + 1);
    bool found = false;
    for (const QByteArray& s : settings) {
      if (!s.startsWith(key)) continue;
      // Every line with the key must match, so a later "ServerMode = Super" fails the file even
      // after a correct line, and "TracePlugin = fbtrace" fails against "traceplugin=".
      if (s != required) return false;
      found = true;
    }
    if (!found) return false;
  }
  return true;
}

// What could not be made, and why: the first missing folder of path that cannot be created, or
// the error of the last call.
QString failed(const QString& what, const QString& path) {
  // Saved first, because the QFileInfo and QDir calls below may change errno.
  int err = errno;
  QString existing = path;
  // Walks up through parent paths until one exists, to find where creation stopped.
  while (!QFileInfo::exists(existing) && existing != QDir(existing).absoluteFilePath(QStringLiteral("..")))
    existing = QFileInfo(existing).absolutePath();
  // When that nearest existing folder is not writable, the message reports a permission error
  // instead of the saved one, e.g. creating /opt/a/b under a read-only /opt.
  if (QFileInfo(existing).isDir() && ::access(QFile::encodeName(existing).constData(), W_OK) != 0) err = EACCES;
  return QStringLiteral("Не удалось создать %1 %2: %3.").arg(what, path, SystemErrorText(err));
}

// The group id of "firebird", or -1 when the system has no such group.
gid_t firebirdGroup() {
  const group* g = getgrnam(kGroup.toLatin1().constData());
  // gid_t(-1) stands for "no such group" in CheckGroupMembership.
  return g ? g->gr_gid : gid_t(-1);
}

// Checks the effective group first, then the supplementary groups; a failing count query means
// "not a member".
bool inGroup(gid_t gid) {
  if (getegid() == gid) return true;
  const int n = getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(n));
  const int got = getgroups(n, groups.data());
  // Only the entries the second call actually filled are scanned.
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<size_t>(i)] == gid) return true;
  return false;
}

QString userName() {
  const passwd* entry = getpwuid(geteuid());
  // Falls back to the numeric uid when the system has no name for it.
  return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString::number(geteuid());
}

}  // namespace

QString FirebirdEngineHome() { return QStringLiteral(KELPO_FIREBIRD_HOME); }

// Each step leaves what is already there alone, so it can run at every start-up and only fills in
// what is missing.
QString EnsureFirebirdRoot(const QString& root, const QString& engineHome) {
  const QDir dir(root);
  if (!QDir().mkpath(root)) return failed(QStringLiteral("папку ядра базы данных"), root);

  // QSaveFile writes a temporary file and replaces conf only on commit, so a failed write leaves
  // the old file in place.
  const QString conf = dir.filePath(QStringLiteral("firebird.conf"));
  if (!confIsComplete(conf)) {
    QSaveFile file(conf);
    // Unbuffered: a write that fails must fail before the commit takes the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(kConf) != kConf.size() || !file.commit())
      return QStringLiteral("Не удалось записать файл %1: %2.").arg(conf, SystemErrorText(errno));
  }

  for (const QString& item : {QStringLiteral("plugins"), QStringLiteral("firebird.msg"), QStringLiteral("plugins.conf")}) {
    const QString target = QDir(engineHome).filePath(item);
    const QString link = dir.filePath(item);
    // Anything already at the link's name is kept as it is, not replaced.
    if (QFileInfo::exists(link)) continue;  // also a link that leads somewhere
    if (!QFileInfo::exists(target))
      return QStringLiteral("Не найден файл ядра базы данных %1: установите пакет firebird3.0-server-core.").arg(target);
    QFile::remove(link);  // a dangling link
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
      return failed(QStringLiteral("ссылку"), link);
  }

  const QString intl = dir.filePath(QStringLiteral("intl"));
  // A symlink named intl is removed so that mkpath makes a real folder for the copies.
  if (QFileInfo(intl).isSymLink()) QFile::remove(intl);
  if (!QDir().mkpath(intl)) return failed(QStringLiteral("папку"), intl);
  for (const QString& item : {QStringLiteral("libfbintl.so"), QStringLiteral("fbintl.conf")}) {
    const QString copy = QDir(intl).filePath(item);
    // An existing regular file is kept even if the engine's copy has since changed.
    if (QFileInfo(copy).isFile()) continue;
    const QString source = QDir(engineHome).filePath(QStringLiteral("intl/") + item);
    // The canonical path resolves links inside the engine home so the real file is copied; a
    // source that does not exist yields an empty path and the copy fails.
    if (!QFile::copy(QFileInfo(source).canonicalFilePath(), copy))
      return QStringLiteral("Не удалось скопировать %1 в %2.").arg(source, copy);
  }

  return {};
}

QString CheckGroupMembership(const QString& sharedFolder) {
  struct stat st {};
  const gid_t group = firebirdGroup();
  // Empty when there is no firebird group, the folder cannot be stat'ed, it belongs to another
  // group, this user owns it, or this user is a member; only a non-owner outside the group gets
  // the message.
  if (group == gid_t(-1) || ::stat(QFile::encodeName(sharedFolder).constData(), &st) != 0 || st.st_gid != group ||
      st.st_uid == ::geteuid() || inGroup(group))
    return {};
  return QStringLiteral("Пользователь %1 не входит в группу firebird, которой принадлежит папка %2. Без этой группы "
                        "несколько пользователей не могут работать с одной установкой программы: попросите "
                        "администратора добавить пользователя в группу firebird (scripts/share-installation).")
      .arg(userName(), sharedFolder);
}

}  // namespace kelpo::db
