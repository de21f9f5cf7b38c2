#pragma once
// Reads RTF: the text with its paragraphs, line breaks, tabs, alignment and character formats
// (bold, italic, underline, strike, font, size, colour). Everything else is skipped. ParseRtf
// gives plain values (any thread); ReadRtf writes them into a QTextDocument.
#include <QByteArray>
#include <atomic>

#include "platform/richtext/rtfruns.h"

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
// A paragraph is laid out whole, at once: its time grows with its characters, and much faster
// with its changes of format (a paragraph of 3,000 one-letter runs took 34 ms, of 4,000 110 ms,
// of 14,600 a second; 64 K characters of plain text 40 ms). The reading also stops after the
// run that takes a paragraph to either limit.
constexpr int kRtfMaxParagraphRuns = 3000;
constexpr int kRtfMaxParagraphChars = 32768;

// The content of rtf as runs, at most maxPieces runs and paragraphs (and paragraphs within the
// limits above). Any thread; when stop turns
// true the reading ends soon after, with runs.stopped set and the pieces read so far.
RtfRuns ParseRtf(const QByteArray& rtf, int maxPieces = kRtfMaxPieces, const std::atomic<bool>* stop = nullptr);

// Replaces the content of doc by the RTF text in rtf, as one edit (one layout, no undo steps;
// the document's undo is cleared). At most maxPieces runs and paragraphs are read.
RtfReadResult ReadRtf(const QByteArray& rtf, QTextDocument* doc, int maxPieces = kRtfMaxPieces);

}  // namespace kelpo
