// The list of catalogue cards as the user works with it in the main frame: its filters by
// cipher and by fonds, the fond filter window, sorting by the headers, the counted delete
// warning, opening and adding, and the recalculation of the counters.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/kelpomainframeu.h"
#include "catalogue/fondselectform.h"
#include "catalogue/iconcolumndelegate.h"
#include "catalogue/kelpodoc2table.h"
#include "catalogue/mainframefixture.h"
#include "common/vars.h"
#include "controls/patternlabel.h"
#include "data/kelpopictures.h"
#include "frames/backgroundcount.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "support/scripteddialogs.h"

using namespace kelpo;

namespace {

class CardListTest : public test::MainFrameTest {
 protected:
  TKelpoDoc2Table* open() {
    dm_->HardRefresh(&dm_->Docs);  // the rows were written behind the open card list
    SwitchTo(49);
    auto* list = qobject_cast<TKelpoDoc2Table*>(main->CurrentFrame);
    // The recorded frame switches are cleared, so later checks see only switches made by the test
    // itself.
    switches.codes.clear();
    switches.lParams.clear();
    return list;
  }
  // A card with its cipher numbers (SQL literals) and title.
  void card(int key, const QString& fnom, const QString& userim, const QString& onom, const QString& dnom,
            const QString& name, const QString& datasort = QStringLiteral("NULL")) {
    // Each card gets KTYPE 0, the same as in the form tests. DATASORT stays NULL unless a literal
    // is given.
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, USERIM, ONOM, DNOM, NAME, DATASORT) values "
                        "(CHAR_TO_UUID('%1'), 0, %2, %3, %4, %5, '%6', %7)")
             .arg(test::Key(key), fnom, userim, onom, dnom, name, datasort));
  }
  void addImage(int key, int record) {
    // The key serves both as the image's GUID and as its page number NOM. The record is the card
    // it belongs to.
    Exec(QStringLiteral("insert into IMAGES (GUID, GUID_REC, ID_TYPE, FILESIZE, NOM) values "
                        "(CHAR_TO_UUID('%1'), CHAR_TO_UUID('%2'), 1, 10, %3)")
             .arg(test::Key(key), test::Key(record))
             .arg(key));
  }
  static QStringList names(TKelpoDoc2Table* list) {
    QStringList values;
    auto* model = list->Table->model();
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    for (int row = 0; row < model->rowCount(); ++row) values << model->index(row, 2).data().toString();
    return values;
  }
  // The status line once its background count has landed.
  static QStringList status(TKelpoDoc2Table* list) {
    // The count runs in the background, so the values are read only after it stops, or after
    // waiting 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([list] { return !list->Counter->Running(); }, 10000));
    return {test::StatusParam(list->SLabel, "count"), test::StatusParam(list->SLabel, "fcount")};
  }
  // Clicks "Выбрать"; work runs on the open fond window.
  static void chooseFonds(TKelpoDoc2Table* list, const std::function<void(TFondSelectForm*)>& work) {
    bool ran = false;
    // Clicking opens the fond window modally, so the work runs from a zero timer inside its event
    // loop.
    QTimer::singleShot(0, [&] {
      ASSERT_NE(FondSelectForm, nullptr);
      ran = true;
      work(FondSelectForm);
      // Rejecting a window left open lets the modal call return, so the click below returns too.
      if (FondSelectForm && FondSelectForm->isVisible()) FondSelectForm->reject();
    });
    list->FondSelectButton->click();
    EXPECT_TRUE(ran);
    // Closing the window in any way must reset the global FondSelectForm pointer.
    EXPECT_EQ(FondSelectForm, nullptr);
  }
  static QStringList items(TFondSelectForm* form, bool tickedOnly = false) {
    QStringList texts;
    for (int i = 0; i < form->CheckList->count(); ++i)
      if (!tickedOnly || form->CheckList->item(i)->checkState() == Qt::Checked) texts << form->CheckList->item(i)->text();
    return texts;
  }
  static void tick(TFondSelectForm* form, const QString& text, bool on = true) {
    const auto found = form->CheckList->findItems(text, Qt::MatchExactly);
    // The item text must match exactly one entry, or ticking would be ambiguous.
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    found[0]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  QString tempFonds() {
    // TEMPFONDS rows are listed as FNOM/USERIM, sorted by USERIM and then by FNOM. An empty table
    // gives NULL, which ReadBack shows as <null>.
    return ReadBack("select list(FNOM||'/'||USERIM, ' ') from (select FNOM, USERIM from TEMPFONDS order by 2, 1)");
  }
};

