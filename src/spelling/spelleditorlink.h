#pragma once
// What the spell checker adds to one editor: the marks under misspelt words (drawn by the
// subclass), the context menu that adds the word under the mouse to the user dictionary, and
// F7 for the spelling dialog. A child of the editor: it goes with the editor, and the spell
// checker deletes the links still alive when it goes first.
#include <QList>
#include <QObject>
#include <QPoint>

#include "spelling/spelleditortext.h"

class QContextMenuEvent;
class QMenu;

namespace kelpo {

class TSpellChecker;

// A marked range of an editor's text.
struct TSpellRange {
  int Start = 0;
  int Length = 0;
  friend bool operator==(const TSpellRange&, const TSpellRange&) = default;
};

class TSpellEditorLink : public QObject {
  Q_OBJECT
 public:
  TSpellEditorLink(TSpellChecker& checker, QWidget* editor);

  QWidget* editor() const { return FText.editor(); }
  // Checks the text again (dictionaries, user words or the switch have changed).
  virtual void refresh() = 0;
  // The ranges marked now, in text order.
  virtual QList<TSpellRange> ranges() const = 0;
  // The menu offered for a right click at position pos of the text: the single item
  // "Добавить в словарь" when the word there is marked, else null (the editor's own menu).
  // The caller owns the menu.
  QMenu* contextMenuAt(int pos);

 protected:
  // The text position under a point of the widget that received a context menu event.
  virtual int positionAt(QObject* receiver, const QPoint& point) const = 0;
  void watch(QObject* receiver);
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool isMarked(int start, int length) const;

  TSpellChecker& FChecker;
  TSpellEditorText FText;
};

}  // namespace kelpo
