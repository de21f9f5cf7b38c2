// The upgrade chain as the start page runs it (OpenLocalBase): from every old version to 10,
// the conversion of version 3, and the files left when a step fails or was cut short.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <cerrno>

#include "common/globprocs.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "data/dmfixture.h"
#include "data/oldfiles.h"
#include "data/upgradefiles.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/system/programend.h"
#include "platform/system/systemerror.h"
#include "support/scripteddialogs.h"
#include "support/testpaths.h"

namespace kelpo::test {
namespace {

const QString kAnnouncement =
    QStringLiteral("Внимание!\nБД имеет устаревший формат!\nСейчас будет произведено обновление БД до версии 10.");

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage DecodedJpeg(const QVariant& bytes) { return DecodeJpeg(bytes.toByteArray()); }

class ChainTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    SetProgramFolder(BuiltProgramFolder());
    // The upgrade notes its files in the user's settings: a settings file of this process's own.
    WinUserName = QStringLiteral("chain-test-%1").arg(QCoreApplication::applicationPid());
  }
  void TearDown() override {
    TUpgradeFiles::FreeSpace = savedFreeSpace_;
    TUpgradeFiles::ForceRenameFallback = false;
    QFile::remove(UserIniPath());
    SetProgramFolder(QString());
    DataModuleTest::TearDown();
  }

  QString Path(const QString& name = QStringLiteral("a.fdb")) const { return dir_.filePath(name); }

  // A program folder of the test's own whose templates are the built ones, without those
  // named in missing; its path.
  QString ProgramFolderWithout(const QStringList& missing) {
    const QString folder = dir_.filePath(QStringLiteral("program"));
    QDir().mkpath(folder + QStringLiteral("/Templates"));
    for (int v = 4; v <= 10; ++v) {
      const QString name = QStringLiteral("kelpo%1.fdb").arg(v);
      const QString target = folder + QStringLiteral("/Templates/") + name;
      QFile::remove(target);
      if (!missing.contains(name)) {
        EXPECT_TRUE(QFile::copy(BlankOfVersion(v), target));
      }
    }
    SetProgramFolder(folder);
    return folder;
  }

  // The database files in the test's folder (besides the fixture's own job file).
  QStringList Files() const {
    QStringList names = QDir(dir_.path()).entryList({QStringLiteral("*.fdb")}, QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("job.fdb"));
    names.sort();
    return names;
  }

  // Backups of a.fdb from version `from` up: "~from~a.fdb" ... "~9~a.fdb", each of its version.
  void ExpectBackupsFrom(int from) {
    for (int v = from; v < 10; ++v)
      EXPECT_EQ(VersionOf(Path(QStringLiteral("~%1~a.fdb").arg(v))), v) << v;
  }

  std::function<qint64(const QString&)> savedFreeSpace_ = TUpgradeFiles::FreeSpace;
};

class EveryVersion : public ChainTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryVersion, BlankFileOpensAsVersion10WithABackupPerStep) {
  const int version = GetParam();
  { OldFile f(Path(), version); }
  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Shown(), QStringList{kAnnouncement});
  EXPECT_TRUE(dm_->Docs.Active() && dm_->Delo.Active() && dm_->Docs1.Active());
  EXPECT_EQ(dm_->ibase.CharSet(), QStringLiteral("UTF8"));
  dm_->CloseBase();
  EXPECT_EQ(VersionOf(Path()), 10);
  ExpectBackupsFrom(version);
  EXPECT_EQ(Files().size(), 1 + 10 - version);
  EXPECT_EQ(ReadRows(Path(), QStringLiteral("select count(*) as N from KATALOG"))[0]["N"].toInt(), 0);
  // The copy was written without forced writes; the user's file has them again.
  EXPECT_EQ(ReadRows(Path(), QStringLiteral("select MON$FORCED_WRITES as W from MON$DATABASE"))[0]["W"].toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Versions, EveryVersion, ::testing::Range(3, 10));

