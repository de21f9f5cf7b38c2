// The archivist's working road through the record forms with the keyboard: Tab through every
// field, the focus following the shown frame, what is typed reaching the job file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>
#include <utility>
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
#include "frames/frameevents.h"
#include "frames/frameswitch.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "frames/keypreview.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

using namespace kelpo;

namespace {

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
  // A new record of the form of code, started as "Добавить" in its list starts it, or by the
  // form's own "Добавить" when it is shown already.
  void startNew(int code) {
    if (main->CurrentFrame && main->CurrentFrame->FrameIndex == code)
      main->CurrentFrame->findChild<QAbstractButton*>(QStringLiteral("AppendBtn"))->click();
    else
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

// The text an editor shows: a line, a memo, or the line of a reference-book field.
QString TextOf(QWidget* editor) {
  if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) return memo->toPlainText();
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
  auto* inner = editor ? editor->findChild<QLineEdit*>() : nullptr;
  return inner ? inner->text() : QStringLiteral("<no editor>");
}

// One editor of every kind on the three forms, typed key by key as a person types (the
// program's queued work runs between the keys): a value, a value mended with Backspace, and a
// value the field cannot take. What the editor shows is what reaches the job file; a text the
// field refuses is told about when the user saves or leaves the record, never while typing.
TEST_F(TypingRoadTest, EveryEditorStoresWhatWasTyped) {
  addFile(1, 1);
  dm_->HardRefresh(&dm_->Delo);
  enum End { Save, Leave };
  struct Case {
    int code;
    const char* field;   // where typing starts; a refused text is this editor's
    const char* keys;    // "\b" Backspace, "\t" Tab to the next field
    const char* shown;   // what the editor typed into last shows
    const char* column;  // what the stored row gives, or nullptr: the save is refused
    const char* stored;
    End end = Save;
  } cases[] = {
      // The file form: text, memo, date and time, number, number with letter, reference book.
      {46, "PRIM", "Опись 1", "Опись 1", "PRIM", "Опись 1"},
      {46, "PRIM", "Опмсь\b\b\bись 2", "Опись 2", "PRIM", "Опись 2"},
      {46, "NAME", "Новое дело", "Новое дело", "NAME", "Новое дело"},
      {46, "NAME", "Новле\b\bое дело", "Новое дело", "NAME", "Новое дело", Leave},
      {46, "DATASORT", "01.02.1925 10:30", "01.02.1925 10:30", "cast(DATASORT as varchar(24))", "1925-02-01 10:30:00.0000"},
      {46, "DATASORT", "01.02.19255\b 10:31\b5", "01.02.1925 10:35", "cast(DATASORT as varchar(24))",
       "1925-02-01 10:35:00.0000"},
      {46, "DATASORT", "01.02.1925 25:30", "01.02.1925 25:30", nullptr, nullptr},
      {46, "DATASORT", "01.02.1925 1", "01.02.1925 1", nullptr, nullptr, Leave},
      {46, "DNOM", "17", "17", "DNOM", "17"},
      {46, "DNOM", "11х\b7", "117", "DNOM", "117"},
      {46, "DNOM", "11х", "11х", nullptr, nullptr},
      {46, "DNOM", "12\tа", "а", "DNOM || DLITER", "12а"},
      {46, "DNOM", "12\tбв\b", "б", "DNOM || DLITER", "12б", Leave},
      {46, "KOLLIST", "250", "250", "KOLLIST", "250"},
      {46, "GPODLINNOST", "Подлинник", "Подлинник", "(select TEXT from KSPRAV where GUID = GPODLINNOST)", "Подлинник"},
      {46, "GPODLINNOST", "Копиф\bя", "Копия", "(select TEXT from KSPRAV where GUID = GPODLINNOST)", "Копия"},
      // The document form.
      {48, "PRIM", "Черновик", "Черновик", "PRIM", "Черновик"},
      {48, "NAME", "Письмоо\b директору", "Письмо директору", "NAME", "Письмо директору"},
      {48, "DATASORT", "01.02.1925", "01.02.1925", "cast(DATASORT as varchar(24))", "1925-02-01 00:00:00.0000"},
      {48, "DATASORT", "3.4.19566\b", "3.4.1956", "cast(DATASORT as varchar(24))", "1956-04-03 00:00:00.0000"},
      {48, "DATASORT", "31.02.1925", "31.02.1925", nullptr, nullptr},
      {48, "DATASORT", "1.2.", "1.2.", nullptr, nullptr, Leave},
      {48, "LNOM", "5\t5-7об", "5-7об", "LNOM || ' ' || LISTS", "5 5-7об"},
      {48, "LNOM", "3б", "3б", nullptr, nullptr},
      // The catalogue-card form.
      {50, "KCODE", "Р-1, оп. 1", "Р-1, оп. 1", "KCODE", "Р-1, оп. 1"},
      {50, "NAME", "Приказыы\b", "Приказы", "NAME", "Приказы"},
      {50, "DATASORT", "15.06.1941", "15.06.1941", "cast(DATASORT as varchar(24))", "1941-06-15 00:00:00.0000"},
      {50, "DATASORT", "12.13.1956", "12.13.1956", nullptr, nullptr},
      {50, "FNOM", "1200\tаб", "аб", "FNOM || FLITER", "1200аб"},
      {50, "BEGYEAR", "19455\b", "1945", "BEGYEAR", "1945"},
      {50, "BEGYEAR", "19в", "19в", nullptr, nullptr, Leave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 «%3»").arg(c.code).arg(QLatin1String(c.field), QString::fromUtf8(c.keys)).toStdString());
    test::TestDialogs().clear();
    startNew(c.code);
    auto* form = qobject_cast<TBaseFormFrame*>(main->CurrentFrame);
    ASSERT_NE(form, nullptr);
    QWidget* editor = editorIn(form, c.field);
    ASSERT_NE(editor, nullptr);
    QWidget* keys = editor->findChild<QLineEdit*>() && !qobject_cast<QLineEdit*>(editor) ? editor->findChild<QLineEdit*>() : editor;
    keys->setFocus(Qt::TabFocusReason);  // tabbed into: a line's text is selected
    const QString guid = form->DataSet->FieldByName(QStringLiteral("GUID")).AsString();
    test::Type(QString::fromUtf8(c.keys));
    EXPECT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TextOf(QApplication::focusWidget()), QString::fromUtf8(c.shown));

    if (c.end == Save) test::Press(Qt::Key_S, Qt::ControlModifier);
    else SwitchTo(36);
    test::LetQueuedWorkRun();
    const QString row = QStringLiteral("from KATALOG where GUID = CHAR_TO_UUID('%1')").arg(guid);
    if (c.column) {
      EXPECT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().texts().join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(ReadBack(QStringLiteral("select %1 ").arg(QLatin1String(c.column)) + row), QString::fromUtf8(c.stored));
      continue;
    }
    // Refused: told once, the record kept on the form, the refused text selected to type over.
    ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
    EXPECT_TRUE(test::TestDialogs().shown[0].text.contains(QString::fromUtf8(c.shown)))
        << test::TestDialogs().shown[0].text.toStdString();
    EXPECT_EQ(main->CurrentFrame, form);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->selectedText(), QString::fromUtf8(c.shown));
    EXPECT_EQ(ReadBack(QStringLiteral("select count(*) ") + row), QStringLiteral("0"));
    test::Press(Qt::Key_Escape);
  }
}

