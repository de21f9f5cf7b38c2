// The services login against a real Firebird 3 server of the tests (a child process on a
// private port), through the client with the program's own Firebird root.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/db/dberror.h"
#include "platform/db/servicemanager.h"
#include "support/testfirebirdserver.h"

using namespace kelpo::db;
using kelpo::test::TestFirebirdServer;

namespace {

// Firebird's status code for a refused login.
const long kLoginRefused = 335544472;  // isc_login

TEST(ServiceManager, ReadsTheVersionOfTheTestServer) {
  TestFirebirdServer& server = TestFirebirdServer::Shared();
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  // ReadServerVersion logs into the services of the server at this host and port, and returns the
  // server's version text.
  const QString version = ReadServerVersion("127.0.0.1", server.Port(), server.User(), server.Password());
  // The pattern accepts any build of a 3.0 server, so only the last two numbers may vary.
  EXPECT_TRUE(QRegularExpression("^LI-V3\\.0\\.\\d+\\.\\d+ Firebird 3\\.0$").match(version).hasMatch())
      << version.toStdString();
}

TEST(ServiceManager, FailuresArriveAsDbError) {
  TestFirebirdServer& server = TestFirebirdServer::Shared();
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  try {
    // The login happens inside the ServiceManager constructor, so a wrong password throws before
    // any service call.
    ServiceManager manager("127.0.0.1", server.Port(), server.User(), "wrong");
    FAIL() << "a wrong password was accepted";
  } catch (const DbError& e) {
    EXPECT_EQ(e.Code(), kLoginRefused) << e.Message().toStdString();
  }

  TestFirebirdServer stopped;  // prepared, never started: nothing listens on its port
  // A refused connection also arrives as DbError, not as another exception or an empty version.
  EXPECT_THROW(ReadServerVersion("127.0.0.1", stopped.Port(), stopped.User(), stopped.Password()), DbError);
}

TEST(ServiceManager, ReachesAServerOnTheIpv6Loopback) {
  // This server is started on the IPv6 loopback for this test only, and separately from the shared
  // one.
  TestFirebirdServer server("::1");
  ASSERT_TRUE(server.Start()) << server.Error().toStdString();
  // Host wraps the IPv6 address in brackets, so a port can follow it unambiguously.
  EXPECT_EQ(server.Host(), "[::1]");
  EXPECT_TRUE(ReadServerVersion(server.Host(), server.Port(), server.User(), server.Password()).contains("Firebird 3.0"));
}

TEST(TestFirebirdServer, ServesDatabasesOverTcp) {
  TestFirebirdServer& server = TestFirebirdServer::Shared();
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  const QString name = server.DatabaseName(server.Root() + "/tcp.fdb");
  // The name must begin with address, slash, port and colon, the form that sends isql over TCP to
  // this server.
  ASSERT_TRUE(name.startsWith(QString("127.0.0.1/%1:").arg(server.Port()))) << name.toStdString();
  QString out;
  // isql runs quietly with the script as input and its output in out; creating the database over
  // the TCP name and reading back the protocol proves the server accepts TCP attachments.
  EXPECT_TRUE(server.RunIsql(
      {"-q"},
      QString("create database '%1' user SYSDBA password '%2';\n"
              "select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection;\n")
          .arg(name, server.Password())
          .toUtf8(),
      &out))
      << out.toStdString();
  EXPECT_TRUE(out.contains("TCPv4")) << out.toStdString();
}

}  // namespace
