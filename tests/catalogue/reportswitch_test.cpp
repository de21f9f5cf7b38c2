// The side menus' "Отчёты" links open this edition's report frame with the list of their kind.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "app/kelpomainframeu.h"
#include "catalogue/reportunit.h"
#include "common/vars.h"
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
