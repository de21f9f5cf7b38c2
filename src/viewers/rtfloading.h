#pragma once
// Reads an RTF file into a rich edit while the window goes on answering: the bytes are parsed
// into plain runs on a worker (no document, cursor or font of Qt is touched there), then the
// runs are written into the editor's document here in steps of about 25 ms, each laid out as it
// lands, so that the beginning shows at once. The wait window stands meanwhile; user input is
// dropped, and Esc stops the reading (what is shown stays). User-interface thread only.
#include <QByteArray>
#include <QPointer>
#include <atomic>
#include <memory>

#include "platform/richtext/rtfruns.h"

class QTextEdit;

namespace kelpo {

class TProgressLoop;

class TRtfLoading {
 public:
  enum class Outcome {
    Read,       // the file is shown (its head up to the reader's limit)
    Stopped,    // the user stopped it: ShownBytes() of the file are shown
    Abandoned,  // given up for the editor's next use (Abandon): the editor is left alone
  };

  TRtfLoading(const QByteArray& bytes, QTextEdit* editor, int maxPieces);
  ~TRtfLoading();
  TRtfLoading(const TRtfLoading&) = delete;
  TRtfLoading& operator=(const TRtfLoading&) = delete;

  // Empties the editor and reads the file into it; returns when that has ended.
  Outcome Run();
  // The viewer is cleared, destroyed or given another file: Run returns soon, and writes
  // nothing more into the editor. Also from within Run's loop.
  void Abandon();

  // After Run: what the reading found (empty pieces when stopped before the runs were made).
  const RtfRuns& Runs() const;
  // After Stopped: how many bytes of the file the shown text stands for.
  qsizetype ShownBytes() const;

  // What one step of writing into the editor takes, with the layout of what it wrote.
  static constexpr int kStepMs = 25;

 private:
  struct Job;

  void Parsed();
  void WriteStep();
  void Stop();
  void Finish(Outcome outcome);

  std::shared_ptr<Job> job_;
  QPointer<QTextEdit> editor_;
  std::unique_ptr<RtfDocumentWriter> writer_;
  TProgressLoop* loop_ = nullptr;
  Outcome outcome_ = Outcome::Read;
  bool finished_ = false;
  bool stopAsked_ = false;
  bool firstStep_ = true;
  int budgetMs_ = 8;  // for writing alone, in the next step
};

}  // namespace kelpo
