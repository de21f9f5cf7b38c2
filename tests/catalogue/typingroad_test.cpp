// The archivist's working road through the record forms with the keyboard: Tab through every
// field, the focus following the shown frame, what is typed reaching the job file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "app/kelpomainframeu.h"
#include "catalogue/delopanels.h"
#include "catalogue/docs1panel.h"
#include "catalogue/docs2panel.h"
#include "catalogue/kelpodeloform.h"
#include "catalogue/kelpodoc1form.h"
#include "catalogue/kelpodoc2form.h"
#include "catalogue/mainframefixture.h"
#include "controls/patternlabel.h"
#include "frames/baseformframe.h"
#include "frames/basetableframe.h"
#include "frames/frameswitch.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "frames/keypreview.h"
#include "support/scripteddialogs.h"

using namespace kelpo;

namespace {

void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class TypingRoadTest : public test::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    preview = std::make_unique<KeyPreview>(window_.get(), [this](QObject* s, int k, Qt::KeyboardModifiers m) {
      return main->FormKeyDown(s, k, m, window_.get());
    });
  }
  void TearDown() override {
    preview.reset();
    test::TestDialogs().clear();
    MainFrameTest::TearDown();
  }

  void addFile(int key, int dnom) {
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, NAME) values (CHAR_TO_UUID('%1'), -1, %2, 'Дело %2')")
             .arg(test::Key(key))
             .arg(dnom));
  }
  // A new record of the form of code, started as "Добавить" in its list starts it.
  void startNew(int code) {
    PostFrameSwitch(code, 1);
    QCoreApplication::processEvents();
  }
  // Where a key typed now goes: the focused control, else the window.
  QWidget* keyTarget() const {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : window_.get();
  }
  static QWidget* editorIn(QWidget* form, const char* field) {
    for (QWidget* w : form->findChildren<QWidget*>(QString::fromLatin1(field)))
      if (w->isVisible()) return w;
    return nullptr;
  }

  std::unique_ptr<KeyPreview> preview;
};

// Tab in a memo goes on to the next field, as in every other editor: typed through with Tab,
// a title keeps no tab character and the next field gets what follows.
TEST_F(TypingRoadTest, TabLeavesTheMemoForTheNextField) {
  addFile(1, 1);
  struct Case {
    int code;
    const char* next;
    const char* table;
  };
  const Case cases[] = {
      {46, "KOLLIST", "KTYPE<0"},
      {48, "PRIM", "KTYPE>0"},
      {50, "PRIM", "KTYPE=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    startNew(c.code);
    auto* form = main->CurrentFrame;
    ASSERT_NE(form, nullptr);
    auto* memo = qobject_cast<QPlainTextEdit*>(editorIn(form, "NAME"));
    ASSERT_NE(memo, nullptr);
    memo->setFocus();
    Type(memo, QStringLiteral("Заголовок"));
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    QWidget* next = editorIn(form, c.next);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), next->focusProxy() ? next->focusProxy() : next);
    Type(keyTarget(), QStringLiteral("7"));
    QTest::keyClick(keyTarget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBack(QStringLiteral("select NAME from KATALOG where %1 and NAME starting with 'Заг'").arg(c.table)),
              QStringLiteral("Заголовок"));
    EXPECT_EQ(ReadBack(QStringLiteral("select %1 from KATALOG where %2 and NAME starting with 'Заг'")
                           .arg(QString::fromLatin1(c.next), QString::fromLatin1(c.table))),
              QStringLiteral("7"));
  }
}

// The keys go to the frame shown. Opened from the list, the file form leaves no focus in the
// hidden list, whose number search would move the record under the user's typing; back in
// the list, typing searches it instead of editing the hidden form.
TEST_F(TypingRoadTest, TheFocusFollowsTheShownFrame) {
  for (int n = 1; n <= 12; ++n) addFile(n, n);
  dm_->HardRefresh(&dm_->Delo);
  SwitchTo(36);
  auto* list = qobject_cast<TBaseTableFrame*>(main->CurrentFrame);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), list->Table);  // the list's keys work at once
  list->Table->setFocus();                              // where the user's click puts it

  Type(keyTarget(), QStringLiteral("3"));
  QTest::keyClick(keyTarget(), Qt::Key_Return);
  QCoreApplication::processEvents();
  auto* form = qobject_cast<TKelpoDeloForm*>(main->CurrentFrame);
  ASSERT_NE(form, nullptr);
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(!focus || form->isAncestorOf(focus));
  Type(keyTarget(), QStringLiteral("7"));
  QTest::keyClick(keyTarget(), Qt::Key_Down);
  EXPECT_EQ(dm_->Delo.FieldByName("DNOM").AsInteger(), 3);

  QWidget* note = editorIn(form, "PRIM");
  ASSERT_NE(note, nullptr);
  note->setFocus();
  Type(keyTarget(), QStringLiteral("ab"));
  SwitchTo(36);  // leaving saves "ab"
  EXPECT_EQ(QApplication::focusWidget(), list->Table);
  Type(keyTarget(), QStringLiteral("12"));
  EXPECT_EQ(dm_->Delo.FieldByName("DNOM").AsInteger(), 12);
  EXPECT_EQ(dm_->Delo.State(), db::DataSetState::Browse);
  EXPECT_EQ(ReadBack("select PRIM from KATALOG where DNOM=3"), QStringLiteral("ab"));
  EXPECT_EQ(ReadBack("select count(*) from KATALOG where PRIM is not null"), QStringLiteral("1"));
}

