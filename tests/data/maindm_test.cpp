// The full system's main data module on a server database and a thumbnail database made from
// db/server.sql and db/thumbs.sql on the tests' Firebird server.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QUuid>

#include "common/vars.h"
#include "data/maindm.h"
#include "support/serverdatabase.h"

namespace kelpo {
namespace {

// Key of the test user: SetUp makes it the current user, and param() looks up the rows written
// under it.
const QString kUser = "0A1B2C3D-0000-4000-8000-000000000001";

class MainDMTest : public test::ServerDatabaseTest {
 protected:
  // Registers a thumbnail entry for archive 2 whose three strings are empty, makes kUser the
  // current user and turns server parameters on. The early return skips all of this when the base
  // SetUp has already failed fatally.
  void SetUp() override {
    ServerDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    dm->SmallBases.push_back({2, "", "", ""});
    UserGuid = kUser;
    UseServerParams = 1;
  }
  // Reads as text the PVALUE of the named parameter for archive 1 and kUser. The name is pasted
  // into the SQL as given, so callers pass the stored upper-case name.
  QString param(const QString& name) {
    return Scalar(dm->ibase, "select PVALUE from PARAMS where IDA=1 and GUID_USER=CHAR_TO_UUID('" + kUser +
                                "') and NAME='" + name + "'");
  }
};

// SaveUserParam updates a name that exists and inserts one that does not, storing names
// upper-cased, so two calls end with exactly two rows. With UseServerParams at 0 the call writes
// nothing and does not touch the connection, which is why it also passes once the connection is
// closed.
TEST_F(MainDMTest, UserParametersAreUpdatedOrAdded) {
  Exec("insert into PARAMS (IDA, GUID_USER, NAME, PVALUE) values (1, CHAR_TO_UUID('" + kUser + "'), 'SPELLCHECK', '0')");
  dm->SaveUserParam("SpellCheck", "1");
  dm->SaveUserParam("UseEnglishDic", "1");
  EXPECT_EQ(param("SPELLCHECK"), "1");
  EXPECT_EQ(param("USEENGLISHDIC"), "1");
  EXPECT_EQ(Scalar(dm->ibase, "select count(*) from PARAMS"), "2");

  UseServerParams = 0;
  dm->SaveUserParam("SpellCheck", "0");
  EXPECT_EQ(param("SPELLCHECK"), "1");
  dm->ibase.Close();
  EXPECT_NO_THROW(dm->SaveUserParam("SpellCheck", "0")) << "nothing runs, not even on a closed connection";
}

// A key that CHAR_TO_UUID cannot parse makes the write throw DbError. Afterwards Query must be
// back on the read transaction, the write transaction inactive and no row committed, so Query
// still reads.
TEST_F(MainDMTest, AFailedParameterWriteLeavesQueryReading) {
  UserGuid = "not a key";
  EXPECT_THROW(dm->SaveUserParam("SpellCheck", "1"), db::DbError);
  EXPECT_EQ(dm->Query.GetTransaction(), &dm->ReadTrans);
  EXPECT_FALSE(dm->WriteTrans.Active()) << "the failed write was rolled back";
  dm->Query.SetSQL("select count(*) from PARAMS");
  dm->Query.ExecQuery();
  EXPECT_EQ(dm->Query.Fields(0).AsInteger(), 0);
  dm->Query.Close();
}

// Default folders of kind 1 exist in archives 1 and 2. The lookup must take both the current
// archive and the kind into account, and give empty strings when nothing matches, as for kind 2 or
// archive 3.
TEST_F(MainDMTest, DefaultFolderOfAKind) {
  Exec("insert into NETFOLDERS (GUID, IDA, KOD, DEFSEL, NETPATH, LOCALPATH) values "
       "(CHAR_TO_UUID('11111111-2222-4333-8444-555555555555'), 1, 1, 1, '//[SERVER]/pages/', '/srv/pages/')");
  Exec("insert into NETFOLDERS (GUID, IDA, KOD, DEFSEL, NETPATH, LOCALPATH) values "
       "(gen_uuid(), 1, 1, 0, '//[SERVER]/other/', '/srv/other/')");
  // Another archive's default folder of the same kind, made first: never the current archive's.
  Exec("insert into NETFOLDERS (GUID, IDA, KOD, DEFSEL, NETPATH, LOCALPATH) values "
       "(CHAR_TO_UUID('22222222-2222-4333-8444-555555555555'), 2, 1, 1, '//[SERVER]/a2/', '/srv/a2/')");
  CurrentCon.Server = "127.0.0.1";  // the server is local: its local path
  EXPECT_EQ(dm->GetDefaultFolderPath(1), "/srv/pages/");
  EXPECT_EQ(dm->GetDefaultFolderGuid(1), "11111111-2222-4333-8444-555555555555");
  EXPECT_EQ(dm->GetDefaultFolderPath(2), "");
  EXPECT_EQ(dm->GetDefaultFolderGuid(2), "");
  // Switching the current archive moves the lookup to archive 2's default folder.
  CurIDA = 2;
  EXPECT_EQ(dm->GetDefaultFolderPath(1), "/srv/a2/");
  EXPECT_EQ(dm->GetDefaultFolderGuid(1), "22222222-2222-4333-8444-555555555555");
  CurIDA = 3;
  EXPECT_EQ(dm->GetDefaultFolderPath(1), "");
  EXPECT_EQ(dm->GetDefaultFolderGuid(1), "");
}

// Selecting the thumbnail database that is already selected must reuse its attachment:
// current_connection stays the same and only one user attachment exists. Archive 2 has an entry
// without a database, so selecting it throws and leaves ibaseSmall disconnected.
TEST_F(MainDMTest, SelectingTheSameThumbnailDatabaseKeepsItsAttachment) {
  dm->SelectSmallBase(1);
  ASSERT_TRUE(dm->ibaseSmall.Connected());
  const QString attachment = Scalar(dm->ibaseSmall, "select current_connection from rdb$database");
  dm->SelectSmallBase(1);
  EXPECT_EQ(Scalar(dm->ibaseSmall, "select current_connection from rdb$database"), attachment);
  EXPECT_EQ(Scalar(dm->ibaseSmall, "select count(*) from mon$attachments where mon$system_flag = 0"), "1");

  EXPECT_THROW(dm->SelectSmallBase(2), db::DbError);  // an archive without a database
  EXPECT_FALSE(dm->ibaseSmall.Connected());
  dm->CloseSmallBase();
}

// SaveSmallImage stores the whole stream whatever its position and rewinds it afterwards. Storing
// under the same page again replaces that page's row rather than adding one.
TEST_F(MainDMTest, ThumbnailIsTheWholeStreamWhichIsLeftAtItsStart) {
  const QString page = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
  QByteArray jpeg(70000, '\0');
  // The bytes i*7 modulo 256 give a 70000-byte pattern whose every position is compared on
  // read-back.
  for (int i = 0; i < jpeg.size(); ++i) jpeg[i] = char(i * 7);
  QBuffer stream(&jpeg);
  stream.open(QIODevice::ReadOnly);
  // Starting at the end proves that the save reads from the beginning, not from the current
  // position.
  stream.seek(stream.size());

  dm->SelectSmallBase(1);
  dm->SaveSmallImage(page, stream);
  EXPECT_EQ(stream.pos(), 0);
  QByteArray other("second");
  QBuffer again(&other);
  again.open(QIODevice::ReadOnly);
  dm->SaveSmallImage(page, again);  // the same page again replaces its thumbnail
  // The first stream, now rewound, is saved under a second page and must again be stored in full.
  dm->SaveSmallImage("AAAAAAAA-BBBB-4CCC-8DDD-000000000000", stream);

  db::Transaction tr(dm->ibaseSmall, db::Transaction::ReadOptions());
  db::Query q(dm->ibaseSmall, &tr);
  // Ordered by key text, the page ending in zeros comes first and carries the 70000 bytes; the
  // replaced page comes second with "second".
  q.SetSQL("select TRIM(UUID_TO_CHAR(GUID)), SMALL from IMAGES order by 1");
  q.ExecQuery();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(0).AsString(), "AAAAAAAA-BBBB-4CCC-8DDD-000000000000");
  EXPECT_EQ(q.Fields(1).AsBytes(), jpeg);
  q.Next();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(1).AsBytes(), "second");
  q.Next();
  EXPECT_TRUE(q.Eof());
}

