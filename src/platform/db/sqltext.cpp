/*
 * Rewrites and slices SQL text without a parser. Scan walks the text once and skips single-quoted
 * literals (a doubled quote stays inside), double-quoted names, line comments and block comments.
 * It counts parenthesis depth, reports each word found at depth zero, and hands every colon to a
 * callback that returns where scanning resumes. ParseParams uses only the colon callback to turn
 * :NAME into ? at any depth. WhereClause, OrderClause and WithOrderClause use the top-level words
 * to find a clause and cut it out or replace it.
 */
#include "platform/db/sqltext.h"

#include <QList>

namespace kelpo::db::sql {

namespace {

// A word is a run of letters, digits, '_' or '$'. A name or keyword therefore ends at the first
// other character, such as a blank, '.', ',' or an operator.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// A word of the statement that lies outside literals, comments and parentheses.
struct Word {
  // start and end are a half-open range of offsets into the scanned text, and upper is that range
  // upper-cased for keyword comparison.
  qsizetype start;
  qsizetype end;
  QString upper;
};

// Walks the text and reports every top-level word; skipped parts never report.
template <typename OnWord, typename OnColon>
void Scan(const QString& s, OnWord onWord, OnColon onColon) {
  // Counts currently open parentheses. A stray ')' never drives it below zero, so unbalanced text
  // still reports words after it.
  int depth = 0;
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n) {
    QChar c = s[i];
    if (c == u'\'') {
      ++i;
      while (i < n) {
        if (s[i] == u'\'') {
          if (i + 1 < n && s[i + 1] == u'\'') { i += 2; continue; }
          break;
        }
        ++i;
      }
      // Steps past the closing quote. An unclosed literal leaves i at n before this step, which
      // ends the scan.
      ++i;
    } else if (c == u'"') {
      i = s.indexOf(u'"', i + 1);
      // An unclosed quoted name swallows the rest of the text.
      i = i < 0 ? n : i + 1;
    } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      // The comment stops at the newline, which the next round consumes as an ordinary character.
      i = s.indexOf(u'\n', i);
      if (i < 0) i = n;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      i = s.indexOf(QStringLiteral("*/"), i + 2);
      i = i < 0 ? n : i + 2;
    } else if (c == u'(') {
      ++depth;
      ++i;
    } else if (c == u')') {
      if (depth > 0) --depth;
      ++i;
    } else if (c == u':') {
      // The callback must return an index greater than i, or the loop would never advance.
      i = onColon(i);
    } else if (IsWordChar(c)) {
      qsizetype start = i;
      while (i < n && IsWordChar(s[i])) ++i;
      // Words inside parentheses are still consumed whole but never reported, so a sub-select's
      // WHERE or ORDER is invisible to callers.
      if (depth == 0) onWord(Word{start, i, s.mid(start, i - start).toUpper()});
    } else {
      ++i;
    }
  }
}

QList<Word> TopWords(const QString& s) {
  QList<Word> words;
  // Here a colon is only stepped over, so the characters after it are scanned as ordinary text.
  Scan(s, [&](const Word& w) { words.append(w); }, [](qsizetype i) { return i + 1; });
  return words;
}

// Index in words of the top-level ORDER that is followed by BY, or -1.
qsizetype FindOrder(const QList<Word>& words) {
  // Searching from the end makes the last top-level ORDER BY win. Starting at size minus two keeps
  // k+1 in range, and fewer than two words gives -1 at once.
  for (qsizetype k = words.size() - 2; k >= 0; --k)
    if (words[k].upper == QLatin1String("ORDER") && words[k + 1].upper == QLatin1String("BY")) return k;
  return -1;
}

// Where the clause that starts at word k ends: the next word that opens another clause.
qsizetype ClauseEnd(const QString& s, const QList<Word>& words, qsizetype k, const QStringList& stops) {
  // Returns the offset of the first stop word at index k or later, or the text length when none
  // follows.
  for (qsizetype j = k; j < words.size(); ++j)
    if (stops.contains(words[j].upper)) return words[j].start;
  return s.size();
}

QString OneLine(QString s) {
  // CR and LF each become one blank, so "a\r\nb" gives "a  b". Only the two ends are trimmed.
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s.trimmed();
}

}  // namespace

