#pragma once
// The base of the program's data modules: one connection with a read and a write transaction,
// the general queries, new record keys, the two refreshes the content frames use after a
// change, the lost-connection questions and the FILES tree datasets.
//
// User-interface thread only. The module reaches the main frame only through TDataModuleHost
// and the wait window through AppWaitSplash(), so it runs without windows.
#include <QString>
#include <functional>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kelpo {

class TDataModuleHost;

class TBaseDM {
 public:
  TBaseDM();
  virtual ~TBaseDM();
  TBaseDM(const TBaseDM&) = delete;
  TBaseDM& operator=(const TBaseDM&) = delete;

  // Declared in this order so that datasets and queries go before their transactions and
  // those before the connection.
  db::Database ibase;
  db::Transaction ReadTrans;
  db::Transaction WriteTrans;
  db::Query Query;      // general reading query
  db::Query WQuery;     // general writing query, commits after each statement
  db::Query GuidQuery;  // new record keys
  db::Dataset BFiles;
  db::Dataset DirList;
  db::Dataset FileList;
  db::DataSource DSDirList;
  db::DataSource DSFileList;

  // A new record key from the engine as 36-character text. Errors pass to the caller.
  QString GetGuid();
  // Re-reads an open dataset that another screen may have changed, keeping its current record
  // (by GUID), unless the frame on screen has just saved it; then tells the host.
  void SilentRefresh(db::Dataset* DS);
  // Closes and reopens DS under the wait window; it stands on its first record afterwards. A
  // closed dataset is opened when its connection is open, so that a list whose opening failed
  // can be brought back. Errors pass to the caller with the wait window stopped.
  void HardRefresh(db::Dataset* DS);
  // Makes DS unable to write and marks it with Tag 1.
  static void SetReadOnlyDataSet(db::Dataset* DS);

  // Not owned; nullptr: no main frame.
  void SetHost(TDataModuleHost* host) { host_ = host; }
  TDataModuleHost* Host() const { return host_; }

  // Ends the process at once (the user chose to close after losing the connection). Tests
  // replace it; the default exits with code 0 without running anything further.
  std::function<void()> TerminateProcess;

  // Handlers.
  db::Database::LostConnectAction ibaseLostConnect(db::Database& Database, const db::DbError& E);
  void ibaseAfterRestoreConnect(db::Database& Database);
  void DirListAfterInsert(db::Dataset& DataSet);
  void FileListAfterInsert(db::Dataset& DataSet);

 protected:
  // A transaction's settings as the modules give them.
  static void SetupTransactions(db::Database& database, db::Transaction& read, db::Transaction& write);

 private:
  int NextFileId();

  TDataModuleHost* host_ = nullptr;
};

}  // namespace kelpo