// Keys the user types while the file form is being built for the first time (a slow job
// file) wait in the window's queue, as the window system keeps them, and go where the focus is
// once the form stands: from the proposed number six Tabs on to "Заголовок", then the title.
// None is dropped or handed to a control on the way.
TEST_F(TypingRoadTest, KeysTypedWhileTheFileFormIsBuiltAllArrive) {
  addFile(1, 1);
  dm_->HardRefresh(&dm_->Delo);
  SwitchTo(36);
  ASSERT_EQ(main->Frames[46], nullptr);  // not built yet
  const QString keys = QStringLiteral("\t\t\t\t\t\tНовое дело");
  // Queued from inside the switch to the form, before the form is made.
  struct KeysDuringSwitch : QObject {
    QWindow* window = nullptr;
    QString keys;
    bool eventFilter(QObject*, QEvent* e) override {
      if (int(e->type()) != kFrameSwitchMessage || static_cast<FrameSwitchEvent*>(e)->WParam != 46 || keys.isEmpty())
        return false;
      for (const QChar c : std::exchange(keys, QString())) {
        const int key = c == u'\t' ? Qt::Key_Tab : Qt::Key_unknown;
        const QString text = c == u'\t' ? QString() : QString(c);
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
      }
      return false;
    }
  } typing;
  typing.window = window_->windowHandle();
  typing.keys = keys;
  main->installEventFilter(&typing);
  auto* list = qobject_cast<TBaseTableFrame*>(main->CurrentFrame);
  ASSERT_NE(list, nullptr);
  list->Table->setFocus();
  test::Press(Qt::Key_Insert, Qt::ControlModifier);  // "Добавить" in the list: a new file
  test::LetQueuedWorkRun();
  main->removeEventFilter(&typing);
  auto* form = qobject_cast<TKelpoDeloForm*>(main->CurrentFrame);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(typing.keys.isEmpty()) << "the keys were never sent";
  auto* title = qobject_cast<QPlainTextEdit*>(editorIn(form, "NAME"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), title);
  EXPECT_EQ(title->toPlainText(), QStringLiteral("Новое дело"));
  test::Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadBack("select NAME from KATALOG where DNOM = 2"), QStringLiteral("Новое дело"));
}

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
    test::Type(memo, QStringLiteral("Заголовок"));
    test::Press(Qt::Key_Tab);
    QWidget* next = editorIn(form, c.next);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), next->focusProxy() ? next->focusProxy() : next);
    test::Type(QStringLiteral("7"));
    test::Press(Qt::Key_S, Qt::ControlModifier);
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

  test::Type(QStringLiteral("3"));
  test::Press(Qt::Key_Return);
  QCoreApplication::processEvents();
  auto* form = qobject_cast<TKelpoDeloForm*>(main->CurrentFrame);
  ASSERT_NE(form, nullptr);
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(!focus || form->isAncestorOf(focus));
  test::Type(QStringLiteral("7"));
  test::Press(Qt::Key_Down);
  EXPECT_EQ(dm_->Delo.FieldByName("DNOM").AsInteger(), 3);

  QWidget* note = editorIn(form, "PRIM");
  ASSERT_NE(note, nullptr);
  note->setFocus();
  test::Type(QStringLiteral("ab"));
  SwitchTo(36);  // leaving saves "ab"
  EXPECT_EQ(QApplication::focusWidget(), list->Table);
  test::Type(QStringLiteral("12"));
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
    test::Type(QStringLiteral("12б"));
    test::Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
    const QString text = test::TestDialogs().shown[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("«%1»").arg(QString::fromUtf8(c.caption)))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromLatin1(c.field))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12б"))) << text.toStdString();
    EXPECT_NE(dynamic_cast<TBaseFormFrame*>(main->CurrentFrame)->DataSet->State(), db::DataSetState::Browse);
    test::Press(Qt::Key_Escape);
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
    test::Type(QStringLiteral("Первый"));
    test::Press(Qt::Key_Insert, Qt::ControlModifier);
    test::Type(QStringLiteral("Второй"));
    test::Press(Qt::Key_Escape);
    const QString stored = ReadBack(QStringLiteral("select count(*) from KATALOG where %1").arg(QString::fromLatin1(c.where)));
    EXPECT_EQ(test::StatusParam(form->SLabel, "count"), stored);
  }
}

