#pragma once
// The link between a dataset and the controls bound to it, as VCL and FIBPlus have it: the
// dataset tells its data sources, each source tells its links. A disabled source tells nothing.
#include <vector>

#include "platform/db/dataevent.h"
#include "platform/db/datalink.h"

namespace kelpo::db {

class DataSource {
 public:
  explicit DataSource(Dataset* dataset = nullptr);
  ~DataSource();
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  void SetDataSet(Dataset* dataset);
  Dataset* DataSet() const { return dataset_; }
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  // Editors call Edit before they change a field: the dataset goes into edit when AutoEdit.
  void SetAutoEdit(bool on) { autoEdit_ = on; }
  bool AutoEdit() const { return autoEdit_; }
  void Edit();

  // For DataLink and Dataset.
  void AddLink(DataLink* link);
  void RemoveLink(DataLink* link);
  void Notify(DataEvent event, int a, int b, Field* field);
  void DataSetDestroyed();

 private:
  Dataset* dataset_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  std::vector<DataLink*> links_;
};

}  // namespace kelpo::db
