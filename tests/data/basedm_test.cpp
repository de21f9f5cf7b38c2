// The base data module: keys, the silent and the hard refresh as the frames use them, the
// lost-connection questions and the FILES tree.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include "controls/appwait.h"
#include "controls/waitsplash.h"
#include "data/datamodulehost.h"
#include "data/dmfixture.h"
#include "data/schema_sql.h"
#include "support/scripteddialogs.h"

namespace kelpo::test {
namespace {

// Builds the insert for one KATALOG row whose GUID is Key(key). dnom sets its place in the list:
// in the silent-refresh test, a row with 0 comes before 1 and pushes record 2 from RecNo 2 to 3.
QString AddFile(int key, int dnom, const QString& name) {
  return AddFileSql(key, QString::number(dnom), -1, sql::Text(name));
}

// The main frame as the module sees it.
class FakeHost : public TDataModuleHost {
 public:
  // Answers true just once for the dataset the frame has saved and clears posted, so the module
  // skips that one refresh and the next one goes through.
  bool TakePosted(db::Dataset* ds) override {
    if (ds != posted) return false;
    posted = nullptr;
    return true;
  }
  // Records each dataset the module hands back to the frame, in call order, so tests can check it
  // happened exactly once.
  void RefreshDataSets(db::Dataset* ds) override { refreshed.push_back(ds); }

  db::Dataset* posted = nullptr;  // the frame on screen shows this dataset and has just saved it
  std::vector<db::Dataset*> refreshed;
};

// Counts the openings of a dataset and the wait window's level at each.
class OpenWatch : public db::DataLink {
 public:
  void Opened() override {
    ++opened;
    // Reads the wait window's nesting count at the moment of opening; 1 means the opening ran
    // inside one wait window.
    waitLevel = AppWaitSplash().Count();
  }
  int opened = 0;
  int waitLevel = -1;
};

class BaseDataModuleTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // A fatal failure in the base setup leaves no usable database, so going on would only add
    // errors.
    if (HasFatalFailure()) return;
    exec(AddFile(1, 1, QStringLiteral("Первое")) + AddFile(2, 2, QStringLiteral("Второе")) +
         AddFile(3, 3, QStringLiteral("Третье")));
    ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
    dm_->SetHost(&host_);
    // Every test starts on key 2, the middle one of three rows.
    ASSERT_TRUE(dm_->Delo.Locate(QStringLiteral("GUID"), Key(2)));
  }

  QString CurrentName() { return dm_->Delo.FieldByName(QStringLiteral("NAME")).AsString(); }
  QString CurrentKey() { return dm_->Delo.FieldByName(QStringLiteral("GUID")).AsString(); }

  FakeHost host_;
};

TEST_F(DataModuleTest, GetGuidGivesNewKeysOfThirtySixCharacters) {
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  // Keys are 36 characters: upper-case hex in groups of 8-4-4-4-12 joined by four hyphens.
  static const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  const QString a = dm_->GetGuid();
  const QString b = dm_->GetGuid();
  EXPECT_TRUE(uuid.match(a).hasMatch()) << a.toStdString();
  EXPECT_TRUE(uuid.match(b).hasMatch()) << b.toStdString();
  EXPECT_NE(a, b);
  dm_->CloseBase();
  // With the base closed GetGuid throws, so keys need an open connection.
  EXPECT_THROW(dm_->GetGuid(), db::DbError);
}

TEST_F(BaseDataModuleTest, SilentRefreshReadsOtherScreensChangesAndKeepsTheRecord) {
  // Adds row 4 with place 0 at the top and renames record 2, both through another connection, as
  // another screen would.
  exec(AddFile(4, 0, QStringLiteral("Новое, в начале списка")) +
       QStringLiteral("update KATALOG set NAME = 'Второе, исправленное' where GUID = %1;").arg(KeyLiteral(2)));
  dm_->SilentRefresh(&dm_->Delo);
  EXPECT_EQ(CurrentKey(), Key(2));
  EXPECT_EQ(CurrentName(), QStringLiteral("Второе, исправленное"));
  // The record is found again by its GUID, so the new top row moves it from RecNo 2 to 3; controls
  // are enabled again and the host is told once.
  EXPECT_EQ(dm_->Delo.RecNo(), 3);
  EXPECT_FALSE(dm_->Delo.ControlsDisabled());
  EXPECT_EQ(host_.refreshed, std::vector<db::Dataset*>{&dm_->Delo});
}

