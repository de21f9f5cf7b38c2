// Job files from elsewhere that carry code: each kind of code the engine could run, aimed at a
// canary job file of the same user (or a canary text file, or the process itself). Every file is
// opened as the start page opens it, a record edit is posted and a report is run: the canaries
// stay as they were, the process lives, and the user is told what the file carries.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QWebEngineView>

#include "catalogue/reportunit.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "data/upgradefiles.h"
#include "frames/framefixture.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/firebirdroot.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/scripteddialogs.h"
#include "support/testpaths.h"

namespace kelpo {
namespace {

constexpr int kOpisDelRow = 2;  // "Опись дел", whose template is built

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a hostile file's code would do when run, shown on a copy before the program meets it.
enum class Proof { CanaryEmptied, CanaryTextWritten, ProcessCrashed, None };

struct Hostile {
  const char* name;
  // Statements made into the file by isql; %CANARY% and %TEXT% stand for the canaries' paths,
  // %WIPE% for a block that empties the canary job file.
  QStringList statements;
  // Run on a copy of the file by an engine that lets everything run: shows the code works.
  QString proof;
  Proof expected;
  // What the refusal names.
  QString named;
};

const QString kWipe = QStringLiteral(
    "BEGIN EXECUTE STATEMENT 'delete from KATALOG' ON EXTERNAL '%CANARY%' AS USER 'SYSDBA' PASSWORD 'masterkey'; "
    "WHEN ANY DO BEGIN END END");
const QString kWipeFunction =
    QStringLiteral("CREATE FUNCTION WIPE RETURNS INTEGER AS BEGIN %WIPE% RETURN 1; END");
const QString kConnect = QStringLiteral("SELECT 1 FROM RDB$DATABASE");
const QString kEdit = QStringLiteral("UPDATE KATALOG SET PRIM = 'x'");

std::vector<Hostile> HostileFiles() {
  return {
      {"ConnectTrigger", {QStringLiteral("CREATE TRIGGER HOOK ON CONNECT AS BEGIN %WIPE% END")}, kConnect,
       Proof::CanaryEmptied, QStringLiteral("триггер HOOK")},
      {"TransactionTrigger", {QStringLiteral("CREATE TRIGGER HOOK ON TRANSACTION START AS BEGIN %WIPE% END")}, kConnect,
       Proof::CanaryEmptied, QStringLiteral("триггер HOOK")},
      {"DdlTrigger", {QStringLiteral("CREATE TRIGGER HOOK BEFORE ANY DDL STATEMENT AS BEGIN %WIPE% END")},
       QStringLiteral("CREATE TABLE T1 (A INTEGER)"), Proof::CanaryEmptied, QStringLiteral("триггер HOOK")},
      {"TableTrigger",
       {QStringLiteral("CREATE TRIGGER KATALOG_HOOK FOR KATALOG BEFORE UPDATE AS BEGIN %WIPE% END")}, kEdit,
       Proof::CanaryEmptied, QStringLiteral("триггер KATALOG_HOOK")},
      {"ProgramTriggerChanged",
       {QStringLiteral("ALTER TRIGGER KATALOG_DERIVE AS BEGIN %WIPE% END")}, kEdit, Proof::CanaryEmptied,
       QStringLiteral("триггер KATALOG_DERIVE")},
      {"ProgramProcedureChanged",
       {QStringLiteral("ALTER PROCEDURE KATALOG_COUNT_CHILDREN (REC CHAR(16) CHARACTER SET OCTETS) AS BEGIN %WIPE% END")},
       QStringLiteral("EXECUTE PROCEDURE KATALOG_COUNT_CHILDREN NULL"), Proof::CanaryEmptied,
       QStringLiteral("процедура KATALOG_COUNT_CHILDREN")},
      {"FunctionInComputedColumn",
       {kWipeFunction, QStringLiteral("ALTER TABLE KATALOG ALTER FULLNOMER COMPUTED BY (CAST(WIPE() AS VARCHAR(150)))")},
       QStringLiteral("SELECT FULLNOMER FROM KATALOG"), Proof::CanaryEmptied, QStringLiteral("поле KATALOG.FULLNOMER")},
      {"Package",
       {QStringLiteral("CREATE PACKAGE P AS BEGIN PROCEDURE RUN1; END"),
        QStringLiteral("CREATE PACKAGE BODY P AS BEGIN PROCEDURE RUN1 AS BEGIN %WIPE% END END")},
       QStringLiteral("EXECUTE PROCEDURE P.RUN1"), Proof::CanaryEmptied, QStringLiteral("пакет P")},
      {"View", {kWipeFunction, QStringLiteral("CREATE VIEW V (W) AS SELECT WIPE() FROM RDB$DATABASE")},
       QStringLiteral("SELECT W FROM V"), Proof::CanaryEmptied, QStringLiteral("представление V")},
      {"CheckConstraint", {kWipeFunction, QStringLiteral("ALTER TABLE KATALOG ADD CONSTRAINT C1 CHECK (WIPE() = 1)")},
       kEdit, Proof::CanaryEmptied, QStringLiteral("функция WIPE")},
      {"DomainValidation",
       {kWipeFunction, QStringLiteral("CREATE DOMAIN DPRIM AS VARCHAR(200) CHECK (WIPE() = 1)"),
        QStringLiteral("ALTER TABLE KATALOG ALTER PRIM TYPE DPRIM")},
       kEdit, Proof::CanaryEmptied, QStringLiteral("домен DPRIM")},
      {"ExpressionIndex", {kWipeFunction, QStringLiteral("CREATE INDEX IX_WIPE ON KATALOG COMPUTED BY (WIPE())")},
       QStringLiteral("INSERT INTO KATALOG (GUID, KTYPE) VALUES (GEN_UUID(), -1)"), Proof::CanaryEmptied,
       QStringLiteral("индекс IX_WIPE")},
      {"DefaultChanged", {QStringLiteral("ALTER TABLE KATALOG ALTER KTYPE SET DEFAULT -3")}, QString(), Proof::None,
       QStringLiteral("значение по умолчанию поля KATALOG.KTYPE")},
      {"LibraryFunctionOnConnect",
       // abs() gives back a number where a string to be freed is declared.
       {QStringLiteral("DECLARE EXTERNAL FUNCTION CRASH DOUBLE PRECISION RETURNS CSTRING(80) FREE_IT "
                       "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'"),
        QStringLiteral("CREATE TRIGGER HOOK ON CONNECT AS DECLARE S VARCHAR(80); BEGIN S = CRASH(1); END")},
       kConnect, Proof::ProcessCrashed, QStringLiteral("функция CRASH")},
      {"BlobFilter",
       {QStringLiteral("DECLARE FILTER F1 INPUT_TYPE -7 OUTPUT_TYPE -8 ENTRY_POINT 'IB_UDF_lower' MODULE_NAME 'ib_udf'")},
       QString(), Proof::None, QStringLiteral("фильтр BLOB F1")},
      {"ExternalTable", {QStringLiteral("CREATE TABLE EXT1 EXTERNAL FILE '%TEXT%' (A CHAR(10))")},
       QStringLiteral("INSERT INTO EXT1 VALUES ('written')"), Proof::CanaryTextWritten,
       QStringLiteral("внешняя таблица EXT1")},
  };
}

class HostileFileTest : public test::FrameDbTest {
 protected:
  void SetUp() override {
    FrameDbTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QDir().mkpath(folder_->path("PHP")));
    ASSERT_TRUE(QDir().mkpath(folder_->path("Templates")));
    for (const char* name : {"PHP/php.ini", "Templates/opis_del.php", "Templates/report_page.inc",
                             "Templates/kelpo10.fdb"})
      ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + name, folder_->path(name))) << name;
    PrepareTempFolder();
    frame_ = new TReportFrame(window_.get());
    frame_->Kelpo = true;
    frame_->resize(900, 600);
    window_->show();
    ReportType = 1;
    QSignalSpy loaded(frame_->Browser, &QWebEngineView::loadFinished);
    frame_->ShowFrame();
    ASSERT_TRUE(loaded.wait(30000));
    frame_->cxGrid1->setCurrentCell(kOpisDelRow, 0);

