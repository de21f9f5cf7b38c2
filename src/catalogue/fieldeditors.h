#pragma once
// Data-aware editors of the record panels made from a line of a field table: the editor named
// after its field, with its caption, bound to its field (not yet to a data source).
#include <QList>
#include <QString>
#include <span>

class QWidget;

namespace kelpo {

namespace db {
class DataSource;
}  // namespace db

// DateTime: a date with its time of day; Lookup: a field of reference book Book.
enum class FieldEditorKind { Text, Centred, Memo, Date, DateTime, CheckBox, Lookup };

struct FieldEditorLine {
  const char* Field;
  const char* Caption;
  FieldEditorKind Kind;
  int Width;       // 0: set by the panel's layout
  bool LabelLeft;  // the caption stands left of the editor, else above it
  int Book = 0;                        // reference book 1 to 6 of a lookup
  const char* ExistCount = nullptr;    // a lookup's count of the records using an entry
};

QWidget* MakeFieldEditor(QWidget* parent, const FieldEditorLine& line);
// The editors of a whole table in its order, each after the one before it in the tab order.
QList<QWidget*> MakeFieldEditors(QWidget* parent, std::span<const FieldEditorLine> lines);
// The editor of field among editors; nullptr when there is none.
QWidget* FindFieldEditor(const QList<QWidget*>& editors, const QString& field);
// Binds a made editor to source (nullptr unbinds).
void BindFieldEditor(QWidget* editor, db::DataSource* source);
// The source an editor is bound to.
db::DataSource* FieldEditorSource(QWidget* editor);

}  // namespace kelpo
