// The schema upgrade: each copy step on a file of its version, the chain through OpenLocalBase,
// and what happens to the files when a step fails or was interrupted.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "common/programfolder.h"
#include "data/dmfixture.h"
#include "data/oldfiles.h"
#include "data/upgradefiles.h"
#include "support/scripteddialogs.h"
#include "support/testpaths.h"

namespace kelpo::test {
namespace {

class UpgradeTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    SetProgramFolder(BuiltProgramFolder());
  }
  void TearDown() override {
    TUpgradeFiles::FreeSpace = saved_;
    TUpgradeFiles::ForceRenameFallback = false;
    SetProgramFolder(QString());
    DataModuleTest::TearDown();
  }

  QString Path(const QString& name = QStringLiteral("a.fdb")) const { return dir_.filePath(name); }

  // Runs the one step from version `from` on the file, as the chain does.
  bool Step(int from, const QString& path) {
    // Step opens the main connection on the file with the UTF8 character set before running the
    // step, because the step is handed only the path. The entry it runs sits `from` minus
    // kOldestUpgradableVersion places into UpgradeSteps, so the table holds one step per version
    // starting at the oldest upgradable one.
    dm_->ibase.SetDatabaseName(path);
    dm_->ibase.SetCharSet(QStringLiteral("UTF8"));
    dm_->ibase.Open();
    return dm_->UpgradeSteps[static_cast<size_t>(from - kOldestUpgradableVersion)](path);
  }

  // One row by its key, read from the file as it is now.
  QVariantMap Row(const QString& path, const QString& table, int key, const QString& columns) {
    // Row reads one row by key. It puts Guid(key) into CHAR_TO_UUID and reports a non-fatal
    // failure naming the table and key unless exactly one row comes back. When no row is found,
    // rows.value(0) gives an empty map, so the caller's checks see invalid variants instead of
    // indexing out of range.
    const auto rows = ReadRows(path, QStringLiteral("select %1 from %2 where GUID = CHAR_TO_UUID('%3')")
                                         .arg(columns, table, Guid(key)));
    EXPECT_EQ(rows.size(), 1) << table.toStdString() << " " << key;
    return rows.value(0);
  }

  QStringList FilesInFolder() const {
    // Hidden files are listed too, so a leftover temporary file shows up in the comparison. The
    // sort lets the result be compared with a literal list in alphabetical order.
    QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
  }

  // Captured when the fixture is built, before any test replaces the free-space probe, so TearDown
  // can put the real one back.
  std::function<qint64(const QString&)> saved_ = TUpgradeFiles::FreeSpace;
};

// The rows every old file of the tests has, written as versions 4 to 8 hold them.
void WriteOldRows(OldFile& f, int version, const QVariant& ind) {
  f.Write(QStringLiteral("KSPRAV"), {{"GUID", Guid(1)}, {"KOD", 1}, {"TEXT", QStringLiteral("Русский ё №")}});
  // The NAME of 250 copies of U+0451 fills a long column with two-byte UTF-8 characters. KOLLIST
  // is NULL, PRIM is empty and DATASORT carries both a date and a time.
  f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(10)},
                                      {"KTYPE", -1},
                                      {"NOMER", 12},
                                      {"LITER", QStringLiteral("а")},
                                      {"NAME", QString(250, QChar(0x0451))},
                                      {"KOLLIST", QVariant()},
                                      {"GLANGUAGE", Guid(1)},
                                      {"IND", ind},
                                      {"PRIM", QString()},
                                      {"DATASORT", QDateTime(QDate(2020, 1, 2), QTime(3, 4))}});
  // LITER "а" and COMMENT "-7" are the inputs that the step to version 9 joins into LISTS "а-7".
  f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(11)},
                                      {"KTYPE", 1},
                                      {"GUID_PARENT", Guid(10)},
                                      {"NOMER", 3},
                                      {"LITER", QStringLiteral("а")},
                                      {"COMMENT", QStringLiteral("-7")},
                                      {"NAME", QStringLiteral("Письмо № 1")}});
  // Empty LITER and COMMENT: the document number reads back as 0, LITER as NULL, and after the
  // step to 9 LISTS stays NULL.
  f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(12)},
                                      {"KTYPE", 2},
                                      {"GUID_PARENT", Guid(10)},
                                      {"LITER", QString()},
                                      {"COMMENT", QString()}});
  // A card's cipher in CODE. The step to 9 moves it to KCODE and leaves CODE NULL.
  f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(13)}, {"KTYPE", 0}, {"CODE", QStringLiteral("Ф. 5, оп. ё")}});
  // NOM and FILESIZE are NULL. NOM comes back as 0 while FILESIZE stays NULL. The empty
  // SMALL_IMAGE must stay an empty, non-NULL blob.
  f.Write(QStringLiteral("IMAGES"), {{"GUID", Guid(20)},
                                     {"GUID_REC", Guid(10)},
                                     {"ID_TYPE", 1},
                                     {"NOM", QVariant()},
                                     {"FILESIZE", QVariant()},
                                     {"ORIGINAL_IMAGE", Incompressible(70000, version)},
                                     {"SMALL_IMAGE", QByteArray("")},
                                     {"ANNO", QString()}});
  // The second page carries every numeric column and an empty ORIGINAL_IMAGE, and its caption is
  // non-ASCII text.
  f.Write(QStringLiteral("IMAGES"), {{"GUID", Guid(21)},
                                     {"GUID_REC", Guid(11)},
                                     {"ID_TYPE", 5},
                                     {"NOM", 2},
                                     {"FILESIZE", 70000},
                                     {"HEIGHT", 10},
                                     {"WIDTH", 20},
                                     {"ORIGINAL_IMAGE", QByteArray("")},
                                     {"ANNO", QStringLiteral("подпись ё")}});
}

