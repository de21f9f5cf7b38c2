// Programs the app tests start as child processes (support/childrole.h): the program's own
// start-up on a program folder and a job file named by the environment.
#include "app/childprograms.h"

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextStream>
#include <iostream>

#include "app/kelpomainframeu.h"
#include "app/mainform.h"
#include "app/startup.h"
#include "common/globprocs.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/adbedit.h"
#include "data/kelpodmod.h"
#include "frames/baseformframe.h"
#include "frames/frameswitch.h"
#include "platform/db/fbclient.h"
#include "platform/db/fbenvironment.h"
#include "platform/db/field.h"
#include "platform/system/endsignals.h"
#include "reports/reportrunner.h"
#include "support/childrole.h"
#include "support/scripteddialogs.h"

namespace kelpo::test {
namespace {

void say(const QString& line) { std::cout << line.toStdString() << std::endl; }

// Every box the program showed, one line each, for the test to read.
void sayDialogs() {
  for (const ShownDialog& d : TestDialogs().shown) say(QStringLiteral("DIALOG ") + QString(d.text).replace('\n', ' '));
}

// The program's start-up on the folder of KELPO_CHILD_FOLDER; false after telling the test.
bool startUp() {
  SetProgramFolder(qEnvironmentVariable("KELPO_CHILD_FOLDER"));
  db::PrepareFirebirdEnvironment(ProgramFolder());
  if (PrepareSession()) return true;
  sayDialogs();
  return false;
}

void endSession(TKelpoDM& dm) {
  dm.CloseBase();
  KelpoDM = nullptr;
  BaseDM = nullptr;
  FinishProgram(0);
}

void type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(edit, &press);
  }
}

// A record form with a typed, unsaved note; waits in the event loop for an ending signal.
int typingProgram() {
  if (!startUp()) return 3;
  TKelpoDM dm;
  KelpoDM = &dm;
  BaseDM = &dm;
  if (!dm.OpenLocalBase(qEnvironmentVariable("KELPO_CHILD_FILE"))) return 4;
  dm.WQuery.SetSQL(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, PRIM) values (GEN_UUID(), -1, 1, 'до')"));
  dm.WQuery.ExecQuery();
  dm.WQuery.Close();
  dm.Delo.Reopen();
  int code = 0;
  {
    TMainForm form;
    MainForm = &form;
    form.show();
    auto* frame = new TBaseFormFrame(form.KelpoMainFrame);
    frame->FrameIndex = 46;
    frame->SetDataSet(&dm.Delo, &dm.DSDelo);
    auto* prim = new TaDBEdit(frame);
    prim->setGeometry(10, 40, 200, 24);
    prim->SetDataSource(&dm.DSDelo);
    prim->SetDataField(QStringLiteral("PRIM"));
    form.KelpoMainFrame->Frames[46] = frame;
    PostFrameSwitch(46, 0);
    QCoreApplication::processEvents();
    type(prim, QString::fromUtf8(kTypedText));

    EndSignalWatcher endSignals([](int) { EndProgramOnSignal(); });
    say(QStringLiteral("READY typing=%1").arg(dm.Delo.State() == db::DataSetState::Edit ? "yes" : "no"));
    code = QCoreApplication::exec();
    LeaveFrameOnEnd();
    MainForm = nullptr;
  }
  endSession(dm);
  return code;
}

// Another user of the installation: opens the job file, reads what is there, adds a file of its
// own and runs the file inventory report.
int secondUserProgram() {
  if (!startUp()) return 3;
  say(QStringLiteral("SETTINGS %1").arg(QFile::exists(UserIniPath()) ? "made" : "missing"));
  TKelpoDM dm;
  KelpoDM = &dm;
  BaseDM = &dm;
  const QString job = qEnvironmentVariable("KELPO_CHILD_FILE");
  if (!dm.OpenLocalBase(job)) {
    sayDialogs();
    return 4;
  }
  dm.WQuery.SetSQL(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, NAME) values (GEN_UUID(), -1, 2, '%1')")
                       .arg(QString::fromUtf8(kSecondUsersFile)));
  dm.WQuery.ExecQuery();
  dm.WQuery.Close();
  dm.Delo.Reopen();
  for (dm.Delo.First(); !dm.Delo.Eof(); dm.Delo.Next()) say(QStringLiteral("ROW ") + dm.Delo.FieldByName("NAME").AsString());

  QString html;
  const bool ran = RunPhpReport(ProgramFolder() + QStringLiteral("Templates/opis_del.php"), job, Connections[0].User,
                                html, false, QString(), Connections[0].Password);
  QFile out(html);
  const QString page = out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
  say(QStringLiteral("REPORT %1 %2").arg(ran ? "ran" : "failed", page.contains(QString::fromUtf8(kFirstUsersFile)) ? "with-first" : "without-first"));
  sayDialogs();
  endSession(dm);
  return 0;
}

// The first user: opens the job file, adds a file, and holds the file open until a line on
// standard input; then lists what it reads.
int firstUserProgram() {
  if (!startUp()) return 3;
  TKelpoDM dm;
  KelpoDM = &dm;
  BaseDM = &dm;
  if (!dm.OpenLocalBase(qEnvironmentVariable("KELPO_CHILD_FILE"))) {
    sayDialogs();
    return 4;
  }
  dm.WQuery.SetSQL(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, NAME) values (GEN_UUID(), -1, 1, '%1')")
                       .arg(QString::fromUtf8(kFirstUsersFile)));
  dm.WQuery.ExecQuery();
  dm.WQuery.Close();
  say(QStringLiteral("READY"));
  QTextStream in(stdin);
  in.readLine();
  dm.Delo.Reopen();
  for (dm.Delo.First(); !dm.Delo.Eof(); dm.Delo.Next()) say(QStringLiteral("ROW ") + dm.Delo.FieldByName("NAME").AsString());
  sayDialogs();
  endSession(dm);
  return 0;
}

const bool registered = RegisterChildRole("typing", typingProgram) &&
                        RegisterChildRole("first-user", firstUserProgram) &&
                        RegisterChildRole("second-user", secondUserProgram);

}  // namespace
}  // namespace kelpo::test
