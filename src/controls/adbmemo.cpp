#include "controls/adbmemo.h"

#include <QMimeData>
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

void TaDBMemo::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
  // The editor would make two lines of a CR LF: one blank line the source never had.
  QString text = source->text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  insertPlainText(text);
}

void TaDBMemo::TextChanged() {
  const QString value = toPlainText();
  if (FLoading || value == FText) return;
  FText = value;
  FDataLink.UserChanged();
}

}  // namespace kelpo
