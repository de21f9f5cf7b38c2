/*
 * Opens, closes and reads a select or in-memory dataset: Open prepares the select in the read
 * transaction, builds Field objects from its output columns (reusing older ones by name), opens
 * the cursor and fetches the first row into store_. Reads go through FieldData, which takes a
 * value from the record being typed, from calculated values or from the stored row, reading blobs
 * lazily and caching them in the row. readRow_ and calcTarget_ are shared mutable state: ValueAt
 * and OnCalcFields set them to send reads and writes to a row other than the current one, and
 * restore them on every path. Events reach the data sources through Notify, which holds back some
 * of them while controls are disabled.
 */
#include "platform/db/dataset.h"

#include <firebird/Interface.h>

#include <algorithm>

#include "platform/db/blobio.h"
#include "platform/db/datasource.h"
#include "platform/db/sqltext.h"
#include "platform/db/textcodec.h"

namespace kelpo::db {

using namespace Firebird;

// Follows the master's current row for a detail dataset.
class Dataset::MasterLink : public DataLink {
 public:
  explicit MasterLink(Dataset& detail) : detail_(detail) {}
  // Every master event that may change the current row's values goes to MasterChanged, which
  // reopens only when a copied parameter value actually differs.
  void Opened() override { detail_.MasterChanged(); }
  void Closed() override { detail_.MasterChanged(); }
  void Scrolled(int) override { detail_.MasterChanged(); }
  void RecordChanged() override { detail_.MasterChanged(); }
  void DataSetChanged() override { detail_.MasterChanged(); }

 private:
  Dataset& detail_;
};

// Registering lets the database close this dataset when the connection closes and detach it when
// the database is destroyed.
Dataset::Dataset(Database& db) : db_(&db), select_(&db), insert_(&db), update_(&db), delete_(&db), refresh_(&db), rowCheck_(&db), reverse_(&db) {
  db_->AddDataSet(this);
}

Dataset::~Dataset() {
  CloseNoThrow();
  masterLink_.reset();
  // Iterates over a copy, because DataSetDestroyed may remove the source from sources_ during the
  // loop.
  for (DataSource* s : std::vector<DataSource*>(sources_)) s->DataSetDestroyed();
  // Unregisters so the cursor's transaction never calls TransactionEnding on a destroyed dataset;
  // db_ is null after DatabaseDestroyed.
  if (cursorTr_) cursorTr_->RemoveClient(this);
  if (db_) db_->RemoveDataSet(this);
}

Database& Dataset::Db() const {
  if (!db_) throw DbError(QStringLiteral("Набор данных не связан с базой данных"));
  return *db_;
}

void Dataset::SetTransaction(Transaction* tr) { readTr_ = tr; }
// Falls back from the dataset's own transaction to the database default, and to nullptr once the
// database is gone.
Transaction* Dataset::GetTransaction() const { return readTr_ ? readTr_ : (db_ ? db_->DefaultTransaction() : nullptr); }
void Dataset::SetUpdateTransaction(Transaction* tr) { writeTr_ = tr; }
Transaction* Dataset::GetUpdateTransaction() const {
  return writeTr_ ? writeTr_ : (db_ ? db_->DefaultUpdateTransaction() : nullptr);
}

Transaction& Dataset::ReadTr() const {
  Transaction* t = GetTransaction();
  if (!t) throw DbError(QStringLiteral("Набору данных не назначена транзакция чтения"));
  return *t;
}

Transaction& Dataset::WriteTr() const {
  Transaction* t = GetUpdateTransaction();
  if (!t) throw DbError(QStringLiteral("Набору данных не назначена транзакция записи"));
  return *t;
}

Params& Dataset::GetParams() {
  const QString text = SelectText();
  // select_ follows the current lines: SetSQL is called only when the joined text differs, so
  // lines edited through SelectSQL() take effect here.
  if (text != select_.SQL()) select_.SetSQL(text);
  return select_.GetParams();
}

Param& Dataset::ParamByName(const QString& name) { return GetParams().ByName(name); }

QString Dataset::OrderClause() const { return sql::OrderClause(SelectText()); }

void Dataset::SetOrderClause(const QString& clause) { selectLines_ = sql::WithOrderClause(selectLines_, clause); }

QString Dataset::MainWhereClause() const { return sql::WhereClause(SelectText()); }

QStringList Dataset::RelationNames() {
  // A closed dataset prepares the select in the read transaction to learn its columns, which
  // throws without a transaction; an open one uses the existing prepare.
  if (!Active()) {
    GetParams();
    select_.Prepare(ReadTr());
  }
  QStringList names;
  for (const FieldDesc& d : select_.OutputFields())
    if (!d.relation.isEmpty() && !names.contains(d.relation)) names << d.relation;
  names.sort();
  return names;
}

QString Dataset::TableName() {
  QStringList names = RelationNames();
  // The names are sorted, so this is the alphabetically first table, not necessarily the first
  // column's.
  return names.isEmpty() ? QString() : names.first();
}

// Notifications ---------------------------------------------------------------------------------

void Dataset::Notify(DataEvent e, int a, int b, Field* f) {
  // A held event only sets heldChange_; the last EnableControls sends one DataSetChanged in place
  // of all of them.
  if (disableCount_ > 0 && HeldWhileDisabled(e)) {
    heldChange_ = true;
    return;
  }
  // Iterates over a copy, since a source's handler may add or remove sources.
  for (DataSource* s : std::vector<DataSource*>(sources_)) s->Notify(e, a, b, f);
}

void Dataset::EnableControls() {
  // Surplus calls are ignored so the counter never goes below zero.
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && heldChange_) {
    heldChange_ = false;
    Notify(DataEvent::DataSetChanged);
  }
}

