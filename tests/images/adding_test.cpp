// Adding pages to the strip: the file dialog, drops on the thumbnails and the clipboard, as a
// user does it, checked in the database file.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controls/appsplash.h"
#include "controls/progresspanel.h"
#include "images/batchrun.h"
#include "controls/patternlabel.h"
#include "images/stripfixture.h"
#include "platform/db/dataset.h"
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/jpegcodec.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"

namespace kelpo::test {
namespace {

QSize DecodedSize(const QByteArray& jpeg) { return DecodeJpeg(jpeg).size(); }

class AddingTest : public StripTest {
 protected:
  // Scripts the next file-dialog answer as the chosen paths joined by newlines; an empty list
  // gives an empty answer, which the cancel and filter tests use to have the dialog pick nothing.
  void ChooseFiles(const QStringList& paths) { TestFileDialogs().answer(paths.join(QLatin1Char('\n'))); }
  void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

// Starts with one page already in the record, so the new pages must be numbered after it and the
// count of rows must include it.
TEST_F(AddingTest, FilesFromTheDialogAreStoredAsReadWithThumbnailAndSize) {
  // The test expects the first new page to get NOM 4, so this page's NOM is 3.
  AddPage(1, 3, 8, QByteArray("text"));
  QImage tif(50, 200, QImage::Format_RGB32);
  tif.fill(Qt::blue);
  // Six files in dialog order, mixing a case-variant extension, an unknown extension and kinds
  // with and without a thumbnail, so one run covers accepted, skipped and non-picture files.
  const QStringList paths{WriteFile("a.jpg", JpegOf(600, 300)),   WriteFile("B.JPEG", JpegOf(300, 300)),
                          WriteFile("c.xyz", QByteArray("x")),    WriteFile("d.tif", EncodeTiff(tif)),
                          WriteFile("e.pdf", QByteArray("%PDF")), WriteFile("f.mp3", QByteArray("ID3"))};
  // Text typed in the form is saved with the pages, not thrown away by the refresh.
  dm_->Delo.Edit();
  // Puts the record in edit with an unsaved value, so the test can show that adding pages posts
  // the typed text and does not lose it when the form refreshes.
  dm_->Delo.FieldByName(QStringLiteral("PRIM")).SetAsString(QStringLiteral("набрано"));
  // Snapshot of the form's refresh counter, so any refresh caused by the add shows as a larger
  // value afterwards.
  const int refreshes = form->refreshes;
  ChooseFiles(paths);
  Click(strip->AppBtn);

  const std::vector<PageRow> rows = Pages();
  // One existing page plus five stored files; c.xyz is skipped, so six rows in all.
  ASSERT_EQ(rows.size(), 6u);
  const struct {
    int file;
    int type;
    QSize size;  // WIDTH x HEIGHT
    QSize thumb;
  } expected[] = {{0, 1, {600, 300}, {100, 50}}, {1, 2, {300, 300}, {100, 100}}, {3, 5, {50, 200}, {25, 100}},
                  {4, 7, {0, 0}, {}},             {5, 20, {0, 0}, {}}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // rows[0] is the pre-existing page, so the checked rows are offset by one.
    const PageRow& r = rows[i + 1];
    QFile f(paths[expected[i].file]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(r.nom, 4 + i) << "after the highest NOM, in the dialog's order";
    EXPECT_EQ(r.type, expected[i].type);
    EXPECT_EQ(r.size, bytes.size());
    EXPECT_TRUE(r.original == bytes) << "stored byte for byte";
    EXPECT_EQ(QSize(r.width, r.height), expected[i].size);
    if (expected[i].thumb.isEmpty())
      EXPECT_TRUE(r.small.isNull());
    else
      EXPECT_EQ(DecodedSize(r.small), expected[i].thumb);
  }
  // The splash counts all six chosen files as processed, the skipped one included, so it ends at 6
  // of 6 and 100 percent, and it is hidden once the add is over.
  EXPECT_EQ(AppSplash().Caption(), QStringLiteral("Загрузка файлов...\nОбработано: 6 из 6"));
  EXPECT_EQ(AppSplash().Position(), 100);
  EXPECT_FALSE(AppSplash().isVisible());
  EXPECT_GT(form->refreshes, refreshes);
  // Read straight from the database, so it proves the typed PRIM value was posted, not just kept
  // in the dataset.
  EXPECT_EQ(ReadBack(QStringLiteral("select PRIM from KATALOG where GUID=CHAR_TO_UUID('%1')").arg(Key(1))),
            QStringLiteral("набрано"));
  EXPECT_EQ(strip->ImagesAr.size(), 6u);
  // Only the unknown extension is reported; pages that have no thumbnail are not treated as
  // skipped.
  EXPECT_EQ(TestDialogs().texts(),
            QStringList{QStringLiteral("Пропущены файлы, они не загружены:\nc.xyz (неизвестный тип файла)")});
}

TEST_F(AddingTest, DialogFilterOffersEveryCaseOfTheExtensions) {
  ChooseFiles({});
  Click(strip->AppBtn);
  // Exactly one filter string reaches the dialog; its parts are separated by ";;".
  ASSERT_EQ(TestFileDialogs().filters.size(), 1);
  const QString filter = TestFileDialogs().filters[0];
  const QString all = filter.section(QStringLiteral(";;"), 0, 0);
  EXPECT_TRUE(all.startsWith(QStringLiteral("Все поддерживаемые форматы (")));
  // Takes the patterns between the first "(" and the closing ")" of the all-formats entry and
  // tests the name against each wildcard. The match is anchored to the whole name and is
  // case-sensitive, so both SCAN.JPG and scan.jpg match only if the filter lists every case of an
  // extension.
  auto offered = [&](const QString& name) {
    const QString patterns = all.section(QLatin1Char('('), 1).chopped(1);
    for (const QString& p : patterns.split(QLatin1Char(' ')))
      if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch()) return true;
    return false;
  };
  for (const char* name : {"SCAN.JPG", "scan.jpg", "Report.Docx", "table.ods", "page.TIFF"}) EXPECT_TRUE(offered(QLatin1String(name))) << name;
  // tableods checks that the dot in a pattern is literal; mp3 and xyz must not be offered at all.
  for (const char* name : {"tableods", "song.mp3", "a.xyz"}) EXPECT_FALSE(offered(QLatin1String(name))) << name;
  // Fourteen separators mean fifteen entries: the all-formats entry followed by the others.
  EXPECT_EQ(filter.count(QStringLiteral(";;")), 14);
}

TEST_F(AddingTest, CancelStillReloadsTheStripAndTheForm) {
  strip->ShowFrame();
  // Written straight to the database, so the strip's ImagesAr only holds it if cancelling the
  // dialog still reloads the strip.
  AddPage(1, 1, 7, QByteArray("%PDF"));  // behind the strip's back
  const int refreshes = form->refreshes;
  ChooseFiles({});
  Click(strip->AppBtn);
  EXPECT_EQ(strip->ImagesAr.size(), 1u);
  EXPECT_GT(form->refreshes, refreshes);
}

// Files in this order: dangling link, undecodable JPEG, 2 GiB PDF, valid PNG, unreadable file, and
// a file that must never be read. Together they check which failures skip a file and carry on and
// which one stops the whole add.
TEST_F(AddingTest, BadFilesAreNamedAndTheGoodOnesStay) {
  const QString bad = WriteFile("bad.jpg", QByteArray("not a picture"));
  const QString big = WriteFile("big.pdf", QByteArray());
  // qint64(1) << 31 is 2147483648 bytes, exactly 2 GiB, so the size limit rejects a file of
  // exactly that size.
  ASSERT_TRUE(QFile::resize(big, qint64(1) << 31));  // sparse: nothing is written to disk
  const QString good = WriteFile("good.png", EncodePng(QImage(20, 10, QImage::Format_RGB32)));
  const QString dangling = FilePath("dangling.jpg");
  ASSERT_TRUE(QFile::link(FilePath("nowhere"), dangling));  // named, not read
  const QString gone = FilePath("gone.jpg");
  // /proc/self/mem opens without error but reading from offset 0 fails. The test expects that
  // error to stop the add, so after.txt is never reached.
  ASSERT_TRUE(QFile::link("/proc/self/mem", gone));  // opens, but reading it fails
  const QString after = WriteFile("after.txt", QByteArray("never reached"));
  ChooseFiles({dangling, bad, big, good, gone, after});
  Click(strip->AppBtn);

  const std::vector<PageRow> rows = Pages();
  // bad.jpg is stored as its raw bytes even though it cannot be decoded; good.png is stored
  // because it comes before the read failure.
  ASSERT_EQ(rows.size(), 2u) << "stored: the undecodable picture and the PNG before the unreadable file";
  EXPECT_EQ(rows[0].type, 1);
  EXPECT_EQ(rows[0].original, QByteArray("not a picture"));
  // Width and height both 0 and no thumbnail are how an undecodable picture is stored.
  EXPECT_EQ(rows[0].width + rows[0].height, 0);
  EXPECT_TRUE(rows[0].small.isNull());
  EXPECT_EQ(rows[1].type, 4);
  EXPECT_EQ(strip->ImagesAr.size(), 2u) << "the pages written before the failure show";
  const QStringList texts = TestDialogs().texts();
  ASSERT_EQ(texts.size(), 4) << texts.join(" | ").toStdString();
  // Message order: the size error and the read error come as they happen, then the list of skipped
  // files, then the decode failures.
  EXPECT_EQ(texts[0], QStringLiteral("Файл больше 2 ГБ и не может быть сохранён в базе: big.pdf"));
  EXPECT_EQ(texts[1], QStringLiteral("Не удалось прочитать файл: gone.jpg"));
  EXPECT_EQ(texts[2], QStringLiteral("Пропущены файлы, они не загружены:\ndangling.jpg (ссылка никуда не ведёт)"));
  EXPECT_TRUE(texts[3].contains(QStringLiteral("bad.jpg: файл повреждён"))) << texts[3].toStdString();
  EXPECT_FALSE(AppSplash().isVisible());
}

// A FIFO (which would block the window for ever when opened) or a device is never read: it
// is named with its reason in the message of skipped files, the files around it are stored, a
// link to a file is read.
TEST_F(AddingTest, OnlyRegularFilesAreReadAndTheOthersAreNamed) {
  const QString fifo = FilePath("pipe.jpg");
  // A named pipe that no process writes to; opening it for reading would block.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString device = FilePath("zero.txt");
  // A symlink to a character device, which must be refused even though its name ends in .txt.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
  const QString good = WriteFile("good.png", EncodePng(QImage(20, 10, QImage::Format_RGB32)));
  const QString link = FilePath("link.png");
  // A link to a regular file is followed and read, so rows[1] holds the same bytes as rows[0].
  ASSERT_TRUE(QFile::link(good, link));
  ChooseFiles({fifo, device, good, link});
  Click(strip->AppBtn);

  const std::vector<PageRow> rows = Pages();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].type, 4);
  EXPECT_EQ(rows[1].original, rows[0].original);
  const QStringList texts = TestDialogs().texts();
  ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
  // Both non-regular entries end up in one message, each with its own reason, in the order they
  // were chosen.
  EXPECT_EQ(texts[0], QStringLiteral("Пропущены файлы, они не загружены:\npipe.jpg (канал (FIFO))\n"
                                     "zero.txt (ссылка на устройство)"));
}

TEST_F(AddingTest, DroppedFolderAddsItsOwnKnownFilesSortedAndMovesAreAnsweredWithCopy) {
  // The sub folder holds inner.jpg, which must not be added: the test expects only the files
  // directly inside the dropped folder.
  QDir(files_.path()).mkpath(QStringLiteral("folder/sub"));
  WriteFile("folder/b.PNG", EncodePng(QImage(8, 8, QImage::Format_RGB32)));
  WriteFile("folder/A.jpg", JpegOf(10, 10));
  WriteFile("folder/c.Txt", QByteArray("текст"));
  WriteFile("folder/z.xyz", QByteArray("?"));
  WriteFile("folder/sub/inner.jpg", JpegOf(10, 10));
  const QString loose = WriteFile("loose.pdf", QByteArray("%PDF"));
  const QString big = WriteFile("big.tif", QByteArray());
  ASSERT_TRUE(QFile::resize(big, qint64(1) << 31));  // sparse
  // Drops the folder, a loose file and a 2 GiB sparse file together; the folder's files are
  // expected first, then the loose file.
  std::unique_ptr<QMimeData> data(FileData({FilePath("folder"), loose, big}));
  const int refreshes = form->refreshes;

  // The source offers copy or move and the user asks for move. The strip answers copy, so the
  // source never deletes the dropped files, and the exists checks below confirm this.
  EXPECT_EQ(Drop(*data, QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, Qt::MoveAction), Qt::CopyAction);
  std::vector<int> types;
  for (const PageRow& r : Pages()) types.push_back(r.type);
  // The folder's files are sorted case-insensitively by name, so A.jpg comes before b.PNG. z.xyz
  // and big.tif are not stored.
  EXPECT_EQ(types, (std::vector<int>{1, 4, 8, 7})) << "A.jpg, b.PNG, c.Txt, then loose.pdf; big.tif skipped";
  EXPECT_EQ(TestDialogs().texts(),
            (QStringList{QStringLiteral("Файл больше 2 ГБ и не может быть сохранён в базе: big.tif"),
                         QStringLiteral("Пропущены файлы, они не загружены:\nz.xyz (неизвестный тип файла)")}));
  EXPECT_TRUE(QFile::exists(loose));
  EXPECT_TRUE(QFile::exists(FilePath("folder/A.jpg")));
  EXPECT_GT(form->refreshes, refreshes);
  EXPECT_EQ(strip->ImagesAr.size(), 4u);

  // A source that offers only a move gets no answer at all.
  EXPECT_EQ(Drop(*data, QPoint(5, 5), Qt::MoveAction, Qt::MoveAction), Qt::IgnoreAction);
  EXPECT_EQ(Pages().size(), 4u);
}

TEST_F(AddingTest, NoDropsWhileAddingIsOffOrTheStripIsLeft) {
  std::unique_ptr<QMimeData> data(FileData({WriteFile("a.jpg", JpegOf(10, 10))}));
  // Disabling the add button alone is enough to refuse a drop.
  strip->AppBtn->setEnabled(false);
  EXPECT_EQ(Drop(*data, QPoint(5, 5), Qt::CopyAction, Qt::CopyAction), Qt::IgnoreAction);
  // Recomputes the button state before leaving the strip, so the next refusal comes from leaving
  // the strip and not from the disabled button.
  strip->UpdateButtons();
  strip->ExitFrame();
  // Leaving the strip turns off drops on the viewport, and showing it turns them on again.
  EXPECT_FALSE(Viewport()->acceptDrops());
  EXPECT_EQ(Drop(*data, QPoint(5, 5), Qt::CopyAction, Qt::CopyAction), Qt::IgnoreAction);
  EXPECT_TRUE(Pages().empty());
  strip->ShowFrame();
  EXPECT_TRUE(Viewport()->acceptDrops());
  EXPECT_EQ(Drop(*data, QPoint(5, 5), Qt::CopyAction, Qt::CopyAction), Qt::CopyAction);
  EXPECT_EQ(Pages().size(), 1u);
}

TEST_F(AddingTest, ClipboardPictureAndFilesArePastedWithCtrlVOnly) {
  AddPage(1, 1, 7, QByteArray("%PDF"));
  // Reloads the strip so the page written straight to the database is on it before pasting.
  strip->RefreshBtnClick();
  QImage picture(120, 80, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(picture);
  View()->setFocus();
  // The modifier check is exact: Ctrl+Shift+V must not paste.
  QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Pages().size(), 1u) << "Ctrl+Shift+V does nothing";

  const int refreshes = form->refreshes;
  QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
  std::vector<PageRow> rows = Pages();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].nom, 2);
  EXPECT_EQ(rows[1].type, 1);
  // A clipboard picture is stored as a JPEG of the same size, with NOM 2 after the existing page.
  EXPECT_EQ(DecodeJpeg(rows[1].original).size(), QSize(120, 80));
  EXPECT_EQ(QSize(rows[1].width, rows[1].height), QSize(120, 80));
  // Thumbnail of 120x80: 120 scales to 100 and 80 * 100 / 120 = 66.7, which rounds to 67.
  EXPECT_EQ(DecodedSize(rows[1].small), QSize(100, 67));
  EXPECT_GT(form->refreshes, refreshes) << "pasting refreshes the form as the other adds do";
  EXPECT_EQ(strip->ImagesAr.size(), 2u);

  // A file list on the clipboard is pasted through the same path as a dropped or chosen file, so
  // its bytes are stored unchanged.
  QGuiApplication::clipboard()->setMimeData(FileData({WriteFile("c.txt", "copied")}));
  QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
  rows = Pages();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].type, 8);
  EXPECT_EQ(rows[2].original, QByteArray("copied"));
}

