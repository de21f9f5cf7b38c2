/*
 * Gives the spell checker one interface over QLineEdit, QTextEdit and QPlainTextEdit. The
 * constructor keeps the editor in a guarded pointer and casts it once to each type, so a supported
 * editor sets exactly one typed pointer. Every method checks the guarded pointer first, so after
 * the editor is destroyed calls give empty text, zero, read-only, or false.
 */
#include "spelling/spelleditortext.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace kelpo {

// An unsupported widget leaves FEditor null, so all three casts are null and the object is invalid
// from the start.
TSpellEditorText::TSpellEditorText(QWidget* editor)
    : FEditor(Supports(editor) ? editor : nullptr),
      FLine(qobject_cast<QLineEdit*>(FEditor.data())),
      FText(qobject_cast<QTextEdit*>(FEditor.data())),
      FPlain(qobject_cast<QPlainTextEdit*>(FEditor.data())) {}

bool TSpellEditorText::Supports(const QWidget* editor) {
  return qobject_cast<const QLineEdit*>(editor) || qobject_cast<const QTextEdit*>(editor) ||
         qobject_cast<const QPlainTextEdit*>(editor);
}

QTextDocument* TSpellEditorText::document() const {
  if (!FEditor) return nullptr;
  if (FText) return FText->document();
  if (FPlain) return FPlain->document();
  return nullptr;
}

QString TSpellEditorText::text() const {
  if (!FEditor) return {};
  if (FLine) return FLine->text();
  // Only a text or plain text edit reaches here, and both have a document, so document() is not
  // null.
  return document()->toPlainText();
}

int TSpellEditorText::cursorPosition() const {
  if (!FEditor) return 0;
  if (FLine) return FLine->cursorPosition();
  return FText ? FText->textCursor().position() : FPlain->textCursor().position();
}

bool TSpellEditorText::isReadOnly() const {
  if (!FEditor) return true;
  if (FLine) return FLine->isReadOnly();
  return FText ? FText->isReadOnly() : FPlain->isReadOnly();
}

void TSpellEditorText::select(int start, int length) {
  if (!FEditor) return;
  if (FLine) {
    FLine->setSelection(start, length);
    return;
  }
  // A cursor on the document builds the selection, anchor at start and position at start + length,
  // and is then handed to the editor to show.
  QTextCursor cursor(document());
  cursor.setPosition(start);
  cursor.setPosition(start + length, QTextCursor::KeepAnchor);
  if (FText) {
    FText->setTextCursor(cursor);
    FText->ensureCursorVisible();
  } else {
    FPlain->setTextCursor(cursor);
    FPlain->ensureCursorVisible();
  }
}

bool TSpellEditorText::replace(int start, int length, const QString& with) {
  if (!FEditor || isReadOnly()) return false;
  const QString before = text();
  // The range must lie inside the current text: with "abc", start 2 and length 2 give 4 > 3, so it
  // is refused.
  if (start < 0 || length < 0 || start + length > before.size()) return false;
  if (FLine) {
    FLine->setSelection(start, length);
    // insert replaces the selection the way typing does, so the line edit's validator or mask can
    // refuse or alter it.
    FLine->insert(with);
  } else {
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.insertText(with);
  }
  QString expected = before;
  expected.replace(start, length, with);
  // Success is judged by the result: "teh cat" with 0, 3, "the" must read "the cat". Anything
  // changed or refused counts as failure.
  return text() == expected;
}

}  // namespace kelpo
