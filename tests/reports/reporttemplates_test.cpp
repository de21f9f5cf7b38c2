// The report templates run as the report runner runs them, over a job file made by the
// program's database layer, and the pages they write read back as XML.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/formatting.h"
#include "reports/reportjob.h"

namespace kelpo::test {
namespace {

// Every XML-special character, both kinds of quote and a line break, which must come back from the
// pages unchanged.
const QString kName1 = QStringLiteral("Приказ <№ 1> & \"о найме\" 'срочно'\nвторая строка");

// The files of the fixture: key, kind, number, letter. Numbers 3, 4, 9 and 25 are missing.
struct FixtureFile {
  // kind becomes the file's KTYPE: -1 and -3 go to the institutions' inventory as its two
  // sections, and -4 goes to the personal one, as the expected lists show.
  int key, kind, dnom;
  // An empty letter gives a plain number; "а" after number 5 gives "5а".
  const char* liter;
};
// Twenty-five files with sheet counts of their number plus ten: 343 + 250 = 593 in all, 106 for
// the three of kind -4 (numbers 24, 26 and 26б) and 487 for the other 22.
std::vector<FixtureFile> FixtureFiles() {
  std::vector<FixtureFile> files = {{1, -1, 1, ""}, {2, -1, 2, ""}, {3, -1, 5, ""}, {4, -1, 5, "а"},
                                 {5, -1, 6, ""}, {6, -1, 7, ""}, {7, -1, 8, ""}};
  // Key n-2 carries on from key 7: number 10 gets key 8 and number 20 gets key 18.
  for (int n = 10; n <= 20; ++n) files.push_back({n - 2, -1, n, ""});
  files.push_back({19, -3, 21, ""});
  files.push_back({20, -3, 22, ""});
  files.push_back({21, -3, 23, ""});
  files.push_back({22, -4, 24, ""});
  files.push_back({23, -4, 26, ""});
  files.push_back({24, -4, 26, "б"});
  files.push_back({25, -3, 2, "а"});  // a letter number of the second section below one of the first
  return files;
}

// Fills a job file: files of kinds -1, -3 and -4 with reference entries, documents and pages;
// complete and incomplete catalogue cards with pages.
void FillFixture(ReportJob& job) {
  const std::vector<FixtureFile> files = FixtureFiles();
  // Titles are "Дело" plus number and letter; the last argument, number plus ten, is the sheet
  // count the inventories sum.
  for (auto it = files.rbegin(); it != files.rend(); ++it)  // stored out of their order
    job.AddFile(it->key, it->kind, it->dnom, QString::fromUtf8(it->liter),
                QStringLiteral("Дело %1%2").arg(it->dnom).arg(QString::fromUtf8(it->liter)), it->dnom + 10);
  // References 901 to 907; the second argument decides the heading an entry appears under in the
  // personal inventory row checked below.
  job.AddReference(901, 2, QStringLiteral("Копия <заверенная>"));
  job.AddReference(902, 2, QStringLiteral("Подлинник"));
  job.AddReference(903, 3, QStringLiteral("Рисунок"));
  job.AddReference(904, 1, QStringLiteral("Немецкий"));
  job.AddReference(905, 5, QStringLiteral("Москва"));
  job.AddReference(906, 6, QStringLiteral("Хорошая"));
  job.AddReference(907, 4, QStringLiteral("Ч/б"));
  // Single quotes in kName1 are doubled for the SQL literal; file 1 gets both dates, an index and
  // the copy reference 901.
  job.Exec(QStringLiteral("update KATALOG set NAME = '%1', DATE1 = '1941', DATE2 = '1945', IND = '01-05', "
                          "GPODLINNOST = CHAR_TO_UUID('%2') where GUID = CHAR_TO_UUID('%3')")
               .arg(QString(kName1).replace("'", "''"), ReportKey(901), ReportKey(1)));
  // File 2 gets only an end date, which the inventory shows alone as "1950".
  job.Exec(QStringLiteral("update KATALOG set DATE2 = '1950' where GUID = CHAR_TO_UUID('%1')").arg(ReportKey(2)));
  // File key 3, number 5, gets only a start date and a note with an ampersand.
  job.Exec(QStringLiteral("update KATALOG set DATE1 = '1939', PRIM = 'примечание & ещё' where GUID = CHAR_TO_UUID('%1')")
               .arg(ReportKey(3)));
  // File key 22, number 24 of kind -4, gets letter and telegram counts and one entry of each
  // reference kind.
  job.Exec(QStringLiteral("update KATALOG set KOLPISEM = 3, KOLTELE = 2, GPODLINNOST = CHAR_TO_UUID('%1'), "
                          "GIZO = CHAR_TO_UUID('%2'), GLANGUAGE = CHAR_TO_UUID('%3'), GMESTO = CHAR_TO_UUID('%4'), "
                          "GSOHRANNOST = CHAR_TO_UUID('%5'), GKODFOTO = CHAR_TO_UUID('%6') where GUID = CHAR_TO_UUID('%7')")
               .arg(ReportKey(902), ReportKey(903), ReportKey(904), ReportKey(905), ReportKey(906), ReportKey(907),
                    ReportKey(22)));

  // File 1: three own pages, two documents with pages of their own.
  job.AddDocument(101, 1, -1, 3, QString(), QStringLiteral("Документ три"));
  // Both documents belong to file 1 with numbers 3 and 1; the page lists order them by that
  // number, so 102 comes first.
  job.AddDocument(102, 1, -1, 1, QString(), QStringLiteral("Документ один"));
  // AddPage takes key, owner, page number, type, size, width, height and thumbnail; in the lists,
  // type 1 shows as JPG, 5 as TIF, 7 as PDF and 22 as DOCX. File 1's own pages are added as 2, 1,
  // 3 and must come out by number.
  job.AddPage(201, 1, 2, 1, 2048, 100, 200, Thumbnail(1));
  job.AddPage(202, 1, 1, 5, 1536, 0, 0, Thumbnail(2));
  // No thumbnail, so the page gets an extension box instead of a picture; the annotation mixes XML
  // characters.
  job.AddPage(203, 1, 3, 7, 5000000, 0, 0, QByteArray(), QStringLiteral("Скан <копия> & опись"));
  job.AddPage(204, 102, 1, 1, 900, 0, 0, Thumbnail(3));
  job.AddPage(205, 101, 2, 1, 3000, 0, 0, Thumbnail(4));
  job.AddPage(206, 101, 1, 7, 1048576, 0, 0, QByteArray());
  // File 2: more pages than a preview shows.
  for (int n = 1; n <= 22; ++n) job.AddPage(209 + n, 2, n, 1, 10000, 640, 480, Thumbnail(10 + n));

  // Cards: twenty complete ones of fond 1, three incomplete ones.
  for (int n = 20; n >= 1; --n)
    job.AddCard(300 + n, "1", "", 0, "1", QString::number(n), "NULL", "", QStringLiteral("Карточка %1").arg(n));
  // Incomplete cards: fond "4" with the fourth argument 1 shows as P-IV, parts given as "0" or
  // "NULL" show as dashes, and sheets "5" with "об." show as 5об.
  job.AddCard(321, "4", "", 1, "0", "3", "NULL", "", QStringLiteral("Личный фонд <А & Б>"));
  job.AddCard(322, "0", "", 0, "2", "5", "NULL", "", QStringLiteral("Без фонда"));
  job.AddCard(323, "2", "а", 0, "1", "NULL", "5", "об.", QStringLiteral("Без дела"));
  // Card 322 gets an old cipher and a start date, both shown in the incomplete-cipher list.
  job.Exec(QStringLiteral("update KATALOG set KCODE = 'Ф. 9 <старый> & шифр', DATE1 = '1900' where GUID = CHAR_TO_UUID('%1')")
               .arg(ReportKey(322)));
  // One page for card 321 and two for card 305; page 242 has no thumbnail, so the cards give 3
  // pages, 2 links and one DOCX box.
  job.AddPage(240, 321, 1, 5, 4096, 0, 0, Thumbnail(40));
  job.AddPage(241, 305, 2, 1, 512, 0, 0, Thumbnail(41));
  job.AddPage(242, 305, 1, 22, 2000000, 0, 0, QByteArray());
}

// The card sort, used to build the statements that give the expected card order.
const char* const kCardOrder = "F, USERIM, FNOM, O, ONOM, OLITER, BEGYEAR, ENDYEAR, DNOM, DLITER, ISDOC, LNOM, SORT1";

// The job file is built once per suite and shared by every test, so tests only read it and copy it
// when they need another path. Each run gets a fresh picture folder so its files can be counted
// against the page's links.
class ReportTemplatesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    job_ = new ReportJob(dir_->filePath(QStringLiteral("job.fdb")));
    FillFixture(*job_);
  }
  // The job is deleted before the folder that holds its file.
  static void TearDownTestSuite() {
    delete job_;
    delete dir_;
  }
  // Gives tests that call RunTemplate directly a picture folder; run() replaces it on every call.
  void SetUp() override { pictures_ = std::make_unique<QTemporaryDir>(); }