TEST_F(AddingTest, CtrlCPutsThePictureOfAPngPageOnTheClipboard) {
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 30));
  AddPage(1, 1, 4, EncodePng(picture));
  AddPage(2, 2, 7, QByteArray("%PDF"));
  strip->RefreshBtnClick();
  // Clears the clipboard first so a null image afterwards can only mean nothing was copied.
  QGuiApplication::clipboard()->clear();
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), QSize(30, 20));
  // The pixel check shows the PNG was decoded, not just sized.
  EXPECT_EQ(copied.pixelColor(5, 5), QColor(10, 200, 30));

  // A PDF page is not copied.
  QGuiApplication::clipboard()->clear();
  // Moves to the last page, the PDF, before pressing Ctrl+C.
  strip->LastBtnClick();
  QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

TEST_F(AddingTest, SetImageAndAddFileAsTheScanAndBatchDialogsCallThem) {
  // SetImage refuses NOM 0 and empty data; only the third call stores a page.
  EXPECT_FALSE(strip->SetImage(JpegOf(10, 10), Key(900), 0, 0));
  EXPECT_FALSE(strip->SetImage(QByteArray(), Key(900), 1, 0));
  EXPECT_TRUE(strip->SetImage(JpegOf(40, 10), Key(900), 1, 0));
  // AddFile returns the prepared page's state: Ready when stored, UnknownType when skipped without
  // a row. It throws for a file that cannot be read.
  const TPreparedPage added = strip->AddFile(WriteFile("p.png", EncodePng(QImage(5, 5, QImage::Format_RGB32))), 7);
  EXPECT_EQ(added.State, TPreparedPage::TState::Ready);
  EXPECT_EQ(strip->AddFile(WriteFile("q.xyz", "?"), 8).State, TPreparedPage::TState::UnknownType);
  EXPECT_THROW(strip->AddFile(FilePath("missing.jpg"), 9), std::runtime_error);
  const std::vector<PageRow> rows = Pages();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].guid, Key(900));
  EXPECT_EQ(rows[0].nom, 1);
  EXPECT_EQ(rows[0].width, 40);
  EXPECT_EQ(rows[1].nom, 7);
  // Expected to be one past the highest stored NOM, 7; the unknown-type file given 8 stored
  // nothing.
  EXPECT_EQ(strip->GetNom(), 8);
}

