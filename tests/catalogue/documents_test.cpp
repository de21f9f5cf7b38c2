// The documents of an archival file as the archivist types them: the list and the form over
// the current file, new sheet numbers, the counted warnings, clearing, the file's counters and
// the link back to the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "app/kelpomainframeu.h"
#include "common/vars.h"
#include "catalogue/docs1panel.h"
#include "catalogue/iconcolumndelegate.h"
#include "controls/databinding.h"
#include "catalogue/kelpodeloform.h"
#include "catalogue/kelpodelotableframe.h"
#include "catalogue/kelpodoc1form.h"
#include "catalogue/kelpodoc1table.h"
#include "catalogue/mainframefixture.h"
#include "controls/adbweblabel.h"
#include "controls/patternlabel.h"
#include "data/kelpopictures.h"
#include "frames/backgroundcount.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "support/scripteddialogs.h"

using namespace kelpo;

namespace {

// Each character is sent as a key click carrying its text and no key code, so Cyrillic letters can
// be typed.
void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Tests on the documents list (frame 47) and the documents form (frame 48) over the current file.
class DocumentsTest : public test::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    // The window is made active and awaited, since the tests check which widget has focus and what
    // is visible.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    // Scripted answers and recorded boxes are cleared so none carry into the next test.
    test::TestDialogs().clear();
    MainFrameTest::TearDown();
  }

  // Files are KATALOG rows with a negative KTYPE (-2 unless given) and number dnom; the name ends
  // with that number.
  void addFile(int key, int dnom, int ktype = -2) {
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, NAME) values (CHAR_TO_UUID('%1'), %2, %3, 'Дело %3')")
             .arg(test::Key(key))
             .arg(ktype)
             .arg(dnom));
  }
  // A document is a KTYPE 2 row under the file's key, with sheet lnom. Each of its pages is an
  // IMAGES row numbered from 1 to pages.
  void addDocument(int key, int file, int lnom, int pages = 0) {
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, LNOM, GUID_PARENT, NAME) values "
                        "(CHAR_TO_UUID('%1'), 2, %2, CHAR_TO_UUID('%3'), 'Документ %2')")
             .arg(test::Key(key))
             .arg(lnom)
             .arg(test::Key(file)));
    for (int p = 1; p <= pages; ++p)
      Exec(QStringLiteral("insert into IMAGES (GUID, GUID_REC, ID_TYPE, FILESIZE, NOM) values "
                          "(gen_uuid(), CHAR_TO_UUID('%1'), 1, 10, %2)")
               .arg(test::Key(key))
               .arg(p));
  }
  // File A (key 1) with documents 1, 2 and 5, the second with 2 pages and the third with 5;
  // file B (key 2) with 2 documents.
  void fixture() {
    // File A thus holds 3 documents and 0 + 2 + 5 = 7 pages, the counts its list shows.
    addFile(1, 1);
    addFile(2, 2);
    addDocument(11, 1, 1);
    addDocument(12, 1, 2, 2);
    addDocument(15, 1, 5, 5);
    addDocument(21, 2, 1);
    addDocument(22, 2, 2);
  }
  void onFile(int key) {
    // HardRefresh reads the files again, so rows inserted through Exec are there before Locate
    // makes one current.
    dm_->HardRefresh(&dm_->Delo);
    ASSERT_TRUE(dm_->Delo.Locate(QStringLiteral("GUID"), test::Key(key)));
  }
  template <class Frame>
  Frame* show(int code) {
    SwitchTo(code);
    // This is an EXPECT rather than an ASSERT because the function returns a value; callers assert
    // on nullptr. The recorded codes are cleared so later checks see only switches made after
    // this.
    auto* frame = qobject_cast<Frame*>(main->CurrentFrame);
    EXPECT_NE(frame, nullptr);
    switches.codes.clear();
    return frame;
  }
  QStringList sheets(TKelpoDoc1Table* list) {
    QStringList values;
    auto* model = list->Table->model();
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    for (int row = 0; row < model->rowCount(); ++row) values << model->index(row, 1).data().toString();
    return values;
  }
  bool goToDocument(int lnom) {
    db::Dataset& ds = dm_->Docs1;
    // Walks Docs1 from its first record. After the loop, the last record's LNOM is checked once
    // more.
    for (ds.First(); !ds.Eof(); ds.Next())
      if (ds.FieldByName("LNOM").AsInteger() == lnom) return true;
    return ds.FieldByName("LNOM").AsInteger() == lnom;
  }
  QString documentCount(int file) {
    // Counts only the rows under the file, which are its documents; pages live in IMAGES.
    return ReadBack(QStringLiteral("select count(*) from KATALOG where GUID_PARENT=CHAR_TO_UUID('%1')").arg(test::Key(file)));
  }
};