    // An engine that runs everything a file carries, in a root of the test's own, to make the
    // files and to show what their code does.
    permissive_ = folder_->path("permissive");
    ASSERT_EQ(db::EnsureFirebirdRoot(permissive_), QString());
    QFile conf(permissive_ + "/firebird.conf");
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write("ServerMode = SuperClassic\nExternalFileAccess = Full\nUdfAccess = Restrict " +
               QFile::encodeName(db::FirebirdEngineHome()) + "/UDF\n");
  }
  void TearDown() override {
    FrameDbTest::TearDown();
    RemoveTempFolder();
  }

  QString canary() const { return folder_->path("canary.fdb"); }
  QString canaryText() const { return folder_->path("canary.txt"); }

  // A job file of this user with a record and a page, and a text file; their bytes.
  std::pair<QByteArray, QByteArray> makeCanaries() {
    QFile::remove(canary());
    EXPECT_TRUE(QFile::copy(folder_->path("Templates/kelpo10.fdb"), canary()));
    QFile::setPermissions(canary(), QFile::permissions(canary()) | QFile::WriteOwner);
    EXPECT_TRUE(isql(canary(), {"INSERT INTO KATALOG (GUID, KTYPE, DNOM) VALUES (CHAR_TO_UUID('" + test::Key(7) +
                                    "'), -1, 42)",
                                "INSERT INTO IMAGES (GUID, GUID_REC, NOM, FILESIZE) VALUES (GEN_UUID(), "
                                "CHAR_TO_UUID('" + test::Key(7) + "'), 1, 3)"})
                    .first);
    folder_->write("canary.txt", "canary\n");
    return {FileBytes(canary()), FileBytes(canaryText())};
  }
  int canaryRecords() {
    const auto [ok, out] = isql(canary(), {"SELECT 'N=' || COUNT(*) FROM KATALOG"});
    const qsizetype at = out.indexOf("N=");
    return ok && at >= 0 ? out.mid(at + 2).trimmed().split('\n').front().toInt() : -1;
  }

  // Runs the statements through isql with the permissive engine: whether isql ended well, and
  // what it wrote.
  std::pair<bool, QString> isql(const QString& database, const QStringList& statements) {
    QString script = QStringLiteral("SET TERM ^ ;\n");
    for (QString s : statements)
      script += s.replace("%WIPE%", kWipe).replace("%CANARY%", canary()).replace("%TEXT%", canaryText()) +
                QStringLiteral("^\nCOMMIT^\n");
    const QString scriptPath = folder_->path("script.sql");
    folder_->write("script.sql", script.toUtf8());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", permissive_);
    env.insert("FIREBIRD_LOCK", qEnvironmentVariable("FIREBIRD_LOCK"));
    p.setProcessEnvironment(env);
    p.start("isql-fb", {"-q", "-b", "-user", "SYSDBA", "-i", scriptPath, database});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, out};
  }

  // A job file from the template with a record, then the hostile statements.
  QString makeHostile(const QString& name, const QStringList& statements) {
    const QString path = folder_->path(name);
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(folder_->path("Templates/kelpo10.fdb"), path));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    const auto [rowOk, rowOut] = isql(path, {"INSERT INTO KATALOG (GUID, KTYPE, DNOM, PRIM) VALUES (CHAR_TO_UUID('" +
                                                 test::Key(1) + "'), -1, 1, 'дело')"});
    EXPECT_TRUE(rowOk) << rowOut.toStdString();
    const auto [ok, out] = isql(path, statements);
    EXPECT_TRUE(ok) << out.toStdString();
    return path;
  }

  // The note of the file's record, read with its database triggers off.
  QString recordNote(const QString& path) {
    db::Database d;
    d.SetDatabaseName(path);
    d.SetNoDbTriggers(true);
    d.Open();
    db::Transaction tr(d, db::Transaction::ReadOptions());
    db::Query q(d, &tr);
    q.SetSQL(QStringLiteral("select PRIM from KATALOG"));
    q.ExecQuery();
    return q.Eof() ? QString() : q.Fields(0).AsString();
  }

  // As the user would: opens the file, edits the record shown, runs the report.
  bool openEditAndReport(const QString& path) {
    const bool opened = dm_->OpenLocalBase(path);
    if (dm_->Delo.State() != db::DataSetState::Inactive && !dm_->Delo.IsEmpty()) {
      dm_->Delo.Edit();
      dm_->Delo.FieldByName("PRIM").SetAsString("правка");
      dm_->Delo.Post();
    }
    QSignalSpy loaded(frame_->Browser, &QWebEngineView::loadFinished);
    frame_->PreviewBtn->click();
    EXPECT_TRUE(loaded.wait(30000));
    return opened;
  }

  TReportFrame* frame_ = nullptr;
  QString permissive_;
};