// Three reports go into groups 1 and 2, and the groups are given out of order. RepGroups must
// still come sorted by ID, and Reports must show only the current group's reports, with Акт first
// although it was inserted second.
TEST_F(MainDMTest, ReportsFollowTheirGroup) {
  for (const char* row : {"1, 'Опись дел', 'opis.php'", "1, 'Акт', 'act.php'", "2, 'Каталог', 'cards.php'"})
    Exec(QString("insert into REPORTS (GUID, ID_TABLE, NAME, FNAME) values (gen_uuid(), %1)").arg(row));
  // The report connection points at the same test database with the test server's credentials.
  dm->ibaseRep.SetDatabaseName(serverName);
  dm->ibaseRep.SetUserName(test::TestFirebirdServer::User());
  dm->ibaseRep.SetPassword(test::TestFirebirdServer::Password());
  dm->SetRepGroups({{2, "Карточки"}, {1, "Дела"}});
  dm->OpenReportDataSets();
  ASSERT_TRUE(dm->ibaseRep.Connected());
  EXPECT_EQ(dm->RepGroups.FieldByName("NAME").AsString(), "Дела") << "sorted by ID";
  EXPECT_EQ(dm->Reports.RecordCount(), 2);
  EXPECT_EQ(dm->Reports.FieldByName("NAME").AsString(), "Акт");
  dm->RepGroups.Next();
  EXPECT_EQ(dm->Reports.RecordCount(), 1);
  EXPECT_EQ(dm->Reports.FieldByName("FNAME").AsString(), "cards.php");
}

}  // namespace
}  // namespace kelpo
