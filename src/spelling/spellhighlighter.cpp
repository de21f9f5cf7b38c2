/*
 * Marks each misspelt word of a block with the checker's red wavy format whenever the block is
 * highlighted. The format carries a private property so marks can be told from other underlines.
 */
#include "spelling/spellhighlighter.h"

#include "spelling/spellchecker.h"
#include "spelling/spellwords.h"

namespace kelpo {
namespace {
// Tells the checker's marks from any other wavy underline the text may carry.
constexpr int kMarkProperty = QTextFormat::UserProperty + 107;
}  // namespace

TSpellHighlighter::TSpellHighlighter(TSpellChecker& checker, QObject* owner)
    : QSyntaxHighlighter(owner), FChecker(checker) {}

QTextCharFormat TSpellHighlighter::MarkFormat() {
  QTextCharFormat format;
  format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  format.setUnderlineColor(Qt::red);
  format.setProperty(kMarkProperty, true);
  return format;
}

bool TSpellHighlighter::IsMark(const QTextCharFormat& format) { return format.boolProperty(kMarkProperty); }

void TSpellHighlighter::highlightBlock(const QString& text) {
  // With check as you type off the block is given no formats, so a rehighlight removes earlier
  // marks.
  if (!FChecker.CheckAsYouType()) return;
  const QTextCharFormat mark = MarkFormat();
  for (const TSpellWord& w : SpellWords(text)) {
    // Start and Length are offsets within this block's text, as setFormat expects.
    if (FChecker.isMisspelled(w.Text)) setFormat(w.Start, w.Length, mark);
  }
}

}  // namespace kelpo