TEST_F(DocumentsTest, WithoutAnyFileNothingCanBeAddedOrTyped) {
  auto* list = show<TKelpoDoc1Table>(47);
  ASSERT_NE(list, nullptr);
  // With no file at all, both frames count 0 and offer no Append, and the form shows its lock.
  // Typing changes nothing and asks nothing.
  EXPECT_EQ(test::StatusParam(list->SLabel, "count"), "0");
  EXPECT_FALSE(list->AppendBtn->isEnabled());
  auto* form = show<TKelpoDoc1Form>(48);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(test::StatusParam(form->SLabel, "count"), "0");
  EXPECT_FALSE(form->AppendBtn->isEnabled());
  EXPECT_TRUE(form->LockPic->isVisible());
  auto* name = form->Docs1Panel->Editor("NAME");
  name->setFocus();
  Type(name, QStringLiteral("текст"));
  EXPECT_TRUE(name->property("readOnly").toBool());
  EXPECT_EQ(dm_->Docs1.State(), db::DataSetState::Browse);
  EXPECT_TRUE(test::TestDialogs().shown.empty());
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "0");

  // Once a file exists and the files are read again, the form allows a new document, which is
  // saved with the typed name.
  addFile(1, 1);
  dm_->HardRefresh(&dm_->Delo);
  SwitchTo(36);
  form = show<TKelpoDoc1Form>(48);
  EXPECT_TRUE(form->AppendBtn->isEnabled());
  EXPECT_FALSE(form->LockPic->isVisible());
  form->AppendBtn->click();
  Type(form->Docs1Panel->Editor("NAME"), QStringLiteral("текст"));
  form->SaveBtn->click();
  EXPECT_EQ(ReadBack("select NAME from KATALOG where KTYPE>0"), QStringLiteral("текст"));
}

