/*
 * Sets up the base data module: one connection with a read transaction for selects and an
 * auto-committing write transaction for changes, general queries, and the FILES directory and file
 * datasets linked as master and detail. Connection loss, restore and changed-row events are routed
 * to message boxes. SilentRefresh asks the host first and may skip the re-read, and in every case
 * it tells the host at the end. HardRefresh reopens under the wait window.
 */
#include "data/basedm.h"

#include <cstdlib>

#include "common/kelpovars.h"
#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "data/changedrecord.h"
#include "data/datamodulehost.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

namespace {

// Lets the engine make the key, trimmed of padding so the text is 36 characters.
const QString kGuidSelect = QStringLiteral("select TRIM(UUID_TO_CHAR(gen_uuid())) from rdb$database");

const QString kTreeColumns = QStringLiteral("SELECT ID, ID_PARENT, NAME, FSIZE, DATA, DIR FROM FILES ");

void SetupTree(db::Dataset& ds, int dir) {
  // dir 1 lists every directory; dir 0 lists the files whose ID_PARENT is the :ID parameter, which
  // the master source fills.
  ds.SetSelectSQL(kTreeColumns + (dir == 1 ? QStringLiteral("where DIR=1 order by NAME")
                                           : QStringLiteral("where DIR=0 and ID_PARENT=:ID order by NAME")));
  // The DIR value is written into the statement text, so inserts and updates never change a row
  // between directory and file.
  ds.SetInsertSQL(QStringLiteral("INSERT INTO FILES( ID, ID_PARENT, NAME, FSIZE, DATA, DIR ) "
                                 "VALUES( :ID, :ID_PARENT, :NAME, :FSIZE, :DATA, %1 )")
                      .arg(dir));
  ds.SetUpdateSQL(QStringLiteral("UPDATE FILES SET ID = :ID, ID_PARENT = :ID_PARENT, NAME = :NAME, "
                                 "FSIZE = :FSIZE, DATA = :DATA, DIR = %1 WHERE ID = :OLD_ID")
                      .arg(dir));
  ds.SetDeleteSQL(QStringLiteral("DELETE FROM FILES WHERE ID = :OLD_ID"));
  ds.SetRefreshSQL(kTreeColumns + QStringLiteral("where ID = :OLD_ID"));
}

// Holds back a dataset's bound controls for a scope, also when the work throws.
class ControlsOff {
 public:
  explicit ControlsOff(db::Dataset& ds) : ds_(ds) { ds_.DisableControls(); }
  // Restored in the destructor, so an exception from Close, Open or Locate cannot leave the
  // controls disabled.
  ~ControlsOff() { ds_.EnableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

 private:
  db::Dataset& ds_;
};

}  // namespace

TBaseDM::TBaseDM()
    : ReadTrans(ibase, db::Transaction::ReadOptions()),
      WriteTrans(ibase, db::Transaction::WriteOptions()),
      Query(ibase, &ReadTrans),
      WQuery(ibase, &WriteTrans),
      GuidQuery(ibase, &ReadTrans),
      BFiles(ibase),
      DirList(ibase),
      FileList(ibase),
      DSDirList(&DirList),
      DSFileList(&FileList) {
  // Exits without destructors or atexit handlers, so nothing else runs after the user chose to
  // close.
  TerminateProcess = [] { std::_Exit(0); };

  ibase.SetSqlDialect(3);
  ibase.SetUserName(QStringLiteral("SYSDBA"));
  ibase.SetPassword(QString::fromLatin1(kDefaultServerPassword));
  ibase.SetCharSet(QStringLiteral("WIN1251"));
  ibase.SetRoleName(QString());
  SetupTransactions(ibase, ReadTrans, WriteTrans);
  ibase.SetOnLostConnect([this](db::Database& d, const db::DbError& e) { return ibaseLostConnect(d, e); });
  ibase.SetOnAfterRestoreConnect([this](db::Database& d) { ibaseAfterRestoreConnect(d); });
  ibase.SetOnRowChanged([](db::Database&) { return AskChangedRecord(); });

  WQuery.SetAutoCommit(true);
  GuidQuery.SetSQL(kGuidSelect);

  // Each tree dataset reads through ReadTrans and writes through WriteTrans, committing after
  // every change.
  for (db::Dataset* ds : {&BFiles, &DirList, &FileList}) {
    ds->SetTransaction(&ReadTrans);
    ds->SetUpdateTransaction(&WriteTrans);
    ds->SetAutoCommit(true);
  }
  BFiles.SetSelectSQL(QStringLiteral("SELECT ID, FBLOB FROM FILES WHERE ID=:ID"));
  BFiles.SetUpdateSQL(QStringLiteral("UPDATE FILES SET FBLOB = :FBLOB WHERE ID = :OLD_ID"));
  BFiles.SetRefreshSQL(QStringLiteral("SELECT ID, FBLOB FROM FILES WHERE ID = :OLD_ID"));
  SetupTree(DirList, 1);
  SetupTree(FileList, 0);
  // Each move in DirList re-reads FileList with the new directory's ID.
  FileList.SetMasterSource(&DSDirList);
  DirList.SetAfterInsert([this](db::Dataset& ds) { DirListAfterInsert(ds); });
  FileList.SetAfterInsert([this](db::Dataset& ds) { FileListAfterInsert(ds); });
}

TBaseDM::~TBaseDM() { ibase.Close(); }

void TBaseDM::SetupTransactions(db::Database& database, db::Transaction& read, db::Transaction& write) {
  database.SetDefaultTransaction(&read);
  database.SetDefaultUpdateTransaction(&write);
}

QString TBaseDM::GetGuid() {
  // Closed first so that a query left open by an earlier failure can run again.
  GuidQuery.Close();
  GuidQuery.ExecQuery();
  const QString key = GuidQuery.Fields(0).AsString().trimmed();
  GuidQuery.Close();
  return key;
}

void TBaseDM::SilentRefresh(db::Dataset* DS) {
  if (!DS || !DS->Active()) return;
  // The refresh that follows the frame's own save has nothing new to read.
  if (host_ && host_->TakePosted(DS)) return;
  // A dataset in insert or edit keeps its typing and is not re-read, but the host is still told.
  if (DS->State() == db::DataSetState::Browse) {
    ControlsOff off(*DS);
    QString key;
    // Datasets without a GUID field are reopened and left on their first record.
    if (db::Field* guid = DS->FindField(QStringLiteral("GUID"))) key = guid->AsString();
    DS->Close();
    DS->Open();
    // A record deleted meanwhile is not found: the dataset stays on its first record.
    if (!key.isEmpty()) DS->Locate(QStringLiteral("GUID"), key);
    DS->Refresh();
  }
  if (host_) host_->RefreshDataSets(DS);
}

void TBaseDM::HardRefresh(db::Dataset* DS) {
  if (!DS) return;
  // Lets a closed dataset be opened when it can be, while a dataset that can do neither is skipped
  // without showing the wait window.
  if (!DS->Active() && !DS->CanOpen()) return;
  WaitGuard wait(AppWaitSplash());
  DS->Reopen();
}

void TBaseDM::SetReadOnlyDataSet(db::Dataset* DS) {
  if (!DS) return;
  DS->Tag = 1;
  DS->SetUpdateSQL(QString());
  DS->SetInsertSQL(QString());
  DS->SetDeleteSQL(QString());
}

// TerminateProcess may return when tests replace it, so a result is still given: Fail, not waiting
// for a restore.
db::Database::LostConnectAction TBaseDM::ibaseLostConnect(db::Database&, const db::DbError&) {
  if (MessageDlg(QStringLiteral("Соединение с базой потеряно!\rЗакрыть приложение?"), MsgType::Information,
                 mbYes | mbNo) == mbYes) {
    TerminateProcess();
    return db::Database::LostConnectAction::Fail;
  }
  return db::Database::LostConnectAction::WaitRestore;
}

void TBaseDM::ibaseAfterRestoreConnect(db::Database&) {
  MessageDlg(QStringLiteral("Соединение с базой восстановлено!"), MsgType::Information, mbOK);
}

int TBaseDM::NextFileId() {
  Query.Close();
  // On an empty FILES table max is null, so AsIntegerOr gives 0. IDs 1 to 5 give 6.
  Query.SetSQL(QStringLiteral("select max(ID)+1 from FILES"));
  Query.ExecQuery();
  const int id = Query.Fields(0).AsIntegerOr(0);
  Query.Close();
  return id;
}

void TBaseDM::DirListAfterInsert(db::Dataset& DataSet) { DataSet.FieldByName(QStringLiteral("ID")).SetAsInteger(NextFileId()); }

void TBaseDM::FileListAfterInsert(db::Dataset& DataSet) {
  DataSet.FieldByName(QStringLiteral("ID")).SetAsInteger(NextFileId());
  // The new file belongs to the directory that DirList currently stands on.
  DataSet.FieldByName(QStringLiteral("ID_PARENT")).SetValue(DirList.FieldByName(QStringLiteral("ID")).Value());
}

}  // namespace kelpo
