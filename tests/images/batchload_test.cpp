// The batch load by pattern, driven through the strip's "Добавить по шаблону" and the dialog's
// fields and buttons, checked in the database file.
#include <QDir>
#include <QLabel>
#include <sys/stat.h>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/globprocs.h"
#include "controls/appsplash.h"
#include "controls/progresspanel.h"
#include "images/batchpattern.h"
#include "images/patternmultiformu.h"
#include "images/stripfixture.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/imaging/imageencoders.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"

namespace kelpo::test {
namespace {

// Worked cases from the table: 5 with two zeros gives "00", 15 with two gives "0", 150 with two
// gives "" and 150 with four gives "00".
TEST(BatchPattern, ZeroRunAndFolderNames) {
  const struct {
    int d, z;
    const char* run;
  } runs[] = {{5, 2, "00"},  {0, 2, "00"},  {-3, 1, "0"},    {15, 2, "0"},     {99, 1, ""},    {150, 2, ""},
              {150, 4, "00"}, {9999, 5, "00"}, {12345, 6, "00"}, {100000, 9, ""}, {5, 0, ""}};
  for (const auto& r : runs) EXPECT_EQ(ZeroRun(r.d, r.z), QLatin1String(r.run)) << r.d << " " << r.z;
  // [0] takes the zero run and [n] or [N] the number's text with any letter. So "5" with two zeros
  // gives "00" + "5", and "15а" gives "0" + "15а". [n] may appear twice.
  EXPECT_EQ(RecordFolderName("[0][n]", "5", 5, 2), u"005");
  EXPECT_EQ(RecordFolderName("Delo_[0][N]", "15а", 15, 2), u"Delo_015а");
  EXPECT_EQ(RecordFolderName("[n]-[n]", "7", 7, 0), u"7-7");
}

// The mask takes ? and * and is matched against direct subfolders of the root only. Plain files,
// masks holding a path and masks that climb out with ".." match nothing.
TEST(BatchPattern, FoldersAreMatchedOneLevelBelowTheRootLikeAMask) {
  QTemporaryDir root;
  for (const char* d : {"Delo_005", "015 first", "015 second", "Папка", "sub/005"}) QDir(root.path()).mkpath(d);
  // Opening for writing creates an empty file named 007 where a folder could have matched.
  QFile(root.filePath("007")).open(QIODevice::WriteOnly);  // a file, not a folder
  auto names = [&](const QString& mask) {
    QStringList found;
    for (const QString& f : MatchingFolders(root.path(), mask)) found << QFileInfo(f).fileName();
    return found;
  };
  EXPECT_EQ(names("delo_005"), QStringList{"Delo_005"});
  EXPECT_EQ(names("DELO_00?"), QStringList{"Delo_005"});
  EXPECT_EQ(names("015*"), (QStringList{"015 first", "015 second"}));
  EXPECT_EQ(names("папка"), QStringList{});  // only Latin letters ignore case
  EXPECT_EQ(names("Папка"), QStringList{"Папка"});
  EXPECT_EQ(names("007"), QStringList{});
  EXPECT_EQ(names("sub/005"), QStringList{});
  EXPECT_EQ(names("../" + QFileInfo(root.path()).fileName()), QStringList{});
  EXPECT_EQ(names(".."), QStringList{});
}

// Turns MultiAdd on so the strip's MultiAddBtn is enabled. The pattern dialog is kept between
// openings, so TearDown frees it and each test starts with a new one.
class BatchLoadTest : public StripTest {
 protected:
  void SetUp() override {
    StripTest::SetUp();
    // After a fatal failure in the base SetUp, strip cannot be used.
    if (HasFatalFailure()) return;
    strip->MultiAdd = true;
    strip->UpdateButtons();
    ASSERT_TRUE(root_.isValid());
  }
  void TearDown() override {
    TKelpoImagesFrame::FreePatternMultiForm();
    StripTest::TearDown();
  }