TEST_F(AddingTest, PreparePageRunsOffTheUserInterfaceThread) {
  const QString path = WriteFile("x.jpg", JpegOf(400, 200));
  TPreparedPage page;
  // PreparePage is static and runs on a plain std::thread with no strip or widget. It decodes and
  // builds the thumbnail there: 400x200 gives 100x50.
  std::thread worker([&] { page = TKelpoImagesFrame::PreparePage(path); });
  worker.join();
  EXPECT_EQ(page.State, TPreparedPage::TState::Ready);
  EXPECT_EQ(page.FType, 1);
  EXPECT_EQ(QSize(page.Width, page.Height), QSize(400, 200));
  EXPECT_EQ(DecodedSize(page.Small), QSize(100, 50));
  // Storing the prepared page is a separate step on the test's thread.
  EXPECT_TRUE(strip->InsertPage(page, 0));
  EXPECT_EQ(Pages().size(), 1u);
}

TEST_F(AddingTest, TheFirstFileOfAJobTakesPagesWhileItIsStillBeingTyped) {
  // A new job: the list is empty and its first file is being typed when "Файлы" is opened.
  Exec(QStringLiteral("delete from KATALOG"));
  // Reopens so the dataset is empty after the raw delete, then inserts a record that is not
  // posted: the job whose first file is still being typed.
  dm_->Delo.Reopen();
  dm_->Delo.Insert();
  dm_->Delo.FieldByName(QStringLiteral("KTYPE")).SetAsInteger(-1);
  dm_->Delo.FieldByName(QStringLiteral("DNOM")).SetAsInteger(1);
  const QString guid = dm_->Delo.FieldByName(QStringLiteral("GUID")).AsString().trimmed();
  ASSERT_FALSE(guid.isEmpty());
  // Leaving and showing the strip again recomputes its buttons against the unposted record.
  strip->ExitFrame();
  strip->ShowFrame();
  ASSERT_TRUE(strip->AppBtn->isEnabled()) << "the strip must take pages of the file being typed";
  ChooseFiles({WriteFile("a.jpg", JpegOf(60, 40))});
  Click(strip->AppBtn);
  // Adding a page must post the unposted record, so exactly one KATALOG row and one IMAGES row
  // exist for its GUID.
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from KATALOG where GUID=CHAR_TO_UUID('%1')").arg(guid)),
            QStringLiteral("1"))
      << "the file is saved with its page";
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from IMAGES where GUID_REC=CHAR_TO_UUID('%1')").arg(guid)),
            QStringLiteral("1"));
  EXPECT_EQ(strip->ImagesAr.size(), 1u);
}