// A number field given letters says which field, by the caption the user sees beside it, and
// keeps the record as it was.
TEST_F(TypingRoadTest, NumberFieldWithLettersIsNamedByItsCaption) {
  addFile(1, 1);
  dm_->HardRefresh(&dm_->Delo);
  struct Case {
    int code;
    const char* field;
    const char* caption;
  };
  const Case cases[] = {{46, "DNOM", "№ дела"}, {48, "LNOM", "Лист №"}, {50, "BEGYEAR", "Годовые разделы"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    test::TestDialogs().clear();
    startNew(c.code);
    QWidget* editor = editorIn(main->CurrentFrame, c.field);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    Type(keyTarget(), QStringLiteral("12б"));
    QTest::keyClick(keyTarget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
    const QString text = test::TestDialogs().shown[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("«%1»").arg(QString::fromUtf8(c.caption)))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromLatin1(c.field))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12б"))) << text.toStdString();
    EXPECT_NE(dynamic_cast<TBaseFormFrame*>(main->CurrentFrame)->DataSet->State(), db::DataSetState::Browse);
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
  }
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), QStringLiteral("1"));
}

// "Добавить" on a record being typed saves it and starts the next; the record count of the
// status line follows, also when the next one is then cancelled.
TEST_F(TypingRoadTest, AddingAfterATypedRecordCountsIt) {
  addFile(1, 1);
  dm_->HardRefresh(&dm_->Delo);
  struct Case {
    int code;
    const char* where;
  };
  const Case cases[] = {{46, "KTYPE<0"}, {48, "KTYPE>0"}, {50, "KTYPE=0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    startNew(c.code);
    auto* form = qobject_cast<TBaseFormFrame*>(main->CurrentFrame);
    ASSERT_NE(form, nullptr);
    QWidget* name = editorIn(form, "NAME");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    Type(keyTarget(), QStringLiteral("Первый"));
    QTest::keyClick(keyTarget(), Qt::Key_Insert, Qt::ControlModifier);
    Type(keyTarget(), QStringLiteral("Второй"));
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
    const QString stored = ReadBack(QStringLiteral("select count(*) from KATALOG where %1").arg(QString::fromLatin1(c.where)));
    EXPECT_EQ(test::StatusParam(form->SLabel, "count"), stored);
  }
}

// A click on a kind tab hides the panel that held the focus: the keys go on to the new panel's
// first field, the number, and typing there changes the record at once.
TEST_F(TypingRoadTest, TheKindTabGivesTheKeysToTheNewPanel) {
  addFile(1, 1);
  dm_->HardRefresh(&dm_->Delo);
  startNew(46);
  auto* form = qobject_cast<TKelpoDeloForm*>(main->CurrentFrame);
  ASSERT_NE(form, nullptr);
  for (const char* start : {"NAME", "DNOM"}) {
    SCOPED_TRACE(start);
    editorIn(form, start)->setFocus();
    QTabBar* kinds = form->findChild<QTabBar*>(QStringLiteral("TabControl1"));
    const int next = kinds->currentIndex() == 1 ? 0 : 1;
    QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->tabRect(next).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(kinds->currentIndex(), next);
    QWidget* number = editorIn(form, "DNOM");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), number);
    const QString before = dm_->Delo.FieldByName(QStringLiteral("DNOM")).AsString();
    Type(keyTarget(), QStringLiteral("5"));
    EXPECT_EQ(dm_->Delo.FieldByName(QStringLiteral("DNOM")).AsString(), before + QStringLiteral("5"));
  }
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
}

// Pasted text is stored as the field shows it: a one-line field turns tabs and line breaks into
// blanks as they come in, a memo keeps its line breaks (one LF each, whatever the source wrote).
TEST_F(TypingRoadTest, PastedTextIsStoredAsShown) {
  addFile(1, 1);
  dm_->HardRefresh(&dm_->Delo);
  struct Case {
    int code;
    const char* field;
    QString pasted;
    QString shown;
  } cases[] = {
      {46, "PRIM", QStringLiteral("Строка\tтри\r\nконец\nи\rвсё"), QStringLiteral("Строка три конец и всё")},
      {48, "PRIM", QStringLiteral("\tа\r\n"), QStringLiteral(" а ")},
      {46, "NAME", QStringLiteral("Строка\r\nдва\nтри\rчетыре"), QStringLiteral("Строка\nдва\nтри\nчетыре")},
      {50, "NAME", QStringLiteral("а\r\n\r\nб"), QStringLiteral("а\n\nб")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code).arg(QLatin1String(c.field)).toStdString());
    startNew(c.code);
    QWidget* editor = editorIn(main->CurrentFrame, c.field);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    Type(keyTarget(), QStringLiteral("<"));
    QApplication::clipboard()->setText(c.pasted);
    QTest::keyClick(keyTarget(), Qt::Key_V, Qt::ControlModifier);
    Type(keyTarget(), QStringLiteral(">"));
    const QString shown = QStringLiteral("<") + c.shown + QStringLiteral(">");
    auto* line = qobject_cast<QLineEdit*>(editor);
    EXPECT_EQ(line ? line->text() : qobject_cast<QPlainTextEdit*>(editor)->toPlainText(), shown);
    if (line) EXPECT_EQ(line->cursorPosition(), shown.size());
    QTest::keyClick(keyTarget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBack(QStringLiteral("select %1 from KATALOG where %1 starting with '<'").arg(QLatin1String(c.field))), shown);
    Exec(QStringLiteral("delete from KATALOG where %1 starting with '<'").arg(QLatin1String(c.field)));
    dm_->HardRefresh(&dm_->Delo);
  }
}

