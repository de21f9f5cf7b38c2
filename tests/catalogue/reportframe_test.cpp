// The report frame over a job file: the list by ReportType, the preview in the frame's browser,
// the full report in the report window, with the built templates in the program folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

#include "catalogue/reportunit.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "frames/framefixture.h"
#include "reports/reportformu.h"
#include "support/contextmenuprobe.h"
#include "support/scripteddialogs.h"
#include "support/testpaths.h"

namespace kelpo {
namespace {

constexpr int kOpisDelRow = 2;  // "Опись дел", whose template is built

class ReportFrameTest : public test::FrameDbTest {
 protected:
  void SetUp() override {
    FrameDbTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(folder_->path("PHP")));
    ASSERT_TRUE(QDir().mkpath(folder_->path("Templates")));
    // Only these templates are copied, so row 0 of the file list finds none; a later test copies
    // the rest.
    for (const char* name : {"PHP/php.ini", "Templates/opis_del.php", "Templates/katalog.php", "Templates/report_page.inc"})
      ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + name, folder_->path(name))) << name;
    // The temporary folder exists before the frame is made, and is removed after the base
    // teardown.
    PrepareTempFolder();
    frame_ = new TReportFrame(window_.get());
    // Kelpo on gives the frame its lists; the last test turns it off and the grid stays empty.
    frame_->Kelpo = true;
    frame_->resize(900, 600);
    window_->show();
  }
  void TearDown() override {
    FrameDbTest::TearDown();
    RemoveTempFolder();
  }

  // Shows the frame for the list and waits for the preview.
  void show(int reportType) {
    // ReportType is the global the frame reads to choose its list.
    ReportType = reportType;
    // The spy is made before ShowFrame so a load finished during the call is still caught; it
    // waits up to 30 s.
    QSignalSpy loaded(frame_->Browser, &QWebEngineView::loadFinished);
    frame_->ShowFrame();
    ASSERT_TRUE(loaded.wait(30000));
  }
  void clickRow(int row) {
    QSignalSpy loaded(frame_->Browser, &QWebEngineView::loadFinished);
    QTableWidget* grid = frame_->cxGrid1;
    // Clicks the centre of the row's first cell and waits for the preview it loads.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    ASSERT_TRUE(loaded.wait(30000));
  }
  QString previewText() {
    QString text;
    bool done = false;
    // toPlainText answers later through its callback, so the text is awaited for up to 30 s.
    frame_->Browser->page()->toPlainText([&](const QString& t) { text = t, done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
    return text;
  }
  // Runs action once the report window is shown; gives up with the button's click.
  void whenReportShown(std::function<void()> action) {
    auto* poll = new QTimer(frame_);
    // The report window is polled every 10 ms because the button's click returns only after it
    // closes; action runs while it is open.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
      if (!ReportForm || !ReportForm->isVisible()) return;
      // The timer is stopped so action runs once, and deleted later since this slot runs inside
      // it.
      poll->deleteLater();
      poll->stop();
      action();
    });
    // If no window appeared, the timer is removed when the click is handled.
    QObject::connect(frame_->RepBtn, &QPushButton::clicked, poll, [poll] { poll->deleteLater(); });
    poll->start(10);
  }
  QStringList names() const {
    QStringList result;
    for (int row = 0; row < frame_->cxGrid1->rowCount(); ++row) result << frame_->cxGrid1->item(row, 0)->text();
    return result;
  }
  static QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  TReportFrame* frame_ = nullptr;  // owned by the window
};

