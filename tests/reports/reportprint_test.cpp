// Printing a report as the user does: "Печать" in the report window, the preview, "Печать…",
// the print dialog (scripted here) and the destination: CUPS (a stand-in for its client call)
// or "Печать в файл (PDF)". The PDF that arrives is checked as a printed page would be.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPageRanges>
#include <QPdfView>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <fstream>
#include <iostream>
#include <string>

#include "common/externalapps.h"
#include "common/tempfolder.h"
#include "platform/print/printdialogservice.h"
#include "reports/reportformu.h"
#include "reports/reportjob.h"
#include "reports/reportpage.h"
#include "reports/reportpdf.h"
#include "reports/reportpagesview.h"
#include "reports/reportparts.h"
#include "reports/reportprintpreview.h"
#include "reports/reportprintprogress.h"
#include "support/scripteddialogs.h"
#include "support/typing.h"

namespace kelpo::test {
namespace {

constexpr double kMmPerPoint = 25.4 / 72;

// Resident memory of this process in MB: now, and the peak since ResetPeakMemory.
double MemoryMb(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
  return -1;
}
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

QString Tool(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ScriptedPrintDialog : public PrintDialogService {
 public:
  bool Choose(QWidget*, int pageCount, TPrintChoice& choice) override {
    offeredPages = pageCount;
    if (cancel) return false;
    choice = answer;
    return true;
  }
  TPrintChoice answer;
  bool cancel = false;
  int offeredPages = -1;
};

// The ink of a rendered page: the leftmost and rightmost dark columns, in millimetres.
struct Ink {
  double left = -1, right = -1;
};
Ink InkOf(QPdfDocument& pdf, int page) {
  const QSizeF points = pdf.pagePointSize(page);
  const double scale = 2;  // 144 dpi: a pixel is about 0.18 mm
  const QImage rendered = pdf.render(page, (points * scale).toSize());  // transparent where nothing is drawn
  QImage image(rendered.size(), QImage::Format_Grayscale8);
  image.fill(Qt::white);
  QPainter(&image).drawImage(0, 0, rendered);
  int left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x)
      if (row[x] < 128) {
        left = qMin(left, x);
        right = qMax(right, x);
      }
  }
  if (right < 0) return {};
  return {left / scale * kMmPerPoint, (right + 1) / scale * kMmPerPoint};
}

class ReportPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
      qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    PrepareWebEngine();
    ASSERT_TRUE(QDir().mkpath(folder_.path("TEMP")));
    job_ = std::make_unique<ReportJob>(dir_.filePath("print.fdb"));
    SetPrintDialogService(&dialog_);
    SetPrintSubmitter([this](const TPrintJob& job, QString& error) {
      ++submitted_;
      sentJob_ = job;
      if (!refuse_.isEmpty()) {
        error = refuse_;
        return false;
      }
      QFile::remove(sent());
      return QFile::copy(job.pdf, sent());
    });
  }
  void TearDown() override {
    form_.reset();
    SetPrintSubmitter({});
    SetPrintDialogService(nullptr);
    RemoveTempFolder();
  }

  // count files of kind -1 numbered from 1, with a title that wraps in its column.
  void addFiles(int count) {
    job_->Exec(QStringLiteral(
                   "execute block as declare i integer = 1; begin while (i <= %1) do begin "
                   "insert into KATALOG (GUID, KTYPE, DNOM, NAME, DATE1, DATE2, KOLLIST, PRIM) values (gen_uuid(), -1, :i, "
                   "'Дело номер ' || :i || ' о деятельности учреждения и его подразделений за отчётный год', "
                   "'01.01.1990', '31.12.1991', 10, 'Примечание ' || :i); i = i + 1; end end")
                   .arg(count));
  }

  // Runs the template as the report frame does and shows its page in the report window.
  void show(const char* file) {
    form_ = std::make_unique<TReportForm>(nullptr);  // its creation empties the temporary folder
    const QString html = TempFolder() + "report.html";
    const TemplateRun r = RunTemplate(folder_, QString::fromUtf8(file), job_->Path(), false, TempFolder());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile out(html);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(r.out);
    out.close();
    QSignalSpy loaded(form_->Browser, &QWebEngineView::loadFinished);
    form_->ShowFile(html);
    ASSERT_TRUE(loaded.wait(60000));
  }

  // "Печать", then in the preview (scrolled to its last page) "Печать…". What the preview
  // showed and the growth of this process's peak memory over the window's idle size are kept.
  void print() {
    previewPages_ = -1;
    peakGrowthMb_ = -1;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      auto* preview = form_->findChild<TReportPrintPreview*>();
      if (!preview || !preview->isVisible()) return;
      watcher.stop();
      previewPages_ = preview->PageCount();
      QScrollBar* bar = preview->View->verticalScrollBar();
      bar->setValue(bar->maximum());
      QTest::qWait(1500);  // the pages in sight are drawn
      peakGrowthMb_ = MemoryMb("VmHWM:") - idleMb_;
      preview->PrintBtn->click();
      if (preview->isVisible()) preview->reject();  // the job failed: the user gives up
    });
    watcher.start(20);
    idleMb_ = MemoryMb("VmRSS:");
    ResetPeakMemory();
    form_->cxButton4->click();
  }

  QString sent() const { return dir_.filePath("sent.pdf"); }

  // 100 files: 60 of the first kind, 40 of the personal staff's.
  void addSections() {
    for (int n = 1; n <= 100; ++n)
      job_->AddFile(n, n <= 60 ? -1 : -3, n, QString(), QStringLiteral("Дело номер %1 о делах учреждения").arg(n), 10);
  }
  // The inventory of addSections printed in parts of 12 rows reads as the whole report would:
  // in order, each section on a page of its own, its heading with its first rows, and the
  // closing record once, at the end.
  void checkSections(const QString& target) {
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(target), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), previewPages_);
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i) pages << pdf.getAllText(i).text().simplified();
    ASSERT_GE(pages.size(), 9) << "100 rows in parts of 12 make at least 9 parts";
    EXPECT_TRUE(pages.first().startsWith("Опись дел учреждений")) << pages.first().left(200).toStdString();
    EXPECT_TRUE(pages.first().contains("Управленческая документация № п/п"));
    EXPECT_TRUE(pages.first().contains("Дело номер 1 о делах"));
    // Every file once, in order, across the pages.
    const QString all = pages.join(' ');
    qsizetype at = 0;
    for (int n = 1; n <= 100; ++n) {
      const qsizetype found = all.indexOf(QStringLiteral("Дело номер %1 о делах").arg(n), at);
      ASSERT_GE(found, at) << "file " << n;
      EXPECT_EQ(all.indexOf(QStringLiteral("Дело номер %1 о делах").arg(n), found + 1), -1) << "file " << n;
      at = found;
    }
    EXPECT_EQ(all.count("В опись внесено"), 1);
    EXPECT_TRUE(pages.last().contains("В опись внесено 100 дел с № 1 по № 100")) << pages.last().toStdString();
    EXPECT_TRUE(pages.last().contains("Дело номер 100 о делах"));
    int sectionPage = -1;
    for (int i = 0; i < pages.size(); ++i) {
      if (pages[i].contains("Документы по личному составу")) sectionPage = i;
      // A page after the first starts with a section's heading or the table's header.
      if (i > 0)
        EXPECT_TRUE(pages[i].startsWith("№ п/п") || pages[i].startsWith("Документы по личному составу"))
            << i << ": " << pages[i].left(100).toStdString();
    }
    ASSERT_GT(sectionPage, 0);
    // The second section begins where a part would have been cut by count: its heading keeps
    // its first row.
    EXPECT_TRUE(pages[sectionPage].startsWith("Документы по личному составу № п/п"));
    EXPECT_TRUE(pages[sectionPage].contains("Дело номер 61 о делах")) << pages[sectionPage].toStdString();
    EXPECT_TRUE(pages[sectionPage - 1].contains("В раздел внесено 60 дел."));
    EXPECT_TRUE(QDir(TempFolder()).entryList({"print-*"}, QDir::Dirs).isEmpty()) << "the parts are left behind";
  }

  QTemporaryDir dir_;
  ReportFolder folder_;
  std::unique_ptr<ReportJob> job_;
  std::unique_ptr<TReportForm> form_;
  ScriptedPrintDialog dialog_;
  TPrintJob sentJob_;
  int submitted_ = 0;
  QString refuse_;
  int previewPages_ = -1;
  double idleMb_ = 0, peakGrowthMb_ = -1;
};

