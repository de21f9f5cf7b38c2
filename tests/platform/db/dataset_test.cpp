// The dataset: states, posting through its statements, navigation in portions, master-detail,
// refresh of one row, calculated fields and the notifications of bound controls.
#include <gtest/gtest.h>

#include "platform/db/breakoff.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "testdb.h"

using namespace kelpo::db;
using kelpo::db::test::TestDb;

namespace {
// A dataset over CARDS as the program's record datasets are set up: text key, statements
// that write it back through CHAR_TO_UUID and find the row by :OLD_GUID.
void SetUpCards(Dataset& ds) {
  ds.SetSelectSQL(
      "select TRIM(UUID_TO_CHAR(GUID)) as GUID, NOM, CODE, PRIM, NAME, DATASORT\n"
      "from CARDS\n"
      "where KTYPE = 0\n"
      "order by NOM");
  ds.SetInsertSQL(
      "insert into CARDS (GUID, NOM, CODE, PRIM, NAME, DATASORT) "
      "values (CHAR_TO_UUID(:GUID), :NOM, :CODE, :PRIM, :NAME, :DATASORT)");
  ds.SetUpdateSQL(
      "update CARDS set GUID = CHAR_TO_UUID(:GUID), NOM = :NOM, CODE = :CODE, PRIM = :PRIM, NAME = :NAME, "
      "DATASORT = :DATASORT where GUID = CHAR_TO_UUID(:OLD_GUID)");
  ds.SetDeleteSQL("delete from CARDS where GUID = CHAR_TO_UUID(:OLD_GUID)");
  ds.SetRefreshSQL(
      "select TRIM(UUID_TO_CHAR(GUID)) as GUID, NOM, CODE, PRIM, NAME, DATASORT from CARDS "
      "where GUID = CHAR_TO_UUID(:OLD_GUID)");
}

QString NewGuid(Database& db) {
  Query q(db);
  q.SetSQL("select TRIM(UUID_TO_CHAR(gen_uuid())) from rdb$database");
  q.ExecQuery();
  return q.Fields(0).AsString();
}

// Records what bound controls are told.
struct Recorder : DataLink {
  QStringList events;
  void Opened() override { events << "opened"; }
  void Closed() override { events << "closed"; }
  void Scrolled(int d) override { events << QStringLiteral("scrolled %1").arg(d); }
  void RecordChanged() override { events << "record"; }
  void FieldChanged(Field& f) override { events << "field " + f.FieldName(); }
  void StateChanged() override { events << "state"; }
  void UpdateData() override { events << "update"; }
  void DataSetChanged() override { events << "changed"; }
};
}  // namespace

TEST(Dataset, StatesAndPostingThroughStatements) {
  TestDb t;
  t.FillCards(3);
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.SetAfterInsert([&](Dataset& d) { d.FieldByName("GUID").SetAsString(NewGuid(t.Db())); });
  // The program stores empty texts as NULL.
  ds.SetBeforePost([](Dataset& d) {
    for (int i = 0; i < d.FieldCount(); ++i)
      if (d.Fields(i).DataType() == FieldType::String && !d.Fields(i).IsNull() && d.Fields(i).AsString().isEmpty())
        d.Fields(i).Clear();
  });
  int opened = 0;
  ds.SetAfterOpen([&](Dataset& d) { opened += d.Active() ? 1 : 100; });
  EXPECT_EQ(ds.State(), DataSetState::Inactive);
  ds.Open();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 1);

  // Edit the second row, changing its key: the update finds the row by the old key.
  ds.Next();
  const QString oldGuid = ds.FieldByName("GUID").AsString();
  const QString newGuid = NewGuid(t.Db());
  ds.Edit();
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  ds.FieldByName("GUID").SetAsString(newGuid);
  ds.FieldByName("PRIM").SetAsString("");
  ds.FieldByName("NAME").SetAsString("");
  ds.FieldByName("DATASORT").SetAsString("17.05.2023 14:30");
  ds.Post();
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_EQ(t.Scalar("select count(*) from CARDS where GUID = CHAR_TO_UUID('" + oldGuid + "')").toInt(), 0);
  EXPECT_EQ(t.Scalar("select NOM from CARDS where GUID = CHAR_TO_UUID('" + newGuid + "')").toInt(), 2);
  EXPECT_EQ(t.Scalar("select count(*) from CARDS where NOM = 2 and PRIM is null").toInt(), 1);
  EXPECT_EQ(t.Scalar("select count(*) from CARDS where NOM = 2 and NAME = ''").toInt(), 1);
  EXPECT_EQ(ds.FieldByName("DATASORT").AsDateTime(), QDateTime(QDate(2023, 5, 17), QTime(14, 30)));

  // Insert before the current row, then cancel one and post another.
  ds.Insert();
  EXPECT_EQ(ds.State(), DataSetState::Insert);
  EXPECT_EQ(ds.RecordCount(), 3);
  ds.Cancel();
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), 2);
  ds.Append();
  ds.FieldByName("NOM").SetAsInteger(10);
  ds.FieldByName("CODE").SetAsString("Новая");
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 4);
  EXPECT_EQ(t.Scalar("select CODE from CARDS where NOM = 10").toString(), QStringLiteral("Новая"));

  // Delete stands on the row that takes the deleted one's place.
  ds.First();
  ds.Delete();
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), 2);
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(t.Scalar("select count(*) from CARDS where NOM = 1").toInt(), 0);

  // Navigation posts a changed record and cancels an unchanged one.
  ds.Edit();
  ds.FieldByName("CODE").SetAsString("X");
  ds.Next();
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  EXPECT_EQ(t.Scalar("select CODE from CARDS where NOM = 2").toString(), "X");
}

