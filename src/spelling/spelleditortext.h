#pragma once
// The text of an editor the spell checker works on: a QLineEdit, QTextEdit or QPlainTextEdit.
// Positions are indices into text(), which for the multi-line editors are the document's
// positions. Edits go through the editor's own undo.
#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QTextDocument;
class QTextEdit;
class QPlainTextEdit;

namespace kelpo {

class TSpellEditorText {
 public:
  explicit TSpellEditorText(QWidget* editor);
  static bool Supports(const QWidget* editor);

  QWidget* editor() const { return FEditor; }
  bool isValid() const { return FEditor != nullptr; }  // false once the editor is gone
  QString text() const;
  int cursorPosition() const;
  bool isReadOnly() const;
  // Selects the range and scrolls it into view.
  void select(int start, int length);
  // Replaces the range with text; false when the editor refused it (a validator, read-only).
  bool replace(int start, int length, const QString& with);

 private:
  QTextDocument* document() const;

  QPointer<QWidget> FEditor;
  QLineEdit* FLine = nullptr;
  QTextEdit* FText = nullptr;
  QPlainTextEdit* FPlain = nullptr;
};

}  // namespace kelpo
