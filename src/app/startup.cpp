#include "app/startup.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>

#include "app/firebirdservercheck.h"
#include "app/kelpoabout.h"
#include "app/mainform.h"
#include "common/globprocs.h"
#include "common/kelpovars.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/alookupcomboboxproperties.h"
#include "data/kelpodmod.h"
#include "platform/db/fbclient.h"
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
  folder.mkpath(QStringLiteral("TEMP"));  // failures are ignored here: the work that needs
  folder.mkpath(QStringLiteral("FILES"));  // them reports it
  PrepareTempFolder();
  WinUserName = GetWindowsUserName();
  if (!PrepareUserIni()) return false;
  LoadSettings();
  // Only the full system's modes use a server (their server database); this edition opens
  // its files with the engine inside the process and needs none.
  if (AppMode != kThisEditionMode && !CheckFirebirdServer()) return false;
  if (TerminalMode) folder.mkpath(QStringLiteral("FDB/") + WinUserName);
  return true;
}

int RunKelpo(int argc, char** argv) {
  KelpoApplication app(argc, argv);
  RegisterLookupEditor();  // the wait window needs no registration: its messages are Qt's own
  db::PrepareFirebirdEnvironment(ProgramFolder());
  if (!PrepareSession()) return 1;

  // The about window serves as the splash until the main window stands.
  KelpoAboutForm = new TKelpoAboutForm;
  KelpoAboutForm->ShowSplash();
  QCoreApplication::processEvents();

  QGuiApplication::setApplicationDisplayName(QStringLiteral("Келпо"));
  TKelpoDM dataModule;
  KelpoDM = &dataModule;
  BaseDM = &dataModule;
  AppMode = kThisEditionMode;
  ImpExpEnabled = 1;

  int exitCode = 0;
  {
    TMainForm mainForm;
    MainForm = &mainForm;
    mainForm.show();
    KelpoAboutForm->Blend();
    exitCode = app.exec();
    MainForm = nullptr;
  }
  dataModule.CloseBase();
  KelpoDM = nullptr;
  BaseDM = nullptr;
  delete KelpoAboutForm;
  KelpoAboutForm = nullptr;
  RemoveTempFolder();
  db::fb::ShutdownEngine();
  return exitCode;
}

}  // namespace kelpo
