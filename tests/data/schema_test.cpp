// The job-file template: what a fresh copy holds and what its triggers, defaults and
// derived columns do when the program's own statements run against it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "data/schema_fixture.h"
#include "data/schema_sql.h"

namespace kelpo::test {
namespace {

using sql::Bind;
using sql::Text;

// A key as the program binds it: its text.
QString G(int n) { return Text(Key(n)); }

// Builds the file-list insert with literal values. dnom and dliter are SQL text, such as "12",
// "'а'" or "NULL", and every parameter not named here is bound as NULL. Files have negative kinds,
// the same range that Delo_select reads with KTYPE<0, and -1 is the default.
QString AddFile(int key, const QString& dnom, const QString& dliter = QStringLiteral("NULL"),
                int ktype = -1) {
  return Bind(sql::FileInsert(), {{"GUID", G(key)},
                                  {"DNOM", dnom},
                                  {"DLITER", dliter},
                                  {"KTYPE", QString::number(ktype)},
                                  {"NAME", Text(QStringLiteral("Дело"))}});
}

// A document has KTYPE 1 and points through GUID_PARENT at the file with the given key. lnom and
// lists are SQL text, just as dnom is in AddFile.
QString AddDocument(int key, int file, const QString& lnom = QStringLiteral("NULL"),
                    const QString& lists = QStringLiteral("NULL")) {
  return Bind(sql::DocumentInsert(), {{"GUID", G(key)},
                                      {"GUID_PARENT", G(file)},
                                      {"KTYPE", QStringLiteral("1")},
                                      {"LNOM", lnom},
                                      {"LISTS", lists},
                                      {"NAME", Text(QStringLiteral("Документ"))}});
}

// Adds a page to the record whose key is given. size goes into FILESIZE, which the statistics
// tests add up, and nom gives the page's place in the record's strip, 1 by default.
QString AddImage(int key, int record, int size, int nom = 1) {
  return Bind(sql::ImageInsert(), {{"GUID", G(key)},
                                   {"GUID_REC", G(record)},
                                   {"ID_TYPE", QStringLiteral("1")},
                                   {"FILESIZE", QString::number(size)},
                                   {"NOM", QString::number(nom)},
                                   {"ORIGINAL_IMAGE", Text(QStringLiteral("bytes"))}});
}

// A card through the card dataset's insert, which leaves KTYPE out.
QString AddCard(int key, QMap<QString, QString> values) {
  // values arrives by copy, so adding GUID leaves the caller's map untouched. QMap::insert
  // replaces any GUID the caller put in.
  values.insert(QStringLiteral("GUID"), G(key));
  return Bind(sql::CardInsert(), values);
}

// Joins the keys' SQL literals with commas for an "in (...)" list; {1, 2, 3} gives three literals
// separated by two commas.
QString Guids(const QList<int>& keys) {
  QStringList list;
  for (int k : keys) list << KeyLiteral(k);
  return list.join(QLatin1Char(','));
}

// The template copy must report a VERSION generator at 10, a UTF8 character set and SQL dialect 3.
// gen_id with step 0 reads the generator without moving it.
TEST_F(SchemaTest, TemplateIsVersionTenInUtf8AndWritableByItsUser) {
  EXPECT_EQ(db_.scalar("select gen_id(version, 0) from rdb$database;"), "10");
  EXPECT_EQ(db_.scalar("select trim(rdb$character_set_name) from rdb$database;"), "UTF8");
  EXPECT_EQ(db_.scalar("select mon$sql_dialect from mon$database;"), "3");

  const QFileInfo info(TemplatePath());
  // Owner read and write plus group and other read must all be set. Only these bits are masked, so
  // extra permissions do not fail the test.
  const auto wanted = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
  EXPECT_EQ(info.permissions() & wanted, wanted);
  // No leftover files matching "*.tmp*" may sit beside the template.
  EXPECT_EQ(QDir(info.path()).entryList({"*.tmp*"}, QDir::Files), QStringList());
}

// The first card goes through CardInsert, which leaves KTYPE out. The second insert names KTYPE
// with an explicit NULL, which a plain column default would not replace. Both rows must still
// count as cards, with KTYPE 0.
TEST_F(SchemaTest, CardInsertedWithoutKindIsACard) {
  exec(AddCard(1, {{"NAME", Text("Карточка")}, {"FNOM", "5"}}) +
       "insert into KATALOG (GUID, KTYPE) values (" + KeyLiteral(2) + ", NULL);");
  EXPECT_EQ(db_.scalar("select count(*) from KATALOG where KTYPE=0;"), "2");
  // The card list's select, with no filters, must list both rows: key 1 first, then key 2.
  const IsqlResult cards = exec(sql::CardSelect(QString(), QString()) + ";");
  EXPECT_EQ(cards.column("GUID"), QStringList({Key(1), Key(2)}));
}

// File 1 owns one page (101) and its documents 2 and 3 one page each (102 and 103). File 10, its
// document 11 and page 111 must survive the delete.
TEST_F(SchemaTest, DeletingAFileDeletesItsDocumentsAndAllTheirImages) {
  // File 1 with documents 2 and 3 and three images between them; file 10 with document
  // 11 and an image must stay.
  exec(AddFile(1, "1") + AddDocument(2, 1) + AddDocument(3, 1) + AddImage(101, 1, 10) +
       AddImage(102, 2, 20) + AddImage(103, 3, 30) + AddFile(10, "2") + AddDocument(11, 10) +
       AddImage(111, 11, 40));

  // The counted warning of the file list reads these before the delete.
  const IsqlRow file = exec(Bind(sql::FileRefresh(), {{"OLD_GUID", G(1)}})).rows.value(0);
  // CHILDCOUNT counts documents, here 2. FILECOUNT counts the file's own pages (1) and
  // FILECHILDCOUNT its documents' pages (2), so the warning's total is 1 + 2 = 3.
  EXPECT_EQ(file.value("CHILDCOUNT"), "2");
  EXPECT_EQ(file.value("FILECOUNT").toInt() + file.value("FILECHILDCOUNT").toInt(), 3);

  // Deleting only the file's row must take with it both documents and all three pages, leaving
  // file 10 and document 11 in KATALOG and page 111 in IMAGES.
  exec(Bind(sql::RecordDelete(), {{"OLD_GUID", G(1)}}));
  EXPECT_EQ(count("select count(*) from KATALOG where GUID in (" + Guids({1, 2, 3}) + ");"), 0);
  EXPECT_EQ(count("select count(*) from IMAGES where GUID_REC in (" + Guids({1, 2, 3}) + ");"), 0);
  EXPECT_EQ(count("select count(*) from KATALOG;"), 2);
  EXPECT_EQ(count("select count(*) from IMAGES;"), 1);
}

// Document 2 has one page of size 20, and document 3 has two pages of sizes 30 and 5.
TEST_F(SchemaTest, DeletingADocumentDeletesItsImagesAndUpdatesItsFile) {
  exec(AddFile(1, "1") + AddDocument(2, 1) + AddDocument(3, 1) + AddImage(102, 2, 20) +
       AddImage(103, 3, 30) + AddImage(104, 3, 5, 2));
  // Deleting document 3 must remove its two pages and correct the parent's figures: CHILDCOUNT 2 →
  // 1, FILECHILDCOUNT 3 → 1 and FILECHILDSIZE 55 → 20.
  exec(Bind(sql::RecordDelete(), {{"OLD_GUID", G(3)}}));

  EXPECT_EQ(count("select count(*) from IMAGES;"), 1);
  const IsqlRow file = exec(Bind(sql::FileRefresh(), {{"OLD_GUID", G(1)}})).rows.value(0);
  EXPECT_EQ(file.value("CHILDCOUNT"), "1");
  EXPECT_EQ(file.value("FILECHILDCOUNT"), "1");
  EXPECT_EQ(file.value("FILECHILDSIZE"), "20");
}

// Checks the columns that the template derives from a record's number and letter. The cases show
// that a letter starting with a digit gets a leading space ('1' → " 1") while 'а' does not, and
// that FULLNOMER falls back to the letter alone when the number is NULL and is NULL when both are.
TEST_F(SchemaTest, NumberColumnsOfFilesAndDocuments) {
  // number and letter are the SQL literals that get inserted; the remaining fields are the values
  // expected back.
  struct Case {
    const char* number;
    const char* letter;
    bool document;
    const char* nomer;  // nullptr: NULL
    const char* liter;
    const char* fullnomer;
  };
  const Case cases[] = {
      {"12", "NULL", false, "12", "", "12"},          {"12", "'а'", false, "12", "а", "12а"},
      {"12", "'1'", false, "12", " 1", "12 1"},       {"NULL", "NULL", false, nullptr, "", nullptr},
      {"NULL", "'б'", false, nullptr, "б", "б"},      {"3", "NULL", true, "3", "", "3"},
      {"3", "'а-7'", true, "3", "а-7", "3а-7"},       {"3", "'3-5'", true, "3", " 3-5", "3 3-5"},
      {"NULL", "'5-9'", true, nullptr, "5-9", "5-9"},
  };
  // Documents need a parent, so file 1000 is created first. Its key lies outside the range 1 to 9
  // that the cases use.
  exec(AddFile(1000, "1"));
  QString script;
  int key = 0;
  for (const Case& c : cases) {
    ++key;
    // The cases get keys 1 to 9 in array order. The second loop counts the same way, so each row
    // it reads belongs to the case it checks against.
    script +=
        c.document ? AddDocument(key, 1000, c.number, c.letter) : AddFile(key, c.number, c.letter);
  }
  exec(script);
  key = 0;
  for (const Case& c : cases) {
    ++key;
    // Labels any failure with the inserted number and letter.
    SCOPED_TRACE(std::string(c.number) + " " + c.letter);
    const IsqlRow row = exec(
                            "select NOMER, LITER, FULLNOMER, NOMER||LITER as JOINED from KATALOG "
                            "where GUID=" +
                            KeyLiteral(key) + ";")
                            .rows.value(0);
    EXPECT_EQ(row.value("NOMER"), c.nomer ? QString(c.nomer) : QString());
    EXPECT_EQ(row.value("LITER"), QString(c.liter));
    EXPECT_EQ(row.value("FULLNOMER"), c.fullnomer ? QString(c.fullnomer) : QString());
    // JOINED is checked only when NOMER is set. There, "12" with no letter must still join to
    // "12", which shows LITER is an empty string and not NULL, since concatenating NULL gives
    // NULL.
    if (c.nomer) EXPECT_EQ(row.value("JOINED"), QString(c.nomer) + c.liter);
  }
}

// Files 12 and 13 have no letter. Document 3 in file 12 has number 4 and a COMMENT.
TEST_F(SchemaTest, PageExportNamesFilesWithoutLetterApart) {
  // Without a letter, NOMER||LITER must still give the number, or every such file's
  // pages would be exported under one name.
  exec(AddFile(1, "12") + AddFile(2, "13") + AddDocument(3, 1, "4") +
       "update KATALOG set COMMENT='черновик' where GUID=" + KeyLiteral(3) + ";" +
       AddImage(101, 1, 1) + AddImage(102, 2, 1) + AddImage(103, 3, 1));
  // The export is wrapped as a derived table so only four of its columns are read. The expected
  // lists also fix the order in which it returns rows.
  const IsqlResult r =
      exec("select NOMER, KTYPE, NOM, DELO from (" + sql::FileImagesExport() + ");");
  // Without a letter the files still get distinct names, 12 and 13. The document's name adds its
  // comment after a comma, and its DELO carries the parent file's number, which files leave empty.
  EXPECT_EQ(r.column("NOMER"), QStringList({"12", "13", "4,черновик"}));
  EXPECT_EQ(r.column("DELO"), QStringList({"", "", "12"}));
}

// The cases pin down how a card's CODE is formed. Letters follow their numbers directly, and LNOM
// adds a sheet part. USERIM 1 writes the fond in Roman numerals, 12 as XII and 1994 as MCMXCIV,
// and FLITER then does not appear. KCODE is shown in the case with ONOM 0 but not in the case with
// ONOM 1. A missing ONOM drops its part, and a card with no values gets a NULL CODE.
TEST_F(SchemaTest, CardCipher) {
  struct Case {
    QMap<QString, QString> values;
    const char* code;  // nullptr: NULL
  };
  const Case cases[] = {
      {{{"FNOM", "12"}, {"ONOM", "3"}, {"DNOM", "45"}}, "Ф. 12. Оп. 3. Д. 45"},
      {{{"FNOM", "12"},
        {"FLITER", "'а'"},
        {"OLITER", "'доп'"},
        {"DNOM", "45"},
        {"DLITER", "'б'"},
        {"LNOM", "7"}},
       "Ф. 12а. Оп. доп. Д. 45б. Л. 7"},
      {{{"FNOM", "12"}, {"USERIM", "1"}, {"ONOM", "1"}, {"DNOM", "2"}}, "Ф. P-XII. Оп. 1. Д. 2"},
      {{{"FNOM", "1994"}, {"USERIM", "1"}, {"FLITER", "'Р'"}, {"ONOM", "1"}, {"DNOM", "2"}},
       "Ф. P-MCMXCIV. Оп. 1. Д. 2"},
      {{{"FNOM", "5"}, {"ONOM", "0"}, {"DNOM", "3"}, {"KCODE", "'Ф.5 д.3'"}}, "Ф.5 д.3"},
      {{{"FNOM", "5"}, {"DNOM", "3"}}, "Ф. 5. Д. 3"},
      {{{"FNOM", "5"}, {"ONOM", "1"}, {"DNOM", "3"}, {"KCODE", "'набранный'"}},
       "Ф. 5. Оп. 1. Д. 3"},
      {{}, nullptr},
  };
  QString script;
  int key = 0;
  // Key n is the card of case n, in array order; the loop below counts the same way.
  for (const Case& c : cases) script += AddCard(++key, c.values);
  exec(script);
  key = 0;
  for (const Case& c : cases) {
    ++key;
    SCOPED_TRACE(key);
    const IsqlRow row = exec(Bind(sql::CardRefresh(), {{"OLD_GUID", G(key)}})).rows.value(0);
    EXPECT_EQ(row.value("CODE"), c.code ? QString(c.code) : QString());
  }
  // A Roman fond number far beyond the usual still lets the card be saved.
  exec(AddCard(100, {{"FNOM", "2000000000"}, {"USERIM", "1"}, {"ONOM", "1"}, {"DNOM", "1"}}));
  const QString code = db_.scalar("select CODE from KATALOG where GUID=" + KeyLiteral(100) + ";");
  EXPECT_TRUE(code.startsWith("Ф. P-MMM")) << code.toStdString();
  EXPECT_TRUE(code.endsWith("MMM. Оп. 1. Д. 1")) << code.toStdString();
  EXPECT_LE(code.size(), 200);
}

// The upgrade row carries CODE and KCODE, both 'старый', together with ONOM 2, yet its CODE must
// come out freshly formed from the numbers. A file (KTYPE -1) that gets CODE written by hand must
// keep a NULL CODE, so only cards get a cipher.
TEST_F(SchemaTest, CardCipherFollowsEditsAndIgnoresWrittenValue) {
  // The upgrade writes CODE as NULL and the old cipher into KCODE; the database forms it.
  exec(Bind(sql::UpgradeRecordInsert(), {{"GUID", G(1)},
                                         {"KTYPE", "0"},
                                         {"CODE", Text("старый")},
                                         {"KCODE", Text("старый")},
                                         {"FNOM", "7"},
                                         {"ONOM", "2"},
                                         {"DNOM", "9"}}) +
       Bind(sql::FileInsert(), {{"GUID", G(2)}, {"KTYPE", "-1"}, {"DNOM", "1"}}) +
       "update KATALOG set CODE='x' where GUID=" + KeyLiteral(2) + ";");
  EXPECT_EQ(db_.scalar("select CODE from KATALOG where GUID=" + KeyLiteral(1) + ";"),
            "Ф. 7. Оп. 2. Д. 9");
  // coalesce lets the test tell NULL apart from an empty string, because scalar returns text.
  EXPECT_TRUE(db_.scalar("select coalesce(CODE, '<none>') from KATALOG where GUID=" +
                         KeyLiteral(2) + ";") == "<none>");

  // The update binds every cipher column it needs, since parameters it leaves out become NULL.
  // Changing DNOM to 10 and DLITER to 'а' must re-form CODE to end in "Д. 10а".
  exec(Bind(sql::CardUpdate(),
            {{"OLD_GUID", G(1)}, {"FNOM", "7"}, {"ONOM", "2"}, {"DNOM", "10"}, {"DLITER", "'а'"}}));
  EXPECT_EQ(db_.scalar("select CODE from KATALOG where GUID=" + KeyLiteral(1) + ";"),
            "Ф. 7. Оп. 2. Д. 10а");
}

TEST_F(SchemaTest, CardsFollowCipherOrderThenTitle) {
  auto card = [](int key, const QString& fnom, const QString& userim, const QString& onom,
                 const QString& dnom, const QString& lnom, const QString& name) {
    return AddCard(key, {{"FNOM", fnom},
                         {"USERIM", userim},
                         {"ONOM", onom},
                         {"DNOM", dnom},
                         {"LNOM", lnom},
                         {"NAME", Text(name)}});
  };
  // Cards are inserted out of order, so the expected order can only come from the select. Within
  // fond 1 the sort runs by DNOM, a NULL LNOM comes before LNOM 2, and card 7 without ONOM follows
  // the ONOM 1 cards. Fonds 2 and 3 follow, with titles deciding between the equal ciphers of 9
  // and 8. Roman fond 1 (card 5) comes after every Arabic fond, and the card without a fond (6)
  // comes last.
  exec(card(6, "NULL", "NULL", "1", "1", "NULL", "без фонда") +
       card(5, "1", "1", "1", "1", "NULL", "римский фонд") +
       card(8, "3", "NULL", "1", "1", "NULL", "Яблоко") +
       card(9, "3", "NULL", "1", "1", "NULL", "\n  арбуз") +
       card(4, "2", "0", "1", "1", "NULL", "фонд 2") +
       card(7, "1", "0", "NULL", "1", "NULL", "без описи") +
       card(3, "1", "0", "1", "2", "NULL", "дело 2") +
       card(2, "1", "0", "1", "1", "2", "лист дела 1") +
       card(1, "1", "0", "1", "1", "NULL", "дело 1"));
  const IsqlResult r = exec(sql::CardSelect(QString(), QString()) + ";");
  QStringList expected;
  for (int k : {1, 2, 3, 7, 4, 9, 8, 5, 6}) expected << Key(k);
  EXPECT_EQ(r.column("GUID"), expected);
}

TEST_F(SchemaTest, CardListFiltersFindCardsWhoseNumbersWereLeftEmpty) {
  // Empty number editors post NULL; the incomplete-cipher filter compares with 0 and ''
  // and the fond filter matches USERIM by equality.
  exec(AddCard(1, {{"FNOM", "5"}, {"ONOM", "1"}, {"DNOM", "3"}}) +
       AddCard(2, {{"FNOM", "5"}, {"DNOM", "4"}}) + AddCard(3, {{"ONOM", "1"}, {"DNOM", "4"}}) +
       AddCard(4, {{"FNOM", "5"}, {"ONOM", "1"}}) +
       AddCard(5, {{"FNOM", "6"}, {"ONOM", "1"}, {"DNOM", "1"}}));

  const IsqlResult incomplete = exec(sql::CardSelect(sql::CipherFilter(), QString()) + ";");
  // Only the three incomplete cards appear, in cipher order: 4 and 2 of fond 5, then 3, which has
  // no fond.
  EXPECT_EQ(incomplete.column("GUID"), QStringList({Key(4), Key(2), Key(3)}));

  const IsqlResult fonds = exec(
      "select fnom,userim,count(*) as C from katalog\nwhere fnom>0 \nand KTYPE=0\n"
      "group by 1,2\norder by 2,1;");
  // Two fonds, 5 and 6; card 3, which has no FNOM, is excluded by fnom>0. All these cards share
  // the same USERIM, so "order by 2,1" puts fond 5 in rows[0].
  ASSERT_EQ(fonds.rows.size(), 2);
  // FNOM and USERIM are written into TEMPFONDS exactly as the fond query returned them, as the
  // fond screen's add statement does.
  exec("delete from TEMPFONDS;" +
       Bind("insert into TEMPFONDS(FNOM,USERIM) VALUES(:FNOM,:USERIM)",
            {{"FNOM", fonds.rows[0].value("FNOM")}, {"USERIM", fonds.rows[0].value("USERIM")}}));
  const IsqlResult chosen = exec(sql::CardSelect(QString(), sql::FondFilter()) + ";");
  // The fond filter must leave the three cards of fond 5 in cipher order: 4, 1, 2.
  EXPECT_EQ(chosen.column("GUID"), QStringList({Key(4), Key(1), Key(2)}));
}

// The five statistics columns of every record, one text per record in key order.
QStringList Statistics(const IsqlRunner& db) {
  // Ordering by GUID makes two calls comparable entry by entry. EXPECT is used rather than ASSERT
  // because gtest's ASSERT macros only work in functions that return void.
  const IsqlResult r = db.run(
      "select GUID, FILECOUNT, FILESIZE, CHILDCOUNT, FILECHILDCOUNT, FILECHILDSIZE "
      "from KATALOG order by GUID;");
  EXPECT_TRUE(r.ok) << r.errors.toStdString();
  QStringList list;
  // values.mid(1) drops the GUID, leaving
  // "FILECOUNT|FILESIZE|CHILDCOUNT|FILECHILDCOUNT|FILECHILDSIZE" for each record.
  for (const IsqlRow& row : r.rows) list << row.values.mid(1).join(QLatin1Char('|'));
  return list;
}

TEST_F(SchemaTest, StatisticsFollowPagesAndDocuments) {
  // Both lambdas re-read the file's row on each call, so every check sees the figures after the
  // preceding step.
  auto file = [&] { return exec(Bind(sql::FileRefresh(), {{"OLD_GUID", G(1)}})).rows.value(0); };
  auto stats = [&](const IsqlRow& r) {
    return QStringList{r.value("FILECOUNT"), r.value("CHILDCOUNT"), r.value("FILECHILDCOUNT"),
                       r.value("FILECHILDSIZE")};
  };

  exec(AddFile(1, "1") + AddFile(9, "2") + AddDocument(2, 1) + AddDocument(3, 1));
  // With two documents and no pages the figures are 0, 2 and 0. FILECHILDSIZE, the size of no
  // pages, reads empty rather than 0.
  EXPECT_EQ(stats(file()), QStringList({"0", "2", "0", QString()}));

  // Page 101 (size 100) belongs to the file itself, and pages 102 (10) and 103 (20) to document 2.
  // That gives FILECOUNT 1, FILECHILDCOUNT 2, FILECHILDSIZE 10 + 20 = 30, and a FILESIZE of 100
  // from the file's own page only.
  exec(AddImage(101, 1, 100) + AddImage(102, 2, 10) + AddImage(103, 2, 20, 2));
  EXPECT_EQ(stats(file()), QStringList({"1", "2", "2", "30"}));
  EXPECT_EQ(count("select FILESIZE from KATALOG where GUID=" + KeyLiteral(1) + ";"), 100);

  // A page replaced by a bigger file, a page renumbered, a page deleted.
  exec(Bind(sql::ImageReplace(), {{"GUID", G(103)}, {"ID_TYPE", "1"}, {"FILESIZE", "50"}}) +
       Bind("update IMAGES set NOM=:NOM where GUID=CHAR_TO_UUID(:GUID)",
            {{"GUID", G(102)}, {"NOM", "3"}}));
  // Page 103 grew from 20 to 50, so FILECHILDSIZE becomes 10 + 50 = 60. Renumbering page 102
  // changes no figure.
  EXPECT_EQ(stats(file()), QStringList({"1", "2", "2", "60"}));
  exec(Bind(sql::ImageDelete(), {{"GUID", G(102)}}));
  // Deleting page 102 leaves one document page of size 50, and document 2's own FILECOUNT drops to
  // 1.
  EXPECT_EQ(stats(file()), QStringList({"1", "2", "1", "50"}));
  EXPECT_EQ(count("select FILECOUNT from KATALOG where GUID=" + KeyLiteral(2) + ";"), 1);

  // A document moved to another file takes its pages along.
  exec(Bind(sql::DocumentUpdate(), {{"OLD_GUID", G(2)}, {"GUID_PARENT", G(9)}, {"KTYPE", "1"}}));
  EXPECT_EQ(stats(file()), QStringList({"1", "1", "0", QString()}));
  const IsqlRow other = exec(Bind(sql::FileRefresh(), {{"OLD_GUID", G(9)}})).rows.value(0);
  EXPECT_EQ(stats(other), QStringList({"0", "1", "1", "50"}));
}

TEST_F(SchemaTest, RecalculationGivesTheFiguresTheTriggersKeep) {
  // The figures are built up by the triggers, including one page delete and one document delete.
  // Five records remain: files 1 and 4, documents 2 and 5, and card 6.
  exec(AddFile(1, "1") + AddDocument(2, 1) + AddDocument(3, 1) + AddImage(101, 1, 100) +
       AddImage(102, 2, 10) + AddImage(103, 2, 20, 2) + AddFile(4, "2") + AddDocument(5, 4) +
       AddCard(6, {{"FNOM", "1"}}) + AddImage(106, 6, 7) + AddImage(107, 6, 8, 2) +
       Bind(sql::ImageDelete(), {{"GUID", G(101)}}) +
       Bind(sql::RecordDelete(), {{"OLD_GUID", G(3)}}));
  const QStringList kept = Statistics(db_);
  ASSERT_EQ(kept.size(), 5);

  // Recalculating from the same rows must reproduce exactly what the triggers kept.
  exec(sql::RecalcStatistics());
  EXPECT_EQ(Statistics(db_), kept);

  // Figures spoiled by hand are put right by the recalculation.
  exec(
      "update KATALOG set FILECOUNT=99, FILESIZE=99, CHILDCOUNT=99, FILECHILDCOUNT=99, "
      "FILECHILDSIZE=99;");
  exec(sql::RecalcStatistics());
  EXPECT_EQ(Statistics(db_), kept);
}

TEST_F(SchemaTest, RowsMayArriveBeforeWhatTheyReferTo) {
  // Upgrades copy rows as they come, orphans included; a record inserted after its pages
  // and documents starts with their figures.
  exec(AddImage(101, 1, 10) + AddImage(102, 2, 20) + AddDocument(2, 1));
  // Once inserted, file 1 must pick up its figures: its own page 101 (FILECOUNT 1), document 2
  // (CHILDCOUNT 1) and that document's page 102 (FILECHILDCOUNT 1, size 20).
  exec(AddFile(1, "1"));
  const IsqlRow file = exec(Bind(sql::FileRefresh(), {{"OLD_GUID", G(1)}})).rows.value(0);
  EXPECT_EQ(file.value("FILECOUNT"), "1");
  EXPECT_EQ(file.value("CHILDCOUNT"), "1");
  EXPECT_EQ(file.value("FILECHILDCOUNT"), "1");
  EXPECT_EQ(file.value("FILECHILDSIZE"), "20");
  exec(AddImage(109, 77, 5));  // an image of no record is accepted
  EXPECT_EQ(count("select count(*) from IMAGES;"), 3);
}

TEST_F(SchemaTest, DeletingABookEntryClearsItsReferences) {
  // The six columns that refer to book entries.
  const QStringList columns = {"GLANGUAGE", "GPODLINNOST", "GIZO",
                               "GKODFOTO",  "GMESTO",      "GSOHRANNOST"};
  // File 1 points at entry 50 in all six columns. File 2 points at entry 50 only through GLANGUAGE
  // and at entry 51 through GIZO.
  QMap<QString, QString> everywhere = {{"GUID", G(1)}, {"KTYPE", "-4"}};
  for (const QString& c : columns) everywhere.insert(c, G(50));
  exec("INSERT INTO KSPRAV( GUID, KOD, TEXT ) VALUES( " + KeyLiteral(50) + ", 1, 'немецкий' );" +
       "INSERT INTO KSPRAV( GUID, KOD, TEXT ) VALUES( " + KeyLiteral(51) + ", 3, 'гравюра' );" +
       Bind(sql::FileInsert(), everywhere) +
       Bind(sql::FileInsert(),
            {{"GUID", G(2)}, {"KTYPE", "-4"}, {"GLANGUAGE", G(50)}, {"GIZO", G(51)}}));

  // Deleting entry 50 must set every reference to it to NULL, leave the reference to 51 in place
  // and delete no record; both files remain.
  exec(Bind(sql::BookDelete(), {{"OLD_GUID", G(50)}}));
  const IsqlRow first = exec(Bind(sql::FileRefresh(), {{"OLD_GUID", G(1)}})).rows.value(0);
  const IsqlRow second = exec(Bind(sql::FileRefresh(), {{"OLD_GUID", G(2)}})).rows.value(0);
  for (const QString& c : columns) EXPECT_TRUE(first.isNull(c)) << c.toStdString();
  EXPECT_TRUE(second.isNull("GLANGUAGE"));
  EXPECT_EQ(second.value("GIZO"), Key(51));
  EXPECT_EQ(count("select count(*) from KATALOG;"), 2);
}

TEST_F(SchemaTest, SpravGuidFindsOrAddsTheEntry) {
  // The first call adds an entry with KOD 2 and returns its GUID as text. Its 36 characters match
  // the standard textual form of a UUID.
  const QString added =
      db_.scalar("select TRIM(UUID_TO_CHAR(GUID)) from getspravguid(2, 'Подлинник');");
  EXPECT_EQ(added.size(), 36);
  // The same KOD and text must return the same entry, while a different KOD with the same text
  // must get an entry of its own.
  EXPECT_EQ(db_.scalar("select TRIM(UUID_TO_CHAR(GUID)) from getspravguid(2, 'Подлинник');"),
            added);
  EXPECT_NE(db_.scalar("select TRIM(UUID_TO_CHAR(GUID)) from getspravguid(1, 'Подлинник');"),
            added);
  EXPECT_EQ(db_.scalar("select KOD from KSPRAV where GUID=CHAR_TO_UUID('" + added + "');"), "2");

  // No text, no entry.
  const IsqlResult empty = exec(
      "select GUID from getspravguid(3, '');"
      "select GUID from getspravguid(3, NULL);");
  ASSERT_EQ(empty.rows.size(), 2);
  EXPECT_TRUE(empty.rows[0].isNull("GUID"));
  EXPECT_TRUE(empty.rows[1].isNull("GUID"));
  EXPECT_EQ(count("select count(*) from KSPRAV;"), 2);
}

TEST_F(SchemaTest, ExchangeWritesRecordsWithBookTexts) {
  // PODLINNOST and LANGUAGE are passed as texts rather than keys. NAME carries spaces on both
  // sides.
  const QMap<QString, QString> record = {{"GUID", G(1)},
                                         {"KTYPE", "-1"},
                                         {"DNOM", "8"},
                                         {"NAME", Text(" Заголовок ")},
                                         {"PODLINNOST", Text("Копия")},
                                         {"LANGUAGE", "NULL"}};
  exec(Bind(sql::ExchangeRecordWrite(), record));
  exec(Bind(sql::ExchangeRecordWrite(), record));  // the same key again updates the row

  // One record and one book entry: the second write updated the row and reused the KOD 2 entry
  // made for 'Копия', instead of adding another.
  EXPECT_EQ(count("select count(*) from KATALOG;"), 1);
  EXPECT_EQ(count("select count(*) from KSPRAV;"), 1);
  // The join through KOD 2 shows the text was stored as a book entry referenced from GPODLINNOST.
  // The NULL LANGUAGE leaves GLANGUAGE NULL, and NAME comes back with its spaces trimmed.
  const IsqlRow row = exec(
                          "select k.TEXT, f.GLANGUAGE, cast(f.NAME as varchar(20)) as NAME from "
                          "KATALOG f join KSPRAV k on k.GUID=f.GPODLINNOST and k.KOD=2;")
                          .rows.value(0);
  EXPECT_EQ(row.value("TEXT"), "Копия");
  EXPECT_TRUE(row.isNull("GLANGUAGE"));
  EXPECT_EQ(row.value("NAME"), "Заголовок");
}

TEST_F(SchemaTest, AnotherLoginCanWorkWithTheFile) {
  // A second runner opens the same database under the ARCHIVIST login.
  IsqlRunner other(db_.database(), QStringLiteral("ARCHIVIST"));
  EXPECT_EQ(other.scalar("select gen_id(version, 0) from rdb$database;"), "10");
  // A single script inserts, calls getspravguid, empties TEMPFONDS and deletes file 1. r.ok fails
  // if any of these is refused for this login.
  const IsqlResult r = other.run(
      AddFile(1, "1") + AddDocument(2, 1) + AddImage(101, 2, 10) + AddCard(3, {{"FNOM", "1"}}) +
      "select GUID from getspravguid(5, 'Москва');" + "delete from TEMPFONDS;" +
      Bind(sql::RecordDelete(), {{"OLD_GUID", G(1)}}) + "select count(*) as N from IMAGES;");
  ASSERT_TRUE(r.ok) << r.errors.toStdString();
  // Deleting file 1 removed document 2 and its page 101, so N is 0. Read through the fixture's own
  // runner, card 3 is the only record left.
  EXPECT_EQ(r.column("N"), QStringList({"0"}));
  EXPECT_EQ(count("select count(*) from KATALOG;"), 1);
}

}  // namespace
}  // namespace kelpo::test
