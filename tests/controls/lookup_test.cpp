// The reference-book lookup editor and the reference-book window as a user works with them on
// a form bound to archival files of a job file, with book 1 (languages) as the list: typed
// texts found or added to the book, the key that reaches the file, the drop-down list, the
// window that shares the book's dataset with the editor.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "controls/adblookupcombobox.h"
#include "spelling/spellchecker.h"
#include "controls/spravform.h"
#include "controls/spravgrid.h"
#include "editorsdb.h"
#include "platform/db/dberror.h"
#include "platform/db/field.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

namespace kelpo {
namespace {

using db::DataSetState;

class LookupTest : public ::testing::Test {
 protected:
  LookupTest() {
    russian = t.AddEntry(1, QStringLiteral("Русский"));
    english = t.AddEntry(1, QStringLiteral("English"));
    t.AddEntry(2, QStringLiteral("Подлинник"));  // another book: never offered here
    form.resize(600, 300);
    lookup = new TaDBLookupComboBox(&form);
    lookup->setObjectName(QStringLiteral("GLANGUAGE"));
    lookup->setGeometry(200, 40, 250, 24);
    lookup->EditLabel()->SetCaption(QStringLiteral("Иностранный язык"));
    lookup->Properties().SetListSource(t.DSBook.get());
    lookup->Properties().SetListColumns({QStringLiteral("TEXT")});
    lookup->Properties().SetKeyFieldNames(QStringLiteral("GUID"));
    lookup->SetDataSource(t.DSFiles.get());
    lookup->SetDataField(QStringLiteral("GLANGUAGE"));
  }

  void open(const QVariant& language = QVariant()) {
    file = t.AddFile(1, language);
    t.Book->Open();
    t.Files->Open();
    form.show();
  }

  // Replaces the editor's text as a user would and presses Enter.
  void enter(const QString& text) {
    lookup->LineEdit()->selectAll();
    QTest::keyClick(lookup->LineEdit(), Qt::Key_Delete);
    test::Type(lookup->LineEdit(), text);
    QTest::keyClick(lookup->LineEdit(), Qt::Key_Return);
  }

  QVariant storedLanguage() const {
    return t.Scalar(
        QStringLiteral("select TRIM(UUID_TO_CHAR(GLANGUAGE)) from KATALOG where GUID = CHAR_TO_UUID('%1')").arg(file));
  }
  int entries(const QString& text) const {
    return t.Count(QStringLiteral("select count(*) from KSPRAV where KOD = 1 and TEXT = '%1'").arg(text));
  }
  QString keyOf(const QString& text) const {
    return t.Scalar(QStringLiteral("select TRIM(UUID_TO_CHAR(GUID)) from KSPRAV where KOD = 1 and TEXT = '%1'").arg(text))
        .toString();
  }
  QString fieldValue() const { return t.Files->FieldByName("GLANGUAGE").AsString(); }

  // Presses the "Справочник" button; inside the modal window runs action, then closes it.
  void inBookWindow(const std::function<void(TSpravForm&)>& action) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      TSpravForm* w = lookup->SpravForm;
      if (!w) return;
      ran = true;
      action(*w);
      if (w->isVisible()) w->findChild<QPushButton*>("BitBtn1")->click();
    });
    QTest::mouseClick(lookup->Button(1), Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(lookup->SpravForm.isNull());
  }

  test::EditorsDb t;
  QWidget form;
  TaDBLookupComboBox* lookup;
  QString russian, english, file;
};

TEST_F(LookupTest, ShowsTheEntryOfTheStoredKey) {
  open(english);
  EXPECT_EQ(lookup->Text(), QStringLiteral("English"));
  EXPECT_EQ(lookup->EditLabel()->Caption(), QStringLiteral("Иностранный язык"));
  EXPECT_EQ(lookup->Button(1)->toolTip(), QStringLiteral("Справочник"));
}

TEST_F(LookupTest, NewTextBecomesAnEntryOfItsBookAndTheFieldHoldsItsKey) {
  open();
  enter(QStringLiteral("  Немецкий "));
  // The entry is in the file at once, before the record is saved.
  EXPECT_EQ(entries(QStringLiteral("Немецкий")), 1);
  EXPECT_EQ(t.Count("select count(*) from KSPRAV where TEXT = 'Немецкий' and KOD = 1"), 1);
  const QString key = keyOf(QStringLiteral("Немецкий"));
  EXPECT_EQ(fieldValue(), key);
  EXPECT_EQ(lookup->Text(), QStringLiteral("Немецкий"));
  t.Files->Post();
  EXPECT_EQ(storedLanguage().toString(), key);
  EXPECT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().texts().join("; ").toStdString();
}

