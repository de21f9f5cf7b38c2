#include "images/undostack.h"

namespace kelpo {

void TUndoStack::Push(const QImage& picture, int step) {
  copies_.push_back({picture, step});
  while (int(copies_.size()) > limit_) copies_.pop_front();
}

QImage TUndoStack::Pop() {
  if (copies_.empty()) return {};
  QImage top = std::move(copies_.back().picture);
  copies_.pop_back();
  return top;
}

void TUndoStack::SetLimit(int limit) {
  limit_ = std::max(limit, 1);
  while (int(copies_.size()) > limit_) copies_.pop_front();
}

}  // namespace kelpo
