// A posted row takes its place in the select's order: among the rows fetched, past them, after
// a change of its key, and by texts compared in their column's collation.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "testdb.h"

using namespace kelpo::db;
using kelpo::db::test::TestDb;

namespace {

// A list over WORDS in the order given, with the statements a record dataset has.
void SetUpWords(Dataset& ds, const QString& order) {
  ds.SetSelectSQL("select ID, NOM, W from WORDS\norder by " + order);
  ds.SetInsertSQL("insert into WORDS (ID, NOM, W) values (:ID, :NOM, :W)");
  ds.SetUpdateSQL("update WORDS set NOM = :NOM, W = :W where ID = :OLD_ID");
  ds.SetRefreshSQL("select ID, NOM, W from WORDS where ID = :OLD_ID");
}

struct Words {
  TestDb t;
  explicit Words(const QString& collation = QString()) {
    t.Db().Execute("create table WORDS (ID integer not null primary key, NOM integer, W varchar(20)" +
                   (collation.isEmpty() ? QString() : " collate " + collation) + ")");
    t.Db().Execute("create index WORDS_NOM on WORDS (NOM)");
  }
  void Add(int id, const QVariant& nom, const QString& w = QString()) {
    Query q(t.Db(), &t.Write());
    q.SetSQL("insert into WORDS (ID, NOM, W) values (:ID, :NOM, :W)");
    q.ParamByName("ID").SetValue(id);
    q.ParamByName("NOM").SetValue(nom);
    q.ParamByName("W").SetValue(w.isNull() ? QVariant() : QVariant(w));
    q.ExecQuery();
    t.Write().Commit();
  }
};

void Insert(Dataset& ds, int id, const QVariant& nom, const QString& w = QString()) {
  ds.Insert();
  ds.FieldByName("ID").SetValue(id);
  ds.FieldByName("NOM").SetValue(nom);
  if (!w.isNull()) ds.FieldByName("W").SetAsString(w);
  ds.Post();
}

QStringList Column(Dataset& ds, const QString& name) {
  QStringList values;
  for (int r = 0; r < ds.RowCount(); ++r) values << ds.ValueAt(r, ds.FieldByName(name)).toString();
  return values;
}

}  // namespace

TEST(RowPlace, NewRowsGoToTheirPlaceAndTheModelFollows) {
  struct Case {
    const char* order;
    int nom;            // the new row's number, typed while the list stands on its first row
    int recNo;          // its place afterwards
    const char* noms;   // the list afterwards
  };
  const Case cases[] = {
      {"NOM", 5, 3, "1,2,5,10,20"},
      {"NOM", 30, 5, "1,2,10,20,30"},
      {"NOM", 0, 1, "0,1,2,10,20"},
      {"NOM desc", 5, 3, "20,10,5,2,1"},
      {"NOM desc nulls first", 5, 3, "20,10,5,2,1"},
      {"2", 15, 4, "1,2,10,15,20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    Words w;
    for (int n : {10, 1, 20, 2}) w.Add(n, n);
    Dataset ds(w.t.Db());
    SetUpWords(ds, c.order);
    DataSource source(&ds);
    DatasetModel model;
    model.SetColumns({"NOM"});
    model.SetDataSource(&source);
    ds.Open();
    ds.FetchAll();
    Insert(ds, 100, c.nom);
    EXPECT_EQ(ds.RecNo(), c.recNo);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 100);
    EXPECT_EQ(Column(ds, "NOM").join(','), c.noms);
    QStringList shown;
    for (int r = 0; r < model.rowCount(); ++r) shown << model.index(r, 0).data().toString();
    EXPECT_EQ(shown.join(','), c.noms);
    EXPECT_EQ(model.CurrentRow(), c.recNo - 1);
  }
}

