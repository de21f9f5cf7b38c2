#pragma once
// The pictures before the last edits of the image editing view, newest on top, at most
// Limit of them: a longer run of edits forgets the oldest. Each copy remembers which kind of
// step was made on it, so that a run of level moves can start again from its own picture.
#include <QImage>
#include <deque>

namespace kelpo {

class TUndoStack {
 public:
  static constexpr int kDefaultLimit = 10;

  void Push(const QImage& picture, int step);
  // The newest copy; null when none.
  QImage Top() const { return copies_.empty() ? QImage() : copies_.back().picture; }
  // The kind of step made on the newest copy; -1 when none.
  int TopStep() const { return copies_.empty() ? -1 : copies_.back().step; }
  // Removes and returns the newest copy; null when none.
  QImage Pop();
  void Clear() { copies_.clear(); }
  int Count() const { return int(copies_.size()); }
  bool IsEmpty() const { return copies_.empty(); }
  void SetLimit(int limit);
  int Limit() const { return limit_; }

 private:
  struct Copy {
    QImage picture;
    int step;
  };
  std::deque<Copy> copies_;
  int limit_ = kDefaultLimit;
};

}  // namespace kelpo
