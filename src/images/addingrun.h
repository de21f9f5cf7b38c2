#pragma once
// One adding of files to a record's pages ("Добавить", drops, pasted files): the files are
// read, measured and stored by a TPageStorer on threads of its own, while the interface thread
// keeps the window painted under the progress panel and takes no input but Esc and the panel's
// "Отмена". With several files a stop ends after the file in hand, which is stored whole; a
// single file is abandoned: nothing of it is stored. An unreadable file ends the adding.
// User-interface thread only.
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "controls/progressloop.h"
#include "images/pagestorer.h"

namespace kelpo {

namespace db {
class Database;
}

class TAddingRun : public QObject {
  Q_OBJECT
 public:
  // paths become pages of record recordGuid after its highest page number, in this order.
  TAddingRun(const db::Database& db, const QString& recordGuid, const QStringList& paths);
  ~TAddingRun() override;

  // Runs to the end, a stop, an unreadable file or an error; progress gets the count of files
  // handled so far after each one.
  void Exec(const std::function<void(int handled)>& progress);

  // What became of each path; nothing for those never reached.
  const std::vector<std::optional<TStoredPage>>& Results() const { return results_; }
  // The job file could not be attached, or the storing failed outside any file: the cause.
  QString Failure() const { return failure_; }
  bool Stopped() const { return loop_.CancelAsked(); }

 private:
  void PageStored(const TStoredPage& page);

  std::vector<std::optional<TStoredPage>> results_;
  std::function<void(int)> progress_;
  int handled_ = 0;
  QString failure_;
  bool finished_ = false;
  TProgressLoop loop_;
  TPageStorer storer_;  // last: stopped and joined before the rest goes
};

}  // namespace kelpo
