/*
 * Runs one statement at a time and reads its result row by row. The text, kept as lines, is handed
 * to the Statement only when it has changed. It is prepared on the query's own transaction or the
 * database's default one, then either executed or opened as a cursor whose current row sits in one
 * message buffer. Fields read their values back through FieldData. The query registers with the
 * database and with the transaction its cursor runs in, so that their end or destruction closes
 * the cursor before the handle goes.
 */
#include "platform/db/query.h"

#include <firebird/Interface.h>

#include <cstring>

#include "platform/db/blobio.h"
#include "platform/db/textcodec.h"

namespace kelpo::db {

using namespace Firebird;

// With tr nullptr nothing is registered yet; the default transaction is registered only when a
// cursor opens.
Query::Query(Database& db, Transaction* tr) : db_(&db), tr_(tr), stmt_(&db) {
  db_->AddClient(this);
  Register(tr);
}

// Keeps at most one transaction registration: moving to another drops the old one first, and the
// same one twice is a no-op.
void Query::Register(Transaction* t) {
  if (registeredWith_ == t) return;
  if (registeredWith_) registeredWith_->RemoveClient(this);
  registeredWith_ = t;
  if (t) t->AddClient(this);
}

Query::~Query() {
  Close();
  if (registeredWith_) registeredWith_->RemoveClient(this);
  if (db_) db_->RemoveClient(this);
}

void Query::SetTransaction(Transaction* tr) {
  // Closing first makes an open cursor, and its auto-commit, end on the old transaction.
  Close();
  tr_ = tr;
  Register(tr);
}

Transaction* Query::GetTransaction() const { return tr_ ? tr_ : (db_ ? db_->DefaultTransaction() : nullptr); }

Transaction& Query::Tr() const {
  Transaction* t = GetTransaction();
  if (!t) throw DbError(QStringLiteral("Запросу не назначена транзакция"));
  return *t;
}

void Query::Sync() {
  const QString text = SQLText();
  // Passing the text on only when it differs keeps the prepared statement and the parameter values
  // already set.
  if (text != stmt_.SQL()) stmt_.SetSQL(text, paramCheck_);
}

void Query::Prepare() {
  if (!db_) throw DbError(QStringLiteral("Запрос не связан с базой данных"));
  Sync();
  stmt_.Prepare(Tr());
}

Params& Query::GetParams() {
  Sync();
  return stmt_.GetParams();
}

Param& Query::ParamByName(const QString& name) { return GetParams().ByName(name); }

void Query::ExecQuery() {
  // Fields, the zeroed row buffer and the per-field blob caches are rebuilt from the output
  // description on every run.
  Close();
  Prepare();
  Transaction& tr = Tr();
  fields_.clear();
  const auto& descs = stmt_.OutputFields();
  for (int i = 0; i < descs.size(); ++i) fields_.push_back(std::make_unique<Field>(this, i, descs[i]));
  row_.assign(stmt_.OutputLength(), 0);
  blobCache_.assign(descs.size(), QVariant());
  blobLoaded_.assign(descs.size(), false);
  rowsAffected_ = 0;
  try {
    if (stmt_.HasCursor()) {
      // The cursor lives in this transaction, even the default one, so registering lets
      // TransactionEnding and TransactionDestroyed close it.
      Register(&tr);
      rs_ = stmt_.OpenCursor(tr);
      Fetch();
    } else {
      // A statement without a cursor but with outputs writes its single output row into row_,
      // which then reads as the current row.
      stmt_.Execute(tr, descs.isEmpty() ? nullptr : row_.data());
      hasRow_ = !descs.isEmpty();
      rowsAffected_ = stmt_.AffectedRecords();
      if (autoCommit_) tr.Commit();
    }
  } catch (const DbError&) {
    // A failure leaves no cursor and no row; under auto-commit the transaction is rolled back if
    // the connection still stands.
    Statement::CloseCursor(rs_);
    hasRow_ = false;
    if (autoCommit_ && db_ && db_->Connected()) tr.Rollback();
    throw;
  }
}

void Query::Fetch() {
  // Clearing the flags makes each blob of the new row be read again.
  blobLoaded_.assign(blobLoaded_.size(), false);
  if (!rs_) {
    hasRow_ = false;
    return;
  }
  int rc = db_->Guard([&] { return rs_->fetchNext(fb::Status(), row_.data()); });
  // Any result other than RESULT_OK ends the cursor, so Eof turns true.
  hasRow_ = rc == IStatus::RESULT_OK;
  if (!hasRow_) Statement::CloseCursor(rs_);
}

void Query::Next() {
  if (!hasRow_) return;
  Fetch();
}

void Query::Close() noexcept {
  // wasOpen keeps a second Close from committing; a statement without a cursor was committed in
  // ExecQuery already.
  const bool wasOpen = rs_ != nullptr || hasRow_;
  Statement::CloseCursor(rs_);
  hasRow_ = false;
  if (wasOpen && autoCommit_ && stmt_.HasCursor()) {
    Transaction* t = GetTransaction();
    try {
      if (t) t->Commit();
    } catch (const DbError&) {
      if (t) t->Rollback();
    }
  }
}

Field& Query::Fields(int i) {
  if (i < 0 || i >= FieldCount()) throw DbError(QStringLiteral("Нет поля с номером %1").arg(i));
  return *fields_[i];
}

Field* Query::FindField(const QString& name) {
  for (auto& f : fields_)
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
  return nullptr;
}

Field& Query::FieldByName(const QString& name) {
  if (Field* f = FindField(name)) return *f;
  throw DbError(QStringLiteral("Поле %1 не найдено").arg(name));
}

// A non-zero short at nullOffset means NULL. A blob is read by its id on first access and cached
// until the next Fetch; a Memo is decoded as text, other blobs stay bytes.
QVariant Query::FieldData(const Field& field) const {
  if (!hasRow_) return QVariant();
  const FieldDesc& d = field.Desc();
  short nullFlag;
  std::memcpy(&nullFlag, row_.data() + d.nullOffset, sizeof nullFlag);
  if (nullFlag) return QVariant();
  const int i = field.Index();
  if (d.IsBlob()) {
    if (!blobLoaded_[i]) {
      QVariant idv = DecodeValue(d, row_.data() + d.offset, db_->Codec());
      QByteArray bytes = db_->Guard([&] { return ReadBlob(db_->Attachment(), Tr().Handle(), idv.value<BlobId>()); });
      blobCache_[i] = d.type == FieldType::Memo ? QVariant(db_->Codec().Decode(bytes.constData(), bytes.size()))
                                                : QVariant(bytes);
      blobLoaded_[i] = true;
    }
    return blobCache_[i];
  }
  return DecodeValue(d, row_.data() + d.offset, db_->Codec());
}

// Streams through ReadBlobPieces and bypasses the blob cache.
bool Query::ReadBlobInPieces(int i, const std::function<bool(const char*, qsizetype)>& piece) {
  if (!hasRow_ || i < 0 || i >= int(fields_.size())) return false;
  const FieldDesc& d = fields_[size_t(i)]->Desc();
  short nullFlag;
  std::memcpy(&nullFlag, row_.data() + d.nullOffset, sizeof nullFlag);
  if (nullFlag || !d.IsBlob()) return false;
  const QVariant idv = DecodeValue(d, row_.data() + d.offset, db_->Codec());
  return db_->Guard([&] { return ReadBlobPieces(db_->Attachment(), Tr().Handle(), idv.value<BlobId>(), piece); });
}

void Query::SetFieldData(Field& field, const QVariant&) {
  throw DbError(QStringLiteral("Поле %1 запроса только для чтения").arg(field.FieldName()));
}

void Query::ReleaseHandles() noexcept {
  Statement::CloseCursor(rs_);
  hasRow_ = false;
}

// With db_ nullptr, Prepare throws and GetTransaction falls back to tr_ alone.
void Query::DatabaseDestroyed() noexcept {
  ReleaseHandles();
  if (registeredWith_) registeredWith_->RemoveClient(this);
  registeredWith_ = nullptr;
  db_ = nullptr;
}

void Query::TransactionDestroyed(Transaction& t) noexcept {
  // The dying transaction is only forgotten, not asked to remove this client.
  if (&t == registeredWith_) {
    Statement::CloseCursor(rs_);
    registeredWith_ = nullptr;
  }
  if (&t == tr_) tr_ = nullptr;
}

void Query::TransactionEnding(Transaction& t) noexcept {
  if (&t != GetTransaction() || !rs_) return;
  // The cursor dies with the transaction; the current row stays readable except its blobs.
  Statement::CloseCursor(rs_);
}

}  // namespace kelpo::db
