// Connections, transactions and queries on a file of the tests' own.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "platform/db/query.h"
#include "testdb.h"

using namespace kelpo::db;
using kelpo::db::test::TestDb;

// One insert statement is run three times with only its parameters changed, and :N appears twice
// in it; ParamByName("n") still reaches :N, so name lookup ignores case, and both uses get the one
// value, since FNOM comes out as 10, 20, 30 and sums to 60.
TEST(Query, NamedParamsRepeatedNamesAndPreparedOnce) {
  TestDb t;
  Query ins(t.Db(), &t.Write());
  ins.SetAutoCommit(true);
  ins.SetSQL("insert into CARDS (GUID, NOM, FNOM, CODE) values (gen_uuid(), :N, :N * 10, :CODE)");
  for (int i = 1; i <= 3; ++i) {
    ins.ParamByName("n").SetInteger(i);
    // For i = 2 a null QString is set and then SetNull is called, and the count of null CODE rows
    // is expected to be 1; SetString alone on a null QString is not what makes the value SQL null.
    ins.ParamByName("CODE").SetString(i == 2 ? QString() : QStringLiteral("К%1").arg(i));
    if (i == 2) ins.ParamByName("CODE").SetNull();
    ins.ExecQuery();
    EXPECT_EQ(ins.RowsAffected(), 1);
  }
  // Scalar reads through its own connection, so this sum only sees the rows because autocommit
  // committed each insert.
  EXPECT_EQ(t.Scalar("select sum(FNOM) from CARDS").toLongLong(), 60);
  EXPECT_EQ(t.Scalar("select count(*) from CARDS where CODE is null").toInt(), 1);

  Query q(t.Db(), &t.Read());
  q.SetSQL("select NOM, CODE from CARDS where NOM >= :FROM order by NOM");
  q.ParamByName("FROM").SetInteger(2);
  q.ExecQuery();
  ASSERT_FALSE(q.Eof());
  // The lowercase "nom" finds the NOM column, so field lookup ignores case as well.
  EXPECT_EQ(q.FieldByName("nom").AsInteger(), 2);
  EXPECT_TRUE(q.FieldByName("CODE").IsNull());
  // A null field read through AsString gives an empty QString rather than throwing.
  EXPECT_EQ(q.FieldByName("CODE").AsString(), QString());
  q.Next();
  // Fields indexes by position in the select list, NOM being 0 and CODE 1.
  EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("К3"));
  q.Next();
  EXPECT_TRUE(q.Eof());
}

// Each typed setter is paired with the matching getter, and the value must come back unchanged,
// including text and binary blobs larger than one segment.
TEST(Query, TypedValuesRoundTrip) {
  TestDb t;
  // The 250 milliseconds must survive the timestamp column for the equality check to pass.
  const QDateTime when(QDate(2023, 5, 17), QTime(14, 30, 15, 250));
  const QByteArray image = [] {
    QByteArray b(200000, '\0');
    // The varied byte pattern makes any misplaced or missing segment change the result, where all
    // zero bytes would hide it.
    for (int i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 7);
    return b;
  }();
  Query ins(t.Db(), &t.Write());
  ins.SetAutoCommit(true);
  ins.SetSQL("insert into CARDS (GUID, NOM, DATASORT, TOTAL, PRICE, NAME) values (gen_uuid(), 1, :D, :T, :P, :NAME)");
  ins.ParamByName("D").SetDateTime(when);
  ins.ParamByName("T").SetInt64(9000000000LL);
  ins.ParamByName("P").SetDouble(12.5);
  ins.ParamByName("NAME").SetString(QString(40000, QChar(0x0416)));  // longer than one blob segment
  ins.ExecQuery();
  // The same Query object takes a new statement; the next parameter is looked up by the new
  // statement's name.
  ins.SetSQL("insert into PAGES (ID, NOM, DATA) values (1, 1, :DATA)");
  ins.ParamByName("DATA").SetBytes(image);
  ins.ExecQuery();

  Query q(t.Db(), &t.Read());
  q.SetSQL("select DATASORT, TOTAL, PRICE, NAME, GUID from CARDS");
  q.ExecQuery();
  EXPECT_EQ(q.Fields(0).AsDateTime(), when);
  EXPECT_EQ(q.Fields(1).AsInt64(), 9000000000LL);
  // PRICE is numeric(15,2); 12.5 fits in two decimals exactly, so it reads back as the same
  // double.
  EXPECT_DOUBLE_EQ(q.Fields(2).AsDouble(), 12.5);
  EXPECT_EQ(q.Fields(3).AsString(), QString(40000, QChar(0x0416)));
  // GUID is char(16) in character set octets, so it arrives typed as Bytes, 16 long, not as text.
  EXPECT_EQ(q.Fields(4).DataType(), FieldType::Bytes);
  EXPECT_EQ(q.Fields(4).AsBytes().size(), 16);
  q.SetSQL("select DATA from PAGES");
  q.ExecQuery();
  EXPECT_EQ(q.Fields(0).AsBytes(), image);
}

