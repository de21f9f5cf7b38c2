// The report frame of the full system: MainDM's server report list by ReportType, its templates
// in reports/ of the program folder run over the server database when the server is local, and
// pages of the report server otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

#include "catalogue/reportunit.h"
#include "common/tempfolder.h"
#include "reports/integerintervalform.h"
#include "reports/reportformu.h"
#include "support/localhttpserver.h"
#include "support/scripteddialogs.h"
#include "support/serverdatabase.h"

namespace {
// Qt WebEngine runs as root and without a display only with these; read at the first view.
const bool kWebEngineFlags = [] {
  // A value already set in the environment is kept; only an unset variable gets these two flags.
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  return true;
}();
}  // namespace

namespace kelpo {
namespace {

// A template of the server: the archive's name read from the database it is given, and its
// arguments after the login.
const QByteArray kTemplate = R"(<?php
$db = new PDO('firebird:dbname=' . $argv[1] . ';charset=UTF8', $argv[2], getenv('KELPO_PASSWORD'));
$name = $db->query('select SHORTNAME from ARCHIVES where ID=1')->fetchColumn();
echo "<html><head><meta charset=\"utf-8\"></head><body><p>archive=$name</p><p>args=" .
     implode('|', array_slice($argv, 4)) . "</p></body></html>";
)";

class ReportFrameServerTest : public test::ServerDatabaseTest {
 protected:
  void SetUp() override {
    // Reading the constant makes each test rely on the environment having been set before any web
    // view below is built.
    ASSERT_TRUE(kWebEngineFlags);
    ServerDatabaseTest::SetUp();
    // After a fatal failure in the base setup there is no database to fill, so the rest is
    // skipped.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QDir().mkpath(folder.path("PHP")));
    ASSERT_TRUE(QDir().mkpath(folder.path("reports")));
    // The temporary program folder gets the built program's php.ini and a reports folder holding
    // the one template. The name of the archive row inserted below is what the template prints
    // back.
    ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + "PHP/php.ini", folder.path("PHP/php.ini")));
    folder.write("reports/archive.php", kTemplate);
    PrepareTempFolder();
    Exec("insert into ARCHIVES (ID, SHORTNAME) values (1, 'ГАРФ')");
    // Two reports belong to group 1, with the :IDA and :I1/:I2 placeholders, and one belongs to
    // group 3, whose template is never written. show() picks a group by ReportType.
    report(1, "Список фондов", "archive.php", "fond=:IDA");
    report(1, "Фонды по номерам", "archive.php", "from=:I1 to=:I2");
    report(3, "Опись дел", "delo.php", "");
    // The report connection is pointed at the fixture's server database and login, which the local
    // template reads.
    dm->ibaseRep.SetDatabaseName(serverName);
    dm->ibaseRep.SetUserName(test::TestFirebirdServer::User());
    dm->ibaseRep.SetPassword(test::TestFirebirdServer::Password());
    window_ = std::make_unique<QWidget>();
    frame_ = new TReportFrame(window_.get());  // Kelpo stays false: the full system's lists
    frame_->resize(900, 600);
    window_->show();
  }
  void TearDown() override {
    // Destroying the window deletes the frame and every whenModal timer parented to it before the
    // temporary folder and database go.
    window_.reset();
    RemoveTempFolder();
    ServerDatabaseTest::TearDown();
  }
  void report(int group, const QString& name, const QString& fname, const QString& params) {
    Exec(QStringLiteral("insert into REPORTS (GUID, ID_TABLE, NAME, FNAME, PARAMS) values (gen_uuid(), %1, '%2', '%3', '%4')")
             .arg(group).arg(name, fname, params));
  }
  QStringList names() const {
    QStringList result;
    // Column 0 holds report names, in grid order.
    for (int row = 0; row < frame_->cxGrid1->rowCount(); ++row) result << frame_->cxGrid1->item(row, 0)->text();
    return result;
  }
  static QString text(QWebEngineView* view) {
    QString text;
    bool done = false;
    // toPlainText answers asynchronously. The comma expression stores the text before raising
    // done, and qWaitFor spins the event loop for up to 30 s. On timeout a failure is recorded and
    // the text stays empty.
    view->page()->toPlainText([&](const QString& t) { text = t, done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
    return text;
  }
  // Shows the list of reportType; the preview is there when ShowFrame returns.
  void show(int reportType) {
    // ShowFrame reads the global ReportType, so it must be set first.
    ReportType = reportType;
    frame_->ShowFrame();
  }
  void selectRow(int row) { frame_->cxGrid1->setCurrentCell(row, 0); }
  // Runs action once on the first modal window of type W shown while the frame lives.
  template <class W>
  void whenModal(std::function<void(W*)> action) {
    // Watchers must be armed before the click, because the click blocks in the modal window's loop
    // and the timer fires inside it. Parented to the frame, a timer that never finds its window
    // polls every 10 ms until the frame is destroyed.
    auto* poll = new QTimer(frame_);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
      auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
      // A modal widget of another type, or one not yet visible, is skipped until a later tick.
      if (!w || !w->isVisible()) return;
      // Stopping first keeps the action to one run: its qWaitFor nests event loops in which a
      // running timer would fire again.
      poll->stop();
      poll->deleteLater();
      action(w);
    });
    poll->start(10);
  }

  std::unique_ptr<QWidget> window_;
  TReportFrame* frame_ = nullptr;  // owned by the window
};