// Another member of the installation's group must still write the upgraded file.
TEST_F(ChainTest, UpgradedFileAndItsBackupKeepTheGroupAndModeOfTheUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file a group this user is not in";
  const group* other = ::getgrnam("daemon");
  if (!other) GTEST_SKIP() << "the system has no group daemon";
  { OldFile f(Path(), 9); }
  const QByteArray path = QFile::encodeName(Path());
  ASSERT_EQ(::chown(path.constData(), uid_t(-1), other->gr_gid), 0);
  ASSERT_EQ(::chmod(path.constData(), 0660), 0);
  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  dm_->CloseBase();
  for (const QString& name : {QStringLiteral("a.fdb"), QStringLiteral("~9~a.fdb")}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path(name)).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, other->gr_gid) << name.toStdString();
    EXPECT_EQ(st.st_mode & 07777, 0660u) << name.toStdString();
  }
}

// Version 3: two kinds of file with documents, a card, rows of no known shape, pictures of
// every proportion and bytes that are no picture.
TEST_F(ChainTest, Version3FileBecomesVersion10WithKindsReferencesAndNewThumbnails) {
  const QByteArray broken("это не JPEG");
  {
    OldFile f(Path(), 3);
    f.Write(QStringLiteral("KATALOG"), {{"ID", 1},
                                        {"ID_PARENT", -1},
                                        {"NOMER", 5},
                                        {"LITER", QStringLiteral("а")},
                                        {"NAME", QStringLiteral("Дело ё №")},
                                        {"KOLLIST", QVariant()},
                                        {"LANGUAGE", QStringLiteral("русский")},
                                        {"PODLINNOST", QString()},
                                        {"IZO", QStringLiteral("русский")},
                                        {"IND", 7}});
    f.Write(QStringLiteral("KATALOG"),
            {{"ID", 2}, {"ID_PARENT", -2}, {"NOMER", 6}, {"KOLLIST", 3}, {"LANGUAGE", QStringLiteral("русский")}});
    f.Write(QStringLiteral("KATALOG"),
            {{"ID", 3}, {"ID_PARENT", 1}, {"NOMER", 2}, {"LITER", QStringLiteral("б")}, {"COMMENT", QStringLiteral("ё")}});
    f.Write(QStringLiteral("KATALOG"), {{"ID", 4}, {"ID_PARENT", 2}, {"NOMER", 1}});
    f.Write(QStringLiteral("KATALOG"), {{"ID", 5}, {"ID_PARENT", -3}, {"CODE", QStringLiteral("Ф. 1 № 2")}});
    f.Write(QStringLiteral("KATALOG"), {{"ID", 6}, {"ID_PARENT", 5}});  // below a card
    f.Write(QStringLiteral("KATALOG"), {{"ID", 7}, {"ID_PARENT", 3}});  // below a document
    const auto page = [&](int owner, const QByteArray& bytes) {
      f.Write(QStringLiteral("IMAGES"), {{"ID_KAT", owner}, {"ORIGINAL_IMAGE", bytes}, {"SMALL_IMAGE", QByteArray("old")}});
    };
    page(1, JpegOfSize(1000, 500));
    page(1, JpegOfSize(500, 1000));
    page(1, JpegOfSize(80, 80));
    page(3, JpegOfSize(5000, 10));
    page(3, broken);
    page(5, JpegOfSize(10, 20));
    page(6, JpegOfSize(10, 10));   // of a row left behind
    page(99, JpegOfSize(10, 10));  // of no row
  }
  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(Shown().size(), 2) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Shown()[0], kAnnouncement);
  EXPECT_TRUE(Shown()[1].contains(QStringLiteral("каталожной карточкой: 2.\n"))) << Shown()[1].toStdString();
  EXPECT_TRUE(Shown()[1].contains(QStringLiteral("без записи: 2.\n"))) << Shown()[1].toStdString();
  EXPECT_TRUE(Shown()[1].contains(Path(QStringLiteral("~3~a.fdb")))) << Shown()[1].toStdString();
  dm_->CloseBase();
  EXPECT_EQ(VersionOf(Path()), 10);
  ExpectBackupsFrom(3);
  EXPECT_EQ(Files().size(), 8);

  const auto records = ReadRows(Path(), QStringLiteral(
      "select TRIM(UUID_TO_CHAR(GUID)) as G, KTYPE, TRIM(UUID_TO_CHAR(GUID_PARENT)) as P, DNOM, DLITER, LNOM, LISTS, "
      "COMMENT, NAME, KOLLIST, IND, KCODE, TRIM(UUID_TO_CHAR(GLANGUAGE)) as L, TRIM(UUID_TO_CHAR(GIZO)) as I, "
      "GPODLINNOST from KATALOG order by KTYPE, DNOM, LNOM"));
  ASSERT_EQ(records.size(), 5);
  const QVariantMap& kind4 = records[0];
  const QVariantMap& kind1 = records[1];
  const QVariantMap& card = records[2];
  const QVariantMap& doc1 = records[3];
  const QVariantMap& doc4 = records[4];
  EXPECT_EQ(kind4["KTYPE"].toInt(), -4);
  EXPECT_EQ(kind4["DNOM"].toInt(), 6);
  EXPECT_EQ(kind4["KOLLIST"].toInt(), 3);
  EXPECT_EQ(kind1["KTYPE"].toInt(), -1);
  EXPECT_EQ(kind1["DNOM"].toInt(), 5);
  EXPECT_EQ(kind1["DLITER"].toString(), QStringLiteral("а"));
  EXPECT_EQ(kind1["NAME"].toString(), QStringLiteral("Дело ё №"));
  EXPECT_EQ(kind1["KOLLIST"].toInt(), 0);
  EXPECT_TRUE(kind1["KOLLIST"].isValid());
  EXPECT_EQ(kind1["IND"].toString(), QStringLiteral("7"));
  EXPECT_FALSE(kind1["GPODLINNOST"].isValid());
  // One entry per book and text, shared by both files.
  EXPECT_EQ(kind1["L"], kind4["L"]);
  EXPECT_NE(kind1["I"].toString(), kind1["L"].toString());
  const auto books = ReadRows(Path(), QStringLiteral("select KOD, TEXT from KSPRAV order by KOD"));
  ASSERT_EQ(books.size(), 2);
  EXPECT_EQ(books[0]["KOD"].toInt(), 1);
  EXPECT_EQ(books[0]["TEXT"].toString(), QStringLiteral("русский"));
  EXPECT_EQ(books[1]["KOD"].toInt(), 3);
  EXPECT_EQ(card["KTYPE"].toInt(), 0);
  EXPECT_EQ(card["KCODE"].toString(), QStringLiteral("Ф. 1 № 2"));
  EXPECT_EQ(doc1["KTYPE"].toInt(), 1);
  EXPECT_EQ(doc1["P"], kind1["G"]);
  EXPECT_EQ(doc1["LNOM"].toInt(), 2);
  EXPECT_EQ(doc1["LISTS"].toString(), QStringLiteral("бё"));
  EXPECT_EQ(doc1["COMMENT"].toString(), QStringLiteral("ё"));
  EXPECT_EQ(doc4["KTYPE"].toInt(), 4);
  EXPECT_EQ(doc4["P"], kind4["G"]);
  QSet<QString> keys;
  for (const QVariantMap& r : records) keys.insert(r["G"].toString());
  EXPECT_EQ(keys.size(), 5);

  const auto pagesOf = [&](const QVariant& owner) {
    return ReadRows(Path(), QStringLiteral("select ID_TYPE, NOM, FILESIZE, HEIGHT, WIDTH, ANNO, ORIGINAL_IMAGE, "
                                           "SMALL_IMAGE from IMAGES where GUID_REC = CHAR_TO_UUID('%1') order by NOM")
                                .arg(owner.toString()));
  };
  const auto filePages = pagesOf(kind1["G"]);
  ASSERT_EQ(filePages.size(), 3);
  const QSize thumbs[] = {{100, 50}, {50, 100}, {100, 100}};
  const QSize sizes[] = {{1000, 500}, {500, 1000}, {80, 80}};
  for (int i = 0; i < 3; ++i) {
    const QVariantMap& p = filePages[i];
    EXPECT_EQ(p["NOM"].toInt(), i + 1);
    EXPECT_EQ(p["ID_TYPE"].toInt(), 1);
    EXPECT_EQ(QSize(p["WIDTH"].toInt(), p["HEIGHT"].toInt()), sizes[i]);
    EXPECT_EQ(p["ORIGINAL_IMAGE"].toByteArray(), JpegOfSize(sizes[i].width(), sizes[i].height()));
    EXPECT_EQ(p["FILESIZE"].toInt(), p["ORIGINAL_IMAGE"].toByteArray().size());
    EXPECT_EQ(DecodedJpeg(p["SMALL_IMAGE"]).size(), thumbs[i]) << i;
    EXPECT_TRUE(p["ANNO"].toString().isEmpty());
  }
  const auto docPages = pagesOf(doc1["G"]);
  ASSERT_EQ(docPages.size(), 2);
  EXPECT_EQ(docPages[0]["NOM"].toInt(), 1);
  EXPECT_EQ(DecodedJpeg(docPages[0]["SMALL_IMAGE"]).size(), QSize(100, 1));
  // The broken page keeps its bytes, without size or thumbnail.
  EXPECT_EQ(docPages[1]["NOM"].toInt(), 2);
  EXPECT_EQ(docPages[1]["ORIGINAL_IMAGE"].toByteArray(), broken);
  EXPECT_EQ(docPages[1]["FILESIZE"].toInt(), broken.size());
  EXPECT_EQ(docPages[1]["HEIGHT"].toInt(), 0);
  EXPECT_EQ(docPages[1]["WIDTH"].toInt(), 0);
  EXPECT_FALSE(docPages[1]["SMALL_IMAGE"].isValid());
  const auto cardPages = pagesOf(card["G"]);
  ASSERT_EQ(cardPages.size(), 1);
  EXPECT_EQ(cardPages[0]["NOM"].toInt(), 1);
  EXPECT_EQ(ReadRows(Path(), QStringLiteral("select count(*) as N from IMAGES"))[0]["N"].toInt(), 6);
}