// What every copy step from 4 to 9 keeps: keys, references, texts, pages byte for byte.
void ExpectCommonRows(UpgradeTest* t, const QString& path, int version) {
  (void)t;
  const auto book = ReadRows(path, QStringLiteral("select TRIM(UUID_TO_CHAR(GUID)) as G, KOD, TEXT from KSPRAV"));
  ASSERT_EQ(book.size(), 1);
  EXPECT_EQ(book[0]["G"].toString(), Guid(1));
  EXPECT_EQ(book[0]["TEXT"].toString(), QStringLiteral("Русский ё №"));

  const auto file = ReadRows(path, QStringLiteral("select KOLLIST, NAME, PRIM, DATASORT, "
                                                  "TRIM(UUID_TO_CHAR(GLANGUAGE)) as L from KATALOG where "
                                                  "GUID = CHAR_TO_UUID('%1')").arg(Guid(10)));
  ASSERT_EQ(file.size(), 1);
  // toInt gives 0 for NULL as well, so the isValid check on the next line is what proves the step
  // turned the NULL KOLLIST into 0.
  EXPECT_EQ(file[0]["KOLLIST"].toInt(), 0);
  EXPECT_TRUE(file[0]["KOLLIST"].isValid());
  EXPECT_EQ(file[0]["NAME"].toString(), QString(250, QChar(0x0451)));
  EXPECT_FALSE(file[0]["PRIM"].isValid());  // empty text: NULL
  EXPECT_EQ(file[0]["DATASORT"].toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4)));
  EXPECT_EQ(file[0]["L"].toString(), Guid(1));

  const auto doc = ReadRows(path, QStringLiteral("select TRIM(UUID_TO_CHAR(GUID_PARENT)) as P, NAME, COMMENT, "
                                                 "DATASORT from KATALOG where GUID = CHAR_TO_UUID('%1')")
                                      .arg(Guid(11)));
  ASSERT_EQ(doc.size(), 1);
  EXPECT_EQ(doc[0]["P"].toString(), Guid(10));
  EXPECT_EQ(doc[0]["NAME"].toString(), QStringLiteral("Письмо № 1"));
  EXPECT_EQ(doc[0]["COMMENT"].toString(), QStringLiteral("-7"));
  // Document 11 was written with no DATASORT, so it must stay NULL rather than take a default.
  EXPECT_FALSE(doc[0]["DATASORT"].isValid());

  const auto pages = ReadRows(path, QStringLiteral("select TRIM(UUID_TO_CHAR(GUID_REC)) as R, ID_TYPE, NOM, FILESIZE, "
                                                   "HEIGHT, WIDTH, ANNO, ORIGINAL_IMAGE, SMALL_IMAGE from IMAGES "
                                                   "order by GUID"));
  ASSERT_EQ(pages.size(), 2);
  // The rows are ordered by GUID, which relies on Guid(20) sorting before Guid(21), so pages[0] is
  // the page of file 10.
  EXPECT_EQ(pages[0]["R"].toString(), Guid(10));
  EXPECT_EQ(pages[0]["NOM"].toInt(), 0);
  EXPECT_TRUE(pages[0]["NOM"].isValid());
  EXPECT_FALSE(pages[0]["FILESIZE"].isValid());
  // Incompressible is called with the same length and version as in WriteOldRows, so this is a
  // byte-for-byte comparison of the 70000-byte blob.
  EXPECT_EQ(pages[0]["ORIGINAL_IMAGE"].toByteArray(), Incompressible(70000, version));
  EXPECT_TRUE(pages[0]["SMALL_IMAGE"].isValid());
  EXPECT_TRUE(pages[0]["SMALL_IMAGE"].toByteArray().isEmpty());
  EXPECT_EQ(pages[1]["ID_TYPE"].toInt(), 5);
  EXPECT_EQ(pages[1]["NOM"].toInt(), 2);
  EXPECT_EQ(pages[1]["FILESIZE"].toInt(), 70000);
  EXPECT_EQ(pages[1]["HEIGHT"].toInt(), 10);
  EXPECT_EQ(pages[1]["WIDTH"].toInt(), 20);
  EXPECT_TRUE(pages[1]["ORIGINAL_IMAGE"].toByteArray().isEmpty());
  EXPECT_EQ(pages[1]["ANNO"].toString(), QStringLiteral("подпись ё"));
}

