/*
 * Scans the pattern once, emitting the text before each "[" and then the tag through its first
 * "]", lower-cased, until no closed tag remains.
 */
#include "controls/patternparser.h"

#include "common/filetypes.h"

namespace kelpo {

std::vector<PatternElement> ParsePattern(const QString& pattern) {
  std::vector<PatternElement> elements;
  qsizetype pos = 0;
  while (pos < pattern.size()) {
    const qsizetype open = pattern.indexOf(QLatin1Char('['), pos);
    // When no "]" closes the tag, the rest of the pattern, "[" included, becomes one plain
    // element, so "a[b" yields just "a[b".
    const qsizetype close = open < 0 ? -1 : pattern.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) {
      elements.push_back({pattern.mid(pos), false});
      break;
    }
    elements.push_back({pattern.mid(pos, open - pos), false});
    elements.push_back({LowerLatin(pattern.mid(open, close - open + 1)), true});
    pos = close + 1;
  }
  return elements;
}

}  // namespace kelpo