TEST_F(CardListTest, CipherFilterShowsOnlyIncompleteCiphersAndCountsThem) {
  card(1, "12", "0", "1", "5", "whole");
  card(2, "0", "0", "1", "5", "no fond");
  card(3, "12", "0", "0", "5", "no inventory");
  card(4, "12", "0", "1", "0", "no file");
  // A letter in the inventory completes card 3's cipher even though its inventory number is 0, so
  // the cipher filter leaves it out.
  Exec("update KATALOG set OLITER='a' where GUID=CHAR_TO_UUID('" + test::Key(3) + "')");
  card(5, "12", "0", "0", "7", "no inventory at all");
  addImage(6, 2);
  AddFile(7, 1, "a file is no card");
  TKelpoDoc2Table* list = open();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->TopPanel->text(), "--- Каталожные карточки ---");
  EXPECT_EQ(list->FondButton->text(), "Все");
  // The AddFile row is not a card, so five cards are counted, and the image on card 2 gives fcount
  // 1.
  EXPECT_EQ(status(list), (QStringList{"5", "1"}));

  list->findChild<QRadioButton*>("KatGroupItem1")->click();
  // Cards 4, 5 and 2 lack a file, an inventory or a fond.
  EXPECT_EQ(names(list), (QStringList{"no file", "no inventory at all", "no fond"}));
  EXPECT_EQ(status(list), (QStringList{"3", "1"}));

  list->findChild<QRadioButton*>("KatGroupItem0")->click();
  EXPECT_EQ(names(list).size(), 5);
  EXPECT_EQ(status(list), (QStringList{"5", "1"}));
}

