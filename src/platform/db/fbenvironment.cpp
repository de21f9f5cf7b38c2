#include "platform/db/fbenvironment.h"

#include <QDir>
#include <QtGlobal>

namespace kelpo::db {

void PrepareFirebirdEnvironment(const QString& programFolder) {
  if (qEnvironmentVariableIsSet("FIREBIRD")) return;
  qputenv("FIREBIRD", QDir(programFolder).filePath(QStringLiteral("firebird")).toLocal8Bit());
}

}  // namespace kelpo::db