// An inventory of 300 files went out as 17 rasters of 1200 dpi (about 10 GB held by the
// preview); it must go out as the text it is, on A4 with the templates' margins.
TEST_F(ReportPrintTest, AnInventoryPrintsAsVectorA4PagesWithTheTemplatesMargins) {
  addFiles(300);
  // A note without blanks, wider than its column, must not push the table past the page.
  job_->Exec("update KATALOG set PRIM = 'ОФ-" + QString(60, QChar(u'Ж')) + "' where DNOM = 7");
  ASSERT_NO_FATAL_FAILURE(show("opis_del.php"));
  dialog_.answer.printer = "Office";
  dialog_.answer.copies = 2;
  dialog_.answer.pageRanges = "2-3";
  dialog_.answer.duplex = TDuplex::LongEdge;
  print();

  ASSERT_EQ(submitted_, 1);
  EXPECT_EQ(sentJob_.choice.printer, "Office");
  EXPECT_EQ(sentJob_.choice.copies, 2);
  EXPECT_EQ(sentJob_.choice.pageRanges, "2-3");
  EXPECT_EQ(sentJob_.choice.duplex, TDuplex::LongEdge);
  EXPECT_EQ(sentJob_.title, "Опись дел");
  EXPECT_TRUE(QDir(TempFolder()).entryList({"*.pdf"}, QDir::Files).isEmpty()) << "the job's PDF is left behind";

  QPdfDocument pdf;
  ASSERT_EQ(pdf.load(sent()), QPdfDocument::Error::None);
  EXPECT_GE(pdf.pageCount(), 15);
  EXPECT_EQ(previewPages_, pdf.pageCount());
  EXPECT_EQ(dialog_.offeredPages, pdf.pageCount());
  for (int page = 0; page < pdf.pageCount(); ++page) {
    SCOPED_TRACE(page);
    const QSizeF mm = pdf.pagePointSize(page) * kMmPerPoint;
    EXPECT_NEAR(mm.width(), 210, 0.5);
    EXPECT_NEAR(mm.height(), 297, 0.5);
    // The table's left border lies on the left margin and its right border within the page's
    // right margin (a cut table would reach the paper's edge or lose the border).
    const Ink ink = InkOf(pdf, page);
    EXPECT_NEAR(ink.left, 25, 1);
    EXPECT_NEAR(ink.right, 210 - 15, 1);
  }

  const QString text = Tool("pdftotext", {"-layout", sent(), "-"});
  EXPECT_TRUE(text.contains("Опись дел")) << text.left(300).toStdString();
  EXPECT_TRUE(text.contains("Дело номер 300 "));
  EXPECT_TRUE(text.contains("В опись внесено 300 дел с № 1 по № 300"));
  const QStringList fonts = Tool("pdffonts", {sent()}).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(fonts.size(), 3) << fonts.join('\n').toStdString();  // heading, rule, one line a font
  EXPECT_TRUE(fonts.join('\n').contains("Liberation")) << fonts.join('\n').toStdString();

  // Every page after the first begins with the table's header.
  for (int page = 1; page < pdf.pageCount(); ++page)
    EXPECT_TRUE(pdf.getAllText(page).text().simplified().startsWith("№ п/п")) << page;

  std::cout << "pages " << pdf.pageCount() << ", peak memory above idle " << peakGrowthMb_ << " MB\n";
  EXPECT_GT(peakGrowthMb_, 0);
  EXPECT_LT(peakGrowthMb_, 300);
}