TEST(Dataset, FailedPostKeepsTheRecordAndWritesNothing) {
  TestDb t;
  t.FillCards(1);
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.Open();
  ds.Edit();
  ds.FieldByName("CODE").SetAsString("слишком длинный шифр");  // 20 characters into 10
  ds.FieldByName("PRIM").SetAsString("набрано");
  try {
    ds.Post();
    FAIL() << "posted a text longer than its column";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.IsTruncation()) << e.what();
    EXPECT_TRUE(e.Message().contains("CODE")) << e.what();
  }
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  EXPECT_EQ(ds.FieldByName("PRIM").AsString(), QStringLiteral("набрано"));
  EXPECT_FALSE(t.Write().Active());
  EXPECT_EQ(t.Scalar("select PRIM from CARDS").toString(), QStringLiteral("Примечание 1"));
  ds.FieldByName("CODE").SetAsString("короткий");
  ds.Post();
  EXPECT_EQ(t.Scalar("select PRIM from CARDS").toString(), QStringLiteral("набрано"));

  // A number field given text that is no number says so before anything runs.
  ds.Edit();
  EXPECT_THROW(ds.FieldByName("NOM").SetAsString("12а"), DbError);
  ds.FieldByName("NOM").SetAsString("");
  EXPECT_TRUE(ds.FieldByName("NOM").IsNull());
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), 1);
  // Writing outside edit is refused; a parameter no field answers is an error, not a NULL.
  EXPECT_THROW(ds.FieldByName("CODE").SetAsString("x"), DbError);
  ds.SetUpdateSQL("update CARDS set CODE = :CODEX where GUID = CHAR_TO_UUID(:OLD_GUID)");
  ds.Edit();
  ds.FieldByName("CODE").SetAsString("y");
  EXPECT_THROW(ds.Post(), DbError);
}

TEST(Dataset, PostOfARecordDeletedElsewhereFailsAndKeepsWhatWasTyped) {
  TestDb t;
  t.FillCards(2);
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.Open();
  const QString guid = ds.FieldByName("GUID").AsString();
  // A post before: the statements are prepared already when the row goes.
  ds.Edit();
  ds.FieldByName("PRIM").SetAsString("раньше");
  ds.Post();
  ds.Reopen();
  ds.Edit();
  ds.FieldByName("PRIM").SetAsString("набрано");
  t.Connect()->Execute("delete from CARDS where GUID = CHAR_TO_UUID('" + guid + "')");
  EXPECT_THROW(ds.Post(), DbError);
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  EXPECT_EQ(ds.FieldByName("PRIM").AsString(), QStringLiteral("набрано"));
  EXPECT_FALSE(t.Write().Active());
  // Deleting the row that is gone already just takes it off the list.
  ds.Cancel();
  ds.Delete();
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(t.Scalar("select count(*) from CARDS").toInt(), 1);
}

