#pragma once
// What the data-aware editors share about their binding: the data source, the field and the
// field data link that connects them. An editor class derives from its Qt widget first, then
// from this, and sets the link's callbacks in its constructor.
#include <QString>

#include "controls/fielddatalink.h"

namespace kelpo {

class TDataBinding {
 public:
  TDataBinding() = default;
  virtual ~TDataBinding();
  TDataBinding(const TDataBinding&) = delete;
  TDataBinding& operator=(const TDataBinding&) = delete;

  // Not owned; a source destroyed first unbinds itself.
  db::DataSource* DataSource() const { return FDataLink.GetDataSource(); }
  virtual void SetDataSource(db::DataSource* source) { FDataLink.SetSource(source); }
  QString DataField() const { return FDataLink.FieldName(); }
  void SetDataField(const QString& name) { FDataLink.SetFieldName(name); }
  TFieldDataLink& DataLink() { return FDataLink; }

 protected:
  TFieldDataLink FDataLink;
};

}  // namespace kelpo