  // A record folder under the root with files of the given names.
  void MakeFolder(const QString& name, const QStringList& files) {
    ASSERT_TRUE(QDir(root_.path()).mkpath(name));
    for (const QString& f : files) {
      QFile file(root_.filePath(name + "/" + f));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // .jpg files get a 60×30 JPEG and .png files an 8×4 PNG. Any other name gets text, so
      // unknown types still have content to be skipped.
      if (f.endsWith(".jpg")) file.write(JpegOf(60, 30));
      else if (f.endsWith(".png")) file.write(EncodePng(QImage(8, 4, QImage::Format_RGB32)));
      else file.write("text of " + f.toUtf8());
    }
  }

  // Opens the dialog with the strip's button and lets act fill and drive it.
  void RunDialog(const std::function<void(TPatternMultiForm*)>& act) {
    bool acted = false;
    QTimer::singleShot(0, [&] {
      ASSERT_NE(PatternMultiForm, nullptr);
      ASSERT_TRUE(PatternMultiForm->isVisible());
      acted = true;
      act(PatternMultiForm);
    });
    ASSERT_TRUE(strip->MultiAddBtn->isEnabled());
    QTest::mouseClick(strip->MultiAddBtn, Qt::LeftButton);
    EXPECT_TRUE(acted);
    // After act the dialog is hidden, while PatternMultiForm still points at it.
    EXPECT_FALSE(PatternMultiForm->isVisible());
  }

  // Maps the fields to their roles: cxButtonEdit1 holds the root, cxSpinEdit1 and cxSpinEdit2 the
  // first and last number, cxSpinEdit3 the zero count and cxTextEdit3 the pattern.
  void Fill(TPatternMultiForm* d, int from, int to, int zeros, const QString& pattern) {
    d->cxButtonEdit1->setText(root_.path());
    d->cxSpinEdit1->setValue(from);
    d->cxSpinEdit2->setValue(to);
    d->cxSpinEdit3->setValue(zeros);
    d->cxTextEdit3->setText(pattern);
  }

  // For example, Numbers(1, 19) gives 1 to 19. When from is greater than to, the result is empty.
  static std::vector<int> Numbers(int from, int to) {
    std::vector<int> numbers;
    for (int n = from; n <= to; ++n) numbers.push_back(n);
    return numbers;
  }

  std::vector<int> Types(int record) {
    std::vector<int> types;
    for (const PageRow& r : Pages(record)) types.push_back(r.type);
    return types;
  }

