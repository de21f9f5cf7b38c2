// The strip's file mode, driven as a user drives it: the viewer follows the selected page by
// its file type, icon mode frees it, and typed text reaches the page it was typed into.
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include "common/tempfolder.h"
#include "controls/appwait.h"
#include "controls/waitsplash.h"
#include "images/stripfixture.h"
#include "platform/db/database.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/scripteddialogs.h"
#include "viewers/aviviewframeu.h"
#include "viewers/baseoleframeu.h"
#include "viewers/pdfviewframeu.h"
#include "viewers/txtviewframeu.h"
#include "viewers/viewerfixture.h"
#include "support/typing.h"

namespace kelpo::test {
namespace {

const QByteArray kText1 = "\xCF\xE5\xF0\xE2\xFB\xE9\r\n";  // "Первый" in code page 1251
const QByteArray kText2 = "second page\r\n";

class FileModeTest : public StripTest {
 protected:
  void SetUp() override {
    StripTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(TempFolder()).absolutePath()));
  }
  void TearDown() override {
    TestDialogs().failOnUnscripted = false;
    StripTest::TearDown();
  }
  void Reload() { strip->RefreshBtn->click(); }
  // Runs sql over a connection of its own, as another user would.
  void ExecElsewhere(const QString& sql) {
    db::Database database;
    database.SetDatabaseName(JobPath());
    database.SetUserName(QStringLiteral("SYSDBA"));
    database.SetPassword(QStringLiteral("masterkey"));
    database.SetCharSet(QStringLiteral("UTF8"));
    database.SetSqlDialect(3);
    database.Open();
    {
      db::Transaction tr(database, db::Transaction::WriteOptions());
      db::Query q(database, &tr);
      q.SetSQL(sql);
      q.ExecQuery();
      q.Close();
      tr.Commit();
    }
    database.Close();
  }
  template <class T>
  T* Viewer() const {
    return qobject_cast<T*>(strip->CurrentFrame);
  }
  TTxtViewFrame* Txt() const { return Viewer<TTxtViewFrame>(); }
  void TypeAtEnd(const QString& text) {
    Txt()->cxMemo1->setFocus();
    Txt()->cxMemo1->moveCursor(QTextCursor::End);
    Type(Txt()->cxMemo1, text);
  }
};

TEST_F(FileModeTest, EachTypeGetsItsViewerAndAClassIsReused) {
  AddPage(1, 1, 8, kText1);
  AddPage(2, 2, 7, MakePdf(2));
  AddPage(3, 3, 7, MakePdf(1));
  AddPage(4, 4, 22, QByteArray("PK not a real document"));
  AddPage(5, 5, 20, MediaFile(QStringLiteral("mp3")));
  AddPage(6, 6, 24, QByteArray("type 24"));
  AddPage(7, 7, 8, kText2);
  AddPage(8, 8, 0, QByteArray("unknown"));
  Reload();
  ASSERT_EQ(strip->ImagesAr.size(), 8u);
  EXPECT_FALSE(strip->FileMode());
  EXPECT_EQ(strip->CurrentFrame, nullptr);

  QTest::mouseClick(strip->Button2, Qt::LeftButton);
  ASSERT_TRUE(strip->FileMode());
  ASSERT_NE(Txt(), nullptr);
  EXPECT_TRUE(Txt()->isVisible());
  EXPECT_EQ(Txt()->cxMemo1->toPlainText(), QStringLiteral("Первый\n"));
  // The thumbnails shrink to a column at the right; the viewer fills the space before it.
  EXPECT_EQ(strip->ImageMView->geometry().width(), 150);
  EXPECT_EQ(strip->ImageMView->geometry().right(), strip->width() - 1);
  EXPECT_EQ(strip->CurrentFrame->geometry().left(), 27);
  EXPECT_EQ(strip->CurrentFrame->geometry().right() + 1, strip->ImageMView->geometry().left());
  EXPECT_EQ(strip->CurrentFrame->geometry().height(), strip->ImageMView->geometry().height());

  strip->NextBtn->click();  // TXT then PDF: another viewer
  auto* pdf = Viewer<TPDFViewFrame>();
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(pdf->PageLabel->text(), QStringLiteral("Страница 1 из 2"));
  strip->NextBtn->click();  // a second PDF: the same viewer
  EXPECT_EQ(Viewer<TPDFViewFrame>(), pdf);
  EXPECT_EQ(pdf->PageLabel->text(), QStringLiteral("Страница 1 из 1"));

  strip->NextBtn->click();
  auto* ole = Viewer<TBaseOLEFrame>();
  ASSERT_NE(ole, nullptr);
  EXPECT_EQ(ole->fExt, QStringLiteral("DOCX"));
  EXPECT_TRUE(ole->FN.endsWith(QLatin1String(".DOCX")));

  strip->NextBtn->click();  // the selection moves on while LibreOffice may still be converting
  auto* avi = Viewer<TAviViewFrame>();
  ASSERT_NE(avi, nullptr);
  EXPECT_EQ(avi->fExt, QStringLiteral("MP3"));
  EXPECT_EQ(AppWaitSplash().Count(), 0);  // a killed conversion leaves no wait window behind

  strip->NextBtn->click();  // type 24: no viewer, and the media viewer is not handed the bytes
  EXPECT_EQ(strip->CurrentFrame, nullptr);
  EXPECT_TRUE(strip->NoViewLabel->isVisible());
  EXPECT_EQ(strip->NoViewLabel->text(), QStringLiteral("Просмотр файлов этого типа недоступен"));

  strip->NextBtn->click();
  ASSERT_NE(Txt(), nullptr);
  EXPECT_FALSE(strip->NoViewLabel->isVisible());
  EXPECT_EQ(Txt()->cxMemo1->toPlainText(), QStringLiteral("second page\n"));

  strip->NextBtn->click();  // type 0 frees the text viewer rather than showing raw bytes in it
  EXPECT_EQ(strip->CurrentFrame, nullptr);
  EXPECT_TRUE(strip->NoViewLabel->isVisible());
}

