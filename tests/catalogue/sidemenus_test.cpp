// The three side menus of the main frame as the user meets them: folding and the frame codes
// their links ask for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>
#include <QTest>

#include "app/kelpomainframeu.h"
#include "catalogue/kelpodelomenu.h"
#include "catalogue/kelpodoc1menu.h"
#include "catalogue/kelpodoc2menu.h"
#include "catalogue/mainframefixture.h"
#include "common/vars.h"
#include "controls/aweblabel.h"
#include "support/scriptedfiledialogs.h"

using namespace kelpo;

namespace {

// Starts every test on frame code 37, with the left panel shown and the record of posted switches
// emptied.
class CatalogueMenuTest : public test::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    SwitchTo(37);  // a frame with the left panel, so the menus show
    // SetUp's own switch is dropped, so each test sees only the codes and lParams it causes.
    switches.codes.clear();
    switches.lParams.clear();
  }
  // Menus in top-to-bottom order: files, documents, catalogue.
  std::vector<TBaseButtonFrame*> menus() const { return {main->KelpoDeloMenu1, main->KelpoDoc1Menu1, main->KelpoDoc2Menu1}; }
  // Each visible link becomes "y caption objectName", with " (off)" added when disabled. The list
  // is sorted as text, so "110 …" comes before "50 …".
  static QStringList shownLabels(TBaseButtonFrame* menu) {
    QStringList shown;
    for (TaWebLabel* label : menu->Panel->findChildren<TaWebLabel*>())
      if (label->isVisible()) shown << QStringLiteral("%1 %2 %3%4").arg(label->y()).arg(label->Caption(),
                                                                          label->objectName(),
                                                                          label->isEnabled() ? "" : " (off)");
    shown.sort();
    return shown;
  }
};

TEST_F(CatalogueMenuTest, MenusStandFoldedInOrderWithTheirLinks) {
  const auto all = menus();
  ASSERT_TRUE(main->LeftPanel->isVisible());
  EXPECT_EQ(all[0]->Button->text(), "Опись дел");
  EXPECT_EQ(all[1]->Button->text(), "Документы");
  EXPECT_EQ(all[2]->Button->text(), "Каталог");
  int top = -1;
  for (TBaseButtonFrame* menu : all) {
    EXPECT_EQ(menu->parentWidget(), main->LeftPanel);
    // Each menu must stand lower than the one before it.
    EXPECT_GT(menu->y(), top);
    top = menu->y();
    // Folded, every menu is 50 by 147.
    EXPECT_EQ(menu->height(), 50);
    EXPECT_EQ(menu->width(), 147);
    EXPECT_EQ(menu->Button->font().family(), "Times New Roman");
  }
  all[2]->Button->click();  // unfolds the menu so that its links count as shown
  // Links sit 20 pixels apart from y 50. The documents menu has only its list and card links.
  EXPECT_EQ(shownLabels(all[2]), (QStringList{"110 Экспорт файлов FilterLabel", "50 Список TableLabel",
                                              "70 Карточка FormLabel", "90 Отчёты ReportLabel"}));
  all[1]->Button->click();
  EXPECT_EQ(shownLabels(all[1]), (QStringList{"50 Список TableLabel", "70 Карточка FormLabel"}));
  all[0]->Button->click();
  EXPECT_EQ(shownLabels(all[0]), (QStringList{"110 Экспорт файлов FilterLabel", "50 Список TableLabel",
                                              "70 Карточка FormLabel", "90 Отчёты ReportLabel"}));
  EXPECT_EQ(all[0]->FilterLabel->toolTip(), "Экспорт всех файлов в делах и документах");
  // Unfolded down to the lowest link and 10 more; the hidden links add nothing.
  EXPECT_EQ(all[0]->height(), all[0]->FilterLabel->geometry().bottom() + 1 + 10);
}

