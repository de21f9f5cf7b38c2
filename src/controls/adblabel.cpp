/*
 * Shows the bound field's text on a plain-text label, from the data link's change callback; text
 * is set only when it differs.
 */
#include "controls/adblabel.h"

#include "platform/db/field.h"

namespace kelpo {

TaDBLabel::TaDBLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  FDataLink.OnDataChange = [this] { DataChange(); };
}

TaDBLabel::~TaDBLabel() = default;

void TaDBLabel::DataChange() {
  const db::Field* field = FDataLink.GetField();
  const QString value = field && !field->IsNull() ? field->AsString() : QString();
  if (value != text()) setText(value);
}

}  // namespace kelpo
