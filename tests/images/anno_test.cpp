// A page's annotation: the editor opened from the annotation field, closing saves, a failed
// save keeps the editor open with the text.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "controls/adbmemo.h"
#include "images/annodialogu.h"
#include "images/stripfixture.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

namespace kelpo::test {
namespace {

// Builds on StripTest. WithDialog has to be called before the click that opens the annotation
// editor. Its timer then fires while that click is still running, and once the click returns the
// editor has closed and the checks that follow see the stored result.
class AnnoTest : public StripTest {
 protected:
  // Runs act on the annotation dialog once it shows, then checks it is gone.
  void WithDialog(std::function<void(TAnnoDialog&)> act) {
    // The timer belongs to strip, so it is freed with strip if no editor ever shows. It polls
    // every 10 ms.
    auto* timer = new QTimer(strip);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, strip, [=] {
      auto* d = strip->findChild<TAnnoDialog*>();
      // Ticks before the dialog exists or becomes visible do nothing, so act waits for the shown
      // editor.
      if (!d || !d->isVisible()) return;
      // Deletion is scheduled before act runs, because act may start further dialogs. The second
      // test's shows counter checks that act is entered only once.
      timer->deleteLater();
      act(*d);
      if (d->isVisible()) d->reject();  // a failed check must not leave the test waiting
    });
    timer->start();
    opened_ = false;
  }
  // Reads ANNO straight from IMAGES, bypassing the strip. Pages added as 1 and 2 have the row keys
  // Key(101) and Key(102), so StoredAnno(2) reads the row behind Key(102). An unset column comes
  // back as "<null>".
  QString StoredAnno(int key) {
    return ReadBack(QStringLiteral("select ANNO from IMAGES where GUID=CHAR_TO_UUID('%1')").arg(Key(100 + key)));
  }
  bool opened_ = false;
};

// Thumbnail index 1 is the second page added, so only StoredAnno(2) should get the typed text
// while page 1 stays null.
TEST_F(AnnoTest, TypedAndClosedReachesThePageAndTheField) {
  AddPage(1, 1, 1, JpegOf(20, 20));
  AddPage(2, 2, 10, QByteArray("doc"));
  strip->RefreshBtnClick();
  ClickThumbnail(1);
  // The field shows this placeholder while the selected page has no annotation.
  EXPECT_EQ(strip->AnEdit->text(), QStringLiteral("Нет данных"));
  EXPECT_EQ(strip->AnEditButton->toolTip(), QStringLiteral("Редактировать аннотацию"));
  WithDialog([&](TAnnoDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Аннотация"));
    EXPECT_EQ(d.size(), QSize(595, 467));
    EXPECT_EQ(d.PostBtn->toolTip(), QStringLiteral("Сохранить"));
    EXPECT_EQ(d.CancelBtn->toolTip(), QStringLiteral("Отменить"));
    EXPECT_EQ(d.RefreshBtn->toolTip(), QStringLiteral("Обновить"));
    // Post is disabled until the memo's text changes.
    EXPECT_FALSE(d.PostBtn->isEnabled());
    Type(d.cxDBMemo1, QStringLiteral("Опись 1950 г."));
    EXPECT_TRUE(d.PostBtn->isEnabled());
    // cxButton2 closes the editor and saves the typed text on the way out.
    QTest::mouseClick(d.cxButton2, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  });
  QTest::mouseClick(strip->AnEditButton, Qt::LeftButton);
  EXPECT_EQ(StoredAnno(2), QStringLiteral("Опись 1950 г."));
  EXPECT_EQ(StoredAnno(1), QStringLiteral("<null>"));
  EXPECT_EQ(strip->AnEdit->text(), QStringLiteral("Опись 1950 г."));
  EXPECT_EQ(strip->LoadAnnotation(Key(102)), QStringLiteral("Опись 1950 г."));
  // An empty key gives an empty string, not the placeholder shown in the field.
  EXPECT_EQ(strip->LoadAnnotation(QString()), QString());
  EXPECT_FALSE(strip->Anno->Active()) << "open only while the editor is shown";
  EXPECT_EQ(strip->findChild<TAnnoDialog*>(), nullptr) << "freed after use";

  // A double click on the field opens the editor too; Cancel drops the typing.
  ClickThumbnail(0);
  WithDialog([&](TAnnoDialog& d) {
    Type(d.cxDBMemo1, QStringLiteral("черновик"));
    QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    // Cancel puts back the stored text, which for the first page is empty. The close that follows
    // then has nothing to save, so ANNO stays null.
    EXPECT_EQ(d.cxDBMemo1->toPlainText(), QString());
    QTest::mouseClick(d.cxButton2, Qt::LeftButton);
  });
  QTest::mouseDClick(strip->AnEdit, Qt::LeftButton);
  EXPECT_EQ(StoredAnno(1), QStringLiteral("<null>"));
  EXPECT_EQ(strip->AnEdit->text(), QStringLiteral("Нет данных"));
  EXPECT_EQ(strip->findChild<TAnnoDialog*>(), nullptr);
}

TEST_F(AnnoTest, AFailedSaveKeepsTheEditorOpenWithTheText) {
  AddPage(1, 1, 1, JpegOf(20, 20));
  // The trigger refuses only the value 'плохо'. The first close therefore fails with this
  // exception's message, which TestDialogs() collects.
  Exec(QStringLiteral("create exception E_ANNO 'Аннотация отклонена'"));
  Exec(QStringLiteral("create trigger T_ANNO for IMAGES before update as begin "
                      "if (new.ANNO = 'плохо') then exception E_ANNO; end"));
  strip->RefreshBtnClick();
  int shows = 0;
  WithDialog([&](TAnnoDialog& d) {
    ++shows;
    Type(d.cxDBMemo1, QStringLiteral("плохо"));
    QTest::mouseClick(d.cxButton2, Qt::LeftButton);
    // A refused save leaves the editor open and the typed text kept, so the user can correct it.
    EXPECT_TRUE(d.isVisible()) << "kept open";
    EXPECT_EQ(d.cxDBMemo1->toPlainText(), QStringLiteral("плохо"));
    EXPECT_TRUE(TestDialogs().anyContains(QStringLiteral("Аннотация отклонена"))) << TestDialogs().texts().join(" | ").toStdString();
    // Selecting all makes the next typing replace the refused text instead of appending to it.
    d.cxDBMemo1->selectAll();
    Type(d.cxDBMemo1, QStringLiteral("хорошо"));
    QTest::mouseClick(d.cxButton2, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  });
  QTest::mouseClick(strip->AnEditButton, Qt::LeftButton);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(StoredAnno(1), QStringLiteral("хорошо"));
  EXPECT_EQ(strip->AnEdit->text(), QStringLiteral("хорошо"));
}

}  // namespace
}  // namespace kelpo::test
