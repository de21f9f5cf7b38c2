/*
 * Database owns one Firebird attachment with its settings, a TextCodec for the connection's
 * character set, a FileClaim on local files, and the lists of registered clients and datasets.
 * Attach builds the parameter block, then attaches or creates, and only afterwards installs the
 * new attachment, claim and codec and advances generation_. Close and a lost connection both go
 * through DropAttachment, where clients and datasets release their handles before the detach.
 * After a loss, onLost_ may choose to wait, and a timer then calls RestoreConnect until it
 * succeeds. attachment_ is set and detached under cancelMutex_, which CancelOperation also takes.
 */
#include "platform/db/database.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <ibase.h>

#include "platform/db/dataset.h"
#include "platform/db/textcodec.h"
#include "platform/db/transaction.h"

namespace kelpo::db {

using namespace Firebird;

// Made only when a lost connection is to be waited out; it holds the retry timer.
struct Database::Restorer {
  QTimer timer;
};

// The first codec follows the default charSet_; later ones are made in Attach.
Database::Database() : codec_(std::make_unique<TextCodec>(charSet_)) {}

Database::~Database() {
  Close();
  // Copies: a client may unregister itself while it is told.
  for (DatabaseClient* c : std::vector<DatabaseClient*>(clients_)) c->DatabaseDestroyed();
  for (Dataset* d : std::vector<Dataset*>(datasets_)) d->DatabaseDestroyed();
}

// Only the name changes here, and codec_ is rebuilt from charSet_ at the next Attach, so an open
// attachment keeps its set. The probe makes an unknown name fail before charSet_ is touched.
void Database::SetCharSet(const QString& charSet) {
  TextCodec probe(charSet);  // throws for an unknown set
  charSet_ = probe.CharSet();
}

const TextCodec& Database::Codec() const { return *codec_; }

IAttachment* Database::Attachment() const {
  if (!attachment_) throw DbError(QStringLiteral("Нет соединения с базой данных"));
  return attachment_;
}

bool Database::IsServerName(const QString& name) {
  // "host:path", "host/port:path", "[::1]/port:path"; a host has no "/" and an absolute path
  // begins with one.
  static const QRegularExpression server(QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9._-]+)(/[A-Za-z0-9_-]+)?:"));
  // Example: "db1/3050:/data/a.fdb" is a server's name; "/data/a.fdb" is not, since a host cannot
  // begin with "/".
  return server.match(name).hasMatch();
}

void Database::Open() {
  // When already attached nothing happens, and changed settings are not read again.
  if (attachment_) return;
  Attach(false, QString(), 0);
}

void Database::CreateDatabase(const QString& defaultCharSet, int pageSize) {
  // An open attachment is closed first, along with its datasets.
  if (attachment_) Close();
  Attach(true, defaultCharSet, pageSize);
}

void Database::Attach(bool create, const QString& defaultCharSet, int pageSize) {
  if (path_.isEmpty()) throw DbError(QStringLiteral("Не указан файл базы данных"));
  // Made before the engine is asked, so a failure leaves the old codec in place.
  auto codec = std::make_unique<TextCodec>(charSet_);
  // Before the engine has the file: another user's engine must not have it at the same time.
  FileClaim claim;
  if (!create && !IsServerName(path_)) claim = FileClaim(path_);
  IAttachment* attached = nullptr;
  fb::Call([&] {
    auto* st = fb::Status();
    // The parameter block is disposed on success and also before any exception passes on.
    IXpbBuilder* dpb = fb::Util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    try {
      dpb->insertTag(st, isc_dpb_utf8_filename);
      dpb->insertString(st, isc_dpb_user_name, user_.toUtf8().constData());
      dpb->insertString(st, isc_dpb_password, password_.toUtf8().constData());
      if (!role_.isEmpty()) dpb->insertString(st, isc_dpb_sql_role_name, role_.toUtf8().constData());
      dpb->insertString(st, isc_dpb_lc_ctype, charSet_.toLatin1().constData());
      dpb->insertInt(st, isc_dpb_sql_dialect, dialect_);
      // A plain path stays with the engine inside the process; a server's name goes through
      // the remote provider.
      if (!IsServerName(path_)) dpb->insertString(st, isc_dpb_config, "Providers=Engine12");
      if (forcedWrites_ >= 0) dpb->insertInt(st, isc_dpb_force_write, forcedWrites_);
      if (noDbTriggers_) dpb->insertInt(st, isc_dpb_no_db_triggers, 1);
      // A local path gets the platform's separators; a server's name is passed as written.
      const QByteArray file = IsServerName(path_) ? path_.toUtf8() : QDir::toNativeSeparators(path_).toUtf8();
      if (create) {
        dpb->insertInt(st, isc_dpb_page_size, pageSize);
        dpb->insertString(st, isc_dpb_set_db_charset, defaultCharSet.toLatin1().constData());
        attached = fb::Provider()->createDatabase(st, file.constData(), dpb->getBufferLength(st), dpb->getBuffer(st));
      } else {
        attached = fb::Provider()->attachDatabase(st, file.constData(), dpb->getBufferLength(st), dpb->getBuffer(st));
      }
    } catch (...) {
      dpb->dispose();
      throw;
    }
    dpb->dispose();
  });
  if (create && !IsServerName(path_)) {
    // A new file nobody else knows of yet; claimed before anything is written into it.
    try {
      claim = FileClaim(path_);
    } catch (...) {
      // When the claim fails, the new attachment is detached again, so none is left that Database
      // does not hold.
      fb::Finish(attached, [](IAttachment* a, CheckStatusWrapper* st) { a->detach(st); });
      throw;
    }
  }
  {
    std::lock_guard<std::mutex> lock(cancelMutex_);
    // attachment_ changes only under the lock that CancelOperation takes.
    attachment_ = attached;
  }
  claim_ = std::move(claim);
  codec_ = std::move(codec);
  // Advanced only after the attachment, claim and codec are all in place.
  ++generation_;
}

