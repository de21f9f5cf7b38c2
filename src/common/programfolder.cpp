/*
 * Gives the override folder when one is set, else the executable's folder. Both end in a slash, so
 * callers can append names directly.
 */
#include "common/programfolder.h"

#include <QCoreApplication>

namespace kelpo {
namespace {
QString g_override;

QString withSlash(QString path) {
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}
}  // namespace

QString ProgramFolder() {
  if (!g_override.isEmpty()) return g_override;
  return withSlash(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString& path) { g_override = path.isEmpty() ? QString() : withSlash(path); }

}  // namespace kelpo
