/*
 * Builds a private Firebird root, runs the server as a child process, and creates databases
 * through it. The constructor prepares the root, writes firebird.conf with the chosen port and
 * address, and creates the security database with isql-fb. Start then launches the server and
 * polls its port. Every tool sees the same root and lock folder through environment(), and a
 * failure while preparing sets error_, which makes Start refuse to run.
 */
#include "support/testfirebirdserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUuid>

#include "support/testpaths.h"

namespace kelpo::test {
namespace {

const QString kEngineFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString kServerProgram = QStringLiteral("/usr/sbin/firebird");

// Listening on port 0 lets the system pick a free port; the probe closes when it goes out of
// scope, which leaves that number for the server. A result of 0 means nothing could be bound.
int freePort(const QHostAddress& address) {
  QTcpServer probe;
  if (!probe.listen(address, 0)) return 0;
  return probe.serverPort();
}

bool portAnswers(const QHostAddress& address, int port) {
  QTcpSocket socket;
  socket.connectToHost(address, quint16(port));
  // Each attempt waits only 200 ms because Start calls this over and over in its loop.
  const bool answered = socket.waitForConnected(200);
  socket.abort();
  return answered;
}

}  // namespace

TestFirebirdServer::TestFirebirdServer(const QString& bindAddress) : bindAddress_(bindAddress) {
  const QString root = root_.path();
  const QHostAddress address(bindAddress_);
  port_ = freePort(address);
  // Without a root or a port nothing else can work, so preparation stops here with error_ set, and
  // Start will then refuse.
  if (!root_.isValid() || port_ == 0) {
    error_ = QStringLiteral("no temporary folder or no free port on ") + bindAddress_;
    return;
  }
  QDir dir(root);
  dir.mkpath(QStringLiteral("lock"));
  dir.mkpath(QStringLiteral("intl"));
  QFile::link(kEngineFolder + QStringLiteral("/plugins"), root + QStringLiteral("/plugins"));
  QFile::link(kEngineFolder + QStringLiteral("/firebird.msg"), root + QStringLiteral("/firebird.msg"));
  // The engine refuses a linked character-set module.
  for (const char* name : {"libfbintl.so", "fbintl.conf"})
    QFile::copy(kEngineFolder + QStringLiteral("/intl/") + QLatin1String(name), root + QStringLiteral("/intl/") + QLatin1String(name));

  QFile conf(root + QStringLiteral("/firebird.conf"));
  if (!conf.open(QIODevice::WriteOnly)) {
    error_ = QStringLiteral("cannot write ") + conf.fileName();
    return;
  }
  // The server is pointed at this root's security database and at port_ on bindAddress_, so the
  // installed service's files and port are left alone.
  conf.write(QStringLiteral("ServerMode = Super\n"
                            "RemoteServicePort = %1\n"
                            "RemoteBindAddress = %2\n"
                            "SecurityDatabase = %3/security3.fdb\n")
                 .arg(port_)
                 .arg(bindAddress_, root)
                 .toUtf8());
  conf.close();

  QString output;
  // The database path has no host, so isql-fb opens the file directly, since the server is not
  // running yet. Creating SYSDBA here sets the login that every later connection uses.
  if (!RunIsql({QStringLiteral("-q")},
               QStringLiteral("create database '%1/security3.fdb' user SYSDBA;\n"
                              "create user SYSDBA password '%2' using plugin Srp;\n"
                              "commit;\n")
                   .arg(root, Password())
                   .toUtf8(),
               &output))
    error_ = QStringLiteral("security database: ") + output;
}

TestFirebirdServer::~TestFirebirdServer() { Stop(); }

QProcessEnvironment TestFirebirdServer::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FIREBIRD"), root_.path());
  env.insert(QStringLiteral("FIREBIRD_LOCK"), root_.path() + QStringLiteral("/lock"));
  return env;
}

bool TestFirebirdServer::RunIsql(const QStringList& arguments, const QByteArray& input, QString* output) const {
  QProcess isql;
  isql.setProcessEnvironment(environment());
  isql.setProcessChannelMode(QProcess::MergedChannels);
  isql.start(QStringLiteral("isql-fb"), arguments);
  if (!isql.waitForStarted()) {
    if (output) *output = QStringLiteral("isql-fb: ") + isql.errorString();
    return false;
  }
  isql.write(input);
  // Closing the input lets isql-fb see end of file and exit after the last statement.
  isql.closeWriteChannel();
  isql.waitForFinished(60000);
  if (output) *output = QString::fromLocal8Bit(isql.readAll());
  return isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0;
}

