/*
 * Shows one dataset field as a one-column table through a nested model whose cells become editable
 * while the dataset can take changes. Typing into a cell moves the dataset to that row, puts the
 * data source into edit and writes the text into the field. The view and the dataset share one
 * current row, kept in step both ways. A row change in the model moves the view through
 * ShowDatasetRow, and FSyncing stops that move from being written back. A row change made in the
 * view goes to the model, and if that throws, the view is moved back later.
 */
#include "controls/spravgrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>

#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/datasource.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

// The dataset's model with cells that can be typed in.
class TSpravGrid::Model : public db::DatasetModel {
 public:
  using db::DatasetModel::DatasetModel;

  // Cells are editable only while Writable holds; otherwise the base model's flags are returned
  // unchanged.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = db::DatasetModel::flags(index);
    if (index.isValid() && Writable()) f |= Qt::ItemIsEditable;
    return f;
  }

  // Takes only EditRole writes and compares the values as strings. An exception from the dataset
  // is reported, and false tells the view that the value was not taken.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole || !index.isValid() || !Writable()) return false;
    db::Dataset* ds = Source()->DataSet();
    try {
      db::Field& field = ds->FieldByName(ColumnField(index.column()));
      // A cell left as it was changes nothing and starts no edit.
      if (ds->ValueAt(index.row(), field).toString() == value.toString()) return true;
      // Field writes land on the dataset's current record, so the dataset has to stand on the
      // edited row before Edit and SetAsString run.
      SetCurrentRow(index.row());
      Source()->Edit();
      field.SetAsString(value.toString());
      return true;
    } catch (...) {
      KelpoApplication::ShowCurrentException();
      return false;
    }
  }

 private:
  // For example, a dataset that cannot be modified but is in Insert state still accepts typing
  // into its new row.
  bool Writable() const {
    const db::Dataset* ds = Source() ? Source()->DataSet() : nullptr;
    return ds && ds->Active() && (ds->CanModify() || ds->State() == db::DataSetState::Insert);
  }
};

TSpravGrid::TSpravGrid(QWidget* parent) : QTableView(parent), FModel(new Model(this)) {
  setObjectName(QStringLiteral("Grid"));
  setModel(FModel);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // With AnyKeyPressed, the first typed key opens the editor and goes into it.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setSortingEnabled(false);
  setWordWrap(true);
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Moves made by the dataset scroll the view to the new row.
  connect(FModel, &db::DatasetModel::currentRowChanged, this, &TSpravGrid::ShowDatasetRow);
}

TSpravGrid::~TSpravGrid() = default;

void TSpravGrid::SetDataSource(db::DataSource* source) { FModel->SetDataSource(source); }
db::DataSource* TSpravGrid::DataSource() const { return FModel->Source(); }

// An empty name leaves the model with no columns.
void TSpravGrid::SetField(const QString& name) { FModel->SetColumns(name.isEmpty() ? QStringList() : QStringList{name}); }
QString TSpravGrid::Field() const { return FModel->ColumnField(0); }

void TSpravGrid::EditCurrent() {
  // The dataset's row, not the view's: a row inserted before the current one moves the latter.
  const int row = FModel->CurrentRow();
  if (row < 0 || row >= FModel->rowCount()) return;
  ShowDatasetRow(row);
  edit(FModel->index(row, 0));
}

void TSpravGrid::CommitEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  // The open cell editor is a child of the viewport; commitData ignores anything else.
  for (QPointer<QWidget> editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    commitData(editor);
    if (editor && state() == QAbstractItemView::EditingState) closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void TSpravGrid::DiscardEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

int TSpravGrid::PageRows() const {
  // For example, a 300-pixel viewport with 30-pixel rows gives 10, and a 10-pixel viewport gives
  // 1. The inner qMax keeps a zero section size from dividing by zero.
  return qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()));
}

void TSpravGrid::ShowDatasetRow(int row) {
  // FSyncing is raised for the whole call and restored on every return, so the currentChanged that
  // setCurrentIndex triggers does not write the row back.
  QScopedValueRollback<bool> syncing(FSyncing, true);
  if (row < 0 || row >= FModel->rowCount()) return;
  setCurrentIndex(FModel->index(row, 0));
  scrollTo(currentIndex());
}

void TSpravGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // FSyncing means the change came from the dataset, which already stands on this row.
  if (FSyncing || !current.isValid()) return;
  try {
    // The call is queued so that it runs after the view has finished its own change of current
    // index.
    FModel->SetCurrentRow(current.row());
  } catch (...) {
    KelpoApplication::ShowCurrentException();
    // The dataset stayed where it was (its record could not be posted): so does the grid.
    QMetaObject::invokeMethod(this, [this] { ShowDatasetRow(FModel->CurrentRow()); }, Qt::QueuedConnection);
  }
}

void TSpravGrid::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // The placeholder is painted over the viewport, after the table's own painting, and only when
  // there are no rows.
  if (FModel->rowCount() > 0) return;
  QPainter p(viewport());
  p.setPen(palette().color(QPalette::PlaceholderText));
  p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Нет данных"));
}

}  // namespace kelpo
