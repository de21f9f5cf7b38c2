// The start page as the user meets it: a new file from the template, opening, recent files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "app/kelpomainframeu.h"
#include "app/kelpomenuframeu.h"
#include "common/globprocs.h"
#include "common/kelpovars.h"
#include "common/vars.h"
#include "controls/aweblabel.h"
#include "controls/patternlabel.h"
#include "data/kelpodmod.h"
#include "frames/frameevents.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"
#include "support/tempprogramfolder.h"
#include "support/testpaths.h"

using namespace kelpo;

namespace {

// Records the codes of the frame switches that reach the main frame.
class SwitchRecorder : public QObject {
 public:
  // Records the WParam of every frame-switch message. It returns false so that the main frame
  // still gets the event.
  bool eventFilter(QObject*, QEvent* e) override {
    if (int(e->type()) == kFrameSwitchMessage) codes.push_back(static_cast<FrameSwitchEvent*>(e)->WParam);
    return false;
  }
  std::vector<int> codes;
};

class StartPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template is copied in with owner-only rw. NewFileFromTheTemplateIsOpenedAndRemembered
    // checks that the new file does not take this mode.
    QDir().mkpath(folder.path("Templates"));
    ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + "Templates/kelpo10.fdb", folder.path("Templates/kelpo10.fdb")));
    QFile::setPermissions(folder.path("Templates/kelpo10.fdb"), QFile::ReadOwner | QFile::WriteOwner);
    // The user ini must be prepared before LoadSettings reads it.
    ASSERT_TRUE(PrepareUserIni());
    LoadSettings();
    dm = std::make_unique<TKelpoDM>();
    KelpoDM = dm.get();
    // The same data module is set as both KelpoDM and BaseDM; the fixture's unique_ptr owns it
    // until TearDown.
    BaseDM = dm.get();
    window.resize(1000, 700);
    main = new TKelpoMainFrame(&window);
    MainFrame = main;
    main->setGeometry(window.rect());
    // The filter is installed before show. Its codes are cleared after the first processEvents, so
    // switches made during start-up are not counted.
    main->installEventFilter(&switches);
    window.show();
    QCoreApplication::processEvents();
    switches.codes.clear();
    // The frame shown after start-up must be the start page.
    page = qobject_cast<TKelpoMenuFrame*>(main->CurrentFrame);
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    // The main frame is deleted before the data module it uses is released.
    delete main;
    MainFrame = nullptr;
    dm.reset();
  }
  void press(TaWebLabel* label) {
    // The press and release at (3,3) land inside the label. processEvents lets what the click
    // queued run before the checks.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
  }
  // Reloads the page as the user sees it after coming back to it.
  void reshow() {
    page->ExitFrame();
    page->ShowFrame();
  }
  // Returns the Value of the status label's param with this name, or "?" when there is none.
  QString status(const char* name) {
    for (const TPatParam& p : main->SLabel->Params())
      if (p.Name == name) return p.Value;
    return "?";
  }

  test::TempProgramFolder folder;
  std::unique_ptr<TKelpoDM> dm;
  QWidget window;
  TKelpoMainFrame* main = nullptr;
  TKelpoMenuFrame* page = nullptr;
  SwitchRecorder switches;
};

}  // namespace

TEST_F(StartPageTest, NewFileFromTheTemplateIsOpenedAndRemembered) {
  const QString path = folder.path("new.fdb");
  // Answers are queued in order: Yes to the new-file question, then this path for the save dialog.
  test::TestDialogs().answer(mbYes);
  test::TestFileDialogs().answer(path);
  press(page->aWebLabel1);
  EXPECT_EQ(test::TestDialogs().texts(), QStringList{"Создать новую БД?"});
  EXPECT_EQ(test::TestFileDialogs().filters, QStringList{"FireBird *.fdb (*.fdb)"});
  EXPECT_EQ(test::TestFileDialogs().folders, QStringList{folder.path("FDB")});
  ASSERT_TRUE(dm->ibase.Connected());
  EXPECT_EQ(dm->ibase.DatabaseName(), path);
  // A new file is a copy of the template, so the two sizes match.
  EXPECT_EQ(QFileInfo(path).size(), QFileInfo(folder.path("Templates/kelpo10.fdb")).size());
  // Not the template's own mode (owner-only write): the other members of the group write it too.
  const QFile::Permissions groupRW = QFile::ReadGroup | QFile::WriteGroup;
  EXPECT_EQ(QFileInfo(path).permissions() & groupRW, groupRW);
  EXPECT_EQ(ReadRecentPath(1), path);
  // Exactly one frame switch reaches the main frame, and its code is 36.
  EXPECT_EQ(switches.codes, std::vector<int>{36});
  EXPECT_EQ(status("fn"), "new.fdb");
  // The status label shows the file name in "fn" and its folder in "db".
  EXPECT_EQ(status("db"), folder.path());
  reshow();
  auto* recent = page->findChild<TaWebLabel*>("weblabel0");
  ASSERT_NE(recent, nullptr);
  // After reshow, the first recent label shows the new path.
  EXPECT_EQ(recent->Caption(), path);
}

