/*
 * Implements both directions of the link. Dataset notices (open, close, scroll, record and field
 * changes) lead to DataChange, which drops pending content and calls OnDataChange. User edits go
 * through UserChanged, Edit, Modified and UpdateRecord into OnUpdateData. FEditing marks the
 * link's own calls into the dataset, so the changes those calls cause do not reload the control.
 * UpdateData answers the dataset's request before a post; a refused write calls OnRefused and
 * rethrows.
 */
#include "controls/fielddatalink.h"

#include <QScopedValueRollback>

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

void TFieldDataLink::SetFieldName(const QString& name) {
  FFieldName = name;
  ActiveChange();
}

void TFieldDataLink::SetSource(db::DataSource* source) {
  SetDataSource(source);
  ActiveChange();
}

db::Field* TFieldDataLink::GetField() const {
  if (!Active() || FFieldName.isEmpty()) return nullptr;
  return DataSet()->FindField(FFieldName);
}

bool TFieldDataLink::Editing() const {
  if (!Active()) return false;
  const db::DataSetState s = DataSet()->State();
  return s == db::DataSetState::Edit || s == db::DataSetState::Insert;
}

bool TFieldDataLink::CanModify() const {
  const db::Field* field = GetField();
  if (!field || field->Calculated()) return false;
  // A record being inserted counts as writable even when the dataset reports it cannot be
  // modified.
  return DataSet()->State() == db::DataSetState::Insert || DataSet()->CanModify();
}

bool TFieldDataLink::Edit() {
  if (!CanModify()) return false;
  if (!Editing()) {
    // Restored to its previous value when the block ends, also when the data source throws.
    QScopedValueRollback<bool> own(FEditing, true);
    GetDataSource()->Edit();
  }
  // Checked again after the call, so a dataset that did not enter edit gives false.
  return Editing();
}

void TFieldDataLink::Reset() {
  FModified = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::UserChanged(bool writeNow) {
  if (!GetDataSource() || FFieldName.isEmpty()) return;
  try {
    if (!Edit()) {
      Reset();
      return;
    }
    Modified();
  } catch (...) {
    Reset();
    KelpoApplication::ShowCurrentException();
    return;
  }
  if (!writeNow) return;
  try {
    // A DbError leaves FModified set, so the content is written again at the post.
    UpdateRecord();
  } catch (const db::DbError&) {
    // Stays pending: the post writes it or tells the user why it cannot.
  }
}

void TFieldDataLink::UpdateRecord() {
  if (!FModified) return;
  QScopedValueRollback<bool> own(FEditing, true);
  if (OnUpdateData) OnUpdateData();
  // Cleared only after OnUpdateData returns, so a write that throws leaves the content pending.
  FModified = false;
}

void TFieldDataLink::DataChange() {
  if (FEditing) return;
  FModified = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::ActiveChange() {
  if (OnActiveChange) OnActiveChange();
  DataChange();
}

void TFieldDataLink::Opened() { ActiveChange(); }
void TFieldDataLink::Closed() { ActiveChange(); }
void TFieldDataLink::Scrolled(int) { DataChange(); }
void TFieldDataLink::RecordChanged() { DataChange(); }
void TFieldDataLink::DataSetChanged() { DataChange(); }

void TFieldDataLink::FieldChanged(db::Field& field) {
  // A link without a field name reloads on any field change; named fields compare without regard
  // to case.
  if (FFieldName.isEmpty() || field.FieldName().compare(FFieldName, Qt::CaseInsensitive) == 0) DataChange();
}

void TFieldDataLink::StateChanged() {
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::UpdateData() {
  // A link to the whole record is told of every request; a field's only writes pending content.
  if (FFieldName.isEmpty()) {
    if (OnUpdateData) OnUpdateData();
    return;
  }
  try {
    UpdateRecord();
  } catch (const db::DbError&) {
    if (OnRefused) OnRefused();
    throw;
  }
}

}  // namespace kelpo