TEST(Dataset, PostOverAChangeMadeElsewhereAsksAndDoesWhatTheAnswerSays) {
  TestDb t;
  t.FillCards(2);
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.Open();
  const QString guid = ds.FieldByName("GUID").AsString();
  const QString prim = ds.FieldByName("PRIM").AsString();
  const QString where = " where GUID = CHAR_TO_UUID('" + guid + "')";
  auto other = t.Connect();
  int asked = 0;
  auto type = [&](const QString& prim, const QString& otherName) {
    ds.Edit();
    ds.FieldByName("PRIM").SetAsString(prim);
    other->Execute("update CARDS set NAME = '" + otherName + "'" + where);
  };

  // No handler: nothing is written and the typing stays.
  type("первый", "чужое 1");
  EXPECT_THROW(ds.Post(), RowChangedError);
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  EXPECT_FALSE(t.Write().Active());
  EXPECT_EQ(t.Scalar("select PRIM from CARDS" + where).toString(), prim);
  ds.Cancel();

  t.Db().SetOnRowChanged([&](Database&) {
    ++asked;
    return asked == 1 ? Database::ChangedRowChoice::TakeStored : Database::ChangedRowChoice::Overwrite;
  });
  // Taking the stored record: nothing written, the row as stored now, in browse.
  type("второй", "чужое 2");
  ds.Post();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  EXPECT_EQ(ds.FieldByName("NAME").AsString(), QStringLiteral("чужое 2"));
  EXPECT_EQ(ds.FieldByName("PRIM").AsString(), prim);
  EXPECT_FALSE(t.Write().Active());
  EXPECT_EQ(t.Scalar("select PRIM from CARDS" + where).toString(), prim);

  // Writing over it: everything typed goes in, the other's change too is replaced.
  type("третий", "чужое 3");
  ds.Post();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(t.Scalar("select PRIM from CARDS" + where).toString(), QStringLiteral("третий"));
  EXPECT_EQ(t.Scalar("select NAME from CARDS" + where).toString(), QStringLiteral("чужое 2"));

  // A column the update does not write may change freely; an unchanged row asks nothing.
  ds.Edit();
  ds.FieldByName("PRIM").SetAsString("четвёртый");
  other->Execute("update CARDS set KTYPE = 0" + where);
  ds.Post();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(t.Scalar("select PRIM from CARDS" + where).toString(), QStringLiteral("четвёртый"));
  // Nor does a change to exactly what is being posted.
  ds.Edit();
  ds.FieldByName("PRIM").SetAsString("пятый");
  other->Execute("update CARDS set PRIM = 'пятый'" + where);
  ds.Post();
  EXPECT_EQ(asked, 2);
}

// While the changed-record question waits for a person, no lock is held: another program saves
// the same record meanwhile without a conflict. The answer is weighed against the row as it is
// after the question: changed once more, the user is asked again.
TEST(Dataset, TheChangedRecordQuestionHoldsNoLockAndAsksAgainAfterAnotherChange) {
  TestDb t;
  t.FillCards(2);
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.Open();
  const QString guid = ds.FieldByName("GUID").AsString();
  const QString where = " where GUID = CHAR_TO_UUID('" + guid + "')";
  auto other = t.Connect();
  // The other program saves as this one does: its own dataset, its row read and locked first.
  Transaction otherRead(*other, Transaction::ReadOptions()), otherWrite(*other, Transaction::WriteOptions());
  Dataset theirs(*other);
  SetUpCards(theirs);
  theirs.SetTransaction(&otherRead);
  theirs.SetUpdateTransaction(&otherWrite);
  theirs.Open();

  ds.Edit();
  ds.FieldByName("PRIM").SetAsString("моё");
  other->Execute("update CARDS set CODE = 'ч1'" + where);
  int asked = 0;
  t.Db().SetOnRowChanged([&](Database&) {
    ++asked;
    if (asked == 1) {
      // The question is open: the other program saves the record again.
      theirs.Close();
      theirs.Open();
      theirs.Edit();
      theirs.FieldByName("CODE").SetAsString("ч2");
      theirs.FieldByName("NAME").SetAsString("чужое");
      theirs.Post();
    }
    return Database::ChangedRowChoice::Overwrite;
  });
  ds.Post();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  EXPECT_EQ(t.Scalar("select PRIM from CARDS" + where).toString(), QStringLiteral("моё"));
  // The memo left alone here keeps what the other program saved.
  EXPECT_EQ(t.Scalar("select NAME from CARDS" + where).toString(), QStringLiteral("чужое"));
  EXPECT_FALSE(t.Write().Active());
}

