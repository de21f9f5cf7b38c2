/*
 * Runs one engine transaction for a Database. Start builds the parameter block from Options, and
 * Handle starts the transaction on first use. Registered clients, such as cursors, hear
 * TransactionEnding before every commit or rollback and TransactionDestroyed when the object dies.
 * As a database client the transaction rolls back when the database releases handles.
 */
#include "platform/db/transaction.h"

#include <algorithm>
#include <ibase.h>

namespace kelpo::db {

using namespace Firebird;

Transaction::Transaction(Database& db, const Options& options) : db_(&db), options_(options) { db_->AddClient(this); }

Transaction::~Transaction() {
  // Rolling back first lets clients see TransactionEnding before TransactionDestroyed.
  Rollback();
  // Iterates over a copy because a client may call RemoveClient from inside the callback.
  for (TransactionClient* c : std::vector<TransactionClient*>(clients_)) c->TransactionDestroyed(*this);
  if (db_) {
    // Clears database defaults that point here so they cannot dangle.
    if (db_->DefaultTransaction() == this) db_->SetDefaultTransaction(nullptr);
    if (db_->DefaultUpdateTransaction() == this) db_->SetDefaultUpdateTransaction(nullptr);
    db_->RemoveClient(this);
  }
}

void Transaction::Start() {
  if (handle_) return;
  if (!db_) throw DbError(QStringLiteral("Транзакция не связана с базой данных"));
  IAttachment* att = db_->Attachment();
  db_->Guard([&] {
    auto* st = fb::Status();
    IXpbBuilder* tpb = fb::Util()->getXpbBuilder(st, IXpbBuilder::TPB, nullptr, 0);
    try {
      // WriteOptions, for example, gives write, nowait, read_committed and rec_version.
      tpb->insertTag(st, options_.readOnly ? isc_tpb_read : isc_tpb_write);
      tpb->insertTag(st, options_.wait ? isc_tpb_wait : isc_tpb_nowait);
      if (options_.isolation == Isolation::ReadCommitted) {
        tpb->insertTag(st, isc_tpb_read_committed);
        tpb->insertTag(st, options_.recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
      } else {
        tpb->insertTag(st, isc_tpb_concurrency);
      }
      handle_ = att->startTransaction(st, tpb->getBufferLength(st), tpb->getBuffer(st));
    } catch (...) {
      // The builder is disposed on failure as well as on success.
      tpb->dispose();
      throw;
    }
    tpb->dispose();
  });
}

ITransaction* Transaction::Handle() {
  StartIfNeeded();
  return handle_;
}

void Transaction::NotifyEnding() noexcept {
  for (TransactionClient* c : std::vector<TransactionClient*>(clients_)) c->TransactionEnding(*this);
}

void Transaction::Commit() {
  if (!handle_) return;
  NotifyEnding();
  db_->Guard([&] { handle_->commit(fb::Status()); });
  // Reset only after a successful commit. If commit throws, the handle stays and the destructor's
  // rollback still runs.
  handle_ = nullptr;  // commit released it
}

void Transaction::Rollback() noexcept {
  if (!handle_) return;
  NotifyEnding();
  fb::Finish(handle_, [](ITransaction* t, CheckStatusWrapper* st) { t->rollback(st); });
}

void Transaction::ReleaseHandles() noexcept { Rollback(); }

void Transaction::DatabaseDestroyed() noexcept {
  // The pointers are dropped without calling the engine.
  handle_ = nullptr;
  db_ = nullptr;
}

void Transaction::AddClient(TransactionClient* c) { clients_.push_back(c); }
void Transaction::RemoveClient(TransactionClient* c) {
  // Erase-remove drops every entry equal to c, duplicates included.
  clients_.erase(std::remove(clients_.begin(), clients_.end(), c), clients_.end());
}

}  // namespace kelpo::db