TEST_F(CatalogueMenuTest, GroupButtonUnfoldsOneMenuAndOpensItsList) {
  const auto all = menus();
  // The list code each group button opens: 36 files, 47 documents, 49 catalogue.
  const int lists[] = {36, 47, 49};
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    switches.codes.clear();
    all[i]->Button->click();
    // As the click leaves them; the main frame then marks the frame it shows (still the file
    // list where the asked-for frame does not exist).
    EXPECT_EQ(all[i]->State, 1);
    // Only the clicked menu unfolds; the others stay at their folded height of 50.
    EXPECT_GT(all[i]->height(), 50);
    for (size_t j = 0; j < all.size(); ++j)
      if (j != i) EXPECT_EQ(all[j]->height(), 50);
    EXPECT_TRUE(all[i]->TableLabel->Selected());
    // The switch is posted, so it arrives only after pending events are processed.
    QCoreApplication::processEvents();
    ASSERT_FALSE(switches.codes.empty());
    EXPECT_EQ(switches.codes.front(), lists[i]);
  }
}

TEST_F(CatalogueMenuTest, GroupButtonOnlyUnfoldsWhileASwitchIsOnItsWay) {
  // With a switch already pending, the group button unfolds its menu but posts nothing and leaves
  // the flag as it was. The global is reset for the tests after.
  FrameSwitchPending = true;
  main->KelpoDoc1Menu1->Button->click();
  EXPECT_EQ(main->KelpoDoc1Menu1->State, 1);
  EXPECT_TRUE(switches.codes.empty());
  EXPECT_TRUE(FrameSwitchPending);
  FrameSwitchPending = false;
}

TEST_F(CatalogueMenuTest, LinksPostTheirFramesAndReportKinds) {
  struct Case {
    TBaseButtonFrame* menu;
    TaWebLabel* label;
    int code;
    int reportType;  // 0: left as it was
  };
  const Case cases[] = {
      {main->KelpoDeloMenu1, main->KelpoDeloMenu1->TableLabel, 36, 0},
      {main->KelpoDeloMenu1, main->KelpoDeloMenu1->FormLabel, 46, 0},
      {main->KelpoDeloMenu1, main->KelpoDeloMenu1->ReportLabel, 16, 1},
      {main->KelpoDoc1Menu1, main->KelpoDoc1Menu1->TableLabel, 47, 0},
      {main->KelpoDoc1Menu1, main->KelpoDoc1Menu1->FormLabel, 48, 0},
      {main->KelpoDoc2Menu1, main->KelpoDoc2Menu1->TableLabel, 49, 0},
      {main->KelpoDoc2Menu1, main->KelpoDoc2Menu1->FormLabel, 50, 0},
      {main->KelpoDoc2Menu1, main->KelpoDoc2Menu1->ReportLabel, 16, 2},
      // File reports again after card reports: the report frame is asked for once more.
      {main->KelpoDeloMenu1, main->KelpoDeloMenu1->ReportLabel, 16, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label->Caption().toStdString() + " " + std::to_string(c.code));
    c.menu->ExpandOn();
    QCoreApplication::processEvents();
    switches.codes.clear();
    switches.lParams.clear();
    // 9 marks "untouched". File report links set kind 1 and catalogue report links set kind 2 on
    // the press itself; other links leave 9.
    ReportType = 9;
    // Unlike group buttons, links post their code even while a switch is pending.
    FrameSwitchPending = true;
    // Press and release are separate steps: selection and report kind happen on press, and the
    // switch is posted after release.
    QTest::mousePress(c.label, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(c.label->Selected());
    EXPECT_EQ(ReportType, c.reportType ? c.reportType : 9);
    QTest::mouseRelease(c.label, Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(switches.codes, std::vector<int>{c.code});
    // Every link posts lParam 0.
    EXPECT_EQ(switches.lParams, std::vector<int>{0});
    FrameSwitchPending = false;
  }
}

TEST_F(CatalogueMenuTest, ExportLinksOfASectionWithoutPagesDoNothing) {
  // Only the files and catalogue menus have an export link. Pressing it here posts no switch and
  // opens no folder dialog.
  for (TBaseButtonFrame* menu : {main->KelpoDeloMenu1, main->KelpoDoc2Menu1}) {
    menu->ExpandOn();
    QCoreApplication::processEvents();
    Press(menu->FilterLabel);
    EXPECT_TRUE(switches.codes.empty());
  }
  EXPECT_TRUE(test::TestFileDialogs().folders.isEmpty()) << "no folder dialog without pages";
}

}  // namespace
