// Every built screen at the main window's default size, with data as an archivist types it:
// no caption, button, header, status line or date and count cell is cut in the fonts used here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QPushButton>
#include <QTimer>

#include "app/kelpoabout.h"
#include "app/kelpomainframeu.h"
#include "app/kelpooptionsform.h"
#include "catalogue/fondselectform.h"
#include "catalogue/kelpodelotableframe.h"
#include "catalogue/kelpodoc2table.h"
#include "catalogue/mainframefixture.h"
#include "catalogue/reportunit.h"
#include "catalogue/textfit.h"
#include "common/vars.h"
#include "frames/basebuttonframe.h"
#include "frames/frameswitch.h"
#include "frames/gridview.h"

using namespace kelpo;

namespace {

// Each screen is tried in the font the program asks for as this machine renders it, and in a
// wider one in its place, as another installation may have.
class ScreenTextsTest : public test::MainFrameTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (*GetParam()) QFont::insertSubstitution(QStringLiteral("Arial"), QString::fromLatin1(GetParam()));
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    // The inside of the main window at its default size, under its menu bar.
    window_->resize(1148, 720);
    main->setGeometry(window_->rect());
    // Files and cards with the widest values of their columns; a list of a million files has
    // seven-digit numbers.
    for (int n = 1; n <= 3; ++n) {
      Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, DLITER, NAME, DATE1, DATE2, KOLLIST) values "
                          "(CHAR_TO_UUID('%1'), -1, %2, 'а', 'Переписка с Министерством культуры о реставрации', "
                          "'28.11.1999', '31.12.2008', 99999)")
               .arg(test::Key(n))
               .arg(n == 3 ? 1000000 : n * 1000));
      Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, USERIM, ONOM, DNOM, DLITER, NAME, DATE1, DATE2) values "
                          "(CHAR_TO_UUID('%1'), 0, %2, %3, 12, 1234, 'б', 'Фотография здания городской думы', "
                          "'28.11.1999', '28.12.2008')")
               .arg(test::Key(10 + n))
               .arg(n * 1000)
               .arg(n == 3 ? 1 : 0));
    }
    // Documents of the first file, with its widest sheets and dates.
    for (int n = 1; n <= 2; ++n)
      Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, GUID_PARENT, LNOM, LISTS, NAME, DATE1, DATE2) values "
                          "(CHAR_TO_UUID('%1'), 1, CHAR_TO_UUID('%2'), %3, '-1240об.', 'Приказ по личному составу', "
                          "'28.11.1999', '31.12.2008')")
               .arg(test::Key(20 + n), test::Key(1))
               .arg(n * 1000));
    dm_->HardRefresh(&dm_->Delo);
    dm_->HardRefresh(&dm_->Docs);
  }
  void TearDown() override {
    MainFrameTest::TearDown();
    QFont::removeSubstitutions(QStringLiteral("Arial"));
  }
  // The texts the screen cuts, after it has been laid out.
  static QStringList cut(QWidget* screen) {
    // The lists fetch the rows they have room for on a zero timer, and fit their heights then.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return test::CutTexts(screen);
  }
};

TEST_P(ScreenTextsTest, MainFrameScreensShowEveryTextWhole) {
  struct Screen {
    int code;
    int reportType;
  } screens[] = {{21, 0}, {36, 0}, {46, 0}, {47, 0}, {48, 0}, {49, 0}, {50, 0}, {16, 1}, {16, 2}};
  for (const Screen& s : screens) {
    SCOPED_TRACE(QStringLiteral("code %1 kind %2").arg(s.code).arg(s.reportType).toStdString());
    if (s.reportType) ReportType = s.reportType;
    if (s.code != 21) main->KelpoDeloMenu1->ExpandOn();
    SwitchTo(s.code);
    ASSERT_EQ(main->CurrentFrame->FrameIndex, s.code);
    EXPECT_EQ(cut(main).join("\n").toStdString(), "");
  }
}

TEST_P(ScreenTextsTest, SideMenusShowEveryLabelWhole) {
  SwitchTo(36);
  for (TBaseButtonFrame* menu : {main->KelpoDeloMenu1, main->KelpoDoc1Menu1, main->KelpoDoc2Menu1}) {
    SCOPED_TRACE(menu->objectName().toStdString());
    menu->ExpandOffAll();
    menu->ExpandOn();
    EXPECT_EQ(cut(main->LeftPanel).join("\n").toStdString(), "");
  }
}

TEST_P(ScreenTextsTest, WindowsShowEveryTextWhole) {
  TKelpoOptionsForm options(window_.get(), {});
  options.show();
  EXPECT_EQ(cut(&options).join("\n").toStdString(), "");

  TKelpoAboutForm about(window_.get());
  about.show();
  EXPECT_EQ(cut(&about).join("\n").toStdString(), "");

  SwitchTo(49);
  auto* cards = qobject_cast<TKelpoDoc2Table*>(main->CurrentFrame);
  ASSERT_NE(cards, nullptr);
  QStringList fondWindow = {"not shown"};
  QTimer::singleShot(0, [&] {
    if (!FondSelectForm) return;
    fondWindow = cut(FondSelectForm);
    FondSelectForm->reject();
  });
  cards->FondSelectButton->click();
  EXPECT_EQ(fondWindow.join("\n").toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Fonts, ScreenTextsTest, ::testing::Values("", "DejaVu Sans"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return *info.param ? std::string("WideFont") : std::string("OwnFont");
                         });

}  // namespace
