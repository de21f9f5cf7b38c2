// The read-ahead of the batch load: pages come in order whatever finishes first, and the
// preparing threads stay within their memory budget.
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include "images/batchrun.h"
#include "images/pagepipeline.h"
#include "images/pagestorer.h"
#include "images/stripfixture.h"
#include "platform/db/database.h"

namespace kelpo::test {
namespace {

constexpr qint64 kMb = qint64(1) << 20;

QStringList Files(const QTemporaryDir& dir, int count) {
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    const QString path = dir.filePath(QString("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(JpegOf(40 + i, 20));
    paths << path;
  }
  return paths;
}

TEST(PagePipeline, PagesComeInOrderAndTheReservationsStayWithinTheBudgetAndOneFile) {
  QTemporaryDir dir;
  const QStringList paths = Files(dir, 24);
  const struct {
    qint64 cost, budget;
  } cases[] = {{40 * kMb, 100 * kMb}, {500 * kMb, 100 * kMb}, {kMb, 768 * kMb}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    TPagePipeline pipeline(4, c.budget, [&](const QString&) { return c.cost; });
    for (const QString& p : paths) pipeline.Append(p);
    pipeline.Finish();
    for (int i = 0; i < paths.size(); ++i) {
      std::optional<TPreparedPage> page = pipeline.Take(i);
      ASSERT_TRUE(page.has_value());
      EXPECT_EQ(page->Path, paths[i]);
      EXPECT_EQ(page->State, TPreparedPage::TState::Ready);
      EXPECT_EQ(page->Width, 40 + i);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a storing consumer is slower
      pipeline.Done(i);
    }
    EXPECT_FALSE(pipeline.Take(int(paths.size())).has_value());
    // One file over the budget at most; a file above the whole budget is prepared alone.
    EXPECT_LE(pipeline.PeakReserved(), c.budget + c.cost);
    if (c.cost > c.budget) EXPECT_LT(pipeline.PeakReserved(), 2 * c.cost);
  }
}

TEST(PagePipeline, StopEndsTheWaitOfTheConsumerAndTheWorkers) {
  QTemporaryDir dir;
  const QStringList paths = Files(dir, 3);
  TPagePipeline pipeline(2);
  pipeline.Append(paths[0]);
  ASSERT_TRUE(pipeline.Take(0).has_value());
  std::atomic<bool> returned = false;
  std::thread consumer([&] {
    EXPECT_FALSE(pipeline.Take(1).has_value());  // never appended: waits until the stop
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned);
  pipeline.Stop();
  consumer.join();
  EXPECT_TRUE(returned);
}

// A job file that cannot be attached fails at once, before anyone had time to listen: the
// storer waits for Start, and a batch run connects before it starts, so it ends with the cause.
TEST(PageStorer, AFailureToAttachAtOnceReachesTheReceiversAndEndsTheRun) {
  QTemporaryDir dir;
  db::Database db;
  db.SetDatabaseName(dir.filePath("gone.fdb"));
  db.SetUserName("SYSDBA");
  db.SetPassword("masterkey");
  {
    TPageStorer storer(db);
    QTest::qWait(300);  // receivers that connect late
    QSignalSpy failed(&storer, &TPageStorer::Failed);
    QSignalSpy finished(&storer, &TPageStorer::Finished);
    storer.Start();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
    EXPECT_EQ(failed.count(), 1);
  }
  ASSERT_TRUE(QDir(dir.path()).mkpath("1"));
  QFile page(dir.filePath("1/a.jpg"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write(JpegOf(40, 20));
  page.close();
  TBatchRun::TSettings settings;
  settings.Root = dir.path();
  settings.Pattern = "[n]";
  settings.From = settings.To = 1;
  TBatchRun run(db, {TBatchRecord{Key(1), 1, "1"}}, settings);
  run.Exec();
  EXPECT_TRUE(run.Failure().startsWith(QStringLiteral("Ошибка подключения к базе: "))) << run.Failure().toStdString();
}

}  // namespace
}  // namespace kelpo::test
