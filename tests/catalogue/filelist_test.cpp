// The list of archival files as the user works with it in the main frame: order, counts,
// opening and adding, the counted delete warning and the recalculation of the counters.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/kelpomainframeu.h"
#include "catalogue/iconcolumndelegate.h"
#include "catalogue/incrementalsearch.h"
#include "catalogue/kelpodelotableframe.h"
#include "catalogue/mainframefixture.h"
#include "common/vars.h"
#include "frames/backgroundcount.h"
#include "controls/patternlabel.h"
#include "data/kelpopictures.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

using namespace kelpo;

namespace {

// Each test writes its rows straight into KATALOG and IMAGES with SQL, then calls open() to show
// the list, and reads the result back with column(), status() and goTo().
class FileListTest : public test::MainFrameTest {
 protected:
  // The file list as the main frame shows it.
  TKelpoDeloTableFrame* open() {
    dm_->HardRefresh(&dm_->Delo);  // the rows were written behind the open file list
    SwitchTo(36);
    auto* list = qobject_cast<TKelpoDeloTableFrame*>(main->CurrentFrame);
    // Clearing the recorded switches here means later checks see only what the test itself
    // triggers once the list is shown.
    switches.codes.clear();
    switches.lParams.clear();
    return list;
  }
  // Adds a KTYPE 1 row whose GUID_PARENT is the key given, so it counts as a document of that
  // record.
  void addDocument(int key, int parent, int lnom) {
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, LNOM, GUID_PARENT) values "
                        "(CHAR_TO_UUID('%1'), 1, %2, CHAR_TO_UUID('%3'))")
             .arg(test::Key(key))
             .arg(lnom)
             .arg(test::Key(parent)));
  }
  // Attaches an image of the given size to the record with that key; NOM takes the key, so every
  // image added here gets a number of its own.
  void addImage(int key, int record, int size) {
    Exec(QStringLiteral("insert into IMAGES (GUID, GUID_REC, ID_TYPE, FILESIZE, NOM) values "
                        "(CHAR_TO_UUID('%1'), CHAR_TO_UUID('%2'), 1, %3, %4)")
             .arg(test::Key(key))
             .arg(test::Key(record))
             .arg(size)
             .arg(key));
  }
  // The model may hand out rows in portions, so everything is fetched first; without the loop,
  // rowCount() would stop at the first portion.
  static QStringList column(TKelpoDeloTableFrame* list, int column) {
    QStringList values;
    auto* model = list->Table->model();
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    for (int row = 0; row < model->rowCount(); ++row) values << model->index(row, column).data().toString();
    return values;
  }
  // The status line once its background count has landed.
  static QStringList status(TKelpoDeloTableFrame* list) {
    // Waits up to ten seconds for the background count; if it times out, the failure is recorded
    // and the labels are read anyway.
    EXPECT_TRUE(QTest::qWaitFor([list] { return !list->Counter->Running(); }, 10000));
    QStringList values;
    // The order here fixes the order of every expected status list: count, kollist, doc, fcount.
    for (const char* name : {"count", "kollist", "doc", "fcount"}) values << test::StatusParam(list->SLabel, name);
    return values;
  }
  // Leaves the dataset on the file with that DNOM; if there is none, the cursor ends at Eof and
  // the test fails.
  static void goTo(TKelpoDeloTableFrame* list, int dnom) {
    db::Dataset& ds = *list->DataSet;
    for (ds.First(); !ds.Eof(); ds.Next())
      if (ds.FieldByName("DNOM").AsInteger() == dnom) return;
    ADD_FAILURE() << "no file " << dnom;
  }
};

// With no files, only the count shows, as "0". Delete is disabled, and a double click has no row
// to open, so nothing is switched.
TEST_F(FileListTest, EmptyListCountsNothing) {
  TKelpoDeloTableFrame* list = open();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->TopPanel->text(), "--- Список дел ---");
  EXPECT_EQ(status(list), (QStringList{"0", "", "", ""}));
  EXPECT_FALSE(list->DelBtn->isEnabled());
  list->Table->OnDblClick(list->Table);  // nothing to open
  QCoreApplication::processEvents();
  EXPECT_TRUE(switches.codes.empty());
}