TEST_F(StartPageTest, ReplacingAFileAsksAndCancelLeavesItUntouched) {
  const QString path = folder.path("old.fdb");
  // A file that is not a database is already at the chosen path, so saving there asks before it is
  // replaced.
  folder.write("old.fdb", "not a database yet");
  test::TestDialogs().answer(mbYes);
  test::TestDialogs().answer(mbCancel);
  test::TestFileDialogs().answer(path);
  press(page->aWebLabel1);
  // Cancel at the replace question leaves the file as it was and opens nothing.
  EXPECT_EQ(test::TestDialogs().texts(), (QStringList{"Создать новую БД?", "Файл будет заменён!"}));
  EXPECT_EQ(folder.read("old.fdb"), "not a database yet");
  EXPECT_FALSE(dm->ibase.Connected());
  EXPECT_TRUE(switches.codes.empty());

  // OK replaces it, also while it is the open file.
  test::TestDialogs().answer(mbYes);
  test::TestDialogs().answer(mbOK);
  test::TestFileDialogs().answer(path);
  press(page->aWebLabel1);
  ASSERT_TRUE(dm->ibase.Connected());
  test::TestDialogs().clear();
  test::TestDialogs().answer(mbYes);
  test::TestDialogs().answer(mbOK);
  test::TestFileDialogs().answer(path);
  // The second press replaces the file that the first press left open, and it is still connected
  // afterwards.
  press(page->aWebLabel1);
  EXPECT_TRUE(dm->ibase.Connected());
  EXPECT_EQ(dm->ibase.DatabaseName(), path);
  // The cancelled try added no switch; each of the two replacements added one.
  EXPECT_EQ(switches.codes, (std::vector<int>{36, 36}));
}

TEST_F(StartPageTest, NewFileThatCannotBeMadeLeavesTheOpenFileOpen) {
  const QString path = folder.path("job.fdb");
  test::TestDialogs().answer(mbYes);
  test::TestFileDialogs().answer(path);
  press(page->aWebLabel1);
  ASSERT_TRUE(dm->ibase.Connected());
  const QByteArray stored = folder.read("job.fdb");

  // With the template gone, a new file cannot be made. The third dialog, after the question and
  // the replace confirmation, must be an error.
  ASSERT_TRUE(QFile::remove(folder.path("Templates/kelpo10.fdb")));
  test::TestDialogs().clear();
  test::TestDialogs().answer(mbYes);
  test::TestDialogs().answer(mbOK);
  test::TestFileDialogs().answer(path);
  press(page->aWebLabel1);
  ASSERT_EQ(test::TestDialogs().shown.size(), 3u);
  EXPECT_EQ(test::TestDialogs().shown[2].type, MsgType::Error);
  EXPECT_TRUE(test::TestDialogs().shown[2].text.startsWith("Не найден шаблон базы данных"));
  EXPECT_TRUE(dm->ibase.Connected());
  EXPECT_EQ(dm->ibase.DatabaseName(), path);
  EXPECT_EQ(status("fn"), "job.fdb");
  // The open file keeps its size, so it was not replaced.
  EXPECT_EQ(folder.read("job.fdb").size(), stored.size());
  EXPECT_EQ(switches.codes, std::vector<int>{36});
}

TEST_F(StartPageTest, CancelledDialogsChangeNothing) {
  test::TestDialogs().answer(mbNo);
  press(page->aWebLabel1);
  test::TestDialogs().answer(mbYes);
  press(page->aWebLabel1);  // save dialog cancelled
  press(page->aWebLabel2);  // open dialog cancelled
  EXPECT_FALSE(dm->ibase.Connected());
  EXPECT_TRUE(switches.codes.empty());
  // Passes unless the settings file exists and also holds a first recent path.
  EXPECT_FALSE(QFile::exists(folder.path("tester.ini")) && !ReadRecentPath(1).isEmpty());
}