void Dataset::SetState(DataSetState s) {
  if (state_ == s) return;
  state_ = s;
  Notify(DataEvent::StateChanged);
}

void Dataset::AddSource(DataSource* s) { sources_.push_back(s); }
void Dataset::RemoveSource(DataSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }

void Dataset::SetMasterSource(DataSource* master) {
  if (!master) {
    masterLink_.reset();
    return;
  }
  // A dataset following itself would reopen from its own events.
  if (master->DataSet() == this) throw DbError(QStringLiteral("Набор данных не может быть главным для самого себя"));
  // The link is made once and reused; a null master destroys it, ending the following.
  if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(*this);
  masterLink_->SetDataSource(master);
}

DataSource* Dataset::MasterSource() const { return masterLink_ ? masterLink_->GetDataSource() : nullptr; }

void Dataset::CopyMasterParams() {
  if (!masterLink_ || !masterLink_->GetDataSource()) return;
  Dataset* master = masterLink_->DataSet();
  Params& params = GetParams();
  // Each parameter named like a field of an open master takes that field's value, or null when the
  // master is empty; with a closed master that has the field it is set to null; other parameters
  // keep their values. Example: parameter ID with the master on a row whose ID is 7 gets 7.
  for (int i = 0; i < params.Count(); ++i) {
    Param& p = params.At(i);
    Field* f = master && master->Active() ? master->FindField(p.Name()) : nullptr;
    if (f) p.SetValue(master->IsEmpty() ? QVariant() : f->Value());
    else if (master && !master->Active() && master->FindField(p.Name())) p.SetNull();
  }
}

void Dataset::MasterChanged() {
  if (!Active()) return;
  Params& params = GetParams();
  // The values are taken before copying so that the dataset reopens only on a real change.
  std::vector<QVariant> before;
  for (int i = 0; i < params.Count(); ++i) before.push_back(params.At(i).Value());
  CopyMasterParams();
  bool same = true;
  for (int i = 0; i < params.Count(); ++i)
    if (params.At(i).Value() != before[static_cast<size_t>(i)]) same = false;
  if (same) return;
  // A record being typed here is posted before the rows of another master row are shown.
  CheckBrowseMode();
  Reopen();
}

// Opening and closing ---------------------------------------------------------------------------

bool Dataset::CanOpen() const {
  // In-memory datasets need no connection, select or transaction.
  if (InMemory()) return true;
  return db_ && db_->Connected() && !SelectText().trimmed().isEmpty() && GetTransaction() != nullptr;
}

