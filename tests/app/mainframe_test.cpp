// The main frame as the user meets it: posted switches, the history, the layout, the keys.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "app/kelpomainframeu.h"
#include "common/vars.h"
#include "controls/aweblabel.h"
#include "controls/patternlabel.h"
#include "frames/basebuttonframe.h"
#include "frames/basepanelframe.h"
#include "frames/frameswitch.h"
#include "frames/keypreview.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

using namespace kelpo;

namespace {

// A frame of a given kind with the buttons the keyboard commands click, counting clicks.
class TestFrame : public TBasePanelFrame {
 public:
  TestFrame(QWidget* owner, Kind kind) : TBasePanelFrame(owner), kind_(kind) {
    for (const char* name : {"SymbolBtn", "AppendBtn", "DelBtn", "SaveBtn", "CancelBtn"}) {
      auto* b = new QPushButton(this);
      b->setObjectName(name);
      connect(b, &QPushButton::clicked, this, [this, name] { clicks << name; });
    }
    editor = new QLineEdit(this);
    editor->setObjectName("Editor");
  }
  Kind FrameKind() const override { return kind_; }
  void ExitFrame() override {
    ++exits;
    if (failExit) throw std::runtime_error("Строка слишком длинна для поля");
  }
  void ShowFrame() override {
    ++shows;
    TBasePanelFrame::ShowFrame();
    if (failShow) throw std::runtime_error("Нет связи с базой данных");
  }
  void setEnabledButton(const char* name, bool on) { findChild<QPushButton*>(name)->setEnabled(on); }

  QStringList clicks;
  QLineEdit* editor;
  int exits = 0, shows = 0;
  bool failExit = false;
  bool failShow = false;  // the record count cannot be read

 private:
  Kind kind_;
};

// The main frame with test frames for the catalogue codes.
class TestMainFrame : public TKelpoMainFrame {
 public:
  using TKelpoMainFrame::TKelpoMainFrame;
  // The catalogue codes get test frames in place of the program's own.
  void InitFrame(int code) override {
    TBasePanelFrame::Kind kind;
    switch (code) {
      case 16: case 36: case 47: case 49: kind = TBasePanelFrame::Kind::Table; break;
      case 46: case 48: case 50: kind = TBasePanelFrame::Kind::Form; break;
      default: TKelpoMainFrame::InitFrame(code); return;
    }
    if (Frames[size_t(code)]) return;
    auto* f = new TestFrame(this, kind);
    f->FrameIndex = code;
    Frames[size_t(code)] = f;
  }
  TestFrame* frame(int code) { return static_cast<TestFrame*>(Frames[size_t(code)]); }
};

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1000, 700);
    main = new TestMainFrame(&window);
    MainFrame = main;
    main->setGeometry(window.rect());
    window.show();
    QCoreApplication::processEvents();  // the start page queued by the constructor
  }
  void TearDown() override { MainFrame = nullptr; }
  void go(int code, int param = 0) {
    PostFrameSwitch(code, param);
    QCoreApplication::processEvents();
  }
  std::vector<int> history() const { return main->HistList; }

  QWidget window;
  TestMainFrame* main = nullptr;
};

}  // namespace

TEST_F(MainFrameTest, ConstructorQueuesTheStartPageAndSetsCaptionAndStatus) {
  EXPECT_EQ(main->CurrentFrame->FrameIndex, 21);
  EXPECT_EQ(history(), std::vector<int>{21});
  EXPECT_EQ(window.windowTitle(), "\"Келпо\" 2.9");
  EXPECT_EQ(main->SLabel->Pattern(), "БД: [:db][b][:fn][/b]");
}

TEST_F(MainFrameTest, HistoryFollowsTheCutRule) {
  go(36), go(46);
  main->StepHistory(-1), QCoreApplication::processEvents();
  main->StepHistory(-1), QCoreApplication::processEvents();
  EXPECT_EQ(main->CurrentFrame->FrameIndex, 21);
  EXPECT_EQ(history(), (std::vector<int>{21, 36, 46}));
  go(49);
  EXPECT_EQ(history(), (std::vector<int>{21, 49}));
  EXPECT_EQ(main->HistPos, 1);

  // Back then Forward keeps the history; the buttons follow the position.
  main->frame(49)->BackButton->click(), QCoreApplication::processEvents();
  EXPECT_EQ(main->CurrentFrame->FrameIndex, 21);
  go(49);  // Forward's code equals the next entry? No: a new switch from position 0 cuts.
  EXPECT_EQ(history(), (std::vector<int>{21, 49}));
  EXPECT_FALSE(main->frame(49)->ForwardButton->isEnabled());
  EXPECT_TRUE(main->frame(49)->BackButton->isEnabled());
}