TEST(RowPlace, RowsOrderedByAnExpressionStayWhereTheyWereTyped) {
  Words w;
  for (int n : {1, 2}) w.Add(n, n);
  Dataset ds(w.t.Db());
  SetUpWords(ds, "NOM + 0");
  ds.Open();
  Insert(ds, 100, 5);
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST(RowPlace, ChangedKeyMovesTheRowAndNullsComeFirst) {
  Words w;
  for (int n = 1; n <= 5; ++n) w.Add(n, n);
  Dataset ds(w.t.Db());
  SetUpWords(ds, "NOM");
  ds.Open();
  ds.Next();  // 2
  ds.Edit();
  ds.FieldByName("NOM").SetValue(4);
  ds.Post();
  EXPECT_EQ(Column(ds, "ID").join(','), "1,3,4,2,5");  // after the equal one it was moved past
  EXPECT_EQ(ds.RecNo(), 4);
  ds.Edit();
  ds.FieldByName("NOM").Clear();
  ds.Post();
  EXPECT_EQ(Column(ds, "ID").join(','), "2,1,3,4,5");
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST(RowPlace, PlacePastTheFetchedRowsIsFetchedUpToWithoutACopy) {
  Words w;
  w.t.Db().Execute("execute block as declare i integer = 1; begin while (i <= 1000) do begin "
                   "insert into WORDS (ID, NOM) values (:i, :i * 2); i = i + 1; end end");
  Dataset ds(w.t.Db());
  SetUpWords(ds, "NOM");
  ds.Open();
  while (ds.RowCount() < 50) ds.FetchMore(50 - ds.RowCount());
  Insert(ds, 5000, 401);  // after NOM 400, the 200th row
  EXPECT_EQ(ds.RecNo(), 201);
  EXPECT_FALSE(ds.AllFetched());
  EXPECT_LT(ds.RowCount(), 1000);
  ds.FetchAll();
  EXPECT_EQ(ds.RowCount(), 1001);
  EXPECT_EQ(Column(ds, "ID").count("5000"), 1);
  EXPECT_EQ(ds.ValueAt(200, ds.FieldByName("ID")).toInt(), 5000);
}

// A new row past the end of the rows fetched, in a list whose count is known, is placed by
// reading the end of the list backwards: its number is its place, the rows between are not
// fetched, and moving about reads them in order when needed (a table of where the next rows go,
// walked at the end: every row once, in order). Without a count the rows up to it are fetched.
TEST(RowPlace, ANewRowAtTheEndOfALongListIsPlacedWithoutFetchingTheRowsBetween) {
  struct Step {
    int id, nom, recNo;
  };
  const std::vector<Step> steps = {
      {5001, 3000, 1001},  // the common case: a new last number
      {5002, 3001, 1002},  // and the next one
      {5003, 1990, 996},   // among the end's rows read backwards
      {5004, 700, 351},    // in the middle of the rows not fetched
  };
  for (const bool countKnown : {true, false}) {
    SCOPED_TRACE(countKnown ? "count known" : "count unknown");
    Words w;
    w.t.Db().Execute("execute block as declare i integer = 1; begin while (i <= 1000) do begin "
                     "insert into WORDS (ID, NOM) values (:i, :i * 2); i = i + 1; end end");
    Dataset ds(w.t.Db());
    SetUpWords(ds, "NOM");
    DataSource source(&ds);
    DatasetModel model;
    model.SetDataSource(&source);
    ds.Open();
    while (ds.RowCount() < 50) ds.FetchMore(50 - ds.RowCount());
    if (countKnown) ds.TakeRecordCount(1000, ds.ChangeStamp());
    for (size_t i = 0; i < steps.size(); ++i) {
      Insert(ds, steps[i].id, steps[i].nom);
      EXPECT_EQ(ds.RecNo(), steps[i].recNo) << i;
      EXPECT_EQ(ds.FieldByName("ID").AsInteger(), steps[i].id) << i;
      EXPECT_EQ(model.rowCount(), ds.RowCount());
      if (i == 0 && countKnown) EXPECT_LT(ds.RowCount(), 300) << "the rows between were fetched";
    }
    // Back and on from the last one saved at the end.
    ASSERT_TRUE(ds.Locate("ID", 5002));
    ds.Prior();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 5001);
    EXPECT_EQ(ds.RecNo(), 1003);

    ds.First();
    std::vector<int> noms;
    for (; !ds.Eof(); ds.Next()) {
      noms.push_back(ds.FieldByName("NOM").AsInteger());
      EXPECT_EQ(ds.RecNo(), static_cast<int>(noms.size()));
    }
    ASSERT_EQ(noms.size(), 1004u);
    EXPECT_TRUE(std::is_sorted(noms.begin(), noms.end()));
    EXPECT_EQ(ds.RowCount(), 1004);
    EXPECT_EQ(model.rowCount(), 1004);
  }
}

TEST(RowPlace, TextsCompareInTheirColumnsCollation) {
  struct Case {
    const char* collation;
    const char* typed;
    const char* list;
  };
  const Case cases[] = {
      {"", "ё", "е,ж,я,ё"},  // code points: "ё" after "я"
      {"UNICODE", "ё", "е,ё,ж,я"},
      {"UNICODE_CI", "Б", "а,Б,в,г"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collation);
    Words w(QString::fromUtf8(c.collation));
    const QStringList existing = QString::fromUtf8(c.list).split(',');
    int id = 0;
    for (const QString& word : existing)
      if (word != QString::fromUtf8(c.typed)) w.Add(++id, 1, word);
    Dataset ds(w.t.Db());
    SetUpWords(ds, "NOM, W");
    ds.Open();
    Insert(ds, 100, 1, QString::fromUtf8(c.typed));
    EXPECT_EQ(Column(ds, "W"), existing);
    EXPECT_EQ(ds.RecNo(), existing.indexOf(QString::fromUtf8(c.typed)) + 1);
  }
}