TEST_F(BaseDataModuleTest, SilentRefreshAfterTheRecordWasDeletedStandsOnTheFirst) {
  // When the GUID is gone, the dataset falls back to its first row, key 1, and two rows remain.
  exec(QStringLiteral("delete from KATALOG where GUID = %1;").arg(KeyLiteral(2)));
  dm_->SilentRefresh(&dm_->Delo);
  EXPECT_EQ(dm_->Delo.RecNo(), 1);
  EXPECT_EQ(CurrentKey(), Key(1));
  EXPECT_EQ(dm_->Delo.RecordCount(), 2);
}

TEST_F(BaseDataModuleTest, SilentRefreshSkipsOnceAfterTheFramesOwnSave) {
  exec(QStringLiteral("update KATALOG set NAME = 'Изменено' where GUID = %1;").arg(KeyLiteral(2)));
  // Marks Delo as just saved by the frame; the first refresh is then swallowed and consumes the
  // mark, and the second reads the change.
  host_.posted = &dm_->Delo;
  dm_->SilentRefresh(&dm_->Delo);
  EXPECT_EQ(CurrentName(), QStringLiteral("Второе"));
  EXPECT_EQ(host_.posted, nullptr);
  EXPECT_TRUE(host_.refreshed.empty());

  dm_->SilentRefresh(&dm_->Delo);
  EXPECT_EQ(CurrentName(), QStringLiteral("Изменено"));
  EXPECT_EQ(host_.refreshed.size(), 1u);
}

TEST_F(BaseDataModuleTest, SilentRefreshWhileTypingKeepsTheTextAndStillTellsTheHost) {
  exec(QStringLiteral("update KATALOG set NAME = 'Изменено' where GUID = %1;").arg(KeyLiteral(2)));
  // An edit in progress stays in Edit with the typed text, yet the host is still told of the
  // refresh.
  dm_->Delo.Edit();
  dm_->Delo.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Набирается"));
  dm_->SilentRefresh(&dm_->Delo);
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Edit);
  EXPECT_EQ(CurrentName(), QStringLiteral("Набирается"));
  EXPECT_EQ(host_.refreshed, std::vector<db::Dataset*>{&dm_->Delo});
}

TEST_F(BaseDataModuleTest, SilentRefreshOfAClosedDatasetDoesNothing) {
  // A closed dataset and a null pointer are both ignored: nothing opens and the host hears
  // nothing.
  dm_->LPSprav1.Close();
  dm_->SilentRefresh(&dm_->LPSprav1);
  dm_->SilentRefresh(nullptr);
  EXPECT_FALSE(dm_->LPSprav1.Active());
  EXPECT_TRUE(host_.refreshed.empty());
}

TEST_F(BaseDataModuleTest, SilentRefreshWithoutAGuidFieldStandsOnTheFirstRecord) {
  // Adds two folder rows to FILES. DirList has no GUID field, so its position cannot be kept and
  // the refresh lands on the first row.
  exec(QStringLiteral("insert into FILES (ID, NAME, DIR) values (1, 'а', 1);"
                      "insert into FILES (ID, NAME, DIR) values (2, 'б', 1);"));
  dm_->DirList.Open();
  dm_->DirList.Next();
  ASSERT_EQ(dm_->DirList.RecNo(), 2);
  dm_->SilentRefresh(&dm_->DirList);
  EXPECT_TRUE(dm_->DirList.Active());
  EXPECT_EQ(dm_->DirList.RecNo(), 1);
}

