// The port probe of the local database server check (declared in globprocs.h).
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include "common/globprocs.h"
#include "common/vars.h"

namespace kelpo {

bool IsServerPortOpen(QString* address) {
  const int port = Connections[0].Port;
  if (port <= 0 || port > 65535) return false;
  // Debian's server binds "localhost", which the stock hosts file gives as [::1] only.
  const std::pair<QHostAddress, QString> candidates[] = {
      {QHostAddress(QHostAddress::LocalHost), QStringLiteral("127.0.0.1")},
      {QHostAddress(QHostAddress::LocalHostIPv6), QStringLiteral("[::1]")},
  };
  QDeadlineTimer deadline(3000);
  for (const auto& [host, name] : candidates) {
    const int left = int(deadline.remainingTime());
    if (left <= 0) break;
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    if (socket.waitForConnected(left)) {
      socket.abort();
      if (address) *address = name;
      return true;
    }
    socket.abort();
  }
  return false;
}

}  // namespace kelpo
