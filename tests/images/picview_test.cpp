// The image editing view in the strip's file mode, driven by clicks and mouse drags; what the
// buttons store is read back from the job file.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <tiffio.h>

#include "common/formatting.h"
#include "common/tempfolder.h"
#include "data/changedrecord.h"
#include "controls/patternlabel.h"
#include "controls/radiogroup.h"
#include "images/framebar.h"
#include "images/fullscreenu.h"
#include "images/picviewframeu.h"
#include "images/picviewtabs.h"
#include "images/stripfixture.h"
#include "platform/db/dberror.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/imageops.h"
#include "platform/imaging/imageview.h"
#include "platform/imaging/tiffcodec.h"
#include "platform/ui/dialogservice.h"
#include "support/picturefixtures.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

namespace kelpo::test {
namespace {

// Red grows with x and green with y, while blue stays at 90. For w=120, x=119 gives red
// 119*255/120 = 252. Almost every pixel differs, so flips, turns and crops can be told apart by
// comparing whole images.
QImage Gradient(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 90));
  return image;
}

// A grey page of 32-bit floating-point samples, which no reader here turns into colours.
QByteArray FloatTiff() {
  QTemporaryDir dir;
  const QByteArray path = dir.filePath("float.tif").toLocal8Bit();
  TIFF* tif = TIFFOpen(path.constData(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 8);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  std::vector<float> row(8, 0.5f);
  for (int y = 0; y < 8; ++y) TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
  TIFFClose(tif);
  QFile f(dir.filePath("float.tif"));
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Fixture over StripTest that drives the picture view. TearDown resets failOnUnscripted, so a test
// that turned it on does not fail on dialogs raised while the fixture is torn down.
class PicViewTest : public StripTest {
 protected:
  void TearDown() override {
    TestDialogs().failOnUnscripted = false;
    StripTest::TearDown();
  }
  // Reloads the strip and opens file mode on its first page.
  void Open() {
    strip->RefreshBtn->click();
    QTest::mouseClick(strip->Button2, Qt::LeftButton);
  }
  // qobject_cast gives null whenever the current frame is not a picture view, for example after a
  // return to icon mode.
  TPicViewFrame* Pic() const { return qobject_cast<TPicViewFrame*>(strip->CurrentFrame); }
  QWidget* Canvas() const { return Pic()->Image->viewport(); }
  // Maps picture coordinates to viewport coordinates, rounded to whole pixels. That rounding is
  // why the angle and selection checks allow a tolerance.
  QPoint At(QPointF picture) const { return Pic()->Image->ToViewport(picture).toPoint(); }
  // The midpoint move makes sure the canvas sees at least one move between press and release, as a
  // real drag would produce.
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Canvas(), (from + to) / 2);
    QTest::mouseMove(Canvas(), to);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, to);
  }
  void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // Clicks one item of the rotation radio group. Item 0 gives a quarter turn (120×80 becomes
  // 80×120), item 3 is the automatic levelling, and item 4 is what a drawn line selects.
  void ChooseRotation(int item) { Click(Pic()->RotateTab->cxRadioGroup1->Item(item)); }

  // Another user stores bytes as page Key(100 + key) over a connection of their own, without
  // waiting for a lock: false when the row was locked (or the write failed otherwise).
  bool StoreAsAnotherUser(int key, const QByteArray& bytes) {
    db::Database other;
    other.SetDatabaseName(JobPath());
    other.SetUserName(QStringLiteral("SYSDBA"));
    other.SetPassword(QStringLiteral("masterkey"));
    other.SetCharSet(QStringLiteral("UTF8"));
    other.Open();
    bool stored = false;
    {
      // The inner block ends the transaction and query before other.Close() runs.
      db::Transaction tr(other, db::Transaction::WriteOptions());
      db::Query q(other, &tr);
      q.SetSQL(QStringLiteral("update IMAGES set ORIGINAL_IMAGE=:B, FILESIZE=:S where GUID=CHAR_TO_UUID(:G)"));
      q.ParamByName(QStringLiteral("B")).SetBytes(bytes);
      q.ParamByName(QStringLiteral("S")).SetInteger(int(bytes.size()));
      q.ParamByName(QStringLiteral("G")).SetString(Key(100 + key));
      try {
        q.ExecQuery();
        q.Close();
        tr.Commit();
        stored = true;
      } catch (const db::DbError& e) {
        ADD_FAILURE() << e.what();
      }
    }
    other.Close();
    return stored;
  }

  // A turned picture is saved while another user stores page 1 twice: once as the save begins,
  // once while the question about it waits for its answer. Gives how often the question came.
  int SaveWhileAnotherUserStores(const QByteArray& first, const QByteArray& second) {
    int asked = 0;
    bool storedWhileAsked = false;
    dm_->ibase.SetOnRowChanged([&](db::Database&) {
      if (++asked == 1) storedWhileAsked = StoreAsAnotherUser(1, second);
      return AskChangedRecord();
    });
    ChooseRotation(0);
    Click(Pic()->RotateTab->cxButton1);
    bool storedDuringSave = false;
    // TicksDuring runs the second lambda on event-loop ticks that come while the first is running.
    // A count above zero shows the loop turned during the save, which gave the other user a chance
    // to store.
    const TTicks ticks = TicksDuring([&] { Click(Pic()->cxButton3); },
                                     [&] { storedDuringSave = StoreAsAnotherUser(1, first); });
    EXPECT_GT(ticks.count, 0);
    EXPECT_TRUE(storedDuringSave);
    // No lock held while the question waited: the other user's second save went through.
    EXPECT_TRUE(storedWhileAsked);
    // Every dialog shown must be the changed-record question, and their number must match the
    // number of times the hook was called.
    for (const QString& text : TestDialogs().texts()) EXPECT_TRUE(text.contains(QString::fromUtf8(kRecordChangedText))) << text.toStdString();
    EXPECT_EQ(int(TestDialogs().shown.size()), asked);
    return asked;
  }
};

