#pragma once
// Reads RTF into a QTextDocument: the text with its paragraphs, line breaks, tabs, alignment
// and character formats (bold, italic, underline, strike, font, size, colour). Everything else
// is skipped. Any thread (the document must belong to the caller's thread).
#include <QByteArray>

class QTextDocument;

namespace kelpo {

struct RtfReadResult {
  bool ok = false;            // the bytes are RTF ("{\rtf"); the document is empty otherwise
  bool droppedContent = false;  // pictures, embedded objects or tables were left out or flattened
  // The reading stopped at the piece limit: the document holds the text of the first readBytes
  // bytes only.
  bool cut = false;
  qsizetype readBytes = 0;
};

// Text runs of one format and paragraphs that a document takes before the reading stops: the
// time to lay a document out grows with them, and a file that changes its format at every
// character is no page to read on screen.
constexpr int kRtfMaxPieces = 200000;

// Replaces the content of doc by the RTF text in rtf, as one edit (one layout, no undo steps;
// the document's undo is cleared). At most maxPieces runs and paragraphs are read.
RtfReadResult ReadRtf(const QByteArray& rtf, QTextDocument* doc, int maxPieces = kRtfMaxPieces);

}  // namespace kelpo
