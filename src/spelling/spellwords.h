#pragma once
// Words of a text as the spell checker sees them, and which of them it checks.
#include <QList>
#include <QString>

namespace kelpo {

// One word: its place in the text (QString indices) and its letters.
struct TSpellWord {
  int Start = 0;
  int Length = 0;
  QString Text;
  int End() const { return Start + Length; }
};

// The dictionary a word is checked against; None: the word is never checked.
enum class TSpellScript { None, Cyrillic, Latin };

// Runs of letters and digits, joined across an inner hyphen or apostrophe ("кто-нибудь",
// "don't"). Words inside web addresses and e-mail addresses are left out.
QList<TSpellWord> SpellWords(const QString& text);

// The word that holds position pos (pos may be at its end), or an empty word.
TSpellWord SpellWordAt(const QString& text, int pos);

// Cyrillic words go to the Russian dictionary, Latin words to the English one. Not checked:
// words with digits, words mixing Cyrillic and Latin letters or holding other scripts or
// accents, abbreviations in capitals and words with capitals inside ("McDonald").
TSpellScript SpellWordScript(const QString& word);

}  // namespace kelpo
