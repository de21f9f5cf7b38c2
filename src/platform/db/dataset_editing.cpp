// Dataset: inserting, editing, posting, deleting and re-reading rows.
#include <firebird/Interface.h>

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/rowcheck.h"

namespace kelpo::db {

namespace {
const QString kOld = QStringLiteral("OLD_");
}

// Leaves edit or insert mode before any move, insert or refresh: UpdateData lets observers push
// their values into the record first, then a modified record is posted and an untouched one
// dropped. A failing Post propagates and leaves the record in edit.
void Dataset::CheckBrowseMode() {
  if (!Editing()) return;
  Notify(DataEvent::UpdateData);
  if (modified_) Post();
  else Cancel();
}

void Dataset::Insert() {
  CheckActive();
  CheckBrowseMode();
  // On an empty dataset cur_ is below zero, so the new row goes to position 0.
  StartInsert(cur_ < 0 ? 0 : cur_);
}

void Dataset::Append() {
  CheckActive();
  CheckBrowseMode();
  // Reading the whole list first makes RowCount() the true end. Otherwise a row appended after 50
  // of 1000 rows would sit at 50 and move once the rest arrive.
  FetchAll();
  StartInsert(RowCount());
}

void Dataset::StartInsert(int at) {
  // A row placed in front of the tail shifts where the tail starts. For example, with tailStart_
  // 100, an insert at 40 moves it to 101.
  if (gap_ > 0 && at < tailStart_) ++tailStart_;
  Notify(DataEvent::RowsAboutToBeInserted, at, 1);
  Row r;
  // The new row has no raw data, so RowValues reads these all-null values, one per descriptor.
  r.Extra().values.assign(dataDescs_.size(), QVariant());
  store_.rows.insert(store_.rows.begin() + at, std::move(r));
  Notify(DataEvent::RowsInserted, at, 1);
  // The distance is taken before cur_ changes: standing on 5 and inserting at 0 scrolls observers
  // by -5.
  const int distance = at - cur_;
  cur_ = at;
  bof_ = eof_ = false;
  edit_.assign(dataDescs_.size(), QVariant());
  modified_ = false;
  SetState(DataSetState::Insert);
  RecalculateEdit();
  if (distance != 0) Notify(DataEvent::Scrolled, distance);
  try {
    if (afterInsert_) afterInsert_(*this);
  } catch (...) {
    // A new row without what the handler gives it (its key) could never be posted: whatever
    // the user typed into it would be lost. No row rather than a doomed one.
    Cancel();
    // Cancel has already removed the inserted row; the handler's exception still reaches the
    // caller.
    throw;
  }
  Notify(DataEvent::RecordChanged);
}

void Dataset::Edit() {
  CheckActive();
  if (Editing()) return;
  // Editing an empty dataset becomes an insert, which is the only row there is to fill.
  if (RowCount() == 0) {
    Insert();
    return;
  }
  if (!CanModify()) throw DbError(QStringLiteral("Набор данных только для чтения: запрос изменения не задан"));
  // Blobs stay unread until someone needs them.
  edit_ = RowValues(cur_);
  modified_ = false;
  SetState(DataSetState::Edit);
  RecalculateEdit();
}

void Dataset::Cancel() {
  if (!Editing()) return;
  const bool inserting = state_ == DataSetState::Insert;
  edit_.clear();
  editCalc_.clear();
  modified_ = false;
  state_ = DataSetState::Browse;
  // State is Browse before the row goes, so RemoveRow's notifications see a browsing dataset.
  if (inserting) RemoveRow(cur_);
  Notify(DataEvent::StateChanged);
  Notify(DataEvent::DataSetChanged);
}

void Dataset::RemoveRow(int row) {
  Notify(DataEvent::RowsAboutToBeRemoved, row, 1);
  store_.rows.erase(store_.rows.begin() + row);
  if (gap_ > 0) {
    // For example, with tailStart_ 10 and 12 rows, removing row 3 gives tailStart_ 9 and 11 rows,
    // so the gap stays. Removing row 10 or 11 leaves tailStart_ at 10 or higher against 11 rows,
    // so the gap stays too.
    if (row < tailStart_) --tailStart_;
    // The tail's last row gone: what is left to read simply follows the rows fetched.
    if (tailStart_ >= RowCount()) gap_ = tailStart_ = 0;
  }
  Notify(DataEvent::RowsRemoved, row, 1);
  // Stand on the row that took its place; past the end, fetch one more or step back. The
  // position is valid also when that fetch fails.
  auto place = [&] {
    // For example, removing row 2 of 3 leaves 2 rows, so cur_ becomes 1. Removing the only row
    // leaves cur_ at -1 with both bof_ and eof_ set.
    cur_ = row < RowCount() ? row : RowCount() - 1;
    bof_ = cur_ <= 0;
    eof_ = RowCount() == 0;
  };
  if (row >= RowCount()) {
    try {
      // Deleting the last row read while the cursor is still open stands on the next unread row
      // instead of stepping back.
      FetchRows(1);
    } catch (...) {
      place();
      throw;
    }
  }
  place();
}

// Each parameter is matched in order: a stored field takes the edited value, and a resolved blob
// is written back into current. A calculated field gives its current value. OLD_<field> gives the
// stored value, or null when inserting or without a row. Any other name is an error.
void Dataset::BindParams(Statement& s, bool insert, std::vector<QVariant>& current, int row) {
  Params& ps = s.GetParams();
  for (int i = 0; i < ps.Count(); ++i) {
    Param& p = ps.At(i);
    const QString name = p.Name();
    Field* f = FindField(name);
    if (f && !f->Calculated()) {
      // A blob is read only when a statement names it; the row keeps what was read.
      QVariant& v = current[static_cast<size_t>(f->Index())];
      if (v.typeId() == qMetaTypeId<BlobId>()) v = ResolveBlob(*f, v);
      p.SetValue(v);
      continue;
    }
    if (f && f->Calculated()) {
      p.SetValue(f->Value());
      continue;
    }
    if (name.startsWith(kOld, Qt::CaseInsensitive)) {
      Field* old = FindField(name.mid(kOld.size()));
      if (old && !old->Calculated()) {
        p.SetValue(insert || row < 0 ? QVariant() : StoredValue(row, *old));
        continue;
      }
    }
    throw DbError(QStringLiteral("Параметр :%1 не соответствует ни одному полю набора данных").arg(name));
  }
}

void Dataset::Execute(Statement& s, const QString& sql, bool insert, std::vector<QVariant>& current, int row) {
  // The text is replaced only when it differs, so repeated posts reuse the statement as it stands.
  if (s.SQL() != sql) s.SetSQL(sql);
  Transaction& tr = WriteTr();
  try {
    BindParams(s, insert, current, row);
    s.Execute(tr, nullptr);
    // An UPDATE that finds no row (deleted meanwhile by another user) writes nothing: say so,
    // so that the record stays in edit with what was typed instead of vanishing on refresh.
    if (&s == &update_ && sql.trimmed().startsWith(QLatin1String("update"), Qt::CaseInsensitive) &&
        s.AffectedRecords() == 0)
      throw DbError(rowcheck::GoneMessage());
    // Without autoCommit_ the write transaction is left for the caller to commit or roll back.
    if (autoCommit_) tr.Commit();
  } catch (const DbError& e) {
    if (autoCommit_) tr.Rollback();
    // The hint is added only when some edited string is longer than its column; otherwise the
    // engine's error passes unchanged.
    if (e.IsTruncation()) {
      QString hint = TruncationHint();
      if (!hint.isEmpty()) throw DbError(e.Message() + QStringLiteral("\n") + hint, e.Code(), e.SqlState());
    }
    throw;
  }
}

QString Dataset::TruncationHint() const {
  QStringList parts;
  // Only string columns with a known size are checked. A 12-character value in a 10-character
  // column yields one line naming the field and both lengths.
  for (size_t i = 0; i < edit_.size() && i < static_cast<size_t>(dataDescs_.size()); ++i) {
    const FieldDesc& d = dataDescs_[static_cast<qsizetype>(i)];
    if (d.type != FieldType::String || d.size <= 0 || edit_[i].typeId() != QMetaType::QString) continue;
    const qsizetype len = edit_[i].toString().size();
    if (len > d.size)
      parts << QStringLiteral("Поле %1: %2 символов, допустимо не больше %3").arg(d.name).arg(len).arg(d.size);
  }
  return parts.join(QLatin1Char('\n'));
}

void Dataset::Post() {
  CheckActive();
  if (!Editing()) throw DbError(QStringLiteral("Набор данных не в режиме редактирования или добавления"));
  Notify(DataEvent::UpdateData);
  // An exception from this handler leaves the record in edit, with nothing written.
  if (beforePost_) beforePost_(*this);
  const bool inserting = state_ == DataSetState::Insert;
  const QString sql = inserting ? insertSQL_ : updateSQL_;
  if (sql.trimmed().isEmpty())
    throw DbError(inserting ? QStringLiteral("Для набора данных не задан запрос добавления")
                            : QStringLiteral("Для набора данных не задан запрос изменения"));
  try {
    // When ConfirmRowUnchanged says no, the stored row is taken over and nothing is written.
    if (!inserting && !ConfirmRowUnchanged()) {
      TakeStoredRow();
      return;
    }
    Execute(inserting ? insert_ : update_, sql, inserting, edit_, cur_);
  } catch (const DbError& e) {
    // The error code and SQL state are kept so callers can still tell what happened.
    if (e.IsLockConflict()) throw DbError(rowcheck::LockConflictMessage(), e.Code(), e.SqlState());
    throw;
  }

  // The posted values become the row's own; the old blob contents go with them.
  Row& r = store_.rows[static_cast<size_t>(cur_)];
  RowExtra& x = r.Extra();
  x.values = edit_;
  x.blobs.clear();
  x.blobRead.clear();
  x.calcDone = false;
  edit_.clear();
  editCalc_.clear();
  modified_ = false;
  // countDelta_ corrects a server count taken earlier. changeStamp_ makes TakeRecordCount reject
  // counts started before this change.
  if (inserting) ++countDelta_;
  ++changeStamp_;
  state_ = DataSetState::Browse;
  Notify(DataEvent::StateChanged);
  // A refresh that no longer finds the row has removed it, so there is nothing left to place.
  if (refreshSQL_.trimmed().isEmpty() || RefreshRow(cur_)) PlacePostedRow();
  Notify(DataEvent::RecordChanged);
  Notify(DataEvent::DataSetChanged);
}

void Dataset::Delete() {
  CheckActive();
  if (state_ == DataSetState::Insert) {
    Cancel();
    return;
  }
  // Pending edits are discarded, not posted; the delete binds the stored row.
  if (state_ == DataSetState::Edit) Cancel();
  if (RowCount() == 0) throw DbError(QStringLiteral("Нечего удалять: набор данных пуст"));
  if (deleteSQL_.trimmed().isEmpty()) throw DbError(QStringLiteral("Для набора данных не задан запрос удаления"));
  std::vector<QVariant> current = RowValues(cur_);
  try {
    Execute(delete_, deleteSQL_, false, current, cur_);
  } catch (const DbError& e) {
    if (e.IsLockConflict()) throw DbError(rowcheck::LockConflictMessage(), e.Code(), e.SqlState());
    throw;
  }
  --countDelta_;
  ++changeStamp_;
  RemoveRow(cur_);
  Notify(DataEvent::DataSetChanged);
}

std::vector<QVariant> Dataset::RowValues(int row) const {
  const Row& r = store_.rows[static_cast<size_t>(row)];
  // Inserted, edited or refreshed rows keep their values in extra; other rows are decoded from the
  // raw buffer each time.
  if (r.extra && !r.extra->values.empty()) return r.extra->values;
  std::vector<QVariant> values(static_cast<size_t>(dataDescs_.size()));
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    const FieldDesc& d = dataDescs_[i];
    if (!r.raw || store_.IsNull(r.raw, i)) continue;
    // A blob already read for this row is reused instead of its BlobId.
    if (d.IsBlob() && r.extra && !r.extra->blobRead.empty() && r.extra->blobRead[static_cast<size_t>(i)])
      values[static_cast<size_t>(i)] = r.extra->blobs[static_cast<size_t>(i)];
    else
      values[static_cast<size_t>(i)] = DecodeValue(d, store_.ValueAt(r.raw, i), Db().Codec());
  }
  return values;
}