// Another program's save in progress holds the row: the post says so in Russian, nothing is
// written and the typing stays, ready to be saved again once the other is done.
TEST(Dataset, APostMeetingAnotherSaveInProgressSaysSoAndKeepsTheTyping) {
  TestDb t;
  t.FillCards(2);
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.Open();
  const QString where = " where GUID = CHAR_TO_UUID('" + ds.FieldByName("GUID").AsString() + "')";
  auto other = t.Connect();
  auto otherWrite = std::make_unique<Transaction>(*other, Transaction::WriteOptions());
  Query saving(*other, otherWrite.get());
  saving.SetSQL("update CARDS set KTYPE = 0" + where);
  saving.ExecQuery();  // not committed: the other save is in progress

  ds.Edit();
  ds.FieldByName("PRIM").SetAsString("набранное");
  try {
    ds.Post();
    ADD_FAILURE() << "the post went through a locked row";
  } catch (const DbError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Запись сейчас сохраняет другой пользователь; попробуйте ещё раз"));
    EXPECT_TRUE(e.IsLockConflict());
  }
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  EXPECT_EQ(ds.FieldByName("PRIM").AsString(), QStringLiteral("набранное"));
  EXPECT_FALSE(t.Write().Active());

  otherWrite->Commit();
  ds.Post();
  EXPECT_EQ(t.Scalar("select PRIM from CARDS" + where).toString(), QStringLiteral("набранное"));
}

// Esc under the wait window asks, from the window's thread, to break the long read off: going to
// the last row stops at the portion in hand and stands on the last row read; the next Last reads
// on. A request left from before a read does not cut the next one short.
TEST(Dataset, GoingToTheLastRowStopsWhereABreakOffFindsIt) {
  TestDb t;
  t.FillCards(10000);
  Dataset ds(t.Db());
  SetUpCards(ds);
  DataSource source(&ds);
  struct BreakOnFirstRows : DataLink {
    bool armed = false;
    void RowsInserted(int, int) override {
      if (armed) RequestBreakOff();
      armed = false;
    }
  } link;
  link.SetDataSource(&source);
  ds.Open();
  link.armed = true;
  ds.DisableControls();
  ds.Last();
  ds.EnableControls();
  EXPECT_LT(ds.RecNo(), 10000);
  EXPECT_GT(ds.RecNo(), 1);
  EXPECT_EQ(ds.RecNo(), ds.RowCount());
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), ds.RecNo());

  RequestBreakOff();  // nothing was reading: dropped by the next read
  ds.Last();
  EXPECT_EQ(ds.RecNo(), 10000);
  EXPECT_TRUE(ds.Eof());
  EXPECT_FALSE(TakeBreakOff());
}

TEST(Dataset, FailedAfterInsertHandlerLeavesNoNewRow) {
  TestDb t;
  t.FillCards(2);
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.SetAfterInsert([](Dataset&) { throw DbError("no key"); });
  ds.Open();
  ds.Next();
  EXPECT_THROW(ds.Append(), DbError);
  EXPECT_THROW(ds.Insert(), DbError);
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  EXPECT_EQ(ds.RowCount(), 2);
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), 2);
}

TEST(Dataset, ReopenPostsARecordBeingTypedOrKeepsItWhenThePostFails) {
  TestDb t;
  t.FillCards(2);
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.Open();
  ds.Edit();
  ds.FieldByName("PRIM").SetAsString("набрано");
  ds.Reopen();
  EXPECT_EQ(t.Scalar("select PRIM from CARDS where NOM = 1").toString(), QStringLiteral("набрано"));
  ds.Edit();
  ds.FieldByName("CODE").SetAsString("слишком длинный шифр");
  EXPECT_THROW(ds.Reopen(), DbError);
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  EXPECT_EQ(ds.FieldByName("CODE").AsString(), QStringLiteral("слишком длинный шифр"));
}

