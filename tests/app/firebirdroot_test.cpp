// The program's private Firebird root runs the embedded engine as SuperClassic, so that a
// second process (the report interpreter) can read a database file the program holds open.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <firebird/Interface.h>

#include <QDir>
#include <QFile>
#include <clocale>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "platform/db/database.h"
#include "platform/db/fbenvironment.h"
#include "platform/db/firebirdroot.h"
#include "support/testpaths.h"

using namespace Firebird;

TEST(FirebirdRoot, ProgramSetsItsOwnRootAndTheUsersLockFolderWhateverTheEnvironmentHolds) {
  const QByteArray savedRoot = qgetenv("FIREBIRD"), savedLock = qgetenv("FIREBIRD_LOCK");
  const QString own = QDir(QString::fromLocal8Bit(getpwuid(geteuid())->pw_dir)).filePath(".cache/kelpo-firebird-lock");
  for (const char* lock : {"", "/tmp/mylocks"}) {
    qputenv("FIREBIRD", "/home/user/fb");
    qputenv("FIREBIRD_LOCK", lock);
    kelpo::db::PrepareFirebirdEnvironment("/opt/kelpo/");
    EXPECT_EQ(qgetenv("FIREBIRD"), "/opt/kelpo/firebird");
    EXPECT_EQ(QFile::decodeName(qgetenv("FIREBIRD_LOCK")), own);
  }
  // The user's alone: a real folder of the user, closed to everyone else.
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  qputenv("FIREBIRD", savedRoot);
  qputenv("FIREBIRD_LOCK", savedLock);
}

// A lock folder someone else could reach is refused with the reason, and one of the user's own
// that others could read is closed.
TEST(FirebirdRoot, LockFolderThatOthersCouldReachIsRefused) {
  QTemporaryDir home;
  ASSERT_TRUE(QFile::setPermissions(home.path(), QFile::Permissions(0x7700)));
  const QString cache = home.path() + "/.cache", lock = cache + "/kelpo-firebird-lock";
  EXPECT_EQ(kelpo::db::PrepareLockFolder(lock), "");
  ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0755), 0);
  EXPECT_EQ(kelpo::db::PrepareLockFolder(lock), "");
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"a link in its place",
       [&] {
         QDir(lock).removeRecursively();
         QFile::link(home.path(), lock);
       },
       "не является папкой"},
      {"a cache folder open to others",
       [&] {
         QFile::remove(lock);
         ::chmod(QFile::encodeName(cache).constData(), 0777);
       },
       "могут записывать другие пользователи"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const QString problem = kelpo::db::PrepareLockFolder(lock);
    EXPECT_TRUE(problem.contains(c.reason)) << problem.toStdString();
    EXPECT_TRUE(problem.contains(lock)) << problem.toStdString();
  }
}

TEST(FirebirdRoot, EngineKeepsItsLocksInTheFolderOfFirebirdLock) {
  QTemporaryDir dir;
  const QString locks = dir.path() + "/locks";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FIREBIRD", kelpo::test::BuiltProgramFolder() + "firebird");
  env.insert("FIREBIRD_LOCK", locks);
  QProcess isql;
  isql.setProcessEnvironment(env);
  isql.start("isql-fb", {"-q"});
  ASSERT_TRUE(isql.waitForStarted());
  isql.write(QString("create database '%1' user 'SYSDBA'; set list on; select 42 as X from rdb$database;\n")
                 .arg(dir.path() + "/locks.fdb")
                 .toLocal8Bit());
  isql.closeWriteChannel();
  ASSERT_TRUE(isql.waitForFinished(30000));
  const QString out = QString::fromLocal8Bit(isql.readAllStandardOutput() + isql.readAllStandardError());
  ASSERT_TRUE(out.contains(QRegularExpression("X\\s+42"))) << out.toStdString();
  // The lock tables go with the last process; the engine's start-up mark stays.
  EXPECT_TRUE(QFileInfo::exists(locks + "/fb_init"))
      << QDir(locks).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
}