void Database::Close() noexcept {
  // The timer is stopped first so that no retry can attach again after closing.
  if (restorer_) restorer_->timer.stop();
  CloseDataSets();
  DropAttachment();
}

void Database::DropAttachment() noexcept {
  // Statements and cursors first, then transactions, then the attachment itself.
  for (int order = 0; order < 2; ++order)
    for (DatabaseClient* c : std::vector<DatabaseClient*>(clients_))
      if ((dynamic_cast<Transaction*>(c) != nullptr) == (order == 1)) c->ReleaseHandles();
  // Datasets release their handles after all clients have released theirs.
  for (Dataset* d : std::vector<Dataset*>(datasets_)) d->ReleaseHandles();
  {
    std::lock_guard<std::mutex> lock(cancelMutex_);
    fb::Finish(attachment_, [](IAttachment* a, CheckStatusWrapper* st) { a->detach(st); });
  }
  claim_.Release();  // after the engine has let go of the file
}

void Database::CancelOperation() noexcept {
  std::lock_guard<std::mutex> lock(cancelMutex_);
  if (!attachment_) return;
  // This status is made here and disposed after the cancel.
  CheckStatusWrapper st(fb::Master()->getStatus());
  attachment_->cancelOperation(&st, fb_cancel_raise);  // "nothing to cancel" is no error here
  st.dispose();
}

void Database::Execute(const QString& sql) {
  // Each call runs in its own write transaction, which is committed only after execute returns.
  Transaction tr(*this, Transaction::WriteOptions());
  const QByteArray text = codec_->Encode(sql);
  Guard([&] {
    Attachment()->execute(fb::Status(), tr.Handle(), 0, text.constData(), static_cast<unsigned>(dialect_), nullptr,
                          nullptr, nullptr, nullptr);
  });
  tr.Commit();
}

void Database::CloseDataSets() noexcept {
  for (Dataset* d : std::vector<Dataset*>(datasets_)) d->CloseNoThrow();
}

std::vector<Dataset*> Database::DataSets() const { return datasets_; }

void Database::AddClient(DatabaseClient* c) { clients_.push_back(c); }
void Database::RemoveClient(DatabaseClient* c) { clients_.erase(std::remove(clients_.begin(), clients_.end(), c), clients_.end()); }
void Database::AddDataSet(Dataset* d) { datasets_.push_back(d); }
void Database::RemoveDataSet(Dataset* d) { datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), d), datasets_.end()); }

bool Database::WaitingForRestore() const { return restorer_ && restorer_->timer.isActive(); }

void Database::ConnectionLost(const DbError& e) {
  // A loss reported while one is being handled, or when nothing is attached, is ignored.
  if (handlingLoss_ || !attachment_) return;
  handlingLoss_ = true;
  // Datasets keep the rows they show and any record being typed; only handles go.
  DropAttachment();
  // With no handler the loss simply fails, and no retry is scheduled.
  LostConnectAction action = onLost_ ? onLost_(*this, e) : LostConnectAction::Fail;
  handlingLoss_ = false;
  if (action != LostConnectAction::WaitRestore) return;
  // The timer is made and connected once; later losses only start it again.
  if (!restorer_) {
    restorer_ = std::make_unique<Restorer>();
    QObject::connect(&restorer_->timer, &QTimer::timeout, [this] { RestoreConnect(); });
  }
  restorer_->timer.start(restoreInterval_);
}

// A failed attach returns false and leaves the timer running, so the next try comes after
// restoreInterval_.
bool Database::RestoreConnect() {
  if (attachment_) return true;
  try {
    Attach(false, QString(), 0);
  } catch (const DbError&) {
    return false;
  }
  if (restorer_) restorer_->timer.stop();
  if (onRestored_) onRestored_(*this);
  return true;
}

Database::ChangedRowChoice Database::RowChanged() {
  // Without a handler the caller gets RowChangedError.
  if (!onRowChanged_) throw RowChangedError();
  return onRowChanged_(*this);
}

void Database::SetUpLike(const Database& like) {
  // Copies connection settings only; no attachment is made or shared.
  SetDatabaseName(like.DatabaseName());
  SetUserName(like.UserName());
  SetPassword(like.Password());
  SetCharSet(like.CharSet());
  SetNoDbTriggers(like.NoDbTriggers());
}

}  // namespace kelpo::db