// The row after a deleted one cannot be read (here: a division by zero in its column).
TEST(Dataset, DeleteWhoseNextRowFailsToArriveStandsOnARowThatExists) {
  TestDb t;
  t.FillCards(3);
  Dataset ds(t.Db());
  ds.SetSelectSQL("select TRIM(UUID_TO_CHAR(GUID)) as GUID, NOM, 1 / (NOM - 3) as X from CARDS order by NOM");
  ds.SetDeleteSQL("delete from CARDS where GUID = CHAR_TO_UUID(:OLD_GUID)");
  ds.Open();
  ASSERT_EQ(ds.FetchMore(1), 1);
  ds.Next();
  EXPECT_THROW(ds.Delete(), DbError);
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), 1);
  EXPECT_EQ(t.Scalar("select count(*) from CARDS").toInt(), 2);
}

TEST(Dataset, FetchesInPortionsYetCountsAndReachesTheEnd) {
  TestDb t;
  t.FillCards(500);
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.Open();
  EXPECT_LT(ds.RowCount(), 50);
  EXPECT_FALSE(ds.AllFetched());
  EXPECT_EQ(ds.RecordCount(), 500);
  EXPECT_LT(ds.RowCount(), 50);
  EXPECT_EQ(ds.FetchMore(50), 50);
  EXPECT_EQ(ds.MoveBy(60), 60);
  EXPECT_EQ(ds.RecNo(), 61);
  ds.Last();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 500);
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), 500);
  EXPECT_TRUE(ds.AllFetched());
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 500);
  ds.First();
  EXPECT_TRUE(ds.Bof());
  ds.Prior();
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);

  // Locate reads on until it finds; a miss leaves the position.
  ds.Close();
  ds.Open();
  EXPECT_TRUE(ds.Locate("CODE", "C321"));
  EXPECT_EQ(ds.RecNo(), 321);
  EXPECT_FALSE(ds.Locate("CODE", "нет такого"));
  EXPECT_EQ(ds.RecNo(), 321);
  EXPECT_TRUE(ds.Locate("NOM", 7));
  EXPECT_EQ(ds.FieldByName("CODE").AsString(), "C7");

  // Empty result.
  ds.Close();
  ds.SelectSQL()[2] = "where KTYPE = 99";
  ds.Open();
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_TRUE(ds.Bof());
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 0);
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_THROW(ds.Delete(), DbError);
}

TEST(Dataset, MasterDetailFollowsTheMastersRow) {
  TestDb t;
  t.FillCards(3);
  t.Db().Execute(
      "insert into PAGES (ID, CARD_ID, NOM) select NOM * 10 + 1, GUID, 1 from CARDS where NOM in (1, 2)");
  t.Db().Execute("insert into PAGES (ID, CARD_ID, NOM) select 12, GUID, 2 from CARDS where NOM = 1");
  Dataset cards(t.Db());
  cards.SetSelectSQL("select GUID, NOM from CARDS order by NOM");
  DataSource dsCards(&cards);
  Dataset pages(t.Db());
  pages.SetSelectSQL("select ID, CARD_ID, NOM from PAGES where CARD_ID = :GUID order by NOM");
  pages.SetUpdateSQL("update PAGES set NOM = :NOM where ID = :OLD_ID");
  pages.SetMasterSource(&dsCards);
  cards.Open();
  pages.Open();
  EXPECT_EQ(pages.RecordCount(), 2);
  EXPECT_EQ(pages.FieldByName("CARD_ID").AsBytes(), cards.FieldByName("GUID").AsBytes());

  // A record being typed in the detail is posted before it follows the master.
  pages.Edit();
  pages.FieldByName("NOM").SetAsInteger(5);
  cards.Next();
  EXPECT_EQ(t.Scalar("select NOM from PAGES where ID = 11").toInt(), 5);
  EXPECT_EQ(pages.RecordCount(), 1);
  EXPECT_EQ(pages.FieldByName("ID").AsInteger(), 21);
  cards.Next();
  EXPECT_TRUE(pages.IsEmpty());

  // Held back while the master's controls are disabled, caught up when enabled again.
  cards.DisableControls();
  cards.First();
  EXPECT_TRUE(pages.IsEmpty());
  cards.EnableControls();
  EXPECT_EQ(pages.RecordCount(), 2);
}

