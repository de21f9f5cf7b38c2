/*
 * Ties a spell checker to one editor through an event filter. F7 on the editor opens the checker's
 * spelling dialog. A context menu request over a marked word gets a one-item menu that adds that
 * word. The subclass supplies the marked ranges and maps a point to a text position, and watch
 * lets it filter further widgets such as a viewport.
 */
#include "spelling/spelleditorlink.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "spelling/spellchecker.h"
#include "spelling/spellwords.h"

namespace kelpo {

TSpellEditorLink::TSpellEditorLink(TSpellChecker& checker, QWidget* editor)
    : QObject(editor), FChecker(checker), FText(editor) {
  setObjectName(QStringLiteral("SpellEditorLink"));
  watch(editor);
}

void TSpellEditorLink::watch(QObject* receiver) { receiver->installEventFilter(this); }

bool TSpellEditorLink::isMarked(int start, int length) const {
  for (const TSpellRange& r : ranges()) {
    // Only an exact match counts: a word covering part of a mark, or a mark covering part of the
    // word, gives no menu.
    if (r.Start == start && r.Length == length) return true;
  }
  return false;
}

QMenu* TSpellEditorLink::contextMenuAt(int pos) {
  const TSpellWord word = SpellWordAt(FText.text(), pos);
  if (word.Length == 0 || !isMarked(word.Start, word.Length)) return nullptr;
  auto* menu = new QMenu(editor());
  menu->setObjectName(QStringLiteral("SpellPopupMenu"));
  QAction* add = menu->addAction(QStringLiteral("Добавить в словарь"));
  add->setObjectName(QStringLiteral("SpellAddWordItem"));
  // The lambda copies the word text, and the checker is the connection's context, so the
  // connection ends if the checker is destroyed first.
  connect(add, &QAction::triggered, &FChecker, [checker = &FChecker, text = word.Text] {
    checker->SpellCheckerAddWord(text);
  });
  return menu;
}

bool TSpellEditorLink::eventFilter(QObject* watched, QEvent* event) {
  // F7 counts only on the editor itself, not on other watched widgets, and only with no modifier,
  // so Shift+F7 passes on.
  if (event->type() == QEvent::KeyPress && watched == editor()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F7 && key->modifiers() == Qt::NoModifier) {
      FChecker.checkSpelling(editor());
      return true;
    }
  }
  // The menu is offered only while check as you type is on; otherwise the event goes on to the
  // editor.
  if (event->type() == QEvent::ContextMenu && FChecker.CheckAsYouType()) {
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    // The menu key uses the caret position, and a mouse click uses the point under it, mapped by
    // the subclass for the receiving widget.
    const int pos = menuEvent->reason() == QContextMenuEvent::Keyboard ? FText.cursorPosition()
                                                                        : positionAt(watched, menuEvent->pos());
    if (QPointer<QMenu> menu = contextMenuAt(pos)) {
      menu->exec(menuEvent->globalPos());
      delete menu.data();  // null when the editor, its parent, went while the menu was up
      // Returning true keeps the editor from showing its own menu as well.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kelpo
