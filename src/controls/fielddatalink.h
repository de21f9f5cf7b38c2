#pragma once
// The link between one control and one field of a data source's current record (or the
// record as a whole when no field is named), as the data-aware editors, the reference-book
// window and the record forms use it.
//
// The control shows the field in OnDataChange and writes its content in OnUpdateData. When
// the user changes the content the control calls Edit (the dataset goes into edit through its
// data source) and then Modified; the content is written at the latest when the dataset asks
// for pending edits before a post (the dataset's UpdateData notice), so nothing typed is lost.
// A write that fails there fails the post, and the content stays pending. While the user types,
// a text the field cannot take yet (half a date) only waits: the user is told when the record
// is saved or left, never between two keys.
//
// User-interface thread only.
#include <QString>
#include <functional>

#include "platform/db/datalink.h"

namespace kelpo {

class TFieldDataLink : public db::DataLink {
 public:
  TFieldDataLink() = default;

  QString FieldName() const { return FFieldName; }
  // Names the field (case-insensitive) and lets the control show it.
  void SetFieldName(const QString& name);
  // Binds to source (nullptr unbinds) and lets the control show the field.
  void SetSource(db::DataSource* source);
  // The named field of the open dataset; nullptr while closed or when there is no such field.
  db::Field* GetField() const;

  // The dataset is in edit or insert.
  bool Editing() const;
  // The field can be written: the dataset is open, the field is a data field and the record
  // can be changed (an update statement, or a record being inserted).
  bool CanModify() const;
  // Before the control changes: puts the dataset into edit through the data source. The
  // control is not told of the record changes this causes (a new record in an empty dataset),
  // so what the user is typing stays. True when the field can be written now.
  bool Edit();
  // The control's content differs from the field now.
  void Modified() { FModified = true; }
  bool IsModified() const { return FModified; }
  // Drops pending content and lets the control show the field again.
  void Reset();
  // The user changed the control: Edit, Modified and, with writeNow, an attempt to write at
  // once (content that cannot be written yet, such as half a date, waits for the post). A
  // bound control whose field cannot be written now is reset; an unbound one is left alone.
  // Errors are shown to the user, never thrown: this runs from the control's signals.
  void UserChanged(bool writeNow = true);
  // Writes pending content now through OnUpdateData; errors go to the caller and the
  // content stays pending. The control is not reloaded by its own write.
  void UpdateRecord();

  // Show the field (or the record).
  std::function<void()> OnDataChange;
  // Write the control's content into the field. A link without a field name calls it on every
  // request for pending edits (before each post).
  std::function<void()> OnUpdateData;
  // The dataset entered or left edit or insert.
  std::function<void()> OnEditingChange;
  // The dataset opened or closed, or the binding changed.
  std::function<void()> OnActiveChange;
  // The field refused the control's content when the dataset asked for it before a post (the
  // user saves or leaves the record); the post then fails with the reason. Never called for a
  // write made while the user types.
  std::function<void()> OnRefused;

 private:
  void Opened() override;
  void Closed() override;
  void Scrolled(int distance) override;
  void RecordChanged() override;
  void FieldChanged(db::Field& field) override;
  void StateChanged() override;
  void UpdateData() override;
  void DataSetChanged() override;

  void DataChange();
  void ActiveChange();

  QString FFieldName;
  bool FModified = false;
  bool FEditing = false;  // inside Edit or UpdateRecord: the control's own doing
};

}  // namespace kelpo