TEST(Dataset, RefreshRereadsOneRow) {
  TestDb t;
  t.FillCards(3);
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.Open();
  ds.Next();
  auto other = t.Connect();
  other->Execute("update CARDS set PRIM = 'извне', NOM = NOM + 100");
  ds.Refresh();
  EXPECT_EQ(ds.FieldByName("PRIM").AsString(), QStringLiteral("извне"));
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), 102);
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_EQ(ds.ValueAt(0, ds.FieldByName("NOM")).toInt(), 1);  // other rows as read

  // A row deleted elsewhere drops out of the list.
  other->Execute("delete from CARDS where NOM = 102");
  ds.Refresh();
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), 3);  // as read: fetched with the rows before it
}

TEST(Dataset, CalculatedFieldsPerRowAndDisplayFormats) {
  TestDb t;
  t.FillCards(3);
  t.Db().Execute("update CARDS set DATASORT = '2024-02-03 04:05:06' where NOM = 2");
  Dataset ds(t.Db());
  SetUpCards(ds);
  ds.AddCalcField("CAPTION", FieldType::String, 100);
  int calls = 0;
  ds.SetOnCalcFields([&](Dataset& d) {
    ++calls;
    d.FieldByName("CAPTION").SetAsString("№ " + d.FieldByName("NOM").AsString() + " «" + d.FieldByName("CODE").AsString() + "»");
  });
  ds.SetDisplayFormat("DATASORT", "dd.mm.yyyy hh:mm");
  ds.Open();
  ds.FetchAll();
  EXPECT_EQ(ds.FieldByName("CAPTION").AsString(), QStringLiteral("№ 1 «C1»"));
  EXPECT_EQ(ds.DisplayTextAt(2, ds.FieldByName("CAPTION")), QStringLiteral("№ 3 «C3»"));
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(ds.DisplayTextAt(1, ds.FieldByName("DATASORT")), "03.02.2024 04:05");
  EXPECT_EQ(ds.DisplayTextAt(0, ds.FieldByName("DATASORT")), "");
  const int before = calls;
  ds.FieldByName("CAPTION").AsString();
  EXPECT_EQ(calls, before);  // kept per row until the row changes
  ds.Edit();
  ds.FieldByName("CODE").SetAsString("K");
  EXPECT_EQ(ds.FieldByName("CAPTION").AsString(), QStringLiteral("№ 1 «K»"));
  ds.Post();
  EXPECT_EQ(ds.FieldByName("CAPTION").AsString(), QStringLiteral("№ 1 «K»"));
  // Field pointers and display settings outlive reopening.
  Field* nom = &ds.FieldByName("NOM");
  ds.Reopen();
  EXPECT_EQ(nom, &ds.FieldByName("NOM"));
  EXPECT_EQ(ds.FieldByName("DATASORT").DisplayFormat(), "dd.mm.yyyy hh:mm");
}

TEST(Dataset, OrderClauseChangeKeepsTheFilterLines) {
  TestDb t;
  t.FillCards(4);
  t.Db().Execute("update CARDS set FNOM = NOM * 10, KTYPE = 0");
  t.Db().Execute("update CARDS set KTYPE = 1 where NOM = 4");
  Dataset ds(t.Db());
  QStringList lines = {"SELECT", "  TRIM(UUID_TO_CHAR(GUID)) as GUID,", "  NOM, FNOM, CODE", "FROM",
                       "    CARDS k", "where KTYPE=0", "", "", "order by NOM"};
  ds.SetSelectSQL(lines);
  ds.SelectSQL()[6] = " and (k.FNOM <= 20 or k.NOM = 3)";
  ds.SelectSQL()[7] = " and exists (select 1 from rdb$database where k.NOM > 1)";
  EXPECT_EQ(ds.MainWhereClause(),
            "KTYPE=0  and (k.FNOM <= 20 or k.NOM = 3)  and exists (select 1 from rdb$database where k.NOM > 1)");
  EXPECT_EQ(ds.TableName(), "CARDS");
  ds.SetOrderClause("FNOM desc");
  ASSERT_EQ(ds.SelectSQL().size(), lines.size());
  EXPECT_EQ(ds.SelectSQL()[6], " and (k.FNOM <= 20 or k.NOM = 3)");
  EXPECT_EQ(ds.SelectSQL()[7], " and exists (select 1 from rdb$database where k.NOM > 1)");
  EXPECT_EQ(ds.OrderClause(), "FNOM desc");
  ds.Open();
  QList<int> noms;
  for (; !ds.Eof(); ds.Next()) noms << ds.FieldByName("NOM").AsInteger();
  EXPECT_EQ(noms, (QList<int>{3, 2}));

  // The record counter of the frames: count with the where clause, the dataset's parameters.
  Query count(t.Db());
  count.SetSQL("Select count(*) from " + ds.TableName() + " k where " + ds.MainWhereClause());
  count.ExecQuery();
  EXPECT_EQ(count.Fields(0).AsInteger(), 2);
  ds.Close();
  ds.SelectSQL()[6].clear();
  ds.SelectSQL()[7].clear();
  ds.SetOrderClause("");
  EXPECT_EQ(ds.SelectSQL().size(), lines.size());
  EXPECT_EQ(ds.OrderClause(), "");
  ds.SetOrderClause("NOM");
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.FieldByName("NOM").AsInteger(), 1);
}

