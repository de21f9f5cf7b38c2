// The keyboard commands of the main window's key preview on the program's lists, driven by
// real key events and answered in real modal boxes: each key press acts exactly once, however
// the box moves the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/kelpomainframeu.h"
#include "catalogue/kelpodelotableframe.h"
#include "catalogue/kelpodoc2table.h"
#include "common/vars.h"
#include "controls/adbedit.h"
#include "controls/symbolform.h"
#include "frames/baseformframe.h"
#include "catalogue/mainframefixture.h"
#include "frames/gridview.h"
#include "frames/keypreview.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

using namespace kelpo;

namespace {

// Shows every question in a real modal box, counts it and presses the scripted answer once
// the box is up (or Esc when none is left).
class ModalDialogs : public DialogService {
 public:
  int show(const QString& text, MsgType, int buttons, const QString&) override {
    texts << text;
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::NoButton, QApplication::activeWindow());
    if (buttons & mbYes) box.addButton(QMessageBox::Yes);
    if (buttons & mbNo) box.addButton(QMessageBox::No);
    if (buttons & mbOK) box.addButton(QMessageBox::Ok);
    const int answer = answers.isEmpty() ? 0 : answers.takeFirst();
    QTimer::singleShot(0, &box, [&box, answer] {
      if (answer == mbYes) box.button(QMessageBox::Yes)->click();
      else if (answer == mbNo) box.button(QMessageBox::No)->click();
      else QTest::keyClick(&box, Qt::Key_Escape);
    });
    const int result = box.exec();
    if (result == QMessageBox::Yes) return mbYes;
    if (result == QMessageBox::Ok) return mbOK;
    return (buttons & mbNo) ? mbNo : mbCancel;
  }
  int show(const QString& text, MsgType type, int buttons, int defaultButton, const QString& title) override {
    defaults << defaultButton;
    return show(text, type, buttons, title);
  }
  QStringList texts;
  QList<int> defaults;  // the default button of each question that named one
  QList<int> answers;
};

class KeyCommandsTest : public test::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    SetDialogService(&dialogs);
    preview = std::make_unique<KeyPreview>(window_.get(), [this](QObject* s, int k, Qt::KeyboardModifiers m) {
      return main->FormKeyDown(s, k, m, window_.get());
    });
  }
  void TearDown() override {
    preview.reset();
    SetDialogService(&test::TestDialogs());
    MainFrameTest::TearDown();
  }
  // Where a key typed now goes: the focused control, else the window.
  QWidget* keyTarget() const {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : window_.get();
  }
  int rows(const QString& table, const QString& where) {
    return ReadBack(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt();
  }

  // Counts the clicks of every button of a frame.
  void countClicks(QWidget* frame) {
    for (QAbstractButton* b : frame->findChildren<QAbstractButton*>())
      QObject::connect(b, &QAbstractButton::clicked, frame, [this, b] { clicks << b->objectName(); });
  }
  void press(int key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(keyTarget(), Qt::Key(key), mods);
    QCoreApplication::processEvents();
  }
  // A record form over the archival files in the place of the file form (code 46).
  TBaseFormFrame* addFileForm() {
    auto* form = new TBaseFormFrame(main);
    form->SetDataSet(&dm_->Delo, &dm_->DSDelo);
    auto* editor = new TaDBEdit(form);
    editor->setObjectName(QStringLiteral("PrimEdit"));
    editor->setGeometry(10, 40, 300, 24);
    editor->SetDataSource(&dm_->DSDelo);
    editor->SetDataField(QStringLiteral("PRIM"));
    form->FrameIndex = 46;
    main->Frames[46] = form;
    return form;
  }

  ModalDialogs dialogs;
  std::unique_ptr<KeyPreview> preview;
  QStringList clicks;
};

