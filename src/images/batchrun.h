#pragma once
// One run of the batch load by pattern: for each record in number order, its folder below the
// root is listed and its files are handed to a TPageStorer, which reads them ahead and stores
// them on threads of their own; this side follows the stored pages on the interface thread
// (progress panel, report) and lists the next folders as the storing gets near them.
#include <QObject>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

#include "images/batchpattern.h"
#include "images/batchrecords.h"
#include "images/pagestorer.h"

class QEventLoop;

namespace kelpo {

namespace db {
class Database;
}

class TBatchRun : public QObject {
  Q_OBJECT
 public:
  struct TSettings {
    QString Root;
    QString Pattern;  // lower case
    int Zeros = 0;
    int From = 0;  // the numbers asked for: those between without a record are named
    int To = 0;
  };
  // The report keeps this many lines; the rest are counted.
  static constexpr int kReportLines = 30;

  TBatchRun(const db::Database& db, std::vector<TBatchRecord> records, TSettings settings, QObject* parent = nullptr);
  ~TBatchRun() override;

  // Runs to the end, a stop or a storing error, with this thread's events going. When the event
  // loop is ended from outside (the program is ending) the run stops after the page in hand
  // and returns once it is stored.
  void Exec();
  // Stops after the page in hand: the one entry for "Отмена", the close box and the program's
  // end. Any time, also before Exec.
  void Stop();
  bool Stopped() const { return stopped_; }

  // After Exec: a storing error naming record and file, empty when none.
  QString Failure() const { return failure_; }
  // The report's lines (at most kReportLines) and how many more there were.
  QStringList ReportLines() const { return report_; }
  int MoreReportLines() const { return moreReport_; }
  // The last record whose pages were stored or looked at; empty when none.
  QString LastRecordGuid() const { return lastRecord_; }

 signals:
  // A record folder was listed; its files are read from now on.
  void FolderListed(const QString& folder);
  // A file of a record folder was handled (stored or skipped).
  void FileProcessed(const QString& path);

 private:
  struct TRecordRun {
    QString Guid;
    QString Label;       // "Дело " + number
    QString FolderName;  // from the pattern
    QStringList Files;
    int FirstIndex = 0;
    int Resolved = 0;
    int Loaded = 0;
    qint64 StartedMs = -1;
    QStringList Lines;
    bool Listed = false;  // the folder was found and listed: the count line follows
    bool Complete() const { return Resolved == Files.size(); }
  };

  TPageStorer& Storer();
  void Finished();
  void Feed();
  void ListRecord(const TBatchRecord& record);
  void PageStored(const TStoredPage& page);
  void ShowProgress(const TRecordRun& record);
  void FlushComplete(bool all);
  void AddReport(const QString& line);

  const db::Database& db_;
  std::vector<TBatchRecord> records_;
  const TSettings settings_;
  std::unique_ptr<TPageStorer> storer_;
  std::size_t nextRecord_ = 0;
  int added_ = 0;     // files handed to the storer
  int resolved_ = 0;  // files stored or skipped
  std::deque<TRecordRun> running_;
  QStringList report_;
  int moreReport_ = 0;
  QString failure_;
  QString lastRecord_;
  QEventLoop* loop_ = nullptr;
  bool finished_ = false;
  bool stopped_ = false;
};

}  // namespace kelpo