  // Runs a template over the fixture with an empty picture folder and checks what every run
  // must give: exit code 0, nothing on standard error, a well-formed page with its title.
  ReportPage run(const char* file, bool preview, const QString& title) {
    pictures_ = std::make_unique<QTemporaryDir>();
    // RunTemplate takes the template name, the job file path, the preview flag, the picture folder
    // and optional extra arguments, and returns exit code, standard output and standard error.
    const TemplateRun r = RunTemplate(folder_, QString::fromUtf8(file), job_->Path(), preview, pictures_->path());
    EXPECT_EQ(r.exitCode, 0) << file;
    EXPECT_EQ(r.err, QByteArray()) << file;
    ReportPage page(r.out);
    // The first 400 bytes of output help find a page that is not well-formed.
    EXPECT_TRUE(page.Parsed()) << file << ": " << page.Error().toStdString() << "\n" << r.out.left(400).toStdString();
    EXPECT_EQ(page.Title(), title) << file;
    return page;
  }

  // Every picture is its page's thumbnail, unchanged, linked by bare name.
  void expectThumbnails(const ReportPage& page, const char* file) {
    for (const QString& link : page.PictureLinks()) {
      // 36 hex digits and dashes plus .jpg, the ReportKey of the page.
      static const QRegularExpression bare(QStringLiteral("^[0-9a-f-]{36}\\.jpg$"));
      ASSERT_TRUE(bare.match(link).hasMatch()) << file << ": " << link.toStdString();
      QFile picture(pictures_->filePath(link));
      ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << file << ": " << link.toStdString();
      const QByteArray stored = job_->Bytes(
          QStringLiteral("select SMALL_IMAGE from IMAGES where GUID = CHAR_TO_UUID('%1')").arg(link.chopped(4)));
      EXPECT_FALSE(stored.isEmpty());
      // Byte equality shows the stored thumbnail is written out unchanged.
      EXPECT_EQ(picture.readAll(), stored) << file << ": " << link.toStdString();
    }
  }