TEST_F(DocumentsTest, ListShowsTheCurrentFilesDocumentsUnderItsLink) {
  fixture();
  onFile(1);
  auto* list = show<TKelpoDoc1Table>(47);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->TopPanel->text(), "--- Список документов ---");
  EXPECT_TRUE(list->ClearBtn->isVisible());
  // Sheets come in LNOM order.
  EXPECT_EQ(sheets(list), (QStringList{"1", "2", "5"}));
  EXPECT_TRUE(list->aDBWebLabel3->Caption().startsWith(QStringLiteral("Дело № 1.")));
  // Counted in the background.
  ASSERT_TRUE(QTest::qWaitFor([list] { return !list->Counter->Running(); }, 10000));
  // fcount is the page total 0 + 2 + 5 = 7.
  EXPECT_EQ(test::StatusParam(list->SLabel, "count"), "3");
  EXPECT_EQ(test::StatusParam(list->SLabel, "fcount"), "7");
  // A click on column 2's header leaves the order 1, 2, 5.
  list->Table->horizontalHeader()->sectionClicked(2);
  QCoreApplication::processEvents();
  EXPECT_EQ(sheets(list), (QStringList{"1", "2", "5"}));

  // Making file B current refreshes the list to B's two documents.
  dm_->Delo.Locate(QStringLiteral("GUID"), test::Key(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(sheets(list), (QStringList{"1", "2"}));
  EXPECT_TRUE(list->aDBWebLabel3->Caption().startsWith(QStringLiteral("Дело № 2.")));

  // The link opens the file form on that file, from the list and from the form.
  MainFrameTest::Press(list->aDBWebLabel3);
  EXPECT_EQ(main->CurrentFrame->FrameIndex, 46);
  EXPECT_EQ(dm_->Delo.FieldByName("DNOM").AsInteger(), 2);
  auto* form = show<TKelpoDoc1Form>(48);
  ASSERT_NE(form, nullptr);
  MainFrameTest::Press(form->aDBWebLabel3);
  EXPECT_EQ(main->CurrentFrame->FrameIndex, 46);
}

TEST_F(DocumentsTest, ListOpensTheFormOnADocumentOrANewOne) {
  fixture();
  onFile(1);
  auto* list = show<TKelpoDoc1Table>(47);
  ASSERT_NE(list, nullptr);
  // Return on a row switches to the form on that document with lParam 0 and leaves no switch
  // pending. Append sets the switch pending and passes lParam 1 for a new record.
  FrameSwitchPending = false;
  switches.lParams.clear();
  list->Table->setFocus();
  QTest::keyClick(list->Table, Qt::Key_Return);
  EXPECT_FALSE(FrameSwitchPending);
  QCoreApplication::processEvents();
  EXPECT_EQ(switches.codes, (std::vector<int>{48}));
  EXPECT_EQ(switches.lParams, (std::vector<int>{0}));
  EXPECT_EQ(main->CurrentFrame->FrameIndex, 48);

  list = show<TKelpoDoc1Table>(47);
  switches.lParams.clear();
  list->AppendBtn->click();
  EXPECT_TRUE(FrameSwitchPending);
  QCoreApplication::processEvents();
  EXPECT_EQ(switches.codes, (std::vector<int>{48}));
  EXPECT_EQ(switches.lParams, (std::vector<int>{1}));
  EXPECT_EQ(dm_->Docs1.State(), db::DataSetState::Insert);
  // The new record takes 6, one past the highest sheet, 5. Cancel drops it so it is never saved.
  EXPECT_EQ(dm_->Docs1.FieldByName("LNOM").AsInteger(), 6);
  dm_->Docs1.Cancel();
}

TEST_F(DocumentsTest, NewDocumentTakesTheNextSheetNumberOfTheJobFile) {
  fixture();
  onFile(1);
  auto* form = show<TKelpoDoc1Form>(48);
  ASSERT_NE(form, nullptr);
  auto* number = qobject_cast<QLineEdit*>(form->Docs1Panel->Editor("LNOM"));
  form->AppendBtn->click();
  // 6 is one past the highest sheet, 5, and the sheet editor takes focus.
  EXPECT_EQ(number->text(), "6");
  EXPECT_EQ(QApplication::focusWidget(), number);
  form->CancelBtn->click();

  // Document 1 becomes 9 and keeps its place in memory.
  form->FirstBtn->click();
  ASSERT_EQ(number->text(), "1");
  // selectAll makes the typed 9 replace the 1. After saving, the highest sheet is 9, so Append
  // offers 10.
  number->selectAll();
  Type(number, "9");
  form->SaveBtn->click();
  form->AppendBtn->click();
  EXPECT_EQ(number->text(), "10");
  Type(form->Docs1Panel->Editor("NAME"), QStringLiteral("новый"));
  form->SaveBtn->click();
  EXPECT_EQ(ReadBack("select count(*) from KATALOG where LNOM=10 and KTYPE=2 and GUID_PARENT=CHAR_TO_UUID('" +
                     test::Key(1) + "')"),
            "1");
}

TEST_F(DocumentsTest, DeleteWarningsCountTheDocumentsPages) {
  addFile(1, 1);
  // A document without pages gets the plain question. Otherwise the warning counts its pages, with
  // the word's form for 1, 2 and 5.
  const struct {
    int lnom, pages;
    QString question;
  } cases[] = {
      {1, 0, "Удалить?"},
      {2, 1, "Внимание!\nЭтот документ содержит:\n1 файл\nПри его удалении они будут удалены!\nУдалить?"},
      {3, 2, "Внимание!\nЭтот документ содержит:\n2 файла\nПри его удалении они будут удалены!\nУдалить?"},
      {4, 5, "Внимание!\nЭтот документ содержит:\n5 файлов\nПри его удалении они будут удалены!\nУдалить?"},
  };
  // Document keys are 10 + lnom, so sheets 1 to 4 hold 0, 1, 2 and 5 pages.
  for (const auto& c : cases) addDocument(10 + c.lnom, 1, c.lnom, c.pages);
  onFile(1);
  // The same four warnings are checked from the list (47) and from the form (48). Each is answered
  // No, so all four documents stay.
  for (const int code : {47, 48}) {
    SwitchTo(code);
    for (const auto& c : cases) {
      ASSERT_TRUE(goToDocument(c.lnom));
      test::TestDialogs().clear();
      test::TestDialogs().answer(mbNo);
      main->CurrentFrame->findChild<QPushButton*>("DelBtn")->click();
      ASSERT_EQ(test::TestDialogs().shown.size(), 1u) << code;
      EXPECT_EQ(test::TestDialogs().shown[0].text, c.question) << code;
    }
  }
  EXPECT_EQ(documentCount(1), "4");
  // Yes takes the document and its pages.
  test::TestDialogs().clear();
  // Yes on sheet 4 deletes it with its 5 pages: of 0 + 1 + 2 + 5 = 8 pages, 3 remain.
  test::TestDialogs().answer(mbYes);
  ASSERT_TRUE(goToDocument(4));
  main->CurrentFrame->findChild<QPushButton*>("DelBtn")->click();
  EXPECT_EQ(documentCount(1), "3");
  EXPECT_EQ(ReadBack("select count(*) from IMAGES"), "3");
}

TEST_F(DocumentsTest, ClearTakesOnlyTheCurrentFilesDocuments) {
  fixture();
  onFile(1);
  auto* list = show<TKelpoDoc1Table>(47);
  ASSERT_NE(list, nullptr);
  // The first round answers No to the first question, which then asks nothing more. The second
  // answers Yes, then No to the warning counting 3 documents and 7 pages. Both rounds leave the
  // documents.
  for (const int no : {0, 1}) {
    test::TestDialogs().clear();
    test::TestDialogs().answer(no == 0 ? mbNo : mbYes);
    if (no == 1) test::TestDialogs().answer(mbNo);
    list->ClearBtn->click();
    EXPECT_EQ(documentCount(1), "3");
  }
  ASSERT_EQ(test::TestDialogs().shown.size(), 2u);
  EXPECT_EQ(test::TestDialogs().shown[0].text, "Удалить все записи?");
  EXPECT_EQ(test::TestDialogs().shown[1].text,
            "Внимание!!!\nиз БД будут удалены:\n3 документа\n7 файлов\nВы уверены?");
  test::TestDialogs().clear();
  // Two Yes answers delete file A's documents and all 7 pages. File B's documents and both file
  // rows stay, and the list and the file's CHILDCOUNT drop to 0.
  test::TestDialogs().answer(mbYes);
  test::TestDialogs().answer(mbYes);
  list->ClearBtn->click();
  EXPECT_EQ(documentCount(1), "0");
  EXPECT_EQ(documentCount(2), "2");
  EXPECT_EQ(ReadBack("select count(*) from IMAGES"), "0");
  EXPECT_EQ(ReadBack("select count(*) from KATALOG where KTYPE<0"), "2");
  ASSERT_TRUE(QTest::qWaitFor([list] { return !list->Counter->Running(); }, 10000));
  EXPECT_EQ(test::StatusParam(list->SLabel, "count"), "0");
  EXPECT_EQ(sheets(list), QStringList());
  EXPECT_EQ(dm_->Delo.FieldByName("CHILDCOUNT").AsIntegerOr(0), 0);
}

TEST_F(DocumentsTest, ClearWithoutACurrentFileDeletesNothing) {
  fixture();
  Exec("delete from KATALOG where KTYPE<0 and DNOM=2");
  onFile(1);
  auto* list = show<TKelpoDoc1Table>(47);
  ASSERT_NE(list, nullptr);
  // The list is no longer tied to a file: its select has no condition.
  dm_->Docs1.Close();
  const QStringList select = dm_->Docs1.SelectSQL();
  dm_->Docs1.SetSelectSQL(QStringLiteral("SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, LNOM, NAME, FILECOUNT, FULLNOMER, "
                                         "DATE1, DATE2 FROM KATALOG order by LNOM"));
  dm_->Docs1.Open();
  // Two Yes answers are queued, but only one box comes: the one saying there is nothing to delete.
  test::TestDialogs().answer(mbYes);
  test::TestDialogs().answer(mbYes);
  list->ClearBtn->click();
  dm_->Docs1.Close();
  // The original select is put back, so the data module is left as the fixture had it.
  dm_->Docs1.SetSelectSQL(select);
  dm_->Docs1.Open();
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_NE(test::TestDialogs().shown[0].text.indexOf(QStringLiteral("удалять нечего")), -1);
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "4");
}