TEST_F(ReportFrameServerTest, HeadingByReportType) {
  const std::pair<int, QString> cases[] = {
      {1, "--- Список отчётов для фондов ---"},
      {2, "--- Список отчётов для описей ---"},
      {3, "--- Список отчётов для дел ---"},
      {4, "--- Список отчётов для документов ---"},
      {5, "--- Список отчётов для учреждений - фондообразователей ---"},
      {6, "--- Список отчётов для лиц - фондообразователей ---"},
      {8, "--- Статистика пользователей ---"},
      {9, "--- Список отчётов для персонального состава ---"},
  };
  // Types 1 to 6, 8 and 9 each have their own heading.
  for (const auto& [type, heading] : cases) EXPECT_EQ(TReportFrame::ServerHeading(type), heading) << type;
  show(3);
  EXPECT_EQ(frame_->TopPanel->text(), "--- Список отчётов для дел ---");
  EXPECT_EQ(names(), QStringList{"Опись дел"});
  show(1);
  EXPECT_EQ(frame_->TopPanel->text(), "--- Список отчётов для фондов ---");
  EXPECT_EQ(names(), (QStringList{"Список фондов", "Фонды по номерам"}));
  show(4);
  // Group 4 has no reports, so the grid is empty and the empty-list label shows.
  EXPECT_TRUE(names().isEmpty());
  EXPECT_FALSE(frame_->EmptyLabel->isHidden());
}

TEST_F(ReportFrameServerTest, LocalTemplateRunsOverTheServerDatabaseWithItsParameters) {
  // CurIDA 4 fills :IDA, giving fond=4. The preview passes 1 as the first argument and the report
  // window passes 0.
  CurIDA = 4;
  show(1);
  const QString preview = text(frame_->Browser);
  EXPECT_TRUE(preview.contains("archive=ГАРФ")) << preview.toStdString();
  EXPECT_TRUE(preview.contains("args=1|fond=4")) << preview.toStdString();
  EXPECT_TRUE(QDir(TempFolder()).entryList(QDir::Files).isEmpty()) << "the preview's file is not kept";
  EXPECT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().texts().join("|").toStdString();

  QString shown;
  whenModal<TReportForm>([&](TReportForm* form) {
    // The form's page loads asynchronously, so the test waits until the template's output has
    // arrived.
    QTest::qWaitFor([&] { return text(form->Browser).contains("args="); }, 30000);
    shown = text(form->Browser);
    form->reject();
  });
  frame_->RepBtn->click();
  EXPECT_TRUE(shown.contains("args=0|fond=4")) << shown.toStdString();
}