bool Dataset::FetchFirstRow(Statement& statement, Transaction& tr, int row, std::vector<QVariant>& current,
                            std::vector<unsigned char>& buffer) {
  // Parameters come from the row's stored values, with OLD_ names bound to the same row.
  current = RowValues(row);
  BindParams(statement, false, current, row);
  // Read through a query-like cursor of its own.
  Firebird::IResultSet* rs = statement.OpenCursor(tr);
  buffer.assign(statement.OutputLength(), 0);
  int rc = 0;
  try {
    rc = Db().Guard([&] { return rs->fetchNext(fb::Status(), buffer.data()); });
  } catch (...) {
    Statement::CloseCursor(rs);
    throw;
  }
  // The cursor is closed on both paths; only the first row is read, and true means one came.
  Statement::CloseCursor(rs);
  return rc == Firebird::IStatus::RESULT_OK;
}

bool Dataset::RefreshRow(int row) {
  if (refresh_.SQL() != refreshSQL_) refresh_.SetSQL(refreshSQL_);
  std::vector<QVariant> current;
  std::vector<unsigned char> buffer;
  // A row the refresh query no longer returns is dropped, and the counts are adjusted as for a
  // delete.
  if (!FetchFirstRow(refresh_, ReadTr(), row, current, buffer)) {
    RemoveRow(row);
    --countDelta_;
  ++changeStamp_;
    return false;
  }
  Row& r = store_.rows[static_cast<size_t>(row)];
  RowExtra& x = r.Extra();
  x.values = current;
  // Only columns naming a stored field overwrite; the rest keep the values copied from RowValues.
  const auto& descs = refresh_.OutputFields();
  for (const FieldDesc& d : descs) {
    Field* f = FindField(d.name);
    if (!f || f->Calculated()) continue;
    short nullFlag;
    // The null flag is copied out, since the buffer offset need not suit a short.
    std::memcpy(&nullFlag, buffer.data() + d.nullOffset, sizeof nullFlag);
    QVariant v = nullFlag ? QVariant() : DecodeValue(d, buffer.data() + d.offset, Db().Codec());
    if (v.typeId() == qMetaTypeId<BlobId>()) v = ResolveBlob(*f, v);
    x.values[static_cast<size_t>(f->Index())] = v;
  }
  x.blobs.clear();
  x.blobRead.clear();
  x.calcDone = false;
  return true;
}

void Dataset::Refresh() {
  CheckActive();
  CheckBrowseMode();
  if (RowCount() == 0) return;
  // Without a refresh query the whole list is reopened and the same RecNo sought again. Controls
  // are re-enabled even when that fails.
  if (refreshSQL_.trimmed().isEmpty()) {
    const int recNo = RecNo();
    Reopen();
    DisableControls();
    try {
      SetRecNo(recNo);
    } catch (...) {
      EnableControls();
      throw;
    }
    EnableControls();
    return;
  }
  RefreshRow(cur_);
  Notify(DataEvent::RecordChanged);
  Notify(DataEvent::DataSetChanged);
}

}  // namespace kelpo::db
