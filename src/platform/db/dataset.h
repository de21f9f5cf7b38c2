#pragma once
// A select dataset with insert, update, delete and refresh statements, in place of FIBPlus's
// TpFIBDataSet. User-interface thread only.
//
// Reading: SelectSQL runs in the read transaction (started on demand). Rows are fetched in
// portions as they are needed (navigation, Locate, a grid's fetchMore); RecordCount asks the
// server for the count while not every row has been fetched, Last fetches the rest.
//
// Writing: Post runs InsertSQL or UpdateSQL, Delete runs DeleteSQL, in the update transaction,
// committed at once when AutoCommit is on (the default). In those statements :X takes the value
// of field X being posted and :OLD_X the value the row had when it was read. After a post the
// row is re-read through RefreshSQL when one is set, then moved to its place in the select's
// order when that order names the select's own columns (fetching up to it when it lies past
// the rows fetched), so that RecNo is its position in the list. A failed post leaves the dataset in edit
// or insert with every typed value, the update transaction rolled back.
//
// Before an update writes, the row is read again within the update transaction and locked
// (rowcheck.h): when another user changed a column the update writes since the row was read,
// the database's changed-row handler chooses between writing over it and taking the stored
// row (the typing is dropped, the row re-read); without a handler nothing is written.
//
// Fields are made from the select's columns when the dataset opens; Field objects live as long
// as the dataset, so a pointer to one stays valid across reopening. Calculated fields are added
// once and filled by the OnCalcFields callback for each row that is read.
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/dataevent.h"
#include "platform/db/datalink.h"
#include "platform/db/field.h"
#include "platform/db/roworder.h"
#include "platform/db/rowstore.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kelpo::db {

class DataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert };

class Dataset : public RecordSource, public TransactionClient {
 public:
  using Handler = std::function<void(Dataset&)>;

  explicit Dataset(Database& db);
  ~Dataset() override;
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  Database* GetDatabase() const { return db_; }
  // nullptr: the database's default transaction, or default update transaction.
  void SetTransaction(Transaction* tr);
  Transaction* GetTransaction() const;
  void SetUpdateTransaction(Transaction* tr);
  Transaction* GetUpdateTransaction() const;
  void SetAutoCommit(bool on) { autoCommit_ = on; }
  bool AutoCommit() const { return autoCommit_; }

  // The select as lines: callers may change single lines (filters) while the dataset is closed.
  QStringList& SelectSQL() { return selectLines_; }
  void SetSelectSQL(const QString& sql) { selectLines_ = sql.split(QLatin1Char('\n')); }
  void SetSelectSQL(const QStringList& lines) { selectLines_ = lines; }
  QString SelectText() const { return selectLines_.join(QLatin1Char('\n')); }
  void SetInsertSQL(const QString& sql) { insertSQL_ = sql; }
  QString InsertSQL() const { return insertSQL_; }
  void SetUpdateSQL(const QString& sql) { updateSQL_ = sql; }
  QString UpdateSQL() const { return updateSQL_; }
  void SetDeleteSQL(const QString& sql) { deleteSQL_ = sql; }
  QString DeleteSQL() const { return deleteSQL_; }
  void SetRefreshSQL(const QString& sql) { refreshSQL_ = sql; }
  QString RefreshSQL() const { return refreshSQL_; }

  // Parameters of the select.
  Params& GetParams();
  Param& ParamByName(const QString& name);

  // The ORDER BY list of the select; setting it keeps every other line where it was.
  QString OrderClause() const;
  void SetOrderClause(const QString& clause);
  // The condition of the select's own WHERE, filter lines included; empty when there is none.
  QString MainWhereClause() const;
  // The tables the select's columns come from, sorted, without repeats (expressions have none).
  QStringList RelationNames();
  // The table the rows come from: the first of RelationNames; empty when no column has one.
  QString TableName();

  int Tag = 0;