TEST_F(CardListTest, FondWindowAppliesCancelsAndResets) {
  card(1, "12", "0", "1", "1", "twelve a");
  card(2, "12", "0", "1", "2", "twelve b");
  card(3, "3", "1", "1", "1", "personal three");
  card(4, "5", "0", "1", "1", "five");
  card(5, "0", "0", "0", "0", "no cipher");
  AddFile(6, 1, "a file of fond 1 is not counted");
  TKelpoDoc2Table* list = open();
  ASSERT_NE(list, nullptr);

  chooseFonds(list, [&](TFondSelectForm* form) {
    EXPECT_EQ(form->windowTitle(), "Выберите нужные фонды");
    // Each fond is listed with its card count: plain fonds by number, then USERIM 1 fonds, with
    // fond 3 shown as P-III. Card 5, with fond 0, is not listed.
    EXPECT_EQ(items(form), (QStringList{"Ф.5 (1)", "Ф.12 (2)", "P-III (1)"}));
    EXPECT_TRUE(items(form, true).isEmpty());
    tick(form, "Ф.12 (2)");
    tick(form, "P-III (1)");
    form->cxButton1->click();
  });
  // The caption joins the ticked items, each followed by "; ".
  EXPECT_EQ(list->FondButton->text(), "Ф.12 (2); P-III (1); ");
  EXPECT_EQ(tempFonds(), "12/0 3/1");
  EXPECT_EQ(names(list), (QStringList{"twelve a", "twelve b", "personal three"}));
  // No images belong to these cards, and the file of fond 1 is not counted, so fcount is 0.
  EXPECT_EQ(status(list), (QStringList{"3", "0"}));

  // Both filters: only the filtered cards count.
  Exec("update KATALOG set DNOM=0 where GUID=CHAR_TO_UUID('" + test::Key(2) + "')");
  list->findChild<QRadioButton*>("KatGroupItem1")->click();
  // With both filters on, only card 2, now without a file number, is left.
  EXPECT_EQ(names(list), (QStringList{"twelve b"}));
  EXPECT_EQ(status(list), (QStringList{"1", "0"}));
  list->findChild<QRadioButton*>("KatGroupItem0")->click();

  // "Отмена", the close box and Esc keep the caption, the filter and TEMPFONDS.
  const std::function<void(TFondSelectForm*)> leaves[] = {
      [](TFondSelectForm* form) { form->cxButton2->click(); },
      [](TFondSelectForm* form) { form->close(); },
      [](TFondSelectForm* form) { form->reject(); },
  };
  for (const auto& leave : leaves) {
    chooseFonds(list, [&](TFondSelectForm* form) {
      EXPECT_EQ(items(form, true), (QStringList{"Ф.12 (2)", "P-III (1)"}));
      tick(form, "Ф.12 (2)", false);
      tick(form, "Ф.5 (1)");
      leave(form);
    });
    EXPECT_EQ(list->FondButton->text(), "Ф.12 (2); P-III (1); ");
    EXPECT_EQ(tempFonds(), "12/0 3/1");
    EXPECT_EQ(names(list).size(), 3);
  }

  // Applying with nothing ticked is the same as no filter.
  chooseFonds(list, [&](TFondSelectForm* form) {
    tick(form, "Ф.12 (2)", false);
    tick(form, "P-III (1)", false);
    form->cxButton1->click();
  });
  // Applying with nothing ticked clears TEMPFONDS and puts the caption back to "Все".
  EXPECT_EQ(list->FondButton->text(), "Все");
  EXPECT_EQ(tempFonds(), "<null>");
  EXPECT_EQ(names(list).size(), 5);

  chooseFonds(list, [&](TFondSelectForm* form) {
    tick(form, "Ф.5 (1)");
    form->cxButton1->click();
  });
  EXPECT_EQ(names(list), (QStringList{"five"}));
  // The reset button does the same as applying an empty choice.
  list->FondResetButton->click();
  EXPECT_EQ(list->FondButton->text(), "Все");
  EXPECT_EQ(tempFonds(), "<null>");
  EXPECT_EQ(names(list).size(), 5);
  EXPECT_EQ(status(list), (QStringList{"5", "0"}));
}

TEST_F(CardListTest, HeaderClicksSortOnTheServer) {
  card(1, "2", "0", "1", "1", "b", "'2001-01-01'");
  card(2, "1", "0", "1", "1", "c", "'2003-01-01'");
  card(3, "1", "0", "1", "2", "a", "'2002-01-01'");
  TKelpoDoc2Table* list = open();
  ASSERT_NE(list, nullptr);
  // The default cipher order puts fond 1 (c, then a by file number) before fond 2 (b).
  EXPECT_EQ(names(list), (QStringList{"c", "a", "b"}));
  auto header = [&](int column) {
    list->Table->horizontalHeader()->sectionClicked(column);
    QCoreApplication::processEvents();
    return names(list);
  };
  EXPECT_EQ(header(2), (QStringList{"a", "b", "c"}));
  // A second click on the same header reverses the order.
  EXPECT_EQ(header(2), (QStringList{"c", "b", "a"}));
  EXPECT_EQ(header(1), (QStringList{"c", "a", "b"}));
  // The cipher column sorts the same way on both clicks.
  EXPECT_EQ(header(1), (QStringList{"c", "a", "b"}));  // the cipher order both ways
  // Column 3 sorts by the sorting date: 2001 (b), 2002 (a), 2003 (c).
  EXPECT_EQ(header(3), (QStringList{"b", "a", "c"}));
  EXPECT_EQ(header(3), (QStringList{"c", "a", "b"}));
  EXPECT_TRUE(test::TestDialogs().shown.empty());

  struct Case {
    const char* field;
    bool desc;
    const char* order;
  };
  const QString cipher = "F,USERIM,FNOM,O,ONOM,OLITER,BEGYEAR,ENDYEAR,DNOM,DLITER,ISDOC,LNOM,SORT1";
  const Case cases[] = {
      {"NAME", false, "SORT1"},           {"NAME", true, "SORT1 desc"},
      {"PVIS", false, "FILECOUNT"},       {"PVIS", true, "FILECOUNT desc"},
      {"DATE2", false, "DATASORT,"},      {"DATE2", true, "DATASORT desc,"},
      {"CCODE", true, ""},                {"PRIM", true, "PRIM desc"},
  };
  for (const Case& c : cases) {
    QString expected = QString::fromUtf8(c.order);
    // An empty order, or one ending in a comma, gets the cipher columns as its tiebreak. For
    // example, DATE2 descending becomes "DATASORT desc," followed by the cipher list.
    if (expected.isEmpty() || expected.endsWith(',')) expected += cipher;
    EXPECT_EQ(list->GridFieldToSortField(c.field, c.desc), expected) << c.field << c.desc;
  }
}

