// The archivist's working road through the record forms with the keyboard: Tab through every
// field, the focus following the shown frame, what is typed reaching the job file.
#include <gtest/gtest.h>

#include <QApplication>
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
      main->FormKeyDown(s, k, m, window_.get());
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

}  // namespace