  QTemporaryDir root_;
};

// Records 3 to 7 are numbered 5, 7, 15, 150 and 200. Record 3 already holds two type 8 pages, so
// the new pages must continue its numbering from 3.
TEST_F(BatchLoadTest, EachRecordGetsItsFolderAfterItsLastPage) {
  AddFile(3, 5, "пять");
  AddFile(4, 7, "семь");
  AddFile(5, 15, "пятнадцать");
  AddFile(6, 150, "сто пятьдесят");
  AddFile(7, 200, "двести");
  Exec("update IMAGES set NOM=NOM");  // nothing yet
  Exec("insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,NOM) values (gen_uuid(), CHAR_TO_UUID('" + Key(3) +
       "'), 8, 1, 1)");
  Exec("insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,NOM) values (gen_uuid(), CHAR_TO_UUID('" + Key(3) +
       "'), 8, 1, 2)");
  // Reopening lets the dataset see the inserted rows. Standing on record 1 makes the dialog
  // propose 1 as the first number.
  dm_->Delo.Reopen();
  ASSERT_TRUE(dm_->Delo.Locate("GUID", Key(1)));
  for (const char* folder : {"005", "015", "150", "200"}) MakeFolder(folder, {"b.jpg", "A.png", "c.txt", "x.zzz"});
  // The count is taken before the run, so the test can check that exactly one refresh happened.
  const int refreshes = form->refreshes;

  RunDialog([&](TPatternMultiForm* d) {
    EXPECT_EQ(d->cxSpinEdit1->value(), 1);  // the current record's number
    Fill(d, 5, 150, 2, "[0][n]");
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
  });

  EXPECT_EQ(Noms(3), (std::vector<int>{1, 2, 3, 4, 5}));
  // A.png, b.jpg and c.txt follow the two existing pages as NOM 3, 4 and 5. x.zzz is skipped.
  EXPECT_EQ(Types(3), (std::vector<int>{8, 8, 4, 1, 8}));
  for (int record : {5, 6}) {
    SCOPED_TRACE(record);
    EXPECT_EQ(Noms(record), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Types(record), (std::vector<int>{4, 1, 8}));
  }
  EXPECT_TRUE(Pages(4).empty());
  EXPECT_TRUE(Pages(7).empty());  // after the last number
  const std::vector<PageRow> five = Pages(5);
  // The second new page of record 5 is b.jpg, so it has the JPEG's size and a thumbnail.
  EXPECT_EQ(QSize(five[1].width, five[1].height), QSize(60, 30));
  EXPECT_FALSE(five[1].small.isEmpty());

  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  const QString text = TestDialogs().shown[0].text;
  EXPECT_TRUE(text.startsWith("Загрузка выполнена.\nЗагрузка заняла ")) << text.toStdString();
  EXPECT_TRUE(text.contains("Дело 5: загружено файлов: 3"));
  EXPECT_TRUE(text.contains("Дело 7: папка \"007\" не найдена"));
  EXPECT_TRUE(text.contains("Дело 150: загружено файлов: 3"));
  EXPECT_TRUE(text.contains("Дело 5: пропущен файл x.zzz (неизвестный тип файла)"));
  // Every number from 5 to 150 that no record has is listed as a run. 5, 7, 15 and 150 exist,
  // which leaves 6, 8–14 and 16–149.
  EXPECT_TRUE(text.contains("Нет дел с номерами: 6, 8–14, 16–149")) << text.toStdString();
  // The form stands on the last record done; strip and form were refreshed once, at the end.
  EXPECT_EQ(dm_->Delo.FieldByName("DNOM").AsInteger(), 150);
  EXPECT_FALSE(dm_->Delo.ControlsDisabled());
  EXPECT_EQ(form->refreshes, refreshes + 1);
  // The strip shows the pages of the record numbered 150, which got three.
  EXPECT_EQ(strip->ImagesAr.size(), 3u);
  // Settings written on closing.
  EXPECT_EQ(ReadIniString("PatternDialog", "Path", ""), root_.path());
  EXPECT_EQ(ReadIniString("PatternDialog", "Null", ""), "2");
  EXPECT_EQ(ReadIniString("PatternDialog", "Pattern", ""), "[0][n]");
}

// The range 40 to 50 holds no records, yet the run still ends with its summary dialog.
TEST_F(BatchLoadTest, NoStartRecordLoadsNothingButStillReports) {
  MakeFolder("1", {"a.jpg"});
  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 40, 50, 0, "[n]");
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
  });
  EXPECT_TRUE(Pages(1).empty());
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  // The elapsed whole seconds: 0 or, across a second's turn, 1.
  const QString done = TestDialogs().shown[0].text;
  EXPECT_TRUE(done.startsWith("Загрузка выполнена.\nЗагрузка заняла ") && done.contains(" сек")) << done.toStdString();
  // Several matching folders skip the record.
  MakeFolder("1 a", {"a.jpg"});
  MakeFolder("1 b", {"a.jpg"});
  // Clearing keeps the first run's report out of the next check.
  TestDialogs().clear();
  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 1, 1, 0, "[n] ?");
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
  });
  EXPECT_TRUE(Pages(1).empty());
  EXPECT_TRUE(TestDialogs().anyContains("Дело 1: папке \"1 ?\" соответствует несколько папок"));
}

