// Dataset: a posted row takes its place in the select's order, so that a new record typed
// anywhere shows where the list's order puts it and RecNo is its real position.
//
// The rows fetched are in the engine's order, so the place is found by halving them. A place
// past the rows fetched is reached by fetching up to it; a cursor that reads committed rows may
// bring the posted record itself there again, and that copy is dropped.
#include "platform/db/dataset.h"

namespace kelpo::db {

void Dataset::PlacePostedRow() {
  if (InMemory() || cur_ < 0) return;
  const std::vector<RowOrder::Key> keys = RowOrder::Parse(OrderClause(), dataDescs_);
  if (keys.empty()) return;
  try {
    order_ = std::make_unique<RowOrder>(Db(), ReadTr());
    const int row = cur_;
    const std::vector<QVariant> mine = OrderValues(keys, row);
    int place = row;
    const int before = row > 0 ? FirstAfter(keys, mine, 0, row - 1) : 0;
    if (before < row) {
      place = before;
    } else {
      // Past every later row that sorts before it or with it.
      int from = row + 1;
      int portion = 50;
      for (;;) {
        const int last = RowCount() - 1;
        const int after = FirstAfter(keys, mine, from, last);
        if (after <= last || AllFetched()) {
          place = after - 1;
          break;
        }
        from = RowCount();
        FetchRows(portion);
        portion = qMin(portion * 2, 4096);
        DropCopiesOf(keys, mine, row, from);
      }
    }
    if (place != row) MoveRow(row, place);
  } catch (const DbError&) {
    // The record is saved; it stays where it was typed. Reopening the list puts it in place.
  }
}

std::vector<QVariant> Dataset::OrderValues(const std::vector<RowOrder::Key>& keys, int row) const {
  std::vector<QVariant> values;
  values.reserve(keys.size());
  for (const RowOrder::Key& k : keys) values.push_back(StoredValue(row, *fields_[static_cast<size_t>(k.field)]));
  return values;
}

int Dataset::FirstAfter(const std::vector<RowOrder::Key>& keys, const std::vector<QVariant>& values, int first,
                        int last) {
  auto after = [&](int row) { return order_->Compare(keys, dataDescs_, OrderValues(keys, row), values) > 0; };
  if (first > last || !after(last)) return last + 1;
  int lo = first, hi = last;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (after(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

bool Dataset::SameRecord(int a, int b) const {
  for (int i = 0; i < static_cast<int>(dataDescs_.size()); ++i) {
    const Field& f = *fields_[static_cast<size_t>(i)];
    if (f.Desc().IsBlob()) continue;
    if (StoredValue(a, f) != StoredValue(b, f)) return false;
  }
  return true;
}

void Dataset::DropCopiesOf(const std::vector<RowOrder::Key>& keys, const std::vector<QVariant>& values, int row,
                           int from) {
  for (int i = RowCount() - 1; i >= from; --i) {
    if (order_->Compare(keys, dataDescs_, OrderValues(keys, i), values) != 0 || !SameRecord(i, row)) continue;
    Notify(DataEvent::RowsAboutToBeRemoved, i, 1);
    store_.rows.erase(store_.rows.begin() + i);
    Notify(DataEvent::RowsRemoved, i, 1);
  }
}

void Dataset::MoveRow(int from, int to) {
  Notify(DataEvent::RowAboutToBeMoved, from, to);
  Row moving = std::move(store_.rows[static_cast<size_t>(from)]);
  store_.rows.erase(store_.rows.begin() + from);
  store_.rows.insert(store_.rows.begin() + to, std::move(moving));
  cur_ = to;
  bof_ = eof_ = false;
  Notify(DataEvent::RowMoved, from, to);
  Notify(DataEvent::Scrolled, to - from);
}

}  // namespace kelpo::db
