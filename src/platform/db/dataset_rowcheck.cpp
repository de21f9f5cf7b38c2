// Dataset: before an update writes, the row is read again in the update transaction, locked,
// and compared with the values as read (rowcheck.h).
#include <firebird/Interface.h>

#include <cstring>

#include "platform/db/blobio.h"
#include "platform/db/dataset.h"
#include "platform/db/rowcheck.h"
#include "platform/db/textcodec.h"

namespace kelpo::db {

bool Dataset::ConfirmRowUnchanged() {
  const QString check = rowcheck::CheckSelect(updateSQL_);
  if (check.isEmpty()) return true;
  if (rowCheck_.SQL() != check) rowCheck_.SetSQL(check);
  Transaction& tr = WriteTr();
  enum class Found { Same, Changed, Gone } found = Found::Same;
  try {
    std::vector<QVariant> current;
    std::vector<unsigned char> buffer;
    if (!FetchFirstRow(rowCheck_, tr, cur_, current, buffer)) {
      found = Found::Gone;
    } else {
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
        // A column that already holds what is being posted loses nothing (a key the database
        // cleared when its reference entry went, and the form cleared too).
        const QVariant& posting = edit_[static_cast<size_t>(f->Index())];
        const bool postingKnown = posting.typeId() != qMetaTypeId<BlobId>();
        if (!rowcheck::SameValue(now, StoredValue(cur_, *f)) && !(postingKnown && rowcheck::SameValue(now, posting))) {
          found = Found::Changed;
          break;
        }
      }
    }
  } catch (const DbError&) {
    if (autoCommit_) tr.Rollback();
    throw;
  }
  if (found == Found::Same) return true;
  if (found == Found::Gone) {
    if (autoCommit_) tr.Rollback();
    throw DbError(rowcheck::GoneMessage());
  }
  // The lock is held while the user chooses: nobody commits another change meanwhile.
  Database::ChangedRowChoice choice;
  try {
    choice = Db().RowChanged();
  } catch (...) {
    if (autoCommit_) tr.Rollback();
    throw;
  }
  if (choice == Database::ChangedRowChoice::Overwrite) return true;
  if (autoCommit_) tr.Rollback();
  return false;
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
