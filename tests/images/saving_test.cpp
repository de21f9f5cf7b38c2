// Saving pages to disk: the selected page through the save dialog, all pages into a folder
// or one PDF, checked in the files written.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/programfolder.h"
#include "controls/appsplash.h"
#include "images/savealldialogu.h"
#include "images/stripfixture.h"
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/system/programend.h"
#include "support/pdftools.h"
#include "support/picturefixtures.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"

namespace kelpo::test {
namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// unequal to any stored bytes that are not empty.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sorted by name and including hidden files, so a stray dot-file left by a failed write would
// still show up in the listings compared below.
QStringList Files(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

class SavingTest : public StripTest {
 protected:
  // The temporary output folder must exist before any test writes into it; a failure here stops
  // the test before the strip is used.
  void SetUp() override {
    StripTest::SetUp();
    ASSERT_TRUE(out_.isValid());
  }
  // Two JPG pages, a PDF, two TIF pages, each picture with its thumbnail.
  void AddFivePages() {
    // The two TIFF pages are encoded from this 40x30 picture, which is the size the PNG and GIF
    // checks later expect for row 3.
    QImage tif(40, 30, QImage::Format_RGB32);
    tif.fill(Qt::yellow);
    jpg1 = JpegOf(300, 200, Qt::red, 95);
    jpg2 = JpegOf(100, 150, Qt::blue, 70);
    tif1 = EncodeTiff(tif);
    // Thumbnails are 10, 20, 30, 40 and 50 pixels wide, so each has different bytes and a byte
    // comparison shows which thumbnail landed under which name; smalls[0] is unused.
    for (int k = 1; k <= 5; ++k) smalls[k] = JpegOf(10 * k, 10, Qt::gray);
    AddPage(1, 1, 1, jpg1, smalls[1]);
    AddPage(2, 2, 1, jpg2, smalls[2]);
    // Type 7 holds a stored PDF with no thumbnail, so a folder save writes 3.pdf but no
    // small/3.jpg, and the PDF export leaves it out, giving four picture pages.
    AddPage(3, 3, 7, QByteArray("%PDF-1.4 stored"));
    AddPage(4, 4, 5, tif1, smalls[4]);
    // Same bytes as page 4, so 5.tif can be compared with tif1 just like 4.tif.
    AddPage(5, 5, 5, tif1 + QByteArray(), smalls[5]);
    // The strip reads its pages only on refresh; the size check confirms that all five rows were
    // picked up.
    strip->RefreshBtnClick();
    ASSERT_EQ(strip->ImagesAr.size(), 5u);
  }
  // Answers the next TSaveAllDialog: index -1 presses "Отмена".
  void AnswerSaveAll(int index, bool small) {
    // The dialog is modal and opens inside the click on SaveAllBtn, so it can only be answered
    // from a timer running in its event loop; parenting to the strip ties the timer's life to it.
    auto* timer = new QTimer(strip);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, strip, [=] {
      auto* d = strip->findChild<TSaveAllDialog*>();
      if (!d || !d->isVisible()) return;
      // The timer goes after the first answer, so a later dialog in the same test is not answered
      // with these settings.
      timer->deleteLater();
      EXPECT_TRUE(d->RadioFolder->isChecked()) << "files in the folder at start";
      EXPECT_FALSE(d->cxCheckBox1->isChecked());
      (index == 1 ? d->RadioPdf : d->RadioFolder)->setChecked(true);
      // Index 1 checks the PDF radio button and any other index the folder one; -1 leaves the
      // choice as it was but presses the second button instead of the first.
      d->cxCheckBox1->setChecked(small);
      QTest::mouseClick(index == -1 ? d->cxButton2 : d->cxButton1, Qt::LeftButton);
    });
    timer->start();
  }
  void SaveAll(const QString& folder, int index, bool small, const QString& pdfName = QString()) {
    // Answers are queued before the click because the folder dialog, and for a PDF the save dialog
    // after it, block inside the click; the folder comes first and the PDF name second.
    TestFileDialogs().answer(folder);
    if (!pdfName.isEmpty()) TestFileDialogs().answer(pdfName);
    AnswerSaveAll(index, small);
    QTest::mouseClick(strip->SaveAllBtn, Qt::LeftButton);
  }
  // With no name it is the output folder itself, otherwise a path inside it.
  QString Out(const QString& name = QString()) const { return name.isEmpty() ? out_.path() : out_.filePath(name); }

  QTemporaryDir out_;
  QByteArray jpg1, jpg2, tif1;
  QByteArray smalls[6];
};

TEST_F(SavingTest, SaveAllIntoAFolderWritesTheStoredFilesAndThumbnailsAndAsksBeforeReplacing) {
  AddFivePages();
  // Page 3 is a stored PDF without a thumbnail, so the small folder holds four files for five
  // pages.
  SaveAll(Out(), 0, true);
  EXPECT_EQ(Files(Out()), (QStringList{"1.jpg", "2.jpg", "3.pdf", "4.tif", "5.tif"}));
  EXPECT_EQ(Files(Out("small")), (QStringList{"1.jpg", "2.jpg", "4.jpg", "5.jpg"}));
  EXPECT_TRUE(Read(Out("1.jpg")) == jpg1);
  EXPECT_TRUE(Read(Out("2.jpg")) == jpg2);
  EXPECT_EQ(Read(Out("3.pdf")), QByteArray("%PDF-1.4 stored"));
  EXPECT_TRUE(Read(Out("5.tif")) == tif1);
  for (int k : {1, 2, 4, 5}) EXPECT_TRUE(Read(Out(QStringLiteral("small/%1.jpg").arg(k))) == smalls[k]) << k;
  // The progress panel keeps its last caption and a position of 100 after it is hidden.
  EXPECT_EQ(AppSplash().Caption(), QStringLiteral("Сохранение файлов...\nСохранено: 5 из 5"));
  EXPECT_EQ(AppSplash().Position(), 100);
  EXPECT_FALSE(AppSplash().isVisible());
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(" | ").toStdString();
  EXPECT_EQ(TestFileDialogs().folders.value(0).toStdString(), ProgramFolder().toStdString())
      << "the folder dialog starts in the program's folder";

  // The user's own 2.jpg is there: "Нет" writes nothing.
  QFile::remove(Out("small/1.jpg"));
  QFile mine(Out("2.jpg"));
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("mine");
  mine.close();
  // With 2.jpg present and small/1.jpg removed, the clashes are 5 pages plus 3 remaining
  // thumbnails, which is the 8 in the expected question.
  TestDialogs().answer(mbNo);
  SaveAll(Out(), 0, true);
  EXPECT_EQ(TestDialogs().texts(), QStringList{QStringLiteral("В папке уже есть файлы с такими именами: 8. Заменить их?")});
  EXPECT_EQ(Read(Out("2.jpg")), QByteArray("mine"));
  EXPECT_FALSE(QFile::exists(Out("small/1.jpg")));
  EXPECT_EQ(TestFileDialogs().folders.value(1).toStdString(), Out().toStdString()) << "the last folder chosen";

  TestDialogs().clear();
  TestDialogs().answer(mbYes);
  // Thumbnails are off this time, so only the 5 page names clash and the question counts 5.
  SaveAll(Out(), 0, false);
  EXPECT_EQ(TestDialogs().texts(), QStringList{QStringLiteral("В папке уже есть файлы с такими именами: 5. Заменить их?")});
  EXPECT_TRUE(Read(Out("2.jpg")) == jpg2);
  EXPECT_FALSE(QFile::exists(Out("small/1.jpg"))) << "no thumbnails without the box";
}

TEST_F(SavingTest, EndOfTheProgramStopsSavingAfterThePageInHand) {
  // The panel's gauge follows every page: the end is asked for once page 2 is written.
  for (const int way : {0, 1}) {
    // Both ways run in one test body; each pass gets its own folder and the pages are deleted at
    // the end so AddFivePages can add the same rows again.
    SCOPED_TRACE(way == 0 ? "folder" : "pdf");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    AddFivePages();
    auto* gauge = AppSplash().findChild<QProgressBar*>();
    ASSERT_NE(gauge, nullptr);
    // The handler requests the end from inside the save as soon as the gauge reaches 25; the
    // connection is dropped right after the save so the next pass or test is not ended.
    const auto watch = QObject::connect(gauge, &QProgressBar::valueChanged, [](int value) {
      if (value == 25) ProgramEnd::Request();  // page 2 of 5
    });
    SaveAll(out.path(), way, true, way == 1 ? out.filePath(QStringLiteral("all.pdf")) : QString());
    QObject::disconnect(watch);
    // The request is cleared before the checks, otherwise it would also stop the second pass and
    // later tests.
    ProgramEnd::Clear();
    if (way == 0) {
      // In folder mode the page in hand is finished, with its thumbnail, and nothing after it is
      // written.
      EXPECT_EQ(Files(out.path()), (QStringList{"1.jpg", "2.jpg"}));
      EXPECT_TRUE(Read(out.filePath("2.jpg")) == jpg2);
      EXPECT_TRUE(Read(out.filePath("small/2.jpg")) == smalls[2]);
    } else {
      // The PDF way leaves no partial file at all.
      EXPECT_EQ(Files(out.path()), QStringList()) << "no PDF short of pages";
    }
    EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(" | ").toStdString();
    Exec(QStringLiteral("delete from IMAGES"));
  }
}

TEST_F(SavingTest, CancellingTheWayDialogAfterChoosingAFolderWritesNothing) {
  AddFivePages();
  SaveAll(Out(), -1, true);
  EXPECT_TRUE(QDir(Out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  // Only the folder dialog was shown; cancelling the way dialog skips the save dialog for the PDF
  // name.
  EXPECT_TRUE(TestFileDialogs().filters.size() == 1) << "no save dialog after the cancel";
}

TEST_F(SavingTest, SaveAllAsPdfHoldsThePicturePagesWithTheStoredJpegsUnchanged) {
  AddFivePages();
  // The chosen name has a dot, so no .pdf is added; Latin letters are lower-cased, giving
  // scans.final.
  SaveAll(Out(), 1, false, Out("Scans.Final"));  // a name with a dot and no known extension
  // One filter entry from the folder dialog and one from the PDF save dialog.
  ASSERT_EQ(TestFileDialogs().filters.size(), 2);
  EXPECT_EQ(TestFileDialogs().filters[1], QStringLiteral("PDF (*.pdf)"));
  EXPECT_EQ(TestFileDialogs().folders[1].toStdString(), Out().toStdString()) << "the save dialog starts in the chosen folder";
  const QString pdf = Out("scans.final");
  ASSERT_EQ(Files(Out()), QStringList{"scans.final"}) << Files(Out()).join(' ').toStdString();
  EXPECT_EQ(QpdfProblems(pdf), QString());
  // Five pages minus the stored PDF give four picture pages.
  EXPECT_EQ(PdfPageCount(pdf), 4);
  const QStringList list = PdfImageList(pdf);
  ASSERT_EQ(list.size(), 4);
  // Every image in the PDF is JPEG-encoded, the TIFF pages included.
  for (const QString& l : list) EXPECT_TRUE(l.contains(QStringLiteral(" jpeg "))) << l.toStdString();
  const std::vector<QByteArray> images = PdfImages(pdf);
  ASSERT_EQ(images.size(), 4u);
  // The stored JPEGs are embedded byte for byte rather than decoded and encoded again.
  EXPECT_TRUE(images[0] == jpg1);
  EXPECT_TRUE(images[1] == jpg2);
  // The caption counts all five pages, including the one that is not put into the PDF.
  EXPECT_EQ(AppSplash().Caption(), QStringLiteral("Сохранение pdf...\nОбработано: 5 из 5"));
  EXPECT_FALSE(AppSplash().isVisible());
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(" | ").toStdString();
}

TEST_F(SavingTest, PagesThatCannotBeReadAreSkippedAndNamed) {
  AddFivePages();
  AddPage(6, 6, 4, QByteArray("not a png"));
  // A JPEG whose headers are whole and whose data is cut short.
  const QByteArray cut = JpegOf(300, 200, Qt::green, 90);
  // 0xFF 0xDA is the JPEG start-of-scan marker, so all headers before it survive and only 40 bytes
  // of image data follow.
  AddPage(7, 7, 1, cut.left(cut.indexOf("\xFF\xDA") + 40));
  strip->RefreshBtnClick();
  dm_->WQuery.Close();
  dm_->WQuery.SetSQL(QStringLiteral("delete from IMAGES where GUID=CHAR_TO_UUID('%1')").arg(Key(102)));
  // The row is deleted after the refresh, so the strip still lists page 2 but can no longer load
  // it.
  dm_->WQuery.ExecQuery();  // page 2 is gone behind the strip's back

  SaveAll(Out(), 0, false);
  // In folder mode the stored bytes of pages 6 and 7 are written without being decoded, so only
  // the missing page 2 is reported.
  EXPECT_EQ(Files(Out()), (QStringList{"1.jpg", "3.pdf", "4.tif", "5.tif", "6.png", "7.jpg"}));
  EXPECT_EQ(TestDialogs().texts(), QStringList{QStringLiteral("Не сохранено страниц: 1 (позиции 2)")});

  TestDialogs().clear();
  SaveAll(Out(), 1, false, Out("all.pdf"));
  // Picture pages 1, 2, 4, 5, 6 and 7 minus the three that fail (2, 6, 7) leave three pages in the
  // PDF.
  EXPECT_EQ(PdfPageCount(Out("all.pdf")), 3);
  EXPECT_EQ(QpdfProblems(Out("all.pdf")), QString());
  const QString damaged = QStringLiteral("файл повреждён, неполон или не является изображением своего типа");
  // In PDF mode the undecodable pages 6 and 7 are also reported, each with its own reason line.
  EXPECT_EQ(TestDialogs().texts(),
            QStringList{QStringLiteral("Не сохранено страниц: 3 (позиции 2, 6, 7)\nпозиция 6: ") + damaged +
                        QStringLiteral("\nпозиция 7: ") + damaged});
}

// The PDF is written on a worker under the progress panel: the window is served meanwhile, a
// click elsewhere is dropped, and "Отмена" stops it; a PDF short of pages is not left behind.
TEST_F(SavingTest, CancellingThePdfLeavesNoFileAndInputMeanwhileIsDropped) {
  // Pictures that must be encoded for the PDF: long enough to stop in the middle.
  for (int k = 0; k < 40; ++k) AddPage(10 + k, k + 1, 4, PngOf(1200, 900, QColor(k * 6, 0, 0)));
  // 40 pages of 1200x900 PNG have to be encoded for the PDF, which keeps the worker busy long
  // enough for the cancel to arrive mid-way.
  strip->RefreshBtnClick();
  TestFileDialogs().answer(Out());
  TestFileDialogs().answer(Out("all.pdf"));
  AnswerSaveAll(1, false);
  int ticksWhileShown = 0;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Counts every tick while the panel is shown but acts only on the first: it clicks "Удалить
    // все" under the panel, then the panel's cancel button.
    if (!AppSplash().isVisible() || ticksWhileShown++ > 0) return;  // the dialogs come first
    QTest::mouseClick(strip->ClearBtn, Qt::LeftButton);
    auto* cancel = AppSplash().CancelButton();
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  poll.start();
  QTest::mouseClick(strip->SaveAllBtn, Qt::LeftButton);
  poll.stop();
  // A tick while the panel is shown means the event loop kept running while the PDF was being
  // written.
  EXPECT_GT(ticksWhileShown, 0) << "the window was served while the PDF was written";
  EXPECT_TRUE(Files(Out()).isEmpty()) << Files(Out()).join(' ').toStdString();
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(" | ").toStdString();
  // All 40 pages remain, so the click on the clear button during the save had no effect.
  EXPECT_EQ(Pages().size(), 40u) << "the click on \"Удалить все\" was not taken";
  EXPECT_FALSE(AppSplash().isVisible());
}

TEST_F(SavingTest, AnExistingPdfIsKeptWhenTheUserSaysNo) {
  AddFivePages();
  QFile old(Out("all.pdf"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  // The single question is about replacing the existing all.pdf; "Нет" leaves its three bytes in
  // place and writes nothing else.
  TestDialogs().answer(mbNo);
  SaveAll(Out(), 1, false, Out("all.pdf"));
  EXPECT_EQ(TestDialogs().texts().size(), 1);
  EXPECT_EQ(Read(Out("all.pdf")), QByteArray("old"));
  EXPECT_EQ(Files(Out()), QStringList{"all.pdf"});
}

TEST_F(SavingTest, PdfOfARecordWithoutPicturesIsNotWritten) {
  // Type 10 and type 7 pages are not pictures, so the PDF way refuses before asking for a file
  // name.
  AddPage(1, 1, 10, QByteArray("doc"));
  AddPage(2, 2, 7, QByteArray("%PDF"));
  strip->RefreshBtnClick();
  SaveAll(Out(), 1, false);
  EXPECT_EQ(TestDialogs().texts(), QStringList{QStringLiteral("Нет графических файлов для сохранения в PDF")});
  EXPECT_EQ(TestFileDialogs().filters.size(), 1) << "no save dialog";
  EXPECT_TRUE(Files(Out()).isEmpty());
}

// A full disk names its cause in Russian, for a page and for a PDF, and leaves no file: Qt's
// save file took a failed buffered write for a good one and left an empty page in place. The
// disk is a small tmpfs in this test's own mount namespace (root only).
TEST_F(SavingTest, AFullDiskIsNamedAndLeavesNothingHalfWritten) {
  const QString full = Out("full");
  ASSERT_TRUE(QDir().mkpath(full));
  // The test needs root, a private mount namespace and a recursively private root so the tmpfs
  // does not reach the rest of the system, and a 64 KiB tmpfs over the folder; if any step fails
  // the test is skipped.
  if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no private tmpfs here";
  {
    QFile filler(full + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // Writes 4 KiB blocks until a write or flush fails, which leaves the tmpfs full; at most 16
    // blocks fit in 64 KiB.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }
  AddFivePages();
  const QString cause = QStringLiteral("недостаточно места на диске");
  for (const char* name : {"лист.jpg", "x.pdf"}) {
    SCOPED_TRACE(name);
    // Row 0 is the stored JPEG: the first name copies its bytes and the second wraps them in a
    // PDF, so both kinds of writer meet the full disk.
    ClickThumbnail(0);
    TestFileDialogs().clear();
    TestDialogs().clear();
    TestFileDialogs().answer(full + "/" + QString::fromUtf8(name));
    QTest::mouseClick(strip->SBtn, Qt::LeftButton);
    const QStringList texts = TestDialogs().texts();
    ASSERT_EQ(texts.size(), 1) << Files(full).join(' ').toStdString();
    EXPECT_TRUE(texts[0].contains(cause)) << texts[0].toStdString();
    // Only the filler is left, so no empty or partial file survives the failed save.
    EXPECT_EQ(Files(full), QStringList{"filler"});
  }
}

TEST_F(SavingTest, SaveOnePageByTheChosenExtension) {
  AddFivePages();
  AddPage(6, 6, 10, QByteArray("word bytes"));
  strip->RefreshBtnClick();
  // The folder name has a dot, so that the extension logic is shown to look at the file name only.
  QDir(Out()).mkpath(QStringLiteral("Scans.2024"));
  const QString folder = Out("Scans.2024/");
  const struct {
    int row;
    const char* chosen;
    const char* written;
  } cases[] = {{0, "лист", "лист.jpg"},  {0, "x.pdf", "x.pdf"}, {3, "Bild.PNG", "bild.png"},
               {0, "Копия.GIF", "Копия.gif"}, {5, "Отчёт", "Отчёт.doc"}, {2, "Акт", "Акт.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    // Row 3 is the 40x30 TIFF, row 5 the DOC page, row 2 the stored PDF.
    ClickThumbnail(c.row);
    TestFileDialogs().clear();
    TestFileDialogs().answer(folder + QString::fromUtf8(c.chosen));
    QTest::mouseClick(strip->SBtn, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(folder + QString::fromUtf8(c.written))) << Files(folder).join(' ').toStdString();
  }
  EXPECT_TRUE(Read(folder + "лист.jpg") == jpg1) << "the stored JPEG, not encoded again";
  EXPECT_EQ(PdfPageCount(folder + "x.pdf"), 1);
  EXPECT_TRUE(PdfImages(folder + "x.pdf").at(0) == jpg1);
  // The TIFF page re-encoded as PNG keeps its 40x30 size.
  EXPECT_EQ(DecodeImage(Read(folder + "bild.png"), ImageFormat::Png).size(), QSize(40, 30));
  EXPECT_EQ(DecodeImage(Read(folder + "Копия.gif"), ImageFormat::Gif).size(), QSize(300, 200));
  EXPECT_EQ(Read(folder + "Отчёт.doc"), QByteArray("word bytes"));
  EXPECT_EQ(Read(folder + "Акт.pdf"), QByteArray("%PDF-1.4 stored"));
  EXPECT_EQ(Files(folder).size(), 6);
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(" | ").toStdString();

  // An existing name, also one reached only by the lower-casing, is replaced only on "Да".
  ClickThumbnail(3);
  TestFileDialogs().clear();
  // "BILD.png" is lower-cased to the existing bild.png, so the replace question comes up even
  // though the typed name differs.
  TestFileDialogs().answer(folder + "BILD.png");
  TestDialogs().answer(mbNo);
  QTest::mouseClick(strip->SBtn, Qt::LeftButton);
  EXPECT_EQ(TestDialogs().texts().join(" | ").toStdString(),
            QStringLiteral("Файл «%1» уже существует.\nЗаменить его?").arg(folder + "bild.png").toStdString());
  // After "Нет" the file still holds the 40x30 picture.
  EXPECT_EQ(DecodeImage(Read(folder + "bild.png"), ImageFormat::Png).size(), QSize(40, 30));
  ClickThumbnail(0);
  TestFileDialogs().clear();
  TestFileDialogs().answer(folder + "bild.png");
  TestDialogs().clear();
  TestDialogs().answer(mbYes);
  QTest::mouseClick(strip->SBtn, Qt::LeftButton);
  EXPECT_EQ(TestDialogs().texts().size(), 1);
  // After "Да" the file holds row 0's 300x200 JPEG re-encoded as PNG.
  EXPECT_EQ(DecodeImage(Read(folder + "bild.png"), ImageFormat::Png).size(), QSize(300, 200));
  TestDialogs().clear();

  // The filters offered: pictures any of the five formats, other pages only their own.
  ClickThumbnail(5);
  TestFileDialogs().clear();
  // The file dialog has no queued answer, so it is cancelled; only the offered filters are
  // checked.
  QTest::mouseClick(strip->SBtn, Qt::LeftButton);  // cancelled
  EXPECT_EQ(TestFileDialogs().filters, QStringList{QStringLiteral("DOC (*.doc)")});
  ClickThumbnail(0);
  TestFileDialogs().clear();
  QTest::mouseClick(strip->SBtn, Qt::LeftButton);
  EXPECT_EQ(TestFileDialogs().filters,
            QStringList{QStringLiteral("JPG (*.jpg *.jpeg);;GIF (*.gif);;PNG (*.png);;TIFF (*.tif *.tiff);;PDF (*.pdf)")});
  // Neither cancelled dialog wrote a file.
  EXPECT_EQ(Files(folder).size(), 6);
}

TEST_F(SavingTest, ACameraPhotoAndAMultiPageScanAreMeasuredShownAndSavedWhole) {
  // A phone photo stored on its side with the tag that turns it upright, and a scanner's
  // three-page TIFF.
  const QByteArray photo = WithOrientation(JpegOf(300, 200, Qt::red), 6);
  TTiffPage page;
  page.width = 40, page.height = 60;
  const QByteArray scan = TiffOf({page, page, page});
  // Orientation value 6 is the EXIF tag for a picture that must be turned 90 degrees to stand
  // upright.
  strip->AddFile(WriteFile("photo.jpg", photo), 1);
  strip->AddFile(WriteFile("scan.tif", scan), 2);
  const std::vector<PageRow> rows = Pages();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].original == photo) << "stored as it came";
  // The stored 300x200 photo is measured as 200x300, the way it is shown.
  EXPECT_EQ(QSize(rows[0].width, rows[0].height), QSize(200, 300));
  // The thumbnail fits the upright 200x300 into a height of 100: 200 * 100 / 300 = 66.7, rounded
  // to 67.
  EXPECT_EQ(DecodeImage(rows[0].small, ImageFormat::Jpeg).size(), QSize(67, 100));
  strip->RefreshBtnClick();

  SaveAll(Out(), 1, false, Out("all.pdf"));
  const QString pdf = Out("all.pdf");
  EXPECT_EQ(QpdfProblems(pdf), QString());
  const QStringList list = PdfImageList(pdf);
  // One photo plus the scan's three TIFF pages give four images.
  ASSERT_EQ(list.size(), 4) << list.join('\n').toStdString();
  // The PDF embeds the stored JPEG at its stored 300x200 and leaves the turning to the page.
  EXPECT_TRUE(list[0].contains(QStringLiteral(" 300 200 "))) << "the JPEG as stored: " << list[0].toStdString();
  EXPECT_TRUE(PdfImages(pdf).at(0) == photo);
  // 595.276 x 841.89 points is A4 portrait.
  EXPECT_TRUE(PdfPageSize(pdf, 1).startsWith(QStringLiteral("595.276 x 841.89"))) << "an upright page";
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(list[i].contains(QStringLiteral(" 40 60 "))) << list[i].toStdString();
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(" | ").toStdString();
}

TEST_F(SavingTest, TheWindowKeepsPaintingWhileALargePageIsEncoded) {
  // A scan whose PNG takes a while to write.
  QImage big(3000, 2400, QImage::Format_RGB32);
  // Varied pixels keep PNG compression from finishing quickly, so the encoding lasts long enough
  // to measure.
  for (int y = 0; y < big.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(big.scanLine(y));
    for (int x = 0; x < big.width(); ++x) line[x] = qRgb((x * 7 + y) & 255, (y * 13) & 255, (x ^ y) & 255);
  }
  const QByteArray jpeg = EncodeJpeg(big, 95);
  AddPage(1, 1, 1, jpeg);
  strip->RefreshBtnClick();
  ClickThumbnail(0);
  TestFileDialogs().answer(Out("big.png"));
  // The events a frozen window would not handle: a timer's ticks while the save runs.
  const TTicks ticks = TicksDuring([&] { QTest::mouseClick(strip->SBtn, Qt::LeftButton); });
  EXPECT_EQ(DecodeImage(Read(Out("big.png")), ImageFormat::Png).size(), big.size());
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(" | ").toStdString();
  // However busy the machine, the ticks went on while the picture was encoded: the longest
  // gap is a small part of the whole save.
  EXPECT_GT(ticks.count, 3) << ticks.total << " ms";
  // No single gap between ticks may exceed a third of the whole save time.
  EXPECT_LT(ticks.longest * 3, ticks.total) << "longest pause " << ticks.longest << " ms of " << ticks.total << " ms";
}

TEST(SaveNameTest, OnlyTheFileNameIsCompletedAndLowerCased) {
  const struct {
    const char* chosen;
    const char* ext;
    const char* expected;
  } cases[] = {{"/A.B/Scans.2024/List", "JPG", "/A.B/Scans.2024/list.jpg"},
               {"/A.B/Scans.2024/My.List.", "JPG", "/A.B/Scans.2024/mylist.jpg"},
               {"/Home/ЛИСТ.TIFF", "JPG", "/Home/ЛИСТ.tiff"},
               {"/Home/.", "PDF", ""},
               {"/Home/.pdf", "PDF", ""}};
  // The folder part is left alone; a trailing dot gives no extension, so the given one is added; a
  // name that is only a dot, or only an extension, gives an empty result.
  for (const auto& c : cases)
    EXPECT_EQ(TKelpoImagesFrame::CompleteSaveName(QString::fromUtf8(c.chosen), QLatin1String(c.ext)),
              QString::fromUtf8(c.expected))
        << c.chosen;
}

}  // namespace
}  // namespace kelpo::test
