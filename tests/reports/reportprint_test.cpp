// Report pages printed as the browser prints them: A4, the table header on every page, each
// section of an inventory on a page of its own.
#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include "common/externalapps.h"
#include "reports/reportformu.h"
#include "reports/reportjob.h"

namespace kelpo::test {
namespace {

class ReportPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareWebEngine();
    job_ = std::make_unique<ReportJob>(dir_.filePath(QStringLiteral("print.fdb")));
    // 66 files: 40 of management, then 26 of personnel.
    for (int n = 1; n <= 66; ++n)
      job_->AddFile(n, n <= 40 ? -1 : -3, n, QString(), QStringLiteral("Дело номер %1 о делах учреждения").arg(n), 10);
  }

  // The report's pages as text, one entry per printed page, blanks and line breaks simplified.
  QStringList printed(const char* file) {
    const TemplateRun r = RunTemplate(folder_, QString::fromUtf8(file), job_->Path(), false, dir_.path());
    EXPECT_EQ(r.exitCode, 0);
    const QString html = dir_.filePath(QString::fromUtf8(file) + QStringLiteral(".html"));
    const QString pdf = html + QStringLiteral(".pdf");
    QFile out(html);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(r.out);
    out.close();

    QWebEnginePage page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl::fromLocalFile(html));
    EXPECT_TRUE(loaded.wait(30000));
    QSignalSpy done(&page, &QWebEnginePage::pdfPrintingFinished);
    page.printToPdf(pdf, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 20, 15, 20),
                                     QPageLayout::Millimeter));
    EXPECT_TRUE(done.wait(30000));
    EXPECT_TRUE(done.value(0).value(1).toBool());

    QPdfDocument document;
    EXPECT_EQ(document.load(pdf), QPdfDocument::Error::None);
    QStringList pages;
    for (int i = 0; i < document.pageCount(); ++i) pages << document.getAllText(i).text().simplified();
    return pages;
  }

  QTemporaryDir dir_;
  ReportFolder folder_;
  std::unique_ptr<ReportJob> job_;
};

TEST_F(ReportPrintTest, TheTableHeaderBeginsEveryPage) {
  const QStringList pages = printed("opis_del.php");
  ASSERT_GE(pages.size(), 2);
  EXPECT_TRUE(pages[0].startsWith("Опись дел")) << pages[0].left(200).toStdString();
  for (int i = 1; i < pages.size(); ++i)
    EXPECT_TRUE(pages[i].startsWith("№ п/п")) << i << ": " << pages[i].left(200).toStdString();
  EXPECT_TRUE(pages.last().contains("В опись внесено 66 дел с № 1 по № 66"));
}

TEST_F(ReportPrintTest, EachSectionBeginsAPage) {
  const QStringList pages = printed("opis_del_uch.php");
  ASSERT_GE(pages.size(), 3);
  EXPECT_TRUE(pages[0].startsWith("Опись дел учреждений")) << pages[0].left(200).toStdString();
  EXPECT_TRUE(pages[0].contains("Управленческая документация"));
  int sectionPage = -1;
  for (int i = 0; i < pages.size(); ++i)
    if (pages[i].contains("Документы по личному составу")) sectionPage = i;
  ASSERT_GT(sectionPage, 0);
  EXPECT_TRUE(pages[sectionPage].startsWith("Документы по личному составу")) << pages[sectionPage].left(200).toStdString();
  EXPECT_TRUE(pages[sectionPage - 1].contains("В раздел внесено 40 дел."));
}

}  // namespace
}  // namespace kelpo::test