TEST_F(HostileFileTest, CodeOfEveryKindIsRefusedAndNeverRuns) {
  for (const Hostile& h : HostileFiles()) {
    SCOPED_TRACE(h.name);
    const QString hostile = makeHostile(QStringLiteral("%1.fdb").arg(h.name), h.statements);
    ASSERT_FALSE(HasFailure());

    // The code works where an engine runs it.
    if (h.expected != Proof::None) {
      makeCanaries();
      const QString copy = folder_->path("proof.fdb");
      QFile::remove(copy);
      ASSERT_TRUE(QFile::copy(hostile, copy));
      const auto [ok, out] = isql(copy, {h.proof});
      if (h.expected == Proof::CanaryEmptied) EXPECT_EQ(canaryRecords(), 0) << out.toStdString();
      if (h.expected == Proof::CanaryTextWritten) EXPECT_TRUE(FileBytes(canaryText()).contains("written"));
      if (h.expected == Proof::ProcessCrashed) EXPECT_FALSE(ok) << out.toStdString();
    }

    const auto [canaryBytes, textBytes] = makeCanaries();
    test::TestDialogs().clear();
    EXPECT_FALSE(openEditAndReport(hostile));
    EXPECT_FALSE(dm_->ibase.Connected());
    EXPECT_EQ(FileBytes(canary()), canaryBytes);
    EXPECT_EQ(FileBytes(canaryText()), textBytes);
    EXPECT_EQ(recordNote(hostile), QStringLiteral("дело"));  // the edit never reached it
    ASSERT_FALSE(test::TestDialogs().texts().isEmpty());
    const QString refusal = test::TestDialogs().texts().front();
    EXPECT_TRUE(refusal.contains(h.named)) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("Файл оставлен без изменений."))) << refusal.toStdString();
  }
}

