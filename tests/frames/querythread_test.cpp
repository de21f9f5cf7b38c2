// Background queries of a content frame: a second connection to BaseDM's database (a server
// database on the tests' Firebird server), the first row handed over on the user-interface
// thread, a frame destroyed during its query, errors, and the idle close.
#include <gtest/gtest.h>

#include <stdexcept>

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <memory>

#include "common/vars.h"
#include "data/basedm.h"
#include "data/qdmod.h"
#include "frames/querythreadu.h"
#include "frames/baseframe.h"
#include "platform/db/dberror.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"
#include "support/testfirebirdserver.h"
#include "support/testpaths.h"

namespace kelpo {
namespace {

using test::TestFirebirdServer;

// What reached the frames; outlives them.
struct Received {
  // Counts hand-overs so the tests can wait until one arrives.
  int calls = 0;
  QStringList values;
  bool onUiThread = false;
};

class ResultFrame : public TBaseFrame {
 public:
  ResultFrame(Received& received) : TBaseFrame(nullptr), received_(received) {}
  // Receives the first row as text and notes whether it arrived on the application's main thread.
  void WriteThreadResults(const QStringList& values) override {
    ++received_.calls;
    received_.values = values;
    received_.onUiThread = QThread::currentThread() == qApp->thread();
  }

 private:
  // Held by reference because each test's Received outlives its frames.
  Received& received_;
};

class QueryThreadTest : public ::testing::Test {
 protected:
  // Every test gets a database with a new UUID name, built from thumbs.sql on the shared server.
  // The main module only gets its name and login; it is not opened.
  void SetUp() override {
    TestFirebirdServer& server = TestFirebirdServer::Shared();
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    QString error;
    const QString name = server.CreateDatabase(
        server.Root() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".fdb",
        test::SourceFolder() + "db/thumbs.sql", &error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    dm.ibase.SetDatabaseName(name);
    dm.ibase.SetUserName(server.User());
    dm.ibase.SetPassword(server.Password());
    // TQDM takes its database name and login from BaseDM, as IdleConnectionClosesAfterSixtyTicks
    // checks.
    BaseDM = &dm;
  }
  // Cleared so that no later code reaches this fixture's destroyed module.
  void TearDown() override { BaseDM = nullptr; }

  test::TempProgramFolder folder;
  TBaseDM dm;
  Received received;
};

TEST_F(QueryThreadTest, FirstRowArrivesOnTheUserInterfaceThread) {
  ResultFrame frame(received);
  frame.StartThread({}, "select 1, 'x' from rdb$database");
  // qWaitFor runs the event loop for up to 30 s, and the hand-over is delivered through that loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.calls > 0; }, 30000));
  EXPECT_EQ(received.values, (QStringList{"1", "x"}));
  EXPECT_TRUE(received.onUiThread);

  // Parameters are bound by name. 41 + 1 gives "42", and the NULL column arrives as an empty
  // string.
  frame.StartThread({{"N", 41}, {"T", "Фонд"}},
                    "select cast(:N as integer) + 1, cast(:T as varchar(10)), cast(null as integer) "
                    "from rdb$database");
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.calls > 1; }, 30000));
  EXPECT_EQ(received.values, (QStringList{"42", "Фонд", ""}));
  EXPECT_FALSE(dm.ibase.Connected()) << "the main connection is not touched";
  // A parameter that the statement does not name makes StartThread throw at once, without showing
  // a dialog.
  EXPECT_THROW(frame.StartThread({{"NOPE", 1}}, "select 1 from rdb$database"), db::DbError);
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

TEST_F(QueryThreadTest, FrameDestroyedDuringALongQuery) {
  {
    ResultFrame frame(received);
    // A four-way cross join of rdb$types keeps the statement running when the frame goes out of
    // scope.
    frame.StartThread({}, "select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d");
    QTest::qWait(300);  // the worker is connected and the statement runs
  }  // breaks the statement off and waits for the worker
  // Waits and then flushes posted events, so any late hand-over would be counted.
  QTest::qWait(100);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(received.calls, 0);
  EXPECT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().texts().join('\n').toStdString();
}

TEST_F(QueryThreadTest, AnErrorIsShownWithoutAHandOver) {
  ResultFrame frame(received);
  frame.StartThread({}, "select X from NO_SUCH_TABLE");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !test::TestDialogs().shown.empty(); }, 30000));
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("NO_SUCH_TABLE")) << test::TestDialogs().shown[0].text.toStdString();
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_EQ(received.calls, 0);
}

// Not only database errors: anything thrown on the worker is shown, and the program goes on.
TEST_F(QueryThreadTest, AnyErrorOnTheWorkerIsShown) {
  // TestHook runs on the worker; throwing a std::runtime_error there covers errors that do not
  // come from the database.
  TQueryThread::TestHook = [] { throw std::runtime_error("worker failed"); };
  ResultFrame frame(received);
  frame.StartThread({}, "select 1 from rdb$database");
  const bool shown = QTest::qWaitFor([&] { return !test::TestDialogs().shown.empty(); }, 30000);
  // Cleared before the assertion, so a failed wait does not leave the hook set for later tests.
  TQueryThread::TestHook = nullptr;
  ASSERT_TRUE(shown);
  EXPECT_EQ(test::TestDialogs().shown[0].text, "worker failed");
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_EQ(received.calls, 0);
}

TEST_F(QueryThreadTest, IdleConnectionClosesAfterSixtyTicks) {
  TQDM qdm(nullptr);
  EXPECT_EQ(qdm.ibase.DatabaseName(), dm.ibase.DatabaseName()) << "the login and database of BaseDM";
  EXPECT_EQ(qdm.ibase.UserName(), dm.ibase.UserName());
  EXPECT_FALSE(qdm.ibase.Connected()) << "creation connects nothing";
  qdm.ibase.Open();
  // A 1 ms interval makes the sixty idle ticks pass quickly.
  qdm.Timer1.setInterval(1);
  // The end of a statement starts the timer, and each tick raises Counter.
  qdm.QueryAfterExecute();
  ASSERT_TRUE(QTest::qWaitFor([&] { return qdm.Counter >= 5; }, 10000));
  qdm.QueryBeforeExecute();  // a new statement: the count starts again
  EXPECT_EQ(qdm.Counter, 0);
  EXPECT_FALSE(qdm.Timer1.isActive());
  qdm.QueryAfterExecute();
  // After sixty idle ticks the connection closes, Counter is reset and the timer stops.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !qdm.ibase.Connected(); }, 10000));
  EXPECT_EQ(qdm.Counter, 0);
  EXPECT_FALSE(qdm.Timer1.isActive());
}

}  // namespace
}  // namespace kelpo
