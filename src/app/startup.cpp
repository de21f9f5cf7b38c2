#include "app/startup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cstdio>
#include <cstdlib>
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
#include "common/sharedplaces.h"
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

// The program's Firebird root (when the engine uses it) and this user's private lock folder.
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
  // Never the engine's default folder, which every user of the machine shares.
  const QString problem = db::PrepareLockFolder(qEnvironmentVariable("FIREBIRD_LOCK"));
  if (problem.isEmpty()) return true;
  ShowError(problem + QStringLiteral("\rБез папки блокировок ядра базы данных программа работать не может."));
  return false;
}

// A member of a shared installation outside group firebird can write none of the shared places.
bool CheckSharedGroup() {
  const QString settings = ProgramFolder() + QStringLiteral("Settings");
  const QString problem = QFileInfo(settings).isDir() ? db::CheckGroupMembership(settings) : QString();
  if (problem.isEmpty()) return true;
  ShowError(problem);
  return false;
}

}  // namespace

bool PrepareSession() {
  const QDir folder(ProgramFolder());
  folder.mkpath(QStringLiteral("FILES"));  // not used otherwise: a failure is ignored
  QString tempProblem;
  if (!PrepareTempFolder(&tempProblem))
    ShowWarning(tempProblem + QStringLiteral("\rОтчёты и просмотр вложений работать не будут."));
  WinUserName = GetWindowsUserName();
  if (!PrepareEngineFolders() || !CheckSharedGroup()) return false;
  if (!PrepareUserIni()) return false;
  LoadSettings();
  // Only the full system's modes use a server (their server database); this edition opens
  // its files with the engine inside the process and needs none.
  if (AppMode != kThisEditionMode && !CheckFirebirdServer()) return false;
  if (TerminalMode) {
    if (const QString problem = PrepareUserJobFolder(); !problem.isEmpty()) ShowWarning(problem);
  }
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

int FinishProgram(int exitCode) {
  RemoveTempFolder();
  if (!db::fb::ShutdownEngine()) {
    // Every connection is closed: only the engine's own ending hangs, and nothing is left to save.
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }
  return exitCode;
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
  return FinishProgram(exitCode);
}

}  // namespace kelpo