  // In memory -----------------------------------------------------------------------------------
  // A dataset without a select: its fields are named and typed here, its rows given as values
  // (in field order) and shown, in the order given, from the next Open. It reads only: it posts
  // and deletes nothing. Usable as a master source like any other dataset.
  void SetMemoryFields(const QList<QPair<QString, FieldType>>& fields);
  void SetMemoryRows(std::vector<std::vector<QVariant>> rows);
  bool InMemory() const { return !memoryDescs_.isEmpty(); }

  // Opening and closing -------------------------------------------------------------------------
  void Open();
  // Discards a record being typed (post it first to keep it).
  void Close();
  void CloseNoThrow() noexcept;
  bool Active() const { return state_ != DataSetState::Inactive; }
  DataSetState State() const { return state_; }
  // The dataset can be opened now: it has a select and its database is connected.
  bool CanOpen() const;
  // Closes (when open) and opens again with bound controls held back meanwhile; the dataset
  // stands on its first row. Works on a closed dataset of a connected database as well. A record
  // being typed is posted first (cancelled when unchanged); when that fails nothing is reopened.
  void Reopen();

  // Navigation ----------------------------------------------------------------------------------
  // Each posts a record being typed first (or cancels it when nothing was changed).
  void First();
  void Prior();
  void Next();
  void Last();
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  // 1-based number of the current row; 0 when there is none.
  int RecNo() const;
  void SetRecNo(int recNo);
  // The record count; while rows remain unfetched and no count is known, the server counts
  // the select once (a statement that reads every row: a list counts in the background and
  // hands its count over with TakeRecordCount instead).
  int RecordCount();
  // The record count without a statement: the rows when all are fetched, else a count taken
  // before plus the rows posted and deleted since; -1 when none is known.
  int KnownRecordCount() const;
  // Changes with every opening, closing, post and delete: a count taken elsewhere under one
  // stamp holds for the dataset only while the stamp is the same.
  quint64 ChangeStamp() const { return changeStamp_; }
  // count: the select's rows as counted elsewhere while ChangeStamp() was stamp; ignored when
  // the stamp has moved on since.
  void TakeRecordCount(int count, quint64 stamp);
  bool IsEmpty() const;
  // Moves to the first row whose field equals value exactly; false leaves the position.
  bool Locate(const QString& fieldName, const QVariant& value);

  // Rows read so far and fetching in portions (for grids).
  int RowCount() const { return static_cast<int>(store_.rows.size()); }
  int CurrentRow() const { return cur_; }
  bool AllFetched() const { return !rs_; }
  // A new record saved at the end of a long list stands in a tail, past rows not read yet (the
  // gap): the rows before the gap, and the list's number of any row read.
  int RowsBeforeGap() const { return gap_ > 0 ? tailStart_ : RowCount(); }
  int GapRows() const { return gap_; }
  int ListNumberOfRow(int row) const { return row + 1 + (gap_ > 0 && row >= tailStart_ ? gap_ : 0); }
  // Reads the whole gap in front of the tail (Esc under the wait window breaks it off); returns
  // the rows read.
  int FillGap();
  // Fetches up to count more rows; returns how many came.
  int FetchMore(int count);
  void FetchAll();