TEST_F(KeyCommandsTest, CtrlDeleteOnTheFileListAsksOnceAndDeletesOneFile) {
  for (int n = 1; n <= 8; ++n) AddFile(n, n, QStringLiteral("дело %1").arg(n));
  dm_->HardRefresh(&dm_->Delo);
  SwitchTo(36);
  auto* list = qobject_cast<TKelpoDeloTableFrame*>(main->CurrentFrame);
  ASSERT_NE(list, nullptr);
  list->Table->setFocus();
  QTest::keyClick(list->Table, Qt::Key_Down);
  QTest::keyClick(list->Table, Qt::Key_Down);

  struct Case {
    int answer;
    int left;  // files left after the key press
  } cases[] = {{mbYes, 7}, {mbNo, 7}, {0, 7}, {mbYes, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    dialogs.texts.clear();
    dialogs.answers = {c.answer, mbYes, mbYes};  // a second question would delete again
    QTest::keyClick(keyTarget(), Qt::Key_Delete, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts, QStringList{"Удалить?"});
    EXPECT_EQ(dialogs.defaults, QList<int>{mbNo});  // Enter does not delete
    dialogs.defaults.clear();
    EXPECT_EQ(rows("KATALOG", "KTYPE = -1"), c.left);
  }
}

TEST_F(KeyCommandsTest, CtrlDeleteOnTheCardListAsksOnceAndDeletesOneCard) {
  for (int n = 1; n <= 5; ++n) AddCard(n, n, QStringLiteral("'карточка %1'").arg(n));
  dm_->HardRefresh(&dm_->Docs);
  SwitchTo(49);
  auto* list = qobject_cast<TKelpoDoc2Table*>(main->CurrentFrame);
  ASSERT_NE(list, nullptr);
  countClicks(list);
  list->Table->setFocus();
  QTest::keyClick(list->Table, Qt::Key_Down);
  dialogs.answers = {mbYes, mbYes, mbYes};
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(dialogs.texts.size(), 1);
  EXPECT_EQ(clicks, QStringList{"DelBtn"});
  EXPECT_EQ(rows("KATALOG", "KTYPE = 0"), 4);
}

// Every command of the key table on a record form and on a list: one key press, one click,
// while the form's editor or the list's grid has the focus.
TEST_F(KeyCommandsTest, EachCommandActsOncePerKeyPress) {
  for (int n = 1; n <= 3; ++n) AddFile(n, n, QStringLiteral("дело %1").arg(n));
  dm_->HardRefresh(&dm_->Delo);
  TBaseFormFrame* form = addFileForm();
  countClicks(form);
  SwitchTo(36);
  auto* list = qobject_cast<TKelpoDeloTableFrame*>(main->CurrentFrame);
  ASSERT_NE(list, nullptr);
  countClicks(list);

  struct Case {
    int code;  // the frame shown
    int key;
    Qt::KeyboardModifiers mods;
    QStringList clicked;  // the buttons clicked, in order
    int questions;
  } cases[] = {
      {46, Qt::Key_Insert, Qt::NoModifier, {"SymbolBtn"}, 0},
      {46, Qt::Key_Insert, Qt::ControlModifier, {"AppendBtn"}, 0},
      {46, Qt::Key_Escape, Qt::NoModifier, {"CancelBtn"}, 0},
      {46, Qt::Key_Delete, Qt::ControlModifier, {"DelBtn"}, 1},
      {46, Qt::Key_S, Qt::ControlModifier, {"SaveBtn"}, 0},
      {46, Qt::Key_Left, Qt::ControlModifier, {"BackButton"}, 0},
      {36, Qt::Key_Right, Qt::ControlModifier, {"ForwardButton"}, 0},
      {46, Qt::Key_Left, Qt::ControlModifier, {"BackButton"}, 0},
      {36, Qt::Key_Delete, Qt::ControlModifier, {"DelBtn"}, 1},
      // Add opens the file form on a new record: one click on each.
      {36, Qt::Key_Insert, Qt::ControlModifier, {"AppendBtn", "AppendBtn"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("code %1 key %2 mods %3").arg(c.code).arg(c.key).arg(int(c.mods)).toStdString());
    SwitchTo(c.code);
    ASSERT_EQ(main->CurrentFrame->FrameIndex, c.code);
    if (c.code == 46) {
      auto* editor = form->findChild<TaDBEdit*>(QStringLiteral("PrimEdit"));
      editor->setFocus();
      if (c.key == Qt::Key_S) test::Type(editor, "x");  // something to save
    } else {
      list->Table->setFocus();
    }
    clicks.clear();
    dialogs.texts.clear();
    dialogs.answers = {mbYes, mbYes, mbYes};  // a second question would delete again
    const int files = rows("KATALOG", "KTYPE = -1");
    press(c.key, c.mods);
    EXPECT_EQ(clicks, c.clicked);
    EXPECT_EQ(dialogs.texts.size(), c.questions);
    EXPECT_EQ(rows("KATALOG", "KTYPE = -1"), files - c.questions);
    if (SymbolForm) SymbolForm->hide();
  }
  delete SymbolForm;
}

}  // namespace

namespace {

// The command keys on the program's own forms, with the caret at the start of each kind of
// editor: the command acts, and the editor's text (and the stored row) are what they were.
class EditorKeysTest : public KeyCommandsTest {
 protected:
  void SetUp() override {
    KeyCommandsTest::SetUp();
    if (HasFatalFailure()) return;
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    Exec(QStringLiteral("insert into KSPRAV (GUID, KOD, TEXT) values (CHAR_TO_UUID('%1'), 2, 'Подлинник рукописный')")
             .arg(test::Key(90)));
    for (int n = 1; n <= 2; ++n) {
      Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, NAME, PRIM, DATASORT, GPODLINNOST) values "
                          "(CHAR_TO_UUID('%1'), -1, %2, 'Переписка с министерством %2', 'Примечание дела %2', "
                          "'1956-01-02', CHAR_TO_UUID('%3'))")
               .arg(test::Key(n))
               .arg(n)
               .arg(test::Key(90)));
      Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, LNOM, GUID_PARENT, NAME, PRIM, DATASORT) values "
                          "(CHAR_TO_UUID('%1'), 1, %2, CHAR_TO_UUID('%3'), 'Письмо директору %2', "
                          "'Примечание документа %2', '1957-03-04')")
               .arg(test::Key(10 + n))
               .arg(n)
               .arg(test::Key(1)));
      Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, DNOM, NAME, PRIM, DATASORT) values "
                          "(CHAR_TO_UUID('%1'), 0, 1, %2, 'Карточка приказов %2', 'Примечание карточки %2', "
                          "'1958-05-06')")
               .arg(test::Key(20 + n))
               .arg(n));
    }
    dm_->HardRefresh(&dm_->Delo);
    dm_->HardRefresh(&dm_->Docs);
  }
  // The editor of field on the form shown: the visible one (the file form has a panel per kind).
  QWidget* editorOf(const char* field) const {
    for (QWidget* w : main->CurrentFrame->findChildren<QWidget*>(QString::fromLatin1(field)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // The widget that takes the keys of an editor, with the caret put at the start of its text.
  static QWidget* caretAtStart(QWidget* editor) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
      memo->setFocus();
      memo->moveCursor(QTextCursor::Start);
      return memo;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) line = editor->findChild<QLineEdit*>();
    line->setFocus();
    line->setCursorPosition(0);
    return line;
  }
  static QString textOf(QWidget* editor) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) return memo->toPlainText();
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) line = editor->findChild<QLineEdit*>();
    return line->text();
  }
  // Every stored column an editor of the test may touch, of every row.
  QString stored() {
    QStringList rows;
    for (int key : {1, 2, 11, 12, 21, 22})
      rows << ReadBack(QStringLiteral("select coalesce(NAME, '-') || '|' || coalesce(PRIM, '-') || '|' || "
                                      "coalesce(DATASORT, '-') || '|' || coalesce(DNOM, LNOM, '-') "
                                      "from KATALOG where GUID = CHAR_TO_UUID('%1')")
                           .arg(test::Key(key)));
    return rows.join(QLatin1Char('\n'));
  }
};

