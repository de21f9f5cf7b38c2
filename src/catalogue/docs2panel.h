#pragma once
// The field panel of a catalogue card: the cipher row of ten editors (fond, inventory, year
// span, file, sheets), the Roman-number check box under the fond number, the free-text cipher,
// the outer dates, the sorting date (date only), contents and note. A plain widget; the card
// form owns it.
#include <QList>
#include <QWidget>

class QFrame;

namespace kelpo {

namespace db {
class DataSource;
}  // namespace db

class TDocs2 : public QWidget {
  Q_OBJECT
 public:
  explicit TDocs2(QWidget* owner);

  QFrame* Panel = nullptr;

  // Binds every editor and the check box to DS.
  virtual void SetDataSource(db::DataSource* DS);
  // DATE1, DATE2 and NAME to DataSource1; every other editor and the check box to DataSource2.
  virtual void SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2);

  QWidget* Editor(const QString& field) const;
  const QList<QWidget*>& Editors() const { return FEditors; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FrameResize();

  QList<QWidget*> FEditors;
};

}  // namespace kelpo
