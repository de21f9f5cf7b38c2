// The exchange between a job file (made from Templates/kelpo10.fdb) and a server database made
// from db/server.sql on the tests' Firebird server, driven with scripted file dialogs and
// answers, as the base menus' "Импорт" and "Экспорт" run it.
#include <gtest/gtest.h>

#include <QDir>
#include <QProgressBar>
#include <QFile>
#include <QTest>
#include <QUuid>
#include <memory>
#include <stdexcept>

#include "catalogue/delomenu.h"
#include "catalogue/doc2menu.h"
#include "catalogue/importmod.h"
#include "controls/aweblabel.h"
#include "common/vars.h"
#include "controls/progresspanel.h"
#include "data/dmod.h"
#include "data/maindm.h"
#include "frames/basemainframe.h"
#include "frames/basepanelframe.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/dialogservice.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"
#include "support/serverdatabase.h"
#include "support/testpaths.h"

namespace kelpo {
namespace {

using test::TestDialogs;
using test::TestFileDialogs;

// Fixed keys let queries on the server and on job files name the same rows. kUser becomes
// UserGuid, and imported rows must carry it. kFolder keys both the job file's language row and the
// server's page folder.
const QString kUser = "0A1B2C3D-0000-4000-8000-000000000001";
const QString kFond = "F0000000-0000-4000-8000-000000000001";
const QString kOpis = "0F000000-0000-4000-8000-000000000001";
const QString kFile = "00000000-0000-4000-8000-0000000000F1";
const QString kDoc = "00000000-0000-4000-8000-0000000000D1";
const QString kCard = "00000000-0000-4000-8000-0000000000C1";
const QString kPage = "00000000-0000-4000-8000-0000000000A1";
const QString kFolder = "11111111-2222-4333-8444-555555555555";

// Runs statements on a database and reads single values back.
struct Sql {
  db::Database& db;
  void exec(const QString& sql) {
    db::Transaction tr(db, db::Transaction::WriteOptions());
    db::Query q(db, &tr);
    q.SetSQL(sql);
    q.ExecQuery();
    q.Close();
    tr.Commit();
  }
  QString value(const QString& sql) {
    db::Transaction tr(db, db::Transaction::ReadOptions());
    db::Query q(db, &tr);
    q.SetSQL(sql);
    q.ExecQuery();
    return q.Eof() ? QString("<none>") : q.Fields(0).IsNull() ? QString("<null>") : q.Fields(0).AsString();
  }
};

class Exchange : public test::ServerDatabaseTest {
 protected:
  // The template goes into the fixture folder's Templates, which makeJobFile copies from. The
  // server gets fond 305, its opis 1, and a default page folder (KOD 1) whose local path is the
  // folder's pages/.
  void SetUp() override {
    ServerDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    QDir(folder.path()).mkpath("Templates");
    ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + "Templates/kelpo10.fdb", folder.path("Templates/kelpo10.fdb")));
    Connections[0].User = "SYSDBA";
    Connections[0].Password = "masterkey";
    UserGuid = kUser;
    Sql s{dm->ibase};
    s.exec("insert into FONDS (GUID, IDA, FNOM, NAME) values (CHAR_TO_UUID('" + kFond + "'), 1, 305, 'Фонд')");
    s.exec("insert into OPIS (GUID, IDA, GUID_FOND, ONOM) values (CHAR_TO_UUID('" + kOpis + "'), 1, CHAR_TO_UUID('" +
           kFond + "'), 1)");
    s.exec("insert into NETFOLDERS (GUID, IDA, KOD, DEFSEL, NETPATH, LOCALPATH) values (CHAR_TO_UUID('" + kFolder +
           "'), 1, 1, 1, '//[SERVER]/pages/', '" + folder.path("pages/") + "')");
    // The job-side data module is built from the server one, set as the global DM and opened; the
    // importer reports progress on the panel.
    jobDm = std::make_unique<TDM>(*dm);
    DM = jobDm.get();
    jobDm->Open();
    importer.Splash = &panel;
  }
  void TearDown() override {
    // DM is cleared before the module it points at is destroyed.
    DM = nullptr;
    jobDm.reset();
    ServerDatabaseTest::TearDown();
  }