// Every text at the full width its version allows passes every later step (casts included),
// and a document's letter and comment together fit the sheets of version 9.
TEST_F(ChainTest, WidestTextsOfVersion3And4PassEveryLaterStep) {
  const auto text = [](int n) { return QString(n, QChar(0x0451)); };  // ё: two bytes in UTF8
  {
    OldFile f(Path(), 3);
    f.Write(QStringLiteral("KATALOG"),
            {{"ID", 1}, {"ID_PARENT", -2}, {"LITER", text(40)}, {"CODE", text(200)}, {"DATE1", text(50)},
             {"DATE2", text(50)}, {"NAME", text(8000)}, {"PRIM", text(200)}, {"COMMENT", text(60)},
             {"LANGUAGE", text(500)}, {"PODLINNOST", text(500)}, {"IZO", text(500)}, {"KODFOTO", text(500)},
             {"MESTO", text(500)}, {"SOHRANNOST", text(500)}});
    f.Write(QStringLiteral("KATALOG"),
            {{"ID", 2}, {"ID_PARENT", 1}, {"LITER", text(40)}, {"COMMENT", text(60)}, {"NAME", text(8000)}});
    f.Write(QStringLiteral("KATALOG"), {{"ID", 3}, {"ID_PARENT", -3}, {"CODE", text(200)}});
  }
  {
    OldFile f(Path(QStringLiteral("b.fdb")), 4);
    f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(1)}, {"KTYPE", 2}, {"NAME", text(8000)}});
    f.Write(QStringLiteral("IMAGES"), {{"GUID", Guid(2)}, {"GUID_REC", Guid(1)}, {"ANNO", text(8000)}});
  }
  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(dm_->OpenLocalBase(Path(QStringLiteral("b.fdb")))) << Shown().join(QLatin1Char('|')).toStdString();
  dm_->CloseBase();
  const auto doc = ReadRows(Path(), QStringLiteral("select LISTS, NAME from KATALOG where KTYPE = 4"));
  ASSERT_EQ(doc.size(), 1);
  EXPECT_EQ(doc[0]["LISTS"].toString(), text(100));
  EXPECT_EQ(doc[0]["NAME"].toString(), text(8000));
  EXPECT_EQ(ReadRows(Path(), QStringLiteral("select KCODE from KATALOG where KTYPE = 0"))[0]["KCODE"].toString(),
            text(200));
  EXPECT_EQ(ReadRows(Path(), QStringLiteral("select count(*) as N from KSPRAV"))[0]["N"].toInt(), 6);
  EXPECT_EQ(ReadRows(Path(QStringLiteral("b.fdb")), QStringLiteral("select ANNO from IMAGES"))[0]["ANNO"].toString(),
            text(8000));
}

