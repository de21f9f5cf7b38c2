#pragma once
// A connection to one database file (an attachment of the embedded engine, or of a server
// through the remote provider), in place of the form designer's database component.
// One thread at a time: a Database with its transactions, queries and datasets is used by one
// thread (the user-interface thread; a background query's connection by its worker). The
// lost-connection restore needs that thread's event loop.
//
// Transactions, queries and datasets made on a Database register themselves with it; closing
// the connection closes its datasets and ends its transactions (rolled back: every change of
// this program is committed when it is made). Destroy them before the Database or not: a
// Database that goes first leaves them detached, and any later use throws DbError.
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/db/dberror.h"
#include "platform/db/fbclient.h"
#include "platform/db/fileclaim.h"

namespace Firebird {
class IAttachment;
}

namespace kelpo::db {

class Dataset;
class Transaction;
class TextCodec;

// Something that holds engine handles on a Database's attachment.
class DatabaseClient {
 public:
  virtual ~DatabaseClient() = default;
  // The attachment is gone or going (close, lost connection): forget every handle. No throw.
  virtual void ReleaseHandles() noexcept = 0;
  // The Database is being destroyed: forget it.
  virtual void DatabaseDestroyed() noexcept = 0;
};

class Database {
 public:
  enum class LostConnectAction { Fail, WaitRestore };
  // Called when an operation finds the connection broken, before that operation's error goes
  // on to its caller. WaitRestore keeps trying to attach again every RestoreInterval ms.
  using LostConnectHandler = std::function<LostConnectAction(Database&, const DbError&)>;
  using RestoredHandler = std::function<void(Database&)>;

  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // A plain file path: the engine runs inside the process. A server's name
  // ("host/port:path", "[::1]/port:path", "host:path") goes through the client's remote
  // provider to that server.
  void SetDatabaseName(const QString& path) { path_ = path; }
  static bool IsServerName(const QString& name);
  QString DatabaseName() const { return path_; }
  void SetUserName(const QString& user) { user_ = user; }
  QString UserName() const { return user_; }
  void SetPassword(const QString& password) { password_ = password; }
  QString Password() const { return password_; }
  void SetRoleName(const QString& role) { role_ = role; }
  QString RoleName() const { return role_; }
  // "UTF8" (the default) or "WIN1251"; takes effect at the next Open.
  void SetCharSet(const QString& charSet);
  QString CharSet() const { return charSet_; }
  void SetSqlDialect(int dialect) { dialect_ = dialect; }
  int SqlDialect() const { return dialect_; }
  // Changes the file's forced writes (each page written through to the disk) at the next
  // Open: 0 off, 1 on, -1 (the default) leaves the file's setting. The change stays with the
  // file; it needs the rights of the file's owner.
  void SetForcedWrites(int mode) { forcedWrites_ = mode; }
  // Database-level triggers (on connect, on transaction, on DDL) do not fire on this
  // attachment from the next Open. The engine allows it to SYSDBA and the file's owner only.
  void SetNoDbTriggers(bool on) { noDbTriggers_ = on; }
  // Attaches as `like` does: the same file, login, character set and database-trigger setting
  // (a worker's own connection to the job file).
  void SetUpLike(const Database& like);
  bool NoDbTriggers() const { return noDbTriggers_; }

  // Attaches; throws DbError with the engine's reason (no database, older on-disk format,
  // file locked by another engine), FileClaimRefused when another OS user has the file open
  // (a plain path is claimed for this user first, fileclaim.h). Open on an open connection
  // does nothing.
  void Open();
  // Closes every dataset, rolls back every active transaction and detaches. Never throws.
  void Close() noexcept;
  bool Connected() const { return attachment_ != nullptr; }
  // Breaks off the statement running on this connection (it fails with an error in its own
  // thread). The one call that another thread may make; does nothing when not connected.
  void CancelOperation() noexcept;

