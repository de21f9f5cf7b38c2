// The catalogue-card form over the card list's dataset: filtered count and navigation, new
// cards, the Roman-number box, the sorting date from the cipher row, the caption panel, the
// counted delete and the bindings of its panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include "app/kelpomainframeu.h"
#include "catalogue/docs2panel.h"
#include "catalogue/kelpodoc2form.h"
#include "catalogue/kelpodoc2table.h"
#include "catalogue/mainframefixture.h"
#include "controls/adbcheckbox.h"
#include "controls/adblabel.h"
#include "controls/databinding.h"
#include "controls/patternlabel.h"
#include "images/kelpoimagesframe.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

using namespace kelpo;

namespace {

class CardFormTest : public test::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    // If the base fixture failed fatally, there is no window to activate.
    if (HasFatalFailure()) return;
    window_->activateWindow();
    // The window must be active, or focus checks such as the one on the fond number would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    // Clearing the answers and records of the scripted dialogs keeps them from carrying into the
    // next test.
    test::TestDialogs().clear();
    MainFrameTest::TearDown();
  }
  // The number arguments are pasted in as SQL literals, so "NULL" leaves a column empty. Each card
  // gets KTYPE 0.
  void card(int key, const QString& fnom, const QString& onom, const QString& dnom, const QString& name) {
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, ONOM, DNOM, NAME) values "
                        "(CHAR_TO_UUID('%1'), 0, %2, %3, %4, '%5')")
             .arg(test::Key(key), fnom, onom, dnom, name));
  }
  TKelpoDoc2Table* list() {
    // Rows inserted with Exec are not in the open dataset until a hard refresh. Frame 49 is the
    // card list.
    dm_->HardRefresh(&dm_->Docs);
    SwitchTo(49);
    // The cast yields null when another frame is current, which the tests check with ASSERT_NE.
    return qobject_cast<TKelpoDoc2Table*>(main->CurrentFrame);
  }
  TKelpoDoc2Form* form() {
    // Frame 50 is the card form, over the same Docs dataset as the list.
    SwitchTo(50);
    return qobject_cast<TKelpoDoc2Form*>(main->CurrentFrame);
  }
  QString cardValue(int key, const QString& column) {
    // The column may be an SQL expression, as in the cast of DATASORT.
    return ReadBack(QStringLiteral("select %1 from KATALOG where GUID=CHAR_TO_UUID('%2')").arg(column, test::Key(key)));
  }
};

TEST_F(CardFormTest, FollowsTheCardListsFilter) {
  card(1, "12", "1", "5", "whole");
  card(2, "NULL", "1", "5", "no fond");
  card(3, "12", "NULL", "5", "no inventory");
  card(4, "12", "1", "7", "whole too");
  TKelpoDoc2Table* cards = list();
  ASSERT_NE(cards, nullptr);
  // Item 1 keeps only cards with an incomplete cipher, here cards 2 and 3. The form's count
  // follows this filter and shows 2.
  cards->findChild<QRadioButton*>("KatGroupItem1")->click();
  TKelpoDoc2Form* f = form();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->TopPanel->text(), "--- Каталожная карточка ---");
  EXPECT_EQ(test::StatusParam(f->SLabel, "count"), "2");
  QStringList seen;
  f->FirstBtn->click();
  // The loop stops when Next turns disabled, and it is capped at four steps.
  for (int i = 0; i < 4; ++i) {
    seen << dm_->Docs.FieldByName("NAME").AsString();
    if (!f->NextBtn->isEnabled()) break;
    f->NextBtn->click();
  }
  // Duplicates are removed in case Next stays enabled on the last card and records it twice.
  seen.removeDuplicates();
  EXPECT_EQ(seen.size(), 2);
  EXPECT_FALSE(seen.contains("whole"));
  EXPECT_FALSE(seen.contains("whole too"));
  cards = list();
  // Puts the shared list back on the unfiltered item 0.
  cards->findChild<QRadioButton*>("KatGroupItem0")->click();
}

TEST_F(CardFormTest, NewCardFromTheListTakesTheFocusInTheFondNumber) {
  TKelpoDoc2Table* cards = list();
  ASSERT_NE(cards, nullptr);
  cards->AppendBtn->click();
  // Events are processed so that the switch to the form, started by Add, happens before the form
  // is looked up.
  QCoreApplication::processEvents();
  auto* f = qobject_cast<TKelpoDoc2Form*>(main->CurrentFrame);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dm_->Docs.State(), db::DataSetState::Insert);
  QWidget* fond = f->Docs2Panel->Editor("FNOM");
  // A new card opens in insert state with the cursor in the fond number.
  EXPECT_EQ(QApplication::focusWidget(), fond);
  test::Type(fond, "33");
  test::Type(f->Docs2Panel->Editor("NAME"), QStringLiteral("Новая карточка"));
  f->SaveBtn->click();
  EXPECT_EQ(ReadBack("select KTYPE from KATALOG where FNOM=33"), "0");
  EXPECT_EQ(ReadBack("select NAME from KATALOG where FNOM=33"), QStringLiteral("Новая карточка"));
}

