/*
 * Keeps a web label's caption equal to one field of the current record. A private DataLink
 * subclass forwards each dataset event to DataChange, which reads the field's display text, strips
 * line breaks and sets the caption. Setting the source or the field name refreshes the caption at
 * once.
 */
#include "controls/adbweblabel.h"

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace kelpo {

// Every change of the record, the field, the dataset or the binding refreshes the caption.
class TaDBWebLabel::Link : public db::DataLink {
 public:
  explicit Link(TaDBWebLabel& label) : label_(label) {}

  void Opened() override { label_.DataChange(); }
  void Closed() override { label_.DataChange(); }
  void Scrolled(int) override { label_.DataChange(); }
  void RecordChanged() override { label_.DataChange(); }
  void FieldChanged(db::Field& field) override {
    // Changes to other fields of the record leave the caption alone; names are compared without
    // case.
    if (field.FieldName().compare(label_.FDataField, Qt::CaseInsensitive) == 0) label_.DataChange();
  }
  void DataSetChanged() override { label_.DataChange(); }
  void RowsRemoved(int, int) override { label_.DataChange(); }

 private:
  TaDBWebLabel& label_;
};

TaDBWebLabel::TaDBWebLabel(QWidget* parent) : TaWebLabel(parent), FDataLink(std::make_unique<Link>(*this)) {
  SetAutoSize(false);
  SetCaption(QString());
}

TaDBWebLabel::~TaDBWebLabel() = default;

db::DataSource* TaDBWebLabel::DataSource() const { return FDataLink->GetDataSource(); }

void TaDBWebLabel::SetDataSource(db::DataSource* source) {
  FDataLink->SetDataSource(source);
  DataChange();
}

void TaDBWebLabel::SetDataField(const QString& name) {
  FDataField = name;
  DataChange();
}

QString TaDBWebLabel::LabelText() const { return Caption(); }

void TaDBWebLabel::DataChange() {
  QString text;
  if (FDataLink->Active() && !FDataField.isEmpty()) {
    if (const db::Field* field = FDataLink->DataSet()->FindField(FDataField)) text = field->DisplayText();
  }
  // CR and LF are removed, not replaced: "a\r\nb" shows as "ab".
  text.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
  SetCaption(text);
}

}  // namespace kelpo
