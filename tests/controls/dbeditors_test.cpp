// The data-aware editors as a user types into them on a form bound to archival files of a job
// file: what reaches the file after the post, empty and half-typed dates, the record changing
// under the editors, and the caption label that follows its editor.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDateTime>
#include <QTest>
#include <memory>

#include "controls/adbdateedit.h"
#include "controls/adbedit.h"
#include "controls/adbmemo.h"
#include "common/programfolder.h"
#include "spelling/spellchecker.h"
#include "editorsdb.h"
#include "platform/db/dberror.h"
#include "platform/db/field.h"
#include "support/scripteddialogs.h"
#include "support/testpaths.h"
#include "support/typing.h"

namespace kelpo {
namespace {

using db::DataSetState;

// Fixture: a form with a single-line editor, a memo and a date editor, each bound through the same
// data source to the PRIM, NAME and DATASORT fields.
class DbEditorsTest : public ::testing::Test {
 protected:
  DbEditorsTest() {
    form.resize(600, 400);
    prim = new TaDBEdit(&form);
    name = new TaDBMemo(&form);
    date = new TaDBDateEdit(&form);
    prim->setGeometry(120, 20, 200, 24);
    name->setGeometry(120, 60, 300, 80);
    date->setGeometry(120, 160, 120, 24);
    bind(prim, "PRIM");
    bind(name, "NAME");
    bind(date, "DATASORT");
  }

  template <typename Editor>
  void bind(Editor* e, const char* field) {
    e->setObjectName(QString::fromLatin1(field));
    e->SetDataSource(t.DSFiles.get());
    e->SetDataField(QString::fromLatin1(field));
  }

  QVariant stored(const QString& column, const QString& guid) const {
    // Reads the stored value with its own query by GUID, so checks see only what reached the table
    // and not unposted editor text.
    return t.Scalar(QStringLiteral("select %1 from KATALOG where GUID = CHAR_TO_UUID('%2')").arg(column, guid));
  }

