/*
 * Finds the office program on PATH and sets the environment variables that Qt WebEngine and Qt
 * Multimedia read, which only count before those engines first start.
 */
#include "common/externalapps.h"

#include <unistd.h>

#include <QStandardPaths>

namespace kelpo {

QString OfficeProgram() {
  // libreoffice is preferred; soffice is used only when no libreoffice is found.
  for (const char* name : {"libreoffice", "soffice"}) {
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    if (!path.isEmpty()) return path;
  }
  return QString();
}

void PrepareWebEngine() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  // The root defaults apply only when no flags were given at all; a user's own flags are kept and
  // only get --lang=ru added.
  if (flags.isEmpty() && ::geteuid() == 0) flags = "--no-sandbox --disable-gpu";
  // Error pages and the engine's own texts in Russian, whatever the system's language.
  if (!flags.contains("--lang=")) flags = (flags + " --lang=ru").trimmed();
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void PrepareMediaBackend() {
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

}  // namespace kelpo