// One parameterised copy step. `name` becomes the test's suffix through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct CopyCase {
  const char* name;
  int from;
  QVariant ind;          // IND written to the old file
  QVariant expectedInd;  // IND of the file after the step
};

class CopyStepCase : public UpgradeTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyStepCase, CarriesEveryRowByTheRules) {
  const CopyCase& c = GetParam();
  const QString path = Path();
  {
    // The OldFile lives in its own scope so that it is destroyed before Step opens the same file.
    OldFile f(path, c.from);
    WriteOldRows(f, c.from, c.ind);
  }
  // The shown dialog texts are joined into the failure message so a failing step says why.
  ASSERT_TRUE(Step(c.from, path)) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(VersionOf(path), c.from + 1);
  // The step keeps the old file beside the new one as ~<from>~a.fdb, still at version `from`,
  // while a.fdb moves up by one.
  EXPECT_EQ(VersionOf(Path(QStringLiteral("~%1~a.fdb").arg(c.from))), c.from);
  // Exactly a.fdb, job.fdb and the kept old copy remain, with no other temporaries. job.fdb is
  // expected here on every case.
  EXPECT_EQ(FilesInFolder(), (QStringList{QStringLiteral("a.fdb"), QStringLiteral("job.fdb"),
                                          QStringLiteral("~%1~a.fdb").arg(c.from)}));
  EXPECT_TRUE(dm_->ibase.Connected());
  EXPECT_EQ(dm_->ibase.CharSet(), QStringLiteral("UTF8"));
  EXPECT_FALSE(dm_->cibase.Connected());
  ExpectCommonRows(this, path, c.from);

  const QVariant ind = ReadRows(path, QStringLiteral("select IND from KATALOG where GUID = CHAR_TO_UUID('%1')")
                                          .arg(Guid(10)))
                           .value(0)
                           .value(QStringLiteral("IND"));
  // Validity and text are compared apart because the old IND may be an int and the new one text.
  // For example, From6Ind25BecomesText writes 25 and expects "25", From6IndZeroBecomesEmpty turns
  // 0 into "", and From4IndNull turns NULL into 0, whose toString is "0".
  EXPECT_EQ(ind.isValid(), c.expectedInd.isValid());
  EXPECT_EQ(ind.toString(), c.expectedInd.toString());

