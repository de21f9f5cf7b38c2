// The full system's settings frame (code 14) on a server database made from db/server.sql on
// the tests' Firebird server, in edition mode 4 with a user and server parameters.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QUuid>
#include <memory>

#include "app/arhiveframeu.h"
#include "app/interfaceframeu.h"
#include "app/kelpomainframeu.h"
#include "app/mainform.h"
#include "app/spellframeu.h"
#include "app/userframeu.h"
#include "app/visualoptionsframeu.h"
#include "common/globprocs.h"
#include "common/vars.h"
#include "controls/adbedit.h"
#include "spelling/spellchecker.h"
#include "data/maindm.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"
#include "support/serverdatabase.h"
#include "support/testpaths.h"

namespace kelpo {
namespace {

// A fixed user key, used both for the USERS row and for the PARAMS lookups.
const QString kUser = "0A1B2C3D-0000-4000-8000-000000000001";

class SettingsFrame : public test::ServerDatabaseTest {
 protected:
  void SetUp() override {
    ServerDatabaseTest::SetUp();
    // If the base could not make the database, nothing below can run.
    if (HasFatalFailure()) return;
    // Archive 1 gets a full style (brush 255, style 3) and archive 2 only names, so the style grid
    // has one full row and one sparse row.
    Exec("insert into ARCHIVES (ID, NAME, SHORTNAME, BRUSHCOLOR, FONTNAME, FONTSIZE, FONTSTYLE, FONTCOLOR) "
         "values (1, 'Государственный архив', 'ГА', 255, 'Arial', 10, 3, 0)");
    Exec("insert into ARCHIVES (ID, NAME, SHORTNAME) values (2, 'Другой архив', 'ДА')");
    Exec("insert into USERS (GUID, IDA, FIRST_NAME, SECOND_NAME) values (CHAR_TO_UUID('" + kUser +
         "'), 1, 'Иванова', 'Анна')");
    // Full-system mode, the inserted user as the current one, parameters kept on the server, and a
    // known list holding archive 1 only.
    AppMode = 4;
    UserGuid = kUser;
    UseServerParams = 1;
    ArchiveList = {{1, "ГА", "ГА", "", "", nullptr}};
  }

