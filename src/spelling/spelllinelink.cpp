#include "spelling/spelllinelink.h"

#include <QEvent>
#include <QLineEdit>

#include "spelling/spellchecker.h"
#include "spelling/spelllineoverlay.h"
#include "spelling/spellwords.h"

namespace kelpo {

TSpellLineLink::TSpellLineLink(TSpellChecker& checker, QLineEdit* editor)
    : TSpellEditorLink(checker, editor), FLine(editor) {
  FOverlay = new TSpellLineOverlay(editor);
  connect(editor, &QLineEdit::textChanged, this, &TSpellLineLink::refresh);
  // The text scrolls with the caret, and the overlay must follow it.
  connect(editor, &QLineEdit::cursorPositionChanged, FOverlay.data(), qOverload<>(&QWidget::update));
  connect(editor, &QLineEdit::selectionChanged, FOverlay.data(), qOverload<>(&QWidget::update));
  refresh();
}

TSpellLineLink::~TSpellLineLink() {
  // The overlay is the editor's child; when the checker removes the link from a living editor
  // the overlay has to go too.
  delete FOverlay.data();
}

void TSpellLineLink::refresh() {
  QList<TSpellRange> ranges;
  if (FChecker.CheckAsYouType() && FLine->echoMode() == QLineEdit::Normal) {
    for (const TSpellWord& w : SpellWords(FLine->text())) {
      if (FChecker.isMisspelled(w.Text)) ranges.append({w.Start, w.Length});
    }
  }
  FRanges = ranges;
  if (FOverlay) FOverlay->setRanges(ranges);
}

int TSpellLineLink::positionAt(QObject*, const QPoint& point) const { return FLine->cursorPositionAt(point); }

bool TSpellLineLink::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FLine && FOverlay) {
    switch (event->type()) {
      case QEvent::Resize: FOverlay->setGeometry(FLine->rect()); break;
      case QEvent::FontChange:
      case QEvent::StyleChange: FOverlay->update(); break;
      case QEvent::ChildAdded: FOverlay->raise(); break;
      default: break;
    }
  }
  return TSpellEditorLink::eventFilter(watched, event);
}

}  // namespace kelpo