  // Steps from versions before 8 keep NOMER, LITER and CODE. Document 12, written with no NOMER
  // and an empty LITER, reads 0 and NULL.
  if (c.from < 8) {
    const QVariantMap doc = Row(path, QStringLiteral("KATALOG"), 11, QStringLiteral("NOMER, LITER"));
    EXPECT_EQ(doc["NOMER"].toInt(), 3);
    EXPECT_EQ(doc["LITER"].toString(), QStringLiteral("а"));
    const QVariantMap empty = Row(path, QStringLiteral("KATALOG"), 12, QStringLiteral("NOMER, LITER"));
    EXPECT_EQ(empty["NOMER"].toInt(), 0);
    EXPECT_FALSE(empty["LITER"].isValid());
    EXPECT_EQ(Row(path, QStringLiteral("KATALOG"), 13, QStringLiteral("CODE"))["CODE"].toString(),
              QStringLiteral("Ф. 5, оп. ё"));
  } else {
    // Version 9: numbers and letters of files and documents apart, the card's cipher as typed.
    const QString cols = QStringLiteral("KCODE, CODE, DNOM, DLITER, LNOM, LISTS, COMMENT");
    // For the file, NOMER 12 and LITER "а" go to DNOM and DLITER, and LNOM becomes 0, not NULL,
    // while LISTS stays NULL.
    const QVariantMap file = Row(path, QStringLiteral("KATALOG"), 10, cols);
    EXPECT_EQ(file["DNOM"].toInt(), 12);
    EXPECT_EQ(file["DLITER"].toString(), QStringLiteral("а"));
    EXPECT_EQ(file["LNOM"].toInt(), 0);
    EXPECT_TRUE(file["LNOM"].isValid());
    EXPECT_FALSE(file["LISTS"].isValid());
    // For the document, NOMER 3 goes to LNOM, LITER "а" plus COMMENT "-7" make LISTS "а-7", and
    // COMMENT itself is kept.
    const QVariantMap doc = Row(path, QStringLiteral("KATALOG"), 11, cols);
    EXPECT_EQ(doc["LNOM"].toInt(), 3);
    EXPECT_EQ(doc["LISTS"].toString(), QStringLiteral("а-7"));
    EXPECT_EQ(doc["DNOM"].toInt(), 0);
    EXPECT_TRUE(doc["DNOM"].isValid());
    EXPECT_FALSE(doc["DLITER"].isValid());
    EXPECT_EQ(doc["COMMENT"].toString(), QStringLiteral("-7"));
    EXPECT_FALSE(Row(path, QStringLiteral("KATALOG"), 12, cols)["LISTS"].isValid());
    // For the card, CODE moves to KCODE and the number columns stay NULL.
    const QVariantMap card = Row(path, QStringLiteral("KATALOG"), 13, cols);
    EXPECT_EQ(card["KCODE"].toString(), QStringLiteral("Ф. 5, оп. ё"));
    EXPECT_FALSE(card["CODE"].isValid());
    EXPECT_FALSE(card["DNOM"].isValid());
    EXPECT_FALSE(card["LNOM"].isValid());
  }
}

// One case per source version. Version 6 has three cases because its IND rules differ for 0, 25
// and NULL.
INSTANTIATE_TEST_SUITE_P(
    Steps, CopyStepCase,
    ::testing::Values(CopyCase{"From4IndNull", 4, QVariant(), QVariant(0)},
                      CopyCase{"From5Ind25", 5, QVariant(25), QVariant(25)},
                      CopyCase{"From6IndZeroBecomesEmpty", 6, QVariant(0), QVariant(QString(""))},
                      CopyCase{"From6Ind25BecomesText", 6, QVariant(25), QVariant(QStringLiteral("25"))},
                      CopyCase{"From6IndNullStaysNull", 6, QVariant(), QVariant()},
                      CopyCase{"From7IndTextZero", 7, QVariant(QStringLiteral("0")), QVariant(QString(""))},
                      CopyCase{"From8", 8, QVariant(QStringLiteral("17")), QVariant(QStringLiteral("17"))}),
    [](const auto& info) { return std::string(info.param.name); });

