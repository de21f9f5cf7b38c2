#pragma once
// Check as you type in a QTextEdit or QPlainTextEdit, through a highlighter on its document.
#include "spelling/spelleditorlink.h"

class QTextDocument;

namespace kelpo {

class TSpellHighlighter;

class TSpellTextLink : public TSpellEditorLink {
  Q_OBJECT
 public:
  // editor: a QTextEdit or a QPlainTextEdit.
  TSpellTextLink(TSpellChecker& checker, QWidget* editor);

  void refresh() override;
  QList<TSpellRange> ranges() const override;

 protected:
  int positionAt(QObject* receiver, const QPoint& point) const override;

 private:
  QTextDocument* document() const;

  TSpellHighlighter* FHighlighter;
};

}  // namespace kelpo