TEST_F(FileModeTest, DoubleClickOpensFileModeAndIconModeFreesTheViewer) {
  AddPage(1, 1, 8, kText1);
  AddPage(2, 2, 8, kText2);
  Reload();
  // As the window system delivers a double click: a click, then the second press as a double click.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellCenter(1));
  QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CellCenter(1));
  ASSERT_TRUE(strip->Button2->isChecked());
  ASSERT_NE(Txt(), nullptr);
  EXPECT_EQ(Txt()->cxMemo1->toPlainText(), QStringLiteral("second page\n"));

  QPointer<QWidget> first = strip->CurrentFrame;
  QTest::mouseClick(strip->Button1, Qt::LeftButton);
  EXPECT_TRUE(strip->Button1->isChecked());
  EXPECT_EQ(strip->CurrentFrame, nullptr);
  EXPECT_TRUE(first.isNull());
  EXPECT_GT(strip->ImageMView->width(), 150);  // the thumbnails fill the strip again

  QTest::mouseClick(strip->Button2, Qt::LeftButton);
  ASSERT_NE(Txt(), nullptr);
  EXPECT_EQ(Txt()->cxMemo1->toPlainText(), QStringLiteral("second page\n"));
}

TEST_F(FileModeTest, APageDeletedElsewhereLeavesTheTextViewerReadOnly) {
  AddPage(1, 1, 8, kText1);
  AddPage(2, 2, 8, kText2);
  Reload();
  QTest::mouseClick(strip->Button2, Qt::LeftButton);
  ASSERT_NE(Txt(), nullptr);
  EXPECT_TRUE(Txt()->cxMemo1->isEnabled());
  ExecElsewhere(QStringLiteral("delete from IMAGES where GUID=CHAR_TO_UUID('") + Key(102) + QStringLiteral("')"));
  strip->NextBtn->click();
  ASSERT_NE(Txt(), nullptr);
  EXPECT_FALSE(Txt()->cxMemo1->isEnabled());
  EXPECT_TRUE(Txt()->cxMemo1->toPlainText().isEmpty());  // nothing of page 1 passes for page 2
}

TEST_F(FileModeTest, FileModeSurvivesARecordChange) {
  AddPage(1, 1, 8, kText1);
  Exec(QStringLiteral("insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,HEIGHT,WIDTH,NOM,ORIGINAL_IMAGE) values "
                      "(CHAR_TO_UUID('") +
       Key(150) + QStringLiteral("'),CHAR_TO_UUID('") + Key(2) +
       QStringLiteral("'),8,13,0,0,1,'second page'||ASCII_CHAR(13)||ASCII_CHAR(10))"));
  Reload();
  QTest::mouseClick(strip->Button2, Qt::LeftButton);
  ASSERT_NE(Txt(), nullptr);
  ASSERT_TRUE(dm_->Delo.Locate(QStringLiteral("GUID"), Key(2)));
  EXPECT_TRUE(strip->FileMode());
  ASSERT_NE(Txt(), nullptr);
  EXPECT_EQ(Txt()->cxMemo1->toPlainText(), QStringLiteral("second page\n"));
}