// Starting state: save (cxButton3), undo (cxButton4) and the crop's apply are disabled, zoom is on
// item 0, resampling is Bicubic and the tool panel is 250 wide.
TEST_F(PicViewTest, PicturePagesGetTheEditingViewWithItsStartingState) {
  AddPage(1, 1, 4, EncodePng(Gradient(120, 80)));
  Open();
  TPicViewFrame* pic = Pic();
  ASSERT_NE(pic, nullptr);
  EXPECT_FALSE(strip->NoViewLabel->isVisible());
  EXPECT_EQ(pic->Picture().size(), QSize(120, 80));
  EXPECT_EQ(pic->FT, 4);
  EXPECT_FALSE(pic->cxButton3->isEnabled());
  EXPECT_FALSE(pic->cxButton4->isEnabled());
  EXPECT_FALSE(pic->CropTab->cxButton6->isEnabled());
  EXPECT_EQ(pic->ZoomGroup->ItemIndex(), 0);
  EXPECT_EQ(pic->SizeTab->cxComboBox1->currentText(), QStringLiteral("Bicubic"));
  EXPECT_EQ(pic->LeftPanel->width(), 250);
  EXPECT_TRUE(pic->ZoomPanel->text().startsWith(QStringLiteral("Масштаб: ")));
  EXPECT_TRUE(pic->ZoomPanel->text().endsWith(QStringLiteral("%")));
  for (const char* name : {"cxButton1", "cxButton5", "cxButton2", "cxButton9", "cxButton17", "cxButton7",
                           "cxButton8", "cxButton10", "cxButton11", "cxButton14", "cxButton18", "cxTrackBar6",
                           "cxSpinEdit4", "AngleText", "cxComboBox1", "cxCheckBox1", "cxPageControl1"})
    EXPECT_NE(pic->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;

  // Button1 folds the tool panel to width 0 and brings it back to 250.
  Click(pic->Button1);
  EXPECT_EQ(pic->LeftPanel->width(), 0);
  Click(pic->Button1);
  EXPECT_EQ(pic->LeftPanel->width(), 250);

  // Read-only mode disables the editing tools but keeps zooming.
  pic->SetReadOnly(true);
  EXPECT_FALSE(pic->RotateTab->cxButton1->isEnabled());
  EXPECT_FALSE(pic->LevelsTab->cxTrackBar1->isEnabled());
  EXPECT_TRUE(pic->ZoomGroup->isEnabled());
}

// A page too large to hold in memory is not opened at full size: the message names its size,
// the view stays empty and the program goes on.
TEST_F(PicViewTest, APageTooLargeToOpenIsNamedWithItsSize) {
  // In a baseline JPEG frame header, the marker is followed by a two-byte length and a one-byte
  // precision. Height therefore sits at marker + 5 and width at marker + 7, and 0xFF 0xDC writes
  // 65500 into each. The scan data still describes 16×16, but only the header matters for the size
  // check.
  QByteArray huge = EncodeJpeg(Gradient(16, 16));
  const qsizetype sof = huge.indexOf("\xFF\xC0");
  ASSERT_GT(sof, 0);
  for (const qsizetype at : {sof + 5, sof + 7}) {  // height, then width: 65500
    huge[at] = char(0xFF);
    huge[at + 1] = char(0xDC);
  }
  AddPage(1, 1, 1, huge);
  // Lets the error message appear without a scripted answer, so that its text can be read
  // afterwards.
  TestDialogs().failOnUnscripted = false;
  Open();
  ASSERT_NE(Pic(), nullptr);
  EXPECT_TRUE(Pic()->Picture().isNull());
  const QStringList texts = TestDialogs().texts();
  ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Изображение 65500 × 65500 пикселей слишком велико"))) << texts[0].toStdString();
}

// A picture of a kind nothing here can show says so, and why, instead of an empty view.
TEST_F(PicViewTest, AKindThatCannotBeShownIsNamed) {
  AddPage(1, 1, 5, FloatTiff());
  TestDialogs().failOnUnscripted = false;
  Open();
  ASSERT_NE(Pic(), nullptr);
  EXPECT_TRUE(Pic()->Picture().isNull());
  EXPECT_EQ(TestDialogs().texts(),
            QStringList{QStringLiteral("Изображение не удаётся показать: такой вид изображения (глубина цвета, "
                                       "цветовая модель или сжатие) не поддерживается.")});
}

// Over 320 pixels the line rises by 320·tan 4° ≈ 22.4 pixels. The drag follows it from x=60 to
// x=340, so the proposal is about -4: in picture coordinates, up is negative y.
TEST_F(PicViewTest, ADrawnLineProposesTheTurnThatLevelsIt) {
  // A dark line rising to the right by 4 degrees on white.
  QImage page(400, 300, QImage::Format_RGB32);
  page.fill(Qt::white);
  const double slope = std::tan(4 * M_PI / 180);
  {
    QPainter p(&page);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(QPointF(40, 200), QPointF(360, 200 - 320 * slope));
  }
  AddPage(1, 1, 4, EncodePng(page));
  Open();
  ASSERT_NE(Pic(), nullptr);
  // cxButton5 puts the canvas in line-drawing mode, and drawing a line switches the rotation
  // choice to item 4.
  Click(Pic()->RotateTab->cxButton5);
  Drag(At({60, 200 - 20 * slope}), At({340, 200 - 300 * slope}));
  EXPECT_TRUE(Pic()->Image->HasLine());
  EXPECT_EQ(Pic()->RotateTab->cxRadioGroup1->ItemIndex(), 4);
  bool ok = false;
  const double proposal = QLocale().toDouble(Pic()->RotateTab->AngleText->text(), &ok);
  ASSERT_TRUE(ok) << Pic()->RotateTab->AngleText->text().toStdString();
  EXPECT_NEAR(proposal, -4, 0.8);  // the drag lands on whole viewport pixels
  // Pressed on the line and moved, it keeps the angle.
  const QString before = Pic()->RotateTab->AngleText->text();
  Drag(At({200, 200 - 160 * slope}), At({200, 200 - 160 * slope}) + QPoint(0, 20));
  EXPECT_EQ(Pic()->RotateTab->AngleText->text(), before);

  // The exact proposal for the drawn line levels the drawn line in the picture.
  Pic()->RotateTab->AngleText->setText(QLocale().toString(TPicViewFrame::Angle(40, 200, 320, -320 * slope), 'f', 4));
  Click(Pic()->RotateTab->cxButton1);
  const QImage turned = Pic()->Picture();
  ASSERT_GT(turned.width(), 400);
  EXPECT_FALSE(Pic()->Image->HasLine());
  // Gives the row of the darkest pixel in column x, or -1 when the column is white, because best
  // starts at 0. Two columns 240 apart must have their darkest rows within one of each other.
  auto darkest = [&](int x) {
    int best = 0, row = -1;
    for (int y = 0; y < turned.height(); ++y) {
      const int v = 255 - qGray(turned.pixel(x, y));
      if (v > best) best = v, row = y;
    }
    return row;
  };
  const int left = darkest(turned.width() / 2 - 120), right = darkest(turned.width() / 2 + 120);
  ASSERT_GE(left, 0);
  EXPECT_LE(std::abs(left - right), 1);
  EXPECT_TRUE(Pic()->cxButton3->isEnabled());
}

TEST_F(PicViewTest, AutomaticRotationLevelsTextAndLeavesABlankPage) {
  QImage text(1200, 900, QImage::Format_RGB32);
  text.fill(Qt::white);
  {
    QPainter p(&text);
    for (int line = 0; line < 16; ++line)
      for (int x = 120; x < 1080; x += 70) p.fillRect(x, 100 + line * 45, 50 + (x * 7 + line * 13) % 15, 14, Qt::black);
  }
  // Page 1 is the text turned by 3 degrees. Page 2 is a grey gradient with no text for the
  // automatic rotation to find.
  AddPage(1, 1, 4, EncodePng(RotateFree(text, 3, Qt::white, true)));
  AddPage(2, 2, 4, EncodePng(Gradient(400, 300).convertToFormat(QImage::Format_Grayscale8)));
  Open();
  ASSERT_NE(Pic(), nullptr);
  ChooseRotation(3);
  Click(Pic()->RotateTab->cxButton1);
  EXPECT_EQ(Pic()->Undo().Count(), 1);
  EXPECT_NEAR(DetectSkew(Pic()->Picture(), {300, 15, 0.1, false}), 0, 0.2);

  // Undoing the turn before moving on leaves no edit to ask about. Applied to the gradient page,
  // automatic rotation changes nothing and adds no undo step.
  Click(Pic()->cxButton4);
  strip->NextBtn->click();
  ASSERT_NE(Pic(), nullptr);
  const QImage blank = Pic()->Picture();
  Click(Pic()->RotateTab->cxButton1);
  EXPECT_EQ(Pic()->Picture(), blank);
  EXPECT_EQ(Pic()->Undo().Count(), 0);
}

TEST_F(PicViewTest, QuarterTurnSavedKeepsThePngTypeAndSwapsTheSize) {
  AddPage(1, 1, 4, EncodePng(Gradient(120, 80)));
  Open();
  ASSERT_NE(Pic(), nullptr);
  const PageRow before = Pages()[0];
  ChooseRotation(0);
  Click(Pic()->RotateTab->cxButton1);
  EXPECT_EQ(Pic()->Picture().size(), QSize(80, 120));
  Click(Pic()->cxButton3);
  const PageRow after = Pages()[0];
  EXPECT_EQ(after.type, 4);
  EXPECT_EQ(after.width, 80);
  EXPECT_EQ(after.height, 120);
  EXPECT_TRUE(after.original.startsWith("\x89PNG"));
  // The top-left pixel of the original ends up at the bottom-left of the turned picture, which
  // fixes the turn's direction as well as its size.
  EXPECT_EQ(DecodeImage(after.original, ImageFormat::Png).pixel(0, 119), Gradient(120, 80).pixel(0, 0));
  EXPECT_FALSE(after.small.isEmpty());
  // Saving makes a new thumbnail, not just a new original.
  EXPECT_NE(after.small, before.small);
  // Reloaded from the page: nothing left to save or undo.
  ASSERT_NE(Pic(), nullptr);
  EXPECT_FALSE(Pic()->cxButton3->isEnabled());
  EXPECT_EQ(Pic()->Undo().Count(), 0);
  EXPECT_EQ(Pic()->Picture().size(), QSize(80, 120));
}

// A 4000×3000 picture makes the encoding and thumbnail slow enough for event-loop ticks to come
// during the save. The first tick moves Delo to record 2.
TEST_F(PicViewTest, TheRecordMovingWhileAnEditIsSavedIsFollowedAfterTheSave) {
  AddPage(1, 1, 4, PngOf(4000, 3000, Qt::red));
  Open();
  ASSERT_NE(Pic(), nullptr);
  ChooseRotation(0);
  Click(Pic()->RotateTab->cxButton1);
  TestDialogs().failOnUnscripted = true;
  // The window goes on while the picture is encoded and its thumbnail made; its first tick
  // moves the form to the other record.
  const TTicks ticks = TicksDuring([&] { Click(Pic()->cxButton3); },
                                   [&] { EXPECT_TRUE(dm_->Delo.Locate(QStringLiteral("GUID"), Key(2))); });
  ASSERT_GT(ticks.count, 0);
  // Nothing asked about the edit being saved; the page holds the turned picture.
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(" | ").toStdString();
  const PageRow row = Pages()[0];
  EXPECT_EQ(QSize(row.width, row.height), QSize(3000, 4000));
  EXPECT_EQ(DecodeImage(row.original, ImageFormat::Png).size(), QSize(3000, 4000));
  // A 3000×4000 page fits the 100-pixel thumbnail box as 3000/4000·100 = 75 wide.
  EXPECT_EQ(DecodeImage(row.small, ImageFormat::Jpeg).size(), QSize(75, 100));
  // Then the strip follows the record.
  QTRY_COMPARE(strip->ParentGuid, Key(2));
  EXPECT_TRUE(strip->ImagesAr.empty());
}

TEST_F(PicViewTest, AnotherUsersSaveDuringOursIsAskedAboutAndWrittenOverOnYes) {
  AddPage(1, 1, 4, PngOf(3000, 2000, Qt::red));
  Open();
  ASSERT_NE(Pic(), nullptr);
  TestDialogs().failOnUnscripted = true;
  // Two Yes answers are queued because, when the other user stores again while the first question
  // is open, the page is asked about a second time.
  TestDialogs().answer(mbYes);
  TestDialogs().answer(mbYes);
  // "Да" was given about a page that had changed once more: asked again, about what it holds now.
  EXPECT_EQ(SaveWhileAnotherUserStores(PngOf(30, 20, Qt::green), PngOf(30, 20, Qt::blue)), 2);
  const PageRow row = Pages()[0];
  EXPECT_EQ(QSize(row.width, row.height), QSize(2000, 3000));
  EXPECT_EQ(DecodeImage(row.original, ImageFormat::Png).size(), QSize(2000, 3000));
  ASSERT_NE(Pic(), nullptr);
  EXPECT_FALSE(Pic()->cxButton3->isEnabled());
  // After the save the view reloads the page, so it shows the stored 2000×3000 turn and has
  // nothing left to save.
  EXPECT_EQ(Pic()->PictureSize(), QSize(2000, 3000));
}

TEST_F(PicViewTest, AnotherUsersSaveDuringOursIsKeptOnNo) {
  AddPage(1, 1, 4, PngOf(3000, 2000, Qt::red));
  Open();
  ASSERT_NE(Pic(), nullptr);
  TestDialogs().failOnUnscripted = true;
  TestDialogs().answer(mbNo);
  const QByteArray second = PngOf(30, 20, Qt::blue);
  EXPECT_EQ(SaveWhileAnotherUserStores(PngOf(30, 20, Qt::green), second), 1);
  // The other user's page stays, and the viewer shows it.
  const PageRow row = Pages()[0];
  // With No, the other user's second store is kept byte for byte, and the view reloads to show it
  // at 30×20.
  EXPECT_EQ(row.original, second);
  ASSERT_NE(Pic(), nullptr);
  EXPECT_EQ(Pic()->PictureSize(), QSize(30, 20));
  EXPECT_FALSE(Pic()->cxButton3->isEnabled());
}

TEST_F(PicViewTest, ConversionToJpegChangesAPngPageAndLeavesAJpegPage) {
  // Conversion must work without any question, so any unscripted dialog fails the test.
  TestDialogs().failOnUnscripted = true;
  const QByteArray jpeg = JpegOf(60, 40);
  AddPage(1, 1, 4, EncodePng(Gradient(60, 40)));
  AddPage(2, 2, 1, jpeg);
  Open();
  ASSERT_NE(Pic(), nullptr);
  // cxButton18 converts to JPEG. The PNG page becomes type 1 with a JPEG start-of-image signature,
  // and the view's FT follows it.
  Click(Pic()->ConvertTab->cxButton18);
  EXPECT_EQ(Pages()[0].type, 1);
  EXPECT_TRUE(Pages()[0].original.startsWith("\xFF\xD8"));
  ASSERT_NE(Pic(), nullptr);
  EXPECT_EQ(Pic()->FT, 1);
  strip->NextBtn->click();
  ASSERT_NE(Pic(), nullptr);
  Click(Pic()->ConvertTab->cxButton18);
  EXPECT_EQ(Pages()[1].type, 1);
  // A page that is already JPEG keeps its exact stored bytes.
  EXPECT_EQ(Pages()[1].original, jpeg);
}

TEST_F(PicViewTest, UndoTakesBackStepByStepUpToTen) {
  AddPage(1, 1, 4, EncodePng(Gradient(60, 40)));
  Open();
  ASSERT_NE(Pic(), nullptr);
  const QImage original = Pic()->Picture();
  // Three different edits undone one by one return the original and disable both undo and save.
  Click(Pic()->FlipTab->cxButton7);
  Click(Pic()->FlipTab->cxButton8);
  Click(Pic()->EffectsTab->cxButton16);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Pic()->cxButton4->isEnabled()) << i;
    Click(Pic()->cxButton4);
  }
  EXPECT_FALSE(Pic()->cxButton4->isEnabled());
  EXPECT_FALSE(Pic()->cxButton3->isEnabled());
  EXPECT_EQ(Pic()->Picture(), original);

  // The undo history holds 10 steps, so only 10 of the 11 vertical flips can be taken back. The
  // cap of 20 presses stops the loop if undo stayed enabled.
  for (int i = 0; i < 11; ++i) Click(Pic()->FlipTab->cxButton7);
  EXPECT_EQ(Pic()->Undo().Count(), 10);
  int presses = 0;
  while (Pic()->cxButton4->isEnabled() && presses < 20) {
    Click(Pic()->cxButton4);
    ++presses;
  }
  EXPECT_EQ(presses, 10);
  // Eleven flips, ten taken back: one flip stays.
  EXPECT_EQ(Pic()->Picture(), FlipVertical(original));
}

