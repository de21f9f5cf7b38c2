// A record form in the main window on a real job file: the keyboard commands reach its
// buttons; leaving the program while a record is being typed stores it, a record that cannot
// be stored keeps the window, and the main window goes before the data module without a crash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include "app/kelpomainframeu.h"
#include "app/mainform.h"
#include "common/vars.h"
#include "controls/adbedit.h"
#include "controls/symbolform.h"
#include "data/kelpodmod.h"
#include "frames/baseformframe.h"
#include "frames/frameswitch.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"
#include "support/testpaths.h"
#include "support/typing.h"

using namespace kelpo;

namespace {

class MainWindowFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + "Templates/kelpo10.fdb", job()));
    QFile::setPermissions(job(), QFile::permissions(job()) | QFile::WriteOwner);
    Connections[0].User = "SYSDBA";
    Connections[0].Password = "masterkey";
    dm = std::make_unique<TKelpoDM>();
    dm->EndApplication = [] { ADD_FAILURE() << "the application would have ended"; };
    ASSERT_TRUE(dm->OpenLocalBase(job()));
    KelpoDM = dm.get();
    BaseDM = dm.get();
    dm->WQuery.SetSQL("insert into KATALOG (GUID, KTYPE, DNOM, PRIM) values (GEN_UUID(), -1, 1, 'первое')");
    dm->WQuery.ExecQuery();
    dm->WQuery.Close();
    dm->Delo.Reopen();

    form = std::make_unique<TMainForm>();
    MainForm = form.get();
    form->show();
    TKelpoMainFrame* main = form->KelpoMainFrame;
    auto* frame = new TBaseFormFrame(main);
    frame->FrameIndex = 46;
    frame->SetDataSet(&dm->Delo, &dm->DSDelo);
    prim = bind(frame, "PRIM", 40);
    dnom = bind(frame, "DNOM", 70);
    main->Frames[46] = frame;
    PostFrameSwitch(46, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(main->CurrentFrame, frame);
  }
  void TearDown() override {
    form.reset();  // the main window goes first, as at the end of the program
    MainForm = nullptr;
    dm.reset();
    KelpoDM = nullptr;
    BaseDM = nullptr;
  }
  QString job() const { return folder.path("job.fdb"); }
  static TaDBEdit* bind(QWidget* frame, const char* field, int top) {
    auto* edit = new TaDBEdit(frame);
    edit->setGeometry(10, top, 200, 24);
    edit->SetDataSource(&KelpoDM->DSDelo);
    edit->SetDataField(field);
    return edit;
  }
  static void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    test::Type(edit, text);
  }
  // PRIM of the file as stored, read over a connection of its own.
  QString storedPrim() {
    db::Database database;
    database.SetDatabaseName(job());
    database.SetUserName("SYSDBA");
    database.SetPassword("masterkey");
    database.SetCharSet("UTF8");
    database.SetSqlDialect(3);
    database.Open();
    QString value;
    {
      db::Transaction tr(database, db::Transaction::ReadOptions());
      db::Query q(database, &tr);
      q.SetSQL("select PRIM from KATALOG");
      q.ExecQuery();
      value = q.Fields(0).AsString();
      q.Close();
    }
    database.Close();
    return value;
  }

  test::TempProgramFolder folder;
  std::unique_ptr<TKelpoDM> dm;
  std::unique_ptr<TMainForm> form;
  TaDBEdit* prim = nullptr;
  TaDBEdit* dnom = nullptr;
};

}  // namespace

TEST_F(MainWindowFormTest, ClosingStoresWhatIsTypedAndKeepsTheWindowWhileItCannot) {
  type(prim, "исправлено");
  type(dnom, "12б");  // the file number takes digits only
  test::TestDialogs().answer(mbYes);
  EXPECT_FALSE(form->close());
  ASSERT_EQ(test::TestDialogs().shown.size(), 2u);
  EXPECT_EQ(test::TestDialogs().shown[1].type, MsgType::Error);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(dm->Delo.State(), db::DataSetState::Edit);
  EXPECT_EQ(prim->text(), "исправлено");
  EXPECT_EQ(storedPrim(), "первое");

  type(dnom, "12");
  test::TestDialogs().answer(mbYes);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(storedPrim(), "исправлено");
}

// The application ended another way (the data module asked it to end): the main window is
// destroyed without its close question, and the record being typed is stored all the same.
TEST_F(MainWindowFormTest, MainWindowDestroyedWithoutClosingStoresWhatIsTyped) {
  type(prim, "исправлено");
  form.reset();
  MainForm = nullptr;
  EXPECT_TRUE(test::TestDialogs().shown.empty());
  EXPECT_EQ(storedPrim(), "исправлено");
}

TEST_F(MainWindowFormTest, KeysSaveCancelAndOpenThePickerFromTheEditor) {
  type(prim, "сохранено");
  QTest::keyClick(prim, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(dm->Delo.State(), db::DataSetState::Browse);
  EXPECT_EQ(storedPrim(), "сохранено");

  type(prim, "не нужно");
  QTest::keyClick(prim, Qt::Key_Escape);
  EXPECT_EQ(dm->Delo.State(), db::DataSetState::Browse);
  EXPECT_EQ(prim->text(), "сохранено");

  QTest::keyClick(prim, Qt::Key_Insert);
  ASSERT_NE(SymbolForm, nullptr);
  EXPECT_TRUE(SymbolForm->isVisible());
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}