// Keys 1, 2 and 3 get DNOM 3, 1 and 2, so number order shows a, b, c and KOLLIST 10, 20, 30, which
// sums to 60. The card is not among the three files counted. File key 2 holds document 5 and image
// 6, which puts the icons on row 0 and none on row 1.
TEST_F(FileListTest, FilesInNumberOrderWithTheirCounts) {
  AddFile(1, 3, "c");
  AddFile(2, 1, "a");
  AddFile(3, 2, "b");
  AddCard(4, 7, "'card'");
  Exec("update KATALOG set KOLLIST=DNOM*10, NAME=PRIM where KTYPE<0");
  addDocument(5, 2, 1);
  addImage(6, 2, 100);
  addImage(7, 5, 200);
  TKelpoDeloTableFrame* list = open();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(column(list, 5), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(column(list, 8), (QStringList{"10", "20", "30"}));
  EXPECT_EQ(status(list), (QStringList{"3", "60", "1", "1"}));
  EXPECT_TRUE(list->Table->isColumnHidden(4));
  EXPECT_EQ(list->Table->ColumnCaption(5), "Заголовок");

  auto* docs = dynamic_cast<TIconColumnDelegate*>(list->Table->itemDelegateForColumn(0));
  auto* pages = dynamic_cast<TIconColumnDelegate*>(list->Table->itemDelegateForColumn(1));
  ASSERT_TRUE(docs && pages);
  auto* model = list->Table->model();
  EXPECT_EQ(docs->IconIndex(model->index(0, 0)), kImageDocuments);
  EXPECT_EQ(pages->IconIndex(model->index(0, 1)), kImagePages);
  EXPECT_EQ(docs->IconIndex(model->index(1, 0)), -1);
  EXPECT_EQ(pages->IconIndex(model->index(1, 1)), -1);

  // A header click leaves the order as it is.
  list->Table->horizontalHeader()->sectionClicked(5);
  // Lets the queued handling of the header click run before the column is read again.
  QCoreApplication::processEvents();
  EXPECT_EQ(column(list, 5), (QStringList{"a", "b", "c"}));
}

// A double click opens the current file and an append opens a new one. Both switch with code 46,
// with lParam 0 for the first and 1 for the second, and only the append leaves FrameSwitchPending
// set at once.
TEST_F(FileListTest, OpeningAndAddingGoToTheFileForm) {
  AddFile(1, 1, "a");
  TKelpoDeloTableFrame* list = open();
  ASSERT_NE(list, nullptr);
  list->Table->OnDblClick(list->Table);
  QCoreApplication::processEvents();
  EXPECT_FALSE(FrameSwitchPending);
  list->AppendBtn->click();
  EXPECT_TRUE(FrameSwitchPending);
  QCoreApplication::processEvents();
  EXPECT_EQ(switches.codes, (std::vector<int>{46, 46}));
  EXPECT_EQ(switches.lParams, (std::vector<int>{0, 1}));
  // Clears the flag the append set, so no pending switch is left behind the test.
  FrameSwitchPending = false;
}

// Zero counts are left out, and each line ends in "\r". The word form follows the last digits: 1
// and 21 take the singular; 2–4 and 22 take "документа"/"файла"; 11–14, 111 and 112 take
// "документов"/"файлов", as 5 does.
TEST_F(FileListTest, DeleteWarningCountsDocumentsAndPageImages) {
  struct Case {
    int documents, images;
    QString list;
  };
  const Case cases[] = {
      {1, 5, "1 документ\r5 файлов\r"},   {21, 0, "21 документ\r"},     {0, 101, "101 файл\r"},
      {2, 3, "2 документа\r3 файла\r"},   {4, 22, "4 документа\r22 файла\r"},
      {11, 12, "11 документов\r12 файлов\r"}, {14, 111, "14 документов\r111 файлов\r"},
      {112, 13, "112 документов\r13 файлов\r"}, {0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TKelpoDeloTableFrame::DependentsText(c.documents, c.images), c.list) << c.documents << " " << c.images;
}

// File DNOM 1 holds document 3, two images of its own and three more through the document, so the
// warning says 1 документ and 5 файлов.
TEST_F(FileListTest, DeletingAFileTakesItsDocumentsAndPagesAfterTheWarning) {
  AddFile(1, 1, "with");
  AddFile(2, 2, "bare");
  addDocument(3, 1, 1);
  addImage(4, 1, 10);
  addImage(5, 1, 10);
  addImage(6, 3, 10);
  addImage(7, 3, 10);
  addImage(8, 3, 10);
  TKelpoDeloTableFrame* list = open();
  ASSERT_NE(list, nullptr);
  list->StatRecalcBtn->click();
  goTo(list, 1);

  // The answer is queued before the click, because the scripted dialog takes it as soon as it is
  // shown.
  test::TestDialogs().answer(mbNo);
  list->DelBtn->click();
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text,
            "Внимание!\nЭто дело содержит:\n1 документ\n5 файлов\nПри его удалении они будут удалены!\nУдалить?");
  // The No answer keeps all three KATALOG rows: both files and the document.
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "3");

  test::TestDialogs().clear();
  test::TestDialogs().answer(mbYes);
  list->DelBtn->click();
  // Yes removes the file together with its document and every image. That leaves one file, with no
  // documents or images to count.
  EXPECT_EQ(ReadBack("select count(*) from KATALOG where KTYPE<0"), "1");
  EXPECT_EQ(ReadBack("select count(*) from KATALOG where GUID_PARENT=CHAR_TO_UUID('" + test::Key(1) + "')"), "0");
  EXPECT_EQ(ReadBack("select count(*) from IMAGES"), "0");
  EXPECT_EQ(status(list), (QStringList{"1", "", "0", "0"}));

  // Nothing goes with it: the plain question.
  test::TestDialogs().clear();
  test::TestDialogs().answer(mbYes);
  list->DelBtn->click();
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text, "Удалить?");
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "0");
  EXPECT_EQ(status(list), (QStringList{"0", "", "", ""}));
}

