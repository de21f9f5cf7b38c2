#pragma once
// The field panel of a document of an archival file: sheet number and sheets, the outer dates,
// the sorting date (date only), contents and note, in that tab order. A plain widget, not a
// content frame; the document form owns it.
#include <QList>
#include <QWidget>

class QFrame;

namespace kelpo {

namespace db {
class DataSource;
}  // namespace db

class TDocs1 : public QWidget {
  Q_OBJECT
 public:
  explicit TDocs1(QWidget* owner);

  QFrame* Panel = nullptr;

  // Both bind every editor to DS.
  void SetDataSource(db::DataSource* DS);
  void KelpoSetDataSource(db::DataSource* DS);
  // LISTS, DATASORT, PRIM and LNOM to DataSource2; DATE1, DATE2 and NAME to DataSource1.
  void SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2);

  QWidget* Editor(const QString& field) const;
  const QList<QWidget*>& Editors() const { return FEditors; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FrameResize();

  QList<QWidget*> FEditors;
};

}  // namespace kelpo
