/*
 * Splits text into words by scanning runs of word characters, letting a joiner through only when a
 * word character follows it. Runs that overlap a web or e-mail address found by a regular
 * expression are dropped. SpellWordAt rescans the whole text through SpellWords and returns the
 * first word whose span holds the position. SpellWordScript decides from the letters alone which
 * dictionary, if any, checks a word.
 */
#include "spelling/spellwords.h"

#include <QRegularExpression>

namespace kelpo {
namespace {

// Marks count as word characters so combining accents stay inside their word.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark(); }

bool isJoiner(QChar c) {
  return c == QLatin1Char('-') || c == QLatin1Char('\'') || c == QChar(0x2019) || c == QChar(0x2010);
}

// Spans of web and e-mail addresses, whose parts are not words.
QList<std::pair<int, int>> addressSpans(const QString& text) {
  // Static, so the pattern is compiled once and shared by all calls.
  static const QRegularExpression re(
      QStringLiteral(R"((?:\b(?:https?|ftp|file)://|\bwww\.)\S+|[\w.+-]+@[\w-]+(?:\.[\w-]+)+)"),
      QRegularExpression::UseUnicodePropertiesOption);
  QList<std::pair<int, int>> spans;
  for (auto it = re.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    spans.append({int(m.capturedStart()), int(m.capturedEnd())});
  }
  return spans;
}

}  // namespace

QList<TSpellWord> SpellWords(const QString& text) {
  QList<TSpellWord> words;
  const auto spans = addressSpans(text);
  const int n = int(text.size());
  int i = 0;
  while (i < n) {
    if (!isWordChar(text[i])) {
      ++i;
      continue;
    }
    const int start = i;
    while (i < n) {
      if (isWordChar(text[i])) {
        ++i;
      } else if (isJoiner(text[i]) && i + 1 < n && isWordChar(text[i + 1])) {
        i += 2;
      } else {
        break;
      }
    }
    bool inAddress = false;
    for (const auto& [from, to] : spans) inAddress = inAddress || (start < to && i > from);
    if (!inAddress) words.append({start, i - start, text.mid(start, i - start)});
  }
  return words;
}

TSpellWord SpellWordAt(const QString& text, int pos) {
  for (const TSpellWord& w : SpellWords(text)) {
    // Words come in text order, so the scan stops once one starts past pos.
    if (w.Start > pos) break;
    // pos equal to End counts. In "кот мяу", pos 3 (just after "кот") returns "кот".
    if (pos <= w.End()) return w;
  }
  return {};
}

TSpellScript SpellWordScript(const QString& word) {
  bool cyrillic = false;
  bool latin = false;
  int letters = 0;
  int uppers = 0;
  bool innerCapital = false;
  int partIndex = 0;  // index of the letter inside its hyphen-separated part
  for (const QChar c : word) {
    if (isJoiner(c)) {
      partIndex = 0;
      continue;
    }
    // Any character that is neither a joiner nor a letter makes the whole word unchecked.
    if (!c.isLetter()) return TSpellScript::None;  // digits, accents
    switch (c.script()) {
      case QChar::Script_Cyrillic: cyrillic = true; break;
      case QChar::Script_Latin: latin = true; break;
      default: return TSpellScript::None;
    }
    ++letters;
    if (c.isUpper()) {
      ++uppers;
      // Only a capital that is not the first letter of its part counts. "Нью-Йорк" passes, while
      // "McDonald" (D at index 2) does not.
      if (partIndex > 0) innerCapital = true;
    }
    ++partIndex;
  }
  if (letters == 0 || (cyrillic && latin)) return TSpellScript::None;
  // A single capital such as "Я" is still checked; "ООН" is not.
  if (letters > 1 && uppers == letters) return TSpellScript::None;
  if (innerCapital) return TSpellScript::None;
  return cyrillic ? TSpellScript::Cyrillic : TSpellScript::Latin;
}

}  // namespace kelpo