  QString value(const QString& sql) {
    db::Transaction tr(dm->ibase, db::Transaction::ReadOptions());
    db::Query q(dm->ibase, &tr);
    q.SetSQL(sql);
    q.ExecQuery();
    return q.Eof() ? QString("<none>") : q.Fields(0).IsNull() ? QString("<null>") : q.Fields(0).AsString();
  }
  QString param(const char* name) {
    // One PARAMS value for archive 1 and the test user.
    return value(QString("select PVALUE from PARAMS where IDA=1 and GUID_USER=CHAR_TO_UUID('%1') and NAME='%2'")
                     .arg(kUser, QLatin1String(name)));
  }

};

TEST_F(SettingsFrame, SettingsItemShowsFrame14WithTheArchiveReadOnly) {
  TMainForm form;
  // The settings frame is reached through the global main form, which is set here and cleared at
  // the end.
  MainForm = &form;
  form.show();
  QCoreApplication::processEvents();
  // N2 is the menu action that opens the settings frame.
  form.N2->trigger();
  QCoreApplication::processEvents();
  ASSERT_NE(form.KelpoMainFrame->CurrentFrame, nullptr);
  EXPECT_EQ(form.KelpoMainFrame->CurrentFrame->FrameIndex, 14);
  auto* frame = qobject_cast<TInterfaceFrame*>(form.KelpoMainFrame->CurrentFrame);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->TopPanel->text(), "--- Настройки ---");
  EXPECT_TRUE(frame->ArhiveFrame->isVisible());
  EXPECT_EQ(frame->ArhiveFrame->Editor("NAME")->text(), "Государственный архив");
  EXPECT_TRUE(frame->ArhiveFrame->Editor("NAME")->isReadOnly());
  EXPECT_FALSE(frame->ArhiveFrame->AddImageButton->isEnabled());
  // With a user present, all four tabs are enabled.
  for (int tab = 0; tab < 4; ++tab) EXPECT_TRUE(frame->TabControl->isTabEnabled(tab)) << tab;
  MainForm = nullptr;
}

TEST_F(SettingsFrame, WithoutAUserThreeTabsAreOff) {
  UserGuid.clear();
  TInterfaceFrame frame(nullptr);
  frame.ShowFrame();
  // With no user, only tab 2 stays enabled.
  EXPECT_FALSE(frame.TabControl->isTabEnabled(0));
  EXPECT_FALSE(frame.TabControl->isTabEnabled(1));
  EXPECT_TRUE(frame.TabControl->isTabEnabled(2));
  EXPECT_FALSE(frame.TabControl->isTabEnabled(3));
}

TEST_F(SettingsFrame, APictureAddedOnTheUserPageIsTheUsersFoto) {
  // This user sorts before Иванова, so the page must still show the current user's card rather
  // than the first row.
  Exec("insert into USERS (GUID, IDA, FIRST_NAME) values (gen_uuid(), 1, 'Антонов')");  // sorted first
  TInterfaceFrame frame(nullptr);
  frame.resize(800, 600);
  frame.show();
  frame.ShowFrame();
  frame.TabControl->setCurrentIndex(1);
  ASSERT_TRUE(frame.UserFrame->isVisible());
  EXPECT_EQ(frame.UserFrame->Editor("FIRST_NAME")->text(), "Иванова");
  // A short byte string is enough here; only the stored bytes are compared.
  const QByteArray jpeg = QByteArray::fromHex("FFD8FFE000104A464946");
  folder.write("face.jpg", jpeg);
  // The scripted file dialog answers with this file's path.
  test::TestFileDialogs().answer(folder.path("face.jpg"));
  QTest::mouseClick(frame.UserFrame->AddImageButton, Qt::LeftButton);
  EXPECT_EQ(test::TestFileDialogs().filters.value(0), "JPEG Image File (*.jpg)");
  EXPECT_EQ(frame.UserFrame->Editor("FIRST_NAME")->text(), "Иванова") << "the same card after reading again";
  // Only the current user's row gets the picture.
  EXPECT_EQ(value("select count(*) from USERS where FOTO is not null"), "1");
  db::Transaction tr(dm->ibase, db::Transaction::ReadOptions());
  db::Query q(dm->ibase, &tr);
  q.SetSQL("select FOTO from USERS where GUID=CHAR_TO_UUID('" + kUser + "')");
  q.ExecQuery();
  EXPECT_EQ(q.Fields(0).AsBytes(), jpeg);
  q.Close();

  // Clearing the picture sets FOTO back to NULL in the database straight away.
  QTest::mouseClick(frame.UserFrame->ClearImageButton, Qt::LeftButton);
  EXPECT_EQ(value("select FOTO from USERS where GUID=CHAR_TO_UUID('" + kUser + "')"), "<null>");
}

TEST_F(SettingsFrame, LeavingTheSpellingPageStoresAndSwitches) {
  TSpellChecker checker;
  // SPELLCHECK already has a row holding '0' while the other two parameters have none, so leaving
  // the page must update one row and insert only changed values.
  Exec("insert into PARAMS (IDA, GUID_USER, NAME, PVALUE) values (1, CHAR_TO_UUID('" + kUser + "'), 'SPELLCHECK', '0')");
  ParamSpellCheck = false;
  ParamRussianDic = true;
  ParamEnglishDic = true;
  TInterfaceFrame frame(nullptr);
  frame.ShowFrame();
  EXPECT_TRUE(frame.SpellFrame->RussianBox->isChecked());
  frame.SpellFrame->cxCheckBox1->setChecked(true);
  frame.SpellFrame->EnglishBox->setChecked(false);
  frame.ExitFrame();

  EXPECT_EQ(param("SPELLCHECK"), "1");
  EXPECT_EQ(param("USEENGLISHDIC"), "0");
  // The Russian box was left checked as it started, so no row is written for it.
  EXPECT_EQ(param("USERUSSIANDIC"), "<none>") << "unchanged: not written";
  EXPECT_TRUE(ParamSpellCheck);
  EXPECT_FALSE(ParamEnglishDic);
  EXPECT_TRUE(checker.CheckAsYouType());
  // Going by the boxes changed, dictionary 0 follows the English box and 1 the Russian one.
  EXPECT_FALSE(checker.DictionaryEnabled(0));
  EXPECT_TRUE(checker.DictionaryEnabled(1));

  // A second visit writes the Russian parameter only once it changes.
  frame.ShowFrame();
  frame.SpellFrame->RussianBox->setChecked(false);
  frame.ExitFrame();
  EXPECT_EQ(param("USERUSSIANDIC"), "0");
  EXPECT_FALSE(checker.DictionaryEnabled(1));
}

TEST_F(SettingsFrame, AFailedSpellingWriteChangesNothingInMemory) {
  TSpellChecker checker;
  ParamSpellCheck = false;
  ParamRussianDic = true;
  ParamEnglishDic = true;
  checker.SetCheckAsYouType(false);
  TInterfaceFrame frame(nullptr);
  frame.ShowFrame();
  frame.SpellFrame->cxCheckBox1->setChecked(true);
  frame.SpellFrame->EnglishBox->setChecked(false);
  // An invalid key makes the insert fail inside ExitFrame.
  UserGuid = "not a key";  // the server refuses the row
  EXPECT_THROW(frame.ExitFrame(), db::DbError);
  UserGuid = kUser;
  // After the failure the globals, the checker and the PARAMS table all keep their old state.
  EXPECT_FALSE(ParamSpellCheck);
  EXPECT_TRUE(ParamEnglishDic);
  EXPECT_FALSE(checker.CheckAsYouType());
  EXPECT_TRUE(checker.DictionaryEnabled(0));
  EXPECT_EQ(value("select count(*) from PARAMS"), "0");
}

TEST_F(SettingsFrame, ListsAreEditedInTheirCells) {
  TInterfaceFrame frame(nullptr);
  frame.resize(800, 600);
  frame.show();
  frame.ShowFrame();
  QAbstractItemModel* styles = frame.VisualOptionsFrame->StyleGrid->model();
  while (styles->canFetchMore({})) styles->fetchMore({});  // as the grid does when it paints
  ASSERT_EQ(styles->rowCount(), 2);
  EXPECT_TRUE(styles->flags(styles->index(1, 2)) & Qt::ItemIsEditable);
  // Column 2 takes a font name; column 4 (size) refuses text.
  EXPECT_TRUE(styles->setData(styles->index(1, 2), "Times New Roman"));  // FONTNAME of archive 2
  EXPECT_FALSE(styles->setData(styles->index(1, 4), "крупный")) << "a size must be a number";
  QTableView* grid = frame.VisualOptionsFrame->StyleGrid;
  // Style 3 is bold (1) plus italic (2). Unchecking italic and checking strike-out (8) below gives
  // 3 − 2 + 8 = 9, the value checked after leaving.
  EXPECT_EQ(TFontStyleDelegate::StyleText(3), "Жирный, Курсив");
  grid->setCurrentIndex(styles->index(0, 3));
  grid->edit(styles->index(0, 3));
  auto* items = grid->findChild<QListWidget*>("FontStyleEditor");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->item(1)->checkState(), Qt::Checked);
  items->item(1)->setCheckState(Qt::Unchecked);  // italic off
  items->item(3)->setCheckState(Qt::Checked);    // strike-out on
  QTest::keyClick(items, Qt::Key_Return);
  QCoreApplication::processEvents();  // the grid commits the editor's data by a queued call

