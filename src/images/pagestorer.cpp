/*
 * Runs the storing loop of TPageStorer on a thread of its own. Run attaches with the login copied
 * in the constructor, takes each prepared page from the pipeline by index, and inserts it under
 * the record that RecordOf finds for that index. It then commits or rolls back at once and emits
 * Stored. Add notes in recordStarts_ where each record's pages begin, and RecordOf trims that list
 * as the indexes pass, both under mutex_. Stop and Abandon set atomics that the loop reads;
 * Abandon also cancels the operation on the attached connection, reached through attached_ under
 * attachedMutex_.
 */
#include "images/pagestorer.h"

#include "data/writingfailure.h"

#include "platform/db/database.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/system/programend.h"

namespace kelpo {

namespace {

const QString kInsertPage = QStringLiteral(
    "insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,HEIGHT,WIDTH,NOM,ORIGINAL_IMAGE,SMALL_IMAGE) "
    "values (gen_uuid(),CHAR_TO_UUID(:GUID_REC),:ID_TYPE,:FILESIZE,:HEIGHT,:WIDTH,:NOM,:ORIGINAL_IMAGE,:SMALL_IMAGE)");
const QString kLastNom = QStringLiteral("select max(NOM) from IMAGES where GUID_REC=CHAR_TO_UUID(:GUID_REC)");

}  // namespace

// The login is copied here on the interface thread, and Start hands the copies to the storing
// thread by value.
TPageStorer::TPageStorer(const db::Database& db, int threads, qint64 budget)
    : pipeline_(threads, budget),
      path_(db.DatabaseName()),
      user_(db.UserName()),
      password_(db.Password()),
      charSet_(db.CharSet()),
      noDbTriggers_(db.NoDbTriggers()) {
  // Registered so that TStoredPage can travel in Stored signals queued across threads.
  qRegisterMetaType<TStoredPage>();
}

void TPageStorer::Start() {
  // Once the thread exists it stays joinable until the destructor joins it, so a later Start does
  // nothing.
  if (thread_.joinable()) return;
  thread_ = std::thread(&TPageStorer::Run, this, path_, user_, password_, charSet_, noDbTriggers_);
}

TPageStorer::~TPageStorer() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

int TPageStorer::Add(const QString& recordGuid, const QString& path) {
  // The record is noted before the storing thread can ask for it: RecordOf waits for mutex_.
  std::lock_guard lock(mutex_);
  const int index = pipeline_.Append(path);
  // A new entry only when the record differs from the last one added: adding A, A, B, A gives
  // starts 0 (A), 2 (B), 3 (A).
  if (recordStarts_.empty() || lastAdded_ != recordGuid) recordStarts_.emplace_back(index, recordGuid);
  lastAdded_ = recordGuid;
  return index;
}

void TPageStorer::Finish() { pipeline_.Finish(); }

void TPageStorer::Stop() {
  stop_ = true;
  pipeline_.Stop();
}

void TPageStorer::Abandon() {
  abandon_ = true;
  Stop();
  std::lock_guard lock(attachedMutex_);
  if (attached_) attached_->CancelOperation();
}

QString TPageStorer::RecordOf(int index) {
  // Run asks for ascending indexes, so each entry whose successor starts at or before index is
  // passed for good and is dropped. With starts 0 (A) and 2 (B), RecordOf(2) pops A and gives B.
  std::lock_guard lock(mutex_);
  while (recordStarts_.size() > 1 && recordStarts_[1].first <= index) recordStarts_.pop_front();
  return recordStarts_.empty() ? QString() : recordStarts_.front().second;
}

void TPageStorer::Run(QString path, QString user, QString password, QString charSet, bool noDbTriggers) {
  try {
    db::Database db;
    db.SetDatabaseName(path);
    db.SetUserName(user);
    db.SetPassword(password);
    db.SetCharSet(charSet);
    db.SetNoDbTriggers(noDbTriggers);  // as the job file's own connection
    try {
      db.Open();
    } catch (const std::exception& e) {
      // A failure to attach is reported by Failed, then the pipeline is stopped and Finished
      // follows; nothing was stored.
      emit Failed(QString::fromUtf8(e.what()));
      pipeline_.Stop();
      emit Finished();
      return;
    }
    {
      std::lock_guard lock(attachedMutex_);
      attached_ = &db;
    }
    // Clears attached_ on every way out of this scope, and before db is destroyed, so Abandon
    // cannot reach the connection once it is gone.
    struct Detached {
      TPageStorer* self;
      ~Detached() {
        std::lock_guard lock(self->attachedMutex_);
        self->attached_ = nullptr;
      }
    } detached{this};
    db::Transaction write(db, db::Transaction::WriteOptions());
    db::Query insert(db, &write);
    insert.SetAutoCommit(false);  // one commit a page, unless the page was abandoned meanwhile
    insert.SetSQL(kInsertPage);
    db::Query lastNom(db, &write);
    lastNom.SetAutoCommit(true);
    lastNom.SetSQL(kLastNom);
    QString record;
    // record starts empty, so the first page always looks up its record's highest number.
    int nom = 1;
    for (int i = 0;; ++i) {
      std::optional<TPreparedPage> page = pipeline_.Take(i);
      if (!page) break;
      TStoredPage result;
      result.Index = i;
      result.State = page->State;
      result.Error = page->Error;
      result.Undecodable = page->Undecodable;
      result.Trouble = page->Trouble;
      if (page->State == TPreparedPage::TState::Ready && !abandon_) {
        try {
          const QString owner = RecordOf(i);
          // The highest number is read only when the record changes; later pages of the same
          // record keep counting from nom.
          if (owner != record) {
            lastNom.ParamByName(QStringLiteral("GUID_REC")).SetString(owner);
            lastNom.ExecQuery();
            // One after the highest page number stored, or 1 when the record has none (max gives
            // null): a highest of 7 gives 8.
            nom = lastNom.Fields(0).IsNull() ? 1 : lastNom.Fields(0).AsInteger() + 1;
            lastNom.Close();
            record = owner;
          }
          insert.ParamByName(QStringLiteral("GUID_REC")).SetString(owner);
          insert.ParamByName(QStringLiteral("ID_TYPE")).SetInteger(page->FType);
          insert.ParamByName(QStringLiteral("FILESIZE")).SetInteger(int(page->Bytes.size()));
          insert.ParamByName(QStringLiteral("HEIGHT")).SetInteger(page->Height);
          insert.ParamByName(QStringLiteral("WIDTH")).SetInteger(page->Width);
          insert.ParamByName(QStringLiteral("NOM")).SetInteger(nom);
          insert.ParamByName(QStringLiteral("ORIGINAL_IMAGE")).SetBytes(page->Bytes);
          insert.ParamByName(QStringLiteral("SMALL_IMAGE")).SetBytes(page->Small.isEmpty() ? QByteArray() : page->Small);
          insert.ExecQuery();
          insert.Close();
          // Decided here, before the commit: a page abandoned while it was written is not stored.
          if (abandon_) {
            write.Rollback();
            result.Abandoned = true;
          } else {
            write.Commit();
            // nom rises only after a commit, so a rolled-back page leaves no gap in the numbering.
            result.Nom = nom++;
          }
        } catch (const db::DbError& e) {
          write.Rollback();
          if (abandon_) result.Abandoned = true;  // the write was broken off on purpose
          else result.DbError = WritingFailureText(e);  // a full disk by name, not the engine's English
        } catch (const std::exception& e) {
          write.Rollback();
          result.DbError = QString::fromUtf8(e.what());
        }
      } else if (page->State == TPreparedPage::TState::Ready) {
        result.Abandoned = true;
      }
      page.reset();
      pipeline_.Done(i);
      emit Stored(result);
      // The program's end stops the run after the page in hand, even while the interface
      // thread is busy.
      if (!result.DbError.isEmpty() || result.Abandoned || ProgramEndRequested()) break;
      // The unreadable page is itself reported by Stored before the loop ends.
      if (stopAtUnreadable_ && result.State == TPreparedPage::TState::Unreadable) break;
    }
  } catch (const db::DbError& e) {
    // An error outside any single page, such as the transaction or queries failing to start, comes
    // as a Stored result with Index -1.
    TStoredPage result;
    result.DbError = WritingFailureText(e);
    emit Stored(result);
  } catch (const std::exception& e) {
    TStoredPage result;
    result.DbError = QString::fromUtf8(e.what());
    emit Stored(result);
  }
  // Reached on every way out, so the pipeline's readers are stopped before Finished is emitted.
  pipeline_.Stop();
  emit Finished();
}

}  // namespace kelpo
