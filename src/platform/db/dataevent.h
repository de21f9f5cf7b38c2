#pragma once

namespace kelpo::db {

// What a dataset tells its data sources; DataLink has one function per event.
enum class DataEvent {
  Opened,
  Closed,
  Scrolled,
  RecordChanged,
  FieldChanged,
  StateChanged,
  UpdateData,
  DataSetChanged,
  RowsAboutToBeInserted,
  RowsInserted,
  RowsAboutToBeRemoved,
  RowsRemoved,
  RowAboutToBeMoved,
  RowMoved,
};

// The events DisableControls holds back.
inline bool HeldWhileDisabled(DataEvent e) {
  return e == DataEvent::Scrolled || e == DataEvent::RecordChanged || e == DataEvent::FieldChanged ||
         e == DataEvent::DataSetChanged;
}

}  // namespace kelpo::db