// "Печать в файл (PDF)" writes the PDF itself, every page of it, with what design mode changed;
// each section of an inventory begins a page.
TEST_F(ReportPrintTest, PrintingToAFileWritesThePagesAsEdited) {
  for (int n = 1; n <= 66; ++n)
    job_->AddFile(n, n <= 40 ? -1 : -3, n, QString(), QStringLiteral("Дело номер %1 о делах учреждения").arg(n), 10);
  ASSERT_NO_FATAL_FAILURE(show("opis_del_uch.php"));
  form_->cxCheckBox1->click();
  form_->Browser->page()->runJavaScript("document.querySelector('h1').textContent = 'Опись исправлена';");
  EXPECT_TRUE(TReportPage(form_->Browser->page()).DesignMode());
  const QString target = dir_.filePath("опись.pdf");
  dialog_.answer.outputFile = target;
  dialog_.answer.pageRanges = "1";  // a file gets every page, and the user is told so
  print();

  EXPECT_EQ(submitted_, 0);
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(TestDialogs().shown[0].text.startsWith("В файл записаны все страницы отчёта"));
  QPdfDocument pdf;
  ASSERT_EQ(pdf.load(target), QPdfDocument::Error::None);
  EXPECT_EQ(pdf.pageCount(), previewPages_);
  QStringList pages;
  for (int i = 0; i < pdf.pageCount(); ++i) pages << pdf.getAllText(i).text().simplified();
  ASSERT_GE(pages.size(), 3);
  EXPECT_TRUE(pages[0].startsWith("Опись исправлена")) << pages[0].left(200).toStdString();
  int sectionPage = -1;
  for (int i = 0; i < pages.size(); ++i)
    if (pages[i].contains("Документы по личному составу")) sectionPage = i;
  ASSERT_GT(sectionPage, 0);
  EXPECT_TRUE(pages[sectionPage].startsWith("Документы по личному составу"));
  EXPECT_TRUE(pages[sectionPage - 1].contains("В раздел внесено 40 дел."));
}

