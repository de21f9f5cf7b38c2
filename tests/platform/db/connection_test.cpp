// Attaching, several attachments, closing, and a connection that breaks and comes back.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "testdb.h"

using namespace kelpo::db;
using kelpo::db::test::TestDb;

namespace {
// current_connection is the server's id for this attachment, used to tell attachments apart and to
// target one for Kill.
int AttachmentId(Database& db) {
  Transaction tr(db, Transaction::ReadOptions());
  Query q(db, &tr);
  q.SetSQL("select current_connection from rdb$database");
  q.ExecQuery();
  return q.Fields(0).AsInteger();
}

// Deleting the attachment's row in the monitoring table from a separate connection ends that
// attachment once committed.
void Kill(TestDb& t, int attachmentId) {
  auto killer = t.Connect();
  Transaction tr(*killer, Transaction::WriteOptions());
  Query q(*killer, &tr);
  q.SetSQL("delete from mon$attachments where mon$attachment_id = :ID");
  q.ParamByName("ID").SetInteger(attachmentId);
  q.ExecQuery();
  tr.Commit();
}
}  // namespace

TEST(Database, SeveralAttachmentsSeeEachOthersCommits) {
  TestDb t;
  auto second = t.Connect("WIN1251");
  EXPECT_TRUE(second->Connected());
  // Different ids show two real attachments, not one that is shared.
  EXPECT_NE(AttachmentId(t.Db()), AttachmentId(*second));
  t.FillCards(2);
  Transaction tr(*second, Transaction::ReadOptions());
  Query q(*second, &tr);
  q.SetSQL("select count(*) from CARDS");
  q.ExecQuery();
  // A count of 2 shows that the second attachment sees rows written through the first.
  EXPECT_EQ(q.Fields(0).AsInteger(), 2);
}

TEST(Database, CloseClosesDatasetsAndEndsTransactions) {
  TestDb t;
  t.FillCards(3);
  Dataset ds(t.Db());
  ds.SetSelectSQL("select NOM from CARDS");
  ds.Open();
  Transaction extra(t.Db(), Transaction::WriteOptions());
  extra.Start();
  // Closing must deactivate the open dataset and end the started transaction; reopening lets the
  // same dataset open again.
  t.Db().Close();
  EXPECT_FALSE(t.Db().Connected());
  EXPECT_FALSE(ds.Active());
  EXPECT_FALSE(extra.Active());
  EXPECT_THROW(ds.Open(), DbError);
  t.Db().Open();
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 3);
}

TEST(Database, LostConnectionIsReportedAndRestored) {
  TestDb t;
  t.FillCards(2);
  int lost = 0, restored = 0;
  QString lostText;
  t.Db().SetRestoreInterval(20);
  t.Db().SetOnLostConnect([&](Database&, const DbError& e) {
    ++lost;
    lostText = e.Message();
    // WaitRestore keeps the database trying to reconnect rather than staying closed, the case the
    // next test takes.
    return Database::LostConnectAction::WaitRestore;
  });
  t.Db().SetOnAfterRestoreConnect([&](Database&) { ++restored; });

  Dataset ds(t.Db());
  ds.SetSelectSQL("select NOM, PRIM from CARDS order by NOM");
  ds.SetUpdateSQL("update CARDS set PRIM = :PRIM where NOM = :OLD_NOM");
  ds.Open();
  Kill(t, AttachmentId(t.Db()));

  Query q(t.Db());
  q.SetSQL("select count(*) from CARDS");
  // The first statement after the kill fails and reports the loss to the handler once.
  EXPECT_THROW(q.ExecQuery(), DbError);
  EXPECT_EQ(lost, 1) << lostText.toStdString();
  EXPECT_FALSE(t.Db().Connected());
  EXPECT_TRUE(t.Db().WaitingForRestore());
  // The list keeps its rows while the connection is away.
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), 1);

  // qWaitFor processes events while waiting up to 5 s for the restore callback.
  ASSERT_TRUE(QTest::qWaitFor([&] { return restored == 1; }, 5000));
  EXPECT_TRUE(t.Db().Connected());
  q.ExecQuery();
  EXPECT_EQ(q.Fields(0).AsInteger(), 2);
  // A record typed before the break is posted after it.
  ds.Edit();
  ds.FieldByName("PRIM").SetAsString("после восстановления");
  ds.Post();
  EXPECT_EQ(t.Scalar("select PRIM from CARDS where NOM = 1").toString(), QStringLiteral("после восстановления"));
}

TEST(Database, LostConnectionWithoutWaitingStaysClosed) {
  TestDb t;
  // Fail leaves the database closed and not waiting for restore.
  t.Db().SetOnLostConnect([](Database&, const DbError&) { return Database::LostConnectAction::Fail; });
  Kill(t, AttachmentId(t.Db()));
  Query q(t.Db());
  q.SetSQL("select 1 from rdb$database");
  try {
    q.ExecQuery();
    FAIL();
  } catch (const DbError& e) {
    EXPECT_TRUE(e.IsConnectionLost()) << e.what();
  }
  EXPECT_FALSE(t.Db().Connected());
  EXPECT_FALSE(t.Db().WaitingForRestore());
}

TEST(Database, CreateInACyrillicFolderAndRefuseToCreateOverAFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Архив №1")));
  const QString path = dir.filePath(QStringLiteral("Архив №1/опись.fdb"));
  {
    Database db;
    db.SetDatabaseName(path);
    db.CreateDatabase();
    db.Execute("create table T (A integer)");
    db.Execute("insert into T values (7)");
  }
  Database again;
  again.SetDatabaseName(path);
  // Creating over an existing file throws and leaves the object disconnected, yet Open then reads
  // the row written earlier.
  EXPECT_THROW(again.CreateDatabase(), DbError);
  EXPECT_FALSE(again.Connected());
  again.Open();
  Transaction tr(again, Transaction::ReadOptions());
  Query q(again, &tr);
  q.SetSQL("select A from T");
  q.ExecQuery();
  EXPECT_EQ(q.Fields(0).AsInteger(), 7);
}
