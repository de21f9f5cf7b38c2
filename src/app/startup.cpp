#include "app/startup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/firebirdservercheck.h"
#include "app/kelpoabout.h"
#include "app/kelpomainframeu.h"
#include "app/mainform.h"
#include "common/externalapps.h"
#include "common/globprocs.h"
#include "common/kelpovars.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/alookupcomboboxproperties.h"
#include "data/kelpodmod.h"
#include "platform/db/fbclient.h"
#include "platform/db/fbenvironment.h"
#include "platform/db/firebirdroot.h"
#include "platform/system/endsignals.h"
#include "platform/system/programend.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

QString GetWindowsUserName() {
  const passwd* entry = getpwuid(geteuid());
  if (!entry || !entry->pw_name || !*entry->pw_name) return QStringLiteral("Unknown");
  return QString::fromLocal8Bit(entry->pw_name);
}

namespace {

// The program's Firebird root (when the engine uses it) and the installation's lock folder.
// False after the message: without them the engine cannot be used safely.
bool PrepareEngineFolders() {
  const QString ownRoot = QDir::cleanPath(ProgramFolder() + QStringLiteral("firebird"));
  if (QDir::cleanPath(qEnvironmentVariable("FIREBIRD")) == ownRoot) {
    const QString problem = db::EnsureFirebirdRoot(ownRoot);
    if (!problem.isEmpty()) {
      ShowError(problem + QStringLiteral("\rБез папки ядра базы данных программа работать не может."));
      return false;
    }
  }
  const QString lock = qEnvironmentVariable("FIREBIRD_LOCK");
  if (lock.isEmpty()) return true;
  const QString problem = db::CheckLockFolder(lock);
  if (problem.isEmpty()) return true;
  ShowError(problem);
  return false;
}

// Terminal mode's folder of the user, open to the group that shares the installation: the
// setgid bit gives its files the group, the sticky bit keeps members from renaming or
// removing each other's files.
void PrepareUserDatabaseFolder(const QDir& folder) {
  const QString path = folder.filePath(QStringLiteral("FDB/") + WinUserName);
  if (QFileInfo(path).isDir()) return;
  if (folder.mkpath(path)) ::chmod(QFile::encodeName(path).constData(), 03770);  // a failure is ignored
}

}  // namespace

bool PrepareSession() {
  const QDir folder(ProgramFolder());
  folder.mkpath(QStringLiteral("FILES"));  // not used otherwise: a failure is ignored
  QString tempProblem;
  if (!PrepareTempFolder(&tempProblem))
    ShowWarning(tempProblem + QStringLiteral("\rОтчёты и просмотр вложений работать не будут."));
  WinUserName = GetWindowsUserName();
  if (!PrepareEngineFolders()) return false;
  if (!PrepareUserIni()) return false;
  LoadSettings();
  // Only the full system's modes use a server (their server database); this edition opens
  // its files with the engine inside the process and needs none.
  if (AppMode != kThisEditionMode && !CheckFirebirdServer()) return false;
  if (TerminalMode) PrepareUserDatabaseFolder(folder);
  return true;
}

void EndProgramOnSignal() {
  // The frame is left only once everything on the stack (a box's loop, a long loop that reads
  // events) has unwound: leaving it in the middle of their work would post under their feet.
  QCoreApplication::exit(0);  // no close question; every nested event loop ends too
}

void LeaveFrameOnEnd() {
  if (MainForm && MainForm->KelpoMainFrame && MainForm->KelpoMainFrame->CurrentFrame) {
    try {
      MainForm->KelpoMainFrame->CurrentFrame->ExitFrame();
    } catch (...) {
      // The record cannot be posted (a required field is empty): the session ends anyway.
    }
  }
}

int RunKelpo(int argc, char** argv) {
  KelpoApplication app(argc, argv);
  EndSignalWatcher endSignals([](int) { EndProgramOnSignal(); });
  if (!endSignals.Active()) UnblockEndSignals();  // better the old ending than none at all
  RegisterLookupEditor();  // the wait window needs no registration: its messages are Qt's own
  db::PrepareFirebirdEnvironment(ProgramFolder());
  PrepareMediaBackend();
  if (!PrepareSession()) return 1;

  // The about window serves as the splash until the main window stands.
  KelpoAboutForm = new TKelpoAboutForm;
  KelpoAboutForm->ShowSplash();
  QCoreApplication::processEvents();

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
    // A signal during start-up has already asked for the end: exit() before exec() is lost.
    if (!ProgramEndRequested()) exitCode = app.exec();
    if (ProgramEndRequested()) LeaveFrameOnEnd();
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
