#pragma once
// The grid of the reference-book window: one column with one field of the book's dataset,
// no column header, the row indicator at the left, rows as high as their wrapped text, "Нет
// данных" over an empty book. Entries are typed in place: a changed cell puts the dataset into
// edit (through the data source) and writes the field; the dataset posts on its own terms
// (the window's post button, moving to another row, closing the window).
//
// The grid's current row and the dataset's stay in step both ways.
#include <QTableView>

namespace kelpo::db {
class DataSource;
}

namespace kelpo {

class TSpravGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TSpravGrid(QWidget* parent = nullptr);
  ~TSpravGrid() override;

  // Not owned.
  void SetDataSource(db::DataSource* source);
  db::DataSource* DataSource() const;
  // The field shown (the grid's one column).
  void SetField(const QString& name);
  QString Field() const;

  // Starts typing in the current row's cell.
  void EditCurrent();
  // What is being typed in a cell goes into the dataset now, and the cell editor closes.
  void CommitEdit();
  // The cell editor closes without writing.
  void DiscardEdit();
  // Rows that fit in the visible area, at least 1.
  int PageRows() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  class Model;
  void ShowDatasetRow(int row);

  Model* FModel;
  bool FSyncing = false;
};

}  // namespace kelpo
