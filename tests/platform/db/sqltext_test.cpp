// Reading SQL text: parameters, the main WHERE clause and the ORDER BY clause.
#include <gtest/gtest.h>

#include "platform/db/rowcheck.h"
#include "platform/db/sqltext.h"

using namespace kelpo::db::sql;

// ParseParams replaces each :name outside string literals, quoted identifiers and both comment
// kinds with ?, and lists the names in order, uppercased, with repeats kept. In "a:b" the colon
// still starts a parameter, giving "a?" and B.
TEST(SqlText, ParametersOutsideLiteralsAndComments) {
  struct Case {
    const char* sql;
    const char* text;
    QStringList names;
  };
  const Case cases[] = {
      {"select * from T where A = :a and B = :B_1", "select * from T where A = ? and B = ?", {"A", "B_1"}},
      {"update T set X = ':X' where Y = :Y", "update T set X = ':X' where Y = ?", {"Y"}},
      {"select 'it''s :no' from T where Z = :Z -- :comment", "select 'it''s :no' from T where Z = ? -- :comment", {"Z"}},
      {"select /* :c */ \":q\" from T where F(:P, (:P)) = 1", "select /* :c */ \":q\" from T where F(?, (?)) = 1", {"P", "P"}},
      {"values(CHAR_TO_UUID(:GUID),:OLD_GUID)", "values(CHAR_TO_UUID(?),?)", {"GUID", "OLD_GUID"}},
      {"select a:b from T", "select a? from T", {"B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // The names' order matches the ? marks, since each mark is bound by its position.
    ParsedParams p = ParseParams(c.sql);
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.names, c.names);
  }
}

// Only the top-level clauses count. Where and order inside subqueries and inside literals are
// skipped, the where clause stops at group by, order by or plan, the order clause stops at rows,
// and line breaks become spaces, as "k = 0\n\n and" gives three spaces.
TEST(SqlText, WhereAndOrderClausesOfTheSelectItself) {
  struct Case {
    const char* sql;
    const char* where;
    const char* order;
  };
  const Case cases[] = {
      {"select a from T", "", ""},
      {"select a from T where x = 1 order by a desc", "x = 1", "a desc"},
      {"select (select max(b) from U where U.c = T.c order by 1) m from T\nwhere\n  k = 0\n\n and q = 1\norder by m",
       "k = 0   and q = 1", "m"},
      {"select a from T where a in (select b from U where b > 0) group by a order by 1 rows 10", "a in (select b from U where b > 0)", "1"},
      {"select 'where' from T where s = 'order by x' plan (T natural)", "s = 'order by x'", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(WhereClause(c.sql), c.where);
    EXPECT_EQ(OrderClause(c.sql), c.order);
  }
}

TEST(SqlText, OrderChangeKeepsEveryLine) {
  // The card list's select: filters in lines 13 and 14, the order clause in line 15.
  QStringList lines = {"SELECT", "c1,", "c2,", "c3,", "c4,", "c5,", "c6,", "c7,", "c8,", "c9",
                       "FROM", "    KATALOG k", "where KTYPE=0", "", "", "order by F,k.USERIM,k.FNOM,SORT1"};
  lines[13] = " and (k.FNOM=0 or (k.ONOM=0 and OLITER='') or k.DNOM=0)";
  lines[14] = " and exists (select t.fnom,t.userim from tempfonds t where t.fnom=k.fnom order by 1)";
  QStringList changed = WithOrderClause(lines, "DATASORT desc,F,USERIM");
  ASSERT_EQ(changed.size(), 16);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(changed[i], lines[i]) << i;
  EXPECT_EQ(changed[15], "order by DATASORT desc,F,USERIM");
  EXPECT_EQ(OrderClause(changed.join('\n')), "DATASORT desc,F,USERIM");

  // An order clause over two lines keeps the second line, emptied.
  QStringList two = {"select a from T", "order by a,", "  b", "rows 5"};
  QStringList out = WithOrderClause(two, "b");
  ASSERT_EQ(out.size(), 4);
  EXPECT_EQ(out[1].trimmed(), "order by b");
  EXPECT_EQ(out[3].trimmed(), "rows 5");
  // Without an order clause one is added on the last line; an empty one removes it.
  QStringList none = {"select a from T", "where a > 1"};
  // With no order clause present, the new one is appended to the last line after a space.
  EXPECT_EQ(WithOrderClause(none, "a"), (QStringList{"select a from T", "where a > 1 order by a"}));
  EXPECT_EQ(OrderClause(WithOrderClause(changed, "").join('\n')), "");
  // An empty order removes the clause but still keeps all 16 lines.
  EXPECT_EQ(WithOrderClause(changed, "").size(), 16);
}

// CheckSelect builds a locking select that reads back each column the update sets from a parameter
// of the column's own name, wrapped at most in CHAR_TO_UUID. Computed values are skipped, and with
// no such column, no where clause, or an insert, the result is empty.
TEST(SqlText, RowCheckReadsBackTheColumnsAnUpdateWritesFromFields) {
  using kelpo::db::rowcheck::CheckSelect;
  struct Case {
    const char* update;
    const char* check;
  };
  const Case cases[] = {
      {"UPDATE KSPRAV SET TEXT = :TEXT WHERE GUID = CHAR_TO_UUID(:OLD_GUID)",
       "select TEXT as TEXT from KSPRAV where GUID = CHAR_TO_UUID(:OLD_GUID) with lock"},
      {"update KATALOG set fnom=:fnom, GIZO = CHAR_TO_UUID(:GIZO),\n NAME = :NAME where GUID = CHAR_TO_UUID(:OLD_GUID)",
       "select fnom as fnom, TRIM(UUID_TO_CHAR(GIZO)) as GIZO, NAME as NAME from KATALOG "
       "where GUID = CHAR_TO_UUID(:OLD_GUID) with lock"},
      // Computed values are not the user's typing: only the plain column is compared.
      {"update T set A = :A + 1, B = coalesce(:B, 'x, y'), C = :C where ID = :OLD_ID",
       "select C as C from T where ID = :OLD_ID with lock"},
      {"update T set A = A + 1 where ID = :OLD_ID", ""},
      {"update T set A = :A", ""},
      {"insert into T (A) values (:A)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    // CHAR_TO_UUID(:GIZO) is read back as TRIM(UUID_TO_CHAR(GIZO)), so it compares as the text the
    // field holds.
    EXPECT_EQ(CheckSelect(QString::fromUtf8(c.update)), QString::fromUtf8(c.check));
  }
}