// FolderListed fires after a folder is listed and before its files are read. The last file is
// removed at that point.
TEST_F(BatchLoadTest, AFileGoneAfterTheListingIsSkippedAndNamed) {
  QStringList files;
  for (int i = 0; i < 20; ++i) files << QString("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
  MakeFolder("1", files);
  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 1, 1, 0, "[n]");
    // Gone between the listing and the reading.
    QObject::connect(d, &TPatternMultiForm::FolderListed, d,
                     [&](const QString&) { EXPECT_TRUE(QFile::remove(root_.filePath("1/p19.jpg"))); });
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
  });
  // The pages stay numbered without a gap, 1 to 19.
  EXPECT_EQ(Noms(1), Numbers(1, 19));
  EXPECT_TRUE(TestDialogs().anyContains("Дело 1: пропущен файл p19.jpg (не удалось прочитать)"));
  EXPECT_TRUE(TestDialogs().anyContains("Дело 1: загружено файлов: 19"));
}

// Cancel is clicked while record 2's first file is handled. During a run the pattern and start
// button are disabled, and after Cancel the cancel button is disabled too.
TEST_F(BatchLoadTest, CancelStopsAfterThePageInHandAndKeepsWholePagesWithoutGaps) {
  AddFile(3, 3, "три");
  dm_->Delo.Reopen();
  ASSERT_TRUE(dm_->Delo.Locate("GUID", Key(1)));
  QStringList many;
  for (int i = 0; i < 40; ++i) many << QString("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
  MakeFolder("1", {"a.jpg", "b.jpg"});
  MakeFolder("2", many);
  MakeFolder("3", {"a.jpg"});
  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 1, 3, 0, "[n]");
    QObject::connect(d, &TPatternMultiForm::FileProcessed, d, [&](const QString& path) {
      if (path.endsWith("2/p00.jpg")) {
        EXPECT_FALSE(d->cxTextEdit3->isEnabled());
        EXPECT_FALSE(d->cxButton1->isEnabled());
        QTest::mouseClick(d->cxButton2, Qt::LeftButton);
        EXPECT_FALSE(d->cxButton2->isEnabled());
      }
    });
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
  });
  // Record 1 was finished before the cancel, so it has both its pages.
  EXPECT_EQ(Noms(1), Numbers(1, 2));
  // The storing thread may have had a few more pages in hand; each is whole and in sequence.
  const std::vector<PageRow> two = Pages(2);
  ASSERT_GE(two.size(), 1u);
  EXPECT_LT(two.size(), 40u);
  EXPECT_EQ(Noms(2), Numbers(1, int(two.size())));
  // Each stored page has the bytes of the 60×30 JPEG written into the folder.
  for (const PageRow& page : two) EXPECT_EQ(page.original, JpegOf(60, 30));
  // Record 3's folder is never reached.
  EXPECT_EQ(Pages(3).size(), 0u);
  ASSERT_EQ(TestDialogs().shown.size(), 1u) << TestDialogs().texts().join("|").toStdString();
  // The summary says the load was interrupted, and its count matches the pages stored.
  EXPECT_TRUE(TestDialogs().shown[0].text.startsWith("Загрузка прервана.\nЗагрузка заняла "));
  EXPECT_TRUE(TestDialogs().shown[0].text.contains(QString("Дело 2: загружено файлов: %1").arg(two.size())));
  // The settings are written even after a cancelled run.
  EXPECT_EQ(ReadIniString("PatternDialog", "Pattern", ""), "[n]");
}

