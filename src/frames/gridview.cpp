#include "frames/gridview.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/datasource.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

const QColor TGridView::kSelectedRowColour(166, 202, 240);

// The dataset's rows under the view's captions, aligned as the columns' editors say.
class TGridView::Model : public db::DatasetModel {
 public:
  explicit Model(TGridView* view) : db::DatasetModel(view), view_(view) {}

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::TextAlignmentRole && index.isValid()) {
      if (const auto alignment = view_->ColumnAlignment(index.column()))
        return QVariant::fromValue(Qt::Alignment(*alignment | Qt::AlignVCenter));
    }
    return db::DatasetModel::data(index, role);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < view_->ColumnCount())
      return view_->ColumnCaption(section);
    return db::DatasetModel::headerData(section, orientation, role);
  }

 private:
  TGridView* view_;
};

// Draws the selected and the focused row in the grid's colour with black text, caps a row at
// six text lines, and shows a cell's whole text as its hint when the cell cuts it.
class TGridView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(TGridView* view) : QStyledItemDelegate(view), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int most = kMaxCellLines * option.fontMetrics.lineSpacing() + 6;
    size.setHeight(qMin(size.height(), most));
    return size;
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip || !index.isValid()) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem full = option;
    initStyleOption(&full, index);
    const QSize needed = QStyledItemDelegate::sizeHint(full, index);
    const QRect cell = view->visualRect(index);
    if (text.isEmpty() || (needed.width() <= cell.width() && needed.height() <= cell.height())) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(event->globalPos(), text, view, cell);
    }
    return true;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const bool selected = option->state.testFlag(QStyle::State_Selected);
    if (!selected && view_->currentIndex().row() != index.row()) return;
    option->state &= ~QStyle::State_Selected;
    option->backgroundBrush = kSelectedRowColour;
    option->palette.setColor(QPalette::Text, Qt::black);
  }

 private:
  TGridView* view_;
};

TGridView::TGridView(QWidget* parent) : QTableView(parent), model_(new Model(this)) {
  setObjectName(QStringLiteral("Table"));
  model_->SetPortionSize(kPortion);
  setModel(model_);
  setItemDelegate(new Delegate(this));
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);  // the scroll bar counts records
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setWordWrap(true);
  setStyleSheet(QStringLiteral("QTableView { gridline-color: black; }"));
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // fitted by FitVisibleRows
  ApplyDefaultRowHeight();
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSortIndicatorShown(false);

  connect(model_, &db::DatasetModel::currentRowChanged, this, &TGridView::FollowDataSet);
  connect(model_, &QAbstractItemModel::modelReset, this, &TGridView::ApplyColumnSizes);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TGridView::HeaderClicked);
  connect(this, &QAbstractItemView::doubleClicked, this, [this] {
    if (OnDblClick) OnDblClick(this);
  });
}

TGridView::~TGridView() = default;

db::DatasetModel* TGridView::DataModel() const { return model_; }

void TGridView::SetDataSource(db::DataSource* source) {
  if (model_->Source() != source) model_->SetDataSource(source);
}

db::DataSource* TGridView::DataSource() const { return model_->Source(); }

db::Dataset* TGridView::DataSet() const { return model_->Source() ? model_->Source()->DataSet() : nullptr; }

int TGridView::AddColumn(const QString& fieldName, const QString& caption) {
  columns_.push_back({fieldName, caption, std::nullopt, 0});
  QStringList names;
  for (const Column& c : columns_) names << c.FieldName;
  model_->SetColumns(names);
  return ColumnCount() - 1;
}

QString TGridView::ColumnFieldName(int column) const {
  return column >= 0 && column < ColumnCount() ? columns_[size_t(column)].FieldName : QString();
}

QString TGridView::ColumnCaption(int column) const {
  return column >= 0 && column < ColumnCount() ? columns_[size_t(column)].Caption : QString();
}