TEST_F(ReportFrameTest, ListFollowsReportTypeAndKeepsEachListsRow) {
  AddFile(1, 7, QStringLiteral("дело о мельнице"));
  AddCard(2, 3, QStringLiteral("'карточка о школе'"));

  show(1);
  EXPECT_EQ(names(), QStringList({"Опись дел л/п", "Опись дел учреждений", "Опись дел", "Опись дел с изображениями",
                                  "Список изображений"}));
  EXPECT_EQ(frame_->cxGrid1->horizontalHeaderItem(0)->text(), "Название отчёта");
  EXPECT_TRUE(frame_->EmptyLabel->isHidden());
  // The first report's template is not among the built ones: the preview says so.
  EXPECT_TRUE(previewText().contains("Шаблон отчёта не найден")) << previewText().toStdString();
  EXPECT_TRUE(test::TestDialogs().shown.empty());

  clickRow(kOpisDelRow);
  const QString files = previewText();
  EXPECT_TRUE(files.contains("Опись дел")) << files.toStdString();
  EXPECT_TRUE(files.contains("дело о мельнице")) << files.toStdString();

  // The card menu's reports while the frame is shown: another list, a new preview.
  show(2);
  EXPECT_EQ(names(), QStringList({"Список каталожных карточек", "Список каталожных карточек с изображениями",
                                  "Список изображений", "Список с неполными шифрами"}));
  const QString cards = previewText();
  EXPECT_TRUE(cards.contains("карточка о школе")) << cards.toStdString();
  EXPECT_FALSE(cards.contains("дело о мельнице"));

  // Back to the file reports: the report chosen last there is previewed again.
  show(1);
  // The row chosen last in the file list, 2, is chosen and previewed again.
  EXPECT_EQ(frame_->cxGrid1->currentRow(), kOpisDelRow);
  EXPECT_TRUE(previewText().contains("дело о мельнице"));

  // A report without its template replaces the page shown before with the reason.
  clickRow(0);
  // Row 0 again replaces the shown report with the missing-template page.
  EXPECT_TRUE(previewText().contains("Шаблон отчёта не найден")) << previewText().toStdString();
}

TEST_F(ReportFrameTest, KeyboardMovesDoNotRegenerateThePreviewUntilRefresh) {
  AddFile(1, 1, QStringLiteral("первое дело"));
  show(1);
  const QUrl before = frame_->Browser->url();
  frame_->cxGrid1->setFocus();
  QTest::keyClick(frame_->cxGrid1, Qt::Key_Down);
  QTest::keyClick(frame_->cxGrid1, Qt::Key_Down);
  // Two Down keys reach row 2, yet after 200 ms the page is the same one.
  ASSERT_EQ(frame_->cxGrid1->currentRow(), kOpisDelRow);
  QTest::qWait(200);
  EXPECT_EQ(frame_->Browser->url(), before);

  QSignalSpy loaded(frame_->Browser, &QWebEngineView::loadFinished);
  // The preview button builds it anew as a local file.
  frame_->PreviewBtn->click();
  ASSERT_TRUE(loaded.wait(30000));
  EXPECT_TRUE(frame_->Browser->url().isLocalFile());
  EXPECT_TRUE(previewText().contains("первое дело"));
}

TEST_F(ReportFrameTest, PreviewIsCutAndTheReportIsWholeInTheReportWindow) {
  for (int i = 1; i <= 25; ++i) AddFile(i, i, QStringLiteral("дело %1").arg(i));
  show(1);
  clickRow(kOpisDelRow);
  const QString previewFile = frame_->Browser->url().toLocalFile();
  // The preview shows 20 of the 25 rows; the report window gets all 25.
  EXPECT_EQ(readFile(previewFile).count("<tr><td>"), 20);

  QString reportFile, reportHtml;
  bool windowKelpo = false;
  whenReportShown([&] {
    // The file is read before closing, since closing empties the temporary folder, as checked
    // below.
    reportFile = ReportForm->FileName;
    reportHtml = readFile(reportFile);
    windowKelpo = ReportForm->Kelpo;
    ReportForm->cxButton2->click();  // "Закрыть"
  });
  QSignalSpy loaded(frame_->Browser, &QWebEngineView::loadFinished);
  // The click returns only once the report window is closed and ReportForm is null again.
  frame_->RepBtn->click();
  EXPECT_FALSE(reportFile.isEmpty());
  EXPECT_EQ(reportHtml.count("<tr><td>"), 25);
  EXPECT_TRUE(reportHtml.contains("дело 25"));
  EXPECT_TRUE(windowKelpo);
  EXPECT_EQ(ReportForm, nullptr);
  EXPECT_TRUE(test::TestDialogs().shown.empty());

  // Closing emptied the temporary folder; the preview was made again.
  EXPECT_FALSE(QFile::exists(reportFile));
  EXPECT_FALSE(QFile::exists(previewFile));
  ASSERT_TRUE(loaded.wait(30000));
  EXPECT_TRUE(QFile::exists(frame_->Browser->url().toLocalFile()));
  EXPECT_TRUE(previewText().contains("дело 1"));
  // No history leads to the deleted files: neither the context menu nor the mouse's Back button
  // goes back.
  EXPECT_EQ(test::ContextMenuAt(frame_->Browser), QList<QAction*>{frame_->Browser->pageAction(QWebEnginePage::SelectAll)});
  EXPECT_FALSE(frame_->Browser->history()->canGoBack());
  clickRow(kOpisDelRow);
  clickRow(kOpisDelRow - 1);
  // Two more loads still leave no back history.
  EXPECT_FALSE(frame_->Browser->history()->canGoBack());
  const QUrl shown = frame_->Browser->url();
  QWidget* surface = frame_->Browser->focusProxy();
  ASSERT_NE(surface, nullptr);
  // The mouse's Back button leaves the page as it was and shows no file-not-found error.
  QTest::mouseClick(surface, Qt::BackButton, {}, surface->rect().center());
  QTest::qWait(500);
  EXPECT_EQ(frame_->Browser->url(), shown);
  EXPECT_FALSE(previewText().contains("ERR_FILE_NOT_FOUND"));
}

