#pragma once
// Splits a status-line pattern into plain text and tags ("[b]", "[red]", "[:count]", ...).
#include <QString>
#include <vector>

namespace kelpo {

struct PatternElement {
  QString Text;  // a tag with its brackets, Latin letters in lower case; plain text as written
  bool Tag = false;
};

// Text before each "[" (possibly empty), then the tag up to the first "]" after that "[".
// A "[" that no "]" closes, and everything after it, is plain text; a "]" outside a tag is
// plain text too. Ends for every input.
std::vector<PatternElement> ParsePattern(const QString& pattern);

}  // namespace kelpo