void TGridView::SetColumnAlignment(int column, Qt::Alignment alignment) {
  if (column < 0 || column >= ColumnCount()) return;
  columns_[size_t(column)].Alignment = alignment & Qt::AlignHorizontal_Mask;
  viewport()->update();
}

std::optional<Qt::Alignment> TGridView::ColumnAlignment(int column) const {
  return column >= 0 && column < ColumnCount() ? columns_[size_t(column)].Alignment : std::nullopt;
}

void TGridView::SetFixedColumnWidth(int column, int width, const QString& sample) {
  if (column < 0 || column >= ColumnCount()) return;
  columns_[size_t(column)].FixedWidth = qMax(0, width);
  columns_[size_t(column)].Sample = sample;
  ApplyColumnSizes();
}

int TGridView::FittingWidth(int column) const {
  const QHeaderView* header = horizontalHeader();
  int width = column < header->count() ? header->sectionSizeHint(column) : 0;
  const QString& sample = columns_[size_t(column)].Sample;
  if (!sample.isEmpty()) {
    // The cell's text margins on both sides and the grid line.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    width = qMax(width, fontMetrics().horizontalAdvance(sample) + margins);
  }
  return width;
}

void TGridView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    ApplyDefaultRowHeight();
    ApplyColumnSizes();
  }
}

void TGridView::ApplyDefaultRowHeight() {
  // A row of one text line as the delegate sizes it, so that rows not fitted yet stand as high
  // as fitted one-line rows.
  QStandardItemModel probe(1, 1);
  probe.setData(probe.index(0, 0), QStringLiteral("1"));
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.font = font();
  option.fontMetrics = fontMetrics();
  int height = itemDelegate()->sizeHint(option, probe.index(0, 0)).height() + (showGrid() ? 1 : 0);
  if (!verticalHeader()->isHidden()) {
    QStyleOptionHeader number;
    number.initFrom(verticalHeader());
    number.text = QStringLiteral("1");
    number.fontMetrics = verticalHeader()->fontMetrics();
    height = qMax(height, style()->sizeFromContents(QStyle::CT_HeaderSection, &number, QSize(), verticalHeader()).height());
  }
  QHeaderView* rows = verticalHeader();
  rows->setMinimumSectionSize(qMin(rows->minimumSectionSize(), height));
  rows->setDefaultSectionSize(height);
}

int TGridView::FittedRowHeight(int row) const {
  int height = sizeHintForRow(row);
  if (!verticalHeader()->isHidden()) height = qMax(height, verticalHeader()->sectionSizeHint(row));
  return qMax(height, verticalHeader()->minimumSectionSize());
}

bool TGridView::FitRowsInView() {
  const int first = rowAt(0);
  if (first < 0) return false;
  QHeaderView* rows = verticalHeader();
  const int bottom = viewport()->height();
  bool changed = false;
  // The positions are added up here: asking the header after each resize would make it
  // recount the positions of every row.
  int y = rowViewportPosition(first);
  for (int r = first; r < model_->rowCount() && y < bottom; ++r) {
    const int height = FittedRowHeight(r);
    if (height != rowHeight(r)) {
      rows->resizeSection(r, height);
      changed = true;
    }
    y += height;
  }
  return changed;
}

void TGridView::FitRowsUpTo(int last) {
  QHeaderView* rows = verticalHeader();
  int y = 0;
  for (int r = last; r >= 0 && y < viewport()->height(); --r) {
    const int height = FittedRowHeight(r);
    if (height != rowHeight(r)) rows->resizeSection(r, height);
    y += height;
  }
}