// The web engine's processes that descend from this one (the zygote and its renderers).
int WebEngineProcesses() {
  const QString self = QString::number(QCoreApplication::applicationPid());
  QMap<QString, QString> parentOf;
  QSet<QString> engine;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromLatin1(stat.readAll());
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) continue;
    parentOf[pid] = text.mid(close + 2).split(' ').value(1);
    if (text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1).startsWith("QtWebEngineProc")) engine << pid;
  }
  int count = 0;
  for (const QString& pid : engine) {
    for (QString p = parentOf.value(pid); !p.isEmpty() && p != "0" && p != "1"; p = parentOf.value(p))
      if (p == self) {
        ++count;
        break;
      }
  }
  return count;
}

// Small parts make a report of a hundred rows print in many: the joined PDF reads as the whole
// report would, in order, each section on a page of its own, its heading with its first rows,
// and the closing record once, at the end.
TEST_F(ReportPrintTest, AReportPrintedInManyPartsReadsAsOneInOrder) {
  const TPartLimits saved = TReportParts::Limits();
  const auto restore = qScopeGuard([saved] { TReportParts::Limits() = saved; });
  TReportParts::Limits().rows = 12;
  addSections();
  ASSERT_NO_FATAL_FAILURE(show("opis_del_uch.php"));
  const QString target = dir_.filePath("опись.pdf");
  dialog_.answer.outputFile = target;
  print();
  ASSERT_NO_FATAL_FAILURE(checkSections(target));
}