// The trigger refuses the second page of a record. So 1/b.jpg fails, the error dialog names the
// record and the file, and a summary follows.
TEST_F(BatchLoadTest, ADatabaseErrorStopsTheRunNamingRecordAndFile) {
  Exec("create exception E_BATCH 'refused'");
  Exec("create trigger T_BATCH for IMAGES before insert as begin if (new.NOM = 2) then exception E_BATCH; end");
  MakeFolder("1", {"a.jpg", "b.jpg", "c.jpg"});
  MakeFolder("2", {"a.jpg"});
  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 1, 2, 0, "[n]");
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
  });
  EXPECT_EQ(Pages(1).size(), 1u);  // the page before the error stays
  EXPECT_TRUE(Pages(2).empty());   // the run stopped
  ASSERT_EQ(TestDialogs().shown.size(), 2u);
  EXPECT_TRUE(TestDialogs().shown[0].text.contains("Дело 1")) << TestDialogs().shown[0].text.toStdString();
  EXPECT_TRUE(TestDialogs().shown[0].text.contains("1/b.jpg"));
  EXPECT_TRUE(TestDialogs().shown[1].text.startsWith("Загрузка прервана."));
}

TEST_F(BatchLoadTest, RecordsAreTakenByNumberWhateverTheListsOrderAndMissingNumbersAreNamed) {
  // Typed in the form one after another, each new file lands at the cursor: the list holds
  // 1, 10, 9, 8 ... instead of number order; "10а" comes after "10".
  AddFile(10, 10, "десять");
  // The card numbered 5 does not count as a file record. Number 5 is therefore reported missing,
  // and folder "5" is never read.
  AddCard(20, 5, "'карточка 5'");  // a card is not in the file list
  dm_->Delo.Reopen();
  ASSERT_TRUE(dm_->Delo.Locate("GUID", Key(10)));
  // Inserts a file record (KTYPE -1) at the dataset's cursor, with the optional letter in DLITER.
  auto type = [&](int dnom, const QString& liter) {
    dm_->Delo.Insert();
    dm_->Delo.FieldByName("KTYPE").SetAsInteger(-1);
    dm_->Delo.FieldByName("DNOM").SetAsInteger(dnom);
    if (!liter.isEmpty()) dm_->Delo.FieldByName("DLITER").SetAsString(liter);
    dm_->Delo.Post();
  };
  for (int dnom : {4, 6, 7, 8, 9}) type(dnom, {});
  type(10, "а");
  ASSERT_TRUE(dm_->Delo.Locate("GUID", Key(1)));
  // Folder "10а" serves the letter variant. No folder "3" exists, and no record has number 3
  // either.
  for (const char* folder : {"1", "2", "4", "5", "6", "7", "8", "9", "10", "10а"}) MakeFolder(folder, {"a.jpg", "b.png"});

  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 1, 10, 0, "[n]");
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
  });

  // Counts the pages of each file record, taken in DNOM and then DLITER order.
  const QString stored = ReadBack(
      "select list(k.FULLNOMER || '=' || (select count(*) from IMAGES i where i.GUID_REC = k.GUID), ' ') from "
      "(select FULLNOMER, GUID from KATALOG where KTYPE < 0 order by DNOM, DLITER) k");
  // Every file record gets its two files, whatever its place in the dataset.
  EXPECT_EQ(stored, "1=2 2=2 4=2 6=2 7=2 8=2 9=2 10=2 10а=2");
  EXPECT_TRUE(Pages(20).empty());
  const QString text = TestDialogs().texts().join("|");
  EXPECT_TRUE(text.contains("Нет дел с номерами: 3, 5")) << text.toStdString();
  EXPECT_TRUE(text.contains("Дело 10а: загружено файлов: 2"));
  EXPECT_LT(text.indexOf("Дело 9:"), text.indexOf("Дело 10:"));  // the report in number order
}