TEST_F(CardFormTest, RomanNumberBoxStoresOneOrZero) {
  card(1, "12", "1", "5", "card");
  list();
  TKelpoDoc2Form* f = form();
  ASSERT_NE(f, nullptr);
  auto* roman = qobject_cast<TaDBCheckBox*>(f->Docs2Panel->Editor("USERIM"));
  ASSERT_NE(roman, nullptr);
  EXPECT_EQ(roman->Caption(), QStringLiteral("Номер римскими цифрами"));
  // A NULL column shows as an unticked box.
  EXPECT_FALSE(roman->isChecked());  // NULL
  // The click at x=5, halfway down, lands on the box itself. Each saved click toggles the stored
  // value between 1 and 0.
  QTest::mouseClick(roman, Qt::LeftButton, {}, QPoint(5, roman->height() / 2));
  f->SaveBtn->click();
  EXPECT_EQ(cardValue(1, "USERIM"), "1");
  QTest::mouseClick(roman, Qt::LeftButton, {}, QPoint(5, roman->height() / 2));
  f->SaveBtn->click();
  EXPECT_EQ(cardValue(1, "USERIM"), "0");
  // Locked, the box takes no click.
  f->SetReadOnly(true);
  QTest::mouseClick(roman, Qt::LeftButton, {}, QPoint(5, roman->height() / 2));
  // In read-only mode the click must not start an edit, so the dataset stays in Browse.
  EXPECT_EQ(dm_->Docs.State(), db::DataSetState::Browse);
  f->SetReadOnly(false);
}

TEST_F(CardFormTest, CipherRowDerivesTheSortingDateFromTheStartDate) {
  card(1, "12", "1", "5", "card");
  Exec("update KATALOG set DATE1='15.03.1941'");
  list();
  TKelpoDoc2Form* f = form();
  ASSERT_NE(f, nullptr);
  auto* sort = qobject_cast<QLineEdit*>(f->Docs2Panel->Editor("DATASORT"));
  ASSERT_NE(sort, nullptr);
  QWidget* fond = f->Docs2Panel->Editor("FNOM");
  fond->setFocus();
  // Typing 3 after the stored fond 12 gives fond 123. Editing the cipher row fills the sorting
  // date from DATE1, 15.03.1941.
  test::Type(fond, "3");
  EXPECT_EQ(sort->text(), "15.03.1941");
  f->SaveBtn->click();
  // The sorting date is stored as a timestamp at midnight of the start date.
  EXPECT_EQ(cardValue(1, "cast(DATASORT as varchar(30))"), "1941-03-15 00:00:00.0000");
  EXPECT_EQ(cardValue(1, "FNOM"), "123");
}

TEST_F(CardFormTest, CaptionPanelOnFilesAndTheCountedDelete) {
  card(1, "12", "1", "5", "с листом");
  Exec(QStringLiteral("insert into IMAGES (GUID, GUID_REC, ID_TYPE, FILESIZE, NOM) values (gen_uuid(), "
                      "CHAR_TO_UUID('%1'), 1, 10, 1)")
           .arg(test::Key(1)));
  list();
  TKelpoDoc2Form* f = form();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->InfoPanel->isVisible());
  // An image row linked to the card puts an icon on the files tab and makes fcount 1.
  EXPECT_FALSE(f->TabControl->tabIcon(1).isNull());
  EXPECT_EQ(test::StatusParam(f->SLabel, "fcount"), "1");
  f->TabControl->setCurrentIndex(1);
  QCoreApplication::processEvents();
  // The caption panel, 45 pixels high, shows only on the files tab. It repeats the card's CODE and
  // NAME above the images frame.
  EXPECT_TRUE(f->InfoPanel->isVisible());
  EXPECT_EQ(f->InfoPanel->height(), 45);
  EXPECT_EQ(f->cxDBLabel1->text(), dm_->Docs.FieldByName("CODE").AsString());
  EXPECT_FALSE(f->cxDBLabel1->text().isEmpty());
  EXPECT_EQ(f->cxDBLabel2->text(), QStringLiteral("с листом"));
  EXPECT_TRUE(f->ImagesFrame->isVisible());
  f->TabControl->setCurrentIndex(0);
  QCoreApplication::processEvents();
  EXPECT_FALSE(f->InfoPanel->isVisible());

  // The answer is queued before the click, so the question is answered with Yes as it is shown.
  test::TestDialogs().answer(mbYes);
  f->DelBtn->click();
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text,
            "Внимание!\nЭтот документ содержит:\n1 файл\nПри его удалении они будут удалены!\nУдалить?");
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), "0");
  EXPECT_EQ(ReadBack("select count(*) from IMAGES"), "0");
  EXPECT_EQ(test::StatusParam(f->SLabel, "count"), "0");
}

TEST_F(CardFormTest, PanelBindingsOfSetDS) {
  db::DataSource first, second;
  TDocs2 panel(window_.get());
  // SetDS binds DATE1, DATE2 and NAME to the first source and every other editor to the second.
  panel.SetDS(&first, &second);
  const QStringList onFirst{"DATE1", "DATE2", "NAME"};
  QStringList order;
  for (QWidget* editor : panel.Editors()) {
    order << editor->objectName();
    EXPECT_EQ(dynamic_cast<TDataBinding*>(editor)->DataSource(), onFirst.contains(editor->objectName()) ? &first : &second)
        << editor->objectName().toStdString();
  }
  // Editors returns the editors in the cipher row's order, then the dates, the title and the note.
  EXPECT_EQ(order, (QStringList{"FNOM", "FLITER", "ONOM", "OLITER", "BEGYEAR", "ENDYEAR", "DNOM", "DLITER", "LNOM",
                                "LISTS", "USERIM", "KCODE", "DATE1", "DATE2", "DATASORT", "NAME", "PRIM"}));
  // SetDataSource rebinds every editor to a single source.
  panel.SetDataSource(&second);
  for (QWidget* editor : panel.Editors()) EXPECT_EQ(dynamic_cast<TDataBinding*>(editor)->DataSource(), &second);
}

}  // namespace