// Large files are stored on threads of their own: the window is served meanwhile, input given
// meanwhile is dropped (here a click on "Удалить все", which would have emptied the record),
// and Esc abandons a single file: nothing of it is stored.
TEST_F(AddingTest, EscAbandonsASingleFileAndInputMeanwhileIsDropped) {
  AddPage(1, 1, 8, QByteArray("kept"));
  strip->RefreshBtnClick();
  // 48 << 20 is 50331648 bytes, large enough for the add to still be running while the second
  // callback runs.
  const QString big = WriteFile("big.txt", QByteArray(48 << 20, 'x'));
  ChooseFiles({big});
  // The first callback starts the add. The second runs while it is in progress: it checks the
  // splash, clicks the clear button and presses Esc. A tick count above zero shows the event loop
  // kept running.
  const TTicks ticks = TicksDuring([&] { Click(strip->AppBtn); },
                                   [&] {
                                     EXPECT_TRUE(AppSplash().isVisible());
                                     Click(strip->ClearBtn);
                                     QTest::keyClick(strip, Qt::Key_Escape);
                                   });
  EXPECT_GT(ticks.count, 0) << "the window was served while the file was stored";
  const std::vector<PageRow> rows = Pages();
  // Only the kept page remains: the abandoned file left no row, and the clear click was dropped.
  ASSERT_EQ(rows.size(), 1u) << "nothing of the abandoned file, and the click was not taken";
  EXPECT_EQ(rows[0].original, QByteArray("kept"));
  EXPECT_TRUE(TestDialogs().texts().isEmpty()) << TestDialogs().texts().join(" | ").toStdString();
  EXPECT_FALSE(AppSplash().isVisible());
  EXPECT_EQ(strip->ImagesAr.size(), 1u);
}