// The bytes are stored in an octets primary key, then found again by an equality test on the same
// bytes.
TEST(Query, BinaryKeyWrittenAndFoundAsBytes) {
  TestDb t;
  const QByteArray key = QByteArray::fromHex("00ff10203040506070809000a0b0c0d0");
  Query ins(t.Db(), &t.Write());
  ins.SetAutoCommit(true);
  ins.SetSQL("insert into KEYS (K, T) values (:K, :T)");
  ins.ParamByName("K").SetBytes(key);
  ins.ParamByName("T").SetString("ключ");
  ins.ExecQuery();
  Query q(t.Db(), &t.Read());
  q.SetSQL("select K, T, uuid_to_char(K) as U from KEYS where K = :K");
  q.ParamByName("K").SetBytes(key);
  q.ExecQuery();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("K").AsBytes(), key);
  EXPECT_EQ(q.FieldByName("T").AsString(), QStringLiteral("ключ"));
  // uuid_to_char prints the 16 stored bytes in order as uppercase hex in 8-4-4-4-12 groups, so
  // this proves the server received the exact bytes.
  EXPECT_EQ(q.FieldByName("U").AsString(), QStringLiteral("00FF1020-3040-5060-7080-9000A0B0C0D0"));
}

// Text survives both connection character sets, into columns and text blobs.
TEST(Query, TextRoundTripsInUtf8AndWin1251) {
  // Each pass builds a fresh database whose connection uses the given character set.
  for (const QString& cs : {QStringLiteral("UTF8"), QStringLiteral("WIN1251")}) {
    SCOPED_TRACE(cs.toStdString());
    TestDb t(cs);
    const QString text = QStringLiteral("Ёлка «Щи» — №5");
    Query ins(t.Db(), &t.Write());
    ins.SetAutoCommit(true);
    ins.SetSQL("insert into CARDS (GUID, NOM, PRIM, NAME, CODE) values (gen_uuid(), 1, :T, :T, :C)");
    ins.ParamByName("T").SetString(text);
    ins.ParamByName("C").SetString("Ж");
    ins.ExecQuery();
    Query q(t.Db(), &t.Read());
    q.SetSQL("select PRIM, NAME, char_length(PRIM), cast(CODE as char(3)) from CARDS");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsString(), text);
    EXPECT_EQ(q.Fields(1).AsString(), text);
    // char_length counts characters; this equals text.size() because every character here is a
    // single UTF-16 unit.
    EXPECT_EQ(q.Fields(2).AsInteger(), text.size());
    // Casting to char(3) pads the one stored character with two spaces, and the padding is kept
    // when read.
    EXPECT_EQ(q.Fields(3).AsString(), QStringLiteral("Ж  "));
    // What another connection of the other set reads from the file.
    auto other = t.Connect(cs == "UTF8" ? "WIN1251" : "UTF8");
    // A separate connection in the other set reads the same committed row, so the stored
    // characters do not depend on the writing connection's set.
    Transaction tr(*other, Transaction::ReadOptions());
    Query q2(*other, &tr);
    q2.SetSQL("select PRIM, NAME from CARDS");
    q2.ExecQuery();
    EXPECT_EQ(q2.Fields(0).AsString(), text);
    EXPECT_EQ(q2.Fields(1).AsString(), text);
  }
}

