#pragma once
// The field panel of one kind of archival file, shown by the file form. Its editors are
// created from the panel's field table, named after their fields and chained in the table's
// tab order.
//
// Binding: SetDataSource, SetDS and SetDS2 name the data source of each editor. A hidden panel
// keeps those names but lets its editors go, so that moving through the records costs only
// the panel on screen; when it is shown again its editors are bound and show the current
// record. An editor with pending content stays bound, so nothing typed is lost by hiding it.
#include <QHash>
#include <QList>
#include <QString>

#include "frames/baseframe.h"

class QFrame;
class QLineEdit;

namespace kelpo {

namespace db {
class Dataset;
class DataSource;
}  // namespace db

class TaDBDateEdit;
class TaDBLookupComboBox;
class TDataBinding;

class TBaseDeloFrame : public TBaseFrame {
  Q_OBJECT
 public:
  explicit TBaseDeloFrame(QWidget* owner);

  db::Dataset* DataSet = nullptr;
  db::Dataset* DataSet1 = nullptr;
  db::Dataset* DataSet2 = nullptr;
  QFrame* Panel = nullptr;  // fills the frame and holds every editor

  // Stores DSet in DataSet; the panel classes also bind their editors to DS.
  virtual void SetDataSource(db::DataSource* DS, db::Dataset* DSet);
  // DataSource2's dataset into DataSet and DataSet2, DataSource1's into DataSet1; the panel
  // classes also bind their editors to the two sources.
  virtual void SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2);
  virtual void SetDS2(db::DataSource* DataSource1, db::DataSource* DataSource2);

  // The editor of a field; nullptr when the panel has none.
  QWidget* Editor(const QString& field) const { return FEditors.value(field.toUpper()); }
  // The fields of the panel in tab order.
  const QStringList& FieldNames() const { return FFieldNames; }
  // The editor that takes the focus first ("№ дела").
  QWidget* FirstEditor() const;
  // The source the editor of field is bound to, also while the panel is hidden.
  db::DataSource* SourceOf(const QString& field) const;

  void FrameResize() override;

 protected:
  // Creates the editors of fields (in tab order) from the table of every file field.
  void CreateEditors(const QStringList& fields);
  // Binds the editors of fields to source; every other editor of the panel to other.
  void BindFields(const QStringList& fields, db::DataSource* source, db::DataSource* other);
  TaDBLookupComboBox* Lookup(const QString& field) const;
  // Places the editor with its left, top and width; its own height.
  void Put(const QString& field, int left, int top, int width);
  int EditorHeight() const;
  // Lays the editors out on a panel of the given size.
  virtual void LayoutEditors(int width, int height) = 0;

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Attach(const QString& field);

  QStringList FFieldNames;
  QHash<QString, QWidget*> FEditors;
  QHash<QString, db::DataSource*> FSources;
  bool FAttached = false;
};

}  // namespace kelpo