// A trigger refuses any update of KATALOG while an edit of the current record is pending. The run
// fails with that message before its first file, and the dialog must come back usable.
TEST_F(BatchLoadTest, AFailureBeforeTheFirstFileLeavesTheDialogUsableAndClosable) {
  MakeFolder("1", {"a.jpg"});
  Exec("create exception E_NO_SAVE 'файл заблокирован'");
  Exec("create trigger T_NO_SAVE for KATALOG before update as begin exception E_NO_SAVE; end");
  dm_->Delo.Edit();
  dm_->Delo.FieldByName("PRIM").SetAsString("правка, которая не сохранится");
  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 1, 1, 0, "[n]");
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
    ASSERT_EQ(TestDialogs().shown.size(), 1u);
    EXPECT_TRUE(TestDialogs().shown[0].text.contains("файл заблокирован")) << TestDialogs().shown[0].text.toStdString();
    EXPECT_TRUE(d->isVisible());
    // After the failure the fields and both buttons are enabled again, and Running() is false.
    for (QWidget* w : std::initializer_list<QWidget*>{d->cxTextEdit3, d->cxSpinEdit1, d->cxButton1, d->cxButton2})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(d->Running());
    QTest::mouseClick(d->cxButton2, Qt::LeftButton);  // closes
  });
  EXPECT_TRUE(Pages(1).empty());
}

// The folder holds a link to a real scan, a dangling link, a link to itself, a link to a folder, a
// FIFO, a link to that FIFO, a sub-folder and a damaged JPEG. Only a.jpg, b.jpg and h.jpg are
// stored.
TEST_F(BatchLoadTest, SkippedEntriesAreNamedWithTheirReasonAndLinksToFilesAreRead) {
  MakeFolder("1", {"a.jpg", "movie.mp4"});
  const QString folder = root_.filePath("1");
  QTemporaryDir elsewhere;
  QFile target(elsewhere.filePath("scan.jpg"));
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.write(JpegOf(60, 30));
  target.close();
  ASSERT_TRUE(QFile::link(target.fileName(), folder + "/b.jpg"));
  ASSERT_TRUE(QFile::link(elsewhere.filePath("gone.jpg"), folder + "/c.jpg"));
  // A link to its own path forms a loop.
  ASSERT_TRUE(QFile::link(folder + "/d.jpg", folder + "/d.jpg"));
  ASSERT_TRUE(QFile::link(elsewhere.path(), folder + "/e.jpg"));
  // mkfifo makes a named pipe, which must be skipped with its reason named.
  ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/f.jpg").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(folder + "/f.jpg", folder + "/g.jpg"));
  QDir(folder).mkdir("small");  // a plain sub-folder is no file: passed over
  QFile broken(folder + "/h.jpg");  // stored, but with no picture to make a thumbnail of
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a JPEG");
  broken.close();

  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 1, 1, 0, "[n]");
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
  });
  ASSERT_EQ(Pages(1).size(), 3u);
  // The second page is b.jpg, stored with the bytes of the file its link points to.
  EXPECT_EQ(Pages(1)[1].original, JpegOf(60, 30));  // through the link
  const QString text = TestDialogs().texts().join("|");
  for (const char* line : {"Дело 1: пропущен файл c.jpg (ссылка никуда не ведёт)",
                           "Дело 1: пропущен файл d.jpg (ссылки замкнуты в кольцо)",
                           "Дело 1: пропущен файл e.jpg (ссылка на папку)",
                           "Дело 1: пропущен файл f.jpg (канал (FIFO))",
                           "Дело 1: пропущен файл g.jpg (ссылка на канал (FIFO))",
                           "Дело 1: пропущен файл movie.mp4 (неизвестный тип файла)",
                           "Дело 1: файл h.jpg сохранён без миниатюры (файл повреждён, неполон или не является "
                           "изображением своего типа)",
                           "Дело 1: загружено файлов: 3"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains("small"));
}

