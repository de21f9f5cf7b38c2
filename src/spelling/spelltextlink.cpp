#include "spelling/spelltextlink.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "spelling/spellhighlighter.h"

namespace kelpo {

TSpellTextLink::TSpellTextLink(TSpellChecker& checker, QWidget* editor)
    : TSpellEditorLink(checker, editor), FHighlighter(new TSpellHighlighter(checker, this)) {
  // A right click arrives at the viewport, the menu key at the editor itself.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(editor)) watch(area->viewport());
  FHighlighter->setDocument(document());
  FHighlighter->rehighlight();  // setDocument alone marks the text only later, from the event loop
}

QTextDocument* TSpellTextLink::document() const {
  if (auto* text = qobject_cast<QTextEdit*>(editor())) return text->document();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(editor())) return plain->document();
  return nullptr;
}

void TSpellTextLink::refresh() {
  // The editor may have been given another document since.
  if (FHighlighter->document() != document()) FHighlighter->setDocument(document());
  FHighlighter->rehighlight();
}

QList<TSpellRange> TSpellTextLink::ranges() const {
  QList<TSpellRange> result;
  const QTextDocument* doc = FHighlighter->document();
  if (!doc) return result;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
      if (TSpellHighlighter::IsMark(r.format)) result.append({block.position() + r.start, r.length});
    }
  }
  return result;
}

int TSpellTextLink::positionAt(QObject* receiver, const QPoint& point) const {
  if (auto* text = qobject_cast<QTextEdit*>(editor())) return text->cursorForPosition(point).position();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(editor())) return plain->cursorForPosition(point).position();
  return 0;
}

}  // namespace kelpo