TEST_F(EditorKeysTest, CommandKeysLeaveTheEditorsTextAlone) {
  QApplication::clipboard()->setText(QStringLiteral("ВСТАВКА"));
  struct Form {
    int code;
    QList<const char*> editors;  // one of each kind the form has: line, memo, date, lookup
  } forms[] = {
      {46, {"PRIM", "NAME", "DATASORT", "GPODLINNOST", "DNOM"}},
      {48, {"PRIM", "NAME", "DATASORT", "LNOM"}},
      {50, {"PRIM", "NAME", "DATASORT", "DNOM"}},
  };
  struct Key {
    int key;
    Qt::KeyboardModifiers mods;
    int answer;           // to the delete question
    const char* clicked;  // the button the command clicks
    bool newRecord;       // the command starts a new record: the editor shows it empty
  } keys[] = {
      {Qt::Key_Delete, Qt::ControlModifier, mbNo, "DelBtn", false},
      {Qt::Key_Delete, Qt::ControlModifier, 0, "DelBtn", false},  // the box closed with Esc
      {Qt::Key_Insert, Qt::NoModifier, 0, "SymbolBtn", false},
      {Qt::Key_Insert, Qt::ShiftModifier, 0, "SymbolBtn", false},  // the picker, no paste
      {Qt::Key_S, Qt::ControlModifier, 0, nullptr, false},          // Save is off in browse
      {Qt::Key_Insert, Qt::ControlModifier, 0, "AppendBtn", true},
  };
  const QString before = stored();
  for (const Form& f : forms) {
    SwitchTo(f.code);
    ASSERT_EQ(main->CurrentFrame->FrameIndex, f.code);
    auto* form = qobject_cast<TBaseFormFrame*>(main->CurrentFrame);
    ASSERT_NE(form, nullptr);
    countClicks(form);
    for (const char* field : f.editors) {
      for (const Key& k : keys) {
        SCOPED_TRACE(QStringLiteral("form %1 field %2 key %3 mods %4 answer %5")
                         .arg(f.code)
                         .arg(QLatin1String(field))
                         .arg(k.key)
                         .arg(int(k.mods))
                         .arg(k.answer)
                         .toStdString());
        QWidget* editor = editorOf(field);
        ASSERT_NE(editor, nullptr);
        const QString text = textOf(editor);
        ASSERT_FALSE(text.isEmpty());
        QWidget* target = caretAtStart(editor);
        ASSERT_EQ(QApplication::focusWidget(), target);  // where the user's key goes
        clicks.clear();
        dialogs.texts.clear();
        dialogs.answers = {k.answer};
        QTest::keyClick(target, Qt::Key(k.key), k.mods);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, k.clicked ? QStringList{QString::fromLatin1(k.clicked)} : QStringList{});
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ВСТАВКА"));  // what the user keeps there
        EXPECT_EQ(dialogs.texts.size(), k.key == Qt::Key_Delete ? 1 : 0);
        if (k.newRecord) {
          EXPECT_EQ(form->DataSet->State(), db::DataSetState::Insert);
          if (QLatin1String(field) != "DNOM" && QLatin1String(field) != "LNOM") EXPECT_EQ(textOf(editorOf(field)), QString());
          form->CancelBtn->click();
        } else {
          EXPECT_EQ(textOf(editorOf(field)), text);
          EXPECT_EQ(form->DataSet->State(), db::DataSetState::Browse);
        }
        if (SymbolForm) SymbolForm->hide();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == window_.get(); }));
      }
    }
  }
  SwitchTo(36);  // leaving a form saves what it holds: nothing
  EXPECT_EQ(stored(), before);
  delete SymbolForm;
}

}  // namespace
