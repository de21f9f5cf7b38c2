#include "platform/db/fbenvironment.h"

#include <langinfo.h>

#include <QDir>
#include <QFile>
#include <clocale>
#include <cstring>
#include <QtGlobal>

namespace kelpo::db {

QString FirebirdLockFolder(const QString& programFolder) {
  return QDir(programFolder).filePath(QStringLiteral("firebird/lock"));
}

void PrepareCharacterType() {
  std::setlocale(LC_CTYPE, "");  // the environment's, when the system has it
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void PrepareFirebirdEnvironment(const QString& programFolder) {
  PrepareCharacterType();
  // Whatever the user's environment says: a process of this installation that locked its files
  // in another folder would damage them under the others' feet.
  qputenv("FIREBIRD", QFile::encodeName(QDir(programFolder).filePath(QStringLiteral("firebird"))));
  qputenv("FIREBIRD_LOCK", QFile::encodeName(FirebirdLockFolder(programFolder)));
}

}  // namespace kelpo::db
