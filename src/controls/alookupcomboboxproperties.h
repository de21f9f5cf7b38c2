#pragma once
// The settings of a reference-book lookup editor (TaDBLookupComboBox): the book's data source
// and fields, the check of typed texts against the book, and the editor's buttons (0 opens the
// drop-down list, 1 is "Справочник"). The editor owns its properties.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

namespace kelpo::db {
class DataSource;
class Dataset;
}  // namespace kelpo::db

namespace kelpo {

struct TEditButton {
  QString Hint;
  QIcon Glyph;
};

class TaLookupComboBoxProperties : public QObject {
  Q_OBJECT
 public:
  explicit TaLookupComboBoxProperties(QObject* owner = nullptr);

  // The book's data source; not owned. Refused with "Circular datalinks are not allowed" when
  // its dataset is the dataset of the editor's field or a master of it.
  db::DataSource* ListSource() const { return FListSource; }
  void SetListSource(db::DataSource* source);
  // Fields shown in the drop-down list; the first one holds an entry's text.
  QStringList ListColumns() const { return FListColumns; }
  void SetListColumns(const QStringList& fields) { FListColumns = fields; }
  QString ListFieldName() const { return FListColumns.value(0); }
  // The list's key field: the value the editor's field holds.
  QString KeyFieldNames() const { return FKeyFieldNames; }
  void SetKeyFieldNames(const QString& name) { FKeyFieldNames = name; }

  // A typed text is looked up in the book and added to it when missing (default on).
  bool UseValidate() const { return FUseValidate; }
  void SetUseValidate(bool on) { FUseValidate = on; }
  // Tab in the open drop-down list takes the highlighted entry.
  bool PostPopupValueOnTab() const { return FPostPopupValueOnTab; }
  void SetPostPopupValueOnTab(bool on) { FPostPopupValueOnTab = on; }
  // The drop-down list has a size grip; the size the user gives it is kept for the next time.
  bool PopupSizeable() const { return FPopupSizeable; }
  void SetPopupSizeable(bool on) { FPopupSizeable = on; }

  // The editor's buttons, in order; the editor makes them when it is created.
  const QList<TEditButton>& Buttons() const { return FButtons; }

  // Copies the lookup settings (list source, columns, key) but not UseValidate.
  void Assign(const TaLookupComboBoxProperties& source);

  // The dataset of the editor's field, for the circularity check; set by the editor.
  void SetBoundDataSet(std::function<db::Dataset*()> boundDataSet) { FBoundDataSet = std::move(boundDataSet); }
  // source's dataset is the bound dataset or one of its masters.
  bool IsCircular(const db::DataSource* source) const;
  // list is bound or one of bound's masters.
  static bool Circular(const db::Dataset* list, const db::Dataset* bound);

 signals:
  void ListSourceChanged();
  // A button of the editor was pressed (after the editor's own handling).
  void OnButtonClick(int index);

 private:
  db::DataSource* FListSource = nullptr;
  QStringList FListColumns;
  QString FKeyFieldNames;
  bool FUseValidate = true;
  bool FPostPopupValueOnTab = false;
  bool FPopupSizeable = false;
  QList<TEditButton> FButtons;
  std::function<db::Dataset*()> FBoundDataSet;
};

// Records the lookup editor's properties class in the editor library's list under
// "aLookupComboBox|my LookupComboBox". Start-up calls it once; later calls add nothing.
void RegisterLookupEditor();
// The descriptions of the registered edit-properties classes, in order of registration.
QStringList RegisteredEditProperties();

}  // namespace kelpo
