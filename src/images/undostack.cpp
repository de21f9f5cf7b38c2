/*
 * Keeps the pictures from before recent edits in a deque, each with its step. A full copy is
 * stored while all copies fit in copyBudget_, and otherwise only the step is stored. Push decides
 * which. rebuild makes a missing picture by replaying steps upward from the nearest copy below it,
 * or from origin_. dropOldest folds a forgotten entry into origin_ so the entries above it can
 * still be made.
 */
#include "images/undostack.h"

namespace kelpo {

qint64 TUndoStack::CopyBytes() const {
  qint64 bytes = 0;
  for (const Copy& c : copies_) bytes += c.picture.sizeInBytes();
  return bytes;
}

void TUndoStack::Push(const QImage& picture, int step, Redo redo) {
  // The copy must be kept when there is no step, or nothing below to replay from. Example: 200 MiB
  // of copies plus a 100 MiB picture is more than 256 MiB, so only the step is stored.
  const bool remade = redo && (!copies_.empty() || origin_);
  const bool keep = !remade || CopyBytes() + picture.sizeInBytes() <= copyBudget_;
  // A step kept without its copy needs the step before it to be known.
  copies_.push_back({keep ? picture : QImage(), step, std::move(redo)});
  while (int(copies_.size()) > limit_) dropOldest();
}

void TUndoStack::SetTopRedo(Redo redo) {
  if (!copies_.empty()) copies_.back().redo = std::move(redo);
}

void TUndoStack::dropOldest() {
  Copy oldest = std::move(copies_.front());
  copies_.pop_front();
  if (copies_.empty() || !copies_.front().picture.isNull()) return;
  // The new oldest entry is made from the one dropped: its way of being made again.
  if (!oldest.picture.isNull()) {
    const QImage start = oldest.picture;
    const Redo step = oldest.redo;
    origin_ = [start, step] { return step(start); };
  } else {
    origin_ = [origin = origin_, step = oldest.redo] { return step(origin()); };
  }
}

QImage TUndoStack::rebuild(size_t index) const {
  size_t from = index;
  while (from > 0 && copies_[from].picture.isNull()) --from;
  QImage picture = copies_[from].picture;
  if (picture.isNull()) {
    if (!origin_) return {};
    picture = origin_();
  }
  // Entry k's redo turns its picture into entry k+1's picture; a missing redo yields null and ends
  // the replay.
  for (size_t k = from; k < index && !picture.isNull(); ++k) picture = copies_[k].redo ? copies_[k].redo(picture) : QImage();
  return picture;
}

QImage TUndoStack::Top() const { return copies_.empty() ? QImage() : rebuild(copies_.size() - 1); }

QImage TUndoStack::Pop() {
  if (copies_.empty()) return {};
  QImage top = rebuild(copies_.size() - 1);
  copies_.pop_back();
  return top;
}

void TUndoStack::Clear() {
  copies_.clear();
  origin_ = {};
}

void TUndoStack::SetLimit(int limit) {
  limit_ = std::max(limit, 1);
  while (int(copies_.size()) > limit_) dropOldest();
}

}  // namespace kelpo