TEST_F(MainFrameTest, RepeatedCodeIsANoOpExceptReports) {
  go(36);
  auto* list = main->frame(36);
  const int shows = list->shows;
  go(36);
  EXPECT_EQ(list->shows, shows);
  EXPECT_EQ(history(), (std::vector<int>{21, 36}));
  go(16);
  auto* reports = main->frame(16);
  go(16);
  EXPECT_EQ(reports->shows, 2);
  EXPECT_EQ(reports->exits, 1);
  EXPECT_EQ(history(), (std::vector<int>{21, 36, 16}));
  go(201);
  go(99);  // no frame for this code: nothing changes
  EXPECT_EQ(main->CurrentFrame->FrameIndex, 16);
  EXPECT_EQ(history(), (std::vector<int>{21, 36, 16}));
}

TEST_F(MainFrameTest, BackAndForwardNeverLeaveTheHistory) {
  go(36);
  // Two quick clicks before the first switch arrives: the second is out of bounds.
  main->StepHistory(-1);
  main->StepHistory(-1);
  main->StepHistory(+1);
  main->StepHistory(+1);
  main->StepHistory(+1);
  QCoreApplication::processEvents();
  EXPECT_GE(main->HistPos, 0);
  EXPECT_LT(main->HistPos, int(main->HistList.size()));
}

TEST_F(MainFrameTest, PostsFromOneHandlerRunInOrderAfterItReturns) {
  std::vector<int> seen;
  QTimer::singleShot(0, [&] {
    PostFrameSwitch(36, 0);
    PostFrameSwitch(46, 0);
    PostFrameSwitch(49, 0);
    seen.push_back(main->CurrentFrame->FrameIndex);  // nothing switched yet
  });
  QTest::qWait(50);
  EXPECT_EQ(seen, std::vector<int>{21});
  EXPECT_EQ(history(), (std::vector<int>{21, 36, 46, 49}));
}

TEST_F(MainFrameTest, LeftPanelIsHiddenOnlyOnTheStartPage) {
  EXPECT_EQ(main->LeftPanel->width(), 0);
  EXPECT_EQ(main->CurrentFrame->geometry(), QRect(0, 0, 1000, 680));
  go(36);
  EXPECT_EQ(main->LeftPanel->width(), 150);
  EXPECT_EQ(main->CurrentFrame->geometry(), QRect(150, 0, 850, 680));
  main->resize(800, 500);
  EXPECT_EQ(main->LeftPanel->width(), 150);
  EXPECT_EQ(main->CurrentFrame->geometry(), QRect(150, 0, 650, 480));
  go(21);
  EXPECT_EQ(main->LeftPanel->width(), 0);
  EXPECT_EQ(main->CurrentFrame->geometry(), QRect(0, 0, 800, 480));
}

TEST_F(MainFrameTest, FailingExitKeepsTheUserOnTheOldFrame) {
  go(46);
  auto* form = main->frame(46);
  form->failExit = true;
  go(36);
  EXPECT_EQ(main->CurrentFrame, form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(history(), (std::vector<int>{21, 46}));
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text, "Строка слишком длинна для поля");
  form->failExit = false;
  go(36);
  EXPECT_EQ(main->CurrentFrame->FrameIndex, 36);
}

// A switch asked for by code that shows no frame (no frame for the code, the code shown
// already, a code out of range) is over: the group buttons open their lists again.
TEST_F(MainFrameTest, SwitchThatShowsNoFrameEndsThePendingSwitch) {
  for (int code : {99, 36, 201}) {
    SCOPED_TRACE(code);
    go(36);
    FrameSwitchPending = true;  // as "Добавить" of a list leaves it
    go(code);
    EXPECT_EQ(main->CurrentFrame->FrameIndex, 36);
    EXPECT_FALSE(FrameSwitchPending);
    main->KelpoDoc2Menu1->Button->click();  // a folded group: unfolds and opens its list
    QCoreApplication::processEvents();
    EXPECT_EQ(main->CurrentFrame->FrameIndex, 49);
  }
}