// The document is added after the list has read its rows, yet the warning still counts it. The
// count is therefore taken from the database when Delete is pressed.
TEST_F(FileListTest, DeleteWarningCountsWhatWasAddedAfterTheListWasRead) {
  AddFile(1, 1, "a");
  TKelpoDeloTableFrame* list = open();
  ASSERT_NE(list, nullptr);
  addDocument(2, 1, 1);  // on another screen, after the list read the file's row
  test::TestDialogs().answer(mbYes);
  list->DelBtn->click();
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text,
            "Внимание!\nЭто дело содержит:\n1 документ\nПри его удалении они будут удалены!\nУдалить?");
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "0");
  test::TestDialogs().clear();
}

// File 2 has no image of its own, so FILECOUNT becomes 0 and FILESIZE becomes null rather than 0.
// Its two documents hold 40 + 2 bytes, which gives FILECHILDCOUNT 2 and FILECHILDSIZE 42. File 1
// keeps its single 100-byte image.
TEST_F(FileListTest, StatisticsRecalculationRecomputesTheStoredCounters) {
  AddFile(1, 1, "own");
  AddFile(2, 2, "children");
  addDocument(3, 2, 1);
  addDocument(4, 2, 2);
  addImage(5, 1, 100);
  addImage(6, 3, 40);
  addImage(7, 4, 2);
  // Counters gone wrong, as an older program or a broken import leaves them.
  Exec("update KATALOG set FILECOUNT=7, FILESIZE=1, CHILDCOUNT=9, FILECHILDCOUNT=9, FILECHILDSIZE=9");
  TKelpoDeloTableFrame* list = open();
  ASSERT_NE(list, nullptr);
  list->StatRecalcBtn->click();
  const QString file2 = "where GUID=CHAR_TO_UUID('" + test::Key(2) + "')";
  EXPECT_EQ(ReadBack("select FILECOUNT from KATALOG " + file2), "0");
  EXPECT_EQ(ReadBack("select FILESIZE from KATALOG " + file2), "<null>");
  EXPECT_EQ(ReadBack("select CHILDCOUNT from KATALOG " + file2), "2");
  EXPECT_EQ(ReadBack("select FILECHILDCOUNT from KATALOG " + file2), "2");
  EXPECT_EQ(ReadBack("select FILECHILDSIZE from KATALOG " + file2), "42");
  EXPECT_EQ(ReadBack("select FILESIZE from KATALOG where GUID=CHAR_TO_UUID('" + test::Key(1) + "')"), "100");
  EXPECT_EQ(status(list), (QStringList{"2", "", "2", "1"}));
  // The list shows the new figures: file 2 has pictures only in its documents.
  auto* pages = dynamic_cast<TIconColumnDelegate*>(list->Table->itemDelegateForColumn(1));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->IconIndex(list->Table->model()->index(0, 1)), kImagePages);
  EXPECT_EQ(pages->IconIndex(list->Table->model()->index(1, 1)), kImageChildPages);
}