void Dataset::RegisterCursor(Transaction* t) {
  // The dataset is a client of one transaction at a time, the one its cursor lives in.
  if (cursorTr_ == t) return;
  if (cursorTr_) cursorTr_->RemoveClient(this);
  cursorTr_ = t;
  if (t) t->AddClient(this);
}

void Dataset::BuildFields(const QList<FieldDesc>& descs) {
  dataDescs_ = descs;
  fields_.clear();
  // Reuses a Field of the same name (case-insensitive) and kind that is not yet taken, so pointers
  // held elsewhere stay valid; a repeated column name gets a second object. The whole Field is
  // replaced, so its format and a label differing from the name are saved and put back.
  auto reuse = [&](const FieldDesc& d, int index, bool calc) -> Field* {
    for (auto& f : allFields_) {
      if (f->Calculated() == calc && f->FieldName().compare(d.name, Qt::CaseInsensitive) == 0 &&
          std::find(fields_.begin(), fields_.end(), f.get()) == fields_.end()) {
        QString format = f->DisplayFormat(), label = f->DisplayLabel();
        *f = Field(this, index, d, calc);
        f->SetDisplayFormat(format);
        if (label != d.name) f->SetDisplayLabel(label);
        return f.get();
      }
    }
    allFields_.push_back(std::make_unique<Field>(this, index, d, calc));
    return allFields_.back().get();
  };
  for (int i = 0; i < dataDescs_.size(); ++i) fields_.push_back(reuse(dataDescs_[i], i, false));
  for (Field* c : calcFields_) {
    FieldDesc d = c->Desc();
    QString format = c->DisplayFormat(), label = c->DisplayLabel();
    *c = Field(this, static_cast<int>(fields_.size()), d, true);
    c->SetDisplayFormat(format);
    if (label != d.name) c->SetDisplayLabel(label);
    fields_.push_back(c);
  }
  // Settings kept by name are applied last, over the values carried over from the old objects.
  for (const FieldSettings& s : settings_)
    if (Field* f = FindField(s.name)) {
      if (!s.format.isNull()) f->SetDisplayFormat(s.format);
      if (!s.label.isNull()) f->SetDisplayLabel(s.label);
    }
  store_.Reset(dataDescs_);
}

void Dataset::SetMemoryFields(const QList<QPair<QString, FieldType>>& fields) {
  memoryDescs_.clear();
  for (const auto& [name, type] : fields) {
    FieldDesc d;
    d.name = name;
    d.type = type;
    memoryDescs_ << d;
  }
  fields_.clear();  // made anew at the next Open
}

void Dataset::SetMemoryRows(std::vector<std::vector<QVariant>> rows) { memoryRows_ = std::move(rows); }

void Dataset::OpenMemory() {
  BuildFields(memoryDescs_);
  // 0 marks the fields as not built from a prepare of the select.
  fieldsBuiltFor_ = 0;
  for (const std::vector<QVariant>& values : memoryRows_) {
    Row row;
    row.Extra().values = values;
    // Rows shorter than the field list are padded with nulls, longer ones cut.
    row.Extra().values.resize(static_cast<size_t>(memoryDescs_.size()));
    store_.rows.push_back(std::move(row));
  }
  serverCount_ = -1;
  countDelta_ = 0;
  ++changeStamp_;
  state_ = DataSetState::Browse;
  // Stands on the first row, or -1 when empty; Eof is true only for an empty list.
  cur_ = store_.rows.empty() ? -1 : 0;
  bof_ = true;
  eof_ = store_.rows.empty();
  Notify(DataEvent::StateChanged);
  Notify(DataEvent::Opened);
  if (afterOpen_) afterOpen_(*this);
}

