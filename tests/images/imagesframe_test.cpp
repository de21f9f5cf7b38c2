// The page strip over the archival files of a job file, driven as the user drives it.
#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "common/formatting.h"
#include "controls/patternlabel.h"
#include "frames/framefixture.h"
#include "images/kelpoimagesframe.h"
#include "images/thumbnailmodel.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"

namespace kelpo::test {
namespace {

// Fills a w×h picture with one colour and encodes it as JPEG in memory. The tests use it as
// thumbnail bytes that decode, so the centre of the decoded thumbnail can be checked for the green
// channel of Qt::darkGreen.
QByteArray Jpeg(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

// Fixture over the job-file database. SetUp creates two file records, Key(1) and Key(2). Each test
// adds its own pages with AddPage and then builds the strip with OpenStrip, which parents it to
// window_.
class ImagesFrameTest : public FrameDbTest {
 protected:
  void SetUp() override {
    FrameDbTest::SetUp();
    // A fatal failure in the base SetUp leaves no usable database, so adding records would only
    // pile further failures on top of it.
    if (HasFatalFailure()) return;
    // Record Key(1) is the one the tests give pages to. Record Key(2) starts with none, for the
    // empty-strip cases.
    AddFile(1, 1, QStringLiteral("три листа"));
    AddFile(2, 2, QStringLiteral("без листов"));
  }

  // Writes one IMAGES row straight into the database. The page GUID is Key(100 + key) and its
  // parent is Key(file), so page key 1 becomes Key(101), as the GUID check in the ordering test
  // expects. ORIGINAL_IMAGE always holds the same few bytes; only SMALL_IMAGE, the type and the
  // sizes shape what the strip shows.
  void AddPage(int key, int file, int nom, int type, int size, int w, int h, const QByteArray& small,
               const QString& anno = QString()) {
    // Reuses the shared write query. Closing it before SetSQL drops any statement still open on
    // it, and closing it afterwards leaves it free for the next caller.
    db::Query& q = dm_->WQuery;
    q.Close();
    q.SetSQL(QStringLiteral(
        "insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,HEIGHT,WIDTH,NOM,ANNO,ORIGINAL_IMAGE,SMALL_IMAGE) "
        "values (CHAR_TO_UUID(:GUID),CHAR_TO_UUID(:GUID_REC),:ID_TYPE,:FILESIZE,:HEIGHT,:WIDTH,:NOM,:ANNO,"
        ":ORIGINAL_IMAGE,:SMALL_IMAGE)"));
    q.ParamByName(QStringLiteral("GUID")).SetString(Key(100 + key));
    q.ParamByName(QStringLiteral("GUID_REC")).SetString(Key(file));
    q.ParamByName(QStringLiteral("ID_TYPE")).SetInteger(type);
    q.ParamByName(QStringLiteral("FILESIZE")).SetInteger(size);
    q.ParamByName(QStringLiteral("HEIGHT")).SetInteger(h);
    q.ParamByName(QStringLiteral("WIDTH")).SetInteger(w);
    q.ParamByName(QStringLiteral("NOM")).SetInteger(nom);
    // An empty annotation is stored as NULL. For such a page the annotation edit shows its no-data
    // text, as the navigation test checks on page 2.
    if (anno.isEmpty())
      q.ParamByName(QStringLiteral("ANNO")).SetNull();
    else
      q.ParamByName(QStringLiteral("ANNO")).SetString(anno);
    q.ParamByName(QStringLiteral("ORIGINAL_IMAGE")).SetBytes(QByteArray("original"));
    q.ParamByName(QStringLiteral("SMALL_IMAGE")).SetBytes(small);
    q.ExecQuery();
    q.Close();
  }

  // Three pages of file 1, written out of their order.
  void AddThreePages() {
    // Pages are inserted as 3, 1, 2, so the strip has to order them by NOM rather than by
    // insertion. Page 3 has zero width and height and no thumbnail. Page 1 has a real JPEG
    // thumbnail and an annotation. Page 2 has thumbnail bytes that are not a picture.
    AddPage(3, 1, 3, 7, 5000, 0, 0, QByteArray());
    AddPage(1, 1, 1, 1, 2048, 2480, 3508, Jpeg(70, 100), QStringLiteral("Титульный лист"));
    AddPage(2, 1, 2, 4, 1024, 640, 480, QByteArray("not a jpeg"));
  }

  // The strip on the file list, shown on the record with key.
  void OpenStrip(int key) {
    // HardRefresh makes Delo see rows written since it was opened. Without it, Locate could miss a
    // record just added.
    dm_->HardRefresh(&dm_->Delo);
    ASSERT_TRUE(dm_->Delo.Locate(QStringLiteral("GUID"), Key(key)));
    // The strip is owned by window_. AnEdit and AnEditButton, which the tests read, belong to the
    // annotation panel turned on here.
    strip = new TKelpoImagesFrame(window_.get());
    strip->ShowAnPanel = true;
    strip->SetDataSet(&dm_->Delo, &dm_->DSDelo);
    strip->setGeometry(0, 0, 800, 500);
    window_->show();
    strip->show();
    // ShowFrame loads the pages of the current record. Until it is called the strip holds nothing
    // and does not follow Delo.
    strip->ShowFrame();
  }

  // Reads one named field from the status label's pattern, such as count, sum, recn, format or
  // info.
  QString Param(const char* name) const { return StatusParam(strip->SLabel, name); }
  QPushButton* Button(const char* name) const { return strip->findChild<QPushButton*>(QLatin1String(name)); }
  // The thumbnail list is found by its object name. Caption is the display-role text of a row, for
  // example "JPG 2480x3508".
  QListView* View() const { return strip->findChild<QListView*>(QStringLiteral("ImageMView")); }
  QString Caption(int row) const { return View()->model()->index(row, 0).data().toString(); }
  // The enabled buttons among the navigation and page buttons, in strip order.
  QString Enabled() const {
    QString s;
    for (const char* name : {"FirstBtn", "PrevBtn", "NextBtn", "LastBtn", "AppBtn", "SBtn", "SaveAllBtn", "DBtn",
                             "ClearBtn", "RefreshBtn", "FullBtn"})
      if (Button(name)->isEnabled()) s += QLatin1String(name) + QLatin1Char(' ');
    return s.trimmed();
  }

  // Null until OpenStrip runs. The window, not the fixture, deletes it.
  TKelpoImagesFrame* strip = nullptr;
};

// With ID_TYPE 1, 4 and 7 the captions read JPG, PNG and PDF. Pages with a width and height show
// "WxH"; page 3 has neither, so its caption carries the size text.
TEST_F(ImagesFrameTest, PagesInOrderWithStatusLineAndNavigation) {
  AddThreePages();
  OpenStrip(1);
  ASSERT_EQ(strip->ImagesAr.size(), 3u);
  EXPECT_EQ(Caption(0), QStringLiteral("JPG 2480x3508"));
  EXPECT_EQ(Caption(1), QStringLiteral("PNG 640x480"));
  EXPECT_EQ(Caption(2), QStringLiteral("PDF ") + strip->ImagesAr[2].FSizeString);
  for (int i = 0; i < 3; ++i) {
    // After ordering, Nom runs 1..3, Index 0..2 and Guid Key(101)..Key(103), whatever the
    // insertion order was.
    EXPECT_EQ(strip->ImagesAr[i].Nom, i + 1);
    EXPECT_EQ(strip->ImagesAr[i].Index, i);
    EXPECT_EQ(strip->ImagesAr[i].Guid, Key(101 + i));
  }
  EXPECT_EQ(Param("count"), QStringLiteral("3"));
  // The sum is formatted by FileSizeText over 2048 + 1024 + 5000 = 8072 bytes.
  EXPECT_EQ(Param("sum"), FileSizeText(2048 + 1024 + 5000));
  EXPECT_EQ(Param("recn"), QStringLiteral("1"));
  EXPECT_EQ(Param("format"), QStringLiteral("JPG"));
  EXPECT_EQ(Param("info"), QStringLiteral("2480x3508"));
  EXPECT_EQ(strip->AnEdit->text(), QStringLiteral("Титульный лист"));
  // On the first page, FirstBtn and PrevBtn are the only buttons of the list that stay disabled.
  EXPECT_EQ(Enabled(), QStringLiteral("NextBtn LastBtn AppBtn SBtn SaveAllBtn DBtn ClearBtn RefreshBtn FullBtn"));

  QTest::mouseClick(Button("NextBtn"), Qt::LeftButton);
  EXPECT_EQ(Param("recn"), QStringLiteral("2"));
  EXPECT_EQ(Param("format"), QStringLiteral("PNG"));
  EXPECT_EQ(strip->AnEdit->text(), QStringLiteral("Нет данных"));
  EXPECT_TRUE(Button("FirstBtn")->isEnabled());
  EXPECT_TRUE(Button("LastBtn")->isEnabled());

  QTest::mouseClick(Button("LastBtn"), Qt::LeftButton);
  EXPECT_EQ(Param("recn"), QStringLiteral("3"));
  // Page 3 stored 0×0, so its info field shows the no-data text instead of a size.
  EXPECT_EQ(Param("info"), QStringLiteral("Нет данных"));
  EXPECT_FALSE(Button("NextBtn")->isEnabled());
  EXPECT_FALSE(Button("LastBtn")->isEnabled());

  QTest::mouseClick(Button("PrevBtn"), Qt::LeftButton);
  QTest::mouseClick(Button("FirstBtn"), Qt::LeftButton);
  EXPECT_EQ(Param("recn"), QStringLiteral("1"));

  // A click on a thumbnail selects it.
  const QRect cell = View()->visualRect(View()->model()->index(2, 0));
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(Param("recn"), QStringLiteral("3"));
}

// With no pages, only adding, refreshing and full screen stay enabled. The sum field is empty
// rather than a formatted zero.
TEST_F(ImagesFrameTest, RecordWithoutPagesAndWithOnePage) {
  OpenStrip(2);
  EXPECT_TRUE(strip->ImagesAr.empty());
  EXPECT_EQ(Param("count"), QStringLiteral("0"));
  EXPECT_EQ(Param("sum"), QString());
  EXPECT_EQ(Enabled(), QStringLiteral("AppBtn RefreshBtn FullBtn"));
  EXPECT_FALSE(strip->AnEditButton->isEnabled());

  // A page written behind the strip's back stays unseen until RefreshBtn reloads. After the
  // reload, the one page is current and the page buttons come on.
  AddPage(1, 2, 1, 1, 300, 10, 20, Jpeg(5, 10));
  QTest::mouseClick(Button("RefreshBtn"), Qt::LeftButton);
  EXPECT_EQ(Param("count"), QStringLiteral("1"));
  EXPECT_EQ(Param("recn"), QStringLiteral("1"));
  EXPECT_EQ(Enabled(), QStringLiteral("AppBtn SBtn SaveAllBtn DBtn ClearBtn RefreshBtn FullBtn"));
}

// While the strip is shown, moving Delo reloads it for the new record, which has no pages, and
// ParentGuid follows.
TEST_F(ImagesFrameTest, FollowsTheCurrentRecordWhileShown) {
  AddThreePages();
  OpenStrip(1);
  ASSERT_EQ(strip->ImagesAr.size(), 3u);
  ASSERT_TRUE(dm_->Delo.Locate(QStringLiteral("GUID"), Key(2)));
  EXPECT_TRUE(strip->ImagesAr.empty());
  EXPECT_EQ(Param("count"), QStringLiteral("0"));
  EXPECT_EQ(strip->ParentGuid, Key(2));

  // After ExitFrame the strip keeps its last contents while Delo moves. The next ShowFrame loads
  // the current record again.
  strip->ExitFrame();
  ASSERT_TRUE(dm_->Delo.Locate(QStringLiteral("GUID"), Key(1)));
  EXPECT_TRUE(strip->ImagesAr.empty()) << "a strip that is not shown does not follow";
  strip->ShowFrame();
  EXPECT_EQ(strip->ImagesAr.size(), 3u);
}

// Both tables are emptied and Delo refreshed, so there is no current record at all. Only FullBtn
// stays enabled; even AppBtn goes off, unlike the record with no pages.
TEST_F(ImagesFrameTest, ParentWithoutRecordsGivesAnEmptyStrip) {
  AddThreePages();
  OpenStrip(1);
  Exec(QStringLiteral("delete from IMAGES"));
  Exec(QStringLiteral("delete from KATALOG"));
  dm_->HardRefresh(&dm_->Delo);
  strip->ShowFrame();
  EXPECT_TRUE(strip->ImagesAr.empty());
  EXPECT_EQ(View()->model()->rowCount(), 0);
  EXPECT_EQ(Param("count"), QStringLiteral("0"));
  EXPECT_EQ(strip->AnEdit->text(), QStringLiteral("Нет данных"));
  EXPECT_EQ(Enabled(), QStringLiteral("FullBtn"));
}

// Asking each row for DecorationRole is what starts the thumbnail reads. The decoder works off the
// GUI thread, so WaitForDone and then processEvents are needed to deliver its results before
// Status is checked.
TEST_F(ImagesFrameTest, ThumbnailsAreReadWhenDrawnAndDecodedInTheBackground) {
  AddThreePages();
  OpenStrip(1);
  auto* model = View()->model();
  for (int row = 0; row < 3; ++row) model->index(row, 0).data(Qt::DecorationRole);
  auto* thumbs = static_cast<TThumbnailModel*>(model);
  thumbs->Decoder().WaitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(strip->ImagesAr[0].Status, QStringLiteral("ok"));
  const QImage shown = model->index(0, 0).data(Qt::DecorationRole).value<QImage>();
  EXPECT_EQ(shown.height(), 100);
  // The column is taken at half the width and the row at 50, inside the 100-pixel-tall thumbnail.
  // Only the green channel is compared.
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, 50).green(), QColor(Qt::darkGreen).green());
  // Broken thumbnail bytes and a missing thumbnail both give the placeholder.
  EXPECT_EQ(strip->ImagesAr[1].Status, QStringLiteral("no"));
  EXPECT_EQ(strip->ImagesAr[2].Status, QStringLiteral("no"));
  const QImage placeholder = model->index(1, 0).data(Qt::DecorationRole).value<QImage>();
  // The placeholder has the tooltip colour inside and a black edge at column 0.
  EXPECT_EQ(placeholder.pixelColor(5, 5), QPalette().color(QPalette::ToolTipBase));
  EXPECT_EQ(placeholder.pixelColor(0, 50), QColor(Qt::black));
}

// Four pages: one wide, one tall, one with a five-digit width whose caption is long, and one with
// no size, whose caption is its size text.
TEST_F(ImagesFrameTest, EveryCellHoldsAWholeThumbnailAndItsCaption) {
  // The first page is a wide picture; a tall one and a long caption come after it.
  AddPage(1, 1, 1, 1, 2048, 600, 300, Jpeg(100, 50));
  AddPage(2, 1, 2, 5, 2048, 300, 600, Jpeg(50, 100));
  AddPage(3, 1, 3, 2, 2048, 12000, 9000, Jpeg(100, 75));
  AddPage(4, 1, 4, 8, 53, 0, 0, QByteArray());
  OpenStrip(1);
  auto* model = View()->model();
  for (int row = 0; row < 4; ++row) model->index(row, 0).data(Qt::DecorationRole);
  auto* thumbs = static_cast<TThumbnailModel*>(model);
  thumbs->Decoder().WaitForDone();
  QCoreApplication::processEvents();
  // Laid out again with the thumbnails at hand, as after a page was dragged to a new place.
  thumbs->Reordered();
  View()->doItemsLayout();
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const QModelIndex index = model->index(row, 0);
    const QRect cell = View()->visualRect(index);
    const QVariant font = index.data(Qt::FontRole);
    // A row without FontRole is drawn in the view's font, so the metrics fall back to it.
    const QFontMetrics fm(font.isValid() ? font.value<QFont>() : View()->font());
    // Each cell must hold a full kThumbSize thumbnail plus one caption line, and be wide enough
    // for its caption.
    EXPECT_GE(cell.height(), TThumbnailModel::kThumbSize + fm.height()) << "the thumbnail and its caption are whole";
    EXPECT_GE(cell.width(), fm.horizontalAdvance(index.data().toString())) << index.data().toString().toStdString();
    EXPECT_EQ(cell.size(), View()->visualRect(model->index(0, 0)).size()) << "one size for every cell";
  }
}

