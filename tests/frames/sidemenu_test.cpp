// Side-menu groups in a left panel as the main frame stacks them, driven with the mouse under
// the offscreen platform. Frame switches reach a test object set as the switch target.
#include <gtest/gtest.h>

#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "common/vars.h"
#include "controls/aweblabel.h"
#include "frames/basebuttonframe.h"
#include "frames/frameevents.h"
#include "frames/frameswitch.h"

namespace kelpo {
namespace {

// Records the frame switches posted to it, as (code, LParam).
class SwitchTarget : public QObject {
 public:
  // Only frame-switch messages are taken; every other event goes to QObject::event.
  bool event(QEvent* e) override {
    if (int(e->type()) != kFrameSwitchMessage) return QObject::event(e);
    auto* message = static_cast<FrameSwitchEvent*>(e);
    // WParam carries the list's code and LParam the extra value, so PostFrameSwitch(46, 1) is
    // stored as {46, 1}.
    posted.push_back({message->WParam, message->LParam});
    return true;
  }
  std::vector<std::pair<int, int>> posted;
};

// A section menu as this edition's menus make them: its list label posts the list's code and
// leaves FrameSwitchPending alone.
class SectionMenu : public TBaseButtonFrame {
 public:
  SectionMenu(QWidget* owner, int listCode) : TBaseButtonFrame(owner), code(listCode) {}
  // Posts its own code with LParam 0 and does not change FrameSwitchPending, unlike the base
  // group's list label.
  void TableLabelSelect(QObject*) override { PostFrameSwitch(code, 0); }
  int code;
};

using Posts = std::vector<std::pair<int, int>>;

class SideMenuTest : public ::testing::Test {
 protected:
  SideMenuTest() {
    // Clears FrameSwitchPending and other globals that earlier tests may have left set.
    ResetGlobalState();
    SetFrameSwitchTarget(&target);
    // A panel 150 wide with 1-pixel margins gives each group a width of 148.
    panel.resize(150, 600);
    auto* stack = new QVBoxLayout(&panel);
    stack->setContentsMargins(1, 1, 1, 1);
    stack->setSpacing(0);
    base = new TBaseButtonFrame(&panel);
    files = new SectionMenu(&panel, 36);
    cards = new SectionMenu(&panel, 49);
    // The groups stack as base, files, cards. Folded at 35 each, files starts at y 36 and cards at
    // y 71.
    for (TButFrame* group : groups()) stack->addWidget(group);
    // The stretch keeps the groups at their own heights at the top instead of spreading them over
    // 600 pixels.
    stack->addStretch();
    panel.show();
    // Lets the layout apply its geometry before any test reads positions.
    QCoreApplication::processEvents();
  }
  ~SideMenuTest() override {
    // Cleared here because the target member is destroyed after this body runs.
    SetFrameSwitchTarget(nullptr);
    ResetGlobalState();
  }

  std::vector<TBaseButtonFrame*> groups() const { return {base, files, cards}; }
  std::vector<int> states() const {
    std::vector<int> s;
    // State is 0 for a folded group and 1 for an unfolded one.
    for (TButFrame* g : groups()) s.push_back(g->State);
    return s;
  }
  void click(TButFrame* group) {
    QTest::mouseClick(group->Button, Qt::LeftButton);
    // Activating the layout right away moves the groups below to match the new height.
    panel.layout()->activate();
  }
  // What reached the target once the posted events are delivered.
  Posts delivered() {
    // Switches are posted events, so they reach the target only when events are processed. The
    // list is cleared so that each call reports only new switches.
    QCoreApplication::processEvents();
    Posts p = target.posted;
    target.posted.clear();
    return p;
  }
  static int unfoldedHeight(TBaseButtonFrame* g) {
    // The unfolded height runs to the lower edge of ReportLabel (bottom() + 1) plus a 10-pixel
    // margin.
    return g->ReportLabel->geometry().bottom() + 1 + 10;
  }