  static QTemporaryDir* dir_;
  static ReportJob* job_;
  ReportFolder folder_;
  std::unique_ptr<QTemporaryDir> pictures_;
};

QTemporaryDir* ReportTemplatesTest::dir_ = nullptr;
ReportJob* ReportTemplatesTest::job_ = nullptr;

TEST_F(ReportTemplatesTest, EveryTemplateListsItsRowsInOrderWithItsClosingLines) {
  const QStringList inventory = {"№ п/п", "№ дела", "Заголовок дела", "Крайние даты", "Количество листов", "Примечание"};
  const QStringList pageList = {"№ стр.", "Тип", "Размер", "Ширина × высота", "Аннотация"};
  const QStringList cardList = {"№ п/п", "Шифр", "Содержание", "Даты", "Примечание"};
  // Files by number, then by letter: 1, 2, 2а, 5, 5а and so on.
  const QString allFiles = QStringLiteral("select FULLNOMER from KATALOG where KTYPE < 0 order by DNOM, DLITER");
  const QString allCards = QStringLiteral("select CODE from KATALOG where KTYPE = 0 order by ") + kCardOrder;
  const QString wholeInventory = QStringLiteral(
      "В опись внесено 25 дел с № 1 по № 26, в том числе литерные номера: 2а, 5а, 26б; "
      "пропущенные номера: 3–4, 9, 25. Всего листов: 593.");
  // All six pages of file 1 and the twenty-two 10000-byte pages of file 2.
  const qint64 filePagesSize = 2048 + 1536 + 5000000 + 900 + 3000 + 1048576 + 22 * 10000;
  struct Case {
    const char* file;
    QString title;
    QStringList headings;
    QString firstColumnSql;  // the first column after the running number, in order
    QStringList firstColumn;  // when there is no such statement
    QStringList closing;      // the report's closing lines
    int pages, previewPages;  // pages in the picture rows of the report and of the preview
  };
  // The closing lines follow from FixtureFiles: 25 files numbered 1 to 26, with letters 2а, 5а and
  // 26б and gaps 3–4, 9 and 25. Kind -4 alone gives 3 files from 24 to 26 with gap 25. Kinds -1
  // and -3 give sections of 18 and 4 files.
  const Case cases[] = {
      {"opis_del.php", "Опись дел", inventory, allFiles, {}, {wholeInventory}, 0, 0},
      {"opis_del_lp.php", "Опись дел л/п", inventory,
       "select FULLNOMER from KATALOG where KTYPE = -4 order by DNOM, DLITER", {},
       {"В опись внесено 3 дела с № 24 по № 26, в том числе литерные номера: 26б; пропущенные номера: 25. "
        "Всего листов: 106."}, 0, 0},
      {"opis_del_uch.php", "Опись дел учреждений",
       {"№ п/п", "№ дела", "Индекс", "Заголовок дела", "Крайние даты", "Количество листов", "Примечание"},
       "select FULLNOMER from KATALOG where KTYPE < 0 and KTYPE <> -4 order by -KTYPE, DNOM, DLITER", {},
       {"В раздел внесено 18 дел.", "В раздел внесено 4 дела.",
        "В опись внесено 22 дела с № 1 по № 23, в том числе литерные номера: 2а, 5а; пропущенные номера: 3–4, 9. "
        "Всего листов: 487."}, 0, 0},
      {"opis_del_im.php", "Опись дел с изображениями", inventory, allFiles, {}, {wholeInventory}, 28, 20},
      {"opis_im.php", "Список изображений", QStringList{"№ п/п", "№ дела", "Документ"} + pageList,
       "select f.FULLNOMER from KATALOG f join IMAGES i on i.GUID_REC = f.GUID or i.GUID_REC in "
       "(select d.GUID from KATALOG d where d.GUID_PARENT = f.GUID) where f.KTYPE < 0 order by f.DNOM, f.DLITER", {},
       {"Всего изображений: 28, объём: " + FileSizeText(filePagesSize)}, 0, 0},
      {"katalog.php", "Список каталожных карточек", cardList, allCards, {}, {"Всего карточек: 23"}, 0, 0},
      {"katalog_im.php", "Список каталожных карточек с изображениями", cardList, allCards, {}, {"Всего карточек: 23"}, 3, 2},
      {"kat_im.php", "Список изображений", QStringList{"№ п/п", "Шифр"} + pageList,
       QStringLiteral("select k.CODE from KATALOG k join IMAGES i on i.GUID_REC = k.GUID where k.KTYPE = 0 order by ") +
           kCardOrder + ", i.NOM", {},
       {"Всего изображений: 3, объём: " + FileSizeText(4096 + 512 + 2000000)}, 0, 0},
      {"katalog2.php", "Список с неполными шифрами",
       {"№ п/п", "Фонд", "Опись", "Дело", "Листы", "Архивный шифр", "Содержание", "Крайние даты"}, {},
       {"2а", "P-IV", "—"}, {"Карточек с неполным шифром: 3 из 23"}, 0, 0},
  };
  // The subtitle of every page must name the job file and carry today's date.
  const QString today = QStringLiteral("Составлено: ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
  for (const Case& c : cases) {
    // The expected first column comes from the SQL statement when there is one, else from the
    // literal list.
    const QStringList expected = c.firstColumnSql.isEmpty() ? c.firstColumn : job_->Column(c.firstColumnSql);
    ASSERT_FALSE(expected.isEmpty()) << c.file;
    for (const bool preview : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (preview ? " preview" : " report"));
      const ReportPage page = run(c.file, preview, c.title);
      EXPECT_TRUE(page.Subtitle().contains("job.fdb")) << page.Subtitle().toStdString();
      EXPECT_TRUE(page.Subtitle().contains(today)) << page.Subtitle().toStdString();
      EXPECT_EQ(page.Headings(), c.headings);

      // A preview lists at most the first 20 rows: the 25 files give 20 rows and the line
      // "Показаны первые 20 из 25", while 3 incomplete cards give 3 rows and no line.
      const QStringList shown = preview ? expected.mid(0, 20) : expected;
      EXPECT_EQ(page.FirstColumn(), shown);
      QStringList numbers;
      // Running numbers start at 1 and go up by one over all rows, across sections.
      for (const QStringList& row : page.Rows()) numbers << row.value(0);
      QStringList running;
      for (int n = 1; n <= shown.size(); ++n) running << QString::number(n);
      EXPECT_EQ(numbers, running);

      const QStringList totals = expected.size() > 20
                                     ? QStringList{QStringLiteral("Показаны первые 20 из %1").arg(expected.size())}
                                     : QStringList();
      EXPECT_EQ(page.Totals(), preview ? totals : c.closing);

      int pages = 0;
      // Each picture row holds one cell per page, so summing row sizes counts pages.
      for (const QStringList& row : page.PictureRows()) pages += int(row.size());
      EXPECT_EQ(pages, preview ? c.previewPages : c.pages);
      // The folder holds as many files as the page has picture links.
      EXPECT_EQ(QDir(pictures_->path()).entryList(QDir::Files).size(), page.PictureLinks().size());
      expectThumbnails(page, c.file);
    }
  }
}

