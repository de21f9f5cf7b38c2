/*
 * Keeps the two-way registry between datasets, data sources and links. A link registers with one
 * source and a source with one dataset, and whichever side goes clears the other's pointer.
 * Notifications pass from the dataset to the source's Notify, and from there to each link's
 * virtual handler. Each loop over the links walks a copy of the list, because a handler may link
 * or unlink during the call.
 */
#include "platform/db/datasource.h"

#include <algorithm>

#include "platform/db/dataset.h"

namespace kelpo::db {

// A destroyed link leaves its source's list.
DataLink::~DataLink() { SetDataSource(nullptr); }

void DataLink::SetDataSource(DataSource* source) {
  if (source_ == source) return;
  // Leaving the old source before joining the new one keeps a link in only one source's list.
  if (source_) source_->RemoveLink(this);
  source_ = source;
  if (source_) source_->AddLink(this);
}

Dataset* DataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

// Unlike DataSet, this also requires the source to be enabled.
bool DataLink::Active() const { return source_ && source_->Enabled() && DataSet() && DataSet()->Active(); }

DataSource::DataSource(Dataset* dataset) { SetDataSet(dataset); }

DataSource::~DataSource() {
  SetDataSet(nullptr);
  // Links are not notified. Their pointer is cleared so that their later SetDataSource or
  // destructor does not reach the destroyed source.
  for (DataLink* l : std::vector<DataLink*>(links_)) l->source_ = nullptr;
}

void DataSource::SetDataSet(Dataset* dataset) {
  if (dataset_ == dataset) return;
  if (dataset_) dataset_->RemoveSource(this);
  dataset_ = dataset;
  if (dataset_) dataset_->AddSource(this);
  // Bound controls see a new dataset as a change of everything.
  for (DataLink* l : std::vector<DataLink*>(links_)) l->DataSetChanged();
}

// Links get DataSetChanged so that they re-read whatever was held back while the source was
// disabled.
void DataSource::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  for (DataLink* l : std::vector<DataLink*>(links_)) l->DataSetChanged();
}

void DataSource::Edit() {
  // Does nothing when AutoEdit is off or the dataset is in any state but Browse.
  if (autoEdit_ && dataset_ && dataset_->State() == DataSetState::Browse) dataset_->Edit();
}

void DataSource::AddLink(DataLink* link) { links_.push_back(link); }

void DataSource::RemoveLink(DataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }

void DataSource::DataSetDestroyed() {
  // Links are told Closed with DataSet() already null.
  dataset_ = nullptr;
  for (DataLink* l : std::vector<DataLink*>(links_)) l->Closed();
}

void DataSource::Notify(DataEvent event, int a, int b, Field* field) {
  // Row and open/close notifications pass a disabled source too: models must match the rows.
  const bool structural = !HeldWhileDisabled(event) && event != DataEvent::StateChanged && event != DataEvent::UpdateData;
  if (!enabled_ && !structural) return;
  for (DataLink* l : std::vector<DataLink*>(links_)) {
    if (l->source_ != this) continue;  // unlinked by an earlier link's handler
    switch (event) {
      case DataEvent::Opened: l->Opened(); break;
      case DataEvent::Closed: l->Closed(); break;
      case DataEvent::Scrolled: l->Scrolled(a); break;
      case DataEvent::RecordChanged: l->RecordChanged(); break;
      // A FieldChanged event without a field is dropped.
      case DataEvent::FieldChanged: if (field) l->FieldChanged(*field); break;
      case DataEvent::StateChanged: l->StateChanged(); break;
      case DataEvent::UpdateData: l->UpdateData(); break;
      case DataEvent::DataSetChanged: l->DataSetChanged(); break;
      case DataEvent::RowsAboutToBeInserted: l->RowsAboutToBeInserted(a, b); break;
      case DataEvent::RowsInserted: l->RowsInserted(a, b); break;
      case DataEvent::RowsAboutToBeRemoved: l->RowsAboutToBeRemoved(a, b); break;
      case DataEvent::RowsRemoved: l->RowsRemoved(a, b); break;
      case DataEvent::RowAboutToBeMoved: l->RowAboutToBeMoved(a, b); break;
      case DataEvent::RowMoved: l->RowMoved(a, b); break;
    }
  }
}

}  // namespace kelpo::db