  SwitchTarget target;
  QWidget panel;
  TBaseButtonFrame* base;
  SectionMenu* files;
  SectionMenu* cards;
};

TEST_F(SideMenuTest, FoldedGroupShowsOnlyItsButton) {
  for (TButFrame* g : groups()) {
    EXPECT_EQ(g->State, 0);
    // 35 is the 25-pixel button plus 5 pixels above and below it.
    EXPECT_EQ(g->height(), 35);
    EXPECT_EQ(g->Button->geometry(), QRect(5, 5, g->width() - 10, 25));
    EXPECT_EQ(g->Button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(g->Panel->geometry(), g->rect());
  }
  EXPECT_EQ(files->width(), 148);
  EXPECT_EQ(files->y(), 1 + 35);
  EXPECT_EQ(cards->y(), 1 + 70);
}

TEST_F(SideMenuTest, ButtonUnfoldsOneGroupAtATimeAndMovesTheGroupsBelow) {
  click(files);
  EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(files->height(), unfoldedHeight(files));
  // cards sits below the 1-pixel margin, the folded base group and the unfolded files group.
  EXPECT_EQ(cards->y(), 1 + 35 + files->height());
  EXPECT_TRUE(files->ReportLabel->isVisibleTo(&panel));

  click(cards);
  EXPECT_EQ(states(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(files->height(), 35);
  EXPECT_EQ(cards->y(), 1 + 70);
  EXPECT_EQ(cards->height(), unfoldedHeight(cards));
}

TEST_F(SideMenuTest, GroupButtonOpensTheSectionListAfterTheClickHasReturned) {
  // FormLabel is selected first so the test can see the selection move to TableLabel.
  files->FormLabel->SetSelected(true);
  QTest::mouseClick(files->Button, Qt::LeftButton);
  EXPECT_TRUE(target.posted.empty()) << "a switch is posted, never carried out inside the click";
  EXPECT_EQ(delivered(), (Posts{{36, 0}}));
  EXPECT_TRUE(files->TableLabel->Selected());
  EXPECT_FALSE(files->FormLabel->Selected());

  // The unfolded group's button folds nothing and opens the list again.
  click(files);
  EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(delivered(), (Posts{{36, 0}}));
}

TEST_F(SideMenuTest, PendingSwitchLetsTheButtonOnlyUnfold) {
  // While a switch is pending, a group button only unfolds and posts nothing.
  FrameSwitchPending = true;
  click(files);
  click(base);
  // A second click on an unfolded group keeps it unfolded.
  click(base);
  EXPECT_EQ(states(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(delivered(), Posts{});
  EXPECT_FALSE(files->TableLabel->Selected());
  EXPECT_TRUE(FrameSwitchPending);

  // The base group's "Список" ends the wait; from then on a group button opens its list.
  QTest::mouseClick(base->TableLabel, Qt::LeftButton);
  EXPECT_FALSE(FrameSwitchPending);
  click(cards);
  EXPECT_EQ(delivered(), (Posts{{49, 0}}));
}

TEST_F(SideMenuTest, StandardLabels) {
  struct Row {
    const char* name;
    QString caption, hint;
    int top;
    bool selectable;
  };
  // Labels stand 20 pixels apart, starting at 35, just below the button.
  const Row rows[] = {
      {"TableLabel", "Список", "Показать список", 35, true},
      {"FormLabel", "Карточка", "Показать карточку", 55, true},
      {"FilterLabel", "Фильтр", "Открыть фильтр", 75, false},
      {"FindLabel", "Поиск Ctrl+F", "Открыть окно поиска", 95, false},
      {"StatLabel", "Статистика", "Показать статистику", 115, true},
      {"ReportLabel", "Отчёты", "Показать отчёты", 135, true},
  };
  // The group is unfolded so its labels can be clicked.
  base->ExpandOn();
  panel.layout()->activate();
  base->TableLabel->SetSelected(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* label = base->findChild<TaWebLabel*>(row.name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), row.caption);
    EXPECT_EQ(label->toolTip(), row.hint);
    EXPECT_EQ(label->pos(), QPoint(10, row.top));
    EXPECT_TRUE(label->Transparent());
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);

    TaWebLabel* before = nullptr;
    for (TaWebLabel* l : base->findChildren<TaWebLabel*>())
      if (l->Selected()) before = l;
    // The flag is set again before each click, so every row shows whether that label's handler
    // clears it.
    FrameSwitchPending = true;
    QTest::mouseClick(label, Qt::LeftButton);
    // The selectable labels' handlers end a pending switch; the other two have none here.
    EXPECT_EQ(FrameSwitchPending, !row.selectable);
    EXPECT_EQ(label->Selected(), row.selectable);
    if (!row.selectable) EXPECT_TRUE(before->Selected());
  }
  // None of the base group's label clicks post a switch.
  EXPECT_EQ(delivered(), Posts{});
}

TEST_F(SideMenuTest, EachGroupKeepsItsOwnSelectedLabel) {
  click(files);
  QTest::mouseClick(files->FormLabel, Qt::LeftButton);
  click(cards);
  QTest::mouseClick(cards->StatLabel, Qt::LeftButton);
  EXPECT_TRUE(files->FormLabel->Selected());
  EXPECT_FALSE(files->TableLabel->Selected());
  EXPECT_TRUE(cards->StatLabel->Selected());
  EXPECT_FALSE(cards->TableLabel->Selected());
}

TEST_F(SideMenuTest, UnfoldedHeightCountsHiddenLabelsWhereTheyLie) {
  // Hidden labels still count toward the height from where they stand.
  base->StatLabel->hide();
  base->ReportLabel->hide();
  base->ExpandOn();
  EXPECT_EQ(base->height(), unfoldedHeight(base));
  // A menu that hides labels moves them to the top edge, where they add nothing.
  base->StatLabel->move(10, 0);
  base->ReportLabel->move(10, 0);
  base->ExpandOn();
  EXPECT_EQ(base->height(), base->FindLabel->geometry().bottom() + 1 + 10);
  base->ExpandOff();
  EXPECT_EQ(base->State, 0);
  EXPECT_EQ(base->height(), 35);
}

TEST(FrameSwitch, PostsInOrderToTheTargetWhileItLives) {
  ResetGlobalState();
  // With no target set, PostFrameSwitch posts nothing and returns false.
  EXPECT_FALSE(PostFrameSwitch(21)) << "no main frame yet";
  QCoreApplication::processEvents();

  auto* target = new SwitchTarget;
  SetFrameSwitchTarget(target);
  EXPECT_EQ(FrameSwitchTarget(), target);
  EXPECT_TRUE(PostFrameSwitch(36));
  EXPECT_TRUE(PostFrameSwitch(46, 1));
  EXPECT_TRUE(PostFrameSwitch(49));
  EXPECT_TRUE(target->posted.empty());
  QCoreApplication::processEvents();
  // Switches arrive in the order they were posted, and LParam defaults to 0.
  EXPECT_EQ(target->posted, (Posts{{36, 0}, {46, 1}, {49, 0}}));

  PostFrameSwitch(50);
  // Qt drops posted events for a deleted object, and the target pointer becomes null by itself.
  delete target;  // the pending switch goes with it
  EXPECT_EQ(FrameSwitchTarget(), nullptr);
  EXPECT_FALSE(PostFrameSwitch(21));
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace kelpo