  // A job file with a file (language "русский"), its document with one page, and a card.
  QString makeJobFile(const QString& name, int version = 10) {
    // Write permission is added to the copy. The file row (DNOM 7) carries the language, and the
    // document (sheet 2) has a page with 8 picture bytes and a 3-byte thumbnail. The card (KTYPE
    // 0) has no pages. A version other than 10 sets the VERSION generator to make an older file.
    const QString path = folder.path(name);
    EXPECT_TRUE(QFile::copy(folder.path("Templates/kelpo10.fdb"), path));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    db::Database job;
    job.SetDatabaseName(path);
    job.SetUserName("SYSDBA");
    job.Open();
    Sql s{job};
    s.exec("insert into KSPRAV (GUID, KOD, TEXT) values (CHAR_TO_UUID('" + kFolder + "'), 1, 'русский')");
    s.exec("insert into KATALOG (GUID, KTYPE, DNOM, NAME, PRIM, GLANGUAGE) values (CHAR_TO_UUID('" + kFile +
           "'), -1, 7, 'Дело о постройке', 'на шести листах', CHAR_TO_UUID('" + kFolder + "'))");
    s.exec("insert into KATALOG (GUID, KTYPE, GUID_PARENT, LNOM, NAME) values (CHAR_TO_UUID('" + kDoc +
           "'), 1, CHAR_TO_UUID('" + kFile + "'), 2, 'Письмо')");
    s.exec("insert into KATALOG (GUID, KTYPE, FNOM, DNOM, NAME) values (CHAR_TO_UUID('" + kCard + "'), 0, 305, 9, 'Карточка')");
    s.exec("insert into IMAGES (GUID, GUID_REC, ID_TYPE, NOM, FILESIZE, ORIGINAL_IMAGE, SMALL_IMAGE) values (CHAR_TO_UUID('" +
           kPage + "'), CHAR_TO_UUID('" + kDoc + "'), 1, 1, 8, x'FFD8FFE000104A46', x'FFD8FF')");
    if (version != 10) s.exec("set generator VERSION to " + QString::number(version));
    return path;
  }
  QString server(const QString& sql) { return Sql{dm->ibase}.value(sql); }
  // Opens a connection of its own on the file for each read.
  QString job(const QString& path, const QString& sql) {
    db::Database db;
    db.SetDatabaseName(path);
    db.SetUserName("SYSDBA");
    db.Open();
    return Sql{db}.value(sql);
  }

  // window is declared before panel, so the panel's parent exists when the panel is built and
  // outlives it.
  std::unique_ptr<TDM> jobDm;
  QWidget window;
  TProgressPanel panel{&window};
  TImportDM importer;
};