// A page too large for the web engine's renderer (it ended) is printed from the report's file,
// in parts, reading as the page would.
TEST_F(ReportPrintTest, WithoutTheRendererTheReportPrintsFromItsFile) {
  const TPartLimits saved = TReportParts::Limits();
  const auto restore = qScopeGuard([saved] { TReportParts::Limits() = saved; });
  TReportParts::Limits().rows = 12;
  addSections();
  ASSERT_NO_FATAL_FAILURE(show("opis_del_uch.php"));
  TestDialogs().answer(mbNo);  // no saving
  ASSERT_EQ(::kill(pid_t(form_->Browser->page()->renderProcessPid()), SIGKILL), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->EngineNotice->isHidden(); }, 20000));
  ASSERT_TRUE(form_->cxButton4->isEnabled());
  TestDialogs().clear();
  const QString target = dir_.filePath("опись.pdf");
  dialog_.answer.outputFile = target;
  print();
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join('\n').toStdString();
  ASSERT_NO_FATAL_FAILURE(checkSections(target));
}

// A list's export has its headings as the table's first row and no print rules: printed, the
// headings repeat on every page and no row is split between pages.
TEST_F(ReportPrintTest, AnExportedListRepeatsItsHeadingsAndKeepsRowsWhole) {
  QByteArray html =
      "\xEF\xBB\xBF<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">\r<html>\r<head>\r"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r</head>\r"
      "<style type=\"text/css\">\rtable { border-collapse: collapse; width: 100%; }\r"
      "th, td { border: 1px solid black; padding: 5px; }\r</style>\r<body>\r<table>\r\n<tr>\r\n"
      "<th>Шифр</th>\r\n<th>Заголовок</th>\r\n</tr>\r\n";
  for (int n = 1; n <= 150; ++n)
    html += QStringLiteral("<tr>\r\n<td class=\"left\">Ф-%1</td>\r\n<td class=\"left\">Начало %1<br/>середина<br/>"
                           "середина<br/>конец %1</td>\r\n</tr>\r\n")
                .arg(n)
                .toUtf8();
  html += "</table>\r\n</body>\r</html>\r\n";
  form_ = std::make_unique<TReportForm>(nullptr);
  QFile file(TempFolder() + "export.html");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(html);
  file.close();
  QSignalSpy loaded(form_->Browser, &QWebEngineView::loadFinished);
  form_->ShowFile(file.fileName());
  ASSERT_TRUE(loaded.wait(60000));
  dialog_.answer.outputFile = dir_.filePath("список.pdf");
  print();

  QPdfDocument pdf;
  ASSERT_EQ(pdf.load(dialog_.answer.outputFile), QPdfDocument::Error::None);
  ASSERT_GE(pdf.pageCount(), 3);
  QStringList pages;
  for (int i = 0; i < pdf.pageCount(); ++i) pages << pdf.getAllText(i).text().simplified();
  for (int i = 0; i < pages.size(); ++i)
    EXPECT_TRUE(pages[i].startsWith("Шифр Заголовок")) << i << ": " << pages[i].left(80).toStdString();
  for (int n = 1; n <= 150; ++n) {
    const QString start = QStringLiteral("Начало %1 ").arg(n);
    const QString end = QStringLiteral("конец %1").arg(n);
    int startPage = -1, endPage = -1;
    for (int i = 0; i < pages.size(); ++i) {
      if ((pages[i] + ' ').contains(start)) startPage = i;
      if (QRegularExpression(QStringLiteral("%1( |$)").arg(end)).match(pages[i]).hasMatch()) endPage = i;
    }
    EXPECT_GE(startPage, 0) << n;
    EXPECT_EQ(startPage, endPage) << "row " << n << " is split";
  }
}