// The panel belongs to the main window and is set as the app splash. While a file is handled,
// Shown() must be a separate window owned by the dialog, and the main window's panel must stay
// hidden.
TEST_F(BatchLoadTest, TheProgressPanelShowsWholeAboveTheDialog) {
  // The main window's panel, as the program has it.
  auto* panel = new TProgressPanel(window_.get());
  SetAppSplash(panel);
  MakeFolder("1", {"a.jpg", "b.jpg", "c.jpg"});
  QStringList captions;
  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 1, 1, 0, "[n]");
    QObject::connect(d, &TPatternMultiForm::FileProcessed, d, [&](const QString&) {
      const TProgressPanel* shown = panel->Shown();
      EXPECT_TRUE(shown->isVisible());
      EXPECT_FALSE(panel->isVisible());
      EXPECT_TRUE(shown->isWindow());
      EXPECT_EQ(shown->parentWidget(), d) << "a window of the dialog stays above it";
      EXPECT_FALSE(panel->isWindow()) << "the main window's panel stays its child";
      const QLabel* caption = shown->findChild<QLabel*>("SplashCaption");
      ASSERT_NE(caption, nullptr);
      // The caption is at least as large as its size hint, so its lines are not cut.
      EXPECT_GE(caption->height(), caption->sizeHint().height());
      EXPECT_GE(caption->width(), caption->sizeHint().width());
      captions << caption->text();
    });
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
  });
  // Three files give three captions.
  ASSERT_EQ(captions.size(), 3);
  EXPECT_TRUE(captions[0].startsWith("Загрузка из: 1\nОбработано: 1 из 3 (0%)\n Осталось: ")) << captions[0].toStdString();
  EXPECT_TRUE(captions[2].startsWith("Загрузка из: 1\nОбработано: 3 из 3 (100%)\n"));
  // After the run the panel is no longer showing, and Shown() is the panel itself again, still a
  // child of the main window.
  EXPECT_FALSE(panel->Showing());
  EXPECT_EQ(panel->Shown(), panel);
  EXPECT_EQ(panel->parentWidget(), window_.get());
  SetAppSplash(nullptr);
  delete panel;
}

// A page saved to disk with "S" while the strip shows it in file mode, then a batch load of
// several records: the progress panel shows over the dialog for each record and goes with it,
// and no window that went is painted again from the load's loop (under X this crashed).
TEST_F(BatchLoadTest, SavingAPageInFileModeThenABatchLoadKeepsTheWindows) {
  auto* panel = new TProgressPanel(window_.get());
  SetAppSplash(panel);
  AddPage(1, 1, 1, JpegOf(300, 200));
  strip->RefreshBtnClick();
  ClickThumbnail(0);
  // Checking Button2 and calling its click handler switch the strip to file mode.
  strip->Button2->setChecked(true);
  strip->Button2Click();
  ASSERT_NE(strip->CurrentFrame, nullptr);
  // The next file dialog answers with this path, so SBtn saves there.
  TestFileDialogs().answer(FilePath("saved.png"));
  QTest::mouseClick(strip->SBtn, Qt::LeftButton);
  ASSERT_TRUE(QFileInfo::exists(FilePath("saved.png")));
  MakeFolder("1", {"a.jpg", "b.png", "c.txt"});
  MakeFolder("2", {"a.jpg", "b.png"});
  int shownOverTheDialog = 0;
  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 1, 2, 0, "[n]");
    QObject::connect(d, &TPatternMultiForm::FileProcessed, d, [&](const QString&) {
      // Qt would paint a panel turned back and forth between child and window through the
      // backing store of the window it had before.
      EXPECT_FALSE(panel->isWindow());
      EXPECT_EQ(panel->Shown()->parentWidget(), d);
      shownOverTheDialog += panel->Showing();
    });
    QTest::mouseClick(d->cxButton1, Qt::LeftButton);
  });
  // Record 1 has three files and record 2 has two. Each of the five saw the panel showing over the
  // dialog.
  EXPECT_EQ(shownOverTheDialog, 5);
  // Record 1 keeps its existing page as NOM 1; a.jpg, b.png and c.txt follow.
  EXPECT_EQ(Noms(1), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Noms(2), (std::vector<int>{1, 2}));
  SetAppSplash(nullptr);
  delete panel;
}

