#pragma once
// A small HTTP server on 127.0.0.1 for the tests: answers GET of a known path with its bytes,
// anything else with 404, and closes each connection after the answer.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelpo::test {

class LocalHttpServer : public QTcpServer {
 public:
  LocalHttpServer() {
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  // Serves body at path ("/a.jpg"); a path ending in ".php" or ".html" as a web page.
  void Serve(const QString& path, const QByteArray& body) { files_[path] = body; }
  // The targets asked for ("/a.jpg?x=1"), in order.
  QStringList Requests;
  QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

 private:
  void answer(QTcpSocket* socket) {
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) return;
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    pending_.remove(socket);
    const QString target = words.size() > 1 ? QString::fromUtf8(words[1]) : QString();
    Requests << target;
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    const auto found = files_.constFind(path);
    const QByteArray body = found == files_.constEnd() ? QByteArray("not found") : *found;
    const QByteArray status = found == files_.constEnd() ? "404 Not Found" : "200 OK";
    const QByteArray type = path.endsWith(".php") || path.endsWith(".html") ? "text/html; charset=utf-8"
                                                                             : "application/octet-stream";
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nContent-Type: " + type + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
  }
  QHash<QString, QByteArray> files_;
  QHash<QTcpSocket*, QByteArray> pending_;
};

}  // namespace kelpo::test
