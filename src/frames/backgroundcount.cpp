#include "frames/backgroundcount.h"

#include <QThread>

#include "data/qdmod.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dberror.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

std::function<void()> TBackgroundCount::TestHook;

// One run of a count: its own data module (a second connection, closed when the run ends),
// the statement, and what came of it.
class TCountWorker : public QThread {
 public:
  TCountWorker(quint64 ticket, const QString& sql, const TBackgroundCount::ParamValues& params)
      : Ticket(ticket), qdm_(nullptr), sql_(sql), params_(params) {}

  const quint64 Ticket;
  QStringList Values;
  QString Error;

  // User-interface thread: breaks off the statement; the worker then ends with an error.
  void Cancel() { qdm_.ibase.CancelOperation(); }

 protected:
  void run() override {
    try {
      qdm_.ibase.Open();
      db::Query& query = qdm_.Query;
      query.SetSQL(sql_);
      for (const auto& [name, value] : params_) query.ParamByName(name).SetString(value);
      query.ExecQuery();
      for (int i = 0; i < query.FieldCount(); ++i) Values << (query.Eof() ? QString() : query.Fields(i).AsString());
      query.Close();
      if (TBackgroundCount::TestHook) TBackgroundCount::TestHook();
    } catch (const db::DbError& e) {
      Error = e.Message();
    } catch (...) {
      // Nothing may leave the worker: an exception there would end the program.
      Error = CurrentExceptionText();
    }
    qdm_.Query.Close();
    qdm_.ibase.Close();
  }

 private:
  TQDM qdm_;  // copies BaseDM's login and file name when made
  QString sql_;
  TBackgroundCount::ParamValues params_;
};

// Breaks the count off when its dataset closes.
class TBackgroundCount::CloseLink : public db::DataLink {
 public:
  explicit CloseLink(TBackgroundCount& owner) : owner_(owner) {}
  void Closed() override { owner_.BreakOff(); }

 private:
  TBackgroundCount& owner_;
};

TBackgroundCount::TBackgroundCount(QObject* owner) : QObject(owner), closeLink_(std::make_unique<CloseLink>(*this)) {}

TBackgroundCount::~TBackgroundCount() {
  closeLink_.reset();
  BreakOff();
  for (const QPointer<TCountWorker>& worker : workers_) delete worker.data();
}

void TBackgroundCount::BreakOff() {
  Drop();
  for (const QPointer<TCountWorker>& worker : workers_) {
    if (!worker) continue;
    // The statement may not have begun when the first cancel came.
    while (!worker->wait(50)) worker->Cancel();
  }
}

void TBackgroundCount::Start(db::DataSource& source, const QString& sql, Done done, Failed failed,
                             const ParamValues& params) {
  if (closeLink_->GetDataSource() != &source) closeLink_->SetDataSource(&source);
  db::Dataset& ds = *source.DataSet();
  ds_ = &ds;
  sql_ = sql;
  params_ = params;
  done_ = std::move(done);
  failed_ = std::move(failed);
  Run();
}

void TBackgroundCount::Run() {
  Drop();
  stamp_ = ds_->ChangeStamp();
  ticket_ = ++lastTicket_;
  auto* worker = new TCountWorker(ticket_, sql_, params_);
  connect(worker, &QThread::finished, this, [this, worker] { Arrived(worker); }, Qt::QueuedConnection);
  workers_.removeAll(nullptr);
  workers_ << worker;
  worker->start(QThread::LowPriority);
}

void TBackgroundCount::Drop() {
  if (ticket_ == 0) return;
  ticket_ = 0;
  for (const QPointer<TCountWorker>& worker : workers_)
    if (worker && worker->isRunning()) worker->Cancel();
}

void TBackgroundCount::Arrived(TCountWorker* worker) {
  worker->wait();
  workers_.removeAll(worker);
  worker->deleteLater();
  if (worker->Ticket != ticket_) return;  // dropped, or a newer count runs
  ticket_ = 0;
  if (!ds_->Active()) return;
  if (ds_->ChangeStamp() != stamp_) {
    // Rows were posted, deleted or read anew while it ran: its number may be older than they.
    Run();
    return;
  }
  if (!worker->Error.isEmpty()) {
    if (failed_) failed_(worker->Error);
    return;
  }
  if (done_) done_(worker->Values);
}

}  // namespace kelpo
