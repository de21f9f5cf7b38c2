#pragma once
// Stores the pages of a batch load on a thread of its own, over an attachment of its own to the
// job file, so that the interface thread never waits for a commit's flush to disk. Pages are
// stored in the order they were added, each record's after its highest page number, each page
// in one insert committed at once: a run that is stopped or killed leaves whole pages, numbered
// without gaps. The files are read ahead by a TPagePipeline within its memory budget.
//
// Made, started, fed (Add, Finish) and stopped on the interface thread; its signals come from
// the storing thread (queued to receivers on the interface thread). The storing thread starts
// only with Start: a failure to attach can come at once, and a signal emitted before its
// receiver is connected is lost.
#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "images/pagepipeline.h"
#include "images/preparedpage.h"

namespace kelpo {

namespace db {
class Database;
}

// What became of one added file.
struct TStoredPage {
  int Index = -1;
  TPreparedPage::TState State = TPreparedPage::TState::UnknownType;
  int Nom = 0;               // its page number when stored; else 0
  bool Undecodable = false;  // stored without thumbnail
  QString Trouble;           // why, for such a page
  QString Error;             // why it was not read
  QString DbError;           // storing failed: nothing was written for it and the run ends
  bool Abandoned = false;    // broken off by Abandon: nothing was written for it
};

class TPageStorer : public QObject {
  Q_OBJECT
 public:
  // Will attach to db's file with db's login; threads and budget as TPagePipeline takes them.
  explicit TPageStorer(const db::Database& db, int threads = 0, qint64 budget = TPagePipeline::kMemoryBudget);
  ~TPageStorer() override;  // stops after the page in hand and waits for it

  // Starts the storing thread (once; later calls do nothing). Connect to the signals first.
  void Start();

  // Queues path as the next page of record recordGuid; returns its index (0, 1, 2 ... in the
  // order added).
  int Add(const QString& recordGuid, const QString& path);
  // No more pages will be added: the storing ends after the last one.
  void Finish();
  // Ends after the page in hand (which is stored whole); the rest is not read or stored.
  void Stop();
  bool Stopping() const { return stop_; }
  // Ends at once: the page in hand is broken off and not stored (what was stored before
  // stays). Its result comes as a page with Abandoned set.
  void Abandon();
  // An unreadable file ends the storing after it (the files after it are not stored).
  void SetStopAtUnreadable(bool stop) { stopAtUnreadable_ = stop; }

 signals:
  void Stored(const kelpo::TStoredPage& page);
  // The job file could not be attached: nothing was stored.
  void Failed(const QString& message);
  // The storing thread has ended (all stored, stopped, or after an error).
  void Finished();

 private:
  void Run(QString path, QString user, QString password, QString charSet, bool noDbTriggers);
  QString RecordOf(int index);

  TPagePipeline pipeline_;
  const QString path_, user_, password_, charSet_;
  const bool noDbTriggers_;
  std::mutex mutex_;
  std::deque<std::pair<int, QString>> recordStarts_;  // first index of each record, not yet passed
  QString lastAdded_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> abandon_ = false;
  bool stopAtUnreadable_ = false;  // set before Start
  std::mutex attachedMutex_;
  db::Database* attached_ = nullptr;  // the storing thread's connection while it is open
  std::thread thread_;
};

}  // namespace kelpo

Q_DECLARE_METATYPE(kelpo::TStoredPage)
