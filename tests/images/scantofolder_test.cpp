// Scans stored the full system's way: the file in the archive's network image folder, the
// server's IMAGES row and the thumbnail, through a small stand-in for the full system's strip.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QImage>
#include <QTemporaryDir>

#include "images/scandialogu.h"
#include "images/scantofolder.h"
#include "platform/imaging/imageview.h"
#include "support/scripteddialogs.h"
#include "support/serverdatabase.h"

namespace kelpo {
namespace {

const QString kFolder = "11111111-2222-4333-8444-555555555555";
const QString kRecord = "22222222-3333-4444-8555-666666666666";
const QString kPage = "33333333-4444-4555-8666-777777777777";
const QString kUser = "0A1B2C3D-0000-4000-8000-000000000001";

// The least of the full system's image strip that storing a scan calls.
class TestOwner : public TNetImagesOwner {
 public:
  std::vector<TNetFolder> folders;
  QString key = "Д12";
  int posts = 0;
  int refreshes = 0;
  // The owner serves one folder whose local path points into the test's temporary directory.
  const std::vector<TNetFolder>& NetFolders() const override { return folders; }
  QString FolderGuid() const override { return kFolder; }
  QString RecordKey() const override { return key; }
  QString ParentGuid() const override { return kRecord; }
  void PostParent() override { ++posts; }
  int RecordKind() const override { return 2; }
  // These values appear in the stored row as NOM 4 and KOD 2.
  int NextPageNumber() const override { return 4; }
  void Refresh() override { ++refreshes; }
};

class ScanToFolderTest : public test::ServerDatabaseTest {
 protected:
  void SetUp() override {
    ServerDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    UserGuid = kUser;
    TNetFolder folder;
    folder.Guid = kFolder;
    folder.IDA = 1;
    folder.NetPath = "//[SERVER]/pages/";
    // The file is written under the local path, so the test reads it there.
    folder.LocalPath = images.path() + "/";
    owner.folders = {folder};
    page = QImage(300, 150, QImage::Format_RGB32);
    page.fill(Qt::darkCyan);
  }
  QString row(const QString& columns) {
    return Scalar("select " + columns + " from IMAGES where GUID=CHAR_TO_UUID('" + kPage + "')");
  }

