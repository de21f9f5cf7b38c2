#pragma once
// An observer of a dataset, reached through a DataSource: editors, grids, detail datasets.
// Override what you need; every notification comes on the user-interface thread after the
// dataset has changed, except the "about to" row notifications, which come before.
//
// While the dataset's controls are disabled (DisableControls) Scrolled, RecordChanged,
// FieldChanged and DataSetChanged are held back, and one DataSetChanged follows the last
// EnableControls. Opened, Closed, StateChanged, UpdateData and the row notifications always
// come, so that an item model never disagrees with the rows and no typed text is lost.
namespace kelpo::db {

class DataSource;
class Dataset;
class Field;

class DataLink {
 public:
  DataLink() = default;
  virtual ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  void SetDataSource(DataSource* source);
  DataSource* GetDataSource() const { return source_; }
  // The dataset of the source, or nullptr.
  Dataset* DataSet() const;
  // The source is enabled and its dataset open.
  bool Active() const;

  virtual void Opened() {}
  virtual void Closed() {}
  // The current row moved by distance rows (0: moved to a row whose distance is unknown).
  virtual void Scrolled(int distance) {}
  // The current row's values changed as a whole (re-read, cancelled, posted).
  virtual void RecordChanged() {}
  virtual void FieldChanged(Field& field) {}
  // Browse, edit, insert or inactive.
  virtual void StateChanged() {}
  // Before a post: write pending edits into the fields now.
  virtual void UpdateData() {}
  // Rows may differ anywhere (reopened, refreshed, controls enabled again).
  virtual void DataSetChanged() {}
  virtual void RowsAboutToBeInserted(int first, int count) {}
  virtual void RowsInserted(int first, int count) {}
  virtual void RowsAboutToBeRemoved(int first, int count) {}
  virtual void RowsRemoved(int first, int count) {}
  // One row moved from one place to another (a posted row going to its place in the order);
  // to is its place after the move.
  virtual void RowAboutToBeMoved(int from, int to) {}
  virtual void RowMoved(int from, int to) {}

 private:
  friend class DataSource;
  DataSource* source_ = nullptr;
};

}  // namespace kelpo::db