TEST(FirebirdRoot, SecondProcessReadsTheFileThisProcessHoldsOpen) {
  // With Debian's own root (Super) the second process cannot open the file.
  qputenv("FIREBIRD", (kelpo::test::BuiltProgramFolder() + "firebird").toLocal8Bit());
  QTemporaryDir dir;
  const QByteArray path = (dir.path() + "/shared.fdb").toLocal8Bit();

  IMaster* master = fb_get_master_interface();
  IStatus* status = master->getStatus();
  ThrowStatusWrapper st(status);
  IProvider* provider = master->getDispatcher();
  IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
  dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
  dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
  IAttachment* att = nullptr;
  try {
    att = provider->createDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    att->execute(&st, tra, 0, "create table T (X integer)", 3, nullptr, nullptr, nullptr, nullptr);
    tra->commitRetaining(&st);
    att->execute(&st, tra, 0, "insert into T values (42)", 3, nullptr, nullptr, nullptr, nullptr);
    tra->commit(&st);
  } catch (const FbException& e) {
    char text[512];
    master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
    FAIL() << text;
  }

  // The attachment stays open while isql-fb, with the same environment, reads the file.
  QProcess isql;
  isql.start("isql-fb", {"-q", "-user", "SYSDBA", QString::fromLocal8Bit(path)});
  ASSERT_TRUE(isql.waitForStarted());
  isql.write("set list on; select X from T;\n");
  isql.closeWriteChannel();
  ASSERT_TRUE(isql.waitForFinished(30000));
  const QString out = QString::fromLocal8Bit(isql.readAllStandardOutput() + isql.readAllStandardError());
  EXPECT_TRUE(out.contains(QRegularExpression("X\\s+42"))) << out.toStdString();

  CheckStatusWrapper chk(status);
  att->dropDatabase(&chk);
  if (chk.getState() & IStatus::STATE_ERRORS) att->release();
  dpb->dispose();
  provider->release();
  status->dispose();
}

TEST(FirebirdRoot, CyrillicFileNameOpensWhenTheNamedLocaleIsMissing) {
  // LANG names a locale this system lacks: setlocale leaves the character type at "C".
  qunsetenv("LC_ALL");
  qunsetenv("LC_CTYPE");
  qputenv("LANG", "ru_RU.UTF-8");
  std::setlocale(LC_ALL, "C");
  if (std::setlocale(LC_CTYPE, "") != nullptr) GTEST_SKIP() << "ru_RU.UTF-8 is installed here";
  kelpo::db::PrepareCharacterType();

  QTemporaryDir dir;
  const QString path = dir.path() + "/Фонд 305.fdb";
  ASSERT_TRUE(QFile::copy(kelpo::test::BuiltProgramFolder() + "Templates/kelpo10.fdb", path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  kelpo::db::Database db;
  db.SetDatabaseName(path);
  db.SetUserName("SYSDBA");
  db.SetCharSet("UTF8");
  try {
    db.Open();
  } catch (const kelpo::db::DbError& e) {
    FAIL() << e.Message().toStdString();
  }
  EXPECT_TRUE(db.Connected());
  db.Close();
}

// A job file from anyone runs no library function and reaches no outside file as a table: the
// root's firebird.conf says so, and start-up rewrites one that lacks any of it.
TEST(FirebirdRoot, EngineRunsNoLibraryFunctionsNorExternalTables) {
  QTemporaryDir dir;
  const QString root = dir.path() + "/firebird";
  ASSERT_EQ(kelpo::db::EnsureFirebirdRoot(root), QString());
  const auto conf = [&] {
    QFile f(root + "/firebird.conf");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray written = conf();
  // A complete one is left as it is: a member of a shared installation may not write it.
  const auto modified = [&] { return QFileInfo(root + "/firebird.conf").fileTime(QFileDevice::FileModificationTime); };
  const QDateTime before = modified();
  QTest::qWait(20);
  ASSERT_EQ(kelpo::db::EnsureFirebirdRoot(root), QString());
  EXPECT_EQ(modified(), before);
  for (const QByteArray& older : {QByteArray("ServerMode = SuperClassic\n"),
                                  QByteArray("ServerMode = SuperClassic\nUdfAccess = None\nExternalFileAccess = None\n"
                                             "TracePlugin =\nUdfAccess = Restrict UDF\n")}) {
    QFile f(root + "/firebird.conf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(older);
    f.close();
    ASSERT_EQ(kelpo::db::EnsureFirebirdRoot(root), QString());
    EXPECT_EQ(conf(), written) << older.toStdString();
  }

  // The built root, as the program and this test run it.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FIREBIRD", kelpo::test::BuiltProgramFolder() + "firebird");
  QProcess isql;
  isql.setProcessEnvironment(env);
  isql.start("isql-fb", {"-q"});
  ASSERT_TRUE(isql.waitForStarted());
  isql.write(QString("create database '%1' user 'SYSDBA';\n"
                     "declare external function ABSX double precision returns double precision by value "
                     "entry_point 'IB_UDF_abs' module_name '%2/UDF/ib_udf';\ncommit;\n"
                     "select absx(-2) from rdb$database;\n"
                     "create table EXT1 external file '%3' (A char(10));\ncommit;\n"
                     "insert into EXT1 values ('x');\ncommit;\n")
                 .arg(dir.path() + "/udf.fdb", kelpo::db::FirebirdEngineHome(), dir.path() + "/outside.txt")
                 .toLocal8Bit());
  isql.closeWriteChannel();
  ASSERT_TRUE(isql.waitForFinished(30000));
  const QString out = QString::fromLocal8Bit(isql.readAllStandardOutput() + isql.readAllStandardError());
  EXPECT_TRUE(out.contains("Use of UDF/BLOB-filter module at location")) << out.toStdString();
  EXPECT_TRUE(out.contains("Use of external file at location")) << out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/outside.txt"));
}