  QTemporaryDir images;
  TestOwner owner;
  QImage page;
};

TEST_F(ScanToFolderTest, FileRowAndThumbnail) {
  // The file lands in a folder named after the record key, named by the page GUID with .JPG.
  ASSERT_TRUE(SaveScanToFolder(owner, page, kPage, 0, 1));
  const QString file = images.path() + "/Д12/" + kPage + ".JPG";
  ASSERT_TRUE(QFile::exists(file));
  QImage back(file);
  EXPECT_EQ(back.size(), QSize(300, 150));
  EXPECT_EQ(row("IDA||'/'||TRIM(UUID_TO_CHAR(GUID_FOLDER))||'/'||TRIM(UUID_TO_CHAR(GUID_REC))"),
            "1/" + kFolder + "/" + kRecord);
  EXPECT_EQ(row("ID_TYPE||'/'||FILESIZE||'/'||WIDTH||'/'||HEIGHT||'/'||NOM||'/'||KOD"),
            QStringLiteral("1/%1/300/150/4/2").arg(QFileInfo(file).size()));
  EXPECT_EQ(row("TRIM(UUID_TO_CHAR(GUID_IUSER))||TRIM(UUID_TO_CHAR(GUID_UUSER))"), kUser + kUser);
  EXPECT_EQ(owner.posts, 1);
  EXPECT_EQ(owner.refreshes, 1);

  const QByteArray small = test::ServerDatabaseTest::Scalar(dm->ibaseSmall, "select count(*) from IMAGES where GUID=CHAR_TO_UUID('" + kPage + "')").toUtf8();
  EXPECT_EQ(small, "1");
  db::Transaction tr(dm->ibaseSmall, db::Transaction::ReadOptions());
  db::Query q(dm->ibaseSmall, &tr);
  q.SetSQL("select SMALL from IMAGES");
  q.ExecQuery();
  ASSERT_FALSE(q.Eof());
  // The thumbnail in the separate small database scales 300x150 down to 100x50.
  EXPECT_EQ(QImage::fromData(q.Fields(0).AsBytes()).size(), QSize(100, 50));

  // A zero type returns false without writing and shows no message.
  EXPECT_FALSE(SaveScanToFolder(owner, page, kPage, 0, 0)) << "type 0 stores nothing";
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

TEST_F(ScanToFolderTest, AFailedServerRowLeavesNeitherFileNorThumbnail) {
  // The page GUID is already taken, so inserting the server row throws DbError.
  Exec("insert into IMAGES (GUID, IDA) values (CHAR_TO_UUID('" + kPage + "'), 1)");  // the key is taken
  EXPECT_THROW(SaveScanToFolder(owner, page, kPage, 0, 1), db::DbError);
  // The row is written before the file and the thumbnail, or both are removed on failure; either
  // way none is left.
  EXPECT_TRUE(QDir(images.path() + "/Д12").entryList(QDir::Files).isEmpty());
  EXPECT_EQ(Scalar(dm->ibaseSmall, "select count(*) from IMAGES"), "0");
  EXPECT_EQ(owner.refreshes, 0);
}

TEST_F(ScanToFolderTest, ScanDialogOfTheFullSystemStoresInTheFolder) {
  TScanDialogForm dialog(nullptr);
  dialog.NetOwner = &owner;
  dialog.ImageEnView1->SetImage(page);
  dialog.cxButton1->setEnabled(true);
  dialog.cxButton1->click();
  EXPECT_FALSE(dialog.cxButton1->isEnabled());
  const QStringList files = QDir(images.path() + "/Д12").entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(Scalar("select list(TRIM(UUID_TO_CHAR(GUID))||'.JPG') from IMAGES"), files[0]);
  EXPECT_EQ(owner.refreshes, 1);
}

TEST_F(ScanToFolderTest, NumberWithSeparatorsStaysInsideTheFolder) {
  const std::pair<QString, QString> cases[] = {
      {"12/3", "12_3"}, {"../../etc", "_.._etc"}, {"..", "_"}, {"a:b*?", "a_b__"}, {"", "_"}};
  int nom = 1;
  for (const auto& [key, folder] : cases) {
    owner.key = key;
    // The page number is padded to 12 digits to give each pass its own GUID.
    const QString guid = QStringLiteral("33333333-4444-4555-8666-%1").arg(nom, 12, 10, QLatin1Char('0'));
    ASSERT_TRUE(SaveScanToFolder(owner, page, guid, nom++, 1)) << key.toStdString();
    EXPECT_TRUE(QFile::exists(images.path() + "/" + folder + "/" + guid + ".JPG")) << key.toStdString();
  }
  // 300 two-byte letters are 600 UTF-8 bytes; the name part is cut to 200 bytes.
  EXPECT_EQ(SafeNamePart(QString(300, QChar(u'я'))).toUtf8().size(), 200);
  QDir parent(images.path() + "/..");
  EXPECT_FALSE(QFile::exists(parent.filePath("etc")));
}

TEST_F(ScanToFolderTest, ExistingFileIsNotReplaced) {
  ASSERT_TRUE(QDir().mkpath(images.path() + "/Д12"));
  const QString file = images.path() + "/Д12/" + kPage + ".JPG";
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("earlier page");
  f.close();
  // An existing file with the same name is kept: the save returns false, shows one "уже
  // существует" message and adds no row and no refresh.
  EXPECT_FALSE(SaveScanToFolder(owner, page, kPage, 1, 1));
  EXPECT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(test::TestDialogs().anyContains("уже существует"));
  QFile again(file);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), "earlier page");
  EXPECT_EQ(row("count(*)"), "0");
  EXPECT_EQ(owner.refreshes, 0);
}

}  // namespace
}  // namespace kelpo