// Cancel without a run and the close box both write the settings. Only a new dialog reads them.
TEST_F(BatchLoadTest, SettingsAreWrittenOnCancelAndTheCloseBoxAndReadOnce) {
  RunDialog([&](TPatternMultiForm* d) {
    Fill(d, 1, 1, 3, "d[n]");
    QTest::mouseClick(d->cxButton2, Qt::LeftButton);
  });
  EXPECT_EQ(ReadIniString("PatternDialog", "Pattern", ""), "d[n]");
  EXPECT_EQ(ReadIniString("PatternDialog", "Null", ""), "3");
  RunDialog([&](TPatternMultiForm* d) {
    // The dialog kept from the first opening still holds the text typed there.
    EXPECT_EQ(d->cxTextEdit3->text(), "d[n]");  // the same dialog, kept
    d->cxTextEdit3->setText("e[n]");
    d->cxSpinEdit3->setValue(1);
    d->close();
  });
  EXPECT_EQ(ReadIniString("PatternDialog", "Pattern", ""), "e[n]");
  EXPECT_EQ(ReadIniString("PatternDialog", "Null", ""), "1");
  EXPECT_TRUE(TestDialogs().shown.empty());

  // A new dialog reads them; an unreadable zero count gives 0.
  WriteIniString("PatternDialog", "Null", "x");
  TKelpoImagesFrame::FreePatternMultiForm();
  RunDialog([&](TPatternMultiForm* d) {
    EXPECT_EQ(d->cxTextEdit3->text(), "e[n]");
    EXPECT_EQ(d->cxButtonEdit1->text(), root_.path());
    // The zero count "x" cannot be read and becomes 0.
    EXPECT_EQ(d->cxSpinEdit3->value(), 0);
    TestFileDialogs().answer("/chosen/folder");
    QTest::mouseClick(d->BrowseBtn, Qt::LeftButton);
    EXPECT_EQ(d->cxButtonEdit1->text(), "/chosen/folder");
    d->reject();
  });
}

TEST(BatchReport, LongReportsAreCut) {
  QStringList lines;
  for (int i = 0; i < 45; ++i) lines << QString::number(i);
  // Lines are joined with '\r', and only the first 30 are shown. The rest are counted in a final
  // line: 45 lines give 30 shown plus "… и ещё 15". The second argument adds further lines to that
  // count.
  const QStringList shown = TPatternMultiForm::ReportText(lines).split('\r');
  ASSERT_EQ(shown.size(), 31);
  EXPECT_EQ(shown[29], "29");
  EXPECT_EQ(shown[30], "… и ещё 15");
  EXPECT_EQ(TPatternMultiForm::ReportText({"a", "b"}), "a\rb");
  EXPECT_EQ(TPatternMultiForm::ReportText({"a"}, 4), "a\r… и ещё 4");
}

// Gives the runs of numbers from s to e that are absent from numbers, showing at most the given
// limit of runs.
TEST(BatchReport, MissingNumbersAreGivenAsRanges) {
  const struct {
    std::vector<int> numbers;
    int s, e;
    const char* ranges;
  } cases[] = {
      {{1, 2, 3}, 1, 3, ""},
      {{1, 10}, 1, 10, "2–9"},
      {{4, 4, 6}, 1, 8, "1–3 5 7–8"},  // letter variants repeat a number
      {{}, 5, 5, "5"},
      {{0, 12}, 1, 10, "1–10"},  // numbers outside the range count for nothing
      {{2147483647}, 2147483646, 2147483647, "2147483646"},
      {{-3}, -5, -1, "-5–-4 -2–-1"},
  };
  // The cases cover repeated numbers, numbers outside the range and a range that ends at the
  // largest int.
  for (const auto& c : cases)
    EXPECT_EQ(MissingNumberRanges(c.numbers, c.s, c.e, 10).join(' '), QString::fromUtf8(c.ranges)) << c.ranges;
  int more = 0;
  // 1, 3, 5, 7 and 9 are missing, which makes five runs. With a limit of 2, "1 3" is shown and
  // more receives the other 3.
  EXPECT_EQ(MissingNumberRanges({2, 4, 6, 8}, 1, 9, 2, &more).join(' '), "1 3");
  EXPECT_EQ(more, 3);
}

}  // namespace
}  // namespace kelpo::test
