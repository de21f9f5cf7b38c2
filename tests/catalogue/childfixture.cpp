/*
 * Runs the program in a child process for catalogue tests and lets the test talk to it. On the
 * test side, ChildJobFile copies the built template into a folder of its own and reads or writes
 * it over short-lived connections. ChildProgram starts the child with that folder and file in its
 * environment, then exchanges lines with it over standard input and output. On the child side,
 * RunFileFormOnPage brings the program up on the file with the file form's page strip showing.
 * ReadCommands turns standard input into callbacks, and Say writes the lines that waitFor and run
 * read.
 */
#include "catalogue/childfixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QFile>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTest>
#include <iostream>

#include "app/kelpomainframeu.h"
#include "app/mainform.h"
#include "app/startup.h"
#include "catalogue/kelpodeloform.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "frames/frameswitch.h"
#include "images/kelpoimagesframe.h"
#include "platform/db/database.h"
#include "platform/db/fbclient.h"
#include "platform/db/fbenvironment.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/system/endsignals.h"
#include "platform/system/programend.h"
#include "support/childrole.h"
#include "support/testpaths.h"
#include "support/typing.h"

namespace kelpo::test {
namespace {

// Opens the job file as SYSDBA in UTF8. Every helper below opens its own connection this way and
// closes it before returning, so between calls the fixture holds no connection on the file a child
// works on.
void openJob(db::Database& database, const QString& path) {
  database.SetDatabaseName(path);
  database.SetUserName(QStringLiteral("SYSDBA"));
  database.SetCharSet(QStringLiteral("UTF8"));
  database.Open();
}

}  // namespace

// Pads n in decimal to the 12 digits of the last group, the form CHAR_TO_UUID takes: n = 5 gives
// 00000000-0000-0000-0000-000000000005.
QString ChildKey(int n) { return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')); }

ChildJobFile::ChildJobFile() {
  // A failed copy, such as one onto an existing file, is only recorded and the constructor goes
  // on. The copy is then set to owner read and write so the engine can write it.
  EXPECT_TRUE(QFile::copy(BuiltProgramFolder() + QStringLiteral("Templates/kelpo10.fdb"), path()));
  QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
}

void ChildJobFile::exec(const QString& sql) const {
  db::Database database;
  openJob(database, path());
  database.Execute(sql);
  database.Close();
}

void ChildJobFile::addFileWithPage(int pageType, const QByteArray& page) const {
  // The file row (key 1, KTYPE -1, DNOM 1) goes in first over its own connection; the page row
  // then names it through GUID_REC.
  exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, NAME) values (CHAR_TO_UUID('%1'), -1, 1, 'Дело')")
           .arg(ChildKey(1)));
  db::Database database;
  openJob(database, path());
  {
    db::Transaction tr(database, db::Transaction::WriteOptions());
    db::Query q(database, &tr);
    q.SetSQL(QStringLiteral(
        "insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,HEIGHT,WIDTH,NOM,ORIGINAL_IMAGE,ANNO) values "
        "(CHAR_TO_UUID(:G),CHAR_TO_UUID(:R),:T,:S,30,40,1,:B,'Аннотация')"));
    // Parameters let the page bytes go in as a blob. FILESIZE is their length, the picture size is
    // fixed at 30 by 40, and the page is number 1.
    q.ParamByName(QStringLiteral("G")).SetString(ChildKey(5));
    q.ParamByName(QStringLiteral("R")).SetString(ChildKey(1));
    q.ParamByName(QStringLiteral("T")).SetInteger(pageType);
    q.ParamByName(QStringLiteral("S")).SetInteger(int(page.size()));
    q.ParamByName(QStringLiteral("B")).SetBytes(page);
    q.ExecQuery();
    q.Close();
    tr.Commit();
  }
  database.Close();
}

QVariant ChildJobFile::value(const QString& select) const {
  db::Database database;
  openJob(database, path());
  QVariant v;
  {
    db::Transaction tr(database, db::Transaction::ReadOptions());
    db::Query q(database, &tr);
    q.SetSQL(select);
    q.ExecQuery();
    // With no rows, v stays an invalid QVariant.
    if (!q.Eof()) v = q.Fields(0).Value();
    q.Close();
  }
  database.Close();
  return v;
}

ChildProgram::ChildProgram(const QByteArray& role, const ChildJobFile& job) {
  // The environment starts empty here. RunFileFormOnPage in the child reads these two variables to
  // find the program folder and the job file.
  QProcessEnvironment env;
  env.insert(QStringLiteral("KELPO_CHILD_FOLDER"), job.folder.path());
  env.insert(QStringLiteral("KELPO_CHILD_FILE"), job.path());
  // The child's standard error goes straight to the test's, so waitFor and run read only standard
  // output.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  StartChildRole(process, role, env);
}