// Latin letters compare without case, everything else exactly; blanks around the text do not
// count, so no second entry with the same text appears.
TEST_F(LookupTest, TypedTextFindsItsEntryComparingOnlyLatinLettersWithoutCase) {
  struct Case {
    const char* typed;
    const char* entry;  // the entry the field ends up with
    int russianEntries, englishEntries;
  };
  const Case cases[] = {
      {"english", "English", 1, 1},    {"ENGLISH", "English", 1, 1},   {" Русский", "Русский", 1, 1},
      {"Русский  ", "Русский", 1, 1},  {"русский", "русский", 1, 1},   {"Русский", "Русский", 1, 1},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    enter(QString::fromUtf8(c.typed));
    EXPECT_EQ(entries(QStringLiteral("Русский")), c.russianEntries);
    EXPECT_EQ(entries(QStringLiteral("English")), c.englishEntries);
    EXPECT_EQ(fieldValue(), keyOf(QString::fromUtf8(c.entry)));
    EXPECT_EQ(lookup->Text(), QString::fromUtf8(c.entry));
  }
  EXPECT_EQ(t.Count("select count(*) from KSPRAV where KOD = 1"), 3);  // only "русский" was added
}

TEST_F(LookupTest, TextTypedAndSavedWithoutLeavingTheEditorIsChecked) {
  open();
  lookup->LineEdit()->setFocus();
  test::Type(lookup->LineEdit(), QStringLiteral("english"));
  EXPECT_EQ(t.Files->State(), DataSetState::Edit);
  t.Files->Post();
  EXPECT_EQ(storedLanguage().toString(), english);
  EXPECT_EQ(lookup->Text(), QStringLiteral("English"));
}

TEST_F(LookupTest, ClearingTheEditorStoresNull) {
  open(russian);
  ASSERT_EQ(storedLanguage().toString(), russian);
  enter(QStringLiteral("   "));
  t.Files->Post();
  EXPECT_TRUE(storedLanguage().isNull());
  EXPECT_EQ(lookup->Text(), QString());
}

TEST_F(LookupTest, EntryThatCannotBeAddedLeavesFieldBookAndTypedText) {
  open(russian);
  t.Book->SetAfterInsert(nullptr);  // no key for a new entry: the insert fails
  const int rows = t.Book->RowCount();
  enter(QStringLiteral("Латынь"));
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_EQ(t.Book->State(), DataSetState::Browse);
  EXPECT_EQ(t.Book->RowCount(), rows);
  EXPECT_EQ(fieldValue(), russian);
  EXPECT_EQ(lookup->Text(), QStringLiteral("Латынь"));
  // The post fails too, with the text still there.
  EXPECT_THROW(t.Files->Post(), db::DbError);
  EXPECT_EQ(lookup->Text(), QStringLiteral("Латынь"));
  EXPECT_EQ(entries(QStringLiteral("Латынь")), 0);
}

TEST_F(LookupTest, DropDownListsTheBookAndTakesTheChosenEntry) {
  open(russian);
  QTest::mouseClick(lookup->Button(0), Qt::LeftButton);
  QListView* list = lookup->DropDownList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("English"));
  EXPECT_EQ(list->currentIndex().row(), 1);  // the entry of the field
  QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(lookup->DropDownList(), nullptr);
  EXPECT_EQ(lookup->Text(), QStringLiteral("English"));
  t.Files->Post();
  EXPECT_EQ(storedLanguage().toString(), english);

  // Read-only: no list, no typing.
  lookup->setReadOnly(true);
  QTest::mouseClick(lookup->Button(0), Qt::LeftButton);
  EXPECT_EQ(lookup->DropDownList(), nullptr);
  test::Type(lookup->LineEdit(), QStringLiteral("x"));
  EXPECT_EQ(t.Files->State(), DataSetState::Browse);
}

