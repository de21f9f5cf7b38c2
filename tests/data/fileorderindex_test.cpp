// The indexes that serve the file list's order and its last number: in new files, in upgraded
// ones, and added to a file of the current version that lacks them; the statements read along
// them. The card list's order index of new files, over the stored card order columns.
#include <gtest/gtest.h>

#include <QFile>

#include "common/programfolder.h"
#include "data/dmfixture.h"
#include "data/fileorderindex.h"
#include "data/oldfiles.h"
#include "data/schema_sql.h"
#include "support/scripteddialogs.h"
#include "support/testpaths.h"

namespace kelpo::test {
namespace {

using sql::Text;

struct ListIndex {
  QString name;
  bool (*has)(db::Database&);
};
const ListIndex kListIndexes[] = {{kFileOrderIndex, HasFileOrderIndex}, {kLastNumberIndex, HasLastNumberIndex}};

bool FileHasIndex(const QString& path, const ListIndex& index) {
  db::Database d;
  d.SetDatabaseName(path);
  d.Open();
  const bool has = index.has(d);
  d.Close();
  return has;
}

TEST_F(DataModuleTest, NewFileHasTheListIndexes) {
  for (const ListIndex& index : kListIndexes) EXPECT_TRUE(FileHasIndex(JobPath(), index)) << index.name.toStdString();
}

TEST_F(DataModuleTest, OpeningAFileWithoutAListIndexAddsIt) {
  exec(QStringLiteral("DROP INDEX KATALOG_DNOM_DLITER;\nDROP INDEX KATALOG_DNOM_DESC;"));
  for (const ListIndex& index : kListIndexes) ASSERT_FALSE(FileHasIndex(JobPath(), index)) << index.name.toStdString();
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  for (const ListIndex& index : kListIndexes) EXPECT_TRUE(index.has(dm_->ibase)) << index.name.toStdString();
  EXPECT_TRUE(TestDialogs().shown.empty());
}

TEST_F(DataModuleTest, UpgradedFileHasTheListIndex) {
  SetProgramFolder(BuiltProgramFolder());  // the templates of the steps
  const QString path = dir_.filePath(QStringLiteral("v9.fdb"));
  ASSERT_TRUE(QFile::copy(BlankOfVersion(9), path));
  QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
  const bool opened = dm_->OpenLocalBase(path);
  SetProgramFolder(QString());
  ASSERT_TRUE(opened);
  EXPECT_EQ(VersionOf(path), kCurrentSchemaVersion);
  for (const ListIndex& index : kListIndexes) EXPECT_TRUE(index.has(dm_->ibase)) << index.name.toStdString();
}

TEST_F(DataModuleTest, FileListReadsInNumberOrderAlongTheIndex) {
  // Typed out of number order, letters included; cards and documents stay out of the list.
  exec(AddFileSql(1, "10", -1, Text("десять")) + AddFileSql(2, "2", -1, Text("два")) +
       AddFileSql(3, "3", -1, Text("три а"), Text("а")) + AddFileSql(4, "1", -1, Text("один")) +
       AddFileSql(5, "3", -1, Text("три")) + AddFileSql(6, "3", -1, Text("три б"), Text("б")) +
       AddCardSql(7, {{"FNOM", "1"}}) + AddDocumentSql(8, 2, 1, "1"));
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  QStringList names;
  for (dm_->Delo.First(); !dm_->Delo.Eof(); dm_->Delo.Next()) names << dm_->Delo.FieldByName("NAME").AsString();
  EXPECT_EQ(names, (QStringList{"один", "два", "три", "три а", "три б", "десять"}));

  const IsqlResult plan = db_.run(QStringLiteral("SET PLANONLY ON;\n") + dm_->Delo.SelectText() + QStringLiteral(";"));
  EXPECT_TRUE(plan.output.contains(QStringLiteral("ORDER ") + kFileOrderIndex)) << plan.output.toStdString()
                                                                               << plan.errors.toStdString();
  // "Добавить" reads the last number from the end of the descending index.
  const IsqlResult last =
      db_.run(QStringLiteral("SET PLANONLY ON;\nselect max(DNOM) from KATALOG where KTYPE<0;"));
  EXPECT_TRUE(last.output.contains(QStringLiteral("ORDER ") + kLastNumberIndex)) << last.output.toStdString();
}

// The card order keys are stored by the file itself on every insert and update, and the card
// list reads along its order index: cards with a fond and an inventory first, a whole file's card
// before the cards of its sheets.
TEST_F(DataModuleTest, CardListReadsInCipherOrderAlongItsIndex) {
  exec(AddCardSql(1, {{"FNOM", "2"}, {"ONOM", "1"}, {"DNOM", "5"}, {"LNOM", "3"}, {"NAME", Text("Ф2 Д5 Л3")}}) +
       AddCardSql(2, {{"FNOM", "2"}, {"ONOM", "1"}, {"DNOM", "5"}, {"NAME", Text("Ф2 Д5")}}) +
       AddCardSql(3, {{"FNOM", "0"}, {"ONOM", "1"}, {"DNOM", "1"}, {"NAME", Text("без фонда")}}) +
       AddCardSql(4, {{"FNOM", "1"}, {"ONOM", "0"}, {"DNOM", "1"}, {"NAME", Text("Ф1 без описи")}}) +
       AddCardSql(5, {{"FNOM", "1"}, {"ONOM", "2"}, {"DNOM", "9"}, {"NAME", Text("Ф1 Оп2")}}) +
       AddCardSql(6, {{"FNOM", "0"}, {"ONOM", "3"}, {"DNOM", "1"}, {"NAME", Text("получит фонд")}}));
  // An update recomputes the keys: this card gains a fond and moves up.
  exec(QStringLiteral("update KATALOG set FNOM = 3 where NAME = 'получит фонд';"));
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  QStringList names;
  for (dm_->Docs.First(); !dm_->Docs.Eof(); dm_->Docs.Next()) names << dm_->Docs.FieldByName("NAME").AsString();
  EXPECT_EQ(names, (QStringList{"Ф1 Оп2", "Ф1 без описи", "Ф2 Д5", "Ф2 Д5 Л3", "получит фонд", "без фонда"}));

  const IsqlResult plan = db_.run(QStringLiteral("SET PLANONLY ON;\n") + dm_->Docs.SelectText() + QStringLiteral(";"));
  EXPECT_TRUE(plan.output.contains(QStringLiteral("ORDER KATALOG_CARD_ORDER"))) << plan.output.toStdString()
                                                                               << plan.errors.toStdString();
}

}  // namespace
}  // namespace kelpo::test
