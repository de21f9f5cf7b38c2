// The fond filter window of the full system: one tab per archive of the server database, the
// fonds of each archive, and the choice stored per archive in the server's TEMPFONDS.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <functional>

#include "catalogue/fondselectform.h"
#include "support/serverdatabase.h"

namespace kelpo {
namespace {

class FondFilterServerTest : public test::ServerDatabaseTest {
 protected:
  void SetUp() override {
    ServerDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    Exec("insert into ARCHIVES (ID, SHORTNAME) values (1, 'ГАРФ')");
    Exec("insert into ARCHIVES (ID, SHORTNAME) values (2, 'РГАДА')");
    Exec("insert into ARCHIVES (ID, SHORTNAME) values (3, 'ЦГА')");
    // Archive 1: fond 5 twice and a fond of personal origin; a copy (KOP 1) and fond 0 do not
    // count. Archive 2: fond 7.
    card(1, 5, 0);
    card(1, 5, 0);
    card(1, 3, 1);
    card(1, 9, 0, 1);
    card(1, 0, 0);
    card(2, 7, 0);
  }
  void card(int ida, int fnom, int userim, int kop = 0) {
    Exec(QStringLiteral("insert into KATALOG (GUID, IDA, FNOM, USERIM, KOP) values (gen_uuid(), %1, %2, %3, %4)")
             .arg(ida).arg(fnom).arg(userim).arg(kop));
  }
  // Opens the window as the card list does; work runs on it while it is shown.
  QString choose(const std::function<void(TFondSelectForm&)>& work) {
    TFondSelectForm form(nullptr);
    form.FStr = "Все";
    QTimer::singleShot(0, [&] { work(form); if (form.isVisible()) form.reject(); });
    form.exec();
    return form.FStr;
  }
  static QStringList items(TFondSelectForm& form, bool tickedOnly = false) {
    QStringList texts;
    for (int i = 0; i < form.CheckList->count(); ++i)
      if (!tickedOnly || form.CheckList->item(i)->checkState() == Qt::Checked) texts << form.CheckList->item(i)->text();
    return texts;
  }
};

TEST_F(FondFilterServerTest, ArchivesOfTheListAreTabsWithTheirOwnFonds) {
  ArchiveIDs = "2, 1";
  choose([](TFondSelectForm& form) {
    EXPECT_TRUE(form.TabControl->isVisibleTo(&form));
    ASSERT_EQ(form.TabControl->count(), 2);
    EXPECT_EQ(form.TabControl->tabText(0), "ГАРФ");
    EXPECT_EQ(form.TabControl->tabText(1), "РГАДА");
    EXPECT_EQ(items(form), (QStringList{"Ф.5 (2)", "P-III (1)"}));
    form.TabControl->setCurrentIndex(1);
    EXPECT_EQ(items(form), (QStringList{"Ф.7 (1)"}));
  });
  ArchiveIDs.clear();  // every archive
  choose([](TFondSelectForm& form) { EXPECT_EQ(form.TabControl->count(), 3); });
}

TEST_F(FondFilterServerTest, ChoiceIsStoredWithItsArchiveAndReadBack) {
  ArchiveIDs = "1,2";
  const QString caption = choose([](TFondSelectForm& form) {
    form.CheckList->item(1)->setCheckState(Qt::Checked);  // P-III of archive 1
    form.TabControl->setCurrentIndex(1);
    form.CheckList->item(0)->setCheckState(Qt::Checked);  // fond 7 of archive 2
    form.cxButton1->click();
  });
  EXPECT_EQ(caption, "ГАРФ: P-III (1); РГАДА: Ф.7 (1); ");
  EXPECT_EQ(Scalar("select list(IDA||'/'||FNOM||'/'||USERIM, ' ') from (select * from TEMPFONDS order by 1)"),
            "1/3/1 2/7/0");

  choose([](TFondSelectForm& form) {
    EXPECT_EQ(items(form, true), (QStringList{"P-III (1)"}));
    form.TabControl->setCurrentIndex(1);
    EXPECT_EQ(items(form, true), (QStringList{"Ф.7 (1)"}));
    form.cxButton2->click();
  });
  EXPECT_EQ(Scalar("select count(*) from TEMPFONDS"), "2") << "Отмена writes nothing";
}

}  // namespace
}  // namespace kelpo