TEST_F(BaseDataModuleTest, HardRefreshReopensUnderTheWaitWindowOnTheFirstRecord) {
  OpenWatch watch;
  // The watch links to DSDelo, so it sees each opening of Delo; one opening at wait level 1 means
  // the reopen ran inside the wait window, which is closed again afterwards.
  watch.SetDataSource(&dm_->DSDelo);
  exec(AddFile(4, 4, QStringLiteral("Четвёртое")));
  dm_->HardRefresh(&dm_->Delo);
  EXPECT_EQ(watch.opened, 1);
  EXPECT_EQ(watch.waitLevel, 1);
  EXPECT_EQ(AppWaitSplash().Count(), 0);
  EXPECT_EQ(dm_->Delo.RecNo(), 1);
  EXPECT_EQ(dm_->Delo.RecordCount(), 4);
}

TEST_F(BaseDataModuleTest, HardRefreshBringsBackAListWhoseOpeningFailed) {
  // Kept so the working select can be put back after the failing one.
  const QStringList select = dm_->Delo.SelectSQL();
  dm_->Delo.SetSelectSQL(QStringLiteral("select NOSUCH from KATALOG"));
  // The error reaches the caller, but the dataset is left closed, its controls enabled and the
  // wait window gone, so a later hard refresh can bring the list back.
  EXPECT_THROW(dm_->HardRefresh(&dm_->Delo), db::DbError);
  EXPECT_FALSE(dm_->Delo.Active());
  EXPECT_FALSE(dm_->Delo.ControlsDisabled());
  EXPECT_EQ(AppWaitSplash().Count(), 0);

  // The list's "Обновить" once the cause is gone.
  dm_->Delo.SetSelectSQL(select);
  dm_->HardRefresh(&dm_->Delo);
  EXPECT_TRUE(dm_->Delo.Active());
  EXPECT_EQ(dm_->Delo.RecordCount(), 3);
}

TEST_F(BaseDataModuleTest, HardRefreshWithoutAConnectionOpensNothing) {
  dm_->CloseBase();
  OpenWatch watch;
  watch.SetDataSource(&dm_->DSDelo);
  // With no connection, HardRefresh returns without opening or throwing, both for a dataset and
  // for a null pointer.
  dm_->HardRefresh(&dm_->Delo);
  dm_->HardRefresh(nullptr);
  EXPECT_FALSE(dm_->Delo.Active());
  EXPECT_EQ(watch.opened, 0);
}

TEST_F(BaseDataModuleTest, ReadOnlyDatasetCannotBeChanged) {
  // Marks the dataset with Tag 1; Edit and Delete both throw, and all three rows from SetUp are
  // still counted.
  TBaseDM::SetReadOnlyDataSet(&dm_->Delo);
  EXPECT_EQ(dm_->Delo.Tag, 1);
  EXPECT_THROW(dm_->Delo.Edit(), db::DbError);
  EXPECT_THROW(dm_->Delo.Delete(), db::DbError);
  EXPECT_EQ(count("select count(*) from KATALOG where KTYPE < 0;"), 3);
}

class LostConnectionTest : public BaseDataModuleTest {
 protected:
  // Ends the module's attachment from another one, as a server shutdown would.
  void KillAttachment() {
    // Query is closed before reuse. current_connection gives this attachment's id, and deleting
    // its mon$attachments row from the fixture's other connection ends it.
    dm_->Query.Close();
    dm_->Query.SetSQL(QStringLiteral("select current_connection from rdb$database"));
    dm_->Query.ExecQuery();
    const int id = dm_->Query.Fields(0).AsInteger();
    dm_->Query.Close();
    exec(QStringLiteral("delete from mon$attachments where mon$attachment_id = %1;").arg(id));
  }
  void RunStatement() {
    dm_->Query.SetSQL(QStringLiteral("select count(*) from KATALOG"));
    // The first statement after the loss throws and brings up the question.
    EXPECT_THROW(dm_->Query.ExecQuery(), db::DbError);
  }
};