ChildProgram::~ChildProgram() {
  if (process.state() == QProcess::NotRunning) return;
  // Closing standard input makes ReadCommands in the child end its event loop with 0. A child
  // still running after 10 s is killed and given 5 s more.
  process.closeWriteChannel();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

QByteArray ChildProgram::waitFor(const QByteArray& prefix) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    // Lines that do not start with prefix are read and dropped. Each pass waits at most 1 s for
    // more output and stops early once the child has ended with nothing left.
    while (process.canReadLine()) {
      const QByteArray line = process.readLine().trimmed();
      if (line.startsWith(prefix)) return line;
    }
    if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning) break;
  }
  return {};
}

QStringList ChildProgram::run(const QString& command) {
  // Lines before DONE are collected trimmed. Without DONE the list ends with <no answer>, so a
  // comparison with the expected lines fails visibly.
  process.write(command.toUtf8() + '\n');
  QStringList lines;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    while (process.canReadLine()) {
      const QString line = QString::fromUtf8(process.readLine()).trimmed();
      if (line == QLatin1String("DONE")) return lines;
      lines << line;
    }
    if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning) break;
  }
  return lines << QStringLiteral("<no answer>");
}

// Sends signo through POSIX kill; a failed send fails the test and returns from this function
// only.
void ChildProgram::signal(int signo) { ASSERT_EQ(::kill(pid_t(process.processId()), signo), 0); }

qint64 ChildProgram::msUntilEnd() {
  QElapsedTimer clock;
  clock.start();
  // Time is counted from this call, not from the signal sent before it.
  if (!process.waitForFinished(20000)) return -1;
  return clock.elapsed();
}

void TypeAtEnd(QPlainTextEdit* edit, const QString& text) {
  // Focus comes first and the cursor goes to the end, so the keys land after the text the widget
  // already holds.
  edit->setFocus();
  edit->moveCursor(QTextCursor::End);
  Type(edit, text);
}

// std::endl flushes, so the line reaches the test through the pipe at once.
void Say(const QString& line) { std::cout << line.toStdString() << std::endl; }

void ReadCommands(const std::function<void(const QString&)>& onLine) {
  // The notifier is parented to the application. The heap buffer keeps a partial line between
  // reads until its newline arrives.
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
  auto* pending = new QByteArray;
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pending, onLine] {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // End of input or a read error turns the notifier off so it fires no more.
    if (n <= 0) {
      notifier->setEnabled(false);
      QCoreApplication::exit(0);  // the test closed its end
      return;
    }
    pending->append(buffer, n);
    // Every complete line in the buffer is removed and handed on in order, without its newline;
    // several lines from one read each get a call.
    for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
      const QString line = QString::fromUtf8(pending->left(end));
      pending->remove(0, end + 1);
      onLine(line);
    }
  });
}

// Returns 3 when the session cannot be prepared, 4 when the job file does not open, and 5 when the
// switch does not land on the file form; otherwise it returns the event loop's exit code.
int RunFileFormOnPage(const std::function<void(TKelpoImagesFrame&)>& prepare) {
  SetProgramFolder(qEnvironmentVariable("KELPO_CHILD_FOLDER"));
  // The engine's root and lock folder of the test itself: every process on the job file shares
  // one lock folder, as the programs of one installation do.
  db::PrepareFirebirdEnvironment(BuiltProgramFolder());
  if (!PrepareSession()) return 3;
  Connections[0].User = QStringLiteral("SYSDBA");
  Connections[0].Password = QStringLiteral("masterkey");
  int code = 0;
  {
    TKelpoDM dm;
    // The globals point at the local data module only within this scope and are cleared before it
    // is destroyed.
    KelpoDM = &dm;
    BaseDM = &dm;
    if (!dm.OpenLocalBase(qEnvironmentVariable("KELPO_CHILD_FILE"))) return 4;
    EndSignalWatcher endSignals([](int) { EndProgramOnSignal(); });
    {
      TMainForm form;
      MainForm = &form;
      form.show();
      // The switch is posted; processEvents lets it happen before the current frame is read.
      PostFrameSwitch(46, 0);
      QCoreApplication::processEvents();
      auto* deloForm = qobject_cast<TKelpoDeloForm*>(form.KelpoMainFrame->CurrentFrame);
      if (!deloForm) return 5;
      deloForm->TabControl->setCurrentIndex(1);
      QCoreApplication::processEvents();
      TKelpoImagesFrame& strip = *deloForm->ImagesFrame;
      QTest::mouseClick(strip.Button2, Qt::LeftButton);
      QCoreApplication::processEvents();
      // prepare runs before the event loop, so anything it schedules, such as a zero-time timer,
      // runs inside exec.
      prepare(strip);
      code = QCoreApplication::exec();
      // LeaveFrameOnEnd runs only when a program end was requested.
      if (ProgramEndRequested()) LeaveFrameOnEnd();
      MainForm = nullptr;
    }
    dm.CloseBase();
    KelpoDM = nullptr;
    BaseDM = nullptr;
  }
  // The temporary folder and the engine go last, after every connection and form is gone.
  RemoveTempFolder();
  db::fb::ShutdownEngine();
  return code;
}

}  // namespace kelpo::test