TEST_F(CardListTest, DeleteWarnsOfPageImagesAndCountsFollow) {
  card(1, "1", "0", "1", "1", "with");
  card(2, "1", "0", "1", "2", "bare");
  addImage(3, 1);
  addImage(4, 1);
  TKelpoDoc2Table* list = open();
  ASSERT_NE(list, nullptr);
  auto* pages = dynamic_cast<TIconColumnDelegate*>(list->Table->itemDelegateForColumn(0));
  ASSERT_NE(pages, nullptr);
  // Column 0 shows the page-images icon for a card with images and none (-1) for the bare one.
  EXPECT_EQ(pages->IconIndex(list->Table->model()->index(0, 0)), kImagePages);
  EXPECT_EQ(pages->IconIndex(list->Table->model()->index(1, 0)), -1);

  test::TestDialogs().answer(mbNo);
  list->DelBtn->click();
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text,
            "Внимание!\nЭтот документ содержит:\n2 файла\nПри его удалении они будут удалены!\nУдалить?");
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "2");

  test::TestDialogs().clear();
  test::TestDialogs().answer(mbYes);
  list->DelBtn->click();
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "1");
  // Deleting the card also deletes its two image rows.
  EXPECT_EQ(ReadBack("select count(*) from IMAGES"), "0");
  EXPECT_EQ(status(list), (QStringList{"1", "0"}));

  test::TestDialogs().clear();
  test::TestDialogs().answer(mbYes);
  list->DelBtn->click();
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  // A card with no files gets only the short question.
  EXPECT_EQ(test::TestDialogs().shown[0].text, "Удалить?");
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "0");
  // With no rows left, fcount is empty rather than 0.
  EXPECT_EQ(status(list), (QStringList{"0", ""}));

  // Nothing left: no question, nothing to open.
  test::TestDialogs().clear();
  // Delete and double-click on an empty list show nothing and switch to no frame.
  list->DelBtnClick();
  list->Table->OnDblClick(list->Table);
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::TestDialogs().shown.empty());
  EXPECT_TRUE(switches.codes.empty());
}

TEST_F(CardListTest, OpeningAddingAndRecalculation) {
  card(1, "1", "0", "1", "1", "one");
  addImage(2, 1);
  Exec("update KATALOG set FILECOUNT=9");  // as an older program leaves the counter
  TKelpoDoc2Table* list = open();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(status(list), (QStringList{"1", "9"}));
  list->StatRecalcBtn->click();
  // The recalculation replaces the stored counter 9 with the real image count, 1.
  EXPECT_EQ(ReadBack("select FILECOUNT from KATALOG"), "1");
  EXPECT_EQ(status(list), (QStringList{"1", "1"}));

  list->Table->OnDblClick(list->Table);
  QCoreApplication::processEvents();
  list->AppendBtn->click();
  EXPECT_FALSE(FrameSwitchPending);  // unlike the file list's, the card list's Add leaves it alone
  QCoreApplication::processEvents();
  EXPECT_EQ(switches.codes, (std::vector<int>{50, 50}));
  // Double-click opens the current card (lParam 0), and Add opens a new one (lParam 1), both on
  // frame 50.
  EXPECT_EQ(switches.lParams, (std::vector<int>{0, 1}));
  // The global is reset so it cannot leak into later tests.
  FrameSwitchPending = false;
}

}  // namespace