// A level bar is computed from the picture as it was when that bar started. Setting brightness to
// 40 and then 20 gives AdjustBCS(cropped, 20), not the two applied in turn.
TEST_F(PicViewTest, LevelBarsStartFromTheirOwnPictureAndKeepOtherSteps) {
  AddPage(1, 1, 4, EncodePng(Gradient(60, 40)));
  Open();
  ASSERT_NE(Pic(), nullptr);
  const QImage original = Pic()->Picture();
  // Crop by a drawn selection.
  Click(Pic()->CropTab->cxButton2);
  Drag(At({10, 5}), At({40, 30}));
  EXPECT_TRUE(Pic()->CropTab->cxButton6->isEnabled());
  Click(Pic()->CropTab->cxButton6);
  const QImage cropped = Pic()->Picture();
  EXPECT_LT(cropped.width(), 60);
  EXPECT_FALSE(Pic()->CropTab->cxButton6->isEnabled());

  QSlider* brightness = Pic()->LevelsTab->cxTrackBar1;
  brightness->setValue(40);
  EXPECT_EQ(Pic()->Picture().size(), cropped.size());
  brightness->setValue(20);
  EXPECT_EQ(Pic()->Picture(), AdjustBCS(cropped, 20, 0, 0));
  // A colour bar after it keeps the brightness.
  Pic()->LevelsTab->cxTrackBar4->setValue(30);
  EXPECT_EQ(Pic()->Picture(), AdjustRGB(AdjustBCS(cropped, 20, 0, 0), 30, 0, 0));

  Click(Pic()->cxButton4);
  EXPECT_EQ(Pic()->Picture(), AdjustBCS(cropped, 20, 0, 0));
  // Undoing the brightness step also puts its bar back to 0.
  EXPECT_EQ(brightness->value(), 0);
  Click(Pic()->cxButton4);
  EXPECT_EQ(Pic()->Picture(), cropped);
  Click(Pic()->cxButton4);
  EXPECT_EQ(Pic()->Picture(), original);
  EXPECT_FALSE(Pic()->cxButton3->isEnabled());

  // The previous selection comes back, fitted to the picture.
  Click(Pic()->CropTab->cxButton17);
  EXPECT_TRUE(Pic()->CropTab->cxButton6->isEnabled());
  EXPECT_EQ(Pic()->Image->Selection().size(), cropped.size());
}