TEST(ThumbnailIcons, IconOfEachFileType) {
  // IconIndex gives -1 for types without an icon. Some types share an icon: 10 and 22 give 3, 11
  // and 23 give 4, 16 and 18 give 9, 19 and 21 give 10.
  const std::vector<std::pair<int, int>> cases = {{0, -1}, {1, -1}, {6, -1}, {7, 0},  {8, 1},  {9, 2},
                                                  {10, 3}, {22, 3}, {11, 4}, {23, 4}, {12, 5}, {15, 8},
                                                  {16, 9}, {18, 9}, {19, 10}, {21, 10}, {24, -1}};
  for (auto [type, icon] : cases) EXPECT_EQ(TThumbnailModel::IconIndex(type), icon) << type;
  // No icon: only the tooltip square and its two edges.
  const QImage none = TThumbnailModel::Placeholder(24, QFont());
  EXPECT_EQ(none.pixelColor(50, 50), QPalette().color(QPalette::ToolTipBase));
  EXPECT_NE(TThumbnailModel::Placeholder(7, QFont()).pixelColor(50, 30), QPalette().color(QPalette::ToolTipBase));
}

TEST_F(ImagesFrameTest, EveryButtonCaptionHasGlyphsInAnInstalledFont) {
  // A sign no installed font has is drawn as an empty box: the button then says nothing.
  OpenStrip(1);
  const QStringList families = QFontDatabase::families();
  // A code point counts as drawable when any installed family has a glyph for it. ASCII is
  // skipped, and each miss is reported with the button's objectName and its hex code point.
  auto drawable = [&](char32_t c) {
    for (const QString& family : families)
      if (QFontMetrics(QFont(family)).inFontUcs4(c)) return true;
    return false;
  };
  QStringList missing;
  for (const QAbstractButton* b : strip->findChildren<QAbstractButton*>())
    for (char32_t c : b->text().toUcs4())
      if (c > 0x7f && !drawable(c)) missing << b->objectName() + QStringLiteral(": U+") + QString::number(c, 16);
  EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
}  // namespace kelpo::test