  test::EditorsDb t;
  QWidget form;
  TaDBEdit* prim;
  TaDBMemo* name;
  TaDBDateEdit* date;
};

TEST_F(DbEditorsTest, TypedTextReachesTheFileWithThePost) {
  const QString guid = t.AddFile(1);
  t.Files->Open();
  form.show();

  test::Type(prim, QStringLiteral("Примечание"));
  // The first keystroke puts the dataset into edit state.
  EXPECT_EQ(t.Files->State(), DataSetState::Edit);
  test::Type(name, QStringLiteral("Первая строка\nвторая"));
  // Day first without leading zeros: stored as 5 March 2024 at midnight and shown zero-padded
  // after the post.
  test::Type(date, QStringLiteral("5.3.2024"));
  // Nothing is written before the post.
  EXPECT_TRUE(stored("PRIM", guid).isNull());
  t.Files->Post();

  EXPECT_EQ(stored("PRIM", guid).toString(), QStringLiteral("Примечание"));
  EXPECT_EQ(stored("NAME", guid).toString(), QStringLiteral("Первая строка\nвторая"));
  EXPECT_EQ(stored("DATASORT", guid).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
  EXPECT_EQ(prim->text(), QStringLiteral("Примечание"));
  EXPECT_EQ(date->text(), QStringLiteral("05.03.2024"));
  EXPECT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().texts().join("; ").toStdString();
}

TEST_F(DbEditorsTest, TypingIntoAnEmptyListStartsANewRecordAndKeepsTheFirstKey) {
  t.Files->Open();
  form.show();
  test::Type(prim, QStringLiteral("Новое дело"));
  // With no record to edit, typing inserts a new one.
  ASSERT_EQ(t.Files->State(), DataSetState::Insert);
  EXPECT_EQ(prim->text(), QStringLiteral("Новое дело"));
  t.Files->Post();
  EXPECT_EQ(t.Scalar("select PRIM from KATALOG where KTYPE < 0").toString(), QStringLiteral("Новое дело"));
}

TEST_F(DbEditorsTest, EditorsFollowTheRecordAndCancelBringsBackTheStoredText) {
  t.AddFile(1);
  t.AddFile(2);
  t.Files->Open();
  t.Files->Edit();
  t.Files->FieldByName("PRIM").SetAsString("первое");
  t.Files->FieldByName("DATASORT").SetAsDateTime(QDateTime(QDate(2001, 2, 3), QTime(10, 30)));
  t.Files->Post();
  form.show();
  EXPECT_EQ(prim->text(), QStringLiteral("первое"));
  EXPECT_EQ(date->text(), QStringLiteral("03.02.2001"));

  // The second record has no text or date, so both editors must clear.
  t.Files->Next();
  EXPECT_EQ(prim->text(), QString());
  EXPECT_EQ(date->text(), QString());

  t.Files->Prior();
  // The typed text joins the stored one in the field before any post, and Cancel then restores the
  // editor from the stored value.
  test::Type(prim, QStringLiteral(" и ещё"));
  EXPECT_EQ(t.Files->FieldByName("PRIM").AsString(), QStringLiteral("первое и ещё"));
  t.Files->Cancel();
  EXPECT_EQ(prim->text(), QStringLiteral("первое"));

  // The same field written by code shows in the editor.
  t.Files->Edit();
  t.Files->FieldByName("PRIM").SetAsString("из кода");
  EXPECT_EQ(prim->text(), QStringLiteral("из кода"));
  t.Files->Cancel();
}

// The column counts characters, the editor UTF-16 units: a full column with a character outside
// the Basic Multilingual Plane must show whole, or the next keystroke would store it cut.
TEST_F(DbEditorsTest, FullColumnWithACharacterBeyondTheBasicPlaneShowsWholeAndStaysWhole) {
  const QString guid = t.AddFile(1);
  // 199 Cyrillic letters plus one character outside the BMP: 200 characters but 201 UTF-16 units.
  const QString full = QString(199, QChar(0x0430)) + QString::fromUcs4(U"\U0001D504");
  t.Files->Open();
  t.Files->Edit();
  t.Files->FieldByName("PRIM").SetAsString(full);
  t.Files->Post();
  form.show();
  EXPECT_EQ(prim->text(), full);

  prim->setFocus();
  prim->home(false);
  test::Type(prim, QStringLiteral("б"));  // one more character than the column holds
  EXPECT_EQ(prim->text(), full);
  // The refused keystroke starts no edit either.
  EXPECT_EQ(t.Files->State(), DataSetState::Browse);

  // Deleting a character and typing another stores the whole text but that one.
  prim->end(false);
  // Backspace at the end removes the whole surrogate pair, so the next letter fits as the 200th
  // character.
  QTest::keyClick(prim, Qt::Key_Backspace);
  test::Type(prim, QStringLiteral("я"));
  t.Files->Post();
  EXPECT_EQ(stored("PRIM", guid).toString(), QString(199, QChar(0x0430)) + QStringLiteral("я"));
}

TEST_F(DbEditorsTest, ClearedDateIsStoredAsNullAndANewDateKeepsTheTimeOfDay) {
  const QString guid = t.AddFile(1);
  t.Files->Open();
  t.Files->Edit();
  t.Files->FieldByName("DATASORT").SetAsDateTime(QDateTime(QDate(2001, 2, 3), QTime(10, 30)));
  t.Files->Post();
  form.show();

  // Selecting all makes the typed date replace the old text and not add to it.
  date->selectAll();
  test::Type(date, QStringLiteral("17.11.1999"));
  t.Files->Post();
  // Only the date part changes: the stored time 10:30 is kept.
  EXPECT_EQ(stored("DATASORT", guid).toDateTime(), QDateTime(QDate(1999, 11, 17), QTime(10, 30)));

  date->selectAll();
  QTest::keyClick(date, Qt::Key_Delete);
  // Clearing the text alone counts as an edit, and the post then writes NULL.
  ASSERT_EQ(t.Files->State(), DataSetState::Edit);
  t.Files->Post();
  EXPECT_TRUE(stored("DATASORT", guid).isNull());
  EXPECT_EQ(date->text(), QString());
}

// A text the field cannot take fails the post with the reason and stays where it was typed;
// corrected, it goes through.
TEST_F(DbEditorsTest, TextTheFieldRefusesFailsThePostAndStaysInTheEditor) {
  auto* number = new TaDBEdit(&form);
  number->setGeometry(120, 200, 80, 24);
  bind(number, "DNOM");
  const QString guid = t.AddFile(1);
  t.Files->Open();
  form.show();

  struct Case {
    QLineEdit* editor;
    QString bad, hint, good;
  };
  // A day the month lacks, a date without its day, and letters in an integer field; each error
  // must quote the text and give a hint, an example date or the kind of number expected.
  const Case cases[] = {
      {date, "31.02.2024", "31.12.2024", "29.02.2024"},
      {date, "12.2024", "31.12.2024", "1.12.2024"},
      {number, "12а", "целое число", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad.toStdString());
    c.editor->selectAll();
    test::Type(c.editor, c.bad);
    // Post must throw db::DbError; reaching the next line means the bad text was accepted.
    try {
      t.Files->Post();
      ADD_FAILURE() << "the post went through";
    } catch (const db::DbError& e) {
      EXPECT_TRUE(e.Message().contains(c.bad)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(c.hint)) << e.Message().toStdString();
    }
    test::LetQueuedWorkRun();  // as the program's error box does: the refused text is selected
    EXPECT_EQ(t.Files->State(), DataSetState::Edit);
    EXPECT_EQ(c.editor->text(), c.bad);
    EXPECT_EQ(c.editor->selectedText(), c.bad);
    test::Type(c.editor, c.good);
    t.Files->Post();
  }
  // The last good value per field is what gets stored: 1.12.2024 replaced the earlier 29.02.2024.
  EXPECT_EQ(stored("DATASORT", guid).toDate(), QDate(2024, 12, 1));
  EXPECT_EQ(stored("DNOM", guid).toInt(), 12);
}

TEST_F(DbEditorsTest, CalendarPicksADate) {
  const QString guid = t.AddFile(1);
  t.Files->Open();
  form.show();
  date->ShowCalendar();
  ASSERT_NE(date->Calendar(), nullptr);
  // A click on a day sets the text and closes the calendar, after which it is gone.
  emit date->Calendar()->clicked(QDate(2020, 1, 31));
  EXPECT_EQ(date->Calendar(), nullptr);
  EXPECT_EQ(date->text(), QStringLiteral("31.01.2020"));
  t.Files->Post();
  EXPECT_EQ(stored("DATASORT", guid).toDate(), QDate(2020, 1, 31));
}

TEST_F(DbEditorsTest, RecordThatCannotChangeTakesNoTyping) {
  t.AddFile(1);
  // An empty update statement leaves the record unable to change, so the editors must refuse
  // keystrokes.
  t.Files->SetUpdateSQL(QString());
  t.Files->Open();
  form.show();
  test::Type(prim, QStringLiteral("x"));
  test::Type(name, QStringLiteral("y"));
  EXPECT_EQ(t.Files->State(), DataSetState::Browse);
  EXPECT_EQ(prim->text(), QString());
  EXPECT_EQ(name->toPlainText(), QString());
}

TEST_F(DbEditorsTest, EveryEditorIsCheckedForSpelling) {
  TSpellChecker checker;
  TaDBEdit e(&form);
  TaDBMemo m(&form);
  TaDBDateEdit d(&form);
  // Editors of all three kinds created after the checker are attached to it.
  EXPECT_TRUE(checker.isAttached(&e));
  EXPECT_TRUE(checker.isAttached(&m));
  EXPECT_TRUE(checker.isAttached(&d));
}

// Marks under misspelt words are no typing: showing records never starts an edit.
TEST_F(DbEditorsTest, SpellingMarksOnShownRecordsStartNoEdit) {
  t.AddFile(1);
  t.AddFile(2);
  t.Files->Open();
  // Two records, each with misspelt words in NAME and its first line in PRIM.
  for (const char* text : {"Ошибкка в слове\nи ещё адна", "Другая ашипка"}) {
    t.Files->Edit();
    t.Files->FieldByName("NAME").SetAsString(QString::fromUtf8(text));
    t.Files->FieldByName("PRIM").SetAsString(QString::fromUtf8(text).section('\n', 0, 0));
    t.Files->Post();
    t.Files->Next();
  }
  t.Files->First();
  // The checker gets the built program folder and waits for its dictionaries before checking; the
  // folder is cleared at the end.
  SetProgramFolder(test::BuiltProgramFolder());
  {
    TSpellChecker checker;
    checker.SetCheckAsYouType(true);
    checker.waitForDictionaries();
    auto* memo = new TaDBMemo(&form);
    auto* line = new TaDBEdit(&form);
    bind(memo, "NAME");
    bind(line, "PRIM");
    form.show();
    // Events are processed so the shown text is marked before the ranges are read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(checker.misspelledRanges(memo).isEmpty());
    EXPECT_FALSE(checker.misspelledRanges(line).isEmpty());
    t.Files->Next();
    QCoreApplication::processEvents();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Другая ашипка"));
    // Moving on with marks under the old text still leaves the dataset browsing.
    EXPECT_EQ(t.Files->State(), DataSetState::Browse);
  }
  SetProgramFolder(QString());
}

// Caption label ---------------------------------------------------------------------------------

class CaptionLabelTest : public ::testing::Test {
 protected:
  // The editor sits at (200, 100), 150 x 30, and the label is fixed at 60 x 16; every expected
  // position below follows from these numbers.
  CaptionLabelTest() {
    form.resize(500, 400);
    editor = new TaDBEdit(&form);
    editor->setGeometry(200, 100, 150, 30);
    label = editor->EditLabel();
    label->resize(60, 16);
    form.show();
  }
  QWidget form;
  TaDBEdit* editor;
  TBoundLabel* label;
};

TEST_F(CaptionLabelTest, StandsBesideItsEditorAsPositionAndSpacingSay) {
  EXPECT_EQ(editor->LabelPosition(), lpAbove);
  EXPECT_EQ(editor->LabelSpacing(), 3);
  EXPECT_EQ(label->parentWidget(), &form);
  struct Case {
    TLabelPosition position;
    int spacing;
    QPoint at;
  };
  // Above: y = 100 - 16 - spacing; below: y = 100 + 30 + 5 = 135; left and right are centred, y =
  // 100 + (30 - 16) / 2 = 107, with x = 200 - 60 - 6 and 200 + 150 + 7.
  const Case cases[] = {
      {lpAbove, 3, {200, 100 - 16 - 3}}, {lpAbove, 0, {200, 84}},          {lpBelow, 5, {200, 135}},
      {lpLeft, 6, {200 - 60 - 6, 107}},  {lpRight, 7, {200 + 150 + 7, 107}},
  };
  for (const Case& c : cases) {
    editor->SetLabelPosition(c.position);
    editor->SetLabelSpacing(c.spacing);
    EXPECT_EQ(label->pos(), c.at) << c.position << " " << c.spacing;
  }
  // Above with no spacing: the label's bottom edge lies on the editor's top edge.
  editor->SetLabelPosition(lpAbove);
  editor->SetLabelSpacing(0);
  EXPECT_EQ(label->geometry().bottom() + 1, editor->geometry().top());
}

TEST_F(CaptionLabelTest, FollowsTheEditorMovedOrResized) {
  editor->SetLabelPosition(lpLeft);
  editor->move(300, 50);
  // Left with the default spacing 3: x = 300 - 60 - 3 = 237, y = 50 + 7.
  EXPECT_EQ(label->pos(), QPoint(300 - 60 - 3, 50 + 7));
  // Taller: still centred, the division truncated (61 - 16 = 45, 45 / 2 = 22).
  editor->resize(150, 61);
  EXPECT_EQ(label->pos(), QPoint(237, 72));
  // A caption wider than the room to the left goes past the parent's edge.
  editor->move(10, 50);
  label->SetCaption(QStringLiteral("Подлинность / способ воспроизведения"));
  EXPECT_LT(label->x(), 0);
  // The spacing of 3 holds even when it pushes the label to a negative x.
  EXPECT_EQ(label->geometry().right() + 1 + 3, editor->x());
}

TEST_F(CaptionLabelTest, FollowsVisibilityEnabledStateAndParent) {
  EXPECT_TRUE(label->isVisible());
  editor->hide();
  EXPECT_FALSE(label->isVisible());
  editor->show();
  EXPECT_TRUE(label->isVisible());

  editor->setEnabled(false);
  EXPECT_FALSE(label->isEnabled());
  editor->setEnabled(true);
  EXPECT_TRUE(label->isEnabled());

  // Hiding the form does not hide the caption for good.
  form.hide();
  form.show();
  EXPECT_TRUE(label->isVisible());

  QWidget other;
  other.resize(400, 300);
  other.show();
  label->hide();
  // The label was hidden by hand, yet moving and showing the editor takes it to the new parent and
  // shows it again.
  editor->setParent(&other);
  editor->show();
  EXPECT_EQ(label->parentWidget(), &other);
  EXPECT_TRUE(label->isVisible());

  editor->setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(label->layoutDirection(), Qt::RightToLeft);

  // The guarded pointer tells whether deleting the editor also destroyed its label.
  QPointer<TBoundLabel> watch(label);
  delete editor;
  EXPECT_TRUE(watch.isNull());
}

TEST_F(CaptionLabelTest, EditorForgetsALabelDestroyedFirst) {
  delete label;
  // The editor clears its pointer when the label dies, so later moves and position changes must
  // not touch the deleted label.
  EXPECT_EQ(editor->EditLabel(), nullptr);
  editor->SetLabelPosition(lpLeft);
  editor->move(20, 20);
  EXPECT_EQ(editor->LabelPosition(), lpLeft);
  delete editor;
}

}  // namespace
}  // namespace kelpo
