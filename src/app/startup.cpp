#include "app/startup.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QMainWindow>

#include "common/globprocs.h"
#include "common/kelpovars.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "platform/db/fbenvironment.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

QString GetWindowsUserName() {
  const passwd* entry = getpwuid(geteuid());
  if (!entry || !entry->pw_name || !*entry->pw_name) return QStringLiteral("Unknown");
  return QString::fromLocal8Bit(entry->pw_name);
}

bool PrepareSession() {
  const QDir folder(ProgramFolder());
  folder.mkpath(QStringLiteral("TEMP"));  // failures are ignored: nothing needs them yet
  folder.mkpath(QStringLiteral("FILES"));
  WinUserName = GetWindowsUserName();
  if (!PrepareUserIni()) return false;
  LoadSettings();
  // The local database server check belongs here; the embedded engine needs none yet.
  if (TerminalMode) folder.mkpath(QStringLiteral("FDB/") + WinUserName);
  return true;
}

int RunKelpo(int argc, char** argv) {
  KelpoApplication app(argc, argv);
  db::PrepareFirebirdEnvironment(ProgramFolder());
  if (!PrepareSession()) return 1;

  QGuiApplication::setApplicationDisplayName(QStringLiteral("Келпо"));
  AppMode = kThisEditionMode;
  ImpExpEnabled = 1;

  QMainWindow window;
  window.setObjectName(QStringLiteral("MainForm"));
  window.resize(1024, 700);
  window.show();
  return app.exec();
}

}  // namespace kelpo
