/*
 * Drives one TPageStorer run inside a TProgressLoop: the constructor queues every path and closes
 * the job, and Exec starts the storer and spins the loop until the storer's Finished quits it.
 * Each stored page is filed under its index into Results and counted for the progress callback. A
 * cancel abandons a single-file run and stops a longer one.
 */
#include "images/addingrun.h"

namespace kelpo {

TAddingRun::TAddingRun(const db::Database& db, const QString& recordGuid, const QStringList& paths)
    : results_(paths.size()),
      loop_([this] {
        if (results_.size() == 1) storer_.Abandon();
        else storer_.Stop();
      }),
      storer_(db) {
  storer_.SetStopAtUnreadable(true);
  connect(&storer_, &TPageStorer::Stored, this, &TAddingRun::PageStored);
  connect(&storer_, &TPageStorer::Failed, this, [this](const QString& message) {
    failure_ = QStringLiteral("Ошибка подключения к базе: ") + message;
  });
  connect(&storer_, &TPageStorer::Finished, this, [this] {
    finished_ = true;
    loop_.Quit();
  });
  for (const QString& path : paths) storer_.Add(recordGuid, path);
  storer_.Finish();
}

TAddingRun::~TAddingRun() = default;

void TAddingRun::Exec(const std::function<void(int)>& progress) {
  progress_ = progress;
  loop_.OfferCancelOnPanel();
  storer_.Start();
  loop_.Exec();
  // Ended from outside (the program is ending): the page in hand is stored whole.
  if (!finished_) storer_.Stop();
}

void TAddingRun::PageStored(const TStoredPage& page) {
  // A page outside the path indexes carries only an error of the whole storing, kept as the
  // failure.
  if (page.Index < 0 || page.Index >= int(results_.size())) {
    if (!page.DbError.isEmpty()) failure_ = page.DbError;
    return;
  }
  results_[page.Index] = page;
  ++handled_;
  if (progress_) progress_(handled_);
}

}  // namespace kelpo