// A start date the calendar lacks stays as typed, with no sorting date; a hint by the field
// says why, once, and goes when the date is whole again.
TEST_F(TypingRoadTest, AnImpossibleDateIsKeptAndExplained) {
  addFile(1, 1);
  dm_->HardRefresh(&dm_->Delo);
  struct Case {
    int code;
    const char* typed;
    const char* why;  // a part of the hint; nullptr: a date, and no hint
  } cases[] = {
      {46, "31.02.2020", "в феврале 2020 года 29 дней"},
      {48, "31.04.1956", "в апреле 1956 года 30 дней"},
      {50, "12.13.1956", "месяца 13 нет"},
      {46, "1956 г.", nullptr},  // no whole date: nothing to say
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    startNew(c.code);
    auto* date1 = qobject_cast<QLineEdit*>(editorIn(main->CurrentFrame, "DATE1"));
    ASSERT_NE(date1, nullptr);
    date1->setFocus();
    Type(keyTarget(), QString::fromUtf8(c.typed));
    EXPECT_EQ(date1->text(), QString::fromUtf8(c.typed));
    if (c.why) {
      EXPECT_TRUE(date1->toolTip().contains(QString::fromUtf8(c.why))) << date1->toolTip().toStdString();
      EXPECT_TRUE(date1->toolTip().contains(QString::fromUtf8(c.typed)));
    } else {
      EXPECT_TRUE(date1->toolTip().isEmpty());
    }
    QTest::keyClick(keyTarget(), Qt::Key_S, Qt::ControlModifier);
    const QString where = QStringLiteral("DATE1 = '%1'").arg(QString::fromUtf8(c.typed));
    EXPECT_EQ(ReadBack(QStringLiteral("select coalesce(DATASORT, 'нет') from KATALOG where ") + where), QStringLiteral("нет"));
    Exec(QStringLiteral("delete from KATALOG where ") + where);
    dm_->HardRefresh(&dm_->Delo);
  }
  // Mended, the text gives the sorting date and the hint goes.
  startNew(46);
  auto* date1 = qobject_cast<QLineEdit*>(editorIn(main->CurrentFrame, "DATE1"));
  date1->setFocus();
  Type(keyTarget(), QStringLiteral("31.02.2020"));
  EXPECT_FALSE(date1->toolTip().isEmpty());
  for (int i = 0; i < 10; ++i) QTest::keyClick(keyTarget(), Qt::Key_Backspace);
  Type(keyTarget(), QStringLiteral("28.02.2020"));
  EXPECT_TRUE(date1->toolTip().isEmpty());
  EXPECT_EQ(dm_->Delo.FieldByName(QStringLiteral("DATASORT")).AsDateTime().date(), QDate(2020, 2, 28));
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
}

// After a save that fails on a field's text, the focus is on that field with its text
// selected, wherever the user was: typing replaces what was refused.
TEST_F(TypingRoadTest, AFailedSaveTakesTheUserToTheRefusedText) {
  addFile(1, 1);
  dm_->HardRefresh(&dm_->Delo);
  struct Case {
    int code;
    const char* field;
    const char* typed;
  } cases[] = {
      {46, "DNOM", "16а"},        {46, "KOLLIST", "много"},      {46, "DATASORT", "32.13.2020"},
      {48, "LNOM", "3б"},         {48, "DATASORT", "31.02.2020"}, {50, "BEGYEAR", "19в"},
      {50, "DATASORT", "1.1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    test::TestDialogs().clear();
    startNew(c.code);
    auto* editor = qobject_cast<QLineEdit*>(editorIn(main->CurrentFrame, c.field));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->selectAll();
    Type(keyTarget(), QString::fromUtf8(c.typed));
    editorIn(main->CurrentFrame, "NAME")->setFocus();  // the user goes on typing elsewhere
    Type(keyTarget(), QStringLiteral("Заголовок"));
    QTest::keyClick(keyTarget(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(test::TestDialogs().shown.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->selectedText(), QString::fromUtf8(c.typed));
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
  }
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), QStringLiteral("1"));
}

}  // namespace
