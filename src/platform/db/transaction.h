#pragma once
// A transaction on a Database with explicit parameters. It starts on demand (the first
// statement that needs it) and rolls back in its destructor unless it was committed.
#include <vector>

#include "platform/db/database.h"

namespace Firebird {
class ITransaction;
}

namespace kelpo::db {

class Transaction;

// A cursor open in a transaction: told before the transaction ends so that it can finish.
class TransactionClient {
 public:
  virtual ~TransactionClient() = default;
  virtual void TransactionEnding(Transaction& t) noexcept = 0;
  // The transaction object is being destroyed: forget it.
  virtual void TransactionDestroyed(Transaction& t) noexcept = 0;
};

class Transaction : public DatabaseClient {
 public:
  enum class Isolation { ReadCommitted, Snapshot };
  struct Options {
    bool readOnly = false;
    Isolation isolation = Isolation::ReadCommitted;
    bool recordVersion = true;  // read committed: read the last committed version
    bool wait = false;          // false: a lock conflict is an error at once
  };
  // "read", "nowait", "rec_version", "read_committed".
  static Options ReadOptions() { return Options{true, Isolation::ReadCommitted, true, false}; }
  // "write", "nowait", "rec_version", "read_committed".
  static Options WriteOptions() { return Options{false, Isolation::ReadCommitted, true, false}; }

  Transaction(Database& db, const Options& options);
  ~Transaction() override;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  const Options& GetOptions() const { return options_; }
  void SetOptions(const Options& options) { options_ = options; }  // for the next start
  Database* GetDatabase() const { return db_; }

  bool Active() const { return handle_ != nullptr; }
  void Start();
  void StartIfNeeded() { if (!handle_) Start(); }
  // Open cursors in this transaction fetch their remaining rows first, so no list loses rows.
  void Commit();
  void Rollback() noexcept;
  // The running transaction, started when needed.
  Firebird::ITransaction* Handle();

  void AddClient(TransactionClient* c);
  void RemoveClient(TransactionClient* c);

  void ReleaseHandles() noexcept override;
  void DatabaseDestroyed() noexcept override;

 private:
  void NotifyEnding() noexcept;

  Database* db_;
  Options options_;
  Firebird::ITransaction* handle_ = nullptr;
  std::vector<TransactionClient*> clients_;
};

}  // namespace kelpo::db