// "Отмена" on several files stops after the file in hand: the pages stored are whole and
// numbered without gaps, the rest is not stored.
TEST_F(AddingTest, CancelOnSeveralFilesStopsAfterTheFileInHand) {
  QStringList paths;
  std::vector<QByteArray> contents;
  for (int i = 0; i < 4; ++i) {
    // Four 12 MiB files, each filled with its own letter, so a stored row can be matched to the
    // file it came from.
    contents.push_back(QByteArray(12 << 20, char('a' + i)));
    paths << WriteFile(QStringLiteral("f%1.txt").arg(i), contents.back());
  }
  ChooseFiles(paths);
  TicksDuring([&] { Click(strip->AppBtn); },
              [&] {
                QPushButton* cancel = AppSplash().CancelButton();
                ASSERT_NE(cancel, nullptr);
                ASSERT_TRUE(cancel->isVisible());
                // Cancel is clicked while the add is in progress; the file already being stored is
                // finished and the rest are not stored.
                Click(cancel);
              });
  const std::vector<PageRow> rows = Pages();
  // Fewer than four rows, and those stored are the first files in order with NOM 1, 2, 3: no gaps
  // and no partial content.
  ASSERT_LT(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].nom, int(i) + 1);
    EXPECT_TRUE(rows[i].original == contents[i]);
  }
  EXPECT_TRUE(TestDialogs().texts().isEmpty()) << TestDialogs().texts().join(" | ").toStdString();
  EXPECT_EQ(strip->ImagesAr.size(), rows.size());
}

