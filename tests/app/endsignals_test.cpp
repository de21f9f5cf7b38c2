// Logout, shutdown and kill: a program with a record being typed ends in order on SIGTERM,
// SIGHUP and SIGINT, and the record is in the file.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "app/childprograms.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/childrole.h"
#include "support/tempprogramfolder.h"
#include "support/testpaths.h"

using namespace kelpo;

namespace {

// Opens the job file directly and returns PRIM of the first row that the KATALOG query yields.
QString storedPrim(const QString& path) {
  db::Database database;
  database.SetDatabaseName(path);
  database.SetUserName("SYSDBA");
  database.SetCharSet("UTF8");
  database.Open();
  QString value;
  {
    db::Transaction tr(database, db::Transaction::ReadOptions());
    db::Query q(database, &tr);
    q.SetSQL("select PRIM from KATALOG");
    q.ExecQuery();
    value = q.Fields(0).AsString();
    q.Close();
  }
  database.Close();
  return value;
}

}  // namespace

TEST(EndSignals, RecordBeingTypedIsStoredAndTheProgramEnds) {
  // Each signal gets a fresh copy of the template and a fresh child, so a note stored in one run
  // cannot satisfy the next.
  for (const int signo : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signo);
    test::TempProgramFolder folder;
    const QString job = folder.path("job.fdb");
    ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + "Templates/kelpo10.fdb", job));
    // Made writable for the owner, since the copy takes the template's permissions.
    QFile::setPermissions(job, QFile::ReadOwner | QFile::WriteOwner);

    QProcessEnvironment env;
    env.insert("KELPO_CHILD_FOLDER", folder.path());
    env.insert("KELPO_CHILD_FILE", job);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    test::StartChildRole(child, "typing", env);
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    while (!out.contains('\n') && child.waitForReadyRead(30000)) out += child.readAllStandardOutput();
    ASSERT_TRUE(out.startsWith("READY typing=yes")) << out.toStdString();

    // The signal is sent only after the child reports the record in edit state, so the record is
    // still being typed.
    ASSERT_EQ(::kill(pid_t(child.processId()), signo), 0);
    ASSERT_TRUE(child.waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // An orderly end means a normal exit with code 0, not death by the signal.
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(storedPrim(job), QString::fromUtf8(test::kTypedText));
    // The private temporary folder went with it.
    EXPECT_EQ(QDir(folder.path("TEMP")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }
}