  frame.TabControl->setCurrentIndex(3);
  QTableView* words = frame.SpellFrame->ExceptionsGrid;
  // Insert adds an empty exception row that the next line fills.
  QTest::keyClick(words, Qt::Key_Insert);
  words->model()->setData(words->model()->index(0, 0), "Келпо");
  // Leaving the frame writes the style grid edits and the new exception word.
  frame.ExitFrame();
  EXPECT_EQ(value("select FONTNAME from ARCHIVES where ID=2"), "Times New Roman");
  EXPECT_EQ(value("select FONTSTYLE from ARCHIVES where ID=1"), "9");
  EXPECT_EQ(value("select TEXT from SPELLEXCEPTIONS where IDA=1"), "Келпо");

  frame.ShowFrame();
  // Ctrl+Delete removes the exception from the database at once, without leaving the frame.
  QTest::keyClick(words, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(value("select count(*) from SPELLEXCEPTIONS"), "0");
}

TEST_F(SettingsFrame, LeavingTheVisualPageWritesStylesAndColours) {
  TInterfaceFrame frame(nullptr);
  frame.ShowFrame();
  EXPECT_TRUE(!frame.VisualOptionsFrame->Pickers[0]->isHidden()) << "mode 4 shows the colours";
  // Colours are stored as integers with red in the low byte: (0x10, 0x20, 0x30) becomes 0x302010,
  // and 255 reads back as pure red.
  frame.VisualOptionsFrame->Pickers[0]->SetColor(QColor(0x10, 0x20, 0x30));
  frame.VisualOptionsFrame->Pickers[3]->SetColor(QColor(255, 0, 0));
  db::Dataset& styles = dm->ArchiveStyles;
  ASSERT_TRUE(styles.Active());
  styles.Edit();
  // The edit is still pending when ExitFrame is called.
  styles.FieldByName("FONTSIZE").SetAsInteger(14);  // a pending edit is posted on leaving
  frame.ExitFrame();

  EXPECT_EQ(value("select FONTSIZE from ARCHIVES where ID=1"), "14");
  // The archive's style is also copied to the ARCHIVE1 section of the settings file, values as in
  // the database.
  EXPECT_EQ(ReadIniString("ARCHIVE1", "FONTSIZE", ""), "14");
  EXPECT_EQ(ReadIniString("ARCHIVE1", "BRUSHCOLOR", ""), "255");
  EXPECT_EQ(ReadIniString("ARCHIVE1", "FONTSTYLE", ""), "3");
  ASSERT_NE(ArchiveList[0].Style, nullptr);
  EXPECT_TRUE(ArchiveList[0].Style->Font.bold());
  EXPECT_TRUE(ArchiveList[0].Style->Font.italic());
  EXPECT_EQ(ArchiveList[0].Style->BrushColor, QColor(255, 0, 0));
  EXPECT_EQ(param("FIRM1COLOR"), QString::number(0x302010));
  EXPECT_EQ(param("FIRM4COLOR"), "255");
  EXPECT_EQ(FirmColor1, QColor(0x10, 0x20, 0x30));
  // The dataset is back on its first record after the write.
  EXPECT_EQ(styles.RecNo(), 1);

  // Outside mode 4 the colour pickers are hidden.
  AppMode = 5;
  frame.ShowFrame();
  EXPECT_TRUE(frame.VisualOptionsFrame->Pickers[0]->isHidden());
}

}  // namespace
}  // namespace kelpo