// "Отмена" in the progress window stops the work: no part and no PDF stays, no page engine
// process beyond the idle ones goes on, no preview opens, the file chosen before is untouched,
// and the next "Печать" works.
TEST_F(ReportPrintTest, CancellingThePrintLeavesNothingBehind) {
  const TPartLimits saved = TReportParts::Limits();
  const auto restore = qScopeGuard([saved] { TReportParts::Limits() = saved; });
  TReportParts::Limits().rows = 10;
  addFiles(200);
  ASSERT_NO_FATAL_FAILURE(show("opis_del.php"));
  QTest::qWait(500);
  const int idleProcesses = WebEngineProcesses();

  int pagesWhenCancelled = -1;
  bool previewShown = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (form_->findChild<TReportPrintPreview*>()) previewShown = true;
    auto* progress = form_->findChild<TReportPrintProgress*>();
    if (!progress || !progress->isVisible()) return;
    const QString pages = progress->PagesLabel->text();
    if (pages.endsWith(": 0")) return;
    watcher.stop();
    pagesWhenCancelled = pages.section(": ", 1).toInt();
    progress->CancelBtn->click();
  });
  watcher.start(5);
  form_->cxButton4->click();
  watcher.stop();

  EXPECT_GT(pagesWhenCancelled, 0);
  EXPECT_FALSE(previewShown);
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join('\n').toStdString();
  EXPECT_TRUE(QDir(TempFolder()).entryList({"print-*"}, QDir::Dirs).isEmpty()) << "the parts are left behind";
  EXPECT_TRUE(QDir(TempFolder()).entryList({"*.pdf"}, QDir::Files).isEmpty()) << "a PDF is left behind";
  QDeadlineTimer deadline(10000);
  while (WebEngineProcesses() > idleProcesses && !deadline.hasExpired()) QTest::qWait(100);
  EXPECT_LE(WebEngineProcesses(), idleProcesses);

  dialog_.answer.outputFile = dir_.filePath("опись.pdf");
  print();
  QPdfDocument pdf;
  ASSERT_EQ(pdf.load(dialog_.answer.outputFile), QPdfDocument::Error::None);
  EXPECT_TRUE(pdf.getAllText(pdf.pageCount() - 1).text().simplified().contains("В опись внесено 200 дел"));
}

// The preview on a very large screen holds the pictures of only the pages near the one shown,
// however far the reader pages; Home, End (with or without Ctrl) and the page box go to a page.
TEST_F(ReportPrintTest, ThePreviewKeepsFewPagesAndGoesToAPageByKeyOrNumber) {
  addFiles(300);
  ASSERT_NO_FATAL_FAILURE(show("opis_del.php"));
  int pages = -1, mostCached = 0, lastPageByEnd = -1, firstPageByHome = -1, byCtrlEnd = -1, byNumber = -1,
      topByNumber = -1;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* preview = form_->findChild<TReportPrintPreview*>();
    if (!preview || !preview->isVisible()) return;
    watcher.stop();
    preview->setWindowState(Qt::WindowNoState);
    preview->resize(3840, 2160);
    QTest::qWait(100);
    pages = preview->PageCount();
    QScrollBar* bar = preview->View->verticalScrollBar();
    for (int y = 0; y <= bar->maximum(); y += bar->pageStep()) {
      bar->setValue(y);
      preview->View->viewport()->repaint();
      mostCached = qMax(mostCached, preview->View->CachedPages());
    }
    QTest::keyClick(preview->View, Qt::Key_End);
    lastPageByEnd = preview->PageBox->value();
    QTest::keyClick(preview->View, Qt::Key_Home);
    firstPageByHome = preview->PageBox->value();
    QTest::keyClick(preview->View, Qt::Key_End, Qt::ControlModifier);
    byCtrlEnd = preview->View->CurrentPage() + 1;
    preview->PageBox->setFocus();
    preview->PageBox->selectAll();
    Type(preview->PageBox, QStringLiteral("5"));
    QTest::keyClick(preview->PageBox, Qt::Key_Return);
    byNumber = preview->View->CurrentPage() + 1;
    topByNumber = bar->value();
    preview->View->GoToPage(4);
    preview->reject();
    EXPECT_EQ(bar->value(), topByNumber) << "the page box did not put page 5 at the top";
  });
  watcher.start(20);
  form_->cxButton4->click();

  ASSERT_GE(pages, 15);
  EXPECT_GE(mostCached, 1);
  EXPECT_LE(mostCached, 4) << "page pictures kept beyond those near the one shown";
  EXPECT_EQ(lastPageByEnd, pages);
  EXPECT_EQ(firstPageByHome, 1);
  EXPECT_EQ(byCtrlEnd, pages);
  EXPECT_EQ(byNumber, 5);
}

