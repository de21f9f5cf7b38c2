#include "controls/adbedit.h"

#include "spelling/spellchecker.h"
#include "platform/db/field.h"

namespace kelpo {

TaDBEdit::TaDBEdit(QWidget* parent) : QLineEdit(parent), TCaptionLabel(this) {
  FDataLink.OnDataChange = [this] { DataChange(); };
  FDataLink.OnUpdateData = [this] { UpdateData(); };
  FDataLink.OnActiveChange = [this] { ActiveChange(); };
  connect(this, &QLineEdit::textEdited, this, [this] { FDataLink.UserChanged(); });
  if (auto* s = SpellChecker()) s->attach(this);
}

TaDBEdit::~TaDBEdit() = default;

void TaDBEdit::DataChange() {
  const db::Field* field = FDataLink.GetField();
  const QString value = field ? field->AsString() : QString();
  // The limit counts UTF-16 units, the field characters: a stored text with characters beyond
  // the Basic Multilingual Plane raises it, so that it shows whole and is never stored cut.
  setMaxLength(qMax(FLimit, int(value.size())));
  // Only a different text is set, so that the caret stays where the user left it.
  if (value != text()) setText(value);
}

void TaDBEdit::UpdateData() {
  if (db::Field* field = FDataLink.GetField()) field->SetAsString(text());
}

// A text field takes no more characters than its column holds.
void TaDBEdit::ActiveChange() {
  const db::Field* field = FDataLink.GetField();
  const bool limited = field && field->DataType() == db::FieldType::String && field->Size() > 0;
  FLimit = limited ? field->Size() : 32767;
  setMaxLength(FLimit);
}

}  // namespace kelpo
