// The code check of job files as OpenLocalBase runs it: files of every revision of the template
// open, a file of a later version is held only to what reaches beyond it, and the refusal names
// what the file carries.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "data/dmfixture.h"
#include "data/jobcode.h"
#include "support/scripteddialogs.h"
#include "support/testpaths.h"

namespace kelpo::test {
namespace {

class JobCodeTest : public DataModuleTest {
 protected:
  // Runs the statements on path through isql, each ended by "^".
  void Add(const QString& path, const QStringList& statements) {
    QString script = QStringLiteral("SET TERM ^ ;\n");
    for (const QString& s : statements) script += s + QStringLiteral("^\n");
    script += QStringLiteral("SET TERM ; ^\n");
    const IsqlResult r = IsqlRunner(path).run(script);
    ASSERT_TRUE(r.ok) << r.errors.toStdString();
  }
};

// Every revision of the template that the history holds makes job files that open: the current
// one from the build, the earlier ones from db/kelpo10.code.
TEST_F(JobCodeTest, FilesOfEveryRevisionOfTheTemplateOpen) {
  QProcess git;
  git.setWorkingDirectory(SourceFolder());
  git.start(QStringLiteral("git"), {"log", "--format=%h", "--", "db/kelpo10.sql"});
  if (!git.waitForFinished(30000) || git.exitCode() != 0) GTEST_SKIP() << "no history of the sources here";
  const QStringList revisions = QString::fromLatin1(git.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(revisions.isEmpty());
  for (const QString& revision : revisions) {
    SCOPED_TRACE(revision.toStdString());
    QProcess show;
    show.setWorkingDirectory(SourceFolder());
    show.start(QStringLiteral("git"), {"show", revision + ":db/kelpo10.sql"});
    ASSERT_TRUE(show.waitForFinished(30000));
    const QString path = dir_.filePath(revision + QStringLiteral(".fdb"));
    // As the build makes the template (cmake/Templates.cmake).
    const QString script = dir_.filePath(QStringLiteral("make.sql"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("SET SQL DIALECT 3;\nSET NAMES UTF8;\nCREATE DATABASE '" + QFile::encodeName(path) +
            "' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;\n" + show.readAllStandardOutput() + "\n");
    f.close();
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {"-q", "-b", "-i", script});
    ASSERT_TRUE(isql.waitForFinished(60000));
    ASSERT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
    TestDialogs().clear();
    EXPECT_TRUE(dm_->OpenLocalBase(path))
        << "add this revision's code to db/kelpo10.code (build/tools/kelpo_codeprint): "
        << Shown().join('|').toStdString();
    dm_->CloseBase();
  }
}

TEST_F(JobCodeTest, RefusalNamesTenObjectsThenCountsTheRest) {
  const QString path = CopyTemplate(QStringLiteral("many.fdb"));
  QStringList triggers;
  for (int i = 1; i <= 12; ++i)
    triggers << QStringLiteral("CREATE TRIGGER T%1 FOR TEMPFONDS BEFORE INSERT AS BEGIN END").arg(i, 2, 10, QChar('0'));
  // Without the index the opening would otherwise add: a refused file gets nothing written.
  triggers << QStringLiteral("DROP INDEX KATALOG_DNOM_DLITER");
  Add(path, triggers);
  EXPECT_FALSE(dm_->OpenLocalBase(path));
  EXPECT_FALSE(dm_->ibase.Connected());
  QStringList names;
  for (int i = 1; i <= 10; ++i) names << QStringLiteral("триггер T%1").arg(i, 2, 10, QChar('0'));
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("БД не открыта: файл %1 содержит код, которого нет в БД этой программы, "
                                                "и мог бы выполнить его на этом компьютере:\n%2\nи ещё 2\nФайл оставлен "
                                                "без изменений.")
                                     .arg(path, names.join('\n'))});
  EXPECT_EQ(IsqlRunner(path).scalar(QStringLiteral(
                "select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'KATALOG_DNOM_DLITER';")),
            QStringLiteral("0"));
}

// What the program's own code would be without it: a changed routine and a missing trigger.
TEST_F(JobCodeTest, ChangedAndMissingProgramCodeIsNamed) {
  const QString path = CopyTemplate(QStringLiteral("changed.fdb"));
  Add(path, {QStringLiteral("ALTER PROCEDURE KATALOG_COUNT_FILES (REC CHAR(16) CHARACTER SET OCTETS) AS BEGIN END"),
             QStringLiteral("DROP TRIGGER KSPRAV_UNLINK")});
  EXPECT_FALSE(dm_->OpenLocalBase(path));
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_TRUE(Shown()[0].contains(QStringLiteral("\nпроцедура KATALOG_COUNT_FILES\nтриггер KSPRAV_UNLINK (отсутствует)\n")))
      << Shown()[0].toStdString();
}

// A file of a later version keeps its own code, except code that reaches beyond the file.
TEST_F(JobCodeTest, LaterVersionIsRefusedOnlyForCodeThatReachesBeyondTheFile) {
  struct Case {
    const char* name;
    QString statement;
    bool opens;
  };
  const QString es = QStringLiteral("CREATE PROCEDURE P1 AS DECLARE S VARCHAR(100) = 'delete from KATALOG'; BEGIN ");
  const Case cases[] = {
      {"TableTrigger", QStringLiteral("CREATE TRIGGER T1 FOR TEMPFONDS BEFORE INSERT AS BEGIN NEW.FNOM = 1; END"), true},
      {"StatementOnThisFile", es + QStringLiteral("EXECUTE STATEMENT 'delete from TEMPFONDS'; END"), true},
      {"ConnectTrigger", QStringLiteral("CREATE TRIGGER T1 ON CONNECT AS BEGIN END"), false},
      {"StatementOnAnotherFile", es + QStringLiteral("EXECUTE STATEMENT S ON EXTERNAL '/tmp/x.fdb'; END"), false},
      {"StatementBuiltAtRunTime", es + QStringLiteral("EXECUTE STATEMENT S; END"), false},
      {"StatementTextNamingExternal",
       es + QStringLiteral("EXECUTE STATEMENT 'EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT ''x'' ON EXTERNAL ''y''; END'; END"),
       false},
      {"LibraryFunction",
       QStringLiteral("DECLARE EXTERNAL FUNCTION F1 CSTRING(80) RETURNS CSTRING(80) FREE_IT ENTRY_POINT 'IB_UDF_lower' "
                      "MODULE_NAME 'ib_udf'"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = VersionFile(QStringLiteral("%1.fdb").arg(c.name), 11);
    Add(path, {c.statement});
    TestDialogs().clear();
    EXPECT_EQ(dm_->OpenLocalBase(path), c.opens) << Shown().join('|').toStdString();
    EXPECT_EQ(TJobCode::IsAccepted(dm_->ibase), c.opens);
    dm_->CloseBase();
  }
}

}  // namespace
}  // namespace kelpo::test