void Dataset::Open() {
  if (Active()) return;
  if (InMemory()) {
    OpenMemory();
    return;
  }
  // Throws before any state changes when there is no read transaction.
  Transaction& tr = ReadTr();
  GetParams();
  CopyMasterParams();
  select_.Prepare(tr);
  // Fields are rebuilt only when the select was prepared again since they were made or none exist
  // (AddCalcField forces it by zeroing fieldsBuiltFor_); otherwise only the row storage is reset.
  if (fieldsBuiltFor_ != select_.PrepareCount() || fields_.empty()) {
    BuildFields(select_.OutputFields());
    fieldsBuiltFor_ = select_.PrepareCount();
  } else {
    store_.Reset(dataDescs_);
  }
  // Sized to hold one output row.
  fetchBuffer_.assign(select_.OutputLength(), 0);
  // Registered before the cursor opens, so that ending the transaction fetches the rest through
  // TransactionEnding.
  RegisterCursor(&tr);
  rs_ = select_.OpenCursor(tr);
  serverCount_ = -1;
  countDelta_ = 0;
  gap_ = tailStart_ = 0;
  ++changeStamp_;
  cur_ = -1;
  // The state is Browse before fetching because Close does nothing on an inactive dataset: on a
  // failed fetch, CloseNoThrow then releases the cursor.
  state_ = DataSetState::Browse;
  try {
    FetchRows(1);
  } catch (...) {
    CloseNoThrow();
    throw;
  }
  cur_ = store_.rows.empty() ? -1 : 0;
  bof_ = true;
  eof_ = store_.rows.empty();
  Notify(DataEvent::StateChanged);
  Notify(DataEvent::Opened);
  if (afterOpen_) afterOpen_(*this);
}

void Dataset::CloseCursor() noexcept { Statement::CloseCursor(rs_); }

void Dataset::Close() {
  if (!Active()) return;
  CloseCursor();
  // The record being typed is dropped, not posted; fields_ is kept, so fields can still be found
  // by name while the dataset is closed.
  edit_.clear();
  editCalc_.clear();
  modified_ = false;
  store_.Clear();
  gap_ = tailStart_ = 0;
  ++changeStamp_;
  cur_ = -1;
  bof_ = eof_ = true;
  state_ = DataSetState::Inactive;
  Notify(DataEvent::StateChanged);
  Notify(DataEvent::Closed);
}

void Dataset::CloseNoThrow() noexcept {
  try {
    Close();
  } catch (...) {
    // A handler of a bound control failed; the dataset is closed all the same.
  }
}