TEST(Dataset, NotificationsOfBoundControls) {
  TestDb t;
  t.FillCards(3);
  Dataset ds(t.Db());
  SetUpCards(ds);
  DataSource source(&ds);
  Recorder rec;
  rec.SetDataSource(&source);
  ds.Open();
  EXPECT_TRUE(rec.events.contains("opened"));
  rec.events.clear();
  ds.Next();
  EXPECT_EQ(rec.events, QStringList{"scrolled 1"});
  rec.events.clear();
  source.Edit();  // an editor starts typing
  ds.FieldByName("CODE").SetAsString("Z");
  ds.Post();
  EXPECT_EQ(rec.events.mid(0, 4), (QStringList{"state", "field CODE", "update", "state"}));
  rec.events.clear();

  // Nested DisableControls hold scrolling back until the outermost EnableControls.
  ds.DisableControls();
  ds.DisableControls();
  ds.Next();
  ds.EnableControls();
  ds.Prior();
  EXPECT_TRUE(rec.events.isEmpty());
  ds.EnableControls();
  EXPECT_EQ(rec.events, QStringList{"changed"});
  rec.events.clear();
  ds.Close();
  EXPECT_TRUE(rec.events.contains("closed"));
  EXPECT_FALSE(rec.Active());
}

// The data module's refresh of a closed dataset: it can tell that the dataset may be opened
// and open it without bound controls repainting on the way.
TEST(Dataset, ReopenWorksOnAClosedDatasetOfAnOpenConnection) {
  TestDb t;
  t.FillCards(2);
  Dataset ds(t.Db());
  SetUpCards(ds);
  EXPECT_TRUE(ds.CanOpen());
  ds.Reopen();
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.RecordCount(), 2);
  ds.Next();
  ds.Reopen();
  EXPECT_EQ(ds.RecNo(), 1);
  t.Db().Close();
  EXPECT_FALSE(ds.CanOpen());
  EXPECT_THROW(ds.Reopen(), DbError);
  EXPECT_FALSE(ds.ControlsDisabled());
}

TEST(Dataset, BlobsReadWhenNeededAndKeptThroughPosts) {
  TestDb t;
  const QByteArray first(100000, 'a'), second(70000, 'b');
  {
    Query q(t.Db(), &t.Write());
    q.SetAutoCommit(true);
    q.SetSQL("insert into PAGES (ID, NOM, DATA) values (1, 1, :D)");
    q.ParamByName("D").SetBytes(first);
    q.ExecQuery();
  }
  Dataset ds(t.Db());
  ds.SetSelectSQL("select ID, NOM, DATA from PAGES");
  ds.SetUpdateSQL("update PAGES set NOM = :NOM, DATA = :DATA where ID = :OLD_ID");
  ds.Open();
  // The blob is rewritten by an update that names it without anyone having read it.
  ds.Edit();
  ds.FieldByName("NOM").SetAsInteger(2);
  ds.Post();
  EXPECT_EQ(t.Scalar("select DATA from PAGES").toByteArray(), first);
  EXPECT_EQ(ds.FieldByName("DATA").AsBytes(), first);
  ds.Edit();
  ds.FieldByName("DATA").SetAsBytes(second);
  ds.Post();
  EXPECT_EQ(ds.FieldByName("DATA").AsBytes(), second);
  EXPECT_EQ(t.Scalar("select DATA from PAGES").toByteArray(), second);
  EXPECT_EQ(ds.FieldByName("DATA").DisplayText(), "(BLOB)");
  ds.Close();
  ds.Open();
  EXPECT_EQ(ds.FieldByName("DATA").AsBytes(), second);
}
