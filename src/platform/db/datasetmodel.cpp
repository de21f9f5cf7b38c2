/*
 * Adapts the dataset behind a DataSource to a Qt table model. Columns are the field names that
 * were set or, when none were set, every field of the open dataset, and rows_ caches the dataset's
 * row count. Cells are read through the dataset's per-row accessors, while edits move the
 * dataset's cursor and put it into edit before the field takes the value. Dataset notifications
 * arrive as DataLink callbacks. Insert, remove and move pairs are wrapped in Qt's begin/end calls,
 * and a pair whose first half was refused falls back to a full Reset. The flags those pairs set
 * also keep canFetchMore from fetching while a change is open.
 */
#include "platform/db/datasetmodel.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dberror.h"

namespace kelpo::db {

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

// Unlinks while the model is still whole, so the source's link list no longer holds it during the
// rest of destruction.
DatasetModel::~DatasetModel() { DataLink::SetDataSource(nullptr); }

void DatasetModel::SetDataSource(DataSource* source) {
  DataLink::SetDataSource(source);
  // Runs even when the source is unchanged, because DataLink::SetDataSource then does nothing.
  Reset();
}

void DatasetModel::SetColumns(const QStringList& fieldNames) {
  names_ = fieldNames;
  Reset();
}

int DatasetModel::DatasetRows() const {
  Dataset* ds = DataSet();
  return ds && ds->Active() ? ds->RowCount() : 0;
}

// Rebuilds the column list, the cached field pointers and the row count inside one model reset.
// For example, with no names set and an open dataset of 3 fields, columns_ becomes those 3 names.
// With the dataset closed, every field pointer is null and rows_ is 0.
void DatasetModel::Reset() {
  beginResetModel();
  columns_ = names_;
  Dataset* ds = DataSet();
  if (columns_.isEmpty() && ds && ds->Active())
    for (int i = 0; i < ds->FieldCount(); ++i) columns_ << ds->Fields(i).FieldName();
  columnFields_.clear();
  // Pointers are looked up once per reset; ColumnFieldPtr still checks that the dataset is active
  // before handing one out.
  for (const QString& name : columns_) columnFields_.push_back(ds && ds->Active() ? ds->FindField(name) : nullptr);
  rows_ = DatasetRows();
  // Endresetmodel's observers may ask canFetchMore; this flag makes it answer false until the
  // reset is finished.
  resetting_ = true;  // observers of modelReset must not fetch inside it
  endResetModel();
  resetting_ = false;
  // A reset drops the view's current index, so the dataset's row is announced again when there is
  // one.
  if (rows_ > 0) emit currentRowChanged(CurrentRow());
}

QString DatasetModel::ColumnField(int column) const {
  return column >= 0 && column < columns_.size() ? columns_[column] : QString();
}

Field* DatasetModel::ColumnFieldPtr(int column) const {
  Dataset* ds = DataSet();
  // Bounds are checked against columnFields_, which Reset keeps the same length as columns_.
  if (!ds || !ds->Active() || column < 0 || column >= static_cast<int>(columnFields_.size())) return nullptr;
  return columnFields_[static_cast<size_t>(column)];
}

int DatasetModel::CurrentRow() const {
  Dataset* ds = DataSet();
  return ds && ds->Active() ? ds->CurrentRow() : -1;
}

void DatasetModel::SetCurrentRow(int row) {
  Dataset* ds = DataSet();
  // Negative rows and the row already current are ignored.
  if (!ds || !ds->Active() || row < 0 || row == ds->CurrentRow()) return;
  // The move is relative to the current row: going from row 3 to row 7 calls MoveBy(4).
  ds->MoveBy(row - ds->CurrentRow());
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  Dataset* ds = DataSet();
  // Editable only when the model allows edits, the dataset can modify and the column resolves to a
  // field.
  if (editable_ && index.isValid() && ds && ds->CanModify() && ColumnFieldPtr(index.column())) f |= Qt::ItemIsEditable;
  return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  Dataset* ds = DataSet();
  Field* field = ColumnFieldPtr(index.column());
  if (!editable_ || role != Qt::EditRole || !index.isValid() || !ds || !ds->Active() || !field) return false;
  try {
    SetCurrentRow(index.row());
    // The move can stop short of the asked row, and then nothing is written.
    if (ds->CurrentRow() != index.row()) return false;
    // Only Browse is switched to edit; a record already in edit or insert keeps its state.
    if (ds->State() == DataSetState::Browse) ds->Edit();
    // An empty string is stored as null, so clearing a cell gives NULL rather than "".
    field->SetValue(value.typeId() == QMetaType::QString && value.toString().isEmpty() ? QVariant() : value);
  } catch (const DbError&) {
    // A refused value or a failed move reports false instead of propagating; dataChanged is
    // emitted only on success.
    return false;
  }
  emit dataChanged(index, index);
  return true;
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DatasetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  // Rows are bounded by the cached rows_, not by the dataset's live count.
  if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_.size()) return QVariant();
  Field* f = ColumnFieldPtr(index.column());
  if (!f) return QVariant();
  Dataset* ds = DataSet();
  try {
    switch (role) {
      case Qt::DisplayRole:
        // The value is read for index.row() directly; this method does not move the cursor.
        return ds->DisplayTextAt(index.row(), *f);
      case Qt::EditRole:
        return ds->ValueAt(index.row(), *f);
      case Qt::TextAlignmentRole: {
        const FieldType t = f->DataType();
        const bool number = t == FieldType::Integer || t == FieldType::Int64 || t == FieldType::Float;
        // Only Integer, Int64 and Float go to the right; every other type, dates included, goes to
        // the left.
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
      }
      default:
        return QVariant();
    }
  } catch (const DbError&) {
    return QVariant();
  }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Vertical) {
    Dataset* ds = DataSet();
    // With the dataset open, the number comes from the dataset; otherwise section 0 shows 1.
    return ds && ds->Active() ? ds->ListNumberOfRow(section) : section + 1;
  }
  if (section < 0 || section >= columns_.size()) return QVariant();
  // A column with a field shows its label, and one without shows the name as set.
  if (Field* f = ColumnFieldPtr(section)) return f->DisplayLabel();
  return columns_[section];
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
  Dataset* ds = DataSet();
  // Not while rows are going in or out: observers of the model may ask from inside the change.
  // A tail's last row is the list's end: a view scrolled to the bottom has nothing more to ask
  // for there (the rows of the gap in front of the tail come as the view reaches them).
  return !parent.isValid() && !inserting_ && !removing_ && !moving_ && !resetting_ && ds && ds->Active() &&
         !ds->AllFetched() && ds->GapRows() == 0;
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  try {
    // Fetches portion_ rows, 50 unless set.
    DataSet()->FetchMore(portion_);
  } catch (const DbError&) {
    // The view asks again later; the dataset has closed its cursor if it broke.
  }
}