TEST_F(ReportTemplatesTest, InventoriesShowTextsDatesReferencesAndSections) {
  const ReportPage all = run("opis_del.php", false, "Опись дел");
  const QList<QStringList> rows = all.Rows();
  ASSERT_GE(rows.size(), 5);
  // Both dates join with a spaced en dash; 11 sheets is number 1 plus ten.
  EXPECT_EQ(rows[0], QStringList({"1", "1", kName1, "1941 – 1945", "11", ""}));
  EXPECT_EQ(rows[1], QStringList({"2", "2", "Дело 2", "1950", "12", ""}));  // only an end date
  EXPECT_EQ(rows[2][1], "2а");
  // Row 3 is number 5, because 2а comes between 2 and 5.
  EXPECT_EQ(rows[3], QStringList({"4", "5", "Дело 5", "1939", "15", "примечание & ещё"}));
  EXPECT_EQ(rows[4][1], "5а");

  const ReportPage lp = run("opis_del_lp.php", false, "Опись дел л/п");
  ASSERT_EQ(lp.Rows().size(), 3);
  // A cell's texts are joined with no separator: the title and one line per reference; in the
  // sheets cell, 34 (number 24 plus ten) is followed by the letter and telegram counts.
  EXPECT_EQ(lp.Rows()[0], QStringList({"1", "24",
                                       "Дело 24"
                                       "Подлинность / способ воспроизведения: Подлинник"
                                       "ИЗО: Рисунок"
                                       "Иностранный язык: Немецкий"
                                       "Место создания: Москва"
                                       "Сохранность: Хорошая"
                                       "Код фото: Ч/б",
                                       "", "34писем: 3телеграмм: 2", ""}));
  EXPECT_EQ(lp.Rows()[1][2], "Дело 26");  // no references, no counts

  const ReportPage uch = run("opis_del_uch.php", false, "Опись дел учреждений");
  // Kind -1 files form the first section and kind -3 files the second.
  EXPECT_EQ(uch.Sections(), QStringList({"Управленческая документация", "Документы по личному составу"}));
  ASSERT_EQ(uch.Rows().size(), 22);
  EXPECT_EQ(uch.Rows()[0], QStringList({"1", "1", "01-05",
                                        kName1 + "Подлинность / способ воспроизведения: Копия <заверенная>",
                                        "1941 – 1945", "11", ""}));
  EXPECT_EQ(uch.Rows()[18].mid(0, 2), QStringList({"19", "2а"}));  // numbering goes on in the next section
  // The kind -4 file stays out of this inventory.
  EXPECT_FALSE(uch.Text().contains("Дело 24"));

  const ReportPage preview = run("opis_del_uch.php", true, "Опись дел учреждений");
  EXPECT_EQ(preview.Sections(), QStringList({"Управленческая документация", "Документы по личному составу"}));
  // Both section headings stay when 22 rows are cut to 20.
  EXPECT_EQ(preview.Totals(), QStringList({"Показаны первые 20 из 22"}));
}