// Small blob values sent inside the message store exactly what the blob calls store: text and
// empty text in a text blob (of the connection's set or another), bytes with zeros in a binary
// one; values past the limit still go through the blob calls.
TEST(Query, InlineBlobsStoreWhatTheBlobCallsStore) {
  // The texts are an ordinary line, a null QString and 20000 characters. The blobs are four bytes
  // holding a zero and 0xff, an empty array, and all 40004 bytes.
  const QString texts[] = {QStringLiteral("Ёлка «Щи» — №5"), QString(), QString(20000, QChar(0x0416))};
  QByteArray bytes("\0\1\2\xff", 4);
  bytes += QByteArray(40000, '\x7f');
  const QByteArray blobs[] = {bytes.left(4), QByteArray(""), bytes};
  for (const QString& cs : {QStringLiteral("UTF8"), QStringLiteral("WIN1251")}) {
    SCOPED_TRACE(cs.toStdString());
    TestDb t(cs);
    // NOTE is a text blob in the set other than the connection's, so the same :NAME value is
    // written into blobs of both sets.
    t.Db().Execute(QStringLiteral("alter table CARDS add NOTE blob sub_type text character set %1")
                       .arg(cs == "UTF8" ? "WIN1251" : "UTF8"));
    // The first pass writes through the blob calls with NOM 0..2, the second inlined with NOM
    // 10..12, so mod(NOM, 10) pairs each inlined row with its counterpart.
    for (const bool inlined : {false, true}) {
      Query card(t.Db(), &t.Write());
      card.SetInlineBlobs(inlined);
      card.SetSQL("insert into CARDS (GUID, NOM, NAME, NOTE) values (gen_uuid(), :NOM, :NAME, :NAME)");
      Query page(t.Db(), &t.Write());
      page.SetInlineBlobs(inlined);
      page.SetSQL("insert into PAGES (ID, NOM, DATA) values (:NOM, :NOM, :DATA)");
      // No autocommit is set here; every row of both passes stays in the write transaction until
      // the single Commit below.
      for (int i = 0; i < 3; ++i) {
        card.ParamByName("NOM").SetInteger(i + (inlined ? 10 : 0));
        card.ParamByName("NAME").SetString(texts[i]);
        card.ExecQuery();
        page.ParamByName("NOM").SetInteger(i + (inlined ? 10 : 0));
        page.ParamByName("DATA").SetBytes(blobs[i]);
        page.ExecQuery();
      }
    }
    t.Write().Commit();
    Query q(t.Db(), &t.Read());
    // For each i the join gives two rows in NOM order: first the one written by blob calls, then
    // the inlined one, whose every column must equal the first's.
    q.SetSQL("select c.NAME, iif(c.NAME is null, 1, 0), octet_length(c.NAME), p.DATA, iif(p.DATA is null, 1, 0), "
             "octet_length(c.NOTE), cast(substring(c.NOTE from 1 for 20) as varchar(20)) from CARDS c "
             "join PAGES p on p.NOM = c.NOM where mod(c.NOM, 10) = :I order by c.NOM");
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      q.ParamByName("I").SetInteger(i);
      q.ExecQuery();
      ASSERT_FALSE(q.Eof());
      const QString name = q.Fields(0).AsString();
      const bool nameNull = q.Fields(1).AsInteger() != 0;
      const int nameBytes = q.Fields(2).AsInteger();
      const QByteArray data = q.Fields(3).AsBytes();
      const bool dataNull = q.Fields(4).AsInteger() != 0;
      EXPECT_EQ(name, texts[i]);
      EXPECT_EQ(data, blobs[i]);
      // Even the null QString and the empty byte array are stored as non-null empty values, in
      // both passes.
      EXPECT_FALSE(nameNull);
      EXPECT_FALSE(dataNull);
      const int noteBytes = q.Fields(5).AsInteger();
      const QString noteHead = q.Fields(6).AsString();
      q.Next();
      ASSERT_FALSE(q.Eof());
      EXPECT_EQ(q.Fields(0).AsString(), name);
      EXPECT_EQ(q.Fields(1).AsInteger() != 0, nameNull);
      EXPECT_EQ(q.Fields(2).AsInteger(), nameBytes);
      EXPECT_EQ(q.Fields(3).AsBytes(), data);
      EXPECT_EQ(q.Fields(4).AsInteger() != 0, dataNull);
      EXPECT_EQ(q.Fields(5).AsInteger(), noteBytes);
      EXPECT_EQ(q.Fields(6).AsString(), noteHead);
      // The cursor is closed before the next ExecQuery with a new :I.
      q.Close();
    }
  }
}

