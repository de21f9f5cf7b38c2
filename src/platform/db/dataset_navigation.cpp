// Dataset: fetching in portions, moving, counting and locating.
#include <firebird/Interface.h>

#include "platform/db/dataset.h"

#include "platform/db/breakoff.h"
#include "platform/db/query.h"

namespace kelpo::db {

using namespace Firebird;

int Dataset::FetchRows(int count) {
  // An observer told of the rows coming in may ask for more: that waits for this fetch.
  if (!rs_ || count <= 0 || fetching_) return 0;
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(fetching_);
  // With a tail the rows come into the gap in front of it, as many as the gap holds.
  const bool tail = gap_ > 0;
  if (tail) count = qMin(count, gap_);
  std::vector<Row> batch;
  batch.reserve(static_cast<size_t>(qMin(count, 4096)));
  Database& db = Db();
  try {
    db.Guard([&] {
      auto* st = fb::Status();
      while (static_cast<int>(batch.size()) < count) {
        if (rs_->fetchNext(st, fetchBuffer_.data()) != IStatus::RESULT_OK) {
          CloseCursor();
          break;
        }
        Row r;
        r.raw = store_.Pack(fetchBuffer_.data());
        batch.push_back(std::move(r));
      }
    });
  } catch (...) {
    CloseCursor();
    if (batch.empty()) throw;
  }
  const int n = static_cast<int>(batch.size());
  const int first = tail ? tailStart_ : RowCount();
  if (n > 0) {
    Notify(DataEvent::RowsAboutToBeInserted, first, n);
    store_.rows.insert(store_.rows.begin() + first, std::make_move_iterator(batch.begin()),
                       std::make_move_iterator(batch.end()));
    if (tail && cur_ >= first) cur_ += n;
    Notify(DataEvent::RowsInserted, first, n);
  }
  if (tail) {
    tailStart_ += n;
    gap_ -= n;
    // The gap is filled (or the list ended before it, rows deleted meanwhile): the tail is the
    // list's end, nothing more to read.
    if (gap_ <= 0 || !rs_) {
      gap_ = tailStart_ = 0;
      CloseCursor();
    }
  }
  return n;
}

int Dataset::FetchMore(int count) {
  if (!Active()) return 0;
  return FetchRows(count);
}

void Dataset::FetchAll() {
  while (rs_) FetchRows(4096);
}

int Dataset::FillGap() {
  ClearBreakOff();
  int read = 0;
  while (gap_ > 0 && !TakeBreakOff()) {
    const int n = FetchRows(4096);
    if (n == 0) break;
    read += n;
  }
  return read;
}

void Dataset::MoveTo(int row) {
  const int distance = row - cur_;
  cur_ = row;
  if (distance != 0) Notify(DataEvent::Scrolled, distance);
}

void Dataset::First() {
  CheckActive();
  CheckBrowseMode();
  if (RowCount() > 0) MoveTo(0);
  bof_ = true;
  eof_ = RowCount() == 0;
}

void Dataset::Last() {
  CheckActive();
  CheckBrowseMode();
  // A long list may be broken off (Esc under the wait window): the dataset then stands on the
  // last row read so far, the rest still to come.
  ClearBreakOff();
  while (rs_ && !TakeBreakOff()) FetchRows(4096);
  if (RowCount() > 0) {
    // Standing on the last row already (a record saved at the end), the rows read in front of
    // it still moved it down the list: its views follow it there.
    if (cur_ == RowCount() - 1) Notify(DataEvent::Scrolled, 0);
    else MoveTo(RowCount() - 1);
  }
  eof_ = AllFetched();
  bof_ = RowCount() == 0;
}

void Dataset::Next() { MoveBy(1); }

void Dataset::Prior() { MoveBy(-1); }

int Dataset::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  if (RowCount() == 0) {
    bof_ = eof_ = true;
    return 0;
  }
  // Back from the tail into the gap: the rows between are read first.
  if (gap_ > 0 && cur_ >= tailStart_ && cur_ + distance < tailStart_)
    while (gap_ > 0 && FetchRows(4096) > 0) {}
  int target = cur_ + distance;
  if (distance > 0) {
    bof_ = false;
    // On from the rows fetched into the gap: read up to the target (distances count the rows
    // of the list).
    if (gap_ > 0 && cur_ < tailStart_ && target >= tailStart_) FetchRows(qMax(target - tailStart_ + 1, 50));
    // Reading ahead by a portion keeps a walk through the rows from fetching one at a time.
    if (target >= RowCount()) FetchRows(qMax(target - RowCount() + 1, 50));
    if (target >= RowCount()) {
      target = RowCount() - 1;
      eof_ = true;
    } else {
      eof_ = false;
    }
  } else if (distance < 0) {
    eof_ = false;
    if (target < 0) {
      target = 0;
      bof_ = true;
    } else {
      bof_ = false;
    }
  }
  const int moved = target - cur_;
  MoveTo(target);
  return moved;
}