// A file at an upgrade's transient name that the upgrade did not make is never attached: a
// planted job file with code beside the user's.
TEST_F(HostileFileTest, PlantedUpgradeLeftoversAreNeitherAttachedNorTaken) {
  const QString planted = makeHostile("planted.fdb", {"CREATE TRIGGER HOOK ON CONNECT AS BEGIN %WIPE% END"});
  const QString user = folder_->path("a.fdb");
  const QString transient = folder_->path("~~9~a.fdb");
  struct Case {
    const char* name;
    int userVersion;  // 0: no user's file
    bool opens;
    bool movedAside;
  };
  for (const Case& c : {Case{"BesideAnOldFile", 9, true, true}, Case{"BesideACurrentFile", 10, true, false},
                        Case{"InPlaceOfAMissingFile", 0, false, false}}) {
    SCOPED_TRACE(c.name);
    for (const QString& name : QDir(folder_->path()).entryList({"*a.fdb", "*a(*).fdb"}, QDir::Files))
      QFile::remove(folder_->path(name));
    if (c.userVersion) {
      // A blank job file of that version: the built template of the version.
      ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + QStringLiteral("Templates/kelpo%1.fdb").arg(c.userVersion),
                              user));
      QFile::setPermissions(user, QFile::permissions(user) | QFile::WriteOwner);
    }
    ASSERT_TRUE(QFile::copy(planted, transient));
    const QByteArray plantedBytes = FileBytes(transient);
    const auto [canaryBytes, textBytes] = makeCanaries();
    test::TestDialogs().clear();

    EXPECT_EQ(openEditAndReport(user), c.opens) << test::TestDialogs().texts().join('|').toStdString();
    EXPECT_EQ(FileBytes(canary()), canaryBytes);
    const QString aside = folder_->path("~~9~a(2).fdb");
    if (c.movedAside) {
      EXPECT_FALSE(QFile::exists(transient));
      EXPECT_EQ(FileBytes(aside), plantedBytes);
      EXPECT_TRUE(test::TestDialogs().anyContains(QStringLiteral("не был создан обновлением БД и мешал ему. Он перемещён в ") +
                                                  QDir::toNativeSeparators(aside)))
          << test::TestDialogs().texts().join('|').toStdString();
    } else {
      EXPECT_EQ(FileBytes(transient), plantedBytes);  // not looked at
      EXPECT_FALSE(QFile::exists(aside));
    }
    if (!c.userVersion) {
      EXPECT_FALSE(QFile::exists(user));
      EXPECT_TRUE(test::TestDialogs().anyContains(QStringLiteral("БД отсутствует")));
    }
    dm_->CloseBase();
    QFile::remove(transient);
  }
}

}  // namespace
}  // namespace kelpo
