// The main window: its menu, the close question, the options item, the shared components.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <stdexcept>

#include "app/kelpomainframeu.h"
#include "app/mainform.h"
#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/progresspanel.h"
#include "spelling/spellchecker.h"
#include "controls/waitguard.h"
#include "frames/basepanelframe.h"
#include "frames/frameswitch.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"

using namespace kelpo;

namespace {

// Each test gets a fresh, shown main window that is also set as the global MainForm, so code
// reaching the window through that global finds this one.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TMainForm>();
    MainForm = form.get();
    form->show();
    // Runs the queued events so the start page posted at construction is current before any check
    // on CurrentFrame.
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // The window is destroyed before the global is cleared, so the global never names a freed
    // object.
    form.reset();
    MainForm = nullptr;
  }
  // Declared before form, so the folder outlives the window during destruction.
  test::TempProgramFolder folder;
  std::unique_ptr<TMainForm> form;
};

// Closes the next modal dialog that opens, once it is up.
void rejectNextDialog() {
  // trigger() blocks in the dialog's modal loop, so this timer fires inside that loop; if no modal
  // dialog is active by then, nothing is rejected.
  QTimer::singleShot(50, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
}

}  // namespace

TEST_F(MainFormTest, MenuAndSharedComponents) {
  EXPECT_EQ(form->N1->text(), "Выход");
  EXPECT_EQ(form->N6->text(), "Создать / открыть файл");
  EXPECT_EQ(form->N2->text(), "Настройка");
  EXPECT_EQ(form->N3->text(), "Справка");
  EXPECT_EQ(form->N4->text(), "О программе");
  EXPECT_FALSE(form->N5->isVisible());
  // The globals must name the form's own members, not copies.
  EXPECT_EQ(MainFrame, form->KelpoMainFrame);
  EXPECT_EQ(&AppWaitSplash(), &form->WaitSplash);
  EXPECT_EQ(form->WaitSplash.CenterForm(), form.get());
  EXPECT_EQ(SpellChecker(), form->SpellChecker);
  EXPECT_EQ(form->findChild<TProgressPanel*>("Splash"), form->Splash);
  // The main frame fills the client area and shows the start page.
  EXPECT_EQ(form->KelpoMainFrame->geometry(), form->centralWidget()->rect());
  ASSERT_NE(form->KelpoMainFrame->CurrentFrame, nullptr);
  // 21 is the start page code.
  EXPECT_EQ(form->KelpoMainFrame->CurrentFrame->FrameIndex, 21);
}

TEST_F(MainFormTest, CloseAsksAndNoKeepsEverything) {
  TBaseFrame* page = form->KelpoMainFrame->CurrentFrame;
  test::TestDialogs().answer(mbNo);
  // With the answer No, close() returns false after asking exactly once, and the current frame and
  // MainFrame stay as they were.
  EXPECT_FALSE(form->close());
  EXPECT_EQ(test::TestDialogs().texts(), QStringList{"Завершить программу?"});
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->KelpoMainFrame->CurrentFrame, page);
  EXPECT_EQ(MainFrame, form->KelpoMainFrame);

  test::TestDialogs().answer(mbYes);
  EXPECT_TRUE(form->close());
  // A completed close clears the global MainFrame.
  EXPECT_EQ(MainFrame, nullptr);
}

// A form whose record cannot be stored yet (the post fails while refuse is set).
class RefusingFrame : public TBasePanelFrame {
 public:
  using TBasePanelFrame::TBasePanelFrame;
  // Each exit attempt is counted; while refuse is set it throws, as a post of a too-long field
  // does.
  void ExitFrame() override {
    ++exits;
    if (refuse) throw std::runtime_error("Строка слишком длинна для поля");
  }
  bool refuse = true;
  int exits = 0;
};

TEST_F(MainFormTest, CloseKeepsTheWindowWhileTheRecordCannotBeStored) {
  TKelpoMainFrame* main = form->KelpoMainFrame;
  auto* frame = new RefusingFrame(main);
  frame->FrameIndex = 46;
  // Placed in slot 46 so that the posted switch to code 46 shows this frame.
  main->Frames[46] = frame;
  PostFrameSwitch(46, 0);
  QCoreApplication::processEvents();
  ASSERT_EQ(main->CurrentFrame, frame);

  test::TestDialogs().answer(mbYes);
  EXPECT_FALSE(form->close());
  // The exception text from ExitFrame is shown as a second dialog after the Yes, and the window
  // stays open.
  EXPECT_EQ(test::TestDialogs().texts(), (QStringList{"Завершить программу?", "Строка слишком длинна для поля"}));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(MainFrame, main);
  EXPECT_EQ(main->CurrentFrame, frame);

  frame->refuse = false;
  test::TestDialogs().answer(mbYes);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(MainFrame, nullptr);
  // Once ExitFrame succeeds, the close clears both the global and the form's own pointer.
  EXPECT_EQ(form->KelpoMainFrame, nullptr);
}

TEST_F(MainFormTest, CloseWaitsForALongOperationToEnd) {
  {
    // While the guard lives, close() is refused silently, with no question shown; it proceeds once
    // the scope ends.
    WaitGuard busy(AppWaitSplash());  // as a report being made waits for its interpreter
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(test::TestDialogs().shown.empty());
    EXPECT_EQ(MainFrame, form->KelpoMainFrame);
  }
  test::TestDialogs().answer(mbYes);
  EXPECT_TRUE(form->close());
}

TEST_F(MainFormTest, SettingsItemLeavesThePendingSwitchAlone) {
  FrameSwitchPending = false;
  rejectNextDialog();
  // Rejecting the settings dialog must leave the pending flag false.
  form->N2->trigger();
  EXPECT_FALSE(FrameSwitchPending);

  // Unlike the settings item, this item posts a switch and so sets the flag.
  form->N6->trigger();  // posts the start page
  EXPECT_TRUE(FrameSwitchPending);
}

TEST_F(MainFormTest, SpellCheckingFollowsTheSwitch) {
  form->SwitchSpellChecking(true);
  EXPECT_TRUE(form->SpellChecker->CheckAsYouType());
  form->SwitchSpellChecking(false);
  EXPECT_FALSE(form->SpellChecker->CheckAsYouType());
}
