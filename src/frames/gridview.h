#pragma once
// The read-only grid of the list frames: a table view over a dataset that fetches its rows in
// portions of 50 and still lets the user reach every record: the vertical scroll bar covers the
// dataset's record count once it is known (the list counts in the background; until then the
// bar covers the rows fetched), and dragging it, paging or Ctrl+End past the rows fetched so far
// fetches up to there (under the wait window). It selects whole rows, shows at most six text lines in a cell, draws the
// selected row in a fixed colour, fits its columns to its width and shows "Нет данных" while
// it has no rows. The view's current row and the dataset's cursor move together.
//
// Row heights: only the rows in view are fitted to their texts (up to six lines), as they come
// into view; the others keep one line. Sizing every fetched row would lay out the text of a
// hundred thousand rows when the list goes to its end. A cell that still cuts its text shows
// it whole as its hint.
//
// Columns are added by field name with a caption. Visibility and order are the header's
// (setColumnHidden, horizontalHeader()->moveSection); a column of fixed width is one the user
// may not resize. Header clicks are reported with the sort order they ask for (a first click on
// a column ascending, the next descending, and so on); the view does not sort by itself.
#include <QTableView>
#include <functional>
#include <optional>
#include <vector>

namespace kelpo {

namespace db {
class Dataset;
class DataSource;
class DatasetModel;
}  // namespace db

class TGridView : public QTableView {
  Q_OBJECT
 public:
  // The background of the selected and the focused row.
  static const QColor kSelectedRowColour;
  static constexpr int kPortion = 50;
  static constexpr int kMaxCellLines = 6;

  explicit TGridView(QWidget* parent = nullptr);
  ~TGridView() override;

  void SetDataSource(db::DataSource* source);
  db::DataSource* DataSource() const;
  db::Dataset* DataSet() const;  // nullptr without a source
  db::DatasetModel* DataModel() const;

  // Adds a column showing fieldName under caption; returns its (logical) index.
  int AddColumn(const QString& fieldName, const QString& caption);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  QString ColumnFieldName(int column) const;
  QString ColumnCaption(int column) const;
  // The horizontal alignment of the column's own editor; without one the field's alignment
  // holds (numbers right, everything else left).
  void SetColumnAlignment(int column, Qt::Alignment alignment);
  std::optional<Qt::Alignment> ColumnAlignment(int column) const;
  // Gives the column a width the user may not change: at least width, and wide enough for its
  // caption and for sample (the widest value it shows, such as a date) in the fonts in use.
  void SetFixedColumnWidth(int column, int width, const QString& sample = QString());
  bool IsFixedColumn(int column) const;

  // The dataset's record count has become known: the scroll bar covers it from now on.
  void RecordCountKnown() { updateGeometries(); }

  // The rows that fit into the viewport from the first one shown; at least 1.
  int VisibleRowCount() const;

  // The view's double-click handler (the lists open the record's form); sender is the view,
  // or nullptr when Enter stands for the double click.
  std::function<void(QObject* sender)> OnDblClick;

  // The column the view shows as sorted, and its order; -1 for none.
  int SortColumn() const { return sortColumn_; }
  bool SortDescending() const { return sortDesc_; }
  void SetSortIndicator(int column, bool descending);

 signals:
  // A header click asks for column to be sorted ascending or descending.
  void columnHeaderClicked(int column, bool descending);

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;

 private:
  struct Column {
    QString FieldName;
    QString Caption;
    std::optional<Qt::Alignment> Alignment;
    int FixedWidth = 0;  // 0: sized with the view
    QString Sample;      // the widest value of a fixed column
  };
  class Model;
  class Delegate;

  void ApplyColumnSizes();
  // The width a fixed column needs for its caption and its sample.
  int FittingWidth(int column) const;
  void FollowDataSet(int row);
  void HeaderClicked(int column);
  // Fetches rows until the model has at least rows of them or the dataset has no more.
  void FetchUpTo(int rows);
  // The dataset's known record count while rows remain unfetched, else -1; never a statement.
  int PendingRecordCount() const;
  int RowsBeforeGap() const;
  bool FillGapAbove(int first);
  // Fits the rows in view to their texts; keeps the current row in view when it was. True
  // when a height changed.
  bool FitVisibleRows();
  // Fits the rows from the first one shown down to the viewport's bottom; true when one changed.
  bool FitRowsInView();
  // Fits last and the rows above it that a viewport could show with it.
  void FitRowsUpTo(int last);
  int FittedRowHeight(int row) const;
  void ApplyDefaultRowHeight();

  Model* model_;
  std::vector<Column> columns_;
  int sortColumn_ = -1;
  bool sortDesc_ = false;
  bool following_ = false;  // moving the view to the dataset's row
  bool fitting_ = false;    // fitting the rows in view
  bool fillingGap_ = false; // reading the rows in front of a tail
};

}  // namespace kelpo
