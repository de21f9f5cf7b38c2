// Bad input reaching the layer: each is a DbError with the engine's reason, nothing half-written.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

#include "platform/db/query.h"
#include "testdb.h"

using namespace kelpo::db;
using kelpo::db::test::TestDb;

namespace {
// Opens the file on a fresh connection and returns the error it throws, checking the connection
// stays closed afterwards; if the open succeeds the test is failed and an error with an empty
// message is returned so the caller's checks still run.
DbError OpenError(const QString& path) {
  Database db;
  db.SetDatabaseName(path);
  try {
    db.Open();
  } catch (const DbError& e) {
    EXPECT_FALSE(db.Connected());
    return e;
  }
  ADD_FAILURE() << "opened " << path.toStdString();
  return DbError("");
}

// The first page of a file made by Firebird 2.5 (on-disk structure 11.2): enough for the
// engine to read the header and name the version it found.
void WriteOds11Header(const QString& path) {
  // Four identical 8192-byte pages are written, so the file holds 32768 bytes and the engine gets
  // past its size check to the header fields set below.
  QByteArray page(8192, '\0');
  auto put16 = [&](int at, quint16 v) { memcpy(page.data() + at, &v, 2); };
  page[0] = 1;                 // header page
  put16(16, 8192);             // page size
  put16(18, 0x8000 | 11);      // Firebird ODS 11
  put16(64, 2);                // minor 2
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  for (int i = 0; i < 4; ++i) f.write(page);
}
}  // namespace

// Three kinds of bad file, each expected to throw: a path that does not exist, 20000 bytes of 'x'
// that are no database, and a header claiming version 11.2.
TEST(Errors, FilesThatCannotBeOpened) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.fdb");
  DbError e1 = OpenError(missing);
  EXPECT_TRUE(e1.Message().contains(missing)) << e1.what();
  EXPECT_NE(e1.Code(), 0);

  const QString text = dir.filePath("notes.fdb");
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(20000, 'x'));
  f.close();
  DbError e2 = OpenError(text);
  EXPECT_TRUE(e2.Message().contains("not a valid database")) << e2.what();

  const QString old = dir.filePath("old25.fdb");
  WriteOds11Header(old);
  DbError e3 = OpenError(old);
  // The old header must be told apart from junk: the error is flagged as an unsupported format and
  // names the version it found.
  EXPECT_TRUE(e3.IsUnsupportedFormat()) << e3.what();
  EXPECT_TRUE(e3.Message().contains("unsupported on-disk structure")) << e3.what();
  EXPECT_TRUE(e3.Message().contains("11")) << e3.what();
}

TEST(Errors, FileLockedByAnotherEngine) {
  TestDb t;
  // The fixture's connection is closed so that the exclusive flock below is the only hold on the
  // file.
  t.Db().Close();
  // A server in Super mode holds the file with an exclusive lock.
  int fd = ::open(QFile::encodeName(t.Path()).constData(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  DbError e = OpenError(t.Path());
  EXPECT_TRUE(e.Message().contains(t.Path())) << e.what();
  ::close(fd);
  // Once the descriptor is closed, a fresh connection opens, so the lock alone was what refused
  // the earlier open.
  Database again;
  again.SetDatabaseName(t.Path());
  EXPECT_NO_THROW(again.Open());
}

// Eleven characters into a ten-character column must raise a truncation with SQLSTATE 22001 rather
// than store a cut value.
TEST(Errors, TextLongerThanItsColumnWritesNothing) {
  TestDb t;
  Query q(t.Db(), &t.Write());
  q.SetAutoCommit(true);
  q.SetSQL("insert into CARDS (GUID, NOM, CODE) values (gen_uuid(), 1, :CODE)");
  q.ParamByName("CODE").SetString("ЖЖЖЖЖЖЖЖЖЖЖ");  // 11 characters into 10
  try {
    q.ExecQuery();
    FAIL() << "text was cut or stored";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.IsTruncation()) << e.what();
    EXPECT_EQ(e.SqlState(), "22001");
  }
  // The failed auto-commit statement leaves no write transaction active and no row in the table.
  EXPECT_FALSE(t.Write().Active());
  EXPECT_EQ(t.Scalar("select count(*) from CARDS").toInt(), 0);
  q.ParamByName("CODE").SetString("ЖЖЖЖЖЖЖЖЖЖ");  // exactly 10 fits
  q.ExecQuery();
  EXPECT_EQ(t.Scalar("select CODE from CARDS").toString(), QStringLiteral("ЖЖЖЖЖЖЖЖЖЖ"));
}

// A NULL read as an integer throws and names the field, while AsIntegerOr gives its fallback only
// for NULL (0 here, 5 for F).
TEST(Errors, NullReadAsNumberAndBadStatements) {
  TestDb t;
  Query q(t.Db());
  q.SetSQL("select cast(null as integer) as N, 5 as F from rdb$database");
  q.ExecQuery();
  try {
    q.FieldByName("N").AsInteger();
    FAIL() << "NULL read as a number";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.Message().contains("N")) << e.what();
  }
  EXPECT_EQ(q.FieldByName("N").AsIntegerOr(0), 0);
  EXPECT_TRUE(q.FieldByName("N").AsDateTime().isNull());
  EXPECT_EQ(q.FieldByName("F").AsIntegerOr(0), 5);
  EXPECT_THROW(q.FieldByName("NOPE"), DbError);

  // An unknown column fails at execution with SQLSTATE 42S22 and its name in the message; the same
  // query then runs a valid statement.
  q.SetSQL("select NOPE from CARDS");
  try {
    q.ExecQuery();
    FAIL();
  } catch (const DbError& e) {
    EXPECT_TRUE(e.Message().contains("NOPE")) << e.what();
    EXPECT_EQ(e.SqlState(), "42S22");
  }
  q.SetSQL("select 1 from rdb$database");
  q.ExecQuery();
  EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}