// A job file on a full disk: adding pages names the cause in Russian, in "Добавить" and in the
// batch load's report, and what was stored before stays. The disk is a small tmpfs in this
// test's own mount namespace (root only) that holds the job file.
class FullDiskTest : public AddingTest {
 protected:
  // Skips unless the process is root and can get its own mount namespace. Marking / private
  // recursively keeps the 48 MB tmpfs from showing outside this namespace. TMPDIR is pointed at
  // the tmpfs before the base SetUp, so the job file the fixture creates lands on the small disk.
  void SetUp() override {
    const QString where = QDir::temp().filePath(QStringLiteral("kelpo-full-%1").arg(getpid()));
    ASSERT_TRUE(QDir().mkpath(where));
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0, "size=48m") != 0) {
      QDir().rmdir(where);
      GTEST_SKIP() << "no private tmpfs here";
    }
    mounted_ = where;
    hadTmpDir_ = qEnvironmentVariableIsSet("TMPDIR");
    tmpDir_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(where));  // the program folder, with the job file
    AddingTest::SetUp();
  }
  void TearDown() override {
    // Base teardown comes first, while the tmpfs is still mounted. A skipped SetUp leaves mounted_
    // empty, so nothing is restored or unmounted.
    AddingTest::TearDown();
    if (mounted_.isEmpty()) return;
    if (hadTmpDir_) qputenv("TMPDIR", tmpDir_);
    else qunsetenv("TMPDIR");
    // MNT_DETACH unmounts lazily, so a handle still open on the tmpfs does not make the unmount
    // fail.
    umount2(QFile::encodeName(mounted_).constData(), MNT_DETACH);
    QDir().rmdir(mounted_);
  }
  // Fills the disk, then frees about `free` bytes.
  void LeaveFree(qint64 free) {
    QFile filler(mounted_ + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::ReadWrite));
    const QByteArray block(1 << 16, 'f');
    filler.seek(filler.size());
    // Appends 64 KiB blocks until a write comes up short or the flush fails, so the filesystem is
    // full. Truncating by free bytes then leaves about that much room, never below size 0.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    ASSERT_TRUE(QFile::resize(filler.fileName(), std::max<qint64>(0, QFileInfo(filler.fileName()).size() - free)));
  }
  QString mounted_;
  bool hadTmpDir_ = false;
  QByteArray tmpDir_;
};