bool TestFirebirdServer::CreateServerDatabases(QString* serverName, QString* thumbsName, QString* error,
                                               QString* serverPath) const {
  // A new UUID stem keeps the databases of different tests in the same root apart.
  const QString stem = Root() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  if (serverPath) *serverPath = stem + "-server.fdb";
  // As the scripts' headers say: the default page size.
  *serverName = CreateDatabase(stem + "-server.fdb", SourceFolder() + "db/server.sql", error, 0);
  if (serverName->isEmpty()) return false;
  *thumbsName = CreateDatabase(stem + "-thumbs.fdb", SourceFolder() + "db/thumbs.sql", error, 0);
  return !thumbsName->isEmpty();
}

QString TestFirebirdServer::CreateDatabase(const QString& path, const QString& scriptFile, QString* error,
                                           int pageSize) const {
  QFile script(scriptFile);
  if (!script.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read ") + scriptFile;
    return {};
  }
  const QString name = DatabaseName(path);
  // For example, pageSize 16384 adds " page_size 16384", while 0 adds nothing and leaves the
  // engine's default.
  const QString pageClause = pageSize > 0 ? QStringLiteral(" page_size %1").arg(pageSize) : QString();
  const QByteArray input = QStringLiteral("create database '%1' user '%2' password '%3'%4 "
                                          "default character set UTF8;\n")
                               .arg(name, User(), Password(), pageClause)
                               .toUtf8() +
                           script.readAll();
  QString output;
  // -b makes isql-fb stop at the first failing statement and exit with a nonzero code, so a broken
  // script is reported as a failure.
  if (!RunIsql({QStringLiteral("-q"), QStringLiteral("-b")}, input, &output)) {
    if (error) *error = output;
    return {};
  }
  return name;
}

bool TestFirebirdServer::Start() {
  if (!error_.isEmpty()) return false;
  // A second call returns at once, which lets Shared call Start on every use.
  if (Running()) return true;
  process_.setProcessEnvironment(environment());
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(kServerProgram, {});
  if (!process_.waitForStarted()) {
    error_ = kServerProgram + QStringLiteral(": ") + process_.errorString();
    return false;
  }
  const QHostAddress address(bindAddress_);
  QDeadlineTimer deadline(20000);
  // Polls every 20 ms until the port accepts a connection. It gives up after 20 s, or as soon as
  // the process ends, and puts the server's merged output into error_.
  while (!portAnswers(address, port_)) {
    if (process_.state() == QProcess::NotRunning || deadline.hasExpired()) {
      error_ = QStringLiteral("the server did not answer on port ") + QString::number(port_) + QLatin1Char('\n') +
               QString::fromLocal8Bit(process_.readAll());
      Stop();
      return false;
    }
    QThread::msleep(20);
  }
  return true;
}

void TestFirebirdServer::Stop() {
  if (!Running()) return;
  // It normally ends within 0.1 s; now and then its shutdown hangs for good (also when told
  // again), and its files are thrown away with the root anyway.
  process_.terminate();
  if (!process_.waitForFinished(2000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

QString TestFirebirdServer::Host() const {
  // An address with colons, such as "::1", is bracketed as "[::1]" so that its colons are not read
  // as the one before the path.
  return bindAddress_.contains(QLatin1Char(':')) ? QLatin1Char('[') + bindAddress_ + QLatin1Char(']') : bindAddress_;
}

QString TestFirebirdServer::DatabaseName(const QString& path) const {
  return Host() + QLatin1Char('/') + QString::number(port_) + QLatin1Char(':') + path;
}

TestFirebirdServer& TestFirebirdServer::Shared() {
  // Ended with the application object, while its process machinery still stands.
  static TestFirebirdServer* server = [] {
    auto* s = new TestFirebirdServer;
    // The post routine deletes the server when the application object ends, and the destructor
    // stops the child process.
    qAddPostRoutine([] { delete server; });
    return s;
  }();
  // Called on each use, so a server that has ended is started again; a failed start leaves Error()
  // set for the caller to check.
  server->Start();
  return *server;
}

}  // namespace kelpo::test
