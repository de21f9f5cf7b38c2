// A file that does not open ends the program after the message, without the close question.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "app/mainform.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"

using namespace kelpo;

TEST(OpeningFailure, EndsTheProgramWithoutTheCloseQuestion) {
  test::TempProgramFolder folder;
  folder.write("empty.fdb", "");
  TKelpoDM dm;  // with its own way of ending the program
  KelpoDM = &dm;
  BaseDM = &dm;
  {
    TMainForm form;
    MainForm = &form;
    form.show();
    EXPECT_FALSE(dm.OpenLocalBase(folder.path("empty.fdb")));
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });  // a safety net only
    EXPECT_EQ(QCoreApplication::exec(), 1);
    MainForm = nullptr;
  }
  EXPECT_EQ(test::TestDialogs().texts(),
            QStringList{"Ошибка открытия БД!\nВозможно неверный логин или пароль!\nФайл не является базой данных."});
  KelpoDM = nullptr;
  BaseDM = nullptr;
}
