#pragma once
// A link label whose caption is the text of one field of a data source's current record, kept
// on one line: line feeds and carriage returns are dropped. Without an open dataset or without
// the field the caption is empty. Auto size is off by default.
#include <memory>

#include "controls/aweblabel.h"

namespace kelpo::db {
class DataSource;
}

namespace kelpo {

class TaDBWebLabel : public TaWebLabel {
  Q_OBJECT
 public:
  explicit TaDBWebLabel(QWidget* parent = nullptr);
  ~TaDBWebLabel() override;

  // Not owned; a source that is destroyed unbinds itself and empties the caption.
  db::DataSource* DataSource() const;
  void SetDataSource(db::DataSource* source);
  QString DataField() const { return FDataField; }
  void SetDataField(const QString& name);

  using TaWebLabel::Alignment;
  using TaWebLabel::AutoSize;
  using TaWebLabel::SetAlignment;
  using TaWebLabel::SetAutoSize;
  using TaWebLabel::SetWordWrap;
  using TaWebLabel::WordWrap;

  QString LabelText() const override;

 private:
  class Link;
  // The caption follows the field.
  using TaWebLabel::SetCaption;
  void DataChange();

  std::unique_ptr<Link> FDataLink;
  QString FDataField;
};

}  // namespace kelpo
