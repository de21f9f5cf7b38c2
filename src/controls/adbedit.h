#pragma once
// A single-line text editor bound to one field, with its caption label. Typing puts the
// dataset into edit and writes the field at once; a text the field refuses (a letter in a
// number) waits and fails the post with the reason. Checked for spelling as the user types
// when the program has a spell checker.
#include <QLineEdit>

#include "controls/captionlabel.h"
#include "controls/fielddatalink.h"

namespace kelpo {

class TaDBEdit : public QLineEdit, public TCaptionLabel {
  Q_OBJECT
 public:
  explicit TaDBEdit(QWidget* parent = nullptr);
  ~TaDBEdit() override;

  // Not owned; a source destroyed first unbinds itself.
  db::DataSource* DataSource() const { return FDataLink.GetDataSource(); }
  void SetDataSource(db::DataSource* source) { FDataLink.SetSource(source); }
  QString DataField() const { return FDataLink.FieldName(); }
  void SetDataField(const QString& name) { FDataLink.SetFieldName(name); }
  TFieldDataLink& DataLink() { return FDataLink; }

 private:
  void DataChange();
  void UpdateData();
  void ActiveChange();

  TFieldDataLink FDataLink;
};

}  // namespace kelpo
