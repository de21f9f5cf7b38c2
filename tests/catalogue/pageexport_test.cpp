// The page-image export of the section menus: names built from the records' numbers, the
// thumbnails in small/, the question before replacing, and typed numbers that cannot lead
// out of the chosen folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "app/kelpomainframeu.h"
#include "catalogue/kelpodelomenu.h"
#include "catalogue/kelpodoc2menu.h"
#include "common/formatting.h"
#include "catalogue/mainframefixture.h"
#include "catalogue/pageexport.h"
#include "controls/appsplash.h"
#include "controls/aweblabel.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/system/programend.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"

namespace kelpo::test {
namespace {

// Gives an empty array when the file cannot be opened, so a missing file shows as a mismatch in
// the comparison.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PageExportTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(out_.isValid());
    // Each test starts after the main frame has carried out switch code 37.
    SwitchTo(37);
  }
  void AddRecord(int key, const QString& columns, const QString& values) {
    // columns and values are pasted into the SQL as given; only the GUID comes from Key(key).
    Exec(QStringLiteral("insert into KATALOG (GUID, %1) values (CHAR_TO_UUID('%2'), %3)").arg(columns, Key(key), values));
  }
  // A page of record rec; its file and thumbnail tell the page apart.
  void AddPage(int key, int rec, int nom, int type, bool small = true) {
    // The data module's shared write query is closed before and after, so it holds no earlier
    // statement or open result.
    db::Query& q = dm_->WQuery;
    q.Close();
    q.SetSQL(QStringLiteral(
        "insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,HEIGHT,WIDTH,NOM,ORIGINAL_IMAGE,SMALL_IMAGE) "
        "values (CHAR_TO_UUID(:G),CHAR_TO_UUID(:R),:T,1,0,0,:N,:O,:S)"));
    q.ParamByName(QStringLiteral("G")).SetString(Key(key));
    q.ParamByName(QStringLiteral("R")).SetString(Key(rec));
    q.ParamByName(QStringLiteral("T")).SetInteger(type);
    q.ParamByName(QStringLiteral("N")).SetInteger(nom);
    q.ParamByName(QStringLiteral("O")).SetBytes(Original(key));
    // With small false the thumbnail column gets an empty array; such pages get no file in small/,
    // as the first test's three thumbnails show.
    q.ParamByName(QStringLiteral("S")).SetBytes(small ? Small(key) : QByteArray());
    q.ExecQuery();
    q.Close();
  }
  // Contents are "page N" and "small N", so a written file names the key it came from; the second
  // test strips the five bytes of "page " to match a thumbnail to its page.
  static QByteArray Original(int key) { return "page " + QByteArray::number(key); }
  static QByteArray Small(int key) { return "small " + QByteArray::number(key); }
  void Export(TBaseButtonFrame* menu) {
    // The folder dialog is scripted to answer with the temporary folder before the export asks for
    // it.
    TestFileDialogs().answer(out_.path());
    menu->ExpandOn();
    QCoreApplication::processEvents();
    Press(menu->FilterLabel);
  }
  QStringList Files(const QString& sub = QString()) const {
    // Hidden and system files are listed too, so a name starting with a dot would still be
    // counted.
    return QDir(out_.filePath(sub)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
  QString Out(const QString& name) const { return out_.filePath(name); }

  QTemporaryDir out_;
};

TEST_F(PageExportTest, FilesAndDocumentsAreNamedByTheirNumbers) {
  // KTYPE -1 with DNOM 12 and DLITER 'а' gives the stem "Д12а"; record 2 below adds "_ЛЛ5,об."
  // from its LNOM and COMMENT.
  AddRecord(1, "KTYPE, DNOM, DLITER", "-1, 12, 'а'");
  AddRecord(2, "KTYPE, LNOM, COMMENT, GUID_PARENT", QStringLiteral("1, 5, 'об.', CHAR_TO_UUID('%1')").arg(Key(1)));
  AddRecord(3, "KTYPE, FNOM, KCODE", "0, NULL, 'карта'");  // a card: not in this section
  for (int nom = 1; nom <= 3; ++nom) AddPage(10 + nom, 1, nom, 1);
  // Type 7 is written as PDF without a thumbnail; page 21's type 99 has no extension, so its name
  // ends in a bare dot.
  AddPage(20, 2, 2, 7, false);
  AddPage(21, 1, 4, 99, false);  // a type outside the table
  AddPage(30, 3, 1, 1);
  Export(main->KelpoDeloMenu1);

  // Five pages: three JPG, the unknown type and the document's PDF; the card page of record 3 is
  // left out.
  EXPECT_EQ(Files(), (QStringList{"Д12а_1.JPG", "Д12а_2.JPG", "Д12а_3.JPG", "Д12а_4.", "Д12а_ЛЛ5,об._2.PDF"}));
  EXPECT_EQ(Files("small"), (QStringList{"Д12а_1.jpg", "Д12а_2.jpg", "Д12а_3.jpg"}));
  for (int nom = 1; nom <= 3; ++nom) {
    EXPECT_EQ(Read(Out(QStringLiteral("Д12а_%1.JPG").arg(nom))), Original(10 + nom));
    EXPECT_EQ(Read(Out(QStringLiteral("small/Д12а_%1.jpg").arg(nom))), Small(10 + nom));
  }
  EXPECT_EQ(Read(Out("Д12а_ЛЛ5,об._2.PDF")), Original(20));
  EXPECT_EQ(AppSplash().Caption(), QStringLiteral("Сохранение файлов...\nСохранено: 5 из 5"));
  EXPECT_EQ(AppSplash().Position(), 100);
  EXPECT_FALSE(AppSplash().isVisible());
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(" | ").toStdString();

  // Again into the same folder: asked once, "Нет" writes nothing.
  QFile::remove(Out("Д12а_2.JPG"));
  TestDialogs().answer(mbNo);
  Export(main->KelpoDeloMenu1);
  // Seven clashes: the five pages plus three thumbnails, less the JPG removed above.
  EXPECT_EQ(TestDialogs().texts(), QStringList{QStringLiteral("В папке уже есть файлы с такими именами: 7. Заменить их?")});
  EXPECT_FALSE(QFile::exists(Out("Д12а_2.JPG")));
  EXPECT_EQ(TestFileDialogs().folders.value(1), out_.path()) << "the folder dialog keeps the last folder";
}

TEST_F(PageExportTest, CardsOfOneCipherAndTypedSeparatorsStayApartAndInTheFolder) {
  // 200 characters of two bytes each make 400 bytes, so the stem is cut until the whole name fits
  // in 254 to 255 bytes with its "_1.JPG" kept.
  const QString longCipher = QString(200, QChar(0x0416));  // "Ж", two bytes each
  AddRecord(1, "KTYPE, FNOM, KCODE", "0, NULL, '1/2'");
  AddRecord(2, "KTYPE, FNOM, KCODE", "0, NULL, '1/2'");
  // The two dots, the slash and the colon each become "_", giving the stem "___x_y".
  AddRecord(3, "KTYPE, FNOM, KCODE", "0, NULL, '../x:y'");
  AddRecord(4, "KTYPE, FNOM, KCODE", QStringLiteral("0, NULL, '%1'").arg(longCipher));
  AddPage(11, 1, 1, 1);
  AddPage(12, 2, 1, 1);
  // Type 5 is written as TIF; type 4 below as PNG.
  AddPage(13, 2, 2, 5);
  AddPage(14, 1, 2, 1);  // page 2 of the first card shares the stem of the TIF before it
  AddPage(15, 3, 1, 4);
  AddPage(16, 4, 1, 1);
  Export(main->KelpoDoc2Menu1);

  const QStringList files = Files();
  const QString longName = files.filter(QStringLiteral("ЖЖ")).value(0);
  EXPECT_GE(longName.toUtf8().size(), 254);
  EXPECT_LE(longName.toUtf8().size(), 255);
  EXPECT_TRUE(longName.endsWith(QStringLiteral("Ж_1.JPG"))) << longName.toStdString();
  // Two files for each number of the two "1/2" cards, one for "../x:y" and one for the long
  // cipher.
  EXPECT_EQ(files.size(), 6) << files.join(" | ").toStdString();
  // Rows of one NOM come in no fixed order: which page gets " (2)" is open, not that both stay.
  // A cipher beginning with dots gives no hidden file.
  for (const char* name : {"1_2_1.JPG", "1_2_1 (2).JPG", "___x_y_1.PNG"})
    EXPECT_TRUE(files.contains(QString::fromUtf8(name))) << name << " in " << files.join(" | ").toStdString();
  // Page 2 of both cards has the stem "1_2_2" though one is TIF and one JPG, so one of them gets "
  // (2)" even with different extensions.
  EXPECT_EQ(files.filter(QRegularExpression(QStringLiteral("^1_2_2\\.(TIF|JPG)$"))).size(), 1);
  EXPECT_EQ(files.filter(QRegularExpression(QStringLiteral("^1_2_2 \\(2\\)\\.(TIF|JPG)$"))).size(), 1);
  QSet<QByteArray> pages;
  for (const QString& f : files) {
    const QByteArray bytes = Read(Out(f));
    pages.insert(bytes);
    // Each thumbnail belongs to the page of its name.
    const QByteArray small = Read(Out(QStringLiteral("small/") + f.section(QLatin1Char('.'), 0, -2) + QStringLiteral(".jpg")));
    // mid(5) leaves the key after "page ", so the file holding "page 13" must pair with "small
    // 13".
    EXPECT_EQ(small, "small " + bytes.mid(5)) << f.toStdString();
  }
  EXPECT_EQ(pages.size(), 6);
  EXPECT_EQ(Files("small").size(), 6);
  // The slash in the ciphers made no subfolder; only small/ exists.
  EXPECT_TRUE(QDir(out_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot) == QStringList{"small"});
  EXPECT_EQ(TestDialogs().texts(),
            QStringList{QStringLiteral("Страниц с совпадающими именами: 2. К их именам добавлен номер в скобках: "
                                       "\" (2)\", \" (3)\" и т. д.")});
}

TEST_F(PageExportTest, AFileThatCannotBeWrittenStopsTheExportNamingIt) {
  AddRecord(1, "KTYPE, DNOM", "-1, 7");
  for (int nom = 1; nom <= 3; ++nom) AddPage(10 + nom, 1, nom, 10);
  // A folder in the place of page 2 makes its write fail; type 10 above is written as DOC.
  ASSERT_TRUE(QDir(out_.path()).mkdir(QStringLiteral("Д7_2.DOC")));  // a folder where the file goes
  QTemporaryDir outside;
  // A symbolic link in the place of page 3 points at a file that does not exist in another folder.
  ASSERT_TRUE(QFile::link(outside.filePath("stolen"), Out("Д7_3.DOC")));
  TestDialogs().answer(mbYes);
  Export(main->KelpoDeloMenu1);
  const QStringList texts = TestDialogs().texts();
  ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
  // The folder and the link count as two existing names, and yes was scripted to replace them.
  EXPECT_EQ(texts[0], QStringLiteral("В папке уже есть файлы с такими именами: 2. Заменить их?"));
  EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Не удалось записать файл Д7_2.DOC"))) << texts[1].toStdString();
  EXPECT_EQ(Read(Out("Д7_1.DOC")), Original(11)) << "what was written before stays";
  EXPECT_FALSE(AppSplash().isVisible());

  // Without the folder in the way the link is refused, never followed.
  ASSERT_TRUE(QDir(out_.path()).rmdir(QStringLiteral("Д7_2.DOC")));
  // The dialog record is cleared so the second run's messages start at index 0.
  TestDialogs().clear();
  TestDialogs().answer(mbYes);
  Export(main->KelpoDeloMenu1);
  EXPECT_EQ(Read(Out("Д7_2.DOC")), Original(12));
  // The second message names the link, and the file it points to is still absent.
  EXPECT_TRUE(TestDialogs().texts().value(1).startsWith(QStringLiteral("Не удалось записать файл Д7_3.DOC")));
  EXPECT_FALSE(QFile::exists(outside.filePath("stolen")));
}

TEST_F(PageExportTest, CancellingTheFolderDialogWritesNothing) {
  AddRecord(1, "KTYPE, DNOM", "-1, 7");
  AddPage(11, 1, 1, 1);
  main->KelpoDeloMenu1->ExpandOn();
  // No folder is scripted here; the dialog is asked once and the test expects neither a file nor a
  // message.
  Press(main->KelpoDeloMenu1->FilterLabel);
  EXPECT_EQ(TestFileDialogs().folders.size(), 1);
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_TRUE(TestDialogs().shown.empty());
}

TEST_F(PageExportTest, TheExportRunsWithoutTheMenuAndReportsEveryPage) {
  AddRecord(1, "KTYPE, FNOM, KCODE", "0, NULL, 'К-1'");
  AddPage(11, 1, 1, 1);
  AddPage(12, 1, 2, 8, false);
  AddRecord(2, "KTYPE, DNOM", "-1, 3");  // a file: not a card
  AddPage(13, 2, 1, 1);
  // Counting the card section sees only the two pages of record 1; record 2's page belongs to the
  // files section.
  const int n = TPageExport::Count(dm_->ibase, dm_->ReadTrans, TExportSection::Kat);
  ASSERT_EQ(n, 2);
  ASSERT_TRUE(QDir(out_.path()).mkdir(QStringLiteral("small")));
  std::vector<std::pair<int, int>> calls;
  // The callback gets the page number, from 1, and the total.
  TPageExport pages(out_.path(), dm_->KatExport, TExportSection::Kat, [&](int i, int total) { calls.emplace_back(i, total); });
  EXPECT_EQ(pages.ExistingTargets(), 0);
  pages.Run(n);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(Files(), (QStringList{"К-1_1.JPG", "К-1_2.TXT"}));
  EXPECT_EQ(Files("small"), QStringList{"К-1_1.jpg"});
  // Before the run nothing was in the way; now the two pages and one thumbnail give 3, while
  // Written counts only the 2 pages.
  EXPECT_EQ(pages.ExistingTargets(), 3);
  EXPECT_EQ(pages.Written(), 2);
}

TEST_F(PageExportTest, EndOfTheProgramStopsAfterThePageInHand) {
  AddRecord(1, "KTYPE, FNOM, KCODE", "0, NULL, 'К-1'");
  for (int nom = 1; nom <= 4; ++nom) AddPage(10 + nom, 1, nom, 1);
  ASSERT_TRUE(QDir(out_.path()).mkdir(QStringLiteral("small")));
  TPageExport pages(out_.path(), dm_->KatExport, TExportSection::Kat, [](int i, int) {
    // End of the program is requested when page 2 is reported; the run still finishes page 2 with
    // its thumbnail and writes neither page 3 nor 4.
    if (i == 2) ProgramEnd::Request();
  });
  pages.Run(4);
  // The request is cleared at once so it does not reach later code in this process.
  ProgramEnd::Clear();
  EXPECT_EQ(pages.Written(), 2);
  EXPECT_EQ(Files(), (QStringList{"К-1_1.JPG", "К-1_2.JPG"}));
  EXPECT_EQ(Read(Out("К-1_2.JPG")), Original(12));
  EXPECT_EQ(Read(Out("small/К-1_2.jpg")), Small(12));
}

TEST(PageExportNamesTest, ProgressAndNames) {
  EXPECT_EQ(PageExportCaption(7, 40), QStringLiteral("Сохранение файлов...\nСохранено: 7 из 40"));
  // Page i of n, and page i - 1 of n - 1 where the first page shows 0.
  const int gauges[][3] = {{7, 40, 18}, {1, 8, 12}, {3, 8, 38}, {40, 40, 100}, {5, 4, 100}, {0, 0, 100},
                           {0, 5, 0}, {1, 2, 50}, {1, 200, 0}, {3, 200, 2}};
  // Each expected value is i × 100 / n rounded half to even: 7 of 40 is 17.5 → 18, 1 of 8 is 12.5
  // → 12, 3 of 200 is 1.5 → 2; past n it stays at 100, and 0 of 0 gives 100.
  for (const auto& g : gauges) EXPECT_EQ(ProgressPercent(g[0], g[1]), g[2]) << g[0] << " of " << g[1];
  EXPECT_EQ(TPageExport::PageName(QStringLiteral("Д12а"), 3, QStringLiteral("JPG")), QStringLiteral("Д12а_3.JPG"));
  // Each of the eight characters backslash, *, ?, ", <, >, | and tab becomes "_", and the fourth
  // argument 3 adds " (3)" before the extension.
  EXPECT_EQ(TPageExport::PageName(QStringLiteral("a\\b*c?\"<>|\t"), 1, QStringLiteral("PDF"), 3),
            QStringLiteral("a_b_c_______1 (3).PDF"));
  // An empty cipher becomes "_" and an empty extension leaves a bare dot.
  EXPECT_EQ(TPageExport::PageName(QString(), 2, QString()), QStringLiteral("_2."));
  // Never a hidden file, nor a way out of the folder.
  EXPECT_EQ(TPageExport::PageName(QStringLiteral("../../evil"), 1, QStringLiteral("JPG")),
            QStringLiteral("___.._evil_1.JPG"));
  // Only leading dots are replaced: "../../evil" keeps its inner "..", its slashes turn to "_",
  // and ".hidden.a" loses just its first dot.
  EXPECT_EQ(TPageExport::PageName(QStringLiteral(".hidden.a"), 2, QStringLiteral("JPG")),
            QStringLiteral("_hidden.a_2.JPG"));
}

}  // namespace
}  // namespace kelpo::test