// The preview lays its pages out at the first page's size at once and reads the others' sizes
// afterwards: a landscape page among portrait ones still takes its own height.
TEST(ReportPagesViewTest, APageOfAnotherSizeTakesItsOwnPlace) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("mixed.pdf"));
  {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 1; page < 60; ++page) {
      writer.setPageOrientation(page == 30 ? QPageLayout::Landscape : QPageLayout::Portrait);
      writer.newPage();
    }
  }
  QPdfDocument document;
  ASSERT_EQ(document.load(path), QPdfDocument::Error::None);
  ASSERT_EQ(document.pageCount(), 60);
  TReportPagesView view;
  // Shown and sized before the document comes, its scroll bars fixed: nothing but the reading
  // of the sizes lays the pages out again.
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.resize(600, 400);
  view.show();
  QTest::qWait(100);
  view.SetDocument(&document);
  QScrollBar* bar = view.verticalScrollBar();
  const auto topOf = [&](int page) {
    view.GoToPage(page);
    return bar->value();
  };
  // Once the sizes are read, the landscape page (index 30) is shorter than a portrait one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return topOf(31) - topOf(30) < topOf(30) - topOf(29); }, 10000))
      << topOf(29) << " " << topOf(30) << " " << topOf(31);
  EXPECT_EQ(topOf(32) - topOf(31), topOf(30) - topOf(29));
  view.SetDocument(nullptr);
}

// A printer that refuses the job and a file that cannot be written are reported, and the
// preview stays for another try; a cancelled dialog sends nothing.
TEST_F(ReportPrintTest, FailuresAreReportedAndCancellingSendsNothing) {
  addFiles(5);
  ASSERT_NO_FATAL_FAILURE(show("opis_del.php"));

  dialog_.cancel = true;
  print();
  EXPECT_EQ(submitted_, 0);
  EXPECT_TRUE(TestDialogs().shown.empty());

  dialog_.cancel = false;
  refuse_ = "Принтер «Office» не принял задание: нет бумаги";
  print();
  EXPECT_EQ(submitted_, 1);
  EXPECT_EQ(TestDialogs().texts(), QStringList{refuse_});

  TestDialogs().clear();
  dialog_.answer.outputFile = dir_.filePath("нет такой папки/отчёт.pdf");
  print();
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(TestDialogs().shown[0].text.startsWith("Не удалось записать файл")) << TestDialogs().texts().join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(dialog_.answer.outputFile));
}

// The engine honours only the page layout's margins: they come from the document's @page rule,
// side by side, and a side the rule does not give in absolute units gets the templates' own.
TEST(ReportPdfTest, TheLayoutTakesThePageRulesMargins) {
  struct Case {
    QStringList css;
    QMarginsF mm;  // left, top, right, bottom
  };
  const Case cases[] = {
      {{"20mm", "15mm", "20mm", "25mm"}, {25, 20, 15, 20}},
      {{"1in", "0", "2cm", "96px"}, {25.4, 25.4, 0, 20}},
      {{"36pt", "auto", "10%", ""}, {25, 12.7, 15, 20}},
      {{}, {25, 20, 15, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css.join(' ').toStdString());
    const QPageLayout layout = TReportPdf::LayoutFor(c.css);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), c.mm.left(), 0.01);
    EXPECT_NEAR(m.top(), c.mm.top(), 0.01);
    EXPECT_NEAR(m.right(), c.mm.right(), 0.01);
    EXPECT_NEAR(m.bottom(), c.mm.bottom(), 0.01);
  }
}

