/*
 * Gives a grid a search over one column: the constructor puts a highlighting delegate on that
 * column, filters the events of the grid and its viewport, and ends the search on a model reset.
 * Keys reach KeyPress through eventFilter, and each printable character calls Find with the longer
 * text. Find asks FindRow for a match among the fetched rows, then among further portions fetched
 * from the dataset. On a match FText and FRow are set and the viewport repaints, so the delegate
 * draws the matched beginning through HighlightedPart; EndSearch clears both.
 */
#include "catalogue/incrementalsearch.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/field.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {
namespace {

// Portions grow while the search goes on, so that a long list is read in few steps.
constexpr int kFirstPortion = 50;
// Portions double from the first: 50, 100, 200 and on up to 6400, and every later fetch stays at
// 6400.
constexpr int kLargestPortion = 6400;

// Draws the searched column as the grid does, and the matched beginning of the found cell on
// the highlight colour.
class HighlightDelegate : public QStyledItemDelegate {
 public:
  // plain_ is the grid's general delegate, which draws the whole cell first; this delegate only
  // paints the mark over it.
  HighlightDelegate(TGridView* grid, TIncrementalSearch* search)
      : QStyledItemDelegate(grid), grid_(grid), search_(search), plain_(grid->itemDelegate()) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    plain_->paint(painter, option, index);
    const QString part = search_->HighlightedPart(index);
    if (part.isEmpty()) return;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(option.font);
    // The mark's left edge follows the column's alignment inside the cell narrowed by 3 pixels on
    // each side: a 100-pixel cell with 40 pixels of centred text gives an inner width of 94 and a
    // mark starting (94 - 40) / 2 = 27 pixels in.
    const QRect cell = option.rect.adjusted(3, 0, -3, 0);
    const int whole = metrics.horizontalAdvance(text);
    const Qt::Alignment alignment =
        Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    int left = cell.left();
    if (alignment & Qt::AlignHCenter) left = cell.left() + (cell.width() - whole) / 2;
    else if (alignment & Qt::AlignRight) left = cell.right() - whole;
    // The mark is as wide as the matched part and one font line high, centred vertically in the
    // cell.
    const QRect mark(left, cell.top() + (cell.height() - metrics.height()) / 2, metrics.horizontalAdvance(part),
                     metrics.height());
    // The painter is shared with the rest of the grid's painting, so its pen and font are put back
    // afterwards.
    painter->save();
    painter->fillRect(mark, grid_->palette().color(QPalette::Highlight));
    painter->setPen(grid_->palette().color(QPalette::HighlightedText));
    painter->setFont(option.font);
    painter->drawText(mark, Qt::AlignLeft | Qt::AlignVCenter, part);
    painter->restore();
  }

 private:
  TGridView* grid_;
  TIncrementalSearch* search_;
  QAbstractItemDelegate* plain_;
};

// Keys that leave the search; KeyPress also swallows Escape, but only when a search was running.
bool EndsSearch(int key) {
  switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return true;
    default:
      return false;
  }
}

}  // namespace

TIncrementalSearch::TIncrementalSearch(TGridView* grid, int column) : QObject(grid), FGrid(grid), FColumn(column) {
  grid->setItemDelegateForColumn(column, new HighlightDelegate(grid, this));
  grid->installEventFilter(this);
  grid->viewport()->installEventFilter(this);
  connect(grid->model(), &QAbstractItemModel::modelReset, this, &TIncrementalSearch::EndSearch);
}

QString TIncrementalSearch::HighlightedPart(const QModelIndex& index) const {
  // Only the found row in the searched column is marked, and only while a search runs.
  if (FText.isEmpty() || index.row() != FRow || index.column() != FColumn) return {};
  // The part is cut from the cell's own text, so it shows the stored letter case, not the case
  // typed.
  return index.data(Qt::DisplayRole).toString().left(FText.size());
}

int TIncrementalSearch::FindRow(const QString& text) {
  db::Dataset* ds = FGrid->DataSet();
  // -1 without an open dataset, for empty text, or when the column has no field in the dataset.
  if (!ds || !ds->Active() || text.isEmpty() || !ds->FindField(FGrid->ColumnFieldName(FColumn))) return -1;
  const db::Field& field = *ds->FindField(FGrid->ColumnFieldName(FColumn));
  // The loop re-reads RowCount on each pass, so a scan covers every row up to the last one
  // fetched.
  auto scan = [&](int from) {
    for (int row = from; row < ds->RowCount(); ++row)
      if (ds->ValueAt(row, field).toString().startsWith(text, Qt::CaseInsensitive)) return row;
    return -1;
  };
  int found = scan(0);
  // Further rows are fetched only when nothing fetched so far matches and the dataset has more.
  if (found >= 0 || ds->AllFetched()) return found;
  WaitGuard wait(AppWaitSplash());
  // Each pass scans only the rows just added: with 120 rows fetched, rows 120 on after 50 more,
  // then rows 170 on after 100 more.
  for (int portion = kFirstPortion; found < 0 && !ds->AllFetched(); portion = qMin(portion * 2, kLargestPortion)) {
    const int from = ds->RowCount();
    ds->FetchMore(portion);
    found = scan(from);
  }
  return found;
}

int TIncrementalSearch::Find(const QString& text) {
  // A text that matches nothing leaves FText, FRow and the current row as they were.
  const int row = FindRow(text);
  if (row < 0) return -1;
  FText = text;
  FRow = row;
  FGrid->DataModel()->SetCurrentRow(row);
  FGrid->viewport()->update();
  return row;
}

void TIncrementalSearch::EndSearch() {
  // Also the handler of the model reset; without a search there is nothing to repaint.
  if (FText.isEmpty()) return;
  FText.clear();
  FRow = -1;
  FGrid->viewport()->update();
}

bool TIncrementalSearch::KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString& typed) {
  // Backspace is taken only during a search; with no text it goes on to the grid.
  if (key == Qt::Key_Backspace && !FText.isEmpty()) {
    const QString shorter = FText.left(FText.size() - 1);
    // The empty text would match nothing (FindRow returns -1) and leave the old text standing, so
    // the search ends here.
    if (shorter.isEmpty()) EndSearch();
    else Find(shorter);
    return true;
  }
  if (EndsSearch(key)) {
    // Escape is swallowed only when it ended a search; on a grid with no search it still reaches
    // the grid.
    const bool searching = !FText.isEmpty();
    EndSearch();
    return key == Qt::Key_Escape && searching;  // the other keys still do their work
  }
  // Shortcuts go on to the grid and do not extend the text.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  // Keys with no text or with a control character are not search input.
  if (typed.isEmpty() || !typed.at(0).isPrint()) return false;
  // A character that matches nothing is swallowed: the search text stays as it was.
  Find(FText + typed);
  return true;
}

bool TIncrementalSearch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      // Only key events sent to the grid itself are handled.
      if (watched != FGrid) return false;
      try {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Find may fetch rows and move the current row, and either can throw.
        return KeyPress(key->key(), key->modifiers(), key->text());
      } catch (...) {
        // The list could not be read on, or the record being typed cannot be left.
        EndSearch();
        KelpoApplication::ShowCurrentException();
        // The key that failed is swallowed.
        return true;
      }
    case QEvent::FocusOut:
      // Focus leaving the viewport alone does not end the search.
      if (watched == FGrid) EndSearch();
      return false;
    // A press on the grid or its viewport ends the search, but the press goes on, so the click
    // still moves the current cell.
    case QEvent::MouseButtonPress:
      EndSearch();
      return false;
    default:
      return false;
  }
}

}  // namespace kelpo