  // Creates the file DatabaseName (it must not exist) with the given default character set
  // and stays attached to it.
  void CreateDatabase(const QString& defaultCharSet = QStringLiteral("UTF8"), int pageSize = 8192);

  // Runs one statement without parameters (DDL too) in a transaction of its own and commits it.
  void Execute(const QString& sql);

  // Transactions used by queries and datasets that are given none.
  void SetDefaultTransaction(Transaction* t) { defaultTransaction_ = t; }
  Transaction* DefaultTransaction() const { return defaultTransaction_; }
  void SetDefaultUpdateTransaction(Transaction* t) { defaultUpdateTransaction_ = t; }
  Transaction* DefaultUpdateTransaction() const { return defaultUpdateTransaction_; }

  void CloseDataSets() noexcept;
  std::vector<Dataset*> DataSets() const;

  // A row about to be written over was changed by another user since it was read (rowcheck.h).
  enum class ChangedRowChoice { Overwrite, TakeStored };
  using ChangedRowHandler = std::function<ChangedRowChoice(Database&)>;
  void SetOnRowChanged(ChangedRowHandler handler) { onRowChanged_ = std::move(handler); }
  // The handler's choice; without a handler throws RowChangedError (nothing is written).
  ChangedRowChoice RowChanged();

  void SetOnLostConnect(LostConnectHandler handler) { onLost_ = std::move(handler); }
  void SetOnAfterRestoreConnect(RestoredHandler handler) { onRestored_ = std::move(handler); }
  void SetRestoreInterval(int ms) { restoreInterval_ = ms; }
  int RestoreInterval() const { return restoreInterval_; }
  // Waiting for the connection to come back after a WaitRestore answer.
  bool WaitingForRestore() const;
  // One attempt to attach again with the same parameters; true when connected now.
  bool RestoreConnect();

  // The text encoding of the open connection.
  const TextCodec& Codec() const;

  // For the layer's own classes. -------------------------------------------------------------
  // The attachment; throws DbError when not connected.
  Firebird::IAttachment* Attachment() const;
  // Grows with every attach: statements prepared under another value must be prepared again.
  quint64 Generation() const { return generation_; }
  void AddClient(DatabaseClient* c);
  void RemoveClient(DatabaseClient* c);
  void AddDataSet(Dataset* d);
  void RemoveDataSet(Dataset* d);
  // Runs f (a call into the engine); a broken connection is noticed and reported on the way out.
  template <typename F>
  auto Guard(F&& f) -> decltype(f()) {
    try {
      return fb::Call(std::forward<F>(f));
    } catch (const DbError& e) {
      if (e.IsConnectionLost()) ConnectionLost(e);
      throw;
    }
  }

 private:
  void Attach(bool create, const QString& defaultCharSet, int pageSize);
  void DropAttachment() noexcept;
  void ConnectionLost(const DbError& e);

  QString path_, user_ = QStringLiteral("SYSDBA"), password_, role_, charSet_ = QStringLiteral("UTF8");
  int dialect_ = 3;
  int forcedWrites_ = -1;
  bool noDbTriggers_ = false;
  Firebird::IAttachment* attachment_ = nullptr;
  FileClaim claim_;  // a plain path's, while attached
  std::mutex cancelMutex_;  // attaching and detaching against CancelOperation from another thread
  quint64 generation_ = 0;
  std::unique_ptr<TextCodec> codec_;
  Transaction* defaultTransaction_ = nullptr;
  Transaction* defaultUpdateTransaction_ = nullptr;
  std::vector<DatabaseClient*> clients_;
  std::vector<Dataset*> datasets_;
  LostConnectHandler onLost_;
  ChangedRowHandler onRowChanged_;
  RestoredHandler onRestored_;
  int restoreInterval_ = 1000;
  struct Restorer;
  std::unique_ptr<Restorer> restorer_;
  bool handlingLoss_ = false;
};

}  // namespace kelpo::db
