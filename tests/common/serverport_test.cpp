// The port probe of the server check: 127.0.0.1 first, then [::1], the address that answered.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include "common/globprocs.h"
#include "common/vars.h"
#include "support/tempprogramfolder.h"

namespace kelpo {
namespace {

// Both loopback addresses are tried in turn, and the probe must report the form it connected on,
// with IPv6 in brackets.
TEST(IsServerPortOpen, FindsTheListenerOnEitherLoopbackAddress) {
  const struct {
    QHostAddress listen;
    const char* answered;
  } cases[] = {
      {QHostAddress(QHostAddress::LocalHost), "127.0.0.1"},
      {QHostAddress(QHostAddress::LocalHostIPv6), "[::1]"},
  };
  for (const auto& c : cases) {
    test::TempProgramFolder folder;
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(c.listen, 0));
    // Port 0 lets the system pick a free port, and the probe reads its target from the first
    // connection entry, so the chosen port is copied there.
    Connections[0].Port = listener.serverPort();
    QString address;
    EXPECT_TRUE(IsServerPortOpen(&address)) << c.answered;
    EXPECT_EQ(address, c.answered);
    // A pending connection shows the probe dialled this listener and not some other service.
    EXPECT_TRUE(listener.waitForNewConnection(1000)) << "the probe reached the configured port";
  }
}

TEST(IsServerPortOpen, FalseWhenNothingListens) {
  test::TempProgramFolder folder;
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  Connections[0].Port = listener.serverPort();
  // Closing after taking the port leaves a port nothing listens on.
  listener.close();
  QString address = "unchanged";
  EXPECT_FALSE(IsServerPortOpen(&address));
  EXPECT_EQ(address, "unchanged");
  // Port 0 is also reported as closed, and the address argument may be left out.
  Connections[0].Port = 0;
  EXPECT_FALSE(IsServerPortOpen());
}

}  // namespace
}  // namespace kelpo
