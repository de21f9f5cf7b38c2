#include "platform/db/fbenvironment.h"

#include <langinfo.h>

#include <QDir>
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
  if (!qEnvironmentVariableIsSet("FIREBIRD"))
    qputenv("FIREBIRD", QDir(programFolder).filePath(QStringLiteral("firebird")).toLocal8Bit());
  // Without it the engine keeps its locks in /tmp/firebird, made by whichever user came first.
  if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
    qputenv("FIREBIRD_LOCK", FirebirdLockFolder(programFolder).toLocal8Bit());
}

}  // namespace kelpo::db