bool TGridView::FitVisibleRows() {
  if (fitting_ || model_->rowCount() == 0) return false;
  fitting_ = true;
  bool fitted = false;
  const int current = currentIndex().row();
  auto shown = [&](int row) {
    const int top = rowViewportPosition(row);
    return row >= 0 && top >= 0 && top + rowHeight(row) <= viewport()->height();
  };
  const bool keepCurrent = shown(current);
  // Rows grown above the current one may push it out of view. The view scrolls back to it by
  // the heights of the rows above it, so those are fitted first, up to a viewport's height.
  for (int pass = 0; pass < 4; ++pass) {
    const bool changed = FitRowsInView();
    fitted = fitted || changed;
    if (!keepCurrent || shown(current)) {
      if (!changed) break;
      continue;
    }
    FitRowsUpTo(current);
    updateGeometries();  // the scroll bar's range by the new heights before scrolling
    scrollTo(model_->index(current, qMax(0, currentIndex().column())));
    fitted = true;
  }
  fitting_ = false;
  return fitted;
}

void TGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  QTableView::dataChanged(topLeft, bottomRight, roles);
  // A list hidden behind the record form sees every field typed there: its rows are fitted
  // once, by the layout when it shows again.
  if (isVisible()) FitVisibleRows();
}

bool TGridView::IsFixedColumn(int column) const {
  return column >= 0 && column < ColumnCount() && columns_[size_t(column)].FixedWidth > 0;
}

void TGridView::ApplyColumnSizes() {
  QHeaderView* header = horizontalHeader();
  for (int i = 0; i < ColumnCount() && i < header->count(); ++i) {
    const int fixed = columns_[size_t(i)].FixedWidth;
    if (fixed > 0) {
      header->setSectionResizeMode(i, QHeaderView::Fixed);
      header->resizeSection(i, qMax(fixed, FittingWidth(i)));
    } else {
      header->setSectionResizeMode(i, QHeaderView::Stretch);
    }
  }
}

int TGridView::VisibleRowCount() const {
  const int first = rowAt(0);
  if (first < 0) return 1;
  const int height = viewport()->height();
  int rows = 0;
  for (int r = first; r < model_->rowCount(); ++r) {
    if (rowViewportPosition(r) + rowHeight(r) > height) break;
    ++rows;
  }
  return qMax(1, rows);
}

void TGridView::SetSortIndicator(int column, bool descending) {
  sortColumn_ = column;
  sortDesc_ = descending;
  QHeaderView* header = horizontalHeader();
  header->setSortIndicatorShown(column >= 0);
  header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TGridView::HeaderClicked(int column) {
  const bool descending = column == sortColumn_ && !sortDesc_;
  // The header may have turned its indicator by itself; it shows the order in force until the
  // list is sorted anew.
  SetSortIndicator(sortColumn_, sortDesc_);
  emit columnHeaderClicked(column, descending);
}

void TGridView::FollowDataSet(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  following_ = true;
  // Rows just inserted (a record placed at the list's end) are laid out first, or the scroll
  // bar still has the range of the rows before them and stops short of the row.
  executeDelayedItemsLayout();
  const int column = qMax(0, currentIndex().column());
  const QModelIndex index = model_->index(row, column);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
  following_ = false;
}

void TGridView::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  // The record may have moved while the list stood hidden behind its form (a new record placed
  // at the list's end): the list shows it, once laid out at its size.
  QTimer::singleShot(0, this, [this] { FollowDataSet(model_->CurrentRow()); });
}

void TGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (following_ || !current.isValid()) return;
  try {
    model_->SetCurrentRow(current.row());
  } catch (...) {
    // The dataset could not move (a record that cannot be posted): the view goes back to it.
    FollowDataSet(model_->CurrentRow());
    KelpoApplication::ShowCurrentException();
  }
}

int TGridView::PendingRecordCount() const {
  db::Dataset* ds = DataSet();
  // A tail at the list's end (a record saved there) is shown as the rows' end: the bar counts
  // the rows read, and the gap is read as the view comes to it.
  if (!ds || !ds->Active() || ds->AllFetched() || ds->GapRows() > 0) return -1;
  return ds->KnownRecordCount();
}

int TGridView::RowsBeforeGap() const {
  db::Dataset* ds = DataSet();
  return ds && ds->Active() ? qMin(ds->RowsBeforeGap(), model_->rowCount()) : model_->rowCount();
}