TEST_F(ChainTest, MissingTemplateStopsTheChainAndTheNextOpeningFinishesIt) {
  {
    OldFile f(Path(), 4);
    f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(10)}, {"KTYPE", -1}, {"NOMER", 4}});
  }
  ProgramFolderWithout({QStringLiteral("kelpo6.fdb")});
  EXPECT_FALSE(dm_->OpenLocalBase(Path()));
  ASSERT_EQ(Shown().size(), 2);
  EXPECT_EQ(Shown()[0], kAnnouncement);
  EXPECT_TRUE(Shown()[1].startsWith(QStringLiteral("Ошибка конвертации!\n"))) << Shown()[1].toStdString();
  EXPECT_TRUE(Shown()[1].contains(QStringLiteral("kelpo6.fdb"))) << Shown()[1].toStdString();
  EXPECT_TRUE(Shown()[1].endsWith(QStringLiteral(": ") + SystemErrorText(ENOENT))) << Shown()[1].toStdString();
  EXPECT_FALSE(dm_->ibase.Connected());
  EXPECT_FALSE(dm_->cibase.Connected());
  EXPECT_EQ(VersionOf(Path()), 5);
  EXPECT_EQ(Files(), (QStringList{QStringLiteral("a.fdb"), QStringLiteral("~4~a.fdb")}));

  TestDialogs().clear();
  SetProgramFolder(BuiltProgramFolder());
  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Shown(), QStringList{kAnnouncement});
  dm_->CloseBase();
  EXPECT_EQ(VersionOf(Path()), 10);
  ExpectBackupsFrom(4);
  EXPECT_EQ(ReadRows(Path(), QStringLiteral("select DNOM from KATALOG"))[0]["DNOM"].toInt(), 4);
}