// A character the connection's set cannot hold is refused, not replaced.
TEST(Query, Win1251ConnectionRefusesTextItCannotHold) {
  // The text's characters have no place in WIN1251, so the insert must fail with an error that
  // names the set, instead of storing substitutes.
  TestDb t("WIN1251");
  Query ins(t.Db(), &t.Write());
  ins.SetAutoCommit(true);
  ins.SetSQL("insert into CARDS (GUID, NOM, PRIM) values (gen_uuid(), 1, :T)");
  ins.ParamByName("T").SetString(QStringLiteral("漢字"));
  try {
    ins.ExecQuery();
    // Reached only if ExecQuery returned without throwing.
    FAIL() << "stored text the set cannot hold";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.Message().contains("WIN1251")) << e.what();
  }
  // The failed insert left nothing committed for Scalar's separate connection to count.
  EXPECT_EQ(t.Scalar("select count(*) from CARDS").toInt(), 0);
}

// A transaction destroyed while still active discards its work; only an explicit Commit keeps it.
TEST(Transaction, RollsBackUnlessCommitted) {
  TestDb t;
  {
    Transaction tr(t.Db(), Transaction::WriteOptions());
    Query q(t.Db(), &tr);
    q.SetSQL("insert into CARDS (GUID, NOM) values (gen_uuid(), 1)");
    q.ExecQuery();
    // The transaction stays active after the insert until it is committed or destroyed.
    EXPECT_TRUE(tr.Active());
  }
  // tr went out of scope without Commit, so the first insert is gone.
  EXPECT_EQ(t.Scalar("select count(*) from CARDS").toInt(), 0);
  {
    Transaction tr(t.Db(), Transaction::WriteOptions());
    Query q(t.Db(), &tr);
    q.SetSQL("insert into CARDS (GUID, NOM) values (gen_uuid(), 2)");
    q.ExecQuery();
    tr.Commit();
    // After Commit the transaction is no longer active, and its destruction then discards nothing.
    EXPECT_FALSE(tr.Active());
  }
  EXPECT_EQ(t.Scalar("select count(*) from CARDS").toInt(), 1);
}

// t.Read() was started with ReadOptions, so any write through it is refused with a read-only
// error.
TEST(Transaction, ReadOnlyRefusesWritesAndNoWaitReportsConflicts) {
  TestDb t;
  t.FillCards(1);
  Query w(t.Db(), &t.Read());
  w.SetSQL("update CARDS set NOM = 5");
  try {
    w.ExecQuery();
    FAIL() << "a read-only transaction wrote";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.Message().contains("read-only")) << e.what();
  }
  // Two writers of one row: the second learns at once.
  Transaction a(t.Db(), Transaction::WriteOptions());
  // Transaction a stays open to the end of the test, so the updated row stays locked.
  Query qa(t.Db(), &a);
  qa.SetSQL("update CARDS set NOM = 6");
  qa.ExecQuery();
  // The second writer needs its own connection to the same file.
  auto other = t.Connect();
  Transaction b(*other, Transaction::WriteOptions());
  Query qb(*other, &b);
  qb.SetSQL("update CARDS set NOM = 7");
  try {
    qb.ExecQuery();
    FAIL() << "no lock conflict";
  } catch (const DbError& e) {
    // With WriteOptions the second update fails at once with a lock conflict instead of waiting
    // for a to finish.
    EXPECT_TRUE(e.IsLockConflict()) << e.what();
  }
}

// Committing the read transaction ends the open cursor; the fetched row stays readable, but Next
// reports Eof even though two more rows exist.
TEST(Query, CommitEndsOpenCursorWithoutLosingTheCurrentRow) {
  TestDb t;
  t.FillCards(3);
  Query q(t.Db(), &t.Read());
  q.SetSQL("select NOM from CARDS order by NOM");
  q.ExecQuery();
  t.Read().Commit();
  EXPECT_EQ(q.Fields(0).AsInteger(), 1);
  q.Next();
  EXPECT_TRUE(q.Eof());
}
