#include "controls/adbedit.h"

#include "controls/boundlabel.h"
#include "controls/refusedtext.h"
#include "platform/db/dberror.h"
#include "platform/db/field.h"
#include "spelling/spellchecker.h"

namespace kelpo {

TaDBEdit::TaDBEdit(QWidget* parent) : QLineEdit(parent), TCaptionLabel(this) {
  FDataLink.OnDataChange = [this] { DataChange(); };
  FDataLink.OnUpdateData = [this] { UpdateData(); };
  FDataLink.OnActiveChange = [this] { ActiveChange(); };
  FDataLink.OnRefused = [this] { FocusRefusedText(this); };
  connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
    const QString line = OneLine(typed);
    if (line != typed) {
      const int caret = int(OneLine(typed.left(cursorPosition())).size());
      setText(line);
      setCursorPosition(caret);
    }
    FDataLink.UserChanged();
  });
  if (auto* s = SpellChecker()) s->attach(this);
}

TaDBEdit::~TaDBEdit() = default;

QString TaDBEdit::OneLine(const QString& text) {
  QString line = text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  for (QChar& c : line)
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
  return line;
}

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
  db::Field* field = FDataLink.GetField();
  if (!field) return;
  try {
    field->SetAsString(text());
  } catch (const db::DbError& e) {
    // The layer names the column ("DNOM"); the user knows the field by the caption beside it.
    const QString caption = EditLabel() ? EditLabel()->Caption().trimmed() : QString();
    const QString message = e.Message();
    const qsizetype need = message.indexOf(QStringLiteral(": нужно "));
    if (caption.size() < 2 || need < 0) throw;
    throw db::DbError(QStringLiteral("Значение «%1» не подходит для поля «%2»%3")
                          .arg(text().trimmed(), caption, message.mid(need)));
  }
}

// A text field takes no more characters than its column holds.
void TaDBEdit::ActiveChange() {
  const db::Field* field = FDataLink.GetField();
  const bool limited = field && field->DataType() == db::FieldType::String && field->Size() > 0;
  FLimit = limited ? field->Size() : 32767;
  setMaxLength(FLimit);
}

}  // namespace kelpo
