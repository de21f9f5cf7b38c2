// A record typed in its form takes its place in its list's number order at once, and the
// form's "№ записи" is that place: files, documents of a file and catalogue cards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/kelpomainframeu.h"
#include "catalogue/mainframefixture.h"
#include "frames/baseformframe.h"
#include "frames/frameswitch.h"
#include "frames/keypreview.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

using namespace kelpo;

namespace {

class RecordPlaceTest : public test::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    window_->activateWindow();
    // The window must be active for typed keys to reach the focused editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // Key presses in the window are handed to the main frame's FormKeyDown.
    preview = std::make_unique<KeyPreview>(window_.get(), [this](QObject* s, int k, Qt::KeyboardModifiers m) {
      return main->FormKeyDown(s, k, m, window_.get());
    });
  }
  void TearDown() override {
    // The preview goes first, while the main frame its callback uses still exists.
    preview.reset();
    test::TestDialogs().clear();
    MainFrameTest::TearDown();
  }
  QWidget* keyTarget() const {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : window_.get();
  }
  // Gives the first visible child named after the field, skipping hidden editors of the same name,
  // or null if none.
  static QWidget* editorIn(QWidget* form, const char* field) {
    for (QWidget* w : form->findChildren<QWidget*>(QString::fromLatin1(field)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  std::unique_ptr<KeyPreview> preview;
};

TEST_F(RecordPlaceTest, TypedRecordsShowInNumberOrderWithTheirPlace) {
  struct Case {
    int code;           // the record form
    const char* field;  // its number
    const char* rows;   // the records of 1 and 10 already there
  };
  // Documents belong to the first file; cards carry a fond number.
  const Case cases[] = {
      {46, "DNOM", "insert into KATALOG (GUID, KTYPE, DNOM) values (CHAR_TO_UUID('%1'), -1, %2)"},
      {48, "LNOM", "insert into KATALOG (GUID, KTYPE, LNOM, GUID_PARENT) values (CHAR_TO_UUID('%1'), 1, %2, "
                   "(select GUID from KATALOG where KTYPE < 0 and DNOM = 1))"},
      {50, "FNOM", "insert into KATALOG (GUID, KTYPE, FNOM) values (CHAR_TO_UUID('%1'), 0, %2)"},
  };
  // A file numbered 1 under key 90 gives the documents their parent.
  Exec(QString::fromLatin1(cases[0].rows).arg(test::Key(90)).arg(1));
  int key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    for (int n : {10, 1})
      if (c.code != 46 || n != 1) Exec(QString::fromLatin1(c.rows).arg(test::Key(++key)).arg(n));
    // Both datasets are reread so the frame shows the rows inserted by SQL.
    dm_->HardRefresh(&dm_->Delo);
    dm_->HardRefresh(&dm_->Docs);
    PostFrameSwitch(c.code, 1);
    QCoreApplication::processEvents();
    auto* form = qobject_cast<TBaseFormFrame*>(main->CurrentFrame);
    ASSERT_NE(form, nullptr);
    // 5 after 10, then 3 after 5 (Ctrl+Insert saves and starts the next).
    for (const char* number : {"5", "3"}) {
      QWidget* editor = editorIn(form, c.field);
      ASSERT_NE(editor, nullptr);
      editor->setFocus();
      test::Type(keyTarget(), QString::fromLatin1(number));
      test::Press(Qt::Key_S, Qt::ControlModifier);
      ASSERT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().shown[0].text.toStdString();
      EXPECT_EQ(form->DataSet->FieldByName(QString::fromLatin1(c.field)).AsString(), QString::fromLatin1(number));
      // Place 2 both times: 5 falls between 1 and 10, then 3 between 1 and 5.
      EXPECT_EQ(test::StatusParam(form->SLabel, "recn"), QStringLiteral("2"));
      // Only after 5 is a new record started; 3 is typed into it.
      if (*number == '5') test::Press(Qt::Key_Insert, Qt::ControlModifier);
    }
    QStringList numbers;
    db::Dataset& ds = *form->DataSet;
    for (int r = 0; r < ds.RowCount(); ++r) numbers << ds.ValueAt(r, ds.FieldByName(QString::fromLatin1(c.field))).toString();
    // All four numbers come in ascending order, not in the order typed.
    EXPECT_EQ(numbers, (QStringList{"1", "3", "5", "10"}));
    EXPECT_EQ(test::StatusParam(form->SLabel, "count"), QStringLiteral("4"));
    // Escape leaves the form before the next case switches.
    test::Press(Qt::Key_Escape);
    QCoreApplication::processEvents();
  }
}

}  // namespace