// While the slider is held down, value changes queue up and nothing is computed. Once events run,
// only the latest value, 50, is previewed, and the picture itself stays unchanged.
TEST_F(PicViewTest, ADraggedLevelBarComputesOnlyItsLatestPosition) {
  AddPage(1, 1, 4, EncodePng(Gradient(60, 40)));
  Open();
  ASSERT_NE(Pic(), nullptr);
  const QImage original = Pic()->Picture();
  QSlider* contrast = Pic()->LevelsTab->cxTrackBar2;
  contrast->setSliderDown(true);
  for (int v : {10, 30, 50}) contrast->setValue(v);
  EXPECT_TRUE(Pic()->Image->Preview().isNull());  // nothing computed while the moves queue up
  QApplication::processEvents();
  EXPECT_EQ(Pic()->Image->Preview(), AdjustBCS(original, 0, 50, 0));  // small enough to preview whole
  EXPECT_EQ(Pic()->Picture(), original);
  // The whole drag counts as one undo step, both while it is held and after release.
  EXPECT_EQ(Pic()->Undo().Count(), 1);
  contrast->setValue(20);
  // Releasing applies the last position, 20, to the picture at once, without waiting for events.
  contrast->setSliderDown(false);  // released: the last position at once
  EXPECT_EQ(Pic()->Picture(), AdjustBCS(original, 0, 20, 0));
  EXPECT_EQ(Pic()->Undo().Count(), 1);
}

