/*
 * Runs a batch load on the interface thread. Feed lists record folders and hands their files to a
 * storer created at the first file. PageStored finds each stored page's record by its running
 * index, counts it, shows progress and calls Feed again. FlushComplete writes each record's report
 * lines, in record order, once all its files are resolved. Exec spins a local event loop until
 * Finished quits it.
 */
#include "images/batchrun.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <cmath>

#include "common/formatting.h"
#include "controls/appsplash.h"
#include "controls/progresspanel.h"
#include "platform/db/database.h"
#include "platform/system/programend.h"

namespace kelpo {

namespace {

const QString kLoadingImages = QStringLiteral("Загрузка изображений...");
// Files listed ahead of the storing: enough to keep the readers busy across record folders.
constexpr int kFeedAhead = 2 * TPagePipeline::kMaxWaiting;
// Records listed in one turn of the event loop, so that a long stretch of empty folders does
// not hold the window.
constexpr int kRecordsPerTurn = 64;

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Gives the report's reason for a page that was not stored; any other state gives an empty string.
QString Why(const TStoredPage& page) {
  switch (page.State) {
    case TPreparedPage::TState::TooLarge: return QStringLiteral("больше 2 ГБ");
    case TPreparedPage::TState::Unreadable: return QStringLiteral("не удалось прочитать");
    case TPreparedPage::TState::UnknownType: return QStringLiteral("неизвестный тип файла");
    case TPreparedPage::TState::NotRegular: return QStringLiteral("не обычный файл");
    default: return QString();
  }
}

}  // namespace

TBatchRun::TBatchRun(const db::Database& db, std::vector<TBatchRecord> records, TSettings settings, QObject* parent)
    : QObject(parent), db_(db), records_(std::move(records)), settings_(std::move(settings)) {
  connect(&ProgramEnd::Instance(), &ProgramEnd::requested, this, &TBatchRun::Stop);
  // If a program end was asked for before this point, the run starts stopped, so Feed lists
  // nothing.
  if (ProgramEndRequested()) stopped_ = true;
  std::vector<int> numbers;
  numbers.reserve(records_.size());
  for (const TBatchRecord& r : records_) numbers.push_back(r.Dnom);
  int more = 0;
  // E.g. From 1, To 10 and records 1, 2, 3, 10 give "4–9"; ranges past kReportLines only raise
  // more.
  const QStringList missing = MissingNumberRanges(numbers, settings_.From, settings_.To, kReportLines, &more);
  if (!missing.isEmpty())
    AddReport(QStringLiteral("Нет дел с номерами: ") + missing.join(QStringLiteral(", ")) +
              (more > 0 ? QStringLiteral(" … и ещё %1").arg(more) : QString()));
}

TPageStorer& TBatchRun::Storer() {
  // Attached at the first file: a run that finds nothing to load needs no second connection.
  if (!storer_) {
    storer_ = std::make_unique<TPageStorer>(db_);
    connect(storer_.get(), &TPageStorer::Stored, this, &TBatchRun::PageStored);
    connect(storer_.get(), &TPageStorer::Failed, this, [this](const QString& message) {
      failure_ = QStringLiteral("Ошибка подключения к базе: ") + message;
    });
    connect(storer_.get(), &TPageStorer::Finished, this, &TBatchRun::Finished);
    storer_->Start();
  }
  return *storer_;
}

// Can be reached from Feed inside Exec before the loop runs; finished_ then keeps Exec from
// entering it.
void TBatchRun::Finished() {
  finished_ = true;
  if (loop_) loop_->quit();
}

TBatchRun::~TBatchRun() = default;

void TBatchRun::Stop() {
  stopped_ = true;
  if (storer_) storer_->Stop();
}

void TBatchRun::Exec() {
  QEventLoop loop;
  loop_ = &loop;
  Feed();
  // Feed may finish at once, and a loop entered then would wait for a quit that never comes.
  if (!finished_) loop.exec();
  loop_ = nullptr;
  if (!finished_) {
    // The loop was ended from outside: the program is ending. The page in hand is stored whole.
    Stop();
    storer_.reset();
  }
  // Records never reached are dropped; those with at least one resolved page are reported.
  FlushComplete(true);
  AppSplash().Close();
}

void TBatchRun::Feed() {
  int listed = 0;
  // added_ minus resolved_ counts the files handed over but not yet resolved. Listing pauses when
  // that reaches kFeedAhead, or after kRecordsPerTurn records.
  while (!stopped_ && added_ - resolved_ < kFeedAhead && nextRecord_ < records_.size() && listed < kRecordsPerTurn) {
    ListRecord(records_[nextRecord_++]);
    ++listed;
  }
  FlushComplete(false);
  // While files are pending, each PageStored calls Feed again; only an idle run requeues itself
  // below.
  if (stopped_ || nextRecord_ >= records_.size()) {
    // A run that never added a file has no storer and ends directly.
    if (storer_) storer_->Finish();
    else Finished();
  } else if (added_ == resolved_) {
    // Nothing to store yet: list on in the next turn, with the window served between.
    QMetaObject::invokeMethod(this, &TBatchRun::Feed, Qt::QueuedConnection);
  }
}

void TBatchRun::ListRecord(const TBatchRecord& record) {
  TRecordRun run;
  run.Guid = record.Guid;
  run.Label = QStringLiteral("Дело ") + record.FullNomer;
  run.FolderName = RecordFolderName(settings_.Pattern, record.FullNomer, record.Dnom, settings_.Zeros);
  // PageStored takes page.Index minus this as the position in Files, so files count in the order
  // Add receives them.
  run.FirstIndex = added_;
  const QStringList folders = MatchingFolders(settings_.Root, run.FolderName);
  // No match or several matches: one report line, no files and Listed false, so the record is
  // complete at once and gets no count line.
  if (folders.size() != 1) {
    run.Lines << run.Label + (folders.isEmpty()
                                  ? QStringLiteral(": папка \"%1\" не найдена").arg(run.FolderName)
                                  : QStringLiteral(": папке \"%1\" соответствует несколько папок, дело пропущено")
                                        .arg(run.FolderName));
  } else {
    const TFolderFiles listing = ListRecordFolder(folders.front());
    emit FolderListed(folders.front());
    run.Listed = true;
    run.Files = listing.Files;
    for (const TSkippedFile& skipped : listing.Skipped)
      run.Lines << run.Label + QStringLiteral(": пропущен файл ") + skipped.Name + QStringLiteral(" (") + skipped.Why +
                       QStringLiteral(")");
    for (const QString& file : run.Files) Storer().Add(run.Guid, file);
    added_ += int(run.Files.size());
  }
  running_.push_back(std::move(run));
}

void TBatchRun::PageStored(const TStoredPage& page) {
  // A storing error tied to no file (negative index) sets the failure and counts nothing.
  if (!page.DbError.isEmpty() && page.Index < 0) {
    failure_ = QStringLiteral("Ошибка записи в базу:\r") + page.DbError;
    return;
  }
  auto it = running_.begin();
  while (it != running_.end() && (it->Files.isEmpty() || page.Index >= it->FirstIndex + it->Files.size())) ++it;
  if (it == running_.end()) return;
  TRecordRun& record = *it;
  const QString path = record.Files.at(page.Index - record.FirstIndex);
  const QString fileName = QFileInfo(path).fileName();
  // A record's clock and the panel start at its first resolved page.
  if (record.StartedMs < 0) {
    record.StartedMs = NowMs();
    AppSplash().Open(kLoadingImages, 100);
  }
  ++resolved_;
  ++record.Resolved;
  // A file the database refused still counts as resolved, so the record can complete.
  if (!page.DbError.isEmpty()) {
    failure_ = QStringLiteral("Ошибка записи в базу: ") + record.Label + QStringLiteral(", файл ") + path +
               QStringLiteral("\r") + page.DbError;
  } else if (page.State == TPreparedPage::TState::Ready) {
    ++record.Loaded;
    if (page.Undecodable)
      record.Lines << record.Label + QStringLiteral(": файл ") + fileName + QStringLiteral(" сохранён без миниатюры (") +
                          page.Trouble + QStringLiteral(")");
  } else {
    record.Lines << record.Label + QStringLiteral(": пропущен файл ") + fileName + QStringLiteral(" (") + Why(page) +
                        QStringLiteral(")");
  }
  ShowProgress(record);
  emit FileProcessed(path);
  if (record.Complete()) AppSplash().Close();
  FlushComplete(false);
  Feed();
}

void TBatchRun::ShowProgress(const TRecordRun& record) {
  const int count = int(record.Files.size());
  const int done = record.Resolved;
  // 3 files show 0, 50 and 100 percent; a single file shows 100.
  const int percent = count == 1 ? 100 : int(std::lround((done - 1) * 100.0 / (count - 1)));
  const double secondsEach = (NowMs() - record.StartedMs) / 1000.0 / done;
  // E.g. 10 files, 4 resolved 8 s after the first: 2 s each, 12 s left.
  const qint64 left = std::llround((count - done) * secondsEach);
  TProgressPanel& splash = AppSplash();
  splash.SetCaption(QStringLiteral("Загрузка из: ") + record.FolderName + QStringLiteral("\rОбработано: ") +
                    QString::number(done) + QStringLiteral(" из ") + QString::number(count) + QStringLiteral(" (") +
                    QString::number(percent) + QStringLiteral("%)") + QStringLiteral("\r Осталось: ") +
                    DurationText(0, left));
  splash.SetPosition(std::min(percent, 100));
}

void TBatchRun::FlushComplete(bool all) {
  while (!running_.empty()) {
    TRecordRun& front = running_.front();
    // At the end a record the storing had begun is reported with what it got; the rest were
    // never reached.
    if (!front.Complete() && !(all && front.Resolved > 0)) {
      // During the run, reporting stops at the first unfinished record, keeping record order.
      if (!all) break;
      running_.pop_front();
      continue;
    }
    lastRecord_ = front.Guid;
    for (const QString& line : front.Lines) AddReport(line);
    if (front.Listed) AddReport(front.Label + QStringLiteral(": загружено файлов: ") + QString::number(front.Loaded));
    running_.pop_front();
  }
}

void TBatchRun::AddReport(const QString& line) {
  if (report_.size() < kReportLines) report_ << line;
  else ++moreReport_;
}

}  // namespace kelpo