// The drop-down list opened first, on an empty field, shows the book's entries whole, up to
// eight of them, also with the size grip and its scroll bar.
TEST_F(LookupTest, DropDownShowsItsRowsWholeTheFirstTime) {
  struct Case {
    int entries;  // in the book, the two of the fixture included
    bool sizeable;
    int shown;
  };
  const Case cases[] = {{2, false, 2}, {3, true, 3}, {12, false, 8}, {12, true, 8}};
  open();
  int entries = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << (c.sizeable ? " sizeable" : ""));
    while (entries < c.entries) t.AddEntry(1, QStringLiteral("Язык %1").arg(++entries, 2, 10, QLatin1Char('0')));
    t.Book->Close();
    t.Book->Open();  // as the form opens its books: nothing fetched beyond what opening fetches
    lookup->Properties().SetPopupSizeable(c.sizeable);
    QTest::mouseClick(lookup->Button(0), Qt::LeftButton);
    QListView* list = lookup->DropDownList();
    ASSERT_NE(list, nullptr);
    const int rowHeight = list->sizeHintForRow(0);
    ASSERT_GT(rowHeight, 0);
    EXPECT_GE(list->viewport()->height(), c.shown * rowHeight);
    QTest::keyClick(list, Qt::Key_Escape);
  }
}

TEST_F(LookupTest, BookWindowHasTheEditorsCaptionAndSize) {
  open();
  lookup->SetSWidth(600);
  int width = 0, height = 0, rows = 0;
  QString caption, hint;
  bool countPanel = true;
  inBookWindow([&](TSpravForm& w) {
    width = w.width();
    height = w.height();
    caption = w.windowTitle();
    QTest::qWaitFor([&] { return w.Grid()->model()->rowCount() == 2; }, 2000);
    rows = w.Grid()->model()->rowCount();
    hint = w.NavigatorButton(nbDelete)->toolTip();
    countPanel = w.findChild<QWidget*>("CountPanel")->isVisible();
  });
  EXPECT_EQ(caption, QStringLiteral("Справочник \"Иностранный язык\""));
  EXPECT_EQ(width, 600);
  EXPECT_EQ(height, 470);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(hint, QStringLiteral("Удалить"));
  EXPECT_FALSE(countPanel);
}

TEST_F(LookupTest, WindowAndDropDownShareTheBook) {
  open();
  TSpravForm window(&form);
  window.SetDataSource(t.DSBook.get());
  window.SetListField(QStringLiteral("TEXT"));
  window.show();
  QAbstractItemModel* grid = window.Grid()->model();
  // The grid reads the book in portions as it is laid out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->rowCount() == 2; }, 2000));

  // Added through the editor: in the window's grid at once.
  enter(QStringLiteral("Французский"));
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->index(2, 0).data().toString(), QStringLiteral("Французский"));

  // Added in the window (new row, typed in its cell, saved): found by the editor.
  QTest::mouseClick(window.NavigatorButton(nbInsert), Qt::LeftButton);
  ASSERT_EQ(t.Book->State(), DataSetState::Insert);
  QWidget* cell = window.Grid()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(cell, nullptr);
  test::Type(cell, QStringLiteral("Испанский"));
  QTest::mouseClick(window.NavigatorButton(nbPost), Qt::LeftButton);
  EXPECT_EQ(t.Book->State(), DataSetState::Browse);
  EXPECT_EQ(entries(QStringLiteral("Испанский")), 1);
  enter(QStringLiteral("испанский"));  // no: Cyrillic compares exactly
  enter(QStringLiteral("Испанский"));
  EXPECT_EQ(entries(QStringLiteral("Испанский")), 1);
  EXPECT_EQ(fieldValue(), keyOf(QStringLiteral("Испанский")));
}

TEST_F(LookupTest, WindowShowsTheRecordNumberAndItsCountPanelOnlyWithACountStatement) {
  open();
  TSpravForm window(&form);
  window.SetDataSource(t.DSBook.get());
  window.SetListField(QStringLiteral("TEXT"));
  window.CountSQL << QStringLiteral("select count(*) from KATALOG");
  window.show();
  auto* recNo = window.findChild<QLabel*>("cxLabel4");
  EXPECT_TRUE(window.findChild<QWidget*>("CountPanel")->isVisible());
  EXPECT_EQ(recNo->text(), QStringLiteral("1"));
  EXPECT_FALSE(window.NavigatorButton(nbPrior)->isEnabled());
  EXPECT_FALSE(window.NavigatorButton(nbPost)->isEnabled());
  QTest::mouseClick(window.NavigatorButton(nbNext), Qt::LeftButton);
  EXPECT_EQ(recNo->text(), QStringLiteral("2"));
  EXPECT_EQ(window.Grid()->currentIndex().row(), 1);
  EXPECT_TRUE(window.NavigatorButton(nbPrior)->isEnabled());
  EXPECT_FALSE(window.NavigatorButton(nbNext)->isEnabled());
}