TEST_F(PicViewTest, APageDeletedElsewhereLeavesTheViewDisabledAndEmpty) {
  AddPage(1, 1, 4, EncodePng(Gradient(60, 40)));
  AddPage(2, 2, 4, EncodePng(Gradient(30, 20)));
  Open();
  ASSERT_NE(Pic(), nullptr);
  // Page 2 is stored under Key(102) because AddPage uses Key(100 + key). It is deleted after the
  // strip has already listed it.
  Exec(QStringLiteral("delete from IMAGES where GUID=CHAR_TO_UUID('") + Key(102) + QStringLiteral("')"));
  strip->NextBtn->click();
  ASSERT_NE(Pic(), nullptr);
  EXPECT_TRUE(Pic()->Picture().isNull());
  EXPECT_FALSE(Pic()->cxPageControl1->isEnabled());
  EXPECT_FALSE(Pic()->RotateTab->cxButton1->isEnabled());
  EXPECT_FALSE(Pic()->ZoomGroup->isEnabled());
  // Going back to a page that can still be read turns the tools back on.
  strip->PrevBtn->click();  // a readable page enables it again
  ASSERT_NE(Pic(), nullptr);
  EXPECT_TRUE(Pic()->cxPageControl1->isEnabled());
  EXPECT_TRUE(Pic()->RotateTab->cxButton1->isEnabled());
  EXPECT_EQ(Pic()->Picture().size(), QSize(60, 40));
}

TEST_F(PicViewTest, SizeFieldsFollowEachOtherAndAnOversizedResultIsRefused) {
  AddPage(1, 1, 4, EncodePng(Gradient(1000, 700)));
  AddPage(2, 2, 4, EncodePng(Gradient(1001, 30)));
  Open();
  ASSERT_NE(Pic(), nullptr);
  TSizeTab* size = Pic()->SizeTab;
  // With item 1 the fields are in pixels and keep the aspect ratio: typing 500 for 1000×700 gives
  // 350.
  Click(size->cxRadioGroup2->Item(1));
  EXPECT_EQ(size->cxSpinEdit1->value(), 1000);
  EXPECT_EQ(size->cxSpinEdit2->value(), 700);
  size->cxSpinEdit1->selectAll();
  // Typed keystrokes, not setValue, so that the path a user's editing takes updates the other
  // field.
  test::Type(size->cxSpinEdit1, QStringLiteral("500"));
  EXPECT_EQ(size->cxSpinEdit2->value(), 350);

  // A width of 100000 gives a height of 70000. Applying it is refused with a too-large message,
  // and the picture and its unsaved state stay as they were.
  size->cxSpinEdit1->setValue(100000);
  EXPECT_EQ(size->cxSpinEdit2->value(), 70000);
  TestDialogs().clear();
  Click(size->cxButton10);
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(TestDialogs().anyContains(QStringLiteral("слишком велико")));
  EXPECT_EQ(Pic()->PictureSize(), QSize(1000, 700));
  EXPECT_FALSE(Pic()->cxButton3->isEnabled());

  strip->NextBtn->click();
  ASSERT_NE(Pic(), nullptr);
  // With item 0 the fields are percentages. At 50, a 1001×30 page becomes 500×15, as the expected
  // size shows.
  Click(size->cxRadioGroup2->Item(0));
  size->cxSpinEdit1->setValue(50);
  EXPECT_EQ(size->cxSpinEdit2->value(), 50);
  Click(size->cxButton10);
  EXPECT_EQ(Pic()->Picture().size(), QSize(500, 15));
}

TEST_F(PicViewTest, MultiPageFileAsksBeforeKeepingTheFirstPage) {
  TestDialogs().failOnUnscripted = true;
  TTiffPage page;
  page.width = 40, page.height = 30, page.value = [](int, int) { return 120; };
  // A two-frame TIFF. Both saving and converting must ask before the second frame is dropped.
  const QByteArray tiff = TiffOf({page, page});
  AddPage(1, 1, 5, tiff);
  Open();
  ASSERT_NE(Pic(), nullptr);
  EXPECT_EQ(Pic()->Frames(), 2);
  Click(Pic()->FlipTab->cxButton7);
  // No to the save keeps the stored bytes and the edit. No to the conversion keeps the type and
  // the bytes. Yes then stores one frame.
  TestDialogs().answer(mbNo);
  Click(Pic()->cxButton3);
  EXPECT_TRUE(TestDialogs().anyContains(
      QStringLiteral("Файл содержит страниц: 2. После сохранения останется только первая. Продолжить?")));
  EXPECT_EQ(Pages()[0].original, tiff);
  EXPECT_TRUE(Pic()->cxButton3->isEnabled());  // the edit stays and can still be saved
  TestDialogs().answer(mbNo);
  Click(Pic()->ConvertTab->cxButton18);
  EXPECT_EQ(Pages()[0].type, 5);
  EXPECT_EQ(Pages()[0].original, tiff);
  TestDialogs().answer(mbYes);
  Click(Pic()->cxButton3);
  EXPECT_EQ(CountFrames(Pages()[0].original, ImageFormat::Tiff), 1);
}