void TGridView::FetchUpTo(int rows) {
  db::Dataset* ds = DataSet();
  const int missing = rows - RowsBeforeGap();
  if (!ds || missing <= 0 || !(model_->canFetchMore(QModelIndex()) || ds->GapRows() > 0)) return;
  WaitGuard wait(AppWaitSplash());
  try {
    ds->FetchMore(qMax(missing, kPortion));
  } catch (...) {
    KelpoApplication::ShowCurrentException();
  }
}

void TGridView::updateGeometries() {
  QTableView::updateGeometries();
  FitVisibleRows();
  // Per record, the bar's maximum is the rows minus those that fit at the bottom; the rows not
  // fetched yet count as well.
  const int total = PendingRecordCount();
  QScrollBar* bar = verticalScrollBar();
  if (total > model_->rowCount()) bar->setRange(0, bar->maximum() + total - model_->rowCount());
}

bool TGridView::FillGapAbove(int first) {
  db::Dataset* ds = DataSet();
  if (!ds || !ds->Active() || ds->GapRows() <= 0) return false;
  int read = 0;
  {
    WaitGuard wait(AppWaitSplash());
    try {
      read = ds->FillGap();
    } catch (...) {
      KelpoApplication::ShowCurrentException();
    }
  }
  if (read <= 0) return false;
  // The rows came in above the tail's: the view stays beside the records it showed.
  executeDelayedItemsLayout();
  updateGeometries();
  verticalScrollBar()->setValue(first + read);
  return true;
}

void TGridView::scrollContentsBy(int dx, int dy) {
  const int rows = model_->rowCount();
  bool filled = false;
  if (dy != 0 && !fillingGap_) {
    const int before = RowsBeforeGap();
    const bool tail = before < rows;
    const int first = verticalScrollBar()->value();
    const int last = first + VisibleRowCount();
    if (tail && rowAt(0) >= before && first < before) {
      // Up from the tail of a list's end into the rows before the gap: the rows between are
      // read first (as the record does when moved there), or the rows shown would skip them.
      fillingGap_ = true;
      filled = FillGapAbove(first);
      fillingGap_ = false;
    } else if ((!tail || first < before) && last >= before) {
      // Dragged or paged past the rows fetched so far (or down to a tail's gap): fetch up to
      // there before showing them.
      FetchUpTo(last + 1);
    }
  }
  // Filling the gap scrolled the view itself, to the rows it showed.
  QTableView::scrollContentsBy(dx, filled ? 0 : dy);
  const bool fitted = dy != 0 && !filled && FitVisibleRows();
  if (model_->rowCount() == rows && !fitted) return;
  // The fetch or the fitting laid the rows out anew (heights fitted to their text, a number
  // column widened for longer numbers) while the scroll moved the old picture by pixels: the
  // number column and the cells are painted whole from the layout now in force, or the numbers
  // shown would stand beside other rows than their own.
  executeDelayedItemsLayout();
  if (fitted) updateGeometries();
  verticalHeader()->viewport()->update();
  viewport()->update();
}

QModelIndex TGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  db::Dataset* ds = DataSet();
  const bool more = ds && model_->canFetchMore(QModelIndex());
  if (more && cursorAction == MoveEnd && modifiers.testFlag(Qt::ControlModifier)) {
    // Ctrl+End goes to the last record, as "В конец списка" does.
    try {
      WaitGuard wait(AppWaitSplash());
      ds->Last();
    } catch (...) {
      KelpoApplication::ShowCurrentException();
    }
  } else if (more && (cursorAction == MovePageDown || cursorAction == MoveDown || cursorAction == MoveNext)) {
    FetchUpTo(qMax(0, currentIndex().row()) + VisibleRowCount() + 1);
  }
  return QTableView::moveCursor(cursorAction, modifiers);
}

void TGridView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (model_->rowCount() > 0) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
  painter.drawText(viewport()->rect().adjusted(4, 8, -4, -4), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Нет данных"));
}

}  // namespace kelpo