TEST_F(StartPageTest, FileWithMoreCardsThanFilesOpensInTheCardList) {
  struct Case {
    int cards, files, documents, code;
  };
  // The fields are cards, files, documents and the expected switch code. In these cases 49 comes
  // only where cards outnumber files and documents together, for example 3 > 0 + 2. Two cards
  // against one file and one document gives 36.
  const Case cases[] = {{2, 1, 0, 49}, {3, 0, 2, 49}, {2, 2, 0, 36}, {2, 1, 1, 36}, {1, 3, 0, 36}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 cards, %2 files, %3 documents").arg(c.cards).arg(c.files).arg(c.documents).toStdString());
    // Each case gets its own file, cards1.fdb and so on, so rows from earlier cases do not add up.
    const QString path = folder.path(QStringLiteral("cards%1.fdb").arg(++n));
    QFile::copy(folder.path("Templates/kelpo10.fdb"), path);
    ASSERT_TRUE(dm->OpenLocalBase(path));
    // Each pair gives a KTYPE and how many rows of it to insert: 0 for cards, -1 for files and 1
    // for documents.
    const std::pair<int, int> kinds[] = {{0, c.cards}, {-1, c.files}, {1, c.documents}};
    for (const auto& [ktype, rows] : kinds)
      for (int i = 0; i < rows; ++i) {
        // The query is closed before its SQL is changed and run again.
        dm->WQuery.Close();
        dm->WQuery.SetSQL(QStringLiteral("insert into KATALOG (GUID, KTYPE, NAME) values (gen_uuid(), %1, 'a')").arg(ktype));
        dm->WQuery.ExecQuery();
      }
    // The file is closed and its switch codes cleared, so only the open through the page's open
    // dialog is counted.
    dm->CloseBase();
    switches.codes.clear();
    test::TestFileDialogs().answer(path);
    press(page->aWebLabel2);
    EXPECT_EQ(switches.codes, std::vector<int>{c.code});
    EXPECT_EQ(ReadRecentPath(1), path);
  }
}

