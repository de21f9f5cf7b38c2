#pragma once
// A real Firebird 3 server for the tests, never the machine's own service: a private root in a
// temporary folder (links to the installed plugins/ and firebird.msg, a copied intl/, its own
// firebird.conf and security database, its own lock folder through FIREBIRD_LOCK), and
// /usr/sbin/firebird in the foreground as a child process on a free port of the loopback
// address. Its databases are reached over TCP only: DatabaseName("<path>").
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kelpo::test {

class TestFirebirdServer {
 public:
  // Prepares the root and the security database with the login SYSDBA / Password() and picks
  // a free port on bindAddress ("127.0.0.1" or "::1"). Does not start the server.
  explicit TestFirebirdServer(const QString& bindAddress = QStringLiteral("127.0.0.1"));
  ~TestFirebirdServer();  // stops the server
  TestFirebirdServer(const TestFirebirdServer&) = delete;
  TestFirebirdServer& operator=(const TestFirebirdServer&) = delete;

  // Starts the server and waits until its port answers. False, with Error(), when it fails.
  bool Start();
  // Ends it: terminate, then kill.
  void Stop();
  bool Running() const { return process_.state() != QProcess::NotRunning; }

  // Empty unless preparing or starting failed.
  QString Error() const { return error_; }
  int Port() const { return port_; }
  QString Root() const { return root_.path(); }
  static QString User() { return QStringLiteral("SYSDBA"); }
  static QString Password() { return QStringLiteral("Srv7test"); }
  // The host as the client names it: "127.0.0.1" or "[::1]".
  QString Host() const;
  // "<host>/<port>:<path>": a database of this server.
  QString DatabaseName(const QString& path) const;

  // Runs isql-fb with this server's environment (FIREBIRD, FIREBIRD_LOCK of the root) on
  // input. True on exit status 0; *output (when given) gets standard output and error.
  bool RunIsql(const QStringList& arguments, const QByteArray& input, QString* output = nullptr) const;

  // Creates the database file path (dialect 3, UTF8, pageSize bytes a page or the engine's
  // default for 0) through this server and runs the SQL script file on it (e.g. db/server.sql
  // of the sources). Returns its server name (DatabaseName(path)); empty, with the reason in
  // *error, when a statement fails.
  QString CreateDatabase(const QString& path, const QString& scriptFile, QString* error = nullptr,
                         int pageSize = 16384) const;

  // The full system's pair, made from db/server.sql and db/thumbs.sql under new names: the
  // server database (its file *serverPath when given) and the thumbnail database. False, with
  // the reason in *error, when either fails.
  bool CreateServerDatabases(QString* serverName, QString* thumbsName, QString* error,
                             QString* serverPath = nullptr) const;

  // One started server for the whole test process (started at first use).
  static TestFirebirdServer& Shared();

 private:
  QProcessEnvironment environment() const;

  QTemporaryDir root_;
  QString bindAddress_;
  int port_ = 0;
  QString error_;
  QProcess process_;
};

}  // namespace kelpo::test