ParsedParams ParseParams(const QString& sql) {
  ParsedParams result;
  QString& out = result.text;
  out.reserve(sql.size());
  // Marks how far sql has already been copied into out. Each parameter copies the text up to its
  // colon, then appends '?'.
  qsizetype copied = 0;
  // Parameters may stand inside parentheses too: the colon callback sees every depth.
  Scan(
      sql, [](const Word&) {},
      [&](qsizetype i) -> qsizetype {
        const qsizetype n = sql.size();
        qsizetype j = i + 1;
        QString name;
        // A quoted name keeps its case and may hold any character except '"'.
        if (j < n && sql[j] == u'"') {
          qsizetype close = sql.indexOf(u'"', j + 1);
          // With an unclosed quote, scanning stops and the rest is copied unchanged after the
          // scan.
          if (close < 0) return n;
          name = sql.mid(j + 1, close - j - 1);
          j = close + 1;
        } else {
          while (j < n && IsWordChar(sql[j])) ++j;
          // The colon stays in the text, because nothing is copied and copied does not move.
          if (j == i + 1) return j;  // a lone colon
          // For example, "where id = :Id" gives text "where id = ?" and names ["ID"]. Colons
          // inside literals or comments never reach this callback.
          name = sql.mid(i + 1, j - i - 1).toUpper();
        }
        out += QStringView(sql).mid(copied, i - copied);
        out += QLatin1Char('?');
        copied = j;
        result.names.append(name);
        return j;
      });
  // Copies whatever follows the last parameter, or the whole text when there was none.
  out += QStringView(sql).mid(copied);
  return result;
}

QString WhereClause(const QString& select) {
  const QList<Word> words = TopWords(select);
  for (qsizetype k = 0; k < words.size(); ++k) {
    // Takes the first top-level WHERE, so a WHERE inside parentheses never matches.
    if (words[k].upper != QLatin1String("WHERE")) continue;
    static const QStringList stops = {"GROUP", "HAVING", "PLAN", "ORDER", "ROWS", "UNION", "FOR", "WINDOW"};
    qsizetype end = ClauseEnd(select, words, k + 1, stops);
    // For example, "select * from t where a = 1\norder by b" gives "a = 1".
    return OneLine(select.mid(words[k].end, end - words[k].end));
  }
  return QString();
}

QString OrderClause(const QString& select) {
  const QList<Word> words = TopWords(select);
  qsizetype k = FindOrder(words);
  if (k < 0) return QString();
  static const QStringList stops = {"ROWS", "FOR", "OFFSET", "FETCH"};
  qsizetype end = ClauseEnd(select, words, k + 2, stops);
  // The list starts after BY and ends at the next ROWS, FOR, OFFSET or FETCH. "order by a, b rows
  // 10" gives "a, b".
  return OneLine(select.mid(words[k + 1].end, end - words[k + 1].end));
}

QStringList WithOrderClause(const QStringList& lines, const QString& clause) {
  // Joining with '\n' lets offsets in text map back to lines, and the final split restores the
  // list.
  const QString text = lines.join(QLatin1Char('\n'));
  const QList<Word> words = TopWords(text);
  const QString order = clause.trimmed().isEmpty() ? QString() : QStringLiteral("order by ") + clause.trimmed();
  qsizetype k = FindOrder(words);
  static const QStringList stops = {"ROWS", "FOR", "OFFSET", "FETCH"};
  QString result;
  if (k >= 0) {
    qsizetype start = words[k].start;
    qsizetype end = ClauseEnd(text, words, k + 2, stops);
    QString old = text.mid(start, end - start);
    // Keep the line breaks of the old clause; trailing blanks before the next clause stay too.
    qsizetype breaks = old.count(QLatin1Char('\n'));
    QString tail;
    // Separates the new clause from following text such as "rows 10".
    if (end < text.size()) tail = QStringLiteral(" ");
    result = text.left(start) + order + QString(breaks, QLatin1Char('\n')) + tail + text.mid(end);
    // Removing a one-line clause at the very end also drops the blank before it, so "select * from
    // t order by a" becomes "select * from t".
    if (order.isEmpty() && start > 0 && text[start - 1] == u' ' && breaks == 0 && tail.isEmpty())
      result = text.left(start - 1) + text.mid(end);
  } else if (order.isEmpty()) {
    // Nothing to remove and nothing to add: the lines come back unchanged.
    return lines;
  } else {
    // Without ORDER BY, the clause goes before the first top-level ROWS, FOR, OFFSET or FETCH, or
    // at the end of the text.
    qsizetype at = ClauseEnd(text, words, 0, stops);
    // Insert after the last non-blank character before `at`, on the same line.
    qsizetype pos = at;
    while (pos > 0 && text[pos - 1].isSpace()) --pos;
    // Backing over blanks and newlines keeps the clause on the line of the last visible character.
    // "select *\nfrom t\n" with clause x becomes "select *\nfrom t order by x\n", still three
    // lines.
    result = text.left(pos) + QLatin1Char(' ') + order + text.mid(pos);
  }
  return result.split(QLatin1Char('\n'));
}

}  // namespace kelpo::db::sql