int Dataset::RecNo() const {
  if (!Active() || cur_ < 0) return 0;
  return cur_ + 1 + (gap_ > 0 && cur_ >= tailStart_ ? gap_ : 0);
}

void Dataset::SetRecNo(int recNo) {
  CheckActive();
  if (recNo < 1) recNo = 1;
  MoveBy(recNo - RecNo());
}

bool Dataset::IsEmpty() const { return !Active() || RowCount() == 0 || (RowCount() == 1 && state_ == DataSetState::Insert); }

int Dataset::RecordCount() {
  if (!Active()) return 0;
  const int pending = state_ == DataSetState::Insert ? 1 : 0;
  const int fetched = RowCount() - pending;
  if (AllFetched()) return fetched;
  if (serverCount_ < 0) {
    // The select as a derived table, with the same parameters, in the same transaction.
    Query q(Db(), &ReadTr());
    q.SetSQL(QStringLiteral("select count(*) from (\n") + SelectText() + QStringLiteral("\n)"));
    try {
      Params& own = GetParams();
      Params& ps = q.GetParams();
      for (int i = 0; i < ps.Count(); ++i)
        if (Param* p = own.Find(ps.At(i).Name())) ps.At(i).SetValue(p->Value());
      q.ExecQuery();
      serverCount_ = q.Fields(0).AsInteger();
      countDelta_ = 0;
    } catch (const DbError& e) {
      if (e.IsConnectionLost()) throw;
      // A select the engine cannot wrap (repeated column names): count by fetching.
      FetchAll();
      return RowCount() - pending;
    }
  }
  return qMax(fetched, serverCount_ + countDelta_);
}

int Dataset::KnownRecordCount() const {
  if (!Active()) return 0;
  const int fetched = RowCount() - (state_ == DataSetState::Insert ? 1 : 0);
  if (AllFetched()) return fetched;
  return serverCount_ < 0 ? -1 : qMax(fetched, serverCount_ + countDelta_);
}

void Dataset::TakeRecordCount(int count, quint64 stamp) {
  if (!Active() || stamp != changeStamp_ || count < 0) return;
  serverCount_ = count;
  countDelta_ = 0;
}

bool Dataset::Locate(const QString& fieldName, const QVariant& value) {
  CheckActive();
  CheckBrowseMode();
  Field& field = FieldByName(fieldName);
  const QVariant wanted = field.Converted(value);
  for (int row = 0;; ++row) {
    // The rows of the gap come before the tail's.
    if (gap_ > 0 && row == tailStart_) FetchRows(50);
    if (row >= RowCount() && FetchRows(50) == 0) return false;
    if (ValueAt(row, field) == wanted) {
      MoveTo(row);
      bof_ = eof_ = false;
      return true;
    }
  }
}

}  // namespace kelpo::db