TEST_F(ReportTemplatesTest, PicturesFollowTheirRecordInPageOrder) {
  const ReportPage report = run("opis_del_im.php", false, "Опись дел с изображениями");
  ASSERT_EQ(report.PictureRows().size(), 2);
  // File 1's own pages 1 to 3 come first, then document 1's page and document 3's two pages.
  EXPECT_EQ(report.PictureRows()[0], QStringList({"1", "2", "3", "Док. 1, 1", "Док. 3, 1", "Док. 3, 2"}));
  EXPECT_EQ(report.PictureRows()[1].size(), 22);
  // Pages 203 and 206 have no thumbnail and show as PDF boxes, so 28 pages give 26 links.
  EXPECT_EQ(report.ExtensionBoxes(), QStringList({"PDF", "PDF"}));
  EXPECT_EQ(report.PictureLinks().size(), 26);
  // Page 202 has number 1, though it was added second.
  EXPECT_EQ(report.PictureLinks().first(), ReportKey(202) + ".jpg");  // page 1 of file 1

  const ReportPage pages = run("opis_im.php", false, "Список изображений");
  ASSERT_GE(pages.Rows().size(), 7);
  // The document column is empty for a file's own pages. Sizes: 1536 bytes give 1,5Кб, 5000000
  // gives 4,8Мб and 900 stays in bytes. Width × height is empty for 0 × 0.
  const QList<QStringList> expected = {
      {"1", "1", "", "1", "TIF", "1,5Кб", "", ""},
      {"2", "1", "", "2", "JPG", "2,0Кб", "100 × 200", ""},
      {"3", "1", "", "3", "PDF", "4,8Мб", "", "Скан <копия> & опись"},
      {"4", "1", "1", "1", "JPG", "900Б", "", ""},
      {"5", "1", "3", "1", "PDF", "1,0Мб", "", ""},
      {"6", "1", "3", "2", "JPG", "2,9Кб", "", ""},
      {"7", "2", "", "1", "JPG", "9,8Кб", "640 × 480", ""},
  };
  EXPECT_EQ(pages.Rows().mid(0, 7), expected);

  const ReportPage cards = run("kat_im.php", false, "Список изображений");
  EXPECT_EQ(cards.Rows(), QList<QStringList>({{"1", "Ф. 1. Оп. 1. Д. 5", "1", "DOCX", "1,9Мб", "", ""},
                                              {"2", "Ф. 1. Оп. 1. Д. 5", "2", "JPG", "512Б", "", ""},
                                              {"3", "Ф. P-IV. Д. 3", "1", "TIF", "4,0Кб", "", ""}}));

  const ReportPage cardPictures = run("katalog_im.php", false, "Список каталожных карточек с изображениями");
  // Card 305 shows pages 1 and 2 and card 321 shows page 1; page 242 without a thumbnail gives the
  // DOCX box.
  EXPECT_EQ(cardPictures.PictureRows(), QList<QStringList>({{"1", "2"}, {"1"}}));
  EXPECT_EQ(cardPictures.ExtensionBoxes(), QStringList({"DOCX"}));
}