TEST_F(ReportFrameTest, AReportWithoutItsTemplateIsRefusedWithAMessage) {
  show(1);  // row 0: its template is missing
  bool windowOpened = false;
  whenReportShown([&] {
    windowOpened = true;
    ReportForm->reject();
  });
  // Row 0 has no template: the click shows one message naming opis_del_lp.php and opens no report
  // window.
  frame_->RepBtn->click();
  EXPECT_FALSE(windowOpened);
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("Шаблон отчёта не найден"));
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("opis_del_lp.php"));
}

TEST_F(ReportFrameTest, WithoutAnOpenFileTheTemplateSaysSo) {
  show(1);
  clickRow(kOpisDelRow);
  // With the base closed the template itself reports it in the page, without a dialog.
  dm_->CloseBase();
  QSignalSpy loaded(frame_->Browser, &QWebEngineView::loadFinished);
  frame_->PreviewBtn->click();
  ASSERT_TRUE(loaded.wait(30000));
  EXPECT_TRUE(previewText().contains("База данных не открыта")) << previewText().toStdString();
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

TEST_F(ReportFrameTest, EveryReportOfBothListsRunsItsTemplate) {
  const QDir built(test::BuiltProgramFolder() + "Templates");
  // Every built template not yet copied is added, so each listed report finds its own.
  for (const QString& name : built.entryList({"*.php"}, QDir::Files)) {
    if (!QFile::exists(folder_->path("Templates/" + name))) {
      ASSERT_TRUE(QFile::copy(built.filePath(name), folder_->path("Templates/" + name))) << name.toStdString();
    }
  }
  AddFile(1, 1, QStringLiteral("дело о мельнице"));
  AddCard(2, 3, QStringLiteral("'карточка о школе'"));
  for (const int type : {1, 2}) {
    show(type);
    for (int row = 0; row < frame_->cxGrid1->rowCount(); ++row) {
      // Each row of both lists is clicked; its page must start with the name shown in the row.
      clickRow(row);
      const QString text = previewText();
      EXPECT_TRUE(text.startsWith(frame_->cxGrid1->item(row, 0)->text())) << text.toStdString();
      EXPECT_FALSE(text.contains("Шаблон отчёта не найден")) << text.toStdString();
      EXPECT_TRUE(text.contains("Составлено:")) << text.toStdString();
    }
  }
  EXPECT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().texts().join("\n").toStdString();
}

TEST_F(ReportFrameTest, WithoutAListNothingIsShownAndHistoryButtonsAreOff) {
  frame_->Kelpo = false;  // the full system's lists do not exist here
  show(1);
  EXPECT_EQ(frame_->cxGrid1->rowCount(), 0);
  EXPECT_FALSE(frame_->EmptyLabel->isHidden());
  EXPECT_FALSE(frame_->BackButton->isEnabled());
  EXPECT_FALSE(frame_->ForwardButton->isEnabled());
}

TEST(ReportTemplates, EveryListedReportHasItsTemplateName) {
  struct Case {
    int type, id;
    const char* file;  // empty: none
  };
  // Known pairs give a path ending in Templates/ and the file; id 6 of list 1, id 0 of list 2 and
  // id 1 of list 3 give an empty path.
  const Case cases[] = {{1, 1, "opis_del_lp.php"}, {1, 3, "opis_del.php"}, {1, 5, "opis_im.php"},
                        {2, 1, "katalog.php"},     {2, 3, "kat_im.php"},   {2, 4, "katalog2.php"},
                        {1, 6, ""},                {2, 0, ""},             {3, 1, ""}};
  for (const Case& c : cases) {
    const QString path = TReportFrame::TemplatePath(c.type, c.id);
    if (*c.file)
      EXPECT_TRUE(path.endsWith(QStringLiteral("Templates/") + c.file)) << c.type << "/" << c.id;
    else
      EXPECT_TRUE(path.isEmpty()) << c.type << "/" << c.id;
  }
}

}  // namespace
}  // namespace kelpo