TEST_F(Exchange, FilesAndDocumentsWithPages) {
  const QString path = makeJobFile("job.fdb");
  // The scripted file dialog returns the job file, and Yes answers the images question.
  TestFileDialogs().answer(path);
  TestDialogs().answer(mbYes);  // "Импортировать изображения?"
  importer.Import(&jobDm->Delo);

  EXPECT_EQ(TestDialogs().texts(), QStringList{"Импортировать изображения?"});
  EXPECT_EQ(TestFileDialogs().folders.value(0), folder.path("FDB"));
  // The file and its document both took IDA 1, the fond, the opis and the current user; the card
  // did not come.
  EXPECT_EQ(server("select count(*) from KATALOG where IDA=1 and GUID_FOND=CHAR_TO_UUID('" + kFond +
                   "') and GUID_OPIS=CHAR_TO_UUID('" + kOpis + "') and GUID_IUSER=CHAR_TO_UUID('" + kUser + "')"),
            "2");
  EXPECT_EQ(server("select TRIM(UUID_TO_CHAR(GUID_PARENT)) from KATALOG where GUID=CHAR_TO_UUID('" + kDoc + "')"), kFile);
  EXPECT_EQ(server("select s.TEXT from KATALOG k join KSPRAV s on s.GUID=k.GLANGUAGE and s.IDA=1 and s.KOD=1 "
                   "where k.GUID=CHAR_TO_UUID('" + kFile + "')"),
            "русский");
  EXPECT_EQ(server("select PRIM from KATALOG where GUID=CHAR_TO_UUID('" + kFile + "')"), "на шести листах");
  EXPECT_EQ(server("select count(*) from KATALOG where KTYPE=0"), "0") << "no cards in a file import";
  EXPECT_EQ(server("select TRIM(UUID_TO_CHAR(GUID_FOLDER)) || ' ' || KOD || ' ' || NOM from IMAGES where GUID_REC=CHAR_TO_UUID('" +
                   kDoc + "')"),
            kFolder + " 1 1");
  QFile page(folder.path("pages/" + kDoc + "/" + kPage + ".JPG"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
  EXPECT_EQ(page.readAll(), QByteArray::fromHex("FFD8FFE000104A46"));
  dm->SelectSmallBase(1);
  EXPECT_EQ(Sql{dm->ibaseSmall}.value("select count(*) from IMAGES where GUID=CHAR_TO_UUID('" + kPage + "')"), "1");
  // Afterwards the import connection is closed, WQuery is back in auto-commit, and the file list
  // has been read again.
  EXPECT_FALSE(importer.ImportBase.Connected());
  EXPECT_TRUE(dm->WQuery.AutoCommit());
  EXPECT_EQ(jobDm->Delo.RecordCount(), 1) << "the file list was read again";
}

// The list on screen, which recounts after an import.
class CountingFrame : public TBasePanelFrame {
 public:
  CountingFrame() : TBasePanelFrame(nullptr) {}
  void ExecuteQuery() override { ++counted; }
  int counted = 0;
};

TEST_F(Exchange, CardsWithoutPagesAndRefusals) {
  // The list outlives the main frame, which leaves its current frame when it goes.
  CountingFrame list;
  TBaseMainFrame mainFrame(nullptr);
  // MainFrame is set only for the import and cleared right after it.
  mainFrame.CurrentFrame = &list;
  MainFrame = &mainFrame;
  const QString path = makeJobFile("job.fdb");
  TestFileDialogs().answer(path);
  importer.Import(&jobDm->Docs);  // the card has no pages: no question
  MainFrame = nullptr;
  EXPECT_EQ(list.counted, 1);
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join('\n').toStdString();
  // The card comes in without fond and opis.
  EXPECT_EQ(server("select count(*) from KATALOG where KTYPE=0 and GUID_FOND is null and GUID_OPIS is null"), "1");
  EXPECT_EQ(jobDm->Docs.RecordCount(), 1);

  // A file at version 9 is refused with the outdated-format box and imports nothing.
  const QString old = makeJobFile("old.fdb", 9);
  TestFileDialogs().answer(old);
  importer.Import(&jobDm->Delo);
  EXPECT_EQ(TestDialogs().texts(), QStringList{DialogText("Внимание!\rБД имеет устаревший формат!\rИмпорт невозможен!")});
  EXPECT_EQ(server("select count(*) from KATALOG"), "1");

  TestDialogs().clear();
  // A file that is not a database gives the open-error box followed by the engine's reason, and
  // leaves no connection open.
  folder.write("notes.fdb", "not a database");
  TestFileDialogs().answer(folder.path("notes.fdb"));
  importer.Import(&jobDm->Delo);
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(TestDialogs().shown[0].text.startsWith(DialogText("Ошибка открытия БД!\r"))) << TestDialogs().shown[0].text.toStdString();
  EXPECT_GT(TestDialogs().shown[0].text.size(), DialogText("Ошибка открытия БД!\r").size()) << "with the engine's reason";
  EXPECT_FALSE(importer.ImportBase.Connected());

  TestDialogs().clear();
  // A bare template has no records to import.
  const QString empty = folder.path("empty.fdb");
  ASSERT_TRUE(QFile::copy(folder.path("Templates/kelpo10.fdb"), empty));
  QFile::setPermissions(empty, QFile::permissions(empty) | QFile::WriteOwner);
  TestFileDialogs().answer(empty);
  importer.Import(&jobDm->Docs);
  EXPECT_EQ(TestDialogs().texts(), QStringList{"Записи для импорта отсутствуют!"});
}

TEST_F(Exchange, NoPagesWithoutADefaultFolder) {
  // With no page folders on the server, the records come but no page does, after a box saying no
  // default folder is set.
  Sql{dm->ibase}.exec("delete from NETFOLDERS");
  TestFileDialogs().answer(makeJobFile("job.fdb"));
  TestDialogs().answer(mbYes);
  importer.Import(&jobDm->Delo);
  EXPECT_EQ(TestDialogs().texts(),
            (QStringList{"Импортировать изображения?",
                         DialogText("Не задана папка для изображений по умолчанию!\rИзображения не импортированы.")}));
  EXPECT_EQ(server("select count(*) from KATALOG"), "2") << "the records came";
  EXPECT_EQ(server("select count(*) from IMAGES"), "0");
  EXPECT_FALSE(QDir(folder.path(kDoc)).exists());
}

TEST_F(Exchange, APageFileThatCannotBeWrittenEndsTheImport) {
  // A plain file stands where the page folder would be made, so writing the page fails.
  folder.write("blocked", "a file where the page folder should be");
  Sql{dm->ibase}.exec("update NETFOLDERS set LOCALPATH='" + folder.path("blocked/") + "'");
  TestFileDialogs().answer(makeJobFile("job.fdb"));
  TestDialogs().answer(mbYes);
  importer.Import(&jobDm->Delo);
  EXPECT_EQ(TestDialogs().texts(), (QStringList{"Импортировать изображения?", "Ошибка при загрузке файла!"}));
  EXPECT_EQ(server("select count(*) from KATALOG"), "2") << "what was written before stays";
  EXPECT_EQ(server("select count(*) from IMAGES"), "0") << "no row for a page without its file";
  EXPECT_TRUE(dm->WQuery.AutoCommit());
  EXPECT_FALSE(importer.ImportBase.Connected());
  EXPECT_FALSE(dm->ibaseSmall.Connected());
}

TEST_F(Exchange, AFailureOtherThanADatabaseErrorEndsTheImportWithItsCause) {
  auto* gauge = panel.findChild<QProgressBar*>();
  ASSERT_NE(gauge, nullptr);
  // Throwing once the progress bar moves past 0 makes the import fail midway with an exception
  // that is not a database error. Import catches it and shows its text after the file error
  // message.
  QObject::connect(gauge, &QProgressBar::valueChanged, [](int value) {
    if (value > 0) throw std::runtime_error("сбой посередине");
  });
  TestFileDialogs().answer(makeJobFile("job.fdb"));
  TestDialogs().answer(mbYes);
  EXPECT_NO_THROW(importer.Import(&jobDm->Delo));
  const QStringList texts = TestDialogs().texts();
  ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
  EXPECT_TRUE(texts[1].startsWith("Ошибка при загрузке файла!")) << texts[1].toStdString();
  EXPECT_TRUE(texts[1].contains("сбой посередине")) << texts[1].toStdString();
  EXPECT_TRUE(dm->WQuery.AutoCommit());
  EXPECT_FALSE(importer.ImportBase.Connected());
}

TEST_F(Exchange, ExportToANewFileThenIntoItAgain) {
  TestFileDialogs().answer(makeJobFile("job.fdb"));
  // No imports the records without pages, so no pages folder is made.
  TestDialogs().answer(mbNo);  // records only
  importer.Import(&jobDm->Delo);
  EXPECT_EQ(server("select count(*) from KATALOG"), "2");
  EXPECT_EQ(server("select count(*) from IMAGES"), "0");
  EXPECT_FALSE(QDir(folder.path("pages")).exists());
  Sql{dm->ibase}.exec("update KATALOG set PRIM='исправлено' where GUID=CHAR_TO_UUID('" + kFile + "')");

  // A file that does not exist yet is made and filled without any question. It takes the server's
  // current PRIM, the parent link and the language.
  const QString target = folder.path("FDB/out.fdb");
  QDir(folder.path()).mkpath("FDB");
  TestFileDialogs().answer(target);
  TestDialogs().clear();
  importer.Export(&jobDm->Delo);
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join('\n').toStdString();
  EXPECT_EQ(job(target, "select count(*) from KATALOG"), "2");
  EXPECT_EQ(job(target, "select PRIM from KATALOG where GUID=CHAR_TO_UUID('" + kFile + "')"), "исправлено");
  EXPECT_EQ(job(target, "select TRIM(UUID_TO_CHAR(GUID_PARENT)) from KATALOG where GUID=CHAR_TO_UUID('" + kDoc + "')"), kFile);
  EXPECT_EQ(job(target, "select s.TEXT from KATALOG k join KSPRAV s on s.GUID=k.GLANGUAGE where k.GUID=CHAR_TO_UUID('" +
                            kFile + "')"),
            "русский");

  // Exporting into an existing file asks first. Yes adds the new file (DNOM 8) and updates PRIM,
  // so 2 rows become 3.
  Sql{dm->ibase}.exec("update KATALOG set PRIM='ещё раз' where GUID=CHAR_TO_UUID('" + kFile + "')");
  Sql{dm->ibase}.exec("insert into KATALOG (GUID, IDA, KTYPE, DNOM, GUID_FOND, GUID_OPIS) values (gen_uuid(), 1, -1, 8, "
                        "CHAR_TO_UUID('" + kFond + "'), CHAR_TO_UUID('" + kOpis + "'))");
  TestFileDialogs().answer(target);
  TestDialogs().answer(mbYes);
  importer.Export(&jobDm->Delo);
  EXPECT_EQ(TestDialogs().texts(), QStringList{"Данные экспортировать в заданный файл?"});
  EXPECT_EQ(job(target, "select count(*) from KATALOG"), "3");
  EXPECT_EQ(job(target, "select PRIM from KATALOG where GUID=CHAR_TO_UUID('" + kFile + "')"), "ещё раз");

  TestFileDialogs().answer(target);
  TestDialogs().clear();
  // Cancel leaves the target as it was.
  TestDialogs().answer(mbCancel);
  Sql{dm->ibase}.exec("update KATALOG set PRIM='не дойдёт' where GUID=CHAR_TO_UUID('" + kFile + "')");
  importer.Export(&jobDm->Delo);
  EXPECT_EQ(job(target, "select PRIM from KATALOG where GUID=CHAR_TO_UUID('" + kFile + "')"), "ещё раз");
}

TEST_F(Exchange, BaseMenusRunTheExchangeWithProgress) {
  // ImpExpEnabled shows the menus' import and export labels.
  ImpExpEnabled = 1;
  TDeloMenu files(&window);
  TDoc2Menu cards(&window);
  window.show();
  files.ExpandOn();
  cards.ExpandOn();
  ASSERT_TRUE(files.StatLabel->isVisible() && files.StatLabel->isEnabled());
  EXPECT_EQ(files.StatLabel->Caption(), "Импорт");
  EXPECT_EQ(files.FindLabel->Caption(), "Экспорт");

  QDir(folder.path()).mkpath("FDB");
  const QString target = folder.path("FDB/cards.fdb");
  TestFileDialogs().answer(target);
  // With no card to export, no file dialog opens.
  QTest::mouseClick(cards.FindLabel, Qt::LeftButton);
  EXPECT_TRUE(TestFileDialogs().folders.isEmpty()) << "no card to export: nothing asked";
  TestFileDialogs().clear();

  TestFileDialogs().answer(makeJobFile("job.fdb"));
  TestDialogs().answer(mbYes);
  // The menu's import creates the global ImportDM on the fixture's panel, which ends at 100% and
  // hidden.
  QTest::mouseClick(files.StatLabel, Qt::LeftButton);
  ASSERT_NE(ImportDM, nullptr);
  EXPECT_EQ(ImportDM->Splash, &panel);
  EXPECT_EQ(panel.Caption(), DialogText("Загрузка файлов...\rВыполнено: 100%"));
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(server("select count(*) from KATALOG"), "2");

  jobDm->Delo.Tag = 1;  // a list made read-only takes no import
  TestFileDialogs().clear();
  QTest::mouseClick(files.StatLabel, Qt::LeftButton);
  EXPECT_TRUE(TestFileDialogs().folders.isEmpty());
  // ImportDM is global, so it is deleted and cleared here.
  delete ImportDM;
  ImportDM = nullptr;
}

TEST_F(Exchange, NextPageNumber) {
  Sql s{dm->ibase};
  // GetNom gives one past the record's highest page number within the same IDA. With no pages it
  // gives 1; with 4 in IDA 1 and 9 in IDA 2 it gives 5.
  EXPECT_EQ(importer.GetNom(kDoc, 1), 1);
  s.exec("insert into KATALOG (GUID, IDA, KTYPE) values (CHAR_TO_UUID('" + kDoc + "'), 1, 1)");
  s.exec("insert into IMAGES (GUID, IDA, GUID_REC, NOM) values (gen_uuid(), 1, CHAR_TO_UUID('" + kDoc + "'), 4)");
  s.exec("insert into IMAGES (GUID, IDA, GUID_REC, NOM) values (gen_uuid(), 2, CHAR_TO_UUID('" + kDoc + "'), 9)");
  EXPECT_EQ(importer.GetNom(kDoc, 1), 5);
}

}  // namespace
}  // namespace kelpo