TEST_F(LostConnectionTest, NoWaitsForTheConnectionAndReportsItsReturn) {
  // A short restore interval lets the reconnection happen within the 5-second wait; answering No
  // keeps the application running while it waits.
  dm_->ibase.SetRestoreInterval(20);
  TestDialogs().answer(mbNo);
  KillAttachment();
  RunStatement();
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].text, QStringLiteral("Соединение с базой потеряно!\nЗакрыть приложение?"));
  EXPECT_EQ(TestDialogs().shown[0].type, MsgType::Information);
  EXPECT_EQ(TestDialogs().shown[0].buttons, mbYes | mbNo);

  // The second message is shown once the connection is back, and the query then runs as before
  // over the three rows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dm_->ibase.Connected(); }, 5000));
  ASSERT_EQ(TestDialogs().shown.size(), 2u);
  EXPECT_EQ(TestDialogs().shown[1].text, QStringLiteral("Соединение с базой восстановлено!"));
  EXPECT_EQ(TestDialogs().shown[1].buttons, mbOK);
  dm_->Query.ExecQuery();
  EXPECT_EQ(dm_->Query.Fields(0).AsInteger(), 3);
}

// A record being typed when the connection goes keeps its text, and posts once it is back.
TEST_F(LostConnectionTest, TypedRecordSurvivesTheLossAndPostsAfterTheReturn) {
  dm_->ibase.SetRestoreInterval(20);
  TestDialogs().answer(mbNo);
  dm_->Delo.Edit();
  dm_->Delo.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Набрано до обрыва"));
  KillAttachment();
  // The failed Post leaves the record in Edit with its text, so the same Post succeeds after
  // reconnection and writes exactly one row.
  EXPECT_THROW(dm_->Delo.Post(), db::DbError);
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Edit);
  EXPECT_EQ(CurrentName(), QStringLiteral("Набрано до обрыва"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dm_->ibase.Connected(); }, 5000));
  dm_->Delo.Post();
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Browse);
  EXPECT_EQ(count("select count(*) from KATALOG where NAME = 'Набрано до обрыва';"), 1);
}

TEST_F(LostConnectionTest, YesEndsTheProcessWithoutWaiting) {
  int terminated = 0;
  // TerminateProcess is replaced by a counter so the test process survives; Yes calls it once,
  // asks nothing further and starts no waiting.
  dm_->TerminateProcess = [&] { ++terminated; };
  TestDialogs().answer(mbYes);
  KillAttachment();
  RunStatement();
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_FALSE(dm_->ibase.WaitingForRestore());
}

TEST_F(SchemaTest, FileTreeTakesTheNextFreeIdAndTheCurrentFolder) {
  // A fresh module on the schema database. Folders and files share FILES and one ID sequence, so
  // IDs run 0 and 1 for the folders and 2 for the file.
  TBaseDM dm;
  dm.ibase.SetDatabaseName(db_.database());
  dm.ibase.Open();
  dm.DirList.Open();
  dm.DirList.Append();
  EXPECT_EQ(dm.DirList.FieldByName(QStringLiteral("ID")).AsInteger(), 0);  // an empty table
  dm.DirList.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("first"));
  dm.DirList.Post();
  dm.DirList.Append();
  EXPECT_EQ(dm.DirList.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
  dm.DirList.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("second"));
  dm.DirList.Post();
  ASSERT_TRUE(dm.DirList.Locate(QStringLiteral("ID"), 0));
  dm.FileList.Open();
  dm.FileList.Append();
  dm.FileList.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("file.txt"));
  dm.FileList.Post();
  // The file takes the current folder, 0, as ID_PARENT and is stored with DIR 0, while both
  // folders carry DIR 1.
  EXPECT_EQ(db_.scalar(QStringLiteral("select ID || ':' || ID_PARENT || ':' || DIR from FILES where NAME = 'file.txt';")),
            QStringLiteral("2:0:0"));
  EXPECT_EQ(count("select count(*) from FILES where DIR = 1;"), 2);
}

}  // namespace
}  // namespace kelpo::test