TEST_F(ReportTemplatesTest, IncompleteCiphersShowFondNumbersAndDashes) {
  const ReportPage page = run("katalog2.php", false, "Список с неполными шифрами");
  EXPECT_EQ(page.Rows(), QList<QStringList>({{"1", "2а", "1", "—", "5об.", "", "Без дела", ""},
                                             {"2", "P-IV", "—", "3", "—", "", "Личный фонд <А & Б>", ""},
                                             {"3", "—", "2", "5", "—", "Ф. 9 <старый> & шифр", "Без фонда", "1900"}}));
}

TEST_F(ReportTemplatesTest, WithoutAPictureFolderThePageSaysSoAndShowsNone) {
  // An empty string in place of the picture folder.
  const TemplateRun r = RunTemplate(folder_, "opis_del_im.php", job_->Path(), false, QString());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, QByteArray());
  const ReportPage page(r.out);
  ASSERT_TRUE(page.Parsed()) << page.Error().toStdString();
  EXPECT_TRUE(page.PictureRows().isEmpty());
  EXPECT_TRUE(page.Text().contains("Изображения не показаны")) << page.Text().toStdString();
  // All 25 file rows are still listed.
  EXPECT_EQ(page.Rows().size(), 25);
}

// Each inventory counts as missing the numbers that none of its own rows has: the files of
// personal origin (15-20 here) are missing from the institutions' inventory, and the others
// from the personal one.
TEST_F(ReportTemplatesTest, MissingNumbersAreThoseOfTheInventorysOwnRows) {
  QTemporaryDir dir;
  ReportJob job(dir.filePath(QStringLiteral("lp.fdb")));
  // Numbers 1 to 14, 21 and 22 are kind -1, 15 to 20 kind -4, and 23 to 25 kind -3; each has one
  // sheet, so sheet totals equal file counts.
  for (int n = 1; n <= 25; ++n) job.AddFile(n, n >= 15 && n <= 20 ? -4 : n <= 22 ? -1 : -3, n, QString(), "Дело", 1);
  const struct {
    const char* file;
    QString closing;
  } cases[] = {
      {"opis_del_uch.php",
       "В опись внесено 19 дел с № 1 по № 25, в том числе литерные номера: нет; пропущенные номера: 15–20. "
       "Всего листов: 19."},
      {"opis_del_lp.php",
       "В опись внесено 6 дел с № 15 по № 20, в том числе литерные номера: нет; пропущенные номера: нет. "
       "Всего листов: 6."},
      {"opis_del.php",
       "В опись внесено 25 дел с № 1 по № 25, в том числе литерные номера: нет; пропущенные номера: нет. "
       "Всего листов: 25."},
  };
  for (const auto& c : cases) {
    const TemplateRun r = RunTemplate(folder_, c.file, job.Path(), false, pictures_->path());
    ASSERT_EQ(r.exitCode, 0) << c.file << r.err.toStdString();
    const QStringList totals = ReportPage(r.out).Totals();
    ASSERT_FALSE(totals.isEmpty()) << c.file;
    // The inventory's closing line is the last of the totals, after any section lines.
    EXPECT_EQ(totals.last(), c.closing) << c.file;
  }
}

