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

enum class FieldEditorKind { Text, Centred, Memo, Date, CheckBox };

struct FieldEditorLine {
  const char* Field;
  const char* Caption;
  FieldEditorKind Kind;
  int Width;       // 0: set by the panel's layout
  bool LabelLeft;  // the caption stands left of the editor, else above it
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
