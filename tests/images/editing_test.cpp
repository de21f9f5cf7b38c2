// Deleting, reordering, dragging out, the popup menu and writing pages back, driven through
// the strip's buttons and the thumbnails' events, checked in the database file.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "common/filetypes.h"
#include "controls/patternlabel.h"
#include "images/stripfixture.h"
#include "images/thumbnailmodel.h"
#include "platform/db/database.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/jpegcodec.h"
#include "support/scripteddialogs.h"

namespace kelpo::test {
namespace {

// Fixture for the strip's editing actions. Pages are added straight to the database, the strip is
// driven through its buttons, events and drag data, and results are read back with Pages(), Noms()
// and ImagesAr.
class EditingTest : public StripTest {
 protected:
  // n pages of record 1 with the given numbers; page i has key Key(101 + i).
  void AddPages(const std::vector<int>& noms) {
    // Every page belongs to record 1 and gets file type 8, with the bytes "page 1", "page 2" and
    // so on; SaveStreamWritesThePageItCameFrom relies on the second page holding "page 2".
    for (size_t i = 0; i < noms.size(); ++i) AddPage(int(i) + 1, noms[i], 8, QByteArray("page ") + QByteArray::number(int(i) + 1));
    // Reloads the strip so that ImagesAr and the thumbnails include the rows just inserted.
    strip->RefreshBtnClick();
  }
  // The pages' keys in NOM order, as 1-based page numbers of AddPages.
  std::vector<int> Order() {
    std::vector<int> order;
    // The last three characters of a key give its number: a row keyed Key(103) maps to 103 - 100 =
    // 3, the third page added.
    for (const PageRow& r : Pages()) order.push_back(r.guid.right(3).toInt() - 100);
    return order;
  }
  // Drags the thumbnail at s onto the thumbnail at b within the strip.
  void DragWithin(int s, int b) {
    ClickThumbnail(s);
    // Uses the same drag data the strip builds for an internal move. An ASSERT failure here leaves
    // only this helper, so the calling test carries on past it.
    std::unique_ptr<QMimeData> data = strip->ReorderDragData(s);
    ASSERT_TRUE(data);
    // The drag enters over the centre of thumbnail b, and the strip must show its insert mark at b
    // before the drop.
    QDragEnterEvent enter(CellCenter(b), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(strip->ImageMView->InsertMark(), b) << "the red line marks the insertion point";
    QDropEvent drop(QPointF(CellCenter(b)), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &drop);
    // After the drop the insert mark is cleared again.
    EXPECT_EQ(strip->ImageMView->InsertMark(), -1);
  }
  void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

// Answering No leaves all three pages. Answering Yes deletes only the selected second page and
// saves the record's unsaved form edit along the way.
TEST_F(EditingTest, DeletingOnePageAsksOnceAndNoChangesNothing) {
  AddPages({1, 2, 3});
  ClickThumbnail(1);
  TestDialogs().answer(mbNo);
  Click(strip->DBtn);
  EXPECT_EQ(TestDialogs().texts(), QStringList{QStringLiteral("Удалить файл?")});
  EXPECT_EQ(Pages().size(), 3u);

  // The record's page counters are read again; what is typed in the form is saved first.
  dm_->Delo.Edit();
  // The PRIM value typed here must still be in KATALOG after the delete, which shows the form was
  // posted before the counters were re-read.
  dm_->Delo.FieldByName(QStringLiteral("PRIM")).SetAsString(QStringLiteral("после удаления"));
  ClickThumbnail(1);
  TestDialogs().answer(mbYes);
  Click(strip->DBtn);
  EXPECT_EQ(ReadBack(QStringLiteral("select PRIM from KATALOG where GUID=CHAR_TO_UUID('%1')").arg(Key(1))),
            QStringLiteral("после удаления"));
  EXPECT_EQ(Order(), (std::vector<int>{1, 3}));
  EXPECT_EQ(Noms(), (std::vector<int>{1, 3})) << "deleting does not renumber";
  EXPECT_EQ(strip->ImagesAr.size(), 2u);
}

// Each case starts from the pages the previous case left. The first two cases keep all five pages,
// so the counted warning still reads 5.
TEST_F(EditingTest, ClearingAsksTwiceNamingTheCount) {
  AddPages({1, 2, 3, 4, 5});
  const struct {
    std::vector<int> answers;
    size_t left;
  } cases[] = {{{mbNo}, 5}, {{mbYes, mbNo}, 5}, {{mbYes, mbYes}, 0}};
  for (const auto& c : cases) {
    TestDialogs().clear();
    for (int a : c.answers) TestDialogs().answer(a);
    // The form's refresh count is taken before the click, so only refreshes caused by this clear
    // are counted.
    const int refreshes = form->refreshes;
    Click(strip->ClearBtn);
    EXPECT_EQ(Pages().size(), c.left);
    // A single No stops after the first question, so the second, counted question is checked only
    // when two answers were scripted.
    if (c.answers.size() == 2) {
      EXPECT_EQ(TestDialogs().texts(), (QStringList{QStringLiteral("Удалить файлы?"),
                                                    QStringLiteral("Внимание!!!\nБудет удалено: 5\nУдалить файлы?")}));
    }
    // The form is refreshed exactly when the pages were actually cleared.
    EXPECT_EQ(form->refreshes > refreshes, c.left == 0);
  }
  // After the last case both the database and the strip's array are empty.
  EXPECT_TRUE(strip->ImagesAr.empty());
}

// A dragged page lands before the thumbnail it is dropped on. For example, s=0 and b=3 on
// {1,2,3,4} takes page 1 out and puts it before page 4, giving {2,3,1,4}. Dropping on its own
// place or on the next thumbnail leaves the order as it was.
TEST_F(EditingTest, ReorderingTable) {
  const struct {
    const char* name;
    std::vector<int> noms;  // before
    int s, b;               // drag the page at s onto the thumbnail at b
    std::vector<int> order;  // pages afterwards, by their number in AddPages
  } cases[] = {
      {"fourth before second", {1, 2, 3, 4}, 3, 1, {1, 4, 2, 3}},
      {"first before fourth", {1, 2, 3, 4}, 0, 3, {2, 3, 1, 4}},
      {"numbers 5, 6, 7", {5, 6, 7}, 2, 0, {3, 1, 2}},
      {"gap after a delete", {1, 2, 4, 5}, 0, 3, {2, 3, 1, 4}},
      {"onto its own place", {1, 2, 3}, 1, 1, {1, 2, 3}},
      {"onto the next one", {1, 2, 3}, 1, 2, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses keys 101 and up, so the previous case's rows are removed first.
    Exec(QStringLiteral("delete from IMAGES"));
    AddPages(c.noms);
    DragWithin(c.s, c.b);
    EXPECT_EQ(Order(), c.order);
    // When the order changed, the pages are renumbered 1..n, so gaps close and starting numbers
    // are reset: {1,2,4,5} becomes {1,2,3,4}, and {5,6,7} becomes {1,2,3}. The two cases that keep
    // {1,2,3} are not checked.
    if (c.order != std::vector<int>{1, 2, 3}) {
      std::vector<int> numbered(c.noms.size());
      for (size_t i = 0; i < numbered.size(); ++i) numbered[i] = int(i) + 1;
      EXPECT_EQ(Noms(), numbered);
    }
    // The strip shows the new order at once and after a reload.
    for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(strip->ImagesAr[i].Guid, Key(100 + c.order[i]));
    // The reload checks that the strip's new order comes from the database and not only from its
    // in-memory array.
    strip->RefreshBtnClick();
    for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(strip->ImagesAr[i].Guid, Key(100 + c.order[i]));
  }
}

// Moving page 4 to the front must renumber every page. Page 3's row is held by an uncommitted
// update on a second connection, so the whole renumber fails.
TEST_F(EditingTest, AFailingRenumberChangesNoNumber) {
  AddPages({1, 2, 3, 4});
  // Another program holds the third page.
  db::Database other;
  other.SetDatabaseName(JobPath());
  other.SetUserName(QStringLiteral("SYSDBA"));
  other.SetPassword(QStringLiteral("masterkey"));
  other.SetCharSet(QStringLiteral("UTF8"));
  other.SetSqlDialect(3);
  other.Open();
  {
    db::Transaction lock(other, db::Transaction::WriteOptions());
    db::Query q(other, &lock);
    q.SetSQL(QStringLiteral("update IMAGES set ANNO='занято' where GUID=CHAR_TO_UUID('%1')").arg(Key(103)));
    q.ExecQuery();
    q.Close();
    DragWithin(3, 0);
    // The other connection's update is rolled back only after the drag, so the row stays locked
    // for the entire drop.
    lock.Rollback();
  }
  other.Close();
  // Exactly one dialog shows the database error, and its text mentions a lock.
  ASSERT_EQ(TestDialogs().shown.size(), 1u) << "the error is shown";
  EXPECT_TRUE(TestDialogs().texts()[0].contains(QStringLiteral("lock"), Qt::CaseInsensitive)) << TestDialogs().texts()[0].toStdString();
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Noms(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(strip->ImagesAr[0].Guid, Key(101)) << "the strip shows the order that stayed";
}

// Each page's stored thumbnail is solid red, green or blue. After the blue page is dragged first,
// the rows must show blue, red, green.
TEST_F(EditingTest, ThumbnailsFollowTheirPagesWhenTheyMove) {
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  for (int i = 0; i < 3; ++i) AddPage(i + 1, i + 1, 1, JpegOf(50, 50, colours[i]), JpegOf(100, 100, colours[i]));
  strip->RefreshBtnClick();
  auto* model = static_cast<TThumbnailModel*>(View()->model());
  // The first data() call starts decoding. The helper then waits for the decoder and processes
  // events so the result reaches the model, and reads the decoration again to get the image.
  auto shown = [&](int row) {
    model->index(row, 0).data(Qt::DecorationRole);
    model->Decoder().WaitForDone();
    QCoreApplication::processEvents();
    return model->index(row, 0).data(Qt::DecorationRole).value<QImage>().pixelColor(50, 50);
  };
  // All three thumbnails are loaded before the rows move.
  for (int row = 0; row < 3; ++row) shown(row);
  DragWithin(2, 0);
  EXPECT_GT(shown(0).blue(), 200);
  EXPECT_GT(shown(1).red(), 200);
  EXPECT_GT(shown(2).green(), 100);
}

// A 2400x1200 stored thumbnail is scaled by 1/24 to 100x50 rather than shown at full size. Its
// centre stays blue.
TEST_F(EditingTest, StoredThumbnailsLargerThanTheCellArriveFitted) {
  AddPage(1, 1, 1, JpegOf(50, 50), JpegOf(2400, 1200, Qt::blue));
  strip->RefreshBtnClick();
  auto* model = static_cast<TThumbnailModel*>(View()->model());
  model->index(0, 0).data(Qt::DecorationRole);
  model->Decoder().WaitForDone();
  QCoreApplication::processEvents();
  const QImage shown = model->index(0, 0).data(Qt::DecorationRole).value<QImage>();
  EXPECT_EQ(shown.size(), QSize(100, 50));
  EXPECT_GT(shown.pixelColor(50, 25).blue(), 200);
}

// Key presses move the selection. The status line's recn is 1-based, so selection 1 shows "2", End
// shows "3", and the last page disables NextBtn.
TEST_F(EditingTest, KeysMoveTheSelectionAndTheStatusLineFollows) {
  AddPages({1, 2, 3});
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_Right);
  EXPECT_EQ(strip->Selected(), 1);
  EXPECT_EQ(StatusParam(strip->SLabel, "recn"), QStringLiteral("2"));
  QTest::keyClick(View(), Qt::Key_End);
  EXPECT_EQ(StatusParam(strip->SLabel, "recn"), QStringLiteral("3"));
  EXPECT_FALSE(strip->NextBtn->isEnabled());
}

// A TIFF page saved with type 1 is stored as JPEG. The size column follows the new bytes, and the
// width, height, array, model text and status line all take the new format and size.
TEST_F(EditingTest, WritingBackAConvertedPicture) {
  QImage tif(80, 40, QImage::Format_RGB32);
  tif.fill(Qt::yellow);
  AddPage(1, 1, 5, EncodeTiff(tif));
  AddPage(2, 2, 8, QByteArray("text"));
  strip->RefreshBtnClick();
  ClickThumbnail(0);
  QImage edited(30, 60, QImage::Format_RGB32);
  edited.fill(Qt::cyan);
  // Page 0 is selected, and SaveImage is expected to write to it, not to the text page after it.
  strip->SaveImage(edited, 1);
  PageRow page = Pages()[0];
  EXPECT_EQ(page.type, 1);
  EXPECT_EQ(page.size, page.original.size());
  EXPECT_EQ(DecodeJpeg(page.original).size(), QSize(30, 60));
  EXPECT_EQ(QSize(page.width, page.height), QSize(30, 60));
  // The 30x60 picture gets a thumbnail scaled up to height 100: 60→100 and 30→50.
  EXPECT_EQ(DecodeJpeg(page.small).size(), QSize(50, 100));
  EXPECT_EQ(strip->ImagesAr[0].FTypeString, QStringLiteral("JPG"));
  EXPECT_EQ(View()->model()->index(0, 0).data().toString(), QStringLiteral("JPG 30x60"));
  EXPECT_EQ(StatusParam(strip->SLabel, "format"), QStringLiteral("JPG"));
  EXPECT_EQ(StatusParam(strip->SLabel, "info"), QStringLiteral("30x60"));
  EXPECT_EQ(strip->Selected(), 0);

  const struct {
    int type;
    ImageFormat format;
  } outputs[] = {{3, ImageFormat::Gif}, {4, ImageFormat::Png}, {6, ImageFormat::Tiff}};
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.type);
    strip->SaveImage(edited, o.type);
    page = Pages()[0];
    EXPECT_EQ(page.type, o.type);
    const QImage back = DecodeImage(page.original, o.format);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(30, 60));
    EXPECT_EQ(strip->ImagesAr[0].FTypeString, FileTypeExt(o.type));
  }
}

// SaveStream writes the row named by its key, not the selected one. Page 2 is selected, yet
// Key(101), the first page, receives the bytes.
TEST_F(EditingTest, SaveStreamWritesThePageItCameFrom) {
  AddPages({1, 2});
  ClickThumbnail(1);
  strip->SaveStream(QByteArray("новый текст"), Key(101));
  const std::vector<PageRow> rows = Pages();
  EXPECT_EQ(rows[0].original, QByteArray("новый текст"));
  EXPECT_EQ(rows[0].size, QByteArray("новый текст").size());
  EXPECT_EQ(rows[1].original, QByteArray("page 2"));
  EXPECT_EQ(strip->ImagesAr[0].FSize, QByteArray("новый текст").size());

  // A page deleted meanwhile: the bytes are not silently lost.
  Exec(QStringLiteral("delete from IMAGES where GUID=CHAR_TO_UUID('%1')").arg(Key(102)));
  // Saving to a deleted row throws std::runtime_error instead of writing nothing.
  EXPECT_THROW(strip->SaveStream(QByteArray("x"), Key(102)), std::runtime_error);
  // A page of another record is still written.
  strip->SaveStream(QByteArray("again"), Key(101));
  EXPECT_EQ(Pages()[0].original, QByteArray("again"));
}

// A 6000x4000 PNG is replaced by a 4000x6000 one. The save must keep the event loop running while
// the new thumbnail is made.
TEST_F(EditingTest, ALargePageSavedFromTheEditorGetsItsThumbnailWhileTheWindowGoesOn) {
  // A large scan as the editor writes it back: flat, quick to store and slow to decode.
  AddPage(1, 1, 4, PngOf(6000, 4000, Qt::red));
  strip->RefreshBtnClick();
  ClickThumbnail(0);
  const QByteArray edited = PngOf(4000, 6000, Qt::blue);
  // TicksDuring counts timer ticks during the call. More than three ticks, and no single pause
  // longer than a third of the total, show that the window kept working.
  const TTicks ticks = TicksDuring([&] { strip->SavePageFile(edited, 4); });
  // However busy the machine, the ticks went on while the thumbnail was made.
  EXPECT_GT(ticks.count, 3) << ticks.total << " ms";
  EXPECT_LT(ticks.longest * 3, ticks.total) << "longest pause " << ticks.longest << " ms of " << ticks.total << " ms";
  const PageRow row = Pages()[0];
  EXPECT_EQ(QSize(row.width, row.height), QSize(4000, 6000));
  // The new thumbnail is fitted to height 100: 4000x6000 scaled by 1/60 gives about 66.7, rounded
  // to 67x100.
  EXPECT_EQ(DecodeImage(row.small, ImageFormat::Jpeg).size(), QSize(67, 100));
  // The thumbnail the strip shows is the new picture's: upright and blue.
  auto* model = static_cast<TThumbnailModel*>(View()->model());
  QImage shown;
  // Waits up to 10 s for the strip's thumbnail to be replaced by the new, blue picture.
  QTRY_VERIFY_WITH_TIMEOUT((shown = model->index(0, 0).data(Qt::DecorationRole).value<QImage>(),
                            shown.pixelColor(shown.width() / 2, shown.height() / 2).blue() > 200),
                           10000);
  // The thumbnail is portrait, like the new 4000x6000 picture.
  EXPECT_LT(shown.width(), shown.height());
  EXPECT_LT(shown.pixelColor(shown.width() / 2, shown.height() / 2).red(), 60);
  EXPECT_EQ(strip->ImagesAr[0].Width, 4000);
  EXPECT_EQ(strip->Selected(), 0);
}

TEST_F(EditingTest, ALargePageIsWrittenWhileTheWindowGoesOn) {
  AddPage(1, 1, 7, QByteArray("%PDF-1.4 old"));
  strip->RefreshBtnClick();
  // A 32 MiB body (32 << 20 = 33554432 bytes), large enough that writing it spans several ticks.
  const QByteArray large(32 << 20, 'p');
  bool oldStillStored = false;
  // The first tick comes while the file is being written: the page still holds the old one.
  const TTicks ticks = TicksDuring([&] { EXPECT_TRUE(strip->SaveStream(large, Key(101))); },
                                   [&] { oldStillStored = Pages()[0].original == QByteArray("%PDF-1.4 old"); });
  // At least one tick arrived while writing, and at that tick the row still held the old file. The
  // new bytes therefore become visible only once written.
  EXPECT_GT(ticks.count, 0) << ticks.total << " ms";
  EXPECT_TRUE(oldStillStored);
  const PageRow row = Pages()[0];
  EXPECT_EQ(row.size, large.size());
  EXPECT_TRUE(row.original == large);
  EXPECT_EQ(strip->ImagesAr[0].FSize, large.size());
}

// A second connection's uncommitted update holds the row. SaveStream must refuse with a Russian
// message, and it succeeds once that transaction is rolled back.
TEST_F(EditingTest, APageAnotherUserIsSavingIsNotWrittenAndTheSaveIsToldInRussian) {
  AddPage(1, 1, 7, QByteArray("%PDF-1.4 old"));
  strip->RefreshBtnClick();
  db::Database other;
  other.SetDatabaseName(JobPath());
  other.SetUserName(QStringLiteral("SYSDBA"));
  other.SetPassword(QStringLiteral("masterkey"));
  other.SetCharSet(QStringLiteral("UTF8"));
  other.Open();
  {
    // The other user's save is under way: their transaction holds the row.
    db::Transaction tr(other, db::Transaction::WriteOptions());
    db::Query q(other, &tr);
    q.SetSQL(QStringLiteral("update IMAGES set ORIGINAL_IMAGE='theirs' where GUID=CHAR_TO_UUID(:G)"));
    q.ParamByName(QStringLiteral("G")).SetString(Key(101));
    q.ExecQuery();
    q.Close();
    try {
      strip->SaveStream(QByteArray("mine"), Key(101));
      // Reached only when SaveStream returns without throwing, which counts as a failure.
      ADD_FAILURE() << "written over a row being saved";
    } catch (const std::exception& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Запись сейчас сохраняет другой пользователь; попробуйте ещё раз"));
    }
    // Rolling back releases the row and restores its old contents.
    tr.Rollback();
  }
  other.Close();
  EXPECT_EQ(Pages()[0].original, QByteArray("%PDF-1.4 old"));
  // Once their save has ended, ours goes through.
  EXPECT_TRUE(strip->SaveStream(QByteArray("mine"), Key(101)));
  EXPECT_EQ(Pages()[0].original, QByteArray("mine"));
}

// The file dragged out is named by the page's NOM and its type's extension, 7.PDF, not by its
// position. The file holds the stored bytes.
TEST_F(EditingTest, DraggingAPageOutGivesItsFileNamedByNumberAndType) {
  AddPage(1, 7, 7, QByteArray("%PDF-1.4 page"));
  AddPage(2, 8, 1, JpegOf(10, 10));
  strip->RefreshBtnClick();
  std::unique_ptr<QMimeData> data = strip->PageDragData(0);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->urls().size(), 1);
  const QString path = data->urls()[0].toLocalFile();
  EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("7.PDF"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 page"));
  // Dropped on the strip itself it adds nothing.
  EXPECT_EQ(Drop(*data, QPoint(5, 5), Qt::CopyAction, Qt::CopyAction), Qt::IgnoreAction);
  EXPECT_EQ(Pages().size(), 2u);

  // Once the second page's row is gone, its drag data is null and one dialog names the file 8.JPG.
  Exec(QStringLiteral("delete from IMAGES where GUID=CHAR_TO_UUID('%1')").arg(Key(102)));
  EXPECT_FALSE(strip->PageDragData(1));
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(TestDialogs().texts()[0].contains(QStringLiteral("8.JPG")));
}

// A right click records the point in Xm and Ym. Opening the menu selects the thumbnail under that
// point and shows N1–N3, or only N4 over empty space. N1's and N4's enabled state follow SBtn and
// AppBtn.
TEST_F(EditingTest, PopupMenuOnAThumbnailAndOnEmptySpace) {
  AddPages({1, 2});
  QTest::mousePress(Viewport(), Qt::RightButton, {}, CellCenter(1));
  QTest::mouseRelease(Viewport(), Qt::RightButton, {}, CellCenter(1));
  EXPECT_EQ(QPoint(strip->Xm, strip->Ym), CellCenter(1));
  strip->PopupMenu1Popup();
  EXPECT_EQ(strip->Selected(), 1);
  EXPECT_TRUE(strip->N1->isVisible() && strip->N2->isVisible() && strip->N3->isVisible());
  EXPECT_FALSE(strip->N4->isVisible());
  EXPECT_EQ(strip->N1->isEnabled(), strip->SBtn->isEnabled());
  EXPECT_TRUE(strip->N2->isEnabled());
  TestDialogs().answer(mbYes);
  // N2 deletes the selected page once Yes is scripted, leaving only page 1.
  strip->N2->trigger();
  EXPECT_EQ(Order(), (std::vector<int>{1}));

  // A point near the viewport's bottom-right corner, where no thumbnail lies once only one page is
  // left.
  const QPoint empty(Viewport()->width() - 5, Viewport()->height() - 5);
  QTest::mousePress(Viewport(), Qt::RightButton, {}, empty);
  strip->PopupMenu1Popup();
  EXPECT_FALSE(strip->N1->isVisible() || strip->N2->isVisible() || strip->N3->isVisible());
  EXPECT_TRUE(strip->N4->isVisible());
  EXPECT_TRUE(strip->N4->isEnabled());
  // With AppBtn disabled, reopening the menu disables N4 as well.
  strip->AppBtn->setEnabled(false);
  strip->PopupMenu1Popup();
  EXPECT_FALSE(strip->N4->isEnabled());
}

}  // namespace
}  // namespace kelpo::test