TEST_F(PicViewTest, LeavingAnEditedPictureAsksAndSavesIntoItsPage) {
  TestDialogs().failOnUnscripted = true;
  const QByteArray second = EncodePng(Gradient(30, 20));
  AddPage(1, 1, 4, EncodePng(Gradient(60, 40)));
  AddPage(2, 2, 4, second);
  Open();
  ASSERT_NE(Pic(), nullptr);
  Click(Pic()->FlipTab->cxButton8);
  // Leaving a flipped page with Yes stores the flip into page 1 before page 2 is shown. Page 2's
  // bytes stay unchanged.
  TestDialogs().answer(mbYes);
  strip->NextBtn->click();
  EXPECT_TRUE(TestDialogs().anyContains(QStringLiteral("Сохранить изменения?")));
  // Both sides are converted to RGB32, so the comparison does not depend on the format the PNG
  // decodes to.
  EXPECT_EQ(DecodeImage(Pages()[0].original, ImageFormat::Png).convertToFormat(QImage::Format_RGB32),
            FlipHorizontal(Gradient(60, 40)));
  EXPECT_EQ(Pages()[1].original, second);
  ASSERT_NE(Pic(), nullptr);
  EXPECT_EQ(Pic()->Picture().size(), QSize(30, 20));
  EXPECT_FALSE(Pic()->cxButton3->isEnabled());
  // "Нет" leaves the page as stored.
  Click(Pic()->FlipTab->cxButton8);
  // Leaving with No keeps page 2 as stored, even though it had been flipped.
  TestDialogs().answer(mbNo);
  strip->PrevBtn->click();
  EXPECT_EQ(Pages()[1].original, second);
}

TEST_F(PicViewTest, AWheelTurnZoomsAndChoosesOther) {
  AddPage(1, 1, 4, EncodePng(Gradient(600, 400)));
  Open();
  ASSERT_NE(Pic(), nullptr);
  const double before = Pic()->Image->Zoom();
  const QString text = Pic()->ZoomPanel->text();
  const QPoint centre = Canvas()->rect().center();
  // A wheel step of 120 upwards over the canvas centre zooms in. The zoom group then moves to item
  // 4, and the panel shows the zoom with no decimals.
  QWheelEvent wheel(centre, Canvas()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Canvas(), &wheel);
  EXPECT_GT(Pic()->Image->Zoom(), before);
  EXPECT_NE(Pic()->ZoomPanel->text(), text);
  EXPECT_EQ(Pic()->ZoomPanel->text(),
            QStringLiteral("Масштаб: ") + QString::number(Pic()->Image->Zoom(), 'f', 0) + QStringLiteral("%"));
  EXPECT_EQ(Pic()->ZoomGroup->ItemIndex(), 4);
  // "100%" chosen by a click.
  Click(Pic()->ZoomGroup->Item(3));
  EXPECT_EQ(Pic()->ZoomPanel->text(), QStringLiteral("Масштаб: 100%"));
}