// Back and Forward move the history position before their switch arrives; a switch the old
// frame refuses must leave the position, the side menu and the pending flag as they were.
TEST_F(MainFrameTest, RefusedSwitchLeavesHistoryMenuAndPendingFlagOnTheOldFrame) {
  main->KelpoDeloMenu1 = new TBaseButtonFrame(main->LeftPanel);
  main->KelpoDoc2Menu1 = new TBaseButtonFrame(main->LeftPanel);
  go(36), go(46);
  auto* form = main->frame(46);
  ASSERT_TRUE(main->KelpoDeloMenu1->FormLabel->Selected());
  ASSERT_EQ(main->KelpoDeloMenu1->State, 1);
  form->failExit = true;

  form->BackButton->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(main->CurrentFrame, form);
  EXPECT_EQ(history(), (std::vector<int>{21, 36, 46}));
  EXPECT_EQ(main->HistPos, 2);

  FrameSwitchPending = true;  // as the menu item "Создать / открыть файл" leaves it
  main->KelpoDoc2Menu1->TableLabel->SetSelected(true);  // the label the user clicked
  go(49);
  EXPECT_EQ(main->CurrentFrame, form);
  EXPECT_FALSE(FrameSwitchPending);
  EXPECT_TRUE(main->KelpoDeloMenu1->FormLabel->Selected());
  EXPECT_EQ(main->KelpoDeloMenu1->State, 1);
  EXPECT_EQ(main->KelpoDoc2Menu1->State, 0);

  // Once the record can go, Back goes to where the history says.
  form->failExit = false;
  form->BackButton->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(main->CurrentFrame->FrameIndex, 36);
  EXPECT_EQ(history(), (std::vector<int>{21, 36, 46}));
  EXPECT_EQ(main->HistPos, 1);
}

TEST_F(MainFrameTest, FrameThatFailsWhileShownIsReportedAndShownAllTheSame) {
  main->InitFrame(36);
  main->frame(36)->failShow = true;
  go(36);
  ASSERT_EQ(test::TestDialogs().texts(), QStringList{"Нет связи с базой данных"});
  ASSERT_EQ(main->CurrentFrame, main->frame(36));
  EXPECT_TRUE(main->frame(36)->isVisible());
  EXPECT_FALSE(main->frame(21)->isVisible());
  EXPECT_EQ(history(), (std::vector<int>{21, 36}));
}

TEST_F(MainFrameTest, AppendOnNewRecordOnlyForFormsBeingShownNow) {
  go(46, 1);
  EXPECT_EQ(main->frame(46)->clicks, QStringList{"AppendBtn"});
  go(46, 1);  // already shown: nothing
  EXPECT_EQ(main->frame(46)->clicks, QStringList{"AppendBtn"});
  go(36, 1);  // a list: nothing
  EXPECT_TRUE(main->frame(36)->clicks.isEmpty());
}

// Counts the presses of one key that reach a widget.
class PressCounter : public QObject {
 public:
  PressCounter(QWidget* widget, int key) : key_(key) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key_) ++presses;
    return false;
  }
  int presses = 0;

 private:
  int key_;
};