TEST_F(ChainTest, RowTheNewFileRejectsNamesTableAndKeyAndChangesNothing) {
  {
    OldFile f(Path(), 9);
    f.Write(QStringLiteral("KSPRAV"), {{"GUID", Guid(1)}, {"KOD", 1}, {"TEXT", QStringLiteral("ё")}});
  }
  // A template that already holds that key.
  const QString folder = ProgramFolderWithout({});
  {
    db::Database t;
    t.SetDatabaseName(folder + QStringLiteral("/Templates/kelpo10.fdb"));
    t.Open();
    t.Execute(QStringLiteral("insert into KSPRAV (GUID, KOD, TEXT) values (CHAR_TO_UUID('%1'), 2, 'x')").arg(Guid(1)));
    t.Close();
  }
  EXPECT_FALSE(dm_->OpenLocalBase(Path()));
  ASSERT_EQ(Shown().size(), 2);
  const QString message = Shown()[1];
  EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка конвертации!\nТаблица KSPRAV, запись ") + Guid(1)))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("PK_KSPRAV"))) << message.toStdString();
  EXPECT_FALSE(dm_->ibase.Connected());
  EXPECT_FALSE(dm_->cibase.Connected());
  EXPECT_EQ(Files(), QStringList{QStringLiteral("a.fdb")});
  EXPECT_EQ(VersionOf(Path()), 9);
  EXPECT_EQ(ReadRows(Path(), QStringLiteral("select count(*) as N from KSPRAV"))[0]["N"].toInt(), 1);
}

TEST_F(ChainTest, EndOfTheProgramMidCopyGivesTheStepUpAndLeavesTheFileAsItWas) {
  {
    OldFile f(Path(), 9);
    for (int i = 1; i <= 5; ++i) f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(i)}, {"KTYPE", -1}, {"DNOM", i}});
  }
  int rows = 0;
  TUpgradeFiles::TestHook = [&rows](const char* point) {
    if (qstrcmp(point, "row written") == 0 && ++rows == 2) ProgramEnd::Request();
  };
  EXPECT_FALSE(dm_->OpenLocalBase(Path()));
  TUpgradeFiles::TestHook = nullptr;
  ProgramEnd::Clear();
  EXPECT_EQ(rows, 2);  // no row after the request
  EXPECT_EQ(Shown(), QStringList{kAnnouncement});  // and no box while ending
  EXPECT_FALSE(dm_->cibase.Connected());
  EXPECT_EQ(Files(), QStringList{QStringLiteral("a.fdb")});
  EXPECT_EQ(VersionOf(Path()), 9);
  // The next start upgrades it whole.
  ASSERT_TRUE(dm_->OpenLocalBase(Path()));
  dm_->CloseBase();
  EXPECT_EQ(ReadRows(Path(), QStringLiteral("select count(*) as N from KATALOG"))[0]["N"].toInt(), 5);
}