  // Editing -------------------------------------------------------------------------------------
  void Insert();  // a new row before the current one
  void Append();  // a new row after the last one
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Re-reads the current row through RefreshSQL (without one: reopens and returns to the row
  // number). A row the refresh no longer finds is dropped from the list.
  void Refresh();
  // Posts a changed record, cancels an unchanged one.
  void CheckBrowseMode();
  bool Modified() const { return modified_; }
  bool CanModify() const { return !updateSQL_.trimmed().isEmpty(); }

  // Fields --------------------------------------------------------------------------------------
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  Field& Fields(int i);
  Field* FindField(const QString& name) const;
  Field& FieldByName(const QString& name) const;
  // A calculated field: added once, kept across reopening, filled by OnCalcFields.
  Field& AddCalcField(const QString& name, FieldType type, int size = 0);
  // Display settings kept for the field of that name whenever it exists.
  void SetDisplayFormat(const QString& fieldName, const QString& format);
  void SetDisplayLabel(const QString& fieldName, const QString& label);
  // The value of a field at row (0-based) without moving there; for item models.
  QVariant ValueAt(int row, const Field& field);
  QString DisplayTextAt(int row, const Field& field);

  // Events --------------------------------------------------------------------------------------
  void SetAfterInsert(Handler h) { afterInsert_ = std::move(h); }
  void SetBeforePost(Handler h) { beforePost_ = std::move(h); }
  void SetAfterOpen(Handler h) { afterOpen_ = std::move(h); }
  // Called for each row whose calculated fields are read; the row's fields read as current.
  void SetOnCalcFields(Handler h) { onCalcFields_ = std::move(h); }

  // Bound controls --------------------------------------------------------------------------------
  void DisableControls() { ++disableCount_; }
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // Master-detail: parameters of the select named like a field of the master's dataset take
  // that field's value; the dataset reopens when the master moves to a row with other values.
  void SetMasterSource(DataSource* master);
  DataSource* MasterSource() const;

  // For DataSource and Database --------------------------------------------------------------------
  void AddSource(DataSource* s);
  void RemoveSource(DataSource* s);
  void ReleaseHandles() noexcept;
  void DatabaseDestroyed() noexcept;
  QVariant FieldData(const Field& field) const override;
  void SetFieldData(Field& field, const QVariant& value) override;
  void TransactionEnding(Transaction& t) noexcept override;
  void TransactionDestroyed(Transaction& t) noexcept override;

 public:
  // The columns an update writes as stored now (read and locked in the update transaction);
  // found false when the row is gone.
  struct CheckedRow {
    bool found = false;
    std::vector<std::pair<Field*, QVariant>> values;
  };

 private:
  class MasterLink;
  friend class MasterLink;

  Database& Db() const;
  Transaction& ReadTr() const;
  Transaction& WriteTr() const;
  void Notify(DataEvent e, int a = 0, int b = 0, Field* f = nullptr);
  void SetState(DataSetState s);
  void CheckActive() const;
  void RegisterCursor(Transaction* t);
  void CloseCursor() noexcept;
  void BuildFields(const QList<FieldDesc>& descs);
  void OpenMemory();
  int FetchRows(int count);
  void StartInsert(int at);
  void MoveTo(int row);
  int ActiveRow() const;
  bool Editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
  QVariant StoredValue(int row, const Field& field) const;
  QVariant ResolveBlob(const Field& field, const QVariant& v) const;
  void Calculate(int row, std::vector<QVariant>& target) const;
  void RecalculateEdit();
  // Values of the row's data fields; blobs not read yet stay BlobId.
  std::vector<QVariant> RowValues(int row) const;
  void BindParams(Statement& s, bool insert, std::vector<QVariant>& current, int row);
  void Execute(Statement& s, const QString& sql, bool insert, std::vector<QVariant>& current, int row);
  bool RefreshRow(int row);
  // Runs statement in tr with the parameters of row (its values, as bound, left in current)
  // and reads its first row into buffer (sized to the statement's output); false when there
  // is none.
  bool FetchFirstRow(Statement& statement, Transaction& tr, int row, std::vector<QVariant>& current,
                     std::vector<unsigned char>& buffer);
  void RemoveRow(int row);
  // A posted row goes to its place in the select's order (dataset_placing.cpp).
  void PlacePostedRow();
  std::vector<QVariant> OrderValues(const std::vector<RowOrder::Key>& keys, int row) const;
  // The first row of [first, last] that sorts after values; last + 1 when none does. skip: a row
  // left out (the rows after it counted one lower), -1 for none.
  int FirstAfter(const std::vector<RowOrder::Key>& keys, const std::vector<QVariant>& values, int first, int last,
                 int skip = -1);
  // A posted row that sorts past every row fetched goes to the end of the list read backwards,
  // with the rows around it, without fetching the rows between (the tail); false when that
  // cannot be done (the count is not known, the order not reversible, the row not near the end).
  bool PlaceInTail(const std::vector<RowOrder::Key>& keys, int row);
  // Drops the tail's rows but keep, which goes to the end of the rows fetched.
  void DropTail(int keep);
  void DropCopiesOf(const std::vector<RowOrder::Key>& keys, const std::vector<QVariant>& values, int row, int from);
  bool SameRecord(int a, int b) const;
  void MoveRow(int from, int to);
  // The update may go on: the row still holds what was read, or the user chose to write over
  // another user's change. False: the user took the stored row (nothing written).
  bool ConfirmRowUnchanged();
  CheckedRow ReadCheckedRow(Transaction& tr);
  // Another user changed a column the update writes since the row was read.
  bool ChangedSinceRead(const CheckedRow& row) const;
  // Leaves edit for the row as stored now.
  void TakeStoredRow();
  void MasterChanged();
  void CopyMasterParams();
  QString TruncationHint() const;

  Database* db_;
  Transaction* readTr_ = nullptr;
  Transaction* writeTr_ = nullptr;
  Transaction* cursorTr_ = nullptr;
  bool autoCommit_ = true;
  QStringList selectLines_;
  QString insertSQL_, updateSQL_, deleteSQL_, refreshSQL_;
  Statement select_, insert_, update_, delete_, refresh_;
  Statement rowCheck_;  // re-reads the columns the update writes (rowcheck.h)

  DataSetState state_ = DataSetState::Inactive;
  std::vector<std::unique_ptr<Field>> allFields_;  // every field ever made, for stable pointers
  std::vector<Field*> fields_;                    // the fields of the open select, then calculated
  std::vector<Field*> calcFields_;
  QList<FieldDesc> dataDescs_;
  quint64 fieldsBuiltFor_ = 0;  // the select's PrepareCount when the fields were made
  struct FieldSettings {
    QString name, format, label;
  };
  std::vector<FieldSettings> settings_;
  FieldSettings& SettingsFor(const QString& fieldName);

  QList<FieldDesc> memoryDescs_;
  std::vector<std::vector<QVariant>> memoryRows_;
  RowStore store_;
  Firebird::IResultSet* rs_ = nullptr;
  std::vector<unsigned char> fetchBuffer_;
  bool fetching_ = false;
  int cur_ = -1;
  bool bof_ = true;
  bool eof_ = true;
  int serverCount_ = -1;  // count(*) of the select when asked, -1 unknown
  int countDelta_ = 0;    // rows posted (+) and deleted (-) since the count was taken
  quint64 changeStamp_ = 0;

  std::unique_ptr<RowOrder> order_;  // the order of the post being placed
  // The tail: rows from tailStart_ on are the end of the list, read backwards when a posted row
  // went there; gap_ rows of the list, not fetched yet, lie between them and the rows before.
  // The cursor fills the gap in front of the tail; gap_ 0: no tail.
  int gap_ = 0;
  int tailStart_ = 0;
  Statement reverse_;  // the select in reverse order, for the tail

  std::vector<QVariant> edit_;      // data fields of the record being typed
  std::vector<QVariant> editCalc_;  // its calculated fields
  bool modified_ = false;

  mutable int readRow_ = -1;  // a row other than the current one being read (ValueAt, calc)
  mutable int calcDepth_ = 0;
  mutable std::vector<QVariant>* calcTarget_ = nullptr;

  int disableCount_ = 0;
  bool heldChange_ = false;
  std::vector<DataSource*> sources_;
  std::unique_ptr<MasterLink> masterLink_;

  Handler afterInsert_, beforePost_, afterOpen_, onCalcFields_;
};

}  // namespace kelpo::db