TEST_F(MainFrameTest, KeyboardCommands) {
  KeyPreview preview(&window, [this](QObject* s, int k, Qt::KeyboardModifiers m) { return main->FormKeyDown(s, k, m, &window); });
  struct Case {
    int code;
    int key;
    Qt::KeyboardModifiers mods;
    const char* button;  // the button the command clicks, or nullptr for none
    bool enabled = true;
    // The focused editor gets the key as well; only Ctrl+Delete (it would cut a word after
    // "Нет"), Ctrl+Insert (it would copy over the user's clipboard) and Shift+Insert (it would
    // paste beside the picker) are kept from it.
    bool reaches = true;
  } cases[] = {
      {46, Qt::Key_Insert, Qt::NoModifier, "SymbolBtn"},
      {46, Qt::Key_Insert, Qt::ShiftModifier, "SymbolBtn", true, false},
      {46, Qt::Key_Insert, Qt::ShiftModifier, "SymbolBtn", false, false},
      {46, Qt::Key_Insert, Qt::ControlModifier, "AppendBtn", true, false},
      {46, Qt::Key_Delete, Qt::ControlModifier, "DelBtn", true, false},
      {46, Qt::Key_Delete, Qt::ControlModifier, "DelBtn", false, false},
      {46, Qt::Key_S, Qt::ControlModifier, "SaveBtn"},
      {46, Qt::Key_S, Qt::ControlModifier, "SaveBtn", false},  // disabled: not clicked
      {46, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
      {46, Qt::Key_Escape, Qt::ShiftModifier, "CancelBtn"},
      {46, Qt::Key_Escape, Qt::NoModifier, "CancelBtn", false},
      {36, Qt::Key_Insert, Qt::ControlModifier, "AppendBtn", true, false},
      {36, Qt::Key_Delete, Qt::ControlModifier, "DelBtn", true, false},
      {36, Qt::Key_Insert, Qt::NoModifier, nullptr},
      {36, Qt::Key_Insert, Qt::ShiftModifier, nullptr},  // a list has no picker: the key pastes
      {36, Qt::Key_S, Qt::ControlModifier, nullptr},
      {36, Qt::Key_Escape, Qt::NoModifier, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("code %1 key %2 mods %3 enabled %4").arg(c.code).arg(c.key).arg(int(c.mods)).arg(c.enabled).toStdString());
    go(c.code);
    TestFrame* f = main->frame(c.code);
    f->clicks.clear();
    if (c.button) f->setEnabledButton(c.button, c.enabled);
    f->editor->setFocus();
    PressCounter reached(f->editor, c.key);
    QTest::keyClick(f->editor, Qt::Key(c.key), c.mods);
    if (c.button && c.enabled) EXPECT_EQ(f->clicks, QStringList{c.button});
    else EXPECT_TRUE(f->clicks.isEmpty()) << f->clicks.join(",").toStdString();
    EXPECT_EQ(reached.presses, c.reaches ? 1 : 0);
    if (c.button) f->setEnabledButton(c.button, true);
  }

  // Ctrl+Left and Ctrl+Right click Back and Forward, and the editor gets them too: while the
  // button is disabled they move its caret by a word.
  go(36), go(46);
  struct Move {
    int code;
    int key;
    const char* button;
    bool enabled;
    int caret;  // in "abc def", after the key from the end (Left) or the start (Right); -1: left
    int shown;
  } moves[] = {
      {46, Qt::Key_Left, "BackButton", false, 4, 46},
      {46, Qt::Key_Left, "BackButton", true, -1, 36},
      {36, Qt::Key_Right, "ForwardButton", false, 4, 36},
      {36, Qt::Key_Right, "ForwardButton", true, -1, 46},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(QString("%1 %2 enabled %3").arg(m.code).arg(QLatin1String(m.button)).arg(m.enabled).toStdString());
    ASSERT_EQ(main->CurrentFrame->FrameIndex, m.code);
    TestFrame* f = main->frame(m.code);
    f->findChild<QAbstractButton*>(QLatin1String(m.button))->setEnabled(m.enabled);
    f->editor->setFocus();
    f->editor->setText("abc def");
    f->editor->setCursorPosition(m.key == Qt::Key_Left ? 7 : 0);
    test::Press(f->editor, Qt::Key(m.key), Qt::ControlModifier);
    EXPECT_EQ(main->CurrentFrame->FrameIndex, m.shown);
    if (m.caret >= 0) EXPECT_EQ(f->editor->cursorPosition(), m.caret);
  }
  auto* form = main->frame(46);

  // A typed letter reaches the editor.
  form->editor->setFocus();
  form->editor->clear();
  test::Type(form->editor, "ab");
  EXPECT_EQ(form->editor->text(), "ab");

  // Presses that follow each other without a release (sent by code) each count once.
  form->clicks.clear();
  for (int i = 0; i < 2; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(form->editor, &press);
  }
  EXPECT_EQ(form->clicks, (QStringList{"SymbolBtn", "SymbolBtn"}));

  // No key commands for a frame that does not want them.
  form->NeedKeyPriview = false;
  form->clicks.clear();
  QTest::keyClick(form->editor, Qt::Key_Insert);
  EXPECT_TRUE(form->clicks.isEmpty());
}