TEST_F(LookupTest, WindowDeletesAfterAskingAndTheRecordForgetsTheDeletedKey) {
  open(english);
  t.Files->Edit();
  test::TestDialogs().answer(mbNo);
  test::TestDialogs().answer(mbYes);
  inBookWindow([&](TSpravForm& w) {
    t.Book->Locate("TEXT", QStringLiteral("English"));
    QTest::mouseClick(w.NavigatorButton(nbDelete), Qt::LeftButton);
    EXPECT_EQ(entries(QStringLiteral("English")), 1);
    QTest::mouseClick(w.NavigatorButton(nbDelete), Qt::LeftButton);
  });
  ASSERT_EQ(test::TestDialogs().shown.size(), 2u);
  EXPECT_EQ(test::TestDialogs().shown[0].text, QStringLiteral("Удалить?"));
  EXPECT_EQ(test::TestDialogs().shown[0].buttons, mbYes | mbNo);
  EXPECT_EQ(entries(QStringLiteral("English")), 0);
  EXPECT_EQ(lookup->Text(), QString());
  t.Files->Post();
  EXPECT_TRUE(storedLanguage().isNull());
}

TEST_F(LookupTest, ClosingTheWindowStoresANewEntryOrStaysOpenWhenItCannot) {
  open();
  inBookWindow([&](TSpravForm& w) {
    QTest::mouseClick(w.NavigatorButton(nbInsert), Qt::LeftButton);
    test::Type(w.Grid()->viewport()->findChild<QLineEdit*>(), QStringLiteral("Итальянский"));
  });
  EXPECT_EQ(entries(QStringLiteral("Итальянский")), 1);
  EXPECT_EQ(t.Book->State(), DataSetState::Browse);
  EXPECT_EQ(t.Count("select count(*) from KSPRAV where KOD = 1"), 3);  // the others are as they were
  EXPECT_EQ(entries(QStringLiteral("Русский")), 1);
  EXPECT_EQ(entries(QStringLiteral("English")), 1);

  // Too long for the column: the error is shown and the entry stays for the user to fix.
  bool stayed = false;
  inBookWindow([&](TSpravForm& w) {
    QTest::mouseClick(w.NavigatorButton(nbInsert), Qt::LeftButton);
    t.Book->FieldByName("TEXT").SetAsString(QString(501, QLatin1Char('x')));
    w.findChild<QPushButton*>("BitBtn1")->click();
    stayed = w.isVisible();
    EXPECT_EQ(t.Book->State(), DataSetState::Insert);
    QTest::mouseClick(w.NavigatorButton(nbCancel), Qt::LeftButton);
  });
  EXPECT_TRUE(stayed);
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_EQ(t.Book->State(), DataSetState::Browse);
}

TEST_F(LookupTest, BookOfTheBoundRecordIsRefused) {
  try {
    lookup->Properties().SetListSource(t.DSFiles.get());
    ADD_FAILURE() << "accepted";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Circular datalinks are not allowed"));
  }
  EXPECT_EQ(lookup->Properties().ListSource(), t.DSBook.get());
  EXPECT_THROW(lookup->SetDataSource(t.DSBook.get()), db::DbError);

  // Copying settings leaves UseValidate as it was.
  TaLookupComboBoxProperties copy;
  copy.SetUseValidate(false);
  copy.Assign(lookup->Properties());
  EXPECT_EQ(copy.ListSource(), t.DSBook.get());
  EXPECT_EQ(copy.ListColumns(), QStringList{"TEXT"});
  EXPECT_EQ(copy.KeyFieldNames(), QStringLiteral("GUID"));
  EXPECT_FALSE(copy.UseValidate());
}

TEST_F(LookupTest, WithoutValidationANewTextIsNotAdded) {
  open(russian);
  lookup->Properties().SetUseValidate(false);
  enter(QStringLiteral("Латынь"));
  EXPECT_EQ(entries(QStringLiteral("Латынь")), 0);
  EXPECT_EQ(fieldValue(), russian);
  EXPECT_EQ(lookup->Text(), QStringLiteral("Русский"));
  enter(QStringLiteral("english"));
  EXPECT_EQ(fieldValue(), english);
}

TEST(LookupRegistration, RegistersTheLookupEditorOnce) {
  RegisterLookupEditor();
  RegisterLookupEditor();
  EXPECT_EQ(RegisteredEditProperties().count(QStringLiteral("aLookupComboBox|my LookupComboBox")), 1);
}

TEST(LookupSpelling, TypedTextIsCheckedForSpelling) {
  TSpellChecker checker;
  TaDBLookupComboBox lookup;
  EXPECT_TRUE(checker.isAttached(lookup.LineEdit()));
}

}  // namespace
}  // namespace kelpo