TEST_F(FullDiskTest, AddingPagesNamesTheFullDiskAndKeepsWhatWasStored) {
  const QString cause = QStringLiteral("недостаточно места на диске");
  const QByteArray small = JpegOf(40, 20);
  // 2 << 20 leaves 2 MiB free: enough for the small JPEG, too little for the 8 MiB big.txt.
  LeaveFree(2 << 20);
  ChooseFiles({WriteFile("a.jpg", small), WriteFile("big.txt", QByteArray(8 << 20, 'b'))});
  Click(strip->AppBtn);
  QStringList texts = TestDialogs().texts();
  ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts[0].contains(cause)) << texts[0].toStdString();
  EXPECT_TRUE(texts[0].contains("big.txt")) << texts[0].toStdString();
  // The message must be fully in Russian; the system's English error text must not show through.
  EXPECT_FALSE(texts[0].contains("No space")) << texts[0].toStdString();
  std::vector<PageRow> rows = Pages();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].original == small);

  // The batch load's report.
  ASSERT_TRUE(QDir(files_.path()).mkpath("2"));  // on the real disk
  WriteFile("2/a.jpg", small);
  WriteFile("2/big.txt", QByteArray(8 << 20, 'c'));
  LeaveFree(2 << 20);
  TBatchRun::TSettings settings;
  settings.Root = files_.path();
  settings.Pattern = "[n]";
  // A one-record batch: From and To are both 2, with the folder "2" under Root.
  settings.From = settings.To = 2;
  TBatchRun run(dm_->ibase, {TBatchRecord{Key(2), 2, "2"}}, settings);
  run.Exec();
  EXPECT_TRUE(run.Failure().contains(cause)) << run.Failure().toStdString();
  rows = Pages(2);
  ASSERT_EQ(rows.size(), 1u);
  // The batch kept a.jpg for the second record and left the first record's page alone.
  EXPECT_TRUE(rows[0].original == small);
  EXPECT_EQ(Pages(1).size(), 1u);
}

// An edited page written back on a full disk: the cause in Russian, the stored file whole.
TEST_F(FullDiskTest, WritingAnEditedPageBackNamesTheFullDiskAndKeepsTheStoredFile) {
  AddPage(1, 1, 7, QByteArray("%PDF-1.4 stored"));
  strip->RefreshBtnClick();
  // 2 MiB free cannot hold the 8 MiB written back, so SaveStream must throw.
  LeaveFree(2 << 20);
  try {
    strip->SaveStream(QByteArray(8 << 20, 'e'), Key(101));
    ADD_FAILURE() << "written on a full disk";
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    EXPECT_TRUE(text.contains(QStringLiteral("недостаточно места на диске"))) << text.toStdString();
    EXPECT_FALSE(text.contains("No space")) << text.toStdString();
  }
  const std::vector<PageRow> rows = Pages();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].original, QByteArray("%PDF-1.4 stored"));
  // The in-memory size stays at the old 15 bytes of "%PDF-1.4 stored", matching the stored file,
  // which is unchanged.
  EXPECT_EQ(strip->ImagesAr[0].FSize, QByteArray("%PDF-1.4 stored").size());
}

}  // namespace
}  // namespace kelpo::test
