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
};

// Replaces the content of doc by the RTF text in rtf.
RtfReadResult ReadRtf(const QByteArray& rtf, QTextDocument* doc);

}  // namespace kelpo