// A click on a kind tab hides the panel that held the focus: the keys go on to the new panel's
// first field, the number. On a new file the number "Добавить" proposed stays selected, so the
// first key replaces it; a number the user typed, and a stored file's, take the keys at the end.
TEST_F(TypingRoadTest, TheKindTabGivesTheKeysToTheNewPanel) {
  addFile(1, 1);
  dm_->HardRefresh(&dm_->Delo);
  struct Case {
    bool stored;        // a stored file, else a new one
    const char* start;  // the field that has the focus before the click
    const char* typed;  // before the click, into the start field
    const char* after;  // the number after "5" is typed on the new panel
  } cases[] = {
      {false, "NAME", "", "5"},   {false, "DNOM", "", "5"}, {false, "NAME", "Опись", "5"},
      {false, "DNOM", "9", "95"}, {true, "NAME", "", "15"}, {true, "DNOM", "", "15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 «%3»").arg(c.stored).arg(QLatin1String(c.start), QString::fromUtf8(c.typed)).toStdString());
    if (c.stored) SwitchTo(46);
    else startNew(46);
    auto* form = qobject_cast<TKelpoDeloForm*>(main->CurrentFrame);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->DataSet->State(), c.stored ? db::DataSetState::Browse : db::DataSetState::Insert);
    editorIn(form, c.start)->setFocus(Qt::TabFocusReason);
    test::Type(QString::fromUtf8(c.typed));
    QTabBar* kinds = form->findChild<QTabBar*>(QStringLiteral("TabControl1"));
    const int next = kinds->currentIndex() == 1 ? 0 : 1;
    QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->tabRect(next).center());
    test::LetQueuedWorkRun();
    ASSERT_EQ(kinds->currentIndex(), next);
    QWidget* number = editorIn(form, "DNOM");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), number);
    test::Type(QStringLiteral("5"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(number)->text(), QString::fromUtf8(c.after));
    EXPECT_EQ(dm_->Delo.FieldByName(QStringLiteral("DNOM")).AsString(), QString::fromUtf8(c.after));
    test::Press(Qt::Key_Escape);
  }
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
    test::Type(QStringLiteral("<"));
    QApplication::clipboard()->setText(c.pasted);
    test::Press(Qt::Key_V, Qt::ControlModifier);
    test::Type(QStringLiteral(">"));
    const QString shown = QStringLiteral("<") + c.shown + QStringLiteral(">");
    auto* line = qobject_cast<QLineEdit*>(editor);
    EXPECT_EQ(line ? line->text() : qobject_cast<QPlainTextEdit*>(editor)->toPlainText(), shown);
    if (line) EXPECT_EQ(line->cursorPosition(), shown.size());
    test::Press(Qt::Key_S, Qt::ControlModifier);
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
    test::Type(QString::fromUtf8(c.typed));
    EXPECT_EQ(date1->text(), QString::fromUtf8(c.typed));
    if (c.why) {
      EXPECT_TRUE(date1->toolTip().contains(QString::fromUtf8(c.why))) << date1->toolTip().toStdString();
      EXPECT_TRUE(date1->toolTip().contains(QString::fromUtf8(c.typed)));
    } else {
      EXPECT_TRUE(date1->toolTip().isEmpty());
    }
    test::Press(Qt::Key_S, Qt::ControlModifier);
    const QString where = QStringLiteral("DATE1 = '%1'").arg(QString::fromUtf8(c.typed));
    EXPECT_EQ(ReadBack(QStringLiteral("select coalesce(DATASORT, 'нет') from KATALOG where ") + where), QStringLiteral("нет"));
    Exec(QStringLiteral("delete from KATALOG where ") + where);
    dm_->HardRefresh(&dm_->Delo);
  }
  // Mended, the text gives the sorting date and the hint goes.
  startNew(46);
  auto* date1 = qobject_cast<QLineEdit*>(editorIn(main->CurrentFrame, "DATE1"));
  date1->setFocus();
  test::Type(QStringLiteral("31.02.2020"));
  EXPECT_FALSE(date1->toolTip().isEmpty());
  for (int i = 0; i < 10; ++i) test::Press(Qt::Key_Backspace);
  test::Type(QStringLiteral("28.02.2020"));
  EXPECT_TRUE(date1->toolTip().isEmpty());
  EXPECT_EQ(dm_->Delo.FieldByName(QStringLiteral("DATASORT")).AsDateTime().date(), QDate(2020, 2, 28));
  test::Press(Qt::Key_Escape);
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
    test::Type(QString::fromUtf8(c.typed));
    editorIn(main->CurrentFrame, "NAME")->setFocus();  // the user goes on typing elsewhere
    test::Type(QStringLiteral("Заголовок"));
    test::Press(Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(test::TestDialogs().shown.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->selectedText(), QString::fromUtf8(c.typed));
    test::Press(Qt::Key_Escape);
  }
  EXPECT_EQ(ReadBack("select count(*) from KATALOG"), QStringLiteral("1"));
}

}  // namespace
