// Connections by a server's name go through the remote provider to the tests' Firebird server;
// a plain path stays embedded. A connection works on a thread of its own.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testfirebirdserver.h"

using namespace kelpo::db;
using kelpo::test::TestFirebirdServer;

namespace {

// Firebird's status code for a refused login, compared against DbError::Code.
const long kLoginRefused = 335544472;  // isc_login

// IsServerName decides from the text alone: a host name or address, including a bracketed IPv6 one
// with a /port, followed by a colon marks a server, while absolute, relative and bare file paths
// do not.
TEST(RemoteDatabase, ServerNamesAreToldFromPaths) {
  const struct {
    const char* name;
    bool server;
  } cases[] = {
      {"127.0.0.1/3051:/srv/archive.fdb", true}, {"[::1]/3051:/srv/archive.fdb", true},
      {"archive-host:/srv/a.fdb", true},         {"/home/user/Фонд 1.fdb", false},
      {"relative/dir/a.fdb", false},             {"a.fdb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Database::IsServerName(c.name), c.server) << c.name;
}

// The protocol of the current attachment: "TCPv4" over the network, NULL when embedded.
QString protocol(Database& db) {
  // protocol starts its own read transaction, so it works on any open Database whatever that
  // Database's defaults are.
  Transaction tr(db, Transaction::ReadOptions());
  Query q(db, &tr);
  q.SetSQL("select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection");
  q.ExecQuery();
  // The remote protocol is null for an embedded attachment, reported as the text "NULL"; otherwise
  // the value is trimmed of padding.
  return q.Fields(0).IsNull() ? QString("NULL") : q.Fields(0).AsString().trimmed();
}

TEST(RemoteDatabase, ServerNameGoesOverTcpAndChecksThePassword) {
  TestFirebirdServer& server = TestFirebirdServer::Shared();
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  // DatabaseName puts the server's address and port in front of the path, which is what sends the
  // connection over TCP.
  const QString name = server.DatabaseName(server.Root() + "/remote.fdb");

  Database db;
  db.SetDatabaseName(name);
  db.SetUserName(server.User());
  db.SetPassword(server.Password());
  // CreateDatabase leaves db attached, so protocol can run on it straight away.
  db.CreateDatabase();
  EXPECT_EQ(protocol(db), "TCPv4");
  db.Close();

  // After Close, the same Database reopens with a wrong password and the server refuses it with
  // isc_login.
  db.SetPassword("wrong");
  try {
    db.Open();
    FAIL() << "the server took a wrong password";
  } catch (const DbError& e) {
    EXPECT_EQ(e.Code(), kLoginRefused) << e.Message().toStdString();
  }

  // A plain local path with no host part stays embedded, and protocol reports "NULL".
  QTemporaryDir dir;
  Database local;
  local.SetDatabaseName(dir.filePath("local.fdb"));
  local.SetUserName("SYSDBA");
  local.CreateDatabase();
  EXPECT_EQ(protocol(local), "NULL");
}

// The database is created in its own scope, so that creating connection is closed before the two
// threads attach.
TEST(RemoteDatabase, AConnectionWorksOnAThreadOfItsOwn) {
  TestFirebirdServer& server = TestFirebirdServer::Shared();
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  const QString name = server.DatabaseName(server.Root() + "/threads.fdb");
  {
    Database db;
    db.SetDatabaseName(name);
    db.SetUserName(server.User());
    db.SetPassword(server.Password());
    db.CreateDatabase();
  }
  // Each thread meets its own error while the other works: the texts never cross.
  auto work = [&](const QString& table, QString* error, QString* value) {
    // Each call opens its own Database. In twenty rounds it queries a missing table, keeps that
    // error, and then a valid query on the same connection must still succeed.
    try {
      Database db;
      db.SetDatabaseName(name);
      db.SetUserName(server.User());
      db.SetPassword(server.Password());
      db.Open();
      for (int i = 0; i < 20; ++i) {
        Transaction tr(db, Transaction::ReadOptions());
        Query q(db, &tr);
        q.SetSQL("select count(*) from " + table);
        try {
          q.ExecQuery();
        } catch (const DbError& e) {
          *error = e.Message();
        }
        q.SetSQL("select 'ok' from rdb$database");
        q.ExecQuery();
        *value = q.Fields(0).AsString();
      }
    } catch (const DbError& e) {
      *value = "failed: " + e.Message();
    }
  };
  QString errorA, valueA, errorB, valueB;
  // One worker thread runs alongside the main thread, each on a different missing table.
  std::thread worker(work, QString("MISSING_A"), &errorA, &valueA);
  work("MISSING_B", &errorB, &valueB);
  worker.join();
  EXPECT_EQ(valueA, "ok");
  EXPECT_EQ(valueB, "ok");
  // Each error must name only its own table, so one connection's error text never shows up in the
  // other thread.
  EXPECT_TRUE(errorA.contains("MISSING_A") && !errorA.contains("MISSING_B")) << errorA.toStdString();
  EXPECT_TRUE(errorB.contains("MISSING_B") && !errorB.contains("MISSING_A")) << errorB.toStdString();
}

}  // namespace
