// A dataset whose rows are given in memory: fields, navigation, and a detail dataset on a
// database following it as its master source.
#include <gtest/gtest.h>

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "testdb.h"

using namespace kelpo::db;
using kelpo::db::test::TestDb;

namespace {

// Page IDs 1, 2 and 3 are inserted so that the detail's ID >= :ID filter returns 3, 2 or 1 rows
// depending on the master row.
TEST(MemoryDataset, RowsAsGivenAndADetailFollowingThem) {
  TestDb t;
  Query insert(t.Db(), &t.Write());
  insert.SetAutoCommit(true);
  for (const char* sql : {"insert into PAGES (ID, CARD_ID, NOM) values (1, x'00000000000000000000000000000001', 1)",
                          "insert into PAGES (ID, CARD_ID, NOM) values (2, x'00000000000000000000000000000001', 2)",
                          "insert into PAGES (ID, CARD_ID, NOM) values (3, x'00000000000000000000000000000002', 1)"}) {
    insert.SetSQL(sql);
    insert.ExecQuery();
    insert.Close();
  }

  Dataset groups(t.Db());
  groups.SetMemoryFields({{"ID", FieldType::Integer}, {"NAME", FieldType::String}});
  // Rows stay in the given order, unsorted; the second has ID 3 and a NULL name.
  groups.SetMemoryRows({{1, "первая"}, {3, QVariant()}, {2, "вторая"}});
  DataSource source(&groups);
  Dataset pages(t.Db());
  pages.SetTransaction(&t.Read());
  pages.SetSelectSQL("select NOM from PAGES where ID >= :ID order by ID");
  // The detail's :ID parameter is taken from the master's current ID, so moving the master to ID 3
  // leaves one page and locating ID 2 leaves two.
  pages.SetMasterSource(&source);

  ASSERT_TRUE(groups.CanOpen());
  groups.Open();
  pages.Open();
  EXPECT_EQ(groups.RecordCount(), 3);
  EXPECT_EQ(groups.FieldByName("NAME").AsString(), "первая");
  EXPECT_EQ(pages.RecordCount(), 3);
  groups.Next();
  EXPECT_EQ(groups.FieldByName("ID").AsInteger(), 3);
  EXPECT_TRUE(groups.FieldByName("NAME").IsNull());
  EXPECT_EQ(pages.RecordCount(), 1) << "the detail followed its master";
  EXPECT_TRUE(groups.Locate("NAME", "вторая"));
  EXPECT_EQ(pages.RecordCount(), 2);
  groups.Last();
  EXPECT_TRUE(groups.Eof() || groups.RecNo() == 3);

  // New rows take effect only once the dataset is closed and opened again.
  groups.SetMemoryRows({{7, "другая"}});
  groups.Close();
  groups.Open();
  EXPECT_EQ(groups.RecordCount(), 1);
  EXPECT_EQ(groups.FieldByName("ID").AsInteger(), 7);
}

}  // namespace
