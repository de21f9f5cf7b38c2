#include "viewers/rtfloading.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <thread>

#include "controls/progressloop.h"
#include "controls/workerwait.h"
#include "platform/db/breakoff.h"
#include "platform/richtext/rtfreader.h"

namespace kelpo {

// What the worker reads and makes: shared, so that neither side outlives what it uses.
struct TRtfLoading::Job {
  QByteArray bytes;
  int maxPieces = kRtfMaxPieces;
  std::atomic<bool> stop{false};
  RtfRuns runs;  // the worker's until it has ended
};

TRtfLoading::TRtfLoading(const QByteArray& bytes, QTextEdit* editor, int maxPieces)
    : job_(std::make_shared<Job>()), editor_(editor) {
  job_->bytes = bytes;
  job_->maxPieces = maxPieces;
}

TRtfLoading::~TRtfLoading() = default;

TRtfLoading::Outcome TRtfLoading::Run() {
  // Esc under the wait window (also while the caller read the file) breaks the reading off.
  WorkerWaitScope waiting;
  // The previous file goes at once: nothing of it may be seen, or saved, as this page's text.
  if (QTextDocument* doc = editor_->document()) {
    doc->setUndoRedoEnabled(false);
    doc->clear();
  }
  TProgressLoop loop([this] { Stop(); });
  loop_ = &loop;
  // Esc once the wait window holds the keyboard comes as a break-off request.
  QTimer breakOff;
  QObject::connect(&breakOff, &QTimer::timeout, &loop, [this] {
    if (db::TakeBreakOff()) Stop();
  });
  breakOff.start(20);
  std::thread worker([job = job_, this, &loop] {
    job->runs = ParseRtf(job->bytes, job->maxPieces, &job->stop);
    QMetaObject::invokeMethod(&loop, [this] { Parsed(); }, Qt::QueuedConnection);
  });
  loop.Exec();
  job_->stop = true;
  worker.join();  // the worker's notice, if still queued, goes with loop
  loop_ = nullptr;
  if (outcome_ != Outcome::Abandoned && editor_) {
    editor_->document()->setUndoRedoEnabled(true);
    editor_->moveCursor(QTextCursor::Start);
  }
  return outcome_;
}

void TRtfLoading::Parsed() {
  if (finished_) return;
  if (stopAsked_ || job_->runs.stopped) return Finish(Outcome::Stopped);
  if (!job_->runs.ok || !editor_) return Finish(Outcome::Read);
  writer_ = std::make_unique<RtfDocumentWriter>(job_->runs, editor_->document());
  WriteStep();
}

void TRtfLoading::WriteStep() {
  if (finished_) return;
  if (stopAsked_) return Finish(Outcome::Stopped);
  if (!editor_) return Finish(Outcome::Abandoned);
  QElapsedTimer clock;
  clock.start();
  const bool done = writer_->Write(budgetMs_);
  // The layout of what was written comes on top of the budget, in a measure that depends on the
  // text: the next budget is set so that a whole step takes about kStepMs.
  const double tookMs = qMax(1.0, clock.nsecsElapsed() / 1e6);
  budgetMs_ = qBound(1, int(budgetMs_ * kStepMs / tookMs), kStepMs);
  if (std::exchange(firstStep_, false)) {
    // The editor's own cursor moved along with the first text: back to the top, where the
    // reader looks while the rest comes in below.
    editor_->moveCursor(QTextCursor::Start);
  }
  if (done) return Finish(Outcome::Read);
  // A timer rather than a posted call: timers that are due (a repaint, the wait window's) run
  // between two steps.
  QTimer::singleShot(1, loop_, [this] { WriteStep(); });
}

void TRtfLoading::Stop() {
  stopAsked_ = true;
  job_->stop = true;
  // While the runs are written the next step ends it; before, the worker's notice does.
  if (writer_) QTimer::singleShot(0, loop_, [this] { WriteStep(); });
}

void TRtfLoading::Abandon() {
  job_->stop = true;
  Finish(Outcome::Abandoned);
}

void TRtfLoading::Finish(Outcome outcome) {
  if (finished_) return;
  finished_ = true;
  outcome_ = outcome;
  if (loop_) loop_->Quit();
}

const RtfRuns& TRtfLoading::Runs() const { return job_->runs; }

qsizetype TRtfLoading::ShownBytes() const { return writer_ ? writer_->WrittenSourceBytes() : 0; }

}  // namespace kelpo