TEST_F(DocumentsTest, FileCountersFollowANewDocumentAtOnce) {
  addFile(1, 1);
  onFile(1);
  auto* form = show<TKelpoDoc1Form>(48);
  ASSERT_NE(form, nullptr);
  form->AppendBtn->click();
  Type(form->Docs1Panel->Editor("NAME"), QStringLiteral("письмо"));
  form->SaveBtn->click();

  // Without any refresh, the file list shows the documents icon and its delete warning counts 1
  // document (No keeps the file). The file form's status also counts 1.
  auto* files = show<TKelpoDeloTableFrame>(36);
  ASSERT_NE(files, nullptr);
  auto* docs = dynamic_cast<TIconColumnDelegate*>(files->Table->itemDelegateForColumn(0));
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(docs->IconIndex(files->Table->model()->index(0, 0)), kImageDocuments);
  test::TestDialogs().answer(mbNo);
  files->DelBtn->click();
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_NE(test::TestDialogs().shown[0].text.indexOf(QStringLiteral("1 документ")), -1);

  auto* fileForm = show<TKelpoDeloForm>(46);
  ASSERT_NE(fileForm, nullptr);
  EXPECT_EQ(test::StatusParam(fileForm->SLabel, "doc"), "1");
}

TEST_F(DocumentsTest, StartDateSetsTheDocumentsSortingDate) {
  // A full date sets DATASORT to that day at midnight; a year alone, or a month and year, leaves
  // it null.
  const struct {
    QString text, stored;
  } cases[] = {{"15.03.1941", "1941-03-15 00:00:00.0000"}, {"1941", "<null>"}, {"март 1941", "<null>"}};
  addFile(1, 1);
  for (int i = 1; i <= 3; ++i) addDocument(10 + i, 1, i);
  onFile(1);
  auto* form = show<TKelpoDoc1Form>(48);
  ASSERT_NE(form, nullptr);
  int lnom = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(goToDocument(++lnom));
    QWidget* date1 = form->Docs1Panel->Editor("DATE1");
    date1->setFocus();
    Type(date1, c.text);
    form->SaveBtn->click();
    EXPECT_EQ(ReadBack(QStringLiteral("select cast(DATASORT as varchar(30)) from KATALOG where KTYPE>0 and LNOM=%1").arg(lnom)),
              c.stored)
        << c.text.toStdString();
  }
}

TEST_F(DocumentsTest, PanelBindingsOfSetDS) {
  db::DataSource first, second;
  TDocs1 panel(window_.get());
  // SetDS binds DATE1, DATE2 and NAME to the first source and the other editors to the second;
  // SetDataSource then binds every editor to one source.
  panel.SetDS(&first, &second);
  const QStringList onFirst{"DATE1", "DATE2", "NAME"};
  QStringList order;
  for (QWidget* editor : panel.Editors()) {
    order << editor->objectName();
    EXPECT_EQ(dynamic_cast<TDataBinding*>(editor)->DataSource(), onFirst.contains(editor->objectName()) ? &first : &second)
        << editor->objectName().toStdString();
  }
  EXPECT_EQ(order, (QStringList{"LNOM", "LISTS", "DATE1", "DATE2", "DATASORT", "NAME", "PRIM"}));
  panel.SetDataSource(&first);
  for (QWidget* editor : panel.Editors()) EXPECT_EQ(dynamic_cast<TDataBinding*>(editor)->DataSource(), &first);
}

}  // namespace
