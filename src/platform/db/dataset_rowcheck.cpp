// Dataset: before an update writes, the row is read again in the update transaction, locked,
// and compared with the values as read (rowcheck.h).
#include <firebird/Interface.h>

#include <cstring>

#include "platform/db/blobio.h"
#include "platform/db/dataset.h"
#include "platform/db/rowcheck.h"
#include "platform/db/textcodec.h"

namespace kelpo::db {

Dataset::CheckedRow Dataset::ReadCheckedRow(Transaction& tr) {
  CheckedRow row;
  std::vector<QVariant> current;
  std::vector<unsigned char> buffer;
  if (!FetchFirstRow(rowCheck_, tr, cur_, current, buffer)) return row;
  row.found = true;
  for (const FieldDesc& d : rowCheck_.OutputFields()) {
    Field* f = FindField(d.name);
    if (!f || f->Calculated()) continue;
    short nullFlag;
    std::memcpy(&nullFlag, buffer.data() + d.nullOffset, sizeof nullFlag);
    QVariant now = nullFlag ? QVariant() : DecodeValue(d, buffer.data() + d.offset, Db().Codec());
    if (now.typeId() == qMetaTypeId<BlobId>()) {
      // Read in this transaction: the read transaction may not see the blob yet.
      const QByteArray bytes = Db().Guard([&] { return ReadBlob(Db().Attachment(), tr.Handle(), now.value<BlobId>()); });
      now = f->DataType() == FieldType::Memo ? QVariant(Db().Codec().Decode(bytes.constData(), bytes.size()))
                                             : QVariant(bytes);
    }
    row.values.emplace_back(f, std::move(now));
  }
  return row;
}

bool Dataset::ChangedSinceRead(const CheckedRow& row) const {
  for (const auto& [f, now] : row.values) {
    // A column that already holds what is being posted loses nothing (a key the database
    // cleared when its reference entry went, and the form cleared too).
    const QVariant& posting = edit_[static_cast<size_t>(f->Index())];
    const bool postingKnown = posting.typeId() != qMetaTypeId<BlobId>();
    if (!rowcheck::SameValue(now, StoredValue(cur_, *f)) && !(postingKnown && rowcheck::SameValue(now, posting)))
      return true;
  }
  return false;
}

namespace {

bool SameValues(const Dataset::CheckedRow& a, const Dataset::CheckedRow& b) {
  if (a.values.size() != b.values.size()) return false;
  for (size_t i = 0; i < a.values.size(); ++i)
    if (!rowcheck::SameValue(a.values[i].second, b.values[i].second)) return false;
  return true;
}

}  // namespace

bool Dataset::ConfirmRowUnchanged() {
  const QString check = rowcheck::CheckSelect(updateSQL_);
  if (check.isEmpty()) return true;
  if (rowCheck_.SQL() != check) rowCheck_.SetSQL(check);
  Transaction& tr = WriteTr();
  auto readLocked = [&] {
    try {
      CheckedRow row = ReadCheckedRow(tr);
      if (!row.found) throw DbError(rowcheck::GoneMessage());
      return row;
    } catch (const DbError&) {
      if (autoCommit_) tr.Rollback();
      throw;
    }
  };
  // A memo the user left alone is written as the row holds it now: the value as read may be
  // gone from the file once another user saved the row over it.
  auto keepStoredBlobs = [&](const CheckedRow& r) {
    for (const auto& [f, now] : r.values) {
      QVariant& posting = edit_[static_cast<size_t>(f->Index())];
      if (posting.typeId() == qMetaTypeId<BlobId>()) posting = now;
    }
    return true;
  };
  CheckedRow row = readLocked();
  if (!ChangedSinceRead(row)) return keepStoredBlobs(row);
  // Nobody may wait on a person's answer: the lock goes while the question is open (a
  // transaction of the caller's own keeps it), and the row is read and locked again after
  // a "write over" answer. Should it have changed once more meanwhile, the user is asked again
  // about what it holds now.
  for (;;) {
    if (autoCommit_) tr.Rollback();
    const Database::ChangedRowChoice choice = Db().RowChanged();
    if (choice == Database::ChangedRowChoice::TakeStored) return false;
    CheckedRow again = readLocked();
    if (SameValues(again, row)) return keepStoredBlobs(again);
    row = std::move(again);
  }
}

void Dataset::TakeStoredRow() {
  edit_.clear();
  editCalc_.clear();
  modified_ = false;
  state_ = DataSetState::Browse;
  Notify(DataEvent::StateChanged);
  Refresh();
}

}  // namespace kelpo::db
