#include "platform/db/fbenvironment.h"

#include <QDir>
#include <QtGlobal>

namespace kelpo::db {

QString FirebirdLockFolder(const QString& programFolder) {
  return QDir(programFolder).filePath(QStringLiteral("firebird/lock"));
}

void PrepareFirebirdEnvironment(const QString& programFolder) {
  if (!qEnvironmentVariableIsSet("FIREBIRD"))
    qputenv("FIREBIRD", QDir(programFolder).filePath(QStringLiteral("firebird")).toLocal8Bit());
  // Without it the engine keeps its locks in /tmp/firebird, made by whichever user came first.
  if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
    qputenv("FIREBIRD_LOCK", FirebirdLockFolder(programFolder).toLocal8Bit());
}

}  // namespace kelpo::db
