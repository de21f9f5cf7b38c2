#pragma once
// A table model over a dataset, for every grid of the program. Rows are the rows the dataset
// has fetched; a view asks for more through canFetchMore/fetchMore, which fetch one portion
// (50 rows unless set). The view's current row and the dataset's cursor stay in step: the
// view calls SetCurrentRow when the user moves, and currentRowChanged tells the view when the
// dataset moved (navigation buttons, Locate, a post). Read-only unless SetEditable: the list
// frames edit through their record forms, a few settings lists edit in their cells.
// User-interface thread only.
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "platform/db/datalink.h"

namespace kelpo::db {

class DataSource;
class Field;

class DatasetModel : public QAbstractTableModel, private DataLink {
  Q_OBJECT

 public:
  explicit DatasetModel(QObject* parent = nullptr);
  ~DatasetModel() override;

  void SetDataSource(DataSource* source);
  DataSource* Source() const { return GetDataSource(); }
  // The fields shown, by name, in column order; empty shows every field of the dataset.
  void SetColumns(const QStringList& fieldNames);
  // Field name of a column ("" when out of range).
  QString ColumnField(int column) const;
  void SetPortionSize(int rows) { portion_ = rows > 0 ? rows : 50; }
  // Cells of a dataset that can write take typed values: the dataset moves to the row, goes
  // into edit and the field takes the value; moving to another row posts it.
  void SetEditable(bool on) { editable_ = on; }
  int PortionSize() const { return portion_; }

  // Moves the dataset to row (0-based), fetching as needed. Errors of the move (a record
  // being typed that cannot be posted) are thrown to the caller.
  void SetCurrentRow(int row);
  int CurrentRow() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // DisplayRole: the field's display text; EditRole: its value; TextAlignmentRole: numbers
  // to the right. A value that cannot be read (its blob is gone) shows as nothing.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // False (nothing changed) for a value the field refuses or a row that cannot be reached.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 signals:
  void currentRowChanged(int row);

 private:
  void Opened() override;
  void Closed() override;
  void Scrolled(int distance) override;
  void RecordChanged() override;
  void FieldChanged(Field& field) override;
  void StateChanged() override;
  void DataSetChanged() override;
  void RowsAboutToBeInserted(int first, int count) override;
  void RowsInserted(int first, int count) override;
  void RowsAboutToBeRemoved(int first, int count) override;
  void RowsRemoved(int first, int count) override;
  void RowAboutToBeMoved(int from, int to) override;
  void RowMoved(int from, int to) override;

  void Reset();
  void RowChanged(int row);
  Field* ColumnFieldPtr(int column) const;
  bool editable_ = false;
  int DatasetRows() const;

  QStringList names_;    // as set
  QStringList columns_;  // shown now
  std::vector<Field*> columnFields_;  // their fields while the dataset is open
  int rows_ = 0;
  int portion_ = 50;
  bool inserting_ = false;
  bool removing_ = false;
  bool moving_ = false;
  bool resetting_ = false;
};

}  // namespace kelpo::db