TEST_F(ReportTemplatesTest, AnEmptyJobFileGivesEmptyTables) {
  QTemporaryDir dir;
  ReportJob empty(dir.filePath(QStringLiteral("empty.fdb")));
  const struct {
    const char* file;
    QString closing;
  } cases[] = {{"opis_del_lp.php", "В опись внесено 0 дел. Всего листов: 0."},
               {"opis_del_uch.php", "В опись внесено 0 дел. Всего листов: 0."},
               {"opis_del.php", "В опись внесено 0 дел. Всего листов: 0."},
               {"opis_del_im.php", "В опись внесено 0 дел. Всего листов: 0."},
               {"opis_im.php", "Всего изображений: 0, объём: 0Б"},
               {"katalog.php", "Всего карточек: 0"},
               {"katalog_im.php", "Всего карточек: 0"},
               {"kat_im.php", "Всего изображений: 0, объём: 0Б"},
               {"katalog2.php", "Карточек с неполным шифром: 0 из 0"}};
  for (const auto& c : cases) {
    for (const bool preview : {false, true}) {
      const TemplateRun r = RunTemplate(folder_, c.file, empty.Path(), preview, pictures_->path());
      EXPECT_EQ(r.exitCode, 0) << c.file;
      EXPECT_EQ(r.err, QByteArray()) << c.file;
      const ReportPage page(r.out);
      EXPECT_TRUE(page.Parsed()) << c.file << ": " << page.Error().toStdString();
      EXPECT_TRUE(page.Rows().isEmpty()) << c.file;
      EXPECT_TRUE(page.Text().contains("Нет данных.")) << c.file;
      // Without files the closing line drops the range, letter and gap parts; a preview has no
      // closing line at all.
      EXPECT_EQ(page.Totals(), preview ? QStringList() : QStringList{c.closing}) << c.file;
    }
  }
}

