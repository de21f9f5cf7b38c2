// Dataset: a posted row takes its place in the select's order, so that a new record typed
// anywhere shows where the list's order puts it and RecNo is its real position.
//
// The rows fetched are in the engine's order, so the place is found by halving them. A place
// past the rows fetched is found from the other end: the end of the list is read backwards (an
// index serves that as well as the list's own order) until the posted record comes, and those
// rows become the tail, past the rows not fetched yet (the gap, whose size the list's count
// gives). A new record at the end of a list of a million rows so costs what it costs in a short
// one. Without a count, or when the record is not near the end, the rows up to its place are
// fetched; a cursor that reads committed rows may bring the posted record itself there again,
// and that copy is dropped.
#include <firebird/Interface.h>

#include "platform/db/dataset.h"
#include "platform/db/fbclient.h"
#include "platform/db/sqltext.h"

namespace kelpo::db {

namespace {

// Rows of the tail read past the posted record (rows after it) at most, and before it.
constexpr int kTailAfter = 100;
constexpr int kTailBefore = 50;

// The ORDER BY list with every key in the other direction, NULLs on the other side too; empty
// when an item is not a plain key (RowOrder::Parse accepted the list, so there are no commas
// inside items).
QString ReversedOrder(const QString& clause, const std::vector<RowOrder::Key>& keys) {
  const QStringList items = clause.split(QLatin1Char(','));
  if (items.size() != static_cast<int>(keys.size())) return QString();
  QStringList out;
  for (int i = 0; i < items.size(); ++i) {
    const QString name = items[i].trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (name.isEmpty()) return QString();
    const RowOrder::Key& k = keys[static_cast<size_t>(i)];
    // The engine's default: NULLs first ascending, last descending.
    const bool descending = !k.descending;
    const bool nullsFirst = !k.nullsFirst;
    QString item = name + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    if (nullsFirst == descending) item += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    out << item;
  }
  return out.join(QStringLiteral(", "));
}

}  // namespace

void Dataset::PlacePostedRow() {
  if (InMemory() || cur_ < 0) return;
  const std::vector<RowOrder::Key> keys = RowOrder::Parse(OrderClause(), dataDescs_);
  if (keys.empty()) return;
  try {
    order_ = std::make_unique<RowOrder>(Db(), ReadTr());
    const int row = cur_;
    const std::vector<QVariant> mine = OrderValues(keys, row);
    if (gap_ > 0) {
      // The other rows, the posted one left out: the rows fetched, then the tail.
      const int others = RowCount() - 1;
      const int prefix = tailStart_ - (row < tailStart_ ? 1 : 0);
      const int place = FirstAfter(keys, mine, 0, others - 1, row);
      if (place != prefix) {
        if (place != row) MoveRow(row, place);
        tailStart_ = prefix + (place < prefix ? 1 : 0);
        return;
      }
      // Between the rows fetched and the tail: read the end of the list again.
      DropTail(row);
      if (PlaceInTail(keys, cur_)) return;
    }
    const int current = cur_;
    int place = current;
    const int before = current > 0 ? FirstAfter(keys, mine, 0, current - 1) : 0;
    if (before < current) {
      place = before;
    } else {
      const int after = FirstAfter(keys, mine, current + 1, RowCount() - 1);
      if (after <= RowCount() - 1 || AllFetched()) {
        place = after - 1;
      } else if (PlaceInTail(keys, current)) {
        return;
      } else {
        // Past every later row that sorts before it or with it.
        int from = current + 1;
        int portion = 50;
        for (;;) {
          const int last = RowCount() - 1;
          const int next = FirstAfter(keys, mine, from, last);
          if (next <= last || AllFetched()) {
            place = next - 1;
            break;
          }
          from = RowCount();
          FetchRows(portion);
          portion = qMin(portion * 2, 4096);
          DropCopiesOf(keys, mine, current, from);
        }
      }
    }
    if (place != current) MoveRow(current, place);
  } catch (const DbError&) {
    // The record is saved; it stays where it was typed. Reopening the list puts it in place.
  }
}

bool Dataset::PlaceInTail(const std::vector<RowOrder::Key>& keys, int row) {
  const int total = KnownRecordCount();  // the posted row counted
  if (total < 0 || !rs_ || gap_ > 0) return false;
  const QString reversed = ReversedOrder(OrderClause(), keys);
  if (reversed.isEmpty()) return false;
  const QString text = sql::WithOrderClause(selectLines_, reversed).join(QLatin1Char('\n'));
  if (reverse_.SQL() != text) reverse_.SetSQL(text);
  Params& own = GetParams();
  Params& ps = reverse_.GetParams();
  for (int i = 0; i < ps.Count(); ++i)
    if (Param* p = own.Find(ps.At(i).Name())) ps.At(i).SetValue(p->Value());
  Transaction& tr = ReadTr();
  reverse_.Prepare(tr);
  if (reverse_.OutputLength() != select_.OutputLength() || reverse_.OutputFields().size() != dataDescs_.size())
    return false;

  // The end of the list, last row first, until the posted record and a page before it.
  std::vector<const unsigned char*> read;
  int mineAt = -1;
  std::vector<unsigned char> buffer(reverse_.OutputLength(), 0);
  const std::vector<QVariant> mine = RowValues(row);
  Firebird::IResultSet* rs = reverse_.OpenCursor(tr);
  try {
    Db().Guard([&] {
      auto* st = fb::Status();
      while (mineAt < 0 ? static_cast<int>(read.size()) <= kTailAfter
                        : static_cast<int>(read.size()) <= mineAt + kTailBefore) {
        if (rs->fetchNext(st, buffer.data()) != Firebird::IStatus::RESULT_OK) break;
        const unsigned char* raw = store_.Pack(buffer.data());
        if (mineAt < 0) {
          bool same = true;
          for (int i = 0; i < static_cast<int>(dataDescs_.size()) && same; ++i) {
            const FieldDesc& d = dataDescs_[i];
            if (d.IsBlob()) continue;
            const QVariant v = store_.IsNull(raw, i) ? QVariant() : DecodeValue(d, store_.ValueAt(raw, i), Db().Codec());
            same = v == mine[static_cast<size_t>(i)];
          }
          if (same) mineAt = static_cast<int>(read.size());
        }
        read.push_back(raw);
      }
    });
  } catch (...) {
    Statement::CloseCursor(rs);
    throw;
  }
  Statement::CloseCursor(rs);
  if (mineAt < 0) return false;
  const int tail = static_cast<int>(read.size());
  const int fetched = RowCount() - 1;  // the posted row left out
  const int gap = total - fetched - tail;
  // Rows fetched already among the end read (a short list): the usual way is as cheap.
  if (gap <= 0) return false;

  Notify(DataEvent::RowsAboutToBeRemoved, row, 1);
  Row posted = std::move(store_.rows[static_cast<size_t>(row)]);
  store_.rows.erase(store_.rows.begin() + row);
  Notify(DataEvent::RowsRemoved, row, 1);
  const int first = RowCount();
  Notify(DataEvent::RowsAboutToBeInserted, first, tail);
  for (int i = tail - 1; i >= 0; --i) {
    if (i == mineAt) {
      store_.rows.push_back(std::move(posted));
    } else {
      Row r;
      r.raw = read[static_cast<size_t>(i)];
      store_.rows.push_back(std::move(r));
    }
  }
  Notify(DataEvent::RowsInserted, first, tail);
  tailStart_ = first;
  gap_ = gap;
  cur_ = first + (tail - 1 - mineAt);
  bof_ = eof_ = false;
  Notify(DataEvent::Scrolled, cur_ - row);
  return true;
}

void Dataset::DropTail(int keep) {
  if (gap_ <= 0) return;
  const int end = RowCount();
  if (keep >= tailStart_) {
    if (keep + 1 < end) {
      Notify(DataEvent::RowsAboutToBeRemoved, keep + 1, end - keep - 1);
      store_.rows.erase(store_.rows.begin() + keep + 1, store_.rows.end());
      Notify(DataEvent::RowsRemoved, keep + 1, end - keep - 1);
    }
    if (keep > tailStart_) {
      Notify(DataEvent::RowsAboutToBeRemoved, tailStart_, keep - tailStart_);
      store_.rows.erase(store_.rows.begin() + tailStart_, store_.rows.begin() + keep);
      Notify(DataEvent::RowsRemoved, tailStart_, keep - tailStart_);
    }
    if (cur_ != tailStart_) {
      const int distance = tailStart_ - cur_;
      cur_ = tailStart_;
      Notify(DataEvent::Scrolled, distance);
    }
  } else {
    Notify(DataEvent::RowsAboutToBeRemoved, tailStart_, end - tailStart_);
    store_.rows.erase(store_.rows.begin() + tailStart_, store_.rows.end());
    Notify(DataEvent::RowsRemoved, tailStart_, end - tailStart_);
    MoveRow(keep, RowCount() - 1);
  }
  gap_ = 0;
  tailStart_ = 0;
}

std::vector<QVariant> Dataset::OrderValues(const std::vector<RowOrder::Key>& keys, int row) const {
  std::vector<QVariant> values;
  values.reserve(keys.size());
  for (const RowOrder::Key& k : keys) values.push_back(StoredValue(row, *fields_[static_cast<size_t>(k.field)]));
  return values;
}

int Dataset::FirstAfter(const std::vector<RowOrder::Key>& keys, const std::vector<QVariant>& values, int first,
                        int last, int skip) {
  auto after = [&](int i) {
    const int row = skip >= 0 && i >= skip ? i + 1 : i;
    return order_->Compare(keys, dataDescs_, OrderValues(keys, row), values) > 0;
  };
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