TEST_F(PicViewTest, ZoomShownFollowsTheFittedPictureAfterFullScreen) {
  AddPage(1, 1, 4, EncodePng(Gradient(1200, 900)));
  // The strip is made much smaller than the screen, so that the fitted zoom in full screen differs
  // from the one in the strip.
  strip->resize(560, 360);  // well below the screen
  Open();
  ASSERT_NE(Pic(), nullptr);
  auto shown = [&] { return QStringLiteral("Масштаб: ") + QString::number(Pic()->Image->Zoom(), 'f', 0) + QStringLiteral("%"); };
  EXPECT_EQ(Pic()->ZoomPanel->text(), shown());
  QString inFullScreen;
  // The timer reads the zoom panel while the full-screen form is up, then leaves through CloseBtn.
  // It rejects the form as well if it is still visible.
  QTimer::singleShot(50, strip, [&] {
    inFullScreen = Pic()->ZoomPanel->text();
    EXPECT_EQ(inFullScreen, shown());
    QTest::mouseClick(strip->CloseBtn, Qt::LeftButton);
    if (auto* f = qobject_cast<TFullScreenForm*>(strip->parentWidget()); f && f->isVisible()) f->reject();
  });
  QTest::mouseClick(strip->FullBtn, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(inFullScreen.isEmpty());
  EXPECT_EQ(Pic()->ZoomPanel->text(), shown()) << "the picture is fitted to the smaller view again";
  EXPECT_NE(Pic()->ZoomPanel->text(), inFullScreen);
}

TEST_F(PicViewTest, StatusLineSumFollowsASavedPage) {
  AddPage(1, 1, 4, EncodePng(Gradient(600, 400)));
  AddPage(2, 2, 8, QByteArray(1000, 'x'));
  Open();
  ASSERT_NE(Pic(), nullptr);
  // Converting page 1 to JPEG changes its stored size, and the status sum and size fields must
  // follow the new FILESIZE.
  Click(Pic()->ConvertTab->cxButton18);
  const std::vector<PageRow> rows = Pages();
  ASSERT_EQ(rows[0].type, 1);
  EXPECT_EQ(StatusParam(strip->SLabel, "sum"), FileSizeText(rows[0].size + rows[1].size));
  EXPECT_EQ(StatusParam(strip->SLabel, "size"), FileSizeText(rows[0].size));
}

TEST_F(PicViewTest, EveryFrameOfAMultiPageScanCanBeViewed) {
  TTiffPage first, second, third;
  first.width = 60, first.height = 40;
  second.width = 30, second.height = 90, second.value = [](int, int) { return 200; };
  third.width = 70, third.height = 20;
  AddPage(1, 1, 5, TiffOf({first, second, third}));
  Open();
  ASSERT_NE(Pic(), nullptr);
  TFrameBar* bar = Pic()->FrameBar;
  // The frame bar appears for a three-frame TIFF, with Prev disabled on frame 1.
  EXPECT_TRUE(bar->isVisibleTo(Pic()));
  EXPECT_EQ(bar->FrameLabel->text(), QStringLiteral("Кадр 1 из 3"));
  EXPECT_FALSE(bar->PrevFrameBtn->isEnabled());
  Click(bar->NextFrameBtn);
  EXPECT_EQ(bar->FrameLabel->text(), QStringLiteral("Кадр 2 из 3"));
  EXPECT_EQ(Pic()->Picture().size(), QSize(30, 90));
  EXPECT_EQ(qGray(Pic()->Picture().pixel(3, 3)), 200);
  // The tools edit the first frame only.
  EXPECT_FALSE(Pic()->RotateTab->cxButton1->isEnabled());
  Click(bar->NextFrameBtn);
  EXPECT_EQ(Pic()->Picture().size(), QSize(70, 20));
  EXPECT_FALSE(bar->NextFrameBtn->isEnabled());
  Click(bar->PrevFrameBtn);
  Click(bar->PrevFrameBtn);
  EXPECT_EQ(bar->FrameLabel->text(), QStringLiteral("Кадр 1 из 3"));
  EXPECT_TRUE(Pic()->RotateTab->cxButton1->isEnabled());
  // An unsaved edit holds the frame.
  Click(Pic()->FlipTab->cxButton7);
  // An unsaved edit on frame 1 disables moving to another frame.
  EXPECT_FALSE(bar->NextFrameBtn->isEnabled());

  // A one-frame page hides the line.
  AddPage(2, 2, 4, EncodePng(Gradient(20, 20)));
  // The No answers the save question raised by refreshing away from the flipped frame.
  TestDialogs().answer(mbNo);
  strip->RefreshBtn->click();
  strip->NextBtn->click();
  ASSERT_NE(Pic(), nullptr);
  EXPECT_FALSE(Pic()->FrameBar->isVisibleTo(Pic()));
}

TEST_F(PicViewTest, ATurnedFaxPageAndGreyPageKeepTheirKind) {
  TestDialogs().failOnUnscripted = true;
  TTiffPage fax, grey;
  // A 1-bit CCITT G4 page at 200×100 dpi, and an 8-bit LZW grey page. A quarter turn must keep
  // each page's samples, bit depth and compression.
  fax.width = 1700, fax.height = 2200, fax.bits = 1, fax.photometric = PHOTOMETRIC_MINISWHITE;
  fax.compression = COMPRESSION_CCITTFAX4;
  fax.xDpi = 200, fax.yDpi = 100;  // a fax's standard resolution
  fax.value = [](int x, int y) { return (y % 40 < 12 && x % 90 < 70 && x > 100 && x < 1600) ? 1 : 0; };
  grey.width = 90, grey.height = 60, grey.compression = COMPRESSION_LZW;
  grey.value = [](int x, int) { return x * 2; };
  const QByteArray faxBytes = TiffOf({fax});
  AddPage(1, 1, 5, faxBytes);
  AddPage(2, 2, 6, TiffOf({grey}));
  Open();
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    ASSERT_NE(Pic(), nullptr);
    const QImage before = DecodeImage(Pages()[size_t(page)].original, ImageFormat::Tiff);
    ChooseRotation(0);
    Click(Pic()->RotateTab->cxButton1);
    Click(Pic()->cxButton3);
    const PageRow row = Pages()[size_t(page)];
    const TTiffLayout layout = ReadTiffLayout(row.original);
    EXPECT_EQ(layout.SamplesPerPixel, 1);
    EXPECT_EQ(layout.BitsPerSample, page == 0 ? 1 : 8);
    EXPECT_EQ(layout.Compression, page == 0 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
    EXPECT_EQ(QSize(row.width, row.height), before.size().transposed());
    EXPECT_EQ(DecodeImage(row.original, ImageFormat::Tiff).convertToFormat(QImage::Format_RGB32),
              RotateQuarter(before, 90).convertToFormat(QImage::Format_RGB32));
    if (page == 0) {
      // Kept in 1-bit fax form, the turned page stays under four times the size of the original
      // file.
      EXPECT_LT(row.size, faxBytes.size() * 4) << "still the size of a fax page";
      // Turned a quarter: the two resolutions change places; one strip stays one.
      EXPECT_EQ(layout.XResolution, 100);
      EXPECT_EQ(layout.YResolution, 200);
      EXPECT_EQ(layout.ResolutionUnit, RESUNIT_INCH);
      EXPECT_EQ(layout.RowsPerStrip, row.height);
    }
    strip->NextBtn->click();
  }
}

TEST_F(PicViewTest, SavingAsksBeforeDeeperSamplesAreLost) {
  TestDialogs().failOnUnscripted = true;
  TTiffPage deep;
  // Values reach 39·1500 = 58500, which fits only in 16 bits per sample, so saving must ask before
  // going to 8.
  deep.width = 40, deep.height = 30, deep.bits = 16, deep.value = [](int x, int) { return x * 1500; };
  const QByteArray stored = TiffOf({deep});
  AddPage(1, 1, 5, stored);
  Open();
  ASSERT_NE(Pic(), nullptr);
  Click(Pic()->FlipTab->cxButton8);
  // No keeps the stored bytes and the edit. Yes then stores 8 bits per sample.
  TestDialogs().answer(mbNo);
  Click(Pic()->cxButton3);
  EXPECT_TRUE(TestDialogs().anyContains(
      QStringLiteral("Изображение хранит 16 бит на канал, после сохранения останется 8. Продолжить?")));
  EXPECT_EQ(Pages()[0].original, stored);
  EXPECT_TRUE(Pic()->cxButton3->isEnabled());
  TestDialogs().answer(mbYes);
  Click(Pic()->cxButton3);
  EXPECT_EQ(ReadTiffLayout(Pages()[0].original).BitsPerSample, 8);
}

TEST_F(PicViewTest, DraggedLevelBarsPreviewAndTheStoredPictureIsTheWholePictureResult) {
  // RGB888 matches what the PNG decodes to, so whole-image comparisons hold without conversion.
  const QImage stored = Gradient(1600, 1200).convertToFormat(QImage::Format_RGB888);  // as the PNG decodes
  AddPage(1, 1, 4, EncodePng(stored));
  Open();
  ASSERT_NE(Pic(), nullptr);
  QSlider* brightness = Pic()->LevelsTab->cxTrackBar1;
  brightness->setSliderDown(true);
  for (int v : {40, 60, 20}) {
    brightness->setValue(v);
    QApplication::processEvents();
  }
  // While dragged: a screen-sized preview, the picture itself untouched.
  const QImage preview = Pic()->Image->Preview();
  ASSERT_FALSE(preview.isNull());
  // The preview is limited to the viewport width in device pixels.
  EXPECT_LE(preview.width(), Pic()->Image->viewport()->width() * Pic()->devicePixelRatioF());
  // (Larger than the screen, it is shown from its reduced copy: not made whole for the drag.)
  EXPECT_TRUE(Pic()->Picture().isNull() || Pic()->Picture() == stored);
  EXPECT_TRUE(Pic()->cxButton3->isEnabled());
  // On release the preview is cleared and the brightness is applied to the full picture.
  brightness->setSliderDown(false);  // released: applied to the whole picture
  EXPECT_TRUE(Pic()->Image->Preview().isNull());
  EXPECT_EQ(Pic()->Picture(), AdjustBCS(stored, 20, 0, 0));
  Pic()->LevelsTab->cxTrackBar2->setSliderDown(true);
  Pic()->LevelsTab->cxTrackBar2->setValue(30);
  QApplication::processEvents();
  // The contrast slider is still held at 30. Saving uses that previewed position, on top of the
  // brightness already applied.
  Click(Pic()->cxButton3);  // saving takes the position still being previewed
  EXPECT_EQ(DecodeImage(Pages()[0].original, ImageFormat::Png).convertToFormat(QImage::Format_RGB32),
            AdjustBCS(stored, 20, 30, 0));
}

// A page larger than the screen is shown from a copy decoded to the screen's size (a small
// box here); "100%" brings the part in sight at the page's own pixels without decoding the
// whole; a selection drawn on the reduced view crops the page's own pixels, and the page
// saved is the whole picture cropped.
TEST_F(PicViewTest, ALargePageIsShownReducedAndEditedAtItsFullSize) {
  const QImage page = Gradient(1200, 900).convertToFormat(QImage::Format_RGB888);
  AddPage(1, 1, 4, EncodePng(page));
  Open();
  ASSERT_NE(Pic(), nullptr);
  // A decode box of 240×180 makes the 1200×900 page show at one fifth of its size. Picture stays
  // null because only the reduced copy was decoded, while PictureSize gives the full size.
  Pic()->SetDecodeBox(QSize(240, 180));
  strip->ViewPicFromBase();
  EXPECT_TRUE(Pic()->Picture().isNull());
  EXPECT_EQ(Pic()->Image->Image().size(), QSize(240, 180));
  EXPECT_EQ(Pic()->PictureSize(), QSize(1200, 900));

  Click(Pic()->ZoomGroup->Item(3));  // "100%"
  EXPECT_EQ(Pic()->ZoomPanel->text(), QStringLiteral("Масштаб: 100%"));
  // At 100% the visible part is decoded at full resolution in the background. Its region must
  // cover what is visible and match the page pixel for pixel.
  QTRY_VERIFY_WITH_TIMEOUT(!Pic()->Image->Detail().isNull(), 5000);
  const QRect region = Pic()->Image->DetailRegion();
  EXPECT_TRUE(region.contains(Pic()->Image->VisibleRegion()));
  EXPECT_EQ(Pic()->Image->Detail().convertToFormat(QImage::Format_RGB888), page.copy(region));
  EXPECT_TRUE(Pic()->Picture().isNull()) << "only the part in sight was decoded";
  const QImage shot = Canvas()->grab().toImage();
  const QPoint inSight = At({40, 30});
  EXPECT_EQ(shot.pixelColor(inSight), page.pixelColor(40, 30)) << "the page's own pixel on the screen";

  Click(Pic()->ZoomGroup->Item(0));
  Pic()->cxPageControl1->setCurrentWidget(Pic()->CropTab);
  Click(Pic()->CropTab->cxButton2);
  Drag(At({300, 200}), At({900, 700}));
  const QRect selection = Pic()->Image->Selection();
  // One viewport pixel of the reduced view covers about five page pixels, so the selection is
  // checked to within 6.
  EXPECT_NEAR(selection.left(), 300, 6);
  EXPECT_NEAR(selection.right(), 900, 6);
  EXPECT_NEAR(selection.bottom(), 700, 6);
  Click(Pic()->CropTab->cxButton6);
  // Cropping decodes the full page, so Picture is no longer null and holds the page's own pixels.
  ASSERT_FALSE(Pic()->Picture().isNull());
  EXPECT_EQ(Pic()->Picture().convertToFormat(QImage::Format_RGB888), page.copy(selection));
  Click(Pic()->cxButton3);
  EXPECT_EQ(DecodeImage(Pages()[0].original, ImageFormat::Png).convertToFormat(QImage::Format_RGB888),
            page.copy(selection));
  EXPECT_EQ(QSize(Pages()[0].width, Pages()[0].height), selection.size());
}

// Whether the process maps a file of the program's temporary folder.
bool MapsATemporaryFile() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  const QByteArray folder = QFile::encodeName(QDir(TempFolder()).canonicalPath());
  return maps.readAll().contains(folder + '/');
}