// A file at the transient name that the upgrade did not make, whatever it holds, is never
// attached nor removed: it is moved aside, the user is told where, and the upgrade runs. An
// earlier backup stays.
TEST_F(ChainTest, FilesAtTheTransientNameThatTheUpgradeDidNotMakeAreMovedAside) {
  QByteArray random(1 << 20, Qt::Uninitialized);
  for (int i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + (i >> 8) * 31) & 0xff);
  struct Planted {
    int k;              // the step whose transient name it takes; the user's file has version k
    int version;        // a job file of that version; 0: random bytes
  };
  for (const Planted& p : {Planted{9, 0}, Planted{9, 9}, Planted{9, 10}, Planted{3, 0}, Planted{6, 7}}) {
    SCOPED_TRACE(testing::Message() << "k " << p.k << ", version " << p.version);
    TestDialogs().clear();
    for (const QString& name : Files()) QFile::remove(Path(name));
    { OldFile f(Path(), p.k); }
    { OldFile f(Path(QStringLiteral("~%1~a.fdb").arg(p.k)), p.k); }
    const QByteArray earlier = FileBytes(Path(QStringLiteral("~%1~a.fdb").arg(p.k)));
    const QString transient = QStringLiteral("~~%1~a.fdb").arg(p.k);
    if (p.version) {
      OldFile f(Path(transient), p.version);
    } else {
      QFile f(Path(transient));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(random);
    }
    const QByteArray planted = FileBytes(Path(transient));
    ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
    dm_->CloseBase();
    const QString aside = QStringLiteral("~~%1~a(2).fdb").arg(p.k);
    EXPECT_EQ(FileBytes(Path(aside)), planted);
    EXPECT_FALSE(QFile::exists(Path(transient)));
    EXPECT_TRUE(TestDialogs().anyContains(QStringLiteral("Файл %1 не был создан обновлением БД и мешал ему. Он перемещён в %2.")
                                              .arg(Path(transient), Path(aside))))
        << Shown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(VersionOf(Path()), 10);
    EXPECT_EQ(FileBytes(Path(QStringLiteral("~%1~a.fdb").arg(p.k))), earlier);
    EXPECT_EQ(VersionOf(Path(QStringLiteral("~%1~a(2).fdb").arg(p.k))), p.k);
  }
}

// The upgrade's own leftovers are known by what the user's settings say of them, never by
// what they hold; anything else beside a file is not even looked at when it is opened.
TEST_F(ChainTest, LeftoversAreTakenOnlyWhenTheUsersSettingsNameThem) {
  { OldFile f(Path(), 9); }
  const QByteArray templ = FileBytes(ProgramFolder() + QStringLiteral("Templates/kelpo10.fdb"));
  const auto plant = [&](const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // A copy of the template cut short, not recorded: left where it is.
  plant(QStringLiteral("~~9~a.fdb"), templ.left(1 << 16));
  dm_->RecoverInterruptedUpgrade(Path());
  EXPECT_EQ(Files(), (QStringList{QStringLiteral("a.fdb"), QStringLiteral("~~9~a.fdb")}));
  // The same file recorded as the copy of a step killed midway: removed without a word.
  ASSERT_TRUE(WriteUpgradeRecord(
      Path(), TUpgradeFiles::Record{9, TUpgradeFiles::IdOf(Path()), TUpgradeFiles::IdOf(Path(QStringLiteral("~~9~a.fdb")))}));
  dm_->RecoverInterruptedUpgrade(Path());
  EXPECT_EQ(Files(), QStringList{QStringLiteral("a.fdb")});
  EXPECT_FALSE(ReadUpgradeRecord(Path()));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();

  // The user's file missing, a file of the next version at the transient name: it is not taken
  // for the user's, unless the settings name it as the step's finished copy.
  QFile::rename(Path(), Path(QStringLiteral("~9~a.fdb")));
  { OldFile f(Path(QStringLiteral("~~9~a.fdb")), 10); }
  EXPECT_FALSE(dm_->OpenLocalBase(Path()));
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("БД отсутствует:\n") + Path()});
  EXPECT_EQ(Files(), (QStringList{QStringLiteral("~9~a.fdb"), QStringLiteral("~~9~a.fdb")}));
  ASSERT_TRUE(WriteUpgradeRecord(Path(), TUpgradeFiles::Record{9, TUpgradeFiles::IdOf(Path(QStringLiteral("~9~a.fdb"))),
                                                               TUpgradeFiles::IdOf(Path(QStringLiteral("~~9~a.fdb")))}));
  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  dm_->CloseBase();
  EXPECT_EQ(Files(), (QStringList{QStringLiteral("a.fdb"), QStringLiteral("~9~a.fdb")}));
  EXPECT_EQ(VersionOf(Path()), 10);
}