// Shows 120 files numbered 1 to 120, with number 75 given the letter Б. Focus goes to the table so
// that typed keys reach the search.
class NumberSearchTest : public FileListTest {
 protected:
  void SetUp() override {
    FileListTest::SetUp();
    // Stops if the base setup already failed, instead of inserting rows into a fixture that is not
    // ready.
    if (HasFatalFailure()) return;
    for (int i = 1; i <= 120; ++i)
      Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM) values (gen_uuid(), -1, %1)").arg(i));
    Exec("update KATALOG set DLITER='Б' where DNOM=75");
    list = open();
    ASSERT_NE(list, nullptr);
    list->Table->setFocus();
  }
  void type(const QString& text) {
    test::Type(list->Table, text);
  }
  void key(Qt::Key k) {
    QTest::keyClick(list->Table, k);
    QCoreApplication::processEvents();
  }
  QString current() const { return list->DataSet->FieldByName("FULLNOMER").AsString(); }
  // Number column 3 at the dataset's current row is where the typed prefix is highlighted.
  QModelIndex numberCell() const { return list->Table->model()->index(list->DataSet->CurrentRow(), 3); }

  TKelpoDeloTableFrame* list = nullptr;
};

// "12" stops on file 12, the first file in number order whose number begins with it, ahead of 120.
// Backspace leaves "1", which goes back to file 1.
TEST_F(NumberSearchTest, TypedNumberSelectsTheFirstFileItBegins) {
  type("12");
  EXPECT_EQ(current(), "12");
  EXPECT_EQ(list->NumberSearch->Text(), "12");
  EXPECT_EQ(list->NumberSearch->HighlightedPart(numberCell()), "12");
  EXPECT_EQ(list->Table->currentIndex().row(), list->DataSet->CurrentRow());
  // Nothing begins with "12x": the character is not taken and the row stays.
  type("x");
  EXPECT_EQ(current(), "12");
  EXPECT_EQ(list->NumberSearch->Text(), "12");
  key(Qt::Key_Backspace);
  EXPECT_EQ(current(), "1");
  EXPECT_EQ(list->NumberSearch->Text(), "1");
  // Esc ends the search where it stands.
  key(Qt::Key_Escape);
  EXPECT_EQ(list->NumberSearch->Text(), "");
  EXPECT_EQ(current(), "1");
  EXPECT_EQ(list->NumberSearch->HighlightedPart(numberCell()), "");
}

// At most 50 rows are loaded at first. Finding "75Б" pulls in more than 75 rows, and the
// lower-case "б" still matches.
TEST_F(NumberSearchTest, FilesBeyondTheFirstPortionAreFoundIgnoringCase) {
  EXPECT_LE(list->DataSet->RowCount(), 50);
  type(QStringLiteral("75б"));
  EXPECT_EQ(current(), QStringLiteral("75Б"));
  EXPECT_EQ(list->NumberSearch->HighlightedPart(numberCell()), QStringLiteral("75Б"));
  EXPECT_GT(list->DataSet->RowCount(), 75);
  // A new search starts from the top again.
  key(Qt::Key_Escape);
  type("2");
  // The search starts again from the top, so "2" finds file 2 rather than something after 75.
  EXPECT_EQ(current(), "2");
  // An arrow move ends the search and moves on.
  key(Qt::Key_Down);
  EXPECT_EQ(list->NumberSearch->Text(), "");
  EXPECT_EQ(current(), "3");
}

// Enter ends the search and makes one switch with lParam 0. Once events run, the data module's
// file dataset stands on DNOM 110.
TEST_F(NumberSearchTest, EnterOpensTheFoundFile) {
  type("110");
  EXPECT_EQ(current(), "110");
  key(Qt::Key_Return);
  EXPECT_EQ(list->NumberSearch->Text(), "");
  EXPECT_EQ(switches.codes, (std::vector<int>{46}));
  EXPECT_EQ(switches.lParams, (std::vector<int>{0}));
  QCoreApplication::processEvents();
  EXPECT_EQ(dm_->Delo.FieldByName("DNOM").AsInteger(), 110);
}

}  // namespace