// Version 9 file: file 10 loses its fond columns but keeps its own numbers, cipher and IND.
// Document 11 loses USERIM. Card 12 keeps every fond column, and the database fills CODE. Card 13,
// which has no numbers, gets 0s and takes its KCODE text as CODE.
TEST_F(UpgradeTest, FromVersion9OnlyCardsKeepTheirFondAndTheDatabaseDerivesTheCipher) {
  const QString path = Path();
  {
    OldFile f(path, 9);
    f.Write(QStringLiteral("KSPRAV"), {{"GUID", Guid(1)}, {"KOD", 6}, {"TEXT", QStringLiteral("хорошая ё")}});
    f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(10)},
                                        {"KTYPE", -5},
                                        {"FNOM", 12},
                                        {"FLITER", QStringLiteral("а")},
                                        {"DNOM", 7},
                                        {"DLITER", QStringLiteral("б")},
                                        {"GSOHRANNOST", Guid(1)},
                                        {"KCODE", QStringLiteral("старый")},
                                        {"IND", QStringLiteral("4-1")}});
    // USERIM on a document is written only to check that the step drops it.
    f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(11)},
                                        {"KTYPE", 5},
                                        {"GUID_PARENT", Guid(10)},
                                        {"LNOM", 3},
                                        {"LISTS", QStringLiteral("а-7")},
                                        {"USERIM", 1}});
    f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(12)},
                                        {"KTYPE", 0},
                                        {"FNOM", 4},
                                        {"FLITER", QStringLiteral("в")},
                                        {"USERIM", 1},
                                        {"ONOM", 2},
                                        {"OLITER", QStringLiteral("г")},
                                        {"BEGYEAR", 1950},
                                        {"ENDYEAR", 1960},
                                        {"DNOM", 9},
                                        {"KCODE", QStringLiteral("Ф. IV")}});
    // A card with only KCODE, used to check what the derived cipher becomes when there are no
    // numbers.
    f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(13)}, {"KTYPE", 0}, {"KCODE", QStringLiteral("без номеров")}});
    // The only page, pointing at card 12. The test expects FILECOUNT 1 on that card.
    f.Write(QStringLiteral("IMAGES"), {{"GUID", Guid(20)},
                                       {"GUID_REC", Guid(12)},
                                       {"ID_TYPE", 1},
                                       {"NOM", 1},
                                       {"FILESIZE", 3},
                                       {"ORIGINAL_IMAGE", QByteArray("abc")},
                                       {"ANNO", QStringLiteral("ё")}});
  }
  ASSERT_TRUE(Step(9, path)) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(VersionOf(path), 10);
  const QString cols = QStringLiteral("KTYPE, FNOM, FLITER, USERIM, ONOM, OLITER, BEGYEAR, ENDYEAR, DNOM, DLITER, "
                                      "LNOM, LISTS, KCODE, CODE, IND, TRIM(UUID_TO_CHAR(GSOHRANNOST)) as S, "
                                      "FILECOUNT");
  const QVariantMap file = Row(path, QStringLiteral("KATALOG"), 10, cols);
  EXPECT_FALSE(file["FNOM"].isValid());
  EXPECT_FALSE(file["FLITER"].isValid());
  EXPECT_EQ(file["DNOM"].toInt(), 7);
  EXPECT_EQ(file["DLITER"].toString(), QStringLiteral("б"));
  EXPECT_EQ(file["KCODE"].toString(), QStringLiteral("старый"));
  EXPECT_FALSE(file["CODE"].isValid());
  EXPECT_EQ(file["IND"].toString(), QStringLiteral("4-1"));
  EXPECT_EQ(file["S"].toString(), Guid(1));
  const QVariantMap doc = Row(path, QStringLiteral("KATALOG"), 11, cols);
  EXPECT_FALSE(doc["USERIM"].isValid());
  EXPECT_EQ(doc["LISTS"].toString(), QStringLiteral("а-7"));
  const QVariantMap card = Row(path, QStringLiteral("KATALOG"), 12, cols);
  EXPECT_EQ(card["FNOM"].toInt(), 4);
  EXPECT_EQ(card["FLITER"].toString(), QStringLiteral("в"));
  EXPECT_EQ(card["USERIM"].toInt(), 1);
  EXPECT_EQ(card["ONOM"].toInt(), 2);
  EXPECT_EQ(card["OLITER"].toString(), QStringLiteral("г"));
  EXPECT_EQ(card["BEGYEAR"].toInt(), 1950);
  EXPECT_EQ(card["ENDYEAR"].toInt(), 1960);
  // Only non-emptiness is checked, because the database derives the text of this cipher from the
  // card's numbers.
  EXPECT_FALSE(card["CODE"].toString().isEmpty());
  EXPECT_EQ(card["FILECOUNT"].toInt(), 1);
  const QVariantMap bare = Row(path, QStringLiteral("KATALOG"), 13, cols);
  EXPECT_EQ(bare["DNOM"].toInt(), 0);
  EXPECT_TRUE(bare["DNOM"].isValid());
  EXPECT_EQ(bare["FNOM"].toInt(), 0);
  EXPECT_TRUE(bare["FNOM"].isValid());
  // With no numbers, the derived CODE equals the old KCODE text.
  EXPECT_EQ(bare["CODE"].toString(), QStringLiteral("без номеров"));
  EXPECT_EQ(Row(path, QStringLiteral("IMAGES"), 20, QStringLiteral("ANNO"))["ANNO"].toString(), QStringLiteral("ё"));
}

}  // namespace
}  // namespace kelpo::test
