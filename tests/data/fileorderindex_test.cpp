// The index that serves the file list's order: in new files, in upgraded ones, and added to a
// file of the current version that lacks it; the list reads along it.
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

bool FileHasIndex(const QString& path) {
  db::Database d;
  d.SetDatabaseName(path);
  d.Open();
  const bool has = HasFileOrderIndex(d);
  d.Close();
  return has;
}

TEST_F(DataModuleTest, NewFileHasTheListIndex) { EXPECT_TRUE(FileHasIndex(JobPath())); }

TEST_F(DataModuleTest, OpeningAFileWithoutTheListIndexAddsIt) {
  exec(QStringLiteral("DROP INDEX KATALOG_DNOM_DLITER;"));
  ASSERT_FALSE(FileHasIndex(JobPath()));
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  EXPECT_TRUE(HasFileOrderIndex(dm_->ibase));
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
  EXPECT_TRUE(HasFileOrderIndex(dm_->ibase));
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
}

}  // namespace
}  // namespace kelpo::test
