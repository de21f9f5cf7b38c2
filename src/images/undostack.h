#pragma once
// The pictures before the last edits of the image editing view, newest on top, at most
// Limit of them: a longer run of edits forgets the oldest. Each entry remembers which kind of
// step was made on it, so that a run of level moves can start again from its own picture, and
// the step itself (redo: a pure function of the picture). Copies are kept while they take at
// most kCopyBytes in all; beyond that an entry keeps only its step, and its picture is made
// again when asked for, from the nearest copy below it or from the origin (the picture the
// oldest entry started from, read again from where it came). So a picture at the size limit
// costs no copy at all. Not thread-safe; Top and Pop may take as long as the steps they replay.
#include <QImage>
#include <deque>
#include <functional>

namespace kelpo {

class TUndoStack {
 public:
  using Redo = std::function<QImage(const QImage&)>;
  static constexpr int kDefaultLimit = 10;
  static constexpr qint64 kCopyBytes = qint64(256) << 20;

  // How to make the oldest entry's picture again when its copy is not kept; none: every
  // entry without a step keeps its copy.
  void SetOrigin(std::function<QImage()> origin) { origin_ = std::move(origin); }
  // picture: the picture before a step; redo: that step (none: the copy is always kept).
  void Push(const QImage& picture, int step, Redo redo = {});
  // The step of the newest entry, once it is known (a run of level moves settles late).
  void SetTopRedo(Redo redo);
  // The newest entry's picture; null when none.
  QImage Top() const;
  // Whether Top has its copy at hand (no step to replay).
  bool TopIsCopy() const { return !copies_.empty() && !copies_.back().picture.isNull(); }
  // The kind of step made on the newest copy; -1 when none.
  int TopStep() const { return copies_.empty() ? -1 : copies_.back().step; }
  // Removes and returns the newest entry's picture; null when none.
  QImage Pop();
  // Removes the newest entry unread (after Top has given its picture).
  void DropTop() {
    if (!copies_.empty()) copies_.pop_back();
  }
  void Clear();
  int Count() const { return int(copies_.size()); }
  bool IsEmpty() const { return copies_.empty(); }
  void SetLimit(int limit);
  int Limit() const { return limit_; }
  // The bytes of the copies kept, and at most how many (kCopyBytes unless set).
  qint64 CopyBytes() const;
  void SetCopyBudget(qint64 bytes) { copyBudget_ = bytes; }

 private:
  struct Copy {
    QImage picture;  // null when only the step is kept
    int step;
    Redo redo;
  };
  QImage rebuild(size_t index) const;
  void dropOldest();

  std::deque<Copy> copies_;
  std::function<QImage()> origin_;
  int limit_ = kDefaultLimit;
  qint64 copyBudget_ = kCopyBytes;
};

}  // namespace kelpo