TEST_F(FileModeTest, TypedTextIsSavedIntoItsPage) {
  TestDialogs().failOnUnscripted = true;
  AddPage(1, 1, 8, kText1);
  AddPage(2, 2, 8, kText2);
  Reload();
  QTest::mouseClick(strip->Button2, Qt::LeftButton);
  ASSERT_NE(Txt(), nullptr);

  // "Сохранить" stores the page in its code page and shows it read back.
  TypeAtEnd(QStringLiteral("Лист"));
  Txt()->SaveBtn->click();
  EXPECT_EQ(Pages()[0].original, kText1 + "\xCB\xE8\xF1\xF2");
  EXPECT_EQ(Pages()[0].size, kText1.size() + 4);
  EXPECT_EQ(Txt()->cxMemo1->toPlainText(), QStringLiteral("Первый\nЛист"));
  EXPECT_FALSE(Txt()->SaveBtn->isEnabled());

  // Moving on with unsaved typing asks; "Да" saves into the page the text came from.
  TypeAtEnd(QStringLiteral("!"));
  TestDialogs().answer(mbYes);
  strip->NextBtn->click();
  EXPECT_EQ(TestDialogs().texts(), QStringList{QStringLiteral("Сохранить изменения?")});
  EXPECT_EQ(Pages()[0].original, kText1 + "\xCB\xE8\xF1\xF2!");
  EXPECT_EQ(Pages()[1].original, kText2);
  EXPECT_EQ(Txt()->cxMemo1->toPlainText(), QStringLiteral("second page\n"));

  // "Нет" before icon mode keeps the page as it was.
  TypeAtEnd(QStringLiteral("?"));
  TestDialogs().answer(mbNo);
  QTest::mouseClick(strip->Button1, Qt::LeftButton);
  EXPECT_EQ(TestDialogs().shown.size(), 2u);
  EXPECT_EQ(Pages()[1].original, kText2);
  EXPECT_EQ(strip->CurrentFrame, nullptr);
}

// "Удалить" and "Очистить" with unsaved typing in the viewer ask about the typing before
// anything is deleted, and "Отмена" there stops the deletion with the typing kept.
TEST_F(FileModeTest, DeletingAsksAboutTheTypingFirst) {
  const QString save = QStringLiteral("Сохранить изменения?");
  const QString one = QStringLiteral("Удалить файл?");
  const QString all = QStringLiteral("Удалить файлы?");
  const QString count = QStringLiteral("Внимание!!!\nБудет удалено: 2\nУдалить файлы?");
  struct Case {
    bool clear;  // "Очистить", else "Удалить"
    QList<int> answers;
    QStringList asked;
    int left;             // pages left
    QByteArray first;     // the first page's file afterwards, when it is left
    bool typingKept;      // the viewer still holds the typing
  } cases[] = {
      {false, {mbCancel}, {save}, 2, kText1, true},
      {false, {mbYes, mbYes}, {save, one}, 1, {}, false},
      {false, {mbYes, mbNo}, {save, one}, 2, kText1 + "!", false},
      {false, {mbNo, mbNo}, {save, one}, 2, kText1, false},
      {true, {mbCancel}, {save}, 2, kText1, true},
      {true, {mbYes, mbYes, mbYes}, {save, all, count}, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.join(" / ").toStdString());
    Exec(QStringLiteral("delete from IMAGES"));
    AddPage(1, 1, 8, kText1);
    AddPage(2, 2, 8, kText2);
    Reload();
    if (!Txt()) QTest::mouseClick(strip->Button2, Qt::LeftButton);
    ASSERT_NE(Txt(), nullptr);
    TypeAtEnd(QStringLiteral("!"));
    TestDialogs().clear();
    for (int answer : c.answers) TestDialogs().answer(answer);
    (c.clear ? strip->ClearBtn : strip->DBtn)->click();
    EXPECT_EQ(TestDialogs().texts(), c.asked);
    const auto pages = Pages();
    ASSERT_EQ(int(pages.size()), c.left);
    if (c.left == 2) EXPECT_EQ(pages[0].original, c.first);
    if (Txt()) EXPECT_EQ(Txt()->SaveBtn->isEnabled(), c.typingKept);
    if (c.typingKept) Txt()->CancelBtn->click();
  }
}

}  // namespace
}  // namespace kelpo::test
