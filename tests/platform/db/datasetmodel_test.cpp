// The table model over a dataset, checked by Qt's model tester and through a table view.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "testdb.h"

using namespace kelpo::db;
using kelpo::db::test::TestDb;

namespace {
struct Fixture {
  TestDb t;
  Dataset ds{t.Db()};
  DataSource source{&ds};
  DatasetModel model;
  explicit Fixture(int rows) {
    t.FillCards(rows);
    ds.SetSelectSQL("select TRIM(UUID_TO_CHAR(GUID)) as GUID, NOM, CODE, PRIM from CARDS order by NOM");
    // The key is taken before the post, so that the new row can be changed and deleted later.
    ds.SetInsertSQL("insert into CARDS (GUID, NOM, CODE) values (CHAR_TO_UUID(:GUID), :NOM, :CODE)");
    ds.SetAfterInsert([this](Dataset& d) {
      Query q(t.Db());
      q.SetSQL("select TRIM(UUID_TO_CHAR(gen_uuid())) from rdb$database");
      q.ExecQuery();
      d.FieldByName("GUID").SetAsString(q.Fields(0).AsString());
    });
    ds.SetUpdateSQL("update CARDS set CODE = :CODE where GUID = CHAR_TO_UUID(:OLD_GUID)");
    ds.SetDeleteSQL("delete from CARDS where GUID = CHAR_TO_UUID(:OLD_GUID)");
    ds.SetDisplayLabel("CODE", "Шифр");
    model.SetColumns({"NOM", "CODE", "PRIM"});
    model.SetDataSource(&source);
  }
};
}  // namespace

TEST(DatasetModel, PassesTheModelTesterThroughEveryChange) {
  Fixture f(120);
  QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(f.model.rowCount(), 0);
  f.ds.Open();
  EXPECT_EQ(f.model.columnCount(), 3);
  EXPECT_EQ(f.model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Шифр"));
  // The tester itself fetches on every change, so the model is compared with the dataset.
  EXPECT_EQ(f.model.rowCount(), f.ds.RowCount());
  ASSERT_TRUE(f.model.canFetchMore(QModelIndex()));
  const int before = f.model.rowCount();
  f.model.fetchMore(QModelIndex());
  EXPECT_EQ(f.model.rowCount(), qMin(before + 50, 120));
  EXPECT_EQ(f.model.rowCount(), f.ds.RowCount());
  EXPECT_EQ(f.model.data(f.model.index(10, 1)).toString(), "C11");
  EXPECT_EQ(f.model.data(f.model.index(10, 0), Qt::EditRole).toInt(), 11);
  EXPECT_EQ(f.model.data(f.model.index(10, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);

  f.model.SetCurrentRow(5);
  const int rows = f.model.rowCount();
  f.ds.Insert();
  EXPECT_EQ(f.model.rowCount(), rows + 1);
  EXPECT_EQ(f.ds.CurrentRow(), 5);
  f.ds.FieldByName("NOM").SetAsInteger(1000);
  f.ds.Post();
  // Past every other number: moved there, the rows up to it fetched.
  EXPECT_EQ(f.ds.RecNo(), 121);
  EXPECT_EQ(f.model.rowCount(), f.ds.RowCount());
  f.ds.Insert();
  f.ds.Cancel();
  EXPECT_EQ(f.model.rowCount(), f.ds.RowCount());
  f.ds.Edit();
  f.ds.FieldByName("CODE").SetAsString("новый");
  f.ds.Post();
  EXPECT_EQ(f.model.data(f.model.index(f.ds.CurrentRow(), 1)).toString(), QStringLiteral("новый"));
  EXPECT_EQ(f.t.Scalar("select NOM from CARDS where CODE = 'новый'").toInt(), 1000);
  f.ds.Delete();
  EXPECT_EQ(f.model.rowCount(), f.ds.RowCount());
  EXPECT_EQ(f.ds.RecordCount(), 120);
  f.ds.Last();
  EXPECT_EQ(f.model.rowCount(), 120);
  EXPECT_FALSE(f.model.canFetchMore(QModelIndex()));
  f.ds.SetOrderClause("NOM desc");
  f.ds.Reopen();
  // The new row was deleted above, so the highest number is the last of the filled ones.
  EXPECT_EQ(f.model.data(f.model.index(0, 0)).toString(), "120");
  EXPECT_EQ(f.t.Scalar("select count(*) from CARDS where NOM = 1000").toInt(), 0);
  f.ds.Close();
  EXPECT_EQ(f.model.rowCount(), 0);
}

TEST(DatasetModel, ViewRowAndDatasetCursorStayInStep) {
  Fixture f(200);
  f.ds.Open();
  QSignalSpy spy(&f.model, &DatasetModel::currentRowChanged);
  while (f.model.rowCount() < 100) f.model.fetchMore(QModelIndex());
  f.model.SetCurrentRow(42);
  EXPECT_EQ(f.ds.RecNo(), 43);
  EXPECT_EQ(f.ds.FieldByName("NOM").AsInteger(), 43);
  spy.clear();
  f.ds.Next();
  ASSERT_EQ(spy.size(), 1);
  EXPECT_EQ(spy.takeFirst().at(0).toInt(), 43);
  ASSERT_TRUE(f.ds.Locate("CODE", "C150"));
  EXPECT_EQ(spy.takeLast().at(0).toInt(), 149);
  EXPECT_GE(f.model.rowCount(), 150);
  // Held back while controls are disabled, then told once.
  f.ds.DisableControls();
  f.ds.First();
  f.ds.Next();
  EXPECT_TRUE(spy.isEmpty());
  f.ds.EnableControls();
  ASSERT_FALSE(spy.isEmpty());
  EXPECT_EQ(spy.takeLast().at(0).toInt(), 1);
}

TEST(DatasetModel, TableViewShowsTheFirstRowsOnly) {
  Fixture f(5000);
  f.model.SetPortionSize(50);
  QTableView view;
  view.resize(600, 400);
  view.setModel(&f.model);
  QObject::connect(&f.model, &DatasetModel::currentRowChanged, &view,
                   [&](int row) { view.setCurrentIndex(f.model.index(row, 0)); });
  f.ds.Open();
  view.show();
  QTest::qWait(50);
  EXPECT_GT(f.model.rowCount(), 0);
  EXPECT_LE(f.model.rowCount(), 101);
  EXPECT_FALSE(f.ds.AllFetched());
  // The user clicks a row: the dataset follows.
  QObject::connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged, &f.model,
                   [&](const QModelIndex& cur) { f.model.SetCurrentRow(cur.row()); });
  const QRect cell = view.visualRect(f.model.index(3, 1));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(f.ds.RecNo(), 4);
  EXPECT_EQ(f.ds.FieldByName("CODE").AsString(), view.model()->data(view.currentIndex().siblingAtColumn(1)).toString());
  // Navigation moves the view's current row.
  f.ds.MoveBy(2);
  EXPECT_EQ(view.currentIndex().row(), 5);
}