TEST_F(StartPageTest, MissingRecentFileReportsAndStays) {
  WriteRecentPath(1, folder.path("gone.fdb"));
  // Slot 2 is left empty, and only slots 1 and 3 get a label.
  WriteRecentPath(3, folder.path("third.fdb"));
  reshow();
  auto* first = page->findChild<TaWebLabel*>("weblabel0");
  auto* third = page->findChild<TaWebLabel*>("weblabel2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(third, nullptr);
  // The labels keep their slot positions: weblabel2 is 50 pixels below weblabel0, two steps of 25.
  // No weblabel1 is made for the empty slot.
  EXPECT_EQ(first->y(), 120);
  EXPECT_EQ(third->y(), 170);
  EXPECT_EQ(page->findChild<TaWebLabel*>("weblabel1"), nullptr);
  // After the failed open, the settings bytes must not change, so the missing file keeps its place
  // in the recent list.
  const QByteArray before = folder.read("tester.ini");
  press(first);
  const QStringList texts = test::TestDialogs().texts();
  ASSERT_GE(texts.size(), 2);
  // The last dialog names the missing file. The page stays current, and no frame switch is made.
  EXPECT_EQ(texts.last(), "Ошибка открытия " + folder.path("gone.fdb") + " !");
  EXPECT_TRUE(switches.codes.empty());
  EXPECT_EQ(main->CurrentFrame, page);
  EXPECT_EQ(folder.read("tester.ini"), before);
}

TEST_F(StartPageTest, RecentPathWithAmpersandIsShownAsItIs) {
  WriteRecentPath(1, "/archive/Дела & описи.fdb");
  reshow();
  auto* label = page->findChild<TaWebLabel*>("weblabel0");
  ASSERT_NE(label, nullptr);
  // The caption must show the "&" as it is.
  EXPECT_EQ(label->Caption(), "/archive/Дела & описи.fdb");
}

TEST_F(StartPageTest, NewFileNameTheEngineCannotOpenIsRefusedBeforeAnythingIsWritten) {
  const QString open = folder.path("job.fdb");
  test::TestDialogs().answer(mbYes);
  test::TestFileDialogs().answer(open);
  press(page->aWebLabel1);
  ASSERT_TRUE(dm->ibase.Connected());
  // The settings bytes are taken while job.fdb is open. Each refused name below must leave them
  // unchanged.
  const QByteArray settings = folder.read("tester.ini");

  struct Case {
    QString name;
    const char* names;  // what the message must say
  } cases[] = {{"a:b.fdb", "«:»"}, {"trailing.fdb ", "пробелом"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    test::TestDialogs().clear();
    test::TestDialogs().answer(mbYes);
    test::TestFileDialogs().answer(folder.path(c.name));
    press(page->aWebLabel1);
    // There are exactly two dialogs: the question, then the error. No replace question comes
    // first.
    ASSERT_EQ(test::TestDialogs().shown.size(), 2u);
    EXPECT_EQ(test::TestDialogs().shown[1].type, MsgType::Error);
    EXPECT_TRUE(test::TestDialogs().shown[1].text.contains(c.names)) << test::TestDialogs().shown[1].text.toStdString();
    EXPECT_FALSE(QFile::exists(folder.path(c.name)));
    // No file whose name holds the first three characters of the refused name, "a:b" or "tra", is
    // left in the folder, hidden ones included.
    EXPECT_EQ(QDir(folder.path()).entryList({"*" + c.name.left(3) + "*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    EXPECT_EQ(folder.read("tester.ini"), settings);  // not in the recent list
    EXPECT_TRUE(dm->ibase.Connected());
    EXPECT_EQ(dm->ibase.DatabaseName(), open);
  }
}

// A file of schema version 3 chosen in the open dialog: announced once, upgraded step by step
// to 10 and shown in the file list, the earlier versions kept beside it.
TEST_F(StartPageTest, Version3FileIsUpgradedAndShownInTheFileList) {
  // The templates for versions 4 to 9 are needed because the upgrade goes one version at a time.
  for (int v = 4; v <= 9; ++v) {
    const QString name = QStringLiteral("Templates/kelpo%1.fdb").arg(v);
    ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + name, folder.path(name)));
  }
  const QString path = folder.path("a.fdb");
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELPO_FIXTURE_DIR "/kelpo3.fdb"), path));
  // The fixture is given owner-only rw permissions.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  {
    // The block closes its own connection before the page opens the file.
    db::Database d;
    d.SetDatabaseName(path);
    d.SetCharSet(QStringLiteral("WIN1251"));  // as version 3 was written
    d.Open();
    // Rows whose values must come through the upgrade: a name with ё and №, a number of 7, and
    // rows with other parents.
    d.Execute(QStringLiteral("insert into KATALOG (ID, ID_PARENT, NOMER, NAME, LANGUAGE) "
                             "values (1, -1, 7, 'Дело ё №', 'русский')"));
    d.Execute(QStringLiteral("insert into KATALOG (ID, ID_PARENT, CODE) values (2, -3, 'Ф. 1')"));
    d.Execute(QStringLiteral("insert into KATALOG (ID, ID_PARENT) values (3, 2)"));
    d.Close();
  }
  // The two OKs answer the dialogs that the open raises: the version notice, then the message
  // naming the kept copy.
  test::TestDialogs().answer(mbOK);
  test::TestDialogs().answer(mbOK);
  test::TestFileDialogs().answer(path);
  press(page->aWebLabel2);
  const QStringList shown = test::TestDialogs().texts();
  ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
  EXPECT_EQ(shown[0], QStringLiteral("Внимание!\nБД имеет устаревший формат!\n"
                                     "Сейчас будет произведено обновление БД до версии 10."));
  EXPECT_TRUE(shown[1].contains(folder.path("~3~a.fdb"))) << shown[1].toStdString();
  EXPECT_EQ(switches.codes, std::vector<int>{36});
  ASSERT_TRUE(dm->Delo.Active());
  EXPECT_EQ(dm->Delo.FieldByName("NAME").AsString(), QStringLiteral("Дело ё №"));
  // DNOM carries the NOMER value 7 from the version 3 row.
  EXPECT_EQ(dm->Delo.FieldByName("DNOM").AsInteger(), 7);
  EXPECT_EQ(dm->Delo.FieldByName("STYPE").AsString(), QStringLiteral("у"));
  EXPECT_FALSE(dm->Delo.FieldByName("GLANGUAGE").AsString().isEmpty());
  EXPECT_EQ(status("fn"), QStringLiteral("a.fdb"));
  // One copy is kept for each step, from ~3~a.fdb to ~9~a.fdb.
  for (int v = 3; v <= 9; ++v) EXPECT_TRUE(QFile::exists(folder.path(QStringLiteral("~%1~a.fdb").arg(v)))) << v;
  // No file whose name starts with "~~" is left in the folder.
  EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("~~*")}, QDir::Files | QDir::Hidden).isEmpty());
}