// What a stranger puts at the transient names of a current-version file is never opened so that
// it could hold the program up: a FIFO there would block an opening for ever.
TEST_F(ChainTest, FifoAtATransientNameDoesNotHoldTheOpeningUp) {
  { OldFile f(Path(), 10); }
  for (int k = 3; k <= 9; ++k)
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("~~%1~a.fdb").arg(k))).constData(), 0666), 0);
  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
  dm_->CloseBase();
}

TEST_F(ChainTest, OldFileLeftUnderItsTransientNameGoesBackToTheUsersPathWhenRecorded) {
  {
    OldFile f(Path(QStringLiteral("~~8~a.fdb")), 8);
    f.Write(QStringLiteral("KSPRAV"), {{"GUID", Guid(1)}, {"KOD", 1}, {"TEXT", QStringLiteral("ё")}});
  }
  // The step had made its copy and exchanged the names when it was killed; the copy was then
  // lost as well.
  ASSERT_TRUE(WriteUpgradeRecord(Path(), TUpgradeFiles::Record{8, TUpgradeFiles::IdOf(Path(QStringLiteral("~~8~a.fdb"))),
                                                               TUpgradeFiles::FileId{1, 1}}));
  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  dm_->CloseBase();
  EXPECT_EQ(VersionOf(Path()), 10);
  EXPECT_EQ(Files(), (QStringList{QStringLiteral("a.fdb"), QStringLiteral("~8~a.fdb"), QStringLiteral("~9~a.fdb")}));
}

TEST_F(ChainTest, TooLittleFreeSpaceChangesNothing) {
  { OldFile f(Path(), 7); }
  TUpgradeFiles::FreeSpace = [](const QString&) -> qint64 { return 1000; };
  EXPECT_FALSE(dm_->OpenLocalBase(Path()));
  ASSERT_EQ(Shown().size(), 2);
  EXPECT_TRUE(Shown()[1].startsWith(QStringLiteral("Недостаточно места на диске для обновления БД!\nНужно не менее ")))
      << Shown()[1].toStdString();
  EXPECT_TRUE(Shown()[1].contains(QStringLiteral("свободно 1 МБ"))) << Shown()[1].toStdString();
  EXPECT_EQ(Files(), QStringList{QStringLiteral("a.fdb")});
  EXPECT_EQ(VersionOf(Path()), 7);
}

TEST_F(ChainTest, WithoutTheExchangeOfNamesTwoRenamesDoTheSwap) {
  {
    OldFile f(Path(), 8);
    f.Write(QStringLiteral("KSPRAV"), {{"GUID", Guid(1)}, {"KOD", 1}, {"TEXT", QStringLiteral("ё")}});
  }
  { OldFile f(Path(QStringLiteral("~8~a.fdb")), 4); }
  TUpgradeFiles::ForceRenameFallback = true;
  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  dm_->CloseBase();
  EXPECT_EQ(VersionOf(Path()), 10);
  EXPECT_EQ(VersionOf(Path(QStringLiteral("~8~a.fdb"))), 4);
  EXPECT_EQ(VersionOf(Path(QStringLiteral("~8~a(2).fdb"))), 8);
  EXPECT_EQ(VersionOf(Path(QStringLiteral("~9~a.fdb"))), 9);
  EXPECT_EQ(ReadRows(Path(), QStringLiteral("select TEXT from KSPRAV"))[0]["TEXT"].toString(), QStringLiteral("ё"));
}

struct KillPoint {
  const char* name;
  const char* point;
  int times;
  bool fallback;
};

class KilledUpgrade : public ChainTest, public ::testing::WithParamInterface<KillPoint> {};