TEST_F(ReportFrameServerTest, IntervalIsAskedAndCancelRunsNothing) {
  show(1);
  // Row 1 is "Фонды по номерам", whose from=:I1 to=:I2 needs an interval.
  selectRow(1);
  whenModal<TIntegerIntervalForm>([](TIntegerIntervalForm* interval) {
    // The two spin values 3 and 17 become :I1 and :I2, and cxButton1 accepts the form.
    interval->cxSpinEdit1->setValue(3);
    interval->cxSpinEdit2->setValue(17);
    interval->cxButton1->click();
  });
  QString shown;
  whenModal<TReportForm>([&](TReportForm* form) {
    QTest::qWaitFor([&] { return text(form->Browser).contains("args="); }, 30000);
    shown = text(form->Browser);
    form->reject();
  });
  frame_->RepBtn->click();
  EXPECT_TRUE(shown.contains("args=0|from=3|to=17")) << shown.toStdString();

  // "Отмена" of the interval: no report window.
  bool windowShown = false;
  // cxButton2 leaves the interval. The report-window watcher then never fires and polls until the
  // frame goes.
  whenModal<TIntegerIntervalForm>([](TIntegerIntervalForm* interval) { interval->cxButton2->click(); });
  whenModal<TReportForm>([&](TReportForm* form) {
    windowShown = true;
    form->reject();
  });
  frame_->RepBtn->click();
  EXPECT_FALSE(windowShown);
  EXPECT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().texts().join("|").toStdString();
}

TEST_F(ReportFrameServerTest, TemplateNameStaysInsideTheReportsFolder) {
  // Names resolve under reports/, subfolders included. An empty name, and any name that climbs out
  // of the folder, gives an empty path.
  EXPECT_EQ(TReportFrame::ServerTemplatePath("archive.php"), folder.path("reports/archive.php"));
  EXPECT_EQ(TReportFrame::ServerTemplatePath("fonds/list.php"), folder.path("reports/fonds/list.php"));
  for (const QString& name : {"", "../archive.php", "fonds/../../x.php", ".."})
    EXPECT_EQ(TReportFrame::ServerTemplatePath(name), "") << name.toStdString();

  // This group-2 report names a file outside reports/. Its preview shows the error inside the
  // browser and raises no dialog.
  report(2, "Чужой", "../PHP/php.ini", "");
  show(2);
  EXPECT_EQ(test::TestDialogs().shown.size(), 0u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return text(frame_->Browser).contains("Недопустимое имя шаблона отчёта"); }, 30000))
      << text(frame_->Browser).toStdString();
}

TEST_F(ReportFrameServerTest, RemoteServerPageHasTheEncodedQuery) {
  test::LocalHttpServer http;
  ASSERT_TRUE(http.isListening());
  http.Serve("/reports/archive.php", "<html><body>remote report</body></html>");
  // A host:port server makes the report remote, so the frame asks the local HTTP server for a
  // page.
  CurrentCon.Server = QStringLiteral("127.0.0.1:%1").arg(http.serverPort());
  dm->ServerCon.Path = "/srv/db/arch ive.fdb";
  dm->ServerCon.User = "ARCH";
  dm->ServerCon.Password = "p&w=1 #";
  CurIDA = 2;
  show(1);
  ASSERT_FALSE(http.Requests.isEmpty());
  // The basename is the host before the colon joined to the percent-encoded path. In the password,
  // &, =, space and # are encoded so they cannot split the query.
  EXPECT_EQ(http.Requests.first(),
            "/reports/archive.php?basename=127.0.0.1:%2Fsrv%2Fdb%2Farch%20ive.fdb&user=ARCH&passwd=p%26w%3D1%20%23"
            "&preview=1fond=&ida=2");
  EXPECT_TRUE(text(frame_->Browser).contains("remote report"));
}

}  // namespace
}  // namespace kelpo