// Opening or closing changes both fields and row count, so everything is rebuilt.
void DatasetModel::Opened() { Reset(); }
void DatasetModel::Closed() { Reset(); }

// The distance is ignored; only the new current row matters to the view.
void DatasetModel::Scrolled(int) { emit currentRowChanged(CurrentRow()); }

void DatasetModel::RowChanged(int row) {
  // Rows outside the cached range are ignored.
  if (row < 0 || row >= rows_ || columns_.isEmpty()) return;
  emit dataChanged(index(row, 0), index(row, static_cast<int>(columns_.size()) - 1));
}

// Record, field and state changes each repaint only the current row, across all columns.
void DatasetModel::RecordChanged() { RowChanged(CurrentRow()); }
void DatasetModel::FieldChanged(Field&) { RowChanged(CurrentRow()); }
void DatasetModel::StateChanged() { RowChanged(CurrentRow()); }

void DatasetModel::DataSetChanged() {
  // A changed row count cannot be reported as repainting, so the model is reset.
  if (rows_ != DatasetRows()) {
    Reset();
    return;
  }
  // With 100 rows and 4 columns, cells (0,0) through (99,3) are repainted.
  if (rows_ > 0 && !columns_.isEmpty())
    emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(columns_.size()) - 1));
  emit currentRowChanged(CurrentRow());
}

void DatasetModel::RowsAboutToBeInserted(int first, int count) {
  // first may equal rows_, which appends. An out-of-range first leaves inserting_ false, so
  // RowsInserted falls back to Reset.
  if (first < 0 || first > rows_) return;
  inserting_ = true;
  beginInsertRows(QModelIndex(), first, first + count - 1);
}

void DatasetModel::RowsInserted(int first, int count) {
  if (!inserting_) {
    Reset();
    return;
  }
  inserting_ = false;
  // rows_ grows before endInsertRows, so rowCount is already right when the views react.
  rows_ += count;
  endInsertRows();
}

void DatasetModel::RowsAboutToBeRemoved(int first, int count) {
  // A range running past rows_ leaves removing_ false, so RowsRemoved resets instead.
  if (first < 0 || first + count > rows_) return;
  removing_ = true;
  beginRemoveRows(QModelIndex(), first, first + count - 1);
}

void DatasetModel::RowsRemoved(int first, int count) {
  if (!removing_) {
    Reset();
    return;
  }
  removing_ = false;
  rows_ -= count;
  endRemoveRows();
}

void DatasetModel::RowAboutToBeMoved(int from, int to) {
  if (from < 0 || from >= rows_ || to < 0 || to >= rows_ || from == to) return;
  // The destination counts the rows before the move.
  moving_ = beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
}

void DatasetModel::RowMoved(int, int) {
  if (!moving_) {
    Reset();
    return;
  }
  // The row count stays the same across a move.
  moving_ = false;
  endMoveRows();
}

}  // namespace kelpo::db