void Dataset::Reopen() {
  // Closing would drop a record being typed: post it (a failure leaves everything as it was).
  if (Active()) CheckBrowseMode();
  // Opened, Closed and StateChanged still come through; EnableControls runs on both paths so the
  // counter stays balanced.
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void Dataset::ReleaseHandles() noexcept {
  // The connection is gone or going: rows stay readable, the cursor is lost.
  CloseCursor();
}

void Dataset::DatabaseDestroyed() noexcept {
  CloseNoThrow();
  // Closed while db_ is still set; afterwards every Db() call throws.
  db_ = nullptr;
}

void Dataset::TransactionEnding(Transaction& t) noexcept {
  // Only the transaction of an open cursor matters.
  if (&t != cursorTr_ || !rs_) return;
  // The cursor dies with its transaction: read the rest now so that the list stays whole.
  try {
    FetchAll();
  } catch (...) {
    // A failed read keeps the rows already fetched and drops the cursor.
    CloseCursor();
  }
}

void Dataset::TransactionDestroyed(Transaction& t) noexcept {
  if (&t == cursorTr_) {
    CloseCursor();
    cursorTr_ = nullptr;
  }
  // Cleared pointers make GetTransaction and GetUpdateTransaction fall back to the database
  // defaults.
  if (&t == readTr_) readTr_ = nullptr;
  if (&t == writeTr_) writeTr_ = nullptr;
}

void Dataset::CheckActive() const {
  if (!Active()) throw DbError(QStringLiteral("Набор данных закрыт"));
}

// Fields ----------------------------------------------------------------------------------------

Field& Dataset::Fields(int i) {
  if (i < 0 || i >= FieldCount()) throw DbError(QStringLiteral("Нет поля с номером %1").arg(i));
  return *fields_[static_cast<size_t>(i)];
}

Field* Dataset::FindField(const QString& name) const {
  for (Field* f : fields_)
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f;
  // Calculated fields join fields_ only at Open; while closed they are also looked up in
  // calcFields_, so they can be found before the first Open.
  if (!Active())
    for (Field* f : calcFields_)
      if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f;
  return nullptr;
}

Field& Dataset::FieldByName(const QString& name) const {
  if (Field* f = FindField(name)) return *f;
  throw DbError(QStringLiteral("Поле %1 не найдено").arg(name));
}

Field& Dataset::AddCalcField(const QString& name, FieldType type, int size) {
  if (Active()) throw DbError(QStringLiteral("Вычисляемое поле %1 добавляется только к закрытому набору данных").arg(name));
  FieldDesc d;
  // Index -1 until BuildFields places the field; zeroing fieldsBuiltFor_ makes the next Open
  // rebuild the fields to include it.
  d.name = name.toUpper();
  d.type = type;
  d.size = size;
  allFields_.push_back(std::make_unique<Field>(this, -1, d, true));
  calcFields_.push_back(allFields_.back().get());
  fieldsBuiltFor_ = 0;
  return *calcFields_.back();
}

Dataset::FieldSettings& Dataset::SettingsFor(const QString& fieldName) {
  auto it = std::find_if(settings_.begin(), settings_.end(),
                         [&](const FieldSettings& s) { return s.name.compare(fieldName, Qt::CaseInsensitive) == 0; });
  // One entry per name, compared case-insensitively.
  if (it == settings_.end()) it = settings_.insert(settings_.end(), FieldSettings{fieldName, QString(), QString()});
  return *it;
}

void Dataset::SetDisplayFormat(const QString& fieldName, const QString& format) {
  // A null value is stored as an empty, non-null string, because BuildFields applies only non-null
  // entries.
  SettingsFor(fieldName).format = format.isNull() ? QStringLiteral("") : format;
  if (Field* f = FindField(fieldName)) f->SetDisplayFormat(format);
}

void Dataset::SetDisplayLabel(const QString& fieldName, const QString& label) {
  SettingsFor(fieldName).label = label.isNull() ? QStringLiteral("") : label;
  if (Field* f = FindField(fieldName)) f->SetDisplayLabel(label);
}

// Values ----------------------------------------------------------------------------------------

int Dataset::ActiveRow() const { return readRow_ >= 0 ? readRow_ : cur_; }

QVariant Dataset::ResolveBlob(const Field& field, const QVariant& v) const {
  // Only BlobId values are read; Memo blobs are decoded with the connection's codec, others
  // returned as raw bytes.
  if (v.typeId() != qMetaTypeId<BlobId>()) return v;
  Database& db = Db();
  QByteArray bytes = db.Guard([&] { return ReadBlob(db.Attachment(), ReadTr().Handle(), v.value<BlobId>()); });
  if (field.DataType() == FieldType::Memo) return db.Codec().Decode(bytes.constData(), bytes.size());
  return bytes;
}

QVariant Dataset::StoredValue(int row, const Field& field) const {
  // const_cast lets a const read cache resolved blobs in the row.
  Row& r = const_cast<RowStore&>(store_).rows[static_cast<size_t>(row)];
  const int i = field.Index();
  // Rows that carry their own values (in-memory rows) are read from them; a BlobId is replaced in
  // place by its content, so it is read once.
  if (r.extra && !r.extra->values.empty()) {
    QVariant& v = r.extra->values[static_cast<size_t>(i)];
    if (v.typeId() == qMetaTypeId<BlobId>()) v = ResolveBlob(field, v);
    return v;
  }
  if (!r.raw || store_.IsNull(r.raw, i)) return QVariant();
  const FieldDesc& d = field.Desc();
  if (d.IsBlob()) {
    RowExtra& x = r.Extra();
    // The per-row blob cache is made on the first blob read; blobRead tells a value already read
    // from one not yet read.
    if (x.blobs.empty()) {
      x.blobs.resize(dataDescs_.size());
      x.blobRead.assign(dataDescs_.size(), 0);
    }
    if (!x.blobRead[static_cast<size_t>(i)]) {
      x.blobs[static_cast<size_t>(i)] = ResolveBlob(field, DecodeValue(d, store_.ValueAt(r.raw, i), Db().Codec()));
      x.blobRead[static_cast<size_t>(i)] = 1;
    }
    return x.blobs[static_cast<size_t>(i)];
  }
  // Values other than blobs are decoded from the raw buffer on every read, without caching.
  return DecodeValue(d, store_.ValueAt(r.raw, i), Db().Codec());
}

void Dataset::Calculate(int row, std::vector<QVariant>& target) const {
  // The target starts as nulls, which it keeps when there is no handler or a calculation is
  // already running (no nesting).
  target.assign(calcFields_.size(), QVariant());
  if (!onCalcFields_ || calcDepth_ > 0) return;
  const int savedRow = readRow_;
  std::vector<QVariant>* savedTarget = calcTarget_;
  readRow_ = row;
  calcTarget_ = &target;
  ++calcDepth_;
  try {
    onCalcFields_(const_cast<Dataset&>(*this));
  } catch (...) {
    --calcDepth_;
    readRow_ = savedRow;
    calcTarget_ = savedTarget;
    throw;
  }
  --calcDepth_;
  readRow_ = savedRow;
  calcTarget_ = savedTarget;
}

void Dataset::RecalculateEdit() {
  // Calculate reads through cur_, which FieldData serves from edit_, so typed values feed the
  // calculation.
  if (!calcFields_.empty()) Calculate(cur_, editCalc_);
}

QVariant Dataset::FieldData(const Field& field) const {
  const int row = ActiveRow();
  if (!Active() || row < 0 || row >= RowCount()) return QVariant();
  const bool editRow = Editing() && row == cur_;
  // Calculated values come, in turn, from the running calculation's target, the edit row's
  // editCalc_, or the row's cache, filled once per row.
  if (field.Calculated()) {
    const size_t k = static_cast<size_t>(field.Index() - dataDescs_.size());
    if (calcDepth_ > 0 && calcTarget_) return (*calcTarget_)[k];
    if (editRow) return k < editCalc_.size() ? editCalc_[k] : QVariant();
    Row& r = const_cast<RowStore&>(store_).rows[static_cast<size_t>(row)];
    RowExtra& x = r.Extra();
    if (!x.calcDone) {
      Calculate(row, x.calc);
      x.calcDone = true;
    }
    return x.calc[k];
  }
  if (editRow) {
    QVariant& v = const_cast<std::vector<QVariant>&>(edit_)[static_cast<size_t>(field.Index())];
    // A BlobId in the edit buffer is replaced in place by its content.
    if (v.typeId() == qMetaTypeId<BlobId>()) v = ResolveBlob(field, v);
    return v;
  }
  return StoredValue(row, field);
}

void Dataset::SetFieldData(Field& field, const QVariant& value) {
  if (field.Calculated()) {
    const size_t k = static_cast<size_t>(field.Index() - dataDescs_.size());
    // Calculated fields are written only into a running calculation or the record being typed;
    // anything else throws.
    if (calcDepth_ > 0 && calcTarget_) {
      (*calcTarget_)[k] = value;
      return;
    }
    if (Editing() && k < editCalc_.size()) {
      editCalc_[k] = value;
      return;
    }
    throw DbError(QStringLiteral("Вычисляемое поле %1 задаётся только при вычислении").arg(field.FieldName()));
  }
  if (!Editing())
    throw DbError(QStringLiteral("Набор данных не в режиме редактирования: поле %1 не изменить").arg(field.FieldName()));
  // During a calculation or ValueAt for another row, data fields of that row cannot be written.
  if (readRow_ >= 0 && readRow_ != cur_)
    throw DbError(QStringLiteral("Поле %1 другой записи не изменить").arg(field.FieldName()));
  edit_[static_cast<size_t>(field.Index())] = value;
  modified_ = true;
  RecalculateEdit();
  Notify(DataEvent::FieldChanged, 0, 0, &field);
}

QVariant Dataset::ValueAt(int row, const Field& field) {
  if (row < 0 || row >= RowCount()) return QVariant();
  const int saved = readRow_;
  // The caller's read row is put back on both paths, so a throwing handler leaves no redirection
  // behind.
  readRow_ = row;
  try {
    QVariant v = FieldData(field);
    readRow_ = saved;
    return v;
  } catch (...) {
    readRow_ = saved;
    throw;
  }
}

QString Dataset::DisplayTextAt(int row, const Field& field) { return field.DisplayTextOf(ValueAt(row, field)); }

}  // namespace kelpo::db
