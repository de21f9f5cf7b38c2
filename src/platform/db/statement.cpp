/*
 * Wraps one engine statement, its text and its named parameters. SetSQL stores the text and the
 * form that is sent to the engine. Prepare runs only when Prepared() finds the handle missing, the
 * database generation changed or the text changed. OpenCursor and Execute both prepare lazily and
 * rebuild the input message from the parameters on every run. As a database client the statement
 * drops its handles when the database releases them, and forgets the database when it is
 * destroyed.
 */
#include "platform/db/statement.h"

#include "platform/db/textcodec.h"
#include "platform/db/transaction.h"

namespace kelpo::db {

using namespace Firebird;

Statement::Statement(Database* db) : db_(db) {
  // A null database is accepted here; Db() throws on first use instead.
  if (db_) db_->AddClient(this);
}

Statement::~Statement() {
  Unprepare();
  if (db_) db_->RemoveClient(this);
}

Database& Statement::Db() const {
  if (!db_) throw DbError(QStringLiteral("Запрос не связан с базой данных"));
  return *db_;
}

void Statement::SetSQL(const QString& sql, bool paramCheck) {
  if (paramCheck) {
    // parsed_ is the text that gets prepared. With paramCheck false it is the raw text, and the
    // parameters are cleared.
    parsed_ = params_.Parse(sql);
  } else {
    params_.Clear();
    parsed_ = sql;
  }
  sql_ = sql;
}

// A different database generation or a changed parsed_ text makes the statement count as
// unprepared, so the next run prepares again.
bool Statement::Prepared() const { return stmt_ && db_ && generation_ == db_->Generation() && preparedText_ == parsed_; }

void Statement::Prepare(Transaction& tr) {
  if (Prepared()) return;
  Unprepare();
  if (parsed_.trimmed().isEmpty()) throw DbError(QStringLiteral("Текст запроса пуст"));
  Database& db = Db();
  IAttachment* att = db.Attachment();
  // Encoding throws DbError for a character the connection set cannot hold, before the engine is
  // called.
  const QByteArray text = db.Codec().Encode(parsed_);
  db.Guard([&] {
    auto* st = fb::Status();
    stmt_ = att->prepare(st, tr.Handle(), 0, text.constData(), static_cast<unsigned>(db.SqlDialect()),
                         IStatement::PREPARE_PREFETCH_METADATA);
    in_ = stmt_->getInputMetadata(st);
    out_ = stmt_->getOutputMetadata(st);
    hasCursor_ = (stmt_->getFlags(st) & IStatement::FLAG_HAS_CURSOR) != 0;
    outLength_ = out_->getMessageLength(st);
  });
  // These are set only after the engine calls succeed. After a failure preparedText_ stays empty
  // (Unprepare cleared it), so Prepared() stays false.
  fields_ = DescribeMessage(out_, db.Codec());
  generation_ = db.Generation();
  preparedText_ = parsed_;
  ++prepareCount_;
}

IResultSet* Statement::OpenCursor(Transaction& tr) {
  Prepare(tr);
  Database& db = Db();
  return db.Guard([&] {
    // Rebuilt on every run, so parameter values set since the last run are used.
    input_.Build(params_, in_, db.Attachment(), tr.Handle(), db.Codec());
    return stmt_->openCursor(fb::Status(), tr.Handle(), input_.Metadata(), input_.Buffer(), out_, 0);
  });
}

void Statement::Execute(Transaction& tr, unsigned char* outBuffer) {
  Prepare(tr);
  Database& db = Db();
  db.Guard([&] {
    input_.Build(params_, in_, db.Attachment(), tr.Handle(), db.Codec());
    // Output metadata goes to the engine only together with a buffer to receive it.
    stmt_->execute(fb::Status(), tr.Handle(), input_.Metadata(), input_.Buffer(), outBuffer ? out_ : nullptr, outBuffer);
  });
}

qint64 Statement::AffectedRecords() {
  // Before any preparation there is no count to ask for, and the database is not touched.
  if (!stmt_) return 0;
  return static_cast<qint64>(Db().Guard([&] { return stmt_->getAffectedRecords(fb::Status()); }));
}

void Statement::CloseCursor(IResultSet*& rs) noexcept {
  fb::Finish(rs, [](IResultSet* r, CheckStatusWrapper* st) { r->close(st); });
}

void Statement::Unprepare() noexcept {
  input_.Reset();
  if (in_) in_->release();
  if (out_) out_->release();
  in_ = out_ = nullptr;
  fb::Finish(stmt_, [](IStatement* s, CheckStatusWrapper* st) { s->free(st); });
  // Clearing this makes Prepared() false even if the generation is unchanged.
  preparedText_.clear();
}

void Statement::ReleaseHandles() noexcept { Unprepare(); }

void Statement::DatabaseDestroyed() noexcept {
  Unprepare();
  // With db_ null, Db() throws and the destructor skips RemoveClient.
  db_ = nullptr;
}

}  // namespace kelpo::db
