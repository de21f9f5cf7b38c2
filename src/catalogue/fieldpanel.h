#pragma once
// A plain field panel of a record form (not a content frame): a frame "Panel" filling it holds
// the editors made from a field table, in the table's tab order. The document and card panels
// derive from it and lay their editors out.
#include <QList>
#include <QWidget>
#include <span>

#include "catalogue/fieldeditors.h"

class QFrame;

namespace kelpo {

class TFieldPanel : public QWidget {
  Q_OBJECT
 public:
  TFieldPanel(QWidget* owner, const QString& name, std::span<const FieldEditorLine> fields);

  QFrame* Panel = nullptr;

  // Binds every editor to DS.
  void SetDataSource(db::DataSource* DS);
  // DATE1, DATE2 and NAME to DataSource1; every other editor to DataSource2.
  void SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2);

  // The editor of a field; nullptr when the panel has none.
  QWidget* Editor(const QString& field) const;
  const QList<QWidget*>& Editors() const { return FEditors; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Places the editors on a panel of the given size.
  virtual void LayoutEditors(int width, int height) = 0;

  QList<QWidget*> FEditors;
};

}  // namespace kelpo