// A step cut short by the end of the process: the next opening finds the file intact and
// finishes the chain.
TEST_P(KilledUpgrade, NextOpeningFindsAnIntactFileAndFinishes) {
  const KillPoint& k = GetParam();
  {
    OldFile f(Path(), 8);
    for (int i = 1; i <= 5; ++i)
      f.Write(QStringLiteral("KATALOG"),
              {{"GUID", Guid(i)}, {"KTYPE", -1}, {"NOMER", i}, {"NAME", QStringLiteral("дело № %1").arg(i)}});
  }
  QProcess child;
  QStringList args{Path(), BuiltProgramFolder(), QLatin1String(k.point), QString::number(k.times)};
  if (k.fallback) args << QStringLiteral("fallback");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KELPO_TEST_USER"), WinUserName);  // the same settings file
  child.setProcessEnvironment(env);
  child.start(QStringLiteral(KELPO_UPGRADE_CHILD), args);
  ASSERT_TRUE(child.waitForFinished(120000));
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Shown(), QStringList{kAnnouncement});  // nothing was taken for a stranger's
  dm_->CloseBase();
  EXPECT_EQ(VersionOf(Path()), 10);
  EXPECT_EQ(Files(), (QStringList{QStringLiteral("a.fdb"), QStringLiteral("~8~a.fdb"), QStringLiteral("~9~a.fdb")}));
  EXPECT_EQ(VersionOf(Path(QStringLiteral("~8~a.fdb"))), 8);
  EXPECT_FALSE(ReadUpgradeRecord(Path()));
  const auto rows = ReadRows(Path(), QStringLiteral("select DNOM, NAME from KATALOG order by DNOM"));
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[4]["NAME"].toString(), QStringLiteral("дело № 5"));
}

INSTANTIATE_TEST_SUITE_P(Points, KilledUpgrade,
                         ::testing::Values(KillPoint{"AfterTheTemplateCopy", "template copied", 1, false},
                                           KillPoint{"MidCopy", "row written", 3, false},
                                           KillPoint{"AfterTheExchange", "files exchanged", 1, false},
                                           KillPoint{"BetweenTheTwoRenames", "old file moved", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two programs open one file of an old version at once: the one that upgrades holds the file,
// the other is told and touches nothing beside it (it would take the new file for a leftover),
// and once the upgrade is over it opens the file with every row.
TEST_F(ChainTest, SecondProgramIsToldWhileTheFirstUpgradesAndNoRowIsLost) {
  {
    OldFile f(Path(), 9);
    for (int i = 1; i <= 50; ++i)
      f.Write(QStringLiteral("KATALOG"), {{"GUID", Guid(i)}, {"KTYPE", -1}, {"DNOM", i},
                                           {"NAME", QStringLiteral("дело № %1").arg(i)}});
  }
  QProcess first;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KELPO_TEST_USER"), WinUserName);  // the same settings file
  first.setProcessEnvironment(env);
  first.start(QStringLiteral(KELPO_UPGRADE_CHILD),
              {Path(), BuiltProgramFolder(), QStringLiteral("row written"), QStringLiteral("10"), QStringLiteral("pause")});
  QByteArray out;
  while (!out.contains("PAUSED") && first.waitForReadyRead(60000)) out += first.readAllStandardOutput();
  ASSERT_TRUE(out.contains("PAUSED")) << out.toStdString();
  const QStringList before = Files();

  EXPECT_FALSE(dm_->OpenLocalBase(Path()));
  ASSERT_EQ(Shown().size(), 1) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(Shown()[0].contains(QStringLiteral("файл обновляется другой программой"))) << Shown()[0].toStdString();
  EXPECT_FALSE(dm_->ibase.Connected());
  EXPECT_EQ(Files(), before);

  first.write("\n");
  first.closeWriteChannel();
  ASSERT_TRUE(first.waitForFinished(120000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardOutput().toStdString();
  ASSERT_TRUE(dm_->OpenLocalBase(Path())) << Shown().join(QLatin1Char('|')).toStdString();
  dm_->CloseBase();
  EXPECT_EQ(VersionOf(Path()), 10);
  EXPECT_EQ(ReadRows(Path(), QStringLiteral("select count(*) as N from KATALOG"))[0]["N"].toInt(), 50);
}

}  // namespace
}  // namespace kelpo::test
