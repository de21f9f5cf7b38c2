// The side menus' "Отчёты" links open this edition's report frame with the list of their kind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableWidget>
#include <QToolButton>

#include "app/kelpomainframeu.h"
#include "catalogue/reportunit.h"
#include "common/vars.h"
#include "controls/aweblabel.h"
#include "frames/basebuttonframe.h"
#include "data/kelpodmod.h"
#include "mainframefixture.h"

using namespace kelpo;

using ReportSwitchTest = test::MainFrameTest;

TEST_F(ReportSwitchTest, ReportsCodeShowsThisEditionsListOfTheChosenKind) {
  ReportType = 1;
  SwitchTo(16);
  auto* reports = qobject_cast<TReportFrame*>(main->CurrentFrame);
  ASSERT_NE(reports, nullptr);
  EXPECT_TRUE(reports->Kelpo);
  ASSERT_EQ(reports->cxGrid1->rowCount(), int(KelpoDM->DeloRep.size()));
  EXPECT_EQ(reports->cxGrid1->item(0, 0)->text(), KelpoDM->DeloRep.front().NAME);

  // Code 16 is shown again when asked for again, so that a changed kind takes effect.
  ReportType = 2;
  SwitchTo(16);
  EXPECT_EQ(main->CurrentFrame, reports);
  ASSERT_EQ(reports->cxGrid1->rowCount(), int(KelpoDM->KatalogRep.size()));
  EXPECT_EQ(reports->cxGrid1->item(0, 0)->text(), KelpoDM->KatalogRep.front().NAME);
}

// Каталог → Отчёты, Опись дел → Список, Опись дел → Отчёты, then Back and Forward: each
// report entry of the history comes back with its own list and its own side-menu label.
TEST_F(ReportSwitchTest, BackAndForwardBringBackTheReportListOfEachEntry) {
  auto* files = main->KelpoDeloMenu1;
  auto* cards = main->KelpoDoc2Menu1;
  auto choose = [this](TBaseButtonFrame* menu, TaWebLabel* label) {
    menu->ExpandOffAll();
    menu->ExpandOn();
    Press(label);
  };
  choose(cards, cards->ReportLabel);
  auto* reports = qobject_cast<TReportFrame*>(main->CurrentFrame);
  ASSERT_NE(reports, nullptr);
  choose(files, files->TableLabel);
  choose(files, files->ReportLabel);
  ASSERT_EQ(main->HistList, (std::vector<int>{21, 16, 36, 16}));

  struct Step {
    int delta;  // -1 Back, +1 Forward
    int code;
    TBaseButtonFrame* menu;  // the side menu unfolded after the step, with its label selected
    TaWebLabel* label;
    const std::vector<TReportItem>* list;
  } steps[] = {
      {-1, 36, files, files->TableLabel, nullptr},
      {-1, 16, cards, cards->ReportLabel, &KelpoDM->KatalogRep},
      {+1, 36, files, files->TableLabel, nullptr},
      {+1, 16, files, files->ReportLabel, &KelpoDM->DeloRep},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.delta);
    qobject_cast<TBasePanelFrame*>(main->CurrentFrame)->findChild<QToolButton*>(s.delta < 0 ? "BackButton" : "ForwardButton")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(main->CurrentFrame->FrameIndex, s.code);
    EXPECT_TRUE(s.label->Selected());
    EXPECT_EQ(s.menu->State, 1);
    if (!s.list) continue;
    ASSERT_EQ(reports->cxGrid1->rowCount(), int(s.list->size()));
    EXPECT_EQ(reports->cxGrid1->item(0, 0)->text(), s.list->front().NAME);
  }
  EXPECT_EQ(main->HistList, (std::vector<int>{21, 16, 36, 16}));
}

// The report frame asked for again with the other kind keeps one history entry, which takes
// the new kind: Back and Forward over it show the list chosen last.
TEST_F(ReportSwitchTest, ReportsShownAgainGiveTheirEntryTheNewKind) {
  ReportType = 1;
  SwitchTo(36);
  SwitchTo(16);
  ReportType = 2;
  SwitchTo(16);
  ASSERT_EQ(main->HistList, (std::vector<int>{21, 36, 16}));
  auto* reports = qobject_cast<TReportFrame*>(main->CurrentFrame);
  reports->BackButton->click();
  QCoreApplication::processEvents();
  reports->ForwardButton->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(ReportType, 2);
  EXPECT_EQ(reports->cxGrid1->item(0, 0)->text(), KelpoDM->KatalogRep.front().NAME);
  EXPECT_TRUE(main->KelpoDoc2Menu1->ReportLabel->Selected());
}
