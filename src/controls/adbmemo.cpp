#include "controls/adbmemo.h"

#include <QScopedValueRollback>

#include "spelling/spellchecker.h"
#include "platform/db/field.h"

namespace kelpo {

TaDBMemo::TaDBMemo(QWidget* parent) : QPlainTextEdit(parent), TCaptionLabel(this) {
  FDataLink.OnDataChange = [this] { DataChange(); };
  FDataLink.OnUpdateData = [this] { UpdateData(); };
  connect(this, &QPlainTextEdit::textChanged, this, &TaDBMemo::TextChanged);
  // Tab goes on to the next field, as in every editor of the forms; a title takes no tabs.
  setTabChangesFocus(true);
  if (auto* s = SpellChecker()) s->attach(this);
}

TaDBMemo::~TaDBMemo() = default;

void TaDBMemo::DataChange() {
  const db::Field* field = FDataLink.GetField();
  const QString value = field ? field->AsString() : QString();
  QScopedValueRollback<bool> loading(FLoading, true);
  if (value != toPlainText()) setPlainText(value);
  FText = toPlainText();
}

void TaDBMemo::UpdateData() {
  if (db::Field* field = FDataLink.GetField()) field->SetAsString(toPlainText());
}

void TaDBMemo::TextChanged() {
  const QString value = toPlainText();
  if (FLoading || value == FText) return;
  FText = value;
  FDataLink.UserChanged();
}

}  // namespace kelpo