// A page's file above 64 MB is read a segment at a time into an unnamed temporary file that
// the viewer maps, never whole into the program's memory: the page shows, is edited and saved
// as any other, and the file goes when the viewer does.
TEST_F(PicViewTest, ALargePagesFileIsReadIntoAMappedTemporaryFile) {
  const QImage page = Gradient(300, 200).convertToFormat(QImage::Format_RGB888);
  AddPage(1, 1, 4, EncodePng(page));
  // The size the strip goes by: a file of 70 MB.
  db::Query& q = dm_->WQuery;
  q.Close();
  // The update has no WHERE clause, so every IMAGES row gets 73400320 bytes (70 × 1024 × 1024).
  // Here that is the one page, and the strip goes by this stored size, not by the real bytes.
  q.SetSQL(QStringLiteral("update IMAGES set FILESIZE=73400320"));
  q.ExecQuery();
  q.Close();
  Open();
  ASSERT_NE(Pic(), nullptr);
  EXPECT_TRUE(MapsATemporaryFile());
  // The file is mapped, yet the folder lists no entry, hidden ones included.
  EXPECT_TRUE(QDir(TempFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the file has no name";
  EXPECT_EQ(Pic()->Picture().convertToFormat(QImage::Format_RGB888), page);

  Pic()->cxPageControl1->setCurrentWidget(Pic()->FlipTab);
  Click(Pic()->FlipTab->cxButton7);
  Click(Pic()->cxButton3);
  EXPECT_EQ(DecodeImage(Pages()[0].original, ImageFormat::Png).convertToFormat(QImage::Format_RGB888),
            FlipVertical(page));
  // Back in icon mode the viewer is destroyed. QTRY waits for the mapping to disappear.
  QTest::mouseClick(strip->Button1, Qt::LeftButton);  // icon mode: the viewer goes
  EXPECT_EQ(Pic(), nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(!MapsATemporaryFile(), 5000);
}

TEST_F(PicViewTest, ToolTabsShowTheirCaptionsWhole) {
  AddPage(1, 1, 4, EncodePng(Gradient(60, 40)));
  Open();
  ASSERT_NE(Pic(), nullptr);
  // Checked at two strip heights, because the page control's height limits how long the west-side
  // tabs can be.
  for (int height : {500, 360}) {
    SCOPED_TRACE(height);
    strip->resize(800, height);
    QApplication::processEvents();
    QTabBar* tabs = Pic()->cxPageControl1->tabBar();
    const QFontMetrics metrics(tabs->font());
    for (int i = 0; i < tabs->count(); ++i) {
      // Tabs on the west side run their captions upwards: the caption's length is the height.
      EXPECT_GE(tabs->tabRect(i).height(), metrics.horizontalAdvance(tabs->tabText(i))) << tabs->tabText(i).toStdString();
      // The bottom of each tab, mapped into the page control, must lie within its height, so no
      // tab is cut off below.
      EXPECT_LE(tabs->mapTo(Pic()->cxPageControl1, tabs->tabRect(i).bottomLeft()).y(), Pic()->cxPageControl1->height());
    }
  }
}

}  // namespace
}  // namespace kelpo::test
