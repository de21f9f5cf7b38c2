// A batch load in a program of its own, ended by a signal in the middle of a record: the
// stored pages are whole, numbered 1..n in each record, and the end comes with the page in hand.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSpinBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <iostream>

#include "common/vars.h"
#include "data/kelpodmod.h"
#include "images/kelpoimagesframe.h"
#include "images/patternmultiformu.h"
#include "images/stripfixture.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/system/endsignals.h"
#include "support/childrole.h"
#include "support/tempprogramfolder.h"
#include "support/testpaths.h"

namespace kelpo::test {
namespace {

// There are kRecords folders of kPerRecord JPEGs each. The parent sends the signal after
// kPerRecord + 5 = 45 reported pages, which is five pages into the second record.
constexpr int kRecords = 3;
constexpr int kPerRecord = 40;

// Opens the job file of KELPO_BATCH_JOB with a strip on its files and runs the batch load of
// every record from KELPO_BATCH_ROOT, printing "page" for every file handled. An end signal
// ends the program's event loops, as the program's own handler does.
const bool batchRole = RegisterChildRole("batch-until-signal", []() -> int {
  // On the signal the handler exits the event loop with code 0. With SIGTERM the load returns, the
  // block closes and "ended" is printed. SIGKILL cannot be caught, so for that case only the
  // database is checked.
  EndSignalWatcher endSignals([](int) { QCoreApplication::exit(0); });
  TempProgramFolder folder;
  Connections[0].User = QStringLiteral("SYSDBA");
  Connections[0].Password = QStringLiteral("masterkey");
  TKelpoDM dm;
  if (!dm.OpenLocalBase(qEnvironmentVariable("KELPO_BATCH_JOB"))) return 2;
  // The globals point at dm only while the block below runs and are cleared after it, before dm is
  // destroyed.
  KelpoDM = &dm;
  BaseDM = &dm;
  {
    // The window and form live in their own block, so they are destroyed before the globals are
    // cleared and "ended" is printed.
    QWidget window;
    auto* strip = new TKelpoImagesFrame(&window);
    strip->SetDataSet(&dm.Delo, &dm.DSDelo);
    window.show();
    TPatternMultiForm form(&window);
    form.DataSet = &dm.Delo;
    form.Frame = strip;
    form.cxButtonEdit1->setText(qEnvironmentVariable("KELPO_BATCH_ROOT"));
    form.cxSpinEdit1->setValue(1);
    form.cxSpinEdit2->setValue(kRecords);
    // The pattern "[n]" with no zeros makes record r read the folder named r under the root.
    form.cxTextEdit3->setText(QStringLiteral("[n]"));
    // std::endl flushes each line, so the parent counts pages while they are being handled, not
    // when the child ends.
    QObject::connect(&form, &TPatternMultiForm::FileProcessed, [](const QString&) { std::cout << "page" << std::endl; });
    form.show();
    // Returns when the load finishes or when the signal handler exits the loop.
    form.cxButton1Click();
  }
  KelpoDM = nullptr;
  BaseDM = nullptr;
  std::cout << "ended" << std::endl;
  return 0;
});

struct StoredPage {
  QString record;
  int nom;
  QByteArray bytes;
  int size;
};

// Opens the job file anew once the child has ended. Rows are ordered by DNOM and then NOM, so the
// caller can check the numbering within each record in one pass.
std::vector<StoredPage> StoredPages(const QString& job) {
  db::Database database;
  database.SetDatabaseName(job);
  database.SetUserName(QStringLiteral("SYSDBA"));
  database.SetPassword(QStringLiteral("masterkey"));
  database.Open();
  std::vector<StoredPage> pages;
  db::Transaction tr(database, db::Transaction::ReadOptions());
  db::Query q(database, &tr);
  q.SetSQL(QStringLiteral("select k.DNOM, i.NOM, i.ORIGINAL_IMAGE, i.FILESIZE from IMAGES i join KATALOG k on "
                          "k.GUID = i.GUID_REC order by k.DNOM, i.NOM"));
  for (q.ExecQuery(); !q.Eof(); q.Next())
    pages.push_back({q.Fields(0).AsString(), q.Fields(1).AsInteger(), q.Fields(2).AsBytes(), q.Fields(3).AsInteger()});
  q.Close();
  return pages;
}

TEST(BatchLoadEnd, ASignalInTheMiddleLeavesWholePagesNumberedWithoutGaps) {
  QTemporaryDir root;
  std::vector<QByteArray> scans;  // distinct bytes per page, so that a page is checked against its own file
  for (int r = 1; r <= kRecords; ++r) {
    ASSERT_TRUE(QDir(root.path()).mkpath(QString::number(r)));
    for (int i = 0; i < kPerRecord; ++i) {
      // The width and colour depend on r and i, so every file differs. The file for record r,
      // index i sits at scans[(r - 1) * kPerRecord + i].
      const QByteArray bytes = JpegOf(1200 + i, 1600, QColor(r * 40, i * 5, 90));
      QFile f(root.filePath(QString("%1/p%2.jpg").arg(r).arg(i, 2, 10, QLatin1Char('0'))));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
      scans.push_back(bytes);
    }
  }
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGKILL, "SIGKILL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir jobDir;
    const QString job = jobDir.filePath("job.fdb");
    // Each case gets a fresh copy of the template, so rows from the first case cannot reach the
    // second.
    ASSERT_TRUE(QFile::copy(BuiltProgramFolder() + "Templates/kelpo10.fdb", job));
    // Write permission is added so the database can be opened for writing whatever mode the copy
    // got.
    QFile::setPermissions(job, QFile::permissions(job) | QFile::WriteOwner);
    {
      db::Database database;
      database.SetDatabaseName(job);
      database.SetUserName("SYSDBA");
      database.SetPassword("masterkey");
      database.Open();
      // These file records are numbered 1 to kRecords, matching the folder names.
      for (int r = 1; r <= kRecords; ++r)
        database.Execute(QString("insert into KATALOG (GUID, KTYPE, DNOM) values (gen_uuid(), -1, %1)").arg(r));
    }
    QProcessEnvironment env;
    env.insert("KELPO_BATCH_JOB", job);
    env.insert("KELPO_BATCH_ROOT", root.path());
    QProcess child;
    StartChildRole(child, "batch-until-signal", env);
    ASSERT_TRUE(child.waitForStarted(10000));
    // Into the second record.
    int handled = 0;
    QElapsedTimer waited;
    waited.start();
    // Reads stdout for up to two minutes, counting each line that starts with "page".
    while (handled < kPerRecord + 5 && waited.elapsed() < 120000) {
      child.waitForReadyRead(1000);
      while (child.canReadLine()) handled += child.readLine().startsWith("page");
    }
    // If the wait times out, the child's stderr is shown.
    ASSERT_GE(handled, kPerRecord + 5) << child.readAllStandardError().toStdString();
    QElapsedTimer ending;
    ending.start();
    ::kill(pid_t(child.processId()), c.signal);
    ASSERT_TRUE(child.waitForFinished(30000));
    if (c.signal == SIGTERM) {
      // The orderly end must come within two seconds of the signal.
      EXPECT_LE(ending.elapsed(), 2000);
      EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(child.exitCode(), 0);
      EXPECT_TRUE(child.readAllStandardOutput().contains("ended"));
    }

    const std::vector<StoredPage> pages = StoredPages(job);
    EXPECT_GE(pages.size(), std::size_t(kPerRecord + 5));
    // Fewer than all 120 pages shows that the signal stopped the run.
    EXPECT_LT(pages.size(), std::size_t(kRecords * kPerRecord)) << "the run went on after the signal";
    std::map<QString, int> last;
    for (const StoredPage& p : pages) {
      // last counts the rows seen so far for each record, so the expected NOM runs 1, 2, 3 and so
      // on. A gap or a repeated number fails here.
      const int nom = ++last[p.record];
      ASSERT_EQ(p.nom, nom) << "record " << p.record.toStdString() << ": no gap";
      // For example, record "2" with nom 6 reads scans[1 * 40 + 5] = scans[45], the bytes written
      // to 2/p05.jpg.
      const QByteArray& file = scans[(p.record.toInt() - 1) * kPerRecord + nom - 1];
      EXPECT_EQ(p.size, file.size());
      // A whole page has exactly the bytes of its own file.
      EXPECT_TRUE(p.bytes == file) << "record " << p.record.toStdString() << " page " << nom << " is whole";
    }
  }
}

}  // namespace
}  // namespace kelpo::test