TEST_F(ReportTemplatesTest, FailuresToOpenTheFile) {
  // No file open: every template says so.
  for (const char* file : {"opis_del_lp.php", "opis_del_uch.php", "opis_del.php", "opis_del_im.php", "opis_im.php",
                           "katalog.php", "katalog_im.php", "kat_im.php", "katalog2.php"}) {
    // An empty path: the page still parses, has a title and exits with 0.
    const TemplateRun r = RunTemplate(folder_, file, QString(), true, pictures_->path());
    EXPECT_EQ(r.exitCode, 0) << file;
    EXPECT_EQ(r.err, QByteArray()) << file;
    const ReportPage page(r.out);
    EXPECT_TRUE(page.Parsed()) << file;
    EXPECT_TRUE(page.Text().contains("База данных не открыта.")) << file;
    EXPECT_FALSE(page.Title().isEmpty()) << file;
  }

  // A path with ";" and blanks; further arguments are ignored.
  QTemporaryDir odd;
  const QString oddPath = odd.filePath(QStringLiteral("my; job base;x.fdb"));
  // A copy, so the shared job file keeps its path.
  ASSERT_TRUE(QFile::copy(job_->Path(), oddPath));
  // The arguments "extra" and "7" follow the usual ones.
  const TemplateRun r = RunTemplate(folder_, "opis_del.php", oddPath, false, pictures_->path(), {"extra", "7"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, QByteArray());
  const ReportPage page(r.out);
  EXPECT_EQ(page.Rows().size(), 25);
  EXPECT_TRUE(page.Subtitle().contains("my; job base;x.fdb"));

  // A missing file: the reason on standard error, nothing on standard output.
  const TemplateRun missing = RunTemplate(folder_, "katalog.php", odd.filePath("нет файла.fdb"), true, pictures_->path());
  // Exit code 1 with empty output, unlike the empty path, which still prints a page.
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, QByteArray());
  EXPECT_TRUE(QString::fromUtf8(missing.err).startsWith("Не удалось открыть базу данных: ")) << missing.err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(missing.err).contains("нет файла.fdb")) << missing.err.toStdString();
}

}  // namespace
}  // namespace kelpo::test