// What CUPS is told for each choice of the dialog.
TEST(PrintJobTest, TheChoicesBecomeCupsOptions) {
  using Options = std::vector<std::pair<QByteArray, QByteArray>>;
  struct Case {
    TPrintChoice choice;
    Options options;
  };
  TPrintChoice plain;
  TPrintChoice many;
  many.copies = 3;
  many.collate = false;
  many.pageRanges = "1-2,5";
  many.duplex = TDuplex::ShortEdge;
  many.reverse = true;
  many.grayscale = true;
  TPrintChoice oneSided;
  oneSided.duplex = TDuplex::OneSided;
  oneSided.copies = 0;
  const Case cases[] = {
      {plain, {{"copies", "1"}}},
      {many,
       {{"copies", "3"},
        {"multiple-document-handling", "separate-documents-uncollated-copies"},
        {"page-ranges", "1-2,5"},
        {"sides", "two-sided-short-edge"},
        {"outputorder", "reverse"},
        {"print-color-mode", "monochrome"}}},
      {oneSided, {{"copies", "1"}, {"sides", "one-sided"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(CupsOptions(TPrintJob{"r.pdf", "Отчёт", c.choice}), c.options);
}

// CUPS's English reasons reach the user after a Russian cause; a print service that is not
// running (here: a server address where none listens) is named as such, not as a missing file.
TEST(PrintJobTest, CupsFailuresAreExplainedInRussian) {
  struct Case {
    int status;
    const char* cause;
  };
  const Case cases[] = {
      {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "Принтер «Office» сейчас не принимает задания"},
      {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "Служба печати (CUPS) не запущена"},
      {IPP_STATUS_ERROR_NOT_FOUND, "Принтер «Office» не найден"},
      {IPP_STATUS_ERROR_FORBIDDEN, "Нет права печатать на принтере «Office»"},
      {IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, "Принтер «Office» не умеет печатать файлы PDF"},
      {IPP_STATUS_ERROR_BUSY, "Принтер «Office» занят"},
      {IPP_STATUS_ERROR_INTERNAL, "Принтер «Office» не принял задание."},
  };
  for (const Case& c : cases) {
    const QString text = CupsFailureText(c.status, "Office", "Destination \"Office\" is not accepting jobs.");
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.cause))) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Сообщение CUPS: Destination \"Office\" is not accepting jobs.")) << text.toStdString();
  }

  QTemporaryDir dir;
  const QString pdf = dir.filePath("r.pdf");
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4\n%%EOF\n");
  file.close();
  const QByteArray socket = QFile::encodeName(dir.filePath("cups.sock"));
  cupsSetServer(socket.constData());
  const auto restore = qScopeGuard([] { cupsSetServer(nullptr); });
  TPrintChoice choice;
  choice.printer = "Office";
  QString error;
  EXPECT_FALSE(SubmitPrintJob(TPrintJob{pdf, "Отчёт", choice}, error));
  EXPECT_TRUE(error.startsWith("Служба печати (CUPS) не запущена или недоступна")) << error.toStdString();
  EXPECT_TRUE(error.contains("Сообщение CUPS: ")) << error.toStdString();
}

// What Qt's print dialog leaves in its printer becomes the choice; a file destination is
// "Печать в файл (PDF)".
TEST(PrintJobTest, TheDialogsPrinterBecomesAChoice) {
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFileName("/tmp/отчёт.pdf");
  printer.setCopyCount(3);
  printer.setCollateCopies(false);
  printer.setPrintRange(QPrinter::PageRange);
  QPageRanges ranges;
  ranges.addRange(2, 4);
  ranges.addPage(7);
  printer.setPageRanges(ranges);
  printer.setPageOrder(QPrinter::LastPageFirst);
  printer.setColorMode(QPrinter::GrayScale);
  const TPrintChoice choice = PrintChoiceOf(printer);
  EXPECT_EQ(choice.outputFile, "/tmp/отчёт.pdf");
  EXPECT_EQ(choice.copies, 3);
  EXPECT_FALSE(choice.collate);
  EXPECT_EQ(choice.pageRanges, "2-4,7");
  EXPECT_TRUE(choice.reverse);
  EXPECT_TRUE(choice.grayscale);

  printer.setPrintRange(QPrinter::AllPages);
  EXPECT_EQ(PrintChoiceOf(printer).pageRanges, QString());  // the range typed before "Все" is not used
}

}  // namespace
}  // namespace kelpo::test
