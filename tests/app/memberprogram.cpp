// A member of a shared installation as a child program (role "member"): the program's start-up
// and main window; it makes a job file through "Создать новый" (KELPO_MEMBER_NEW) and opens one
// through "Открыть" (KELPO_MEMBER_OPEN), adds a file named KELPO_MEMBER_ROW to each, and tells
// the test what it reads there, whether the inventory report ran and what its recent list holds.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QTest>
#include <iostream>

#include "app/kelpomainframeu.h"
#include "app/kelpomenuframeu.h"
#include "app/mainform.h"
#include "app/startup.h"
#include "common/globprocs.h"
#include "common/kelpovars.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/aweblabel.h"
#include "data/kelpodmod.h"
#include "frames/frameswitch.h"
#include "platform/db/fbclient.h"
#include "platform/db/fbenvironment.h"
#include "platform/db/field.h"
#include "reports/reportrunner.h"
#include "spelling/spellchecker.h"
#include "support/childrole.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"

namespace kelpo::test {
namespace {

constexpr int kStartPage = 21;

void say(const QString& line) { std::cout << line.toStdString() << std::endl; }

void press(TaWebLabel* label) {
  QTest::mousePress(label, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(3, 3));
  QCoreApplication::processEvents();
}

// Adds this member's file to the open job file, lists every file's name and runs the report.
void workOn(TKelpoDM& dm, const QString& file) {
  say(QStringLiteral("OPENED %1 %2").arg(file, dm.ibase.Connected() && dm.ibase.DatabaseName() == file ? "yes" : "no"));
  if (!dm.ibase.Connected()) return;
  dm.WQuery.SetSQL(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, NAME) values (GEN_UUID(), -1, 1, '%1')")
                       .arg(qEnvironmentVariable("KELPO_MEMBER_ROW")));
  dm.WQuery.ExecQuery();
  dm.WQuery.Close();
  dm.Delo.Reopen();
  for (dm.Delo.First(); !dm.Delo.Eof(); dm.Delo.Next()) say(QStringLiteral("ROW ") + dm.Delo.FieldByName("NAME").AsString());
  QString html;
  const bool ran = RunPhpReport(ProgramFolder() + QStringLiteral("Templates/opis_del.php"), file, Connections[0].User,
                                html, false, QString(), Connections[0].Password);
  QFile out(html);
  const QString page = out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
  say(QStringLiteral("REPORT %1 %2").arg(ran ? "ran" : "failed", QString(page).replace('\n', ' ')));
}

int memberProgram() {
  SetProgramFolder(qEnvironmentVariable("KELPO_CHILD_FOLDER"));
  db::PrepareFirebirdEnvironment(ProgramFolder());
  if (!PrepareSession()) {
    for (const ShownDialog& d : TestDialogs().shown) say(QStringLiteral("DIALOG ") + d.text);
    return 3;
  }
  {
    TKelpoDM dm;
    KelpoDM = &dm;
    BaseDM = &dm;
    TMainForm form;
    MainForm = &form;
    form.show();
    QCoreApplication::processEvents();
    auto* page = qobject_cast<TKelpoMenuFrame*>(form.KelpoMainFrame->CurrentFrame);
    if (!page) return 5;
    say(QStringLiteral("STARTED"));

    if (const QString made = qEnvironmentVariable("KELPO_MEMBER_NEW"); !made.isEmpty()) {
      TestDialogs().answer(mbYes);
      TestFileDialogs().answer(made);
      press(page->aWebLabel1);
      workOn(dm, made);
      PostFrameSwitch(kStartPage, 0);  // back on the start page, as the side menu does
      QCoreApplication::processEvents();
      page = qobject_cast<TKelpoMenuFrame*>(form.KelpoMainFrame->CurrentFrame);
      if (!page) return 5;
    }
    if (const QString other = qEnvironmentVariable("KELPO_MEMBER_OPEN"); !other.isEmpty()) {
      TestFileDialogs().answer(other);
      press(page->aWebLabel2);
      workOn(dm, other);
    }
    if (qEnvironmentVariableIsSet("KELPO_MEMBER_SPELL") && form.SpellChecker) {
      // The dictionaries load from start-up on; the role waits for them.
      QElapsedTimer waited;
      waited.start();
      while (!form.SpellChecker->DictionariesLoaded() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
      }
      say(QStringLiteral("SPELL %1").arg(form.SpellChecker->DictionariesLoaded() ? "loaded" : "not loaded"));
    }
    for (int n = 1; n <= 2; ++n) say(QStringLiteral("RECENT%1 %2").arg(n).arg(ReadRecentPath(n)));
    for (const ShownDialog& d : TestDialogs().shown) say(QStringLiteral("DIALOG ") + QString(d.text).replace('\n', ' '));
    for (const QString& folder : TestFileDialogs().folders) say(QStringLiteral("FOLDER ") + folder);
    dm.CloseBase();
    MainForm = nullptr;
  }
  KelpoDM = nullptr;
  BaseDM = nullptr;
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  say(QStringLiteral("PEAK %1").arg(usage.ru_maxrss));  // kB
  say(QStringLiteral("ENDING"));  // the window has closed
  return FinishProgram(0);
}

const bool registered = RegisterChildRole("member", memberProgram);

}  // namespace
}  // namespace kelpo::test
